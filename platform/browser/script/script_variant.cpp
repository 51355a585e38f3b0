#include "platform/browser/script/script_variant.h"

#include "platform/browser/script/dispatch_object.h"
#include "platform/browser/script/native_function.h"
#include "platform/browser/script/script_text.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace tuvi::browser {

using com::VarType;
using com::Variant;

namespace {

// ToInt32 of the number at `index`; a number's conversion runs no script.
int32_t to_int32(duk_context* context, duk_idx_t index)
{
    duk_dup(context, index);
    int32_t value = duk_to_int32(context, -1);
    duk_pop(context);
    return value;
}

std::u16string number_text(duk_context* context, duk_idx_t index)
{
    duk_dup(context, index);
    duk_to_string(context, -1);
    std::u16string text = script_to_utf16(script_text_at(context, -1));
    duk_pop(context);
    return text;
}

bool is_whole_int32(double value)
{
    return std::trunc(value) == value && value >= std::numeric_limits<int32_t>::min()
        && value <= std::numeric_limits<int32_t>::max() && !(value == 0 && std::signbit(value));
}

Variant number_variant(duk_context* context, duk_idx_t index, VarType declared)
{
    double number = duk_get_number(context, index);
    switch (declared) {
    case VarType::i2:
        return Variant(static_cast<int16_t>(to_int32(context, index)));
    case VarType::i4:
        return Variant(to_int32(context, index));
    case VarType::r4:
        return Variant(static_cast<float>(number));
    case VarType::r8:
        return Variant(number);
    case VarType::bstr:
        return Variant(number_text(context, index));
    case VarType::boolean:
        return Variant(number != 0 && !std::isnan(number));
    default:
        return is_whole_int32(number) ? Variant(static_cast<int32_t>(number)) : Variant(number);
    }
}

}

void push_variant(duk_context* context, const Variant& variant)
{
    const Variant& value = variant.value();
    switch (value.type()) {
    case VarType::i2:
        duk_push_int(context, value.i2());
        return;
    case VarType::i4:
        duk_push_int(context, value.i4());
        return;
    case VarType::r4:
        duk_push_number(context, value.r4());
        return;
    case VarType::r8:
        duk_push_number(context, value.r8());
        return;
    case VarType::boolean:
        duk_push_boolean(context, value.boolean());
        return;
    case VarType::bstr:
        push_utf16(context, value.bstr());
        return;
    case VarType::dispatch:
        if (value.dispatch())
            push_dispatch(context, value.dispatch());
        else
            duk_push_null(context);
        return;
    default:
        duk_push_undefined(context);
        return;
    }
}

bool script_to_variant(duk_context* context, duk_idx_t index, VarType declared, Variant& out)
{
    switch (duk_get_type(context, index)) {
    case DUK_TYPE_NUMBER:
        out = number_variant(context, index, declared);
        return true;
    case DUK_TYPE_STRING:
        if (duk_is_symbol(context, index))
            return false;
        out = Variant(script_to_utf16(script_text_at(context, index)));
        return true;
    case DUK_TYPE_BOOLEAN:
        out = Variant(static_cast<bool>(duk_get_boolean(context, index)));
        return true;
    case DUK_TYPE_UNDEFINED:
    case DUK_TYPE_NULL:
        out = Variant();
        return true;
    default:
        if (com::IDispatch* object = dispatch_at(context, index)) {
            out = Variant(object);
            return true;
        }
        return false;
    }
}

}
