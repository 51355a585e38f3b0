#include "platform/media/filter_mapper.h"
#include "platform/media/media_errors.h"
#include "platform/registry/registry.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

using namespace tuvi::media;
namespace com = tuvi::com;

namespace {

const com::Guid k_first = com::guid("{11111111-0000-0000-0000-000000000001}");
const com::Guid k_second = com::guid("{11111111-0000-0000-0000-000000000002}");
const com::Guid k_third = com::guid("{11111111-0000-0000-0000-000000000003}");
const com::Guid k_fourth = com::guid("{11111111-0000-0000-0000-000000000004}");

FilterSetup filter(const com::Guid& clsid, const std::u16string& name, std::uint32_t merit, const com::Guid& major,
    const com::Guid& minor, bool output_only = false)
{
    return FilterSetup { clsid, name, merit,
        { { u"In", false, output_only, false, false, CLSID_NULL, u"Out", { { major, minor } } },
            { u"Out", true, true, true, false, k_first, u"In", { { major, minor } } } } };
}

class FilterMapperTest : public testing::Test {
protected:
    tuvi::test::TempFolder folder;
    tuvi::registry::Registry registry { folder / "registry.db" };
    FilterMapper mapper { registry };
};

}

TEST_F(FilterMapperTest, KeepsWhatWasRegisteredAndForgetsItAgain)
{
    const FilterSetup written = filter(k_first, u"속도 필터", MERIT_PREFERRED + 1, MEDIATYPE_Audio, MEDIASUBTYPE_PCM);
    ASSERT_EQ(mapper.RegisterFilter(written), S_OK);
    const auto read = mapper.find(k_first);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->strName, written.strName);
    EXPECT_EQ(read->dwMerit, 0x00800001u);
    ASSERT_EQ(read->lpPin.size(), 2u);
    for (std::size_t n = 0; n < 2; ++n) {
        const PinSetup& pin = read->lpPin[n];
        const PinSetup& expected = written.lpPin[n];
        EXPECT_EQ(pin.strName, expected.strName);
        EXPECT_EQ(pin.bOutput, expected.bOutput);
        EXPECT_EQ(pin.bRendered, expected.bRendered);
        EXPECT_EQ(pin.bZero, expected.bZero);
        EXPECT_EQ(pin.bMany, expected.bMany);
        EXPECT_EQ(pin.clsConnectsToFilter, expected.clsConnectsToFilter);
        EXPECT_EQ(pin.strConnectsToPin, expected.strConnectsToPin);
        ASSERT_EQ(pin.lpMediaType.size(), 1u);
        EXPECT_EQ(pin.lpMediaType[0].clsMajorType, MEDIATYPE_Audio);
        EXPECT_EQ(pin.lpMediaType[0].clsMinorType, MEDIASUBTYPE_PCM);
    }
    EXPECT_EQ(mapper.UnregisterFilter(k_first), S_OK);
    EXPECT_FALSE(mapper.find(k_first));
    EXPECT_EQ(mapper.UnregisterFilter(k_first), S_FALSE);
}

TEST_F(FilterMapperTest, MatchesInputTypesInOrderOfMerit)
{
    mapper.RegisterFilter(filter(k_first, u"normal", MERIT_NORMAL, MEDIATYPE_Audio, MEDIASUBTYPE_PCM));
    mapper.RegisterFilter(filter(k_second, u"any audio", MERIT_PREFERRED, MEDIATYPE_Audio, CLSID_NULL));
    mapper.RegisterFilter(filter(k_third, u"never", MERIT_DO_NOT_USE, MEDIATYPE_Audio, MEDIASUBTYPE_PCM));
    mapper.RegisterFilter(filter(k_fourth, u"video", MERIT_PREFERRED + 1, MEDIATYPE_Video, CLSID_NULL));
    // A filter whose only pins are outputs takes nothing.
    mapper.RegisterFilter(filter(com::guid("{11111111-0000-0000-0000-000000000005}"), u"source", MERIT_PREFERRED,
        MEDIATYPE_Audio, CLSID_NULL, true));

    std::vector<FilterSetup> found;
    ASSERT_EQ(mapper.EnumMatchingFilters(pcm_media_type(2, 44100, 16), found), S_OK);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].strName, u"any audio");
    EXPECT_EQ(found[1].strName, u"normal");
}
