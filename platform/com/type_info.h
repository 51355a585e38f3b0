#pragma once

// Descriptions of dispatch interfaces, enough for a script bridge: which members an interface
// has, of which kind, with which parameter and result types, and which events a class raises.
// A member table (member_table.h) builds the description of the interface it dispatches; an event
// interface is described with describe_method() from the same header. Descriptions are built once
// per class, read-only after, and outlive every object that hands them out.

#include "platform/com/dispatch.h"
#include "platform/com/variant.h"

#include <string>
#include <string_view>
#include <vector>

namespace tuvi::com {

struct ParamInfo {
    std::u16string name; // empty when the declaration gives none
    VarType type { VarType::variant };
    bool by_ref { false }; // the callee may change the caller's value
};

// One way to call a member: a property that can be read and written is two MemberInfos.
struct MemberInfo {
    std::u16string name;
    DISPID id { DISPID_UNKNOWN };
    InvokeKind kind { InvokeKind::method };
    std::vector<ParamInfo> params;
    VarType result { VarType::empty }; // empty: the call gives no value
};

struct InterfaceInfo {
    std::u16string name;
    Guid iid;
    std::vector<MemberInfo> members; // in declaration order

    // The member with that DISPID and kind, or null.
    const MemberInfo* find(DISPID id, InvokeKind kind) const;
    // The first member with that name (any case), or null.
    const MemberInfo* find(std::u16string_view name) const;
};

// An enumeration a type library declares: its named values, in declaration order.
struct EnumInfo {
    struct Value {
        std::u16string name;
        int32_t value { 0 };
    };
    std::u16string name;
    Guid id;
    std::vector<Value> values;
};

// What a creatable class is: its dispatch interface, the events it raises, and the enumerations
// its type library declares for them.
struct ClassInfo {
    std::u16string name;
    Guid clsid;
    const InterfaceInfo* dispatch { nullptr };
    const InterfaceInfo* events { nullptr }; // null when the class raises none
    std::vector<EnumInfo> enums {};
};

inline constexpr Guid IID_IProvideClassInfo = guid("{B196B283-BAB4-101A-B69C-00AA00341D07}");

// Asked by a container that wants to know a control's class: its events above all.
class IProvideClassInfo : public IUnknown {
public:
    static constexpr const Guid& iid = IID_IProvideClassInfo;

    virtual HRESULT GetClassInfo(const ClassInfo*& info) = 0;
};

// IProvideClassInfo for Object<...>: the object names its class.
class ProvideClassInfo : public IProvideClassInfo {
public:
    using Interface = IProvideClassInfo;

    HRESULT GetClassInfo(const ClassInfo*& info) override
    {
        info = &class_info();
        return S_OK;
    }

protected:
    virtual const ClassInfo& class_info() const = 0;
};

// Names match without regard to ASCII case, as script engines expect.
bool names_match(std::u16string_view a, std::u16string_view b);

}
