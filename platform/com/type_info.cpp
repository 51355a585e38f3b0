#include "platform/com/type_info.h"

namespace tuvi::com {

namespace {

char16_t ascii_lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

}

bool names_match(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (ascii_lower(a[i]) != ascii_lower(b[i]))
            return false;
    return true;
}

const MemberInfo* InterfaceInfo::find(DISPID id, InvokeKind kind) const
{
    for (const MemberInfo& member : members)
        if (member.id == id && member.kind == kind)
            return &member;
    return nullptr;
}

const MemberInfo* InterfaceInfo::find(std::u16string_view name) const
{
    for (const MemberInfo& member : members)
        if (names_match(member.name, name))
            return &member;
    return nullptr;
}

}
