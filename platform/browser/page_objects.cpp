#include "platform/browser/page_objects.h"

#include "platform/base/text.h"
#include "platform/browser/ascii_text.h"
#include "platform/browser/page.h"
#include "platform/com/create.h"
#include "platform/com/error_info.h"
#include "platform/com/property_bag.h"

#include <optional>
#include <string>

namespace tuvi::browser {

using namespace tuvi::com;

namespace {

// Why the last automation call failed: its error description, else its result code.
std::string failure_reason(HRESULT result)
{
    std::optional<ErrorInfo> info = get_error_info();
    if (info && !info->description.empty())
        return base::utf16_to_utf8(info->description);
    return "it failed with " + hresult_text(result);
}

// "clsid:{...}" (the prefix in any case, the braces optional) as a GUID.
std::optional<Guid> class_id_of(std::string_view text)
{
    constexpr std::string_view k_prefix = "clsid:";
    if (ascii_lower(text.substr(0, k_prefix.size())) != k_prefix)
        return std::nullopt;
    std::string id(text.substr(k_prefix.size()));
    if (!id.starts_with('{'))
        id = "{" + id + "}";
    return Guid::parse(std::string_view(id));
}

std::string object_name(const ObjectElement& element)
{
    return element.id.empty() ? "an object" : "the object " + element.id;
}

void new_activex_object(NativeCall& call)
{
    if (!call.is_string(0))
        call.fail("ActiveXObject takes the ProgID of a registered class.");
    std::string prog_id = call.text(0);
    ComPtr<IDispatch> object;
    HRESULT result = create_instance(prog_id, object);
    if (FAILED(result) || !object)
        call.fail("The object " + prog_id + " cannot be created: " + failure_reason(result));
    call.give(call.heap().dispatch(object));
}

}

CreatedObject create_object(const ObjectElement& element)
{
    std::optional<Guid> clsid = class_id_of(element.class_id);
    if (!clsid)
        return { {}, object_name(element) + " is skipped: its classid \"" + element.class_id + "\" is not clsid:{...}." };
    ComPtr<IDispatch> object;
    HRESULT result = create_instance(*clsid, object);
    if (FAILED(result) || !object)
        return { {},
            object_name(element) + " (class " + clsid->to_string() + ") cannot be created: " + failure_reason(result) };
    return { object, {} };
}

void load_params(Page& page, const ObjectElement& element, IDispatch& object)
{
    ComPtr<IPersistPropertyBag> persist = ComPtr<IDispatch>(&object).query<IPersistPropertyBag>();
    if (!persist) {
        if (!element.params.empty())
            page.report(element.line, object_name(element) + " keeps no params; its <param> values are ignored.");
        return;
    }
    if (element.params.empty()) {
        persist->InitNew();
        return;
    }
    ComPtr<PropertyBag> bag = make<PropertyBag>();
    for (const ObjectParam& param : element.params)
        bag->Write(base::utf8_to_utf16(param.name), Variant(base::utf8_to_utf16(param.value)));
    HRESULT result = persist->Load(bag.get());
    if (FAILED(result))
        page.report(element.line, "the params of " + object_name(element) + " cannot be loaded: " + failure_reason(result));
}

void install_activex_object(Page& page)
{
    ScriptHeap& heap = page.heap();
    heap.define_function(heap.global_object(), "ActiveXObject", new_activex_object, 1);
}

}
