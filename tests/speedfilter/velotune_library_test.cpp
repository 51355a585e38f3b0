#include "platform/com/class_factory.h"
#include "platform/media/filter.h"
#include "speedfilter/speed_filter.h"
#include "tests/support/control_library.h"
#include "tests/support/own_rate_block.h"

#include <gtest/gtest.h>

using namespace tuvi::com;

namespace {

class VelotuneLibraryTest : public tuvi::test::FilterTest {
protected:
    HRESULT can_unload() const { return library.find<HRESULT (*)()>("DllCanUnloadNow")(); }

    ComPtr<IClassFactory> factory(const Guid& clsid, HRESULT* result = nullptr) const
    {
        auto get = library.find<HRESULT (*)(const Guid&, const Guid&, void**)>("DllGetClassObject");
        void* raw = nullptr;
        const HRESULT got = get(clsid, IID_IClassFactory, &raw);
        if (result)
            *result = got;
        return ComPtr<IClassFactory>::adopt(static_cast<IClassFactory*>(raw));
    }

    tuvi::test::ControlLibrary library { VELOTUNE_LIBRARY };
};

}

TEST_F(VelotuneLibraryTest, TheClassFactoryMakesFiltersAndTheLibraryStaysWhileOneLives)
{
    ASSERT_NE(library.handle, nullptr);
    HRESULT result = S_OK;
    EXPECT_FALSE(factory(guid("{00000000-0000-0000-0000-0000000000AB}"), &result));
    EXPECT_EQ(result, CLASS_E_CLASSNOTAVAILABLE);

    ComPtr<IClassFactory> velotune = factory(tuvi::speedfilter::CLSID_Velotune);
    ASSERT_TRUE(velotune);
    void* raw = nullptr;
    IUnknown* outer = velotune.get();
    EXPECT_EQ(velotune->CreateInstance(outer, tuvi::media::IID_IBaseFilter, &raw), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(can_unload(), S_OK);

    ASSERT_EQ(velotune->CreateInstance(nullptr, tuvi::media::IID_IBaseFilter, &raw), S_OK);
    auto filter = ComPtr<tuvi::media::IBaseFilter>::adopt(static_cast<tuvi::media::IBaseFilter*>(raw));
    Guid clsid;
    filter->GetClassID(&clsid);
    EXPECT_EQ(clsid, tuvi::speedfilter::CLSID_Velotune);
    EXPECT_EQ(can_unload(), S_FALSE);
    filter.reset();
    EXPECT_EQ(can_unload(), S_OK);

    velotune->LockServer(true);
    EXPECT_EQ(can_unload(), S_FALSE);
    velotune->LockServer(false);
    EXPECT_EQ(can_unload(), S_OK);
}
