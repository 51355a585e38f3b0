#pragma once

// MemberTable<Impl>: one table of an interface's members (name, DISPID, kind, the C++ call) that
// drives GetIDsOfNames, Invoke and the interface's description, so no member is written twice.
// A class builds its table once and keeps it for every object:
//
//     const MemberTable<Player>& Player::members()
//     {
//         static const MemberTable<Player> table = [] {
//             MemberTable<Player> t("IPlayer", IPlayer::iid);
//             t.method("Play", 15, &Player::Play);
//             t.method("ChangeSpeed", 19, &Player::ChangeSpeed, { "N1", "N2" }); // (int32_t, float)
//             t.property("Mute", 25, &Player::get_Mute, &Player::put_Mute);
//             t.property("Active", 10, &Player::get_Active); // read only
//             return t;
//         }();
//         return table;
//     }
//
// Members return HRESULT, which Invoke passes through. Parameters convert from the arguments by
// their C++ types (member_binding.h). A getter is either HRESULT get(T* value) or T get() (const or
// not); a setter is HRESULT put(T value). Invoke runs every call under the guard (guard.h) with
// the table's error source, so no exception escapes it even from an unguarded member.
//
// Invoke's answers: DISP_E_MEMBERNOTFOUND for an unknown DISPID or a kind the member lacks
// (writing a read-only property) — except that calling a property as a method reads it, as script
// engines do; DISP_E_BADPARAMCOUNT for a wrong argument count; DISP_E_TYPEMISMATCH for an argument
// that does not convert.
//
// Dispatch<Impl, Dual> implements Dual's IDispatch members from Impl::members() for Object<...>.
// A table is read-only once built, so one serves every object; invoke() runs on the thread of the
// object it calls.

#include "platform/base/text.h"
#include "platform/com/error_info.h"
#include "platform/com/guard.h"
#include "platform/com/member_binding.h"

#include <functional>
#include <initializer_list>
#include <span>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace tuvi::com {

// The description of a method with parameters of types A... (as a member table would describe
// it); for event interfaces: describe_method<std::u16string*, std::u16string*>("MediaEvent", 16,
// { "Param1", "Param2" }).
template <class... A>
MemberInfo describe_method(std::string_view name, DISPID id, std::initializer_list<std::string_view> param_names = {});

template <class Impl>
class MemberTable {
public:
    MemberTable(std::string_view interface_name, const Guid& iid);

    template <class C, class... A>
    MemberTable& method(std::string_view name, DISPID id, HRESULT (C::*call)(A...),
        std::initializer_list<std::string_view> param_names = {});

    template <class Getter>
    MemberTable& property(std::string_view name, DISPID id, Getter get);
    template <class Getter, class C, class T>
    MemberTable& property(std::string_view name, DISPID id, Getter get, HRESULT (C::*put)(T));
    // With a put by reference too (a property that holds an object, such as Font).
    template <class Getter, class C, class T, class D, class U>
    MemberTable& property(std::string_view name, DISPID id, Getter get, HRESULT (C::*put)(T),
        HRESULT (D::*put_ref)(U));

    // Who an exception escaping a member is reported as; by default the interface's name and IID.
    MemberTable& set_error_source(std::u16string source);
    const ErrorSource& error_source() const { return m_error_source; }

    const InterfaceInfo& info() const { return m_info; }
    HRESULT get_ids_of_names(std::u16string_view name, DISPID& id) const;
    HRESULT invoke(Impl& object, DISPID id, InvokeKind kind, std::span<const Variant> args, Variant* result,
        ExceptionInfo* exception) const;

private:
    using Call = std::function<HRESULT(Impl&, std::span<const Variant>, Variant*)>;

    void add(MemberInfo info, Call call);
    template <class Getter>
    void add_getter(std::string_view name, DISPID id, Getter get);
    template <class C, class T>
    void add_setter(std::string_view name, DISPID id, InvokeKind kind, HRESULT (C::*put)(T));
    const Call* find(DISPID id, InvokeKind kind) const;

    InterfaceInfo m_info;
    std::vector<Call> m_calls; // parallel to m_info.members
    ErrorSource m_error_source;
};

template <class Impl, class Dual>
class Dispatch : public Dual {
public:
    using Interface = Dual;

    HRESULT GetIDsOfNames(std::u16string_view name, DISPID& id) override
    {
        return Impl::members().get_ids_of_names(name, id);
    }
    HRESULT Invoke(DISPID id, InvokeKind kind, std::span<const Variant> args, Variant* result,
        ExceptionInfo* exception) override
    {
        return Impl::members().invoke(static_cast<Impl&>(*this), id, kind, args, result, exception);
    }
    HRESULT GetTypeInfo(const InterfaceInfo*& info) override
    {
        info = &Impl::members().info();
        return S_OK;
    }
};

namespace detail {

inline std::u16string member_name(std::string_view name) { return base::utf8_to_utf16(name); }

// The parameters of types A..., named in order by `names` as far as it goes.
template <class... A>
std::vector<ParamInfo> param_infos(std::initializer_list<std::string_view> names)
{
    std::vector<ParamInfo> params { param_info<A>(u"")... };
    for (size_t i = 0; i < params.size() && i < names.size(); ++i)
        params[i].name = member_name(names.begin()[i]);
    return params;
}

// Calls object.*call with the arguments converted to its parameters.
template <class Object, class C, class... A, size_t... I>
HRESULT call_with_args(Object& object, HRESULT (C::*call)(A...), std::span<const Variant> args,
    std::index_sequence<I...>)
{
    if (args.size() != sizeof...(A))
        return DISP_E_BADPARAMCOUNT;
    std::tuple<Param<A>...> params;
    if (!(std::get<I>(params).load(args[I]) && ...))
        return DISP_E_TYPEMISMATCH;
    HRESULT result = (object.*call)(std::get<I>(params).get()...);
    (std::get<I>(params).store_back(), ...);
    return result;
}

// What a getter gives: HRESULT (C::*)(T*) or T (C::*)() [const].
template <class Getter>
struct GetterTraits;

template <class C, class T>
struct GetterTraits<HRESULT (C::*)(T*)> {
    using Value = T;
    template <class Object>
    static HRESULT call(Object& object, HRESULT (C::*get)(T*), Variant* result)
    {
        T value {};
        HRESULT hr = (object.*get)(&value);
        if (SUCCEEDED(hr) && result)
            *result = Variant(std::move(value));
        return hr;
    }
};

template <class C, class T>
struct GetterTraits<T (C::*)()> {
    using Value = T;
    template <class Object>
    static HRESULT call(Object& object, T (C::*get)(), Variant* result)
    {
        T value = (object.*get)();
        if (result)
            *result = Variant(std::move(value));
        return S_OK;
    }
};

template <class C, class T>
struct GetterTraits<T (C::*)() const> {
    using Value = T;
    template <class Object>
    static HRESULT call(Object& object, T (C::*get)() const, Variant* result)
    {
        T value = (object.*get)();
        if (result)
            *result = Variant(std::move(value));
        return S_OK;
    }
};

}

template <class... A>
MemberInfo describe_method(std::string_view name, DISPID id, std::initializer_list<std::string_view> param_names)
{
    return MemberInfo { detail::member_name(name), id, InvokeKind::method,
        detail::param_infos<A...>(param_names), VarType::empty };
}

template <class Impl>
MemberTable<Impl>::MemberTable(std::string_view interface_name, const Guid& iid)
    : m_info { detail::member_name(interface_name), iid, {} }
    , m_error_source { m_info.name, iid }
{
}

template <class Impl>
template <class C, class... A>
MemberTable<Impl>& MemberTable<Impl>::method(std::string_view name, DISPID id, HRESULT (C::*call)(A...),
    std::initializer_list<std::string_view> param_names)
{
    add(describe_method<A...>(name, id, param_names), [call](Impl& object, std::span<const Variant> args, Variant*) {
        return detail::call_with_args(object, call, args, std::index_sequence_for<A...> {});
    });
    return *this;
}

template <class Impl>
template <class Getter>
MemberTable<Impl>& MemberTable<Impl>::property(std::string_view name, DISPID id, Getter get)
{
    add_getter(name, id, get);
    return *this;
}

template <class Impl>
template <class Getter, class C, class T>
MemberTable<Impl>& MemberTable<Impl>::property(std::string_view name, DISPID id, Getter get, HRESULT (C::*put)(T))
{
    add_getter(name, id, get);
    add_setter(name, id, InvokeKind::property_put, put);
    return *this;
}

template <class Impl>
template <class Getter, class C, class T, class D, class U>
MemberTable<Impl>& MemberTable<Impl>::property(std::string_view name, DISPID id, Getter get, HRESULT (C::*put)(T),
    HRESULT (D::*put_ref)(U))
{
    add_getter(name, id, get);
    add_setter(name, id, InvokeKind::property_put, put);
    add_setter(name, id, InvokeKind::property_put_ref, put_ref);
    return *this;
}

template <class Impl>
MemberTable<Impl>& MemberTable<Impl>::set_error_source(std::u16string source)
{
    m_error_source.source = std::move(source);
    return *this;
}

template <class Impl>
HRESULT MemberTable<Impl>::get_ids_of_names(std::u16string_view name, DISPID& id) const
{
    const MemberInfo* member = m_info.find(name);
    id = member ? member->id : DISPID_UNKNOWN;
    return member ? S_OK : DISP_E_UNKNOWNNAME;
}

template <class Impl>
HRESULT MemberTable<Impl>::invoke(Impl& object, DISPID id, InvokeKind kind, std::span<const Variant> args,
    Variant* result, ExceptionInfo* exception) const
{
    const Call* call = find(id, kind);
    if (!call && kind == InvokeKind::method)
        call = find(id, InvokeKind::property_get);
    if (!call)
        return DISP_E_MEMBERNOTFOUND;
    HRESULT answer = guarded(m_error_source, [&] { return (*call)(object, args, result); }, exception);
    // A member that guarded itself left its description in the thread's error info only.
    const ErrorInfo* info = peek_error_info();
    if (answer == DISP_E_EXCEPTION && exception && exception->description.empty() && info)
        *exception = ExceptionInfo { info->source, info->description };
    return answer;
}

template <class Impl>
void MemberTable<Impl>::add(MemberInfo info, Call call)
{
    m_info.members.push_back(std::move(info));
    m_calls.push_back(std::move(call));
}

template <class Impl>
template <class Getter>
void MemberTable<Impl>::add_getter(std::string_view name, DISPID id, Getter get)
{
    using Traits = detail::GetterTraits<Getter>;
    MemberInfo info { detail::member_name(name), id, InvokeKind::property_get, {},
        detail::var_type_of<typename Traits::Value>() };
    add(std::move(info), [get](Impl& object, std::span<const Variant> args, Variant* result) {
        return args.empty() ? Traits::call(object, get, result) : DISP_E_BADPARAMCOUNT;
    });
}

template <class Impl>
template <class C, class T>
void MemberTable<Impl>::add_setter(std::string_view name, DISPID id, InvokeKind kind, HRESULT (C::*put)(T))
{
    MemberInfo info { detail::member_name(name), id, kind, { detail::param_info<T>(u"Value") }, VarType::empty };
    add(std::move(info), [put](Impl& object, std::span<const Variant> args, Variant*) {
        return detail::call_with_args(object, put, args, std::index_sequence<0> {});
    });
}

template <class Impl>
const typename MemberTable<Impl>::Call* MemberTable<Impl>::find(DISPID id, InvokeKind kind) const
{
    for (size_t i = 0; i < m_info.members.size(); ++i)
        if (m_info.members[i].id == id && m_info.members[i].kind == kind)
            return &m_calls[i];
    return nullptr;
}

}
