#pragma once

// How a member table turns Variant arguments into the C++ parameters of a member and its result
// back into a Variant, chosen by the C++ types. Used only by member_table.h.
//
// Value parameters: int16_t, int32_t, float, double, bool, std::u16string (by value or const&),
// ComPtr<IDispatch>, IDispatch*, Variant (by value or const&: the argument as it came, followed
// when it is by reference). Each converts with change_type(); one that does not convert makes the
// call fail with DISP_E_TYPEMISMATCH.
//
// By-reference parameters: a pointer to one of those value types (std::u16string*, int16_t*,
// Variant*...). The member sees the caller's value converted to its type; what it leaves there is
// written back to the caller's variant when the argument was passed by reference.

#include "platform/com/type_info.h"
#include "platform/com/variant.h"

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>

namespace tuvi::com::detail {

// The Variant type that carries a C++ value type.
template <class T>
constexpr VarType var_type_of()
{
    if constexpr (std::is_same_v<T, int16_t>)
        return VarType::i2;
    else if constexpr (std::is_same_v<T, int32_t>)
        return VarType::i4;
    else if constexpr (std::is_same_v<T, float>)
        return VarType::r4;
    else if constexpr (std::is_same_v<T, double>)
        return VarType::r8;
    else if constexpr (std::is_same_v<T, bool>)
        return VarType::boolean;
    else if constexpr (std::is_same_v<T, std::u16string>)
        return VarType::bstr;
    else if constexpr (std::is_same_v<T, ComPtr<IDispatch>>)
        return VarType::dispatch;
    else if constexpr (std::is_same_v<T, Variant>)
        return VarType::variant;
    else
        static_assert(!sizeof(T), "this type cannot be a dispatch parameter or result");
}

// The argument as a T, or empty when it does not convert.
template <class T>
std::optional<T> convert(const Variant& arg)
{
    if constexpr (std::is_same_v<T, int16_t>)
        return arg.to_i2();
    else if constexpr (std::is_same_v<T, int32_t>)
        return arg.to_i4();
    else if constexpr (std::is_same_v<T, float>)
        return arg.to_r4();
    else if constexpr (std::is_same_v<T, double>)
        return arg.to_r8();
    else if constexpr (std::is_same_v<T, bool>)
        return arg.to_bool();
    else if constexpr (std::is_same_v<T, std::u16string>)
        return arg.to_bstr();
    else if constexpr (std::is_same_v<T, ComPtr<IDispatch>>)
        return arg.to_dispatch();
    else
        return arg.value();
}

// A value parameter of declared type P.
template <class P>
class Param {
public:
    using Value = std::remove_cvref_t<P>;
    static constexpr VarType type = var_type_of<Value>();
    static constexpr bool by_ref = false;

    bool load(const Variant& arg)
    {
        m_value = convert<Value>(arg);
        return m_value.has_value();
    }
    Value& get() { return *m_value; }
    void store_back() { }

private:
    std::optional<Value> m_value;
};

// A by-reference parameter: a pointer to a value type.
template <class T>
class Param<T*> {
public:
    static constexpr VarType type = var_type_of<T>();
    static constexpr bool by_ref = true;

    bool load(const Variant& arg)
    {
        if (arg.type() == VarType::by_ref)
            m_target = &arg.target();
        std::optional<T> value = convert<T>(arg);
        if (value)
            m_value = std::move(*value);
        return value.has_value();
    }
    T* get() { return &m_value; }
    void store_back()
    {
        if (m_target)
            *m_target = Variant(m_value);
    }

private:
    T m_value {};
    Variant* m_target { nullptr };
};

// Variant* sees the caller's variant itself when it came by reference.
template <>
class Param<Variant*> {
public:
    static constexpr VarType type = VarType::variant;
    static constexpr bool by_ref = true;

    bool load(const Variant& arg)
    {
        m_copy = arg;
        m_pointer = arg.type() == VarType::by_ref ? &arg.target() : &m_copy;
        return true;
    }
    Variant* get() { return m_pointer; }
    void store_back() { }

private:
    Variant m_copy;
    Variant* m_pointer { nullptr };
};

// IDispatch* is a value: the object the argument holds.
template <>
class Param<IDispatch*> {
public:
    static constexpr VarType type = VarType::dispatch;
    static constexpr bool by_ref = false;

    bool load(const Variant& arg)
    {
        m_value = arg.to_dispatch();
        return m_value.has_value();
    }
    IDispatch* get() { return m_value->get(); }
    void store_back() { }

private:
    std::optional<ComPtr<IDispatch>> m_value;
};

template <class P>
ParamInfo param_info(std::u16string name)
{
    return ParamInfo { std::move(name), Param<P>::type, Param<P>::by_ref };
}

}
