#include "platform/com/variant.h"

#include <gtest/gtest.h>

using namespace tuvi::com;

namespace {

// "재생중" (playing).
const std::u16string k_hangul = u"\uC7AC\uC0DD\uC911";

struct Conversion {
    const char* what;
    Variant in;
    VarType to;
    HRESULT result;
    Variant expected;
};

}

TEST(Variant, ChangeTypeFollowsTheAutomationRules)
{
    const Conversion cases[] = {
        // Text to integers: a PARAM value arrives as text.
        { "plain text number", Variant(u"150"), VarType::i4, S_OK, Variant(150) },
        { "spaces around", Variant(u" 42 "), VarType::i4, S_OK, Variant(42) },
        { "negative", Variant(u"-7"), VarType::i4, S_OK, Variant(-7) },
        { "plus sign", Variant(u"+8"), VarType::i4, S_OK, Variant(8) },
        { "text with a fraction rounds", Variant(u"2.5"), VarType::i4, S_OK, Variant(2) },
        { "exponent", Variant(u"1e3"), VarType::i4, S_OK, Variant(1000) },
        { "not a number", Variant(u"abc"), VarType::i4, DISP_E_TYPEMISMATCH, Variant() },
        { "number then junk", Variant(u"12abc"), VarType::i4, DISP_E_TYPEMISMATCH, Variant() },
        { "empty text", Variant(u""), VarType::i4, DISP_E_TYPEMISMATCH, Variant() },
        { "lone sign", Variant(u"-"), VarType::i4, DISP_E_TYPEMISMATCH, Variant() },
        { "hangul text", Variant(k_hangul), VarType::i4, DISP_E_TYPEMISMATCH, Variant() },
        { "too big", Variant(u"3000000000"), VarType::i4, DISP_E_OVERFLOW, Variant() },
        // Reals to integers round half to even.
        { "2.5 to even", Variant(2.5), VarType::i4, S_OK, Variant(2) },
        { "3.5 to even", Variant(3.5), VarType::i4, S_OK, Variant(4) },
        { "-2.5 to even", Variant(-2.5), VarType::i4, S_OK, Variant(-2) },
        { "2.6 nearest", Variant(2.6), VarType::i4, S_OK, Variant(3) },
        { "float", Variant(1.5f), VarType::i4, S_OK, Variant(2) },
        { "real too big", Variant(3e10), VarType::i4, DISP_E_OVERFLOW, Variant() },
        { "i2 range", Variant(40000), VarType::i2, DISP_E_OVERFLOW, Variant() },
        { "i4 to i2", Variant(-300), VarType::i2, S_OK, Variant(int16_t(-300)) },
        // Booleans.
        { "true is -1", Variant(true), VarType::i4, S_OK, Variant(-1) },
        { "zero is false", Variant(0), VarType::boolean, S_OK, Variant(false) },
        { "non-zero is true", Variant(5), VarType::boolean, S_OK, Variant(true) },
        { "text True", Variant(u"True"), VarType::boolean, S_OK, Variant(true) },
        { "text false any case", Variant(u" fALSE"), VarType::boolean, S_OK, Variant(false) },
        { "text number", Variant(u"0"), VarType::boolean, S_OK, Variant(false) },
        { "text yes", Variant(u"yes"), VarType::boolean, DISP_E_TYPEMISMATCH, Variant() },
        // Reals.
        { "text to float", Variant(u"1.5"), VarType::r4, S_OK, Variant(1.5f) },
        { "integer to double", Variant(3), VarType::r8, S_OK, Variant(3.0) },
        { "double to float overflow", Variant(1e300), VarType::r4, DISP_E_OVERFLOW, Variant() },
        // Text.
        { "integer to text", Variant(150), VarType::bstr, S_OK, Variant(u"150") },
        { "double to text", Variant(2.5), VarType::bstr, S_OK, Variant(u"2.5") },
        { "float keeps 7 digits", Variant(0.1f), VarType::bstr, S_OK, Variant(u"0.1") },
        { "bool to text", Variant(false), VarType::bstr, S_OK, Variant(u"False") },
        { "hangul stays", Variant(k_hangul), VarType::bstr, S_OK, Variant(k_hangul) },
        // Nothing.
        { "empty to integer", Variant(), VarType::i4, S_OK, Variant(0) },
        { "empty to text", Variant(), VarType::bstr, S_OK, Variant(u"") },
        // Not value types.
        { "to variant", Variant(1), VarType::variant, E_INVALIDARG, Variant() },
    };
    for (const Conversion& c : cases) {
        Variant out;
        EXPECT_EQ(change_type(c.in, c.to, out), c.result) << c.what;
        if (c.result == S_OK) {
            EXPECT_EQ(out, c.expected) << c.what;
        }
    }
}

TEST(Variant, ByReferenceReadsAndWritesItsTarget)
{
    Variant target(u"150");
    Variant reference = Variant::by_ref(target);
    EXPECT_EQ(reference.type(), VarType::by_ref);
    EXPECT_EQ(reference.value(), target);
    EXPECT_EQ(reference.to_i4(), 150);

    reference.target() = Variant(u"changed");
    EXPECT_EQ(target.bstr(), u"changed");
    EXPECT_EQ(Variant::by_ref(target), reference);
    Variant other;
    EXPECT_NE(Variant::by_ref(other), reference);
}

TEST(Variant, AccessorsNameTheStoredTypeOnly)
{
    Variant number(7);
    EXPECT_EQ(number.type(), VarType::i4);
    EXPECT_EQ(number.i4(), 7);
    EXPECT_THROW((void)number.bstr(), std::bad_variant_access);
    EXPECT_FALSE(Variant(ComPtr<IDispatch>()).to_i4());
    EXPECT_EQ(type_name(VarType::bstr), "BSTR");
}
