#include "platform/browser/script/dispatch_object.h"

#include "platform/base/text.h"
#include "platform/browser/script/native_function.h"
#include "platform/browser/script/script_heap.h"
#include "platform/browser/script/script_text.h"
#include "platform/browser/script/script_variant.h"
#include "platform/base/error.h"
#include "platform/com/error_info.h"
#include "platform/com/type_info.h"

#include <string>
#include <vector>

namespace tuvi::browser {

using namespace tuvi::com;

namespace {

// On the Proxy's target: the IDispatch, holding one reference.
constexpr const char* k_object_key = DUK_HIDDEN_SYMBOL("dispatch");
// On a member function: the Proxy's target, the member's DISPID and name.
constexpr const char* k_target_key = DUK_HIDDEN_SYMBOL("target");
constexpr const char* k_dispid_key = DUK_HIDDEN_SYMBOL("dispid");
constexpr const char* k_member_key = DUK_HIDDEN_SYMBOL("member");
// In the heap's stash: the Proxy handler every dispatch object shares.
constexpr const char* k_handler_key = DUK_HIDDEN_SYMBOL("dispatchHandler");

IDispatch* object_of_target(duk_context* context, duk_idx_t target)
{
    duk_get_prop_string(context, target, k_object_key);
    auto* object = static_cast<IDispatch*>(duk_get_pointer(context, -1));
    duk_pop(context);
    return object;
}

// The target's finalizer: lets go of the object once no script value can reach it.
duk_ret_t release_object(duk_context* context)
{
    IDispatch* object = object_of_target(context, 0);
    if (!object)
        return 0;
    duk_push_pointer(context, nullptr);
    duk_put_prop_string(context, 0, k_object_key);
    object->Release();
    return 0;
}

const InterfaceInfo* interface_of(IDispatch& object)
{
    const InterfaceInfo* info = nullptr;
    return SUCCEEDED(object.GetTypeInfo(info)) ? info : nullptr;
}

std::string interface_name(const InterfaceInfo* info)
{
    return info ? base::utf16_to_utf8(info->name) : "ActiveXObject";
}

std::string reason_of(HRESULT result, InvokeKind kind)
{
    switch (result) {
    case DISP_E_BADPARAMCOUNT:
        return "wrong number of arguments";
    case DISP_E_TYPEMISMATCH:
        return "a value does not convert to the type the member takes";
    case DISP_E_OVERFLOW:
        return "a number is out of the member's range";
    case DISP_E_MEMBERNOTFOUND:
        return kind == InvokeKind::property_put ? "the property cannot be written" : "the member cannot be used this way";
    default:
        return "the call failed";
    }
}

// The message of the Error a failed call throws: the object's own description when it gave one.
std::string failure_text(HRESULT result, const ExceptionInfo& exception, IDispatch& object, InvokeKind kind,
    std::u16string_view member)
{
    std::u16string description = exception.description;
    if (description.empty() && result == DISP_E_EXCEPTION) {
        if (std::optional<ErrorInfo> info = get_error_info())
            description = info->description;
    }
    if (!description.empty())
        return base::utf16_to_utf8(description);
    return interface_name(interface_of(object)) + "." + base::utf16_to_utf8(member) + ": " + reason_of(result, kind)
        + ".";
}

// The Error a failed call throws: the message reads as text, and its `number` keeps the result
// code (as a signed 32-bit value, the way scripts compare error numbers) for a script to test.
void push_failure(duk_context* context, HRESULT result, const ExceptionInfo& exception, IDispatch& object,
    InvokeKind kind, std::u16string_view member)
{
    push_error(context, failure_text(result, exception, object, kind, member));
    duk_push_int(context, result);
    define_value(context, -2, "number");
}

// Pushes a function bound to the target at `target` with `body`, for a member or a built-in.
void push_bound_function(duk_context* context, duk_idx_t target, duk_c_function body, DISPID id,
    std::u16string_view name)
{
    target = duk_normalize_index(context, target);
    duk_push_c_function(context, body, DUK_VARARGS);
    duk_dup(context, target);
    duk_put_prop_string(context, -2, k_target_key);
    duk_push_int(context, id);
    duk_put_prop_string(context, -2, k_dispid_key);
    push_utf16(context, name);
    duk_put_prop_string(context, -2, k_member_key);
}

// What a bound function was bound to: the target object, the DISPID and the member name.
struct Binding {
    ComPtr<IDispatch> object;
    DISPID id { DISPID_UNKNOWN };
    std::u16string name;
};

Binding binding_of_current_function(duk_context* context)
{
    duk_push_current_function(context);
    duk_get_prop_string(context, -1, k_target_key);
    Binding binding { ComPtr<IDispatch>(object_of_target(context, -1)), DISPID_UNKNOWN, {} };
    duk_get_prop_string(context, -2, k_dispid_key);
    binding.id = duk_get_int(context, -1);
    duk_get_prop_string(context, -3, k_member_key);
    binding.name = script_to_utf16(script_text_at(context, -1));
    duk_pop_n(context, 4);
    return binding;
}

int call_method(duk_context* context)
{
    duk_idx_t count = duk_get_top(context);
    Binding binding = binding_of_current_function(context);
    const InterfaceInfo* info = interface_of(*binding.object);
    const MemberInfo* member = info ? info->find(binding.id, InvokeKind::method) : nullptr;
    std::vector<Variant> args(count);
    for (duk_idx_t i = 0; i < count; ++i) {
        VarType declared = member && static_cast<size_t>(i) < member->params.size() ? member->params[i].type
                                                                                  : VarType::variant;
        if (!script_to_variant(context, i, declared, args[i])) {
            push_error(context, interface_name(info) + "." + base::utf16_to_utf8(binding.name) + ": argument "
                    + std::to_string(i + 1) + " is a script object, which cannot be passed to an automation object.");
            return k_throw;
        }
    }
    Variant result;
    ExceptionInfo exception;
    HRESULT hr = binding.object->Invoke(binding.id, InvokeKind::method, args, &result, &exception);
    if (FAILED(hr)) {
        push_failure(context, hr, exception, *binding.object, InvokeKind::method, binding.name);
        return k_throw;
    }
    push_variant(context, result);
    return 1;
}

// The page's binder of event handlers; a heap without one refuses them.
ScriptEventBinder& binder_of(duk_context* context)
{
    ScriptEventBinder* binder = ScriptHeap::of(context).event_binder();
    if (!binder)
        throw base::Error("This window binds no event handlers.");
    return *binder;
}

// The argument at `index`, held.
ScriptRef hold_argument(duk_context* context, duk_idx_t index)
{
    duk_dup(context, index);
    return ScriptHeap::of(context).hold();
}

int attach_event(duk_context* context)
{
    Binding binding = binding_of_current_function(context);
    if (!duk_is_string(context, 0) || !duk_is_callable(context, 1)) {
        push_error(context, "attachEvent takes an event name and a function.");
        return k_throw;
    }
    binder_of(context).attach(*binding.object, script_to_utf16(script_text_at(context, 0)), hold_argument(context, 1));
    duk_push_true(context);
    return 1;
}

int detach_event(duk_context* context)
{
    Binding binding = binding_of_current_function(context);
    bool detached = duk_is_string(context, 0) && duk_is_callable(context, 1)
        && binder_of(context).detach(*binding.object, script_to_utf16(script_text_at(context, 0)),
            hold_argument(context, 1));
    duk_push_boolean(context, detached);
    return 1;
}

int describe_object(duk_context* context)
{
    Binding binding = binding_of_current_function(context);
    push_utf8(context, "[object " + interface_name(interface_of(*binding.object)) + "]");
    return 1;
}

// What an object offers under a name it has no member of.
void push_builtin(duk_context* context, duk_idx_t target, std::u16string_view name)
{
    if (names_match(name, u"attachEvent"))
        push_bound_function(context, target, native<attach_event>, DISPID_UNKNOWN, name);
    else if (names_match(name, u"detachEvent"))
        push_bound_function(context, target, native<detach_event>, DISPID_UNKNOWN, name);
    else if (name == u"toString")
        push_bound_function(context, target, native<describe_object>, DISPID_UNKNOWN, name);
    else
        duk_push_undefined(context);
}

// The Proxy's get trap: (target, key, receiver).
int get_member(duk_context* context)
{
    IDispatch* object = object_of_target(context, 0);
    if (!object || duk_is_symbol(context, 1) || !duk_is_string(context, 1)) {
        duk_push_undefined(context);
        return 1;
    }
    ComPtr<IDispatch> holder(object);
    std::u16string name = script_to_utf16(script_text_at(context, 1));
    DISPID id = DISPID_UNKNOWN;
    if (FAILED(object->GetIDsOfNames(name, id))) {
        push_builtin(context, 0, name);
        return 1;
    }
    const InterfaceInfo* info = interface_of(*object);
    if (info && info->find(id, InvokeKind::method)) {
        push_bound_function(context, 0, native<call_method>, id, name);
        return 1;
    }
    Variant result;
    ExceptionInfo exception;
    HRESULT hr = object->Invoke(id, InvokeKind::property_get, {}, &result, &exception);
    if (hr == DISP_E_MEMBERNOTFOUND && !info) {
        // Not a property: with nothing to say otherwise, it is a method.
        push_bound_function(context, 0, native<call_method>, id, name);
        return 1;
    }
    if (FAILED(hr)) {
        push_failure(context, hr, exception, *object, InvokeKind::property_get, name);
        return k_throw;
    }
    push_variant(context, result);
    return 1;
}

// The Proxy's set trap: (target, key, value, receiver).
int set_member(duk_context* context)
{
    IDispatch* object = object_of_target(context, 0);
    if (!object || duk_is_symbol(context, 1) || !duk_is_string(context, 1)) {
        push_error(context, "An automation object takes only named properties.");
        return k_throw;
    }
    ComPtr<IDispatch> holder(object);
    std::u16string name = script_to_utf16(script_text_at(context, 1));
    const InterfaceInfo* info = interface_of(*object);
    DISPID id = DISPID_UNKNOWN;
    if (FAILED(object->GetIDsOfNames(name, id))) {
        push_error(context, interface_name(info) + " has no property named " + base::utf16_to_utf8(name) + ".");
        return k_throw;
    }
    const MemberInfo* member = info ? info->find(id, InvokeKind::property_put) : nullptr;
    VarType declared = member && !member->params.empty() ? member->params[0].type : VarType::variant;
    Variant value;
    if (!script_to_variant(context, 2, declared, value)) {
        push_error(context, interface_name(info) + "." + base::utf16_to_utf8(name)
                + " cannot hold a script object; only automation values and objects.");
        return k_throw;
    }
    InvokeKind kind = value.type() == VarType::dispatch && info && info->find(id, InvokeKind::property_put_ref)
        ? InvokeKind::property_put_ref
        : InvokeKind::property_put;
    ExceptionInfo exception;
    HRESULT hr = object->Invoke(id, kind, std::span(&value, 1), nullptr, &exception);
    if (FAILED(hr)) {
        push_failure(context, hr, exception, *object, InvokeKind::property_put, name);
        return k_throw;
    }
    duk_push_true(context);
    return 1;
}

// The Proxy's ownKeys trap: (target). A page enumerates a control's members with for-in and
// Object.keys, one name per property or method, in the order the interface declares them. The
// engine keeps only the keys that the target holds as enumerable properties, so each name is put
// there too, as a plain placeholder: reads and writes of it still go through the traps.
int own_keys(duk_context* context)
{
    IDispatch* object = object_of_target(context, 0);
    const InterfaceInfo* info = object ? interface_of(*object) : nullptr;
    duk_push_array(context);
    if (!info)
        return 1;
    duk_uarridx_t count = 0;
    for (const MemberInfo& member : info->members) {
        if (info->find(member.name) != &member)
            continue; // a property's other ways of calling it
        push_utf16(context, member.name);
        duk_dup_top(context);
        duk_push_undefined(context);
        duk_put_prop(context, 0);
        duk_put_prop_index(context, -2, count++);
    }
    return 1;
}

void push_handler(duk_context* context)
{
    if (!push_stash_object(context, k_handler_key))
        return;
    put_function(context, -1, "get", native<get_member>, 3);
    put_function(context, -1, "set", native<set_member>, 4);
    put_function(context, -1, "ownKeys", native<own_keys>, 1);
}

}

void push_dispatch(duk_context* context, ComPtr<IDispatch> object)
{
    duk_push_bare_object(context);
    duk_push_pointer(context, object.detach());
    duk_put_prop_string(context, -2, k_object_key);
    duk_push_c_function(context, release_object, 1);
    duk_set_finalizer(context, -2);
    push_handler(context);
    duk_push_proxy(context, 0);
}

IDispatch* dispatch_at(duk_context* context, duk_idx_t index)
{
    if (!duk_is_object(context, index))
        return nullptr;
    return object_of_target(context, index);
}

}
