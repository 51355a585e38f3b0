#include "host/class_description.h"

#include "platform/base/text.h"

#include <algorithm>
#include <iomanip>
#include <vector>

namespace tuvi::host {

using com::InvokeKind;
using com::MemberInfo;
using com::VarType;

namespace {

std::string text(const std::u16string& name) { return base::utf16_to_utf8(name); }

std::string parameters_of(const MemberInfo& member)
{
    std::string list;
    for (size_t i = 0; i < member.params.size(); ++i) {
        const com::ParamInfo& param = member.params[i];
        std::string name = param.name.empty() ? "arg" + std::to_string(i + 1) : text(param.name);
        list += (i ? ", " : "") + name + ": " + automation_type_name(param.type) + (param.by_ref ? "*" : "");
    }
    return list;
}

std::string access_of(const std::vector<MemberInfo>& members, const MemberInfo& property)
{
    std::string access;
    for (const MemberInfo& other : members) {
        if (other.id != property.id || other.kind == InvokeKind::method)
            continue;
        const char* word = other.kind == InvokeKind::property_get ? "read"
            : other.kind == InvokeKind::property_put              ? "write"
                                                                  : "write by reference";
        access += (access.empty() ? "" : ", ") + std::string(word);
    }
    return access;
}

// The property's type: what reading gives, else what writing takes.
VarType property_type(const std::vector<MemberInfo>& members, const MemberInfo& property)
{
    for (const MemberInfo& other : members)
        if (other.id == property.id && other.kind == InvokeKind::property_get)
            return other.result;
    return property.params.empty() ? VarType::variant : property.params.front().type;
}

void print_line(std::ostream& out, com::DISPID id, const char* kind, const std::string& signature)
{
    out << "    " << std::left << std::setw(8) << id << std::setw(10) << kind << signature << "\n";
}

void print_members(std::ostream& out, const com::InterfaceInfo& interface)
{
    std::vector<com::DISPID> shown_properties;
    for (const MemberInfo& member : interface.members) {
        if (member.kind == InvokeKind::method) {
            std::string result = member.result == VarType::empty ? "" : ": " + automation_type_name(member.result);
            print_line(out, member.id, "method", text(member.name) + "(" + parameters_of(member) + ")" + result);
            continue;
        }
        if (std::find(shown_properties.begin(), shown_properties.end(), member.id) != shown_properties.end())
            continue;
        shown_properties.push_back(member.id);
        print_line(out, member.id, "property",
            text(member.name) + ": " + automation_type_name(property_type(interface.members, member)) + " ("
                + access_of(interface.members, member) + ")");
    }
}

}

std::string automation_type_name(VarType type)
{
    switch (type) {
    case VarType::i2: return "short";
    case VarType::i4: return "long";
    case VarType::r4: return "float";
    case VarType::r8: return "double";
    case VarType::bstr: return "BSTR";
    case VarType::dispatch: return "IDispatch*";
    case VarType::boolean: return "VARIANT_BOOL";
    case VarType::variant: return "VARIANT";
    case VarType::empty:
    case VarType::by_ref: break;
    }
    return "void";
}

void print_class(std::ostream& out, const std::string& prog_id, const com::ClassInfo& info)
{
    out << prog_id << "\n";
    out << "  class     " << text(info.name) << " " << info.clsid.to_string() << "\n";
    if (info.dispatch) {
        out << "  interface " << text(info.dispatch->name) << " " << info.dispatch->iid.to_string() << "\n";
        print_members(out, *info.dispatch);
    }
    if (info.events) {
        out << "  events    " << text(info.events->name) << " " << info.events->iid.to_string() << "\n";
        for (const MemberInfo& event : info.events->members)
            print_line(out, event.id, "event", text(event.name) + "(" + parameters_of(event) + ")");
    }
    for (const com::EnumInfo& declared : info.enums) {
        out << "  enum      " << text(declared.name) << " " << declared.id.to_string() << "\n    ";
        for (size_t i = 0; i < declared.values.size(); ++i)
            out << (i ? ", " : "") << text(declared.values[i].name) << " = " << declared.values[i].value;
        out << "\n";
    }
}

}
