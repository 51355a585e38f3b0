#pragma once

// What `tuvi describe` prints about a class, from the type information its objects carry
// (IProvideClassInfo, IDispatch::GetTypeInfo), in the form docs/page-api.md quotes:
//
//   TuviBookmark.TuviBookmarkControl
//     class     TuviBookmarkControl {CLSID}
//     interface ITuviBookmarkControl {IID}
//       1       property  Visible: VARIANT_BOOL (read, write)
//       15      method    BookMark(FileName: BSTR, Time: long)
//     events    ITuviBookmarkControlEvents {IID}
//       15      event     OnPaint()
//     enum      TxPrintScale {ID}
//       poNone = 0, poProportional = 1, poPrintToFit = 2
//
// One line per member: DISPID, kind, and the signature in automation types (a property's
// readings and writings folded into one line). Pure text; any thread.

#include "platform/com/type_info.h"

#include <ostream>
#include <string>

namespace tuvi::host {

// Prints the class under the heading `prog_id`. `info.dispatch` and `info.events` may be null.
void print_class(std::ostream& out, const std::string& prog_id, const com::ClassInfo& info);

// "long", "BSTR", "VARIANT_BOOL"...: automation type names as a type library viewer shows them.
std::string automation_type_name(com::VarType type);

}
