#include "platform/com/property_bag.h"

#include "platform/base/text.h"
#include "platform/com/error_info.h"

#include <algorithm>

namespace tuvi::com {

namespace {

// Error info for a property that did not load or save; the text is assembled in UTF-8.
void report_property_error(const InterfaceInfo* info, std::u16string_view name, const std::string& problem)
{
    std::string text = "Property \"" + base::utf16_to_utf8(name) + "\" " + problem;
    set_error_info(ErrorInfo { base::utf8_to_utf16(text), info ? info->name : u"", info ? info->iid : Guid {} });
}

std::string quoted(const Variant& value)
{
    std::optional<std::u16string> text = value.to_bstr();
    return text ? "\"" + base::utf16_to_utf8(*text) + "\"" : std::string("a value of type ") + std::string(type_name(value.type()));
}

// The value converted to the type the property's setter declares (unchanged when it takes any).
HRESULT convert_for_setter(const InterfaceInfo* info, const PropertyMapEntry& entry, Variant& value)
{
    const MemberInfo* put = info ? info->find(entry.id, InvokeKind::property_put) : nullptr;
    if (!put || put->params.size() != 1 || put->params[0].type == VarType::variant)
        return S_OK;
    VarType type = put->params[0].type;
    Variant converted;
    if (FAILED(change_type(value, type, converted))) {
        report_property_error(info, entry.name,
            "cannot be loaded: " + quoted(value) + " does not convert to " + std::string(type_name(type)) + ".");
        return DISP_E_TYPEMISMATCH;
    }
    value = std::move(converted);
    return S_OK;
}

void report_call_failure(const InterfaceInfo* info, const PropertyMapEntry& entry, const char* action, HRESULT result)
{
    if (result == DISP_E_EXCEPTION)
        return; // the member's own description says more
    if (result == DISP_E_MEMBERNOTFOUND)
        report_property_error(info, entry.name, std::string("cannot be ") + action + ": the object has no such property.");
    else
        report_property_error(info, entry.name, std::string("cannot be ") + action + ": " + hresult_text(result) + ".");
}

const InterfaceInfo* type_info_of(IDispatch& object)
{
    const InterfaceInfo* info = nullptr;
    return SUCCEEDED(object.GetTypeInfo(info)) ? info : nullptr;
}

}

HRESULT PropertyBag::Read(std::u16string_view name, Variant& value)
{
    const Variant* found = find(name);
    if (!found)
        return E_INVALIDARG;
    value = *found;
    return S_OK;
}

HRESULT PropertyBag::Write(std::u16string_view name, const Variant& value)
{
    auto found = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& e) { return names_match(e.name, name); });
    if (found != m_entries.end())
        found->value = value.value();
    else
        m_entries.push_back(Entry { std::u16string(name), value.value() });
    return S_OK;
}

const Variant* PropertyBag::find(std::u16string_view name) const
{
    for (const Entry& entry : m_entries)
        if (names_match(entry.name, name))
            return &entry.value;
    return nullptr;
}

HRESULT load_properties(IDispatch& object, const PropertyMap& map, IPropertyBag& bag)
{
    const InterfaceInfo* info = type_info_of(object);
    for (const PropertyMapEntry& entry : map) {
        Variant value;
        HRESULT result = bag.Read(entry.name, value);
        if (result == E_INVALIDARG)
            continue;
        if (FAILED(result)) {
            report_call_failure(info, entry, "read from the property bag", result);
            return result;
        }
        if (result = convert_for_setter(info, entry, value); FAILED(result))
            return result;
        result = object.Invoke(entry.id, InvokeKind::property_put, { &value, 1 }, nullptr, nullptr);
        if (FAILED(result)) {
            report_call_failure(info, entry, "loaded", result);
            return result;
        }
    }
    return S_OK;
}

HRESULT save_properties(IDispatch& object, const PropertyMap& map, IPropertyBag& bag)
{
    const InterfaceInfo* info = type_info_of(object);
    for (const PropertyMapEntry& entry : map) {
        Variant value;
        HRESULT result = object.Invoke(entry.id, InvokeKind::property_get, {}, &value, nullptr);
        if (SUCCEEDED(result))
            result = bag.Write(entry.name, value);
        if (FAILED(result)) {
            report_call_failure(info, entry, "saved", result);
            return result;
        }
    }
    return S_OK;
}

HRESULT PersistPropertyBag::GetClassID(Guid& clsid)
{
    clsid = class_info().clsid;
    return S_OK;
}

HRESULT PersistPropertyBag::Load(IPropertyBag* bag)
{
    ComPtr<IDispatch> dispatch = own_dispatch();
    if (!bag || !dispatch)
        return bag ? E_NOINTERFACE : E_POINTER;
    return load_properties(*dispatch, property_map(), *bag);
}

HRESULT PersistPropertyBag::Save(IPropertyBag* bag, bool clear_dirty, bool save_all)
{
    ComPtr<IDispatch> dispatch = own_dispatch();
    if (!bag || !dispatch)
        return bag ? E_NOINTERFACE : E_POINTER;
    return save_properties(*dispatch, property_map(), *bag);
}

ComPtr<IDispatch> PersistPropertyBag::own_dispatch()
{
    return ComPtr<IPersistPropertyBag>(this).query<IDispatch>();
}

}
