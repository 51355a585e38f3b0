#pragma once

// Script objects that stand for automation objects (a page's controls, what their members
// return, new ActiveXObject(...)). Each is a Proxy over the object's IDispatch, so members are
// found by name without regard to case, as they are asked for:
// - reading a property calls its getter; reading a method gives a function that calls it (it
//   stays bound to the object wherever it is called from);
// - writing a property calls its setter; a name the object lacks cannot be written;
// - arguments and values convert by the types the member declares (script_variant.h);
// - a failing call throws an Error whose message is the object's error description, or says
//   what went wrong (a wrong argument count, a type that does not convert...).
// - for-in and Object.keys list the members by name, one per property or method.
// An object that has no member of that name offers attachEvent(name, fn) and
// detachEvent(name, fn) (event_bindings.h) and toString(). The script object holds one
// reference to the automation object until the engine collects it.

#include "platform/com/com_ptr.h"
#include "platform/com/dispatch.h"

#include <duktape.h>

namespace tuvi::browser {

void push_dispatch(duk_context* context, com::ComPtr<com::IDispatch> object);

// The automation object behind the script value at `index`; null for any other value.
com::IDispatch* dispatch_at(duk_context* context, duk_idx_t index);

}
