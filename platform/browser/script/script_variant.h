#pragma once

// Values crossing between script and automation objects.
//
// Into script: nothing becomes undefined; I2, I4, R4 and R8 a number; BOOL a boolean; BSTR a
// string; an object a dispatch object (dispatch_object.h), a null one null. A by-reference value
// crosses as the value it refers to.
//
// Out of script, for a parameter or property declared `declared`: a number becomes I4 by
// ToInt32 (I2: the low 16 bits of that), R4 or R8 as declared, BSTR as String(number) writes it
// and BOOL by truth; for a Variant declaration, I4 when it is a whole number in range, else R8.
// A string becomes BSTR and a boolean BOOL whatever the declaration, undefined and null become
// nothing: the member's own conversion takes them from there, and refuses "abc" for a number as
// it would from any caller. A dispatch object becomes its object.

#include "platform/com/variant.h"

#include <duktape.h>

namespace tuvi::browser {

void push_variant(duk_context* context, const com::Variant& value);

// False for a script object that has no automation form (any object that is not a dispatch
// object); `out` is left alone then.
bool script_to_variant(duk_context* context, duk_idx_t index, com::VarType declared, com::Variant& out);

}
