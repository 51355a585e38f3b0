#pragma once

// Variant: one automation value: nothing, a 16- or 32-bit integer, a 32- or 64-bit real, a boolean,
// a text (BSTR, UTF-16), a counted IDispatch reference, or a reference to another Variant (events
// pass some arguments that way so that a sink can change the caller's value). A plain value,
// copied freely; it belongs to the thread that holds it.
//
// change_type() is the one place where values convert; the to_...() methods use it. The rules,
// where the platform's own differ or are silent:
// - reals become integers rounded half to even (2.5 -> 2, 3.5 -> 4), as the platform's change of
//   type rounds; out of range is DISP_E_OVERFLOW;
// - texts become numbers when, spaces around them ignored, they are a decimal number: an optional
//   sign, digits, an optional fraction and exponent ("150", " 42 ", "-7", "1.5", "2e3"); anything
//   else (and the empty text) is DISP_E_TYPEMISMATCH;
// - texts become booleans from "True"/"False" (any case) or a number (non-zero is true);
// - booleans become -1 (true) and 0 as numbers, and "True" / "False" as text;
// - numbers become text in decimal: reals with up to 7 (R4) or 15 (R8) significant digits;
// - nothing (empty) becomes 0, false or the empty text;
// - a dispatch reference converts to nothing else; a by-reference variant converts as its target.

#include "platform/com/com_ptr.h"
#include "platform/com/dispatch.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

namespace tuvi::com {

// The platform's VT_ numbers. `variant` only describes a parameter that takes any Variant.
enum class VarType : uint16_t {
    empty = 0,
    i2 = 2,
    i4 = 3,
    r4 = 4,
    r8 = 5,
    bstr = 8,
    dispatch = 9,
    boolean = 11,
    variant = 12,
    by_ref = 0x4000,
};

// "I4", "BSTR"...: the names messages use.
std::string_view type_name(VarType type);

class Variant {
public:
    Variant() = default;
    Variant(int16_t value) : m_value(value) { }
    Variant(int32_t value) : m_value(value) { }
    Variant(float value) : m_value(value) { }
    Variant(double value) : m_value(value) { }
    Variant(bool value) : m_value(value) { }
    Variant(std::u16string value) : m_value(std::move(value)) { }
    Variant(const char16_t* value) : m_value(std::u16string(value)) { }
    Variant(ComPtr<IDispatch> value) : m_value(std::move(value)) { }
    Variant(IDispatch* value) : m_value(ComPtr<IDispatch>(value)) { }
    // Any other pointer would silently become a bool.
    template <class T>
        requires(!std::is_convertible_v<T*, IDispatch*>)
    Variant(T*) = delete;

    // A variant that refers to `target`, which must outlive it.
    static Variant by_ref(Variant& target);

    VarType type() const;
    bool is_empty() const { return type() == VarType::empty; }

    // The stored value; each requires type() to be its type (std::bad_variant_access otherwise).
    int16_t i2() const { return std::get<int16_t>(m_value); }
    int32_t i4() const { return std::get<int32_t>(m_value); }
    float r4() const { return std::get<float>(m_value); }
    double r8() const { return std::get<double>(m_value); }
    bool boolean() const { return std::get<bool>(m_value); }
    const std::u16string& bstr() const { return std::get<std::u16string>(m_value); }
    const ComPtr<IDispatch>& dispatch() const { return std::get<ComPtr<IDispatch>>(m_value); }
    Variant& target() const { return *std::get<Variant*>(m_value); }

    // The value itself, or for a by-reference variant the one it refers to.
    const Variant& value() const { return type() == VarType::by_ref ? target() : *this; }

    // The value converted by change_type(); empty when it does not convert.
    std::optional<int16_t> to_i2() const;
    std::optional<int32_t> to_i4() const;
    std::optional<float> to_r4() const;
    std::optional<double> to_r8() const;
    std::optional<bool> to_bool() const;
    std::optional<std::u16string> to_bstr() const;
    std::optional<ComPtr<IDispatch>> to_dispatch() const;

    // Same type and value; by-reference variants are equal when they refer to the same variant.
    friend bool operator==(const Variant&, const Variant&) = default;

private:
    std::variant<std::monostate, int16_t, int32_t, float, double, bool, std::u16string, ComPtr<IDispatch>,
        Variant*>
        m_value;
};

// Converts `in` (its target when it is by reference) to type `to`. S_OK, DISP_E_TYPEMISMATCH,
// DISP_E_OVERFLOW, or E_INVALIDARG for a `to` that is not a value type (variant, by_ref).
HRESULT change_type(const Variant& in, VarType to, Variant& out);

}
