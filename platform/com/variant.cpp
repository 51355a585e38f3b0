#include "platform/com/variant.h"

#include "platform/base/format.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace tuvi::com {

namespace {

bool is_space(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }
bool is_digit(char16_t c) { return c >= u'0' && c <= u'9'; }

std::u16string_view trimmed(std::u16string_view text)
{
    while (!text.empty() && is_space(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && is_space(text.back()))
        text.remove_suffix(1);
    return text;
}

// Digits at text[at...]; returns how many.
size_t skip_digits(std::u16string_view text, size_t at)
{
    size_t start = at;
    while (at < text.size() && is_digit(text[at]))
        ++at;
    return at - start;
}

// A decimal number: [sign] digits [. digits] [e [sign] digits], with digits on at least one side
// of the point.
std::optional<double> parse_number(std::u16string_view text)
{
    text = trimmed(text);
    size_t at = 0;
    if (at < text.size() && (text[at] == u'+' || text[at] == u'-'))
        ++at;
    size_t whole = skip_digits(text, at);
    at += whole;
    size_t fraction = 0;
    if (at < text.size() && text[at] == u'.') {
        fraction = skip_digits(text, at + 1);
        at += 1 + fraction;
    }
    if (whole + fraction == 0)
        return std::nullopt;
    if (at < text.size() && (text[at] == u'e' || text[at] == u'E')) {
        size_t exponent_at = at + 1;
        if (exponent_at < text.size() && (text[exponent_at] == u'+' || text[exponent_at] == u'-'))
            ++exponent_at;
        size_t exponent = skip_digits(text, exponent_at);
        if (exponent == 0)
            return std::nullopt;
        at = exponent_at + exponent;
    }
    if (at != text.size())
        return std::nullopt;
    // The text is plain ASCII now; from_chars does not take a leading '+'.
    std::string ascii(text.begin() + (text.front() == u'+' ? 1 : 0), text.end());
    double value = 0;
    auto [end, error] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    if (error == std::errc::result_out_of_range)
        return std::numeric_limits<double>::infinity();
    return value;
}

bool equals_ignoring_case(std::u16string_view text, std::u16string_view word)
{
    if (text.size() != word.size())
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
        if (c != word[i])
            return false;
    }
    return true;
}

// The value as a number, for conversion to a numeric type.
HRESULT numeric(const Variant& in, double& out)
{
    switch (in.type()) {
    case VarType::empty: out = 0; return S_OK;
    case VarType::i2: out = in.i2(); return S_OK;
    case VarType::i4: out = in.i4(); return S_OK;
    case VarType::r4: out = in.r4(); return S_OK;
    case VarType::r8: out = in.r8(); return S_OK;
    case VarType::boolean: out = in.boolean() ? -1 : 0; return S_OK;
    case VarType::bstr: {
        std::optional<double> parsed = parse_number(in.bstr());
        if (!parsed)
            return DISP_E_TYPEMISMATCH;
        out = *parsed;
        return S_OK;
    }
    default: return DISP_E_TYPEMISMATCH;
    }
}

double round_half_to_even(double value)
{
    double below = std::floor(value);
    double rest = value - below;
    if (rest > 0.5 || (rest == 0.5 && std::fmod(below, 2.0) != 0))
        return below + 1;
    return below;
}

template <class Integer>
HRESULT to_integer(const Variant& in, Variant& out)
{
    double value = 0;
    if (HRESULT hr = numeric(in, value); FAILED(hr))
        return hr;
    double rounded = round_half_to_even(value);
    if (!(rounded >= std::numeric_limits<Integer>::min() && rounded <= std::numeric_limits<Integer>::max()))
        return DISP_E_OVERFLOW;
    out = Variant(static_cast<Integer>(rounded));
    return S_OK;
}

HRESULT to_r4(const Variant& in, Variant& out)
{
    if (in.type() == VarType::r4) {
        out = in;
        return S_OK;
    }
    double value = 0;
    if (HRESULT hr = numeric(in, value); FAILED(hr))
        return hr;
    if (std::isnan(value) || std::fabs(value) > std::numeric_limits<float>::max())
        return DISP_E_OVERFLOW;
    out = Variant(static_cast<float>(value));
    return S_OK;
}

HRESULT to_r8(const Variant& in, Variant& out)
{
    double value = 0;
    if (HRESULT hr = numeric(in, value); FAILED(hr))
        return hr;
    if (std::isinf(value) && in.type() == VarType::bstr)
        return DISP_E_OVERFLOW;
    out = Variant(value);
    return S_OK;
}

HRESULT to_bool(const Variant& in, Variant& out)
{
    if (in.type() == VarType::bstr) {
        std::u16string_view text = trimmed(in.bstr());
        if (equals_ignoring_case(text, u"true") || equals_ignoring_case(text, u"false")) {
            out = Variant(equals_ignoring_case(text, u"true"));
            return S_OK;
        }
    }
    double value = 0;
    if (HRESULT hr = numeric(in, value); FAILED(hr))
        return hr;
    out = Variant(value != 0);
    return S_OK;
}

std::u16string ascii_to_utf16(const std::string& text) { return std::u16string(text.begin(), text.end()); }

HRESULT to_bstr(const Variant& in, Variant& out)
{
    switch (in.type()) {
    case VarType::empty: out = Variant(u""); return S_OK;
    case VarType::i2: out = Variant(ascii_to_utf16(std::to_string(in.i2()))); return S_OK;
    case VarType::i4: out = Variant(ascii_to_utf16(std::to_string(in.i4()))); return S_OK;
    case VarType::r4: out = Variant(ascii_to_utf16(base::format("%.7G", static_cast<double>(in.r4())))); return S_OK;
    case VarType::r8: out = Variant(ascii_to_utf16(base::format("%.15G", in.r8()))); return S_OK;
    case VarType::boolean: out = Variant(in.boolean() ? u"True" : u"False"); return S_OK;
    case VarType::bstr: out = in; return S_OK;
    default: return DISP_E_TYPEMISMATCH;
    }
}

HRESULT to_dispatch(const Variant& in, Variant& out)
{
    if (in.type() == VarType::dispatch) {
        out = in;
        return S_OK;
    }
    if (in.type() == VarType::empty) {
        out = Variant(ComPtr<IDispatch>());
        return S_OK;
    }
    return DISP_E_TYPEMISMATCH;
}

template <class T>
std::optional<T> converted(const Variant& in, VarType to, T (Variant::*get)() const)
{
    Variant out;
    if (FAILED(change_type(in, to, out)))
        return std::nullopt;
    return (out.*get)();
}

}

std::string_view type_name(VarType type)
{
    switch (type) {
    case VarType::empty: return "EMPTY";
    case VarType::i2: return "I2";
    case VarType::i4: return "I4";
    case VarType::r4: return "R4";
    case VarType::r8: return "R8";
    case VarType::bstr: return "BSTR";
    case VarType::dispatch: return "DISPATCH";
    case VarType::boolean: return "BOOL";
    case VarType::variant: return "VARIANT";
    case VarType::by_ref: return "BYREF";
    }
    return "?";
}

Variant Variant::by_ref(Variant& target)
{
    Variant reference;
    reference.m_value = &target;
    return reference;
}

VarType Variant::type() const
{
    constexpr VarType types[] = { VarType::empty, VarType::i2, VarType::i4, VarType::r4, VarType::r8,
        VarType::boolean, VarType::bstr, VarType::dispatch, VarType::by_ref };
    return types[m_value.index()];
}

std::optional<int16_t> Variant::to_i2() const { return converted(*this, VarType::i2, &Variant::i2); }
std::optional<int32_t> Variant::to_i4() const { return converted(*this, VarType::i4, &Variant::i4); }
std::optional<float> Variant::to_r4() const { return converted(*this, VarType::r4, &Variant::r4); }
std::optional<double> Variant::to_r8() const { return converted(*this, VarType::r8, &Variant::r8); }
std::optional<bool> Variant::to_bool() const { return converted(*this, VarType::boolean, &Variant::boolean); }

std::optional<std::u16string> Variant::to_bstr() const
{
    Variant out;
    if (FAILED(change_type(*this, VarType::bstr, out)))
        return std::nullopt;
    return out.bstr();
}

std::optional<ComPtr<IDispatch>> Variant::to_dispatch() const
{
    Variant out;
    if (FAILED(change_type(*this, VarType::dispatch, out)))
        return std::nullopt;
    return out.dispatch();
}

HRESULT change_type(const Variant& in, VarType to, Variant& out)
{
    const Variant& value = in.value();
    switch (to) {
    case VarType::empty: out = Variant(); return S_OK;
    case VarType::i2: return to_integer<int16_t>(value, out);
    case VarType::i4: return to_integer<int32_t>(value, out);
    case VarType::r4: return to_r4(value, out);
    case VarType::r8: return to_r8(value, out);
    case VarType::boolean: return to_bool(value, out);
    case VarType::bstr: return to_bstr(value, out);
    case VarType::dispatch: return to_dispatch(value, out);
    case VarType::variant:
    case VarType::by_ref: return E_INVALIDARG;
    }
    return E_INVALIDARG;
}

}
