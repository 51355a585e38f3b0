// Velotune.ax: the speed filter's library. One factory template, one filter, registered with its
// pins and a merit one above preferred, so that the graph builder inserts it into every PCM audio
// stream it renders.

#include "platform/base/version_resource.h"
#include "platform/media/filter_server.h"
#include "speedfilter/speed_filter.h"

namespace {

using namespace tuvi::media;
using tuvi::speedfilter::CLSID_Velotune;
using tuvi::speedfilter::SpeedFilter;

// One above MERIT_PREFERRED: tried before the renderers, which take PCM audio as well.
constexpr std::uint32_t k_velotune_merit = MERIT_PREFERRED + 1;

const FilterSetup k_velotune_setup {
    CLSID_Velotune,
    u"Velotune",
    k_velotune_merit,
    {
        { u"Input", false, false, false, false, CLSID_NULL, u"Output", { { MEDIATYPE_Audio, MEDIASUBTYPE_PCM } } },
        { u"Output", false, true, false, false, CLSID_NULL, u"Input", { { MEDIATYPE_Audio, MEDIASUBTYPE_PCM } } },
    },
};

FilterServer& server()
{
    static FilterServer instance({ { u"Velotune", CLSID_Velotune, &SpeedFilter::CreateInstance, &k_velotune_setup } });
    return instance;
}

TUVI_VERSION_RESOURCE("LANGUAGE=1042\n"
                      "FILEVERSION=2.0.0.1\n"
                      "PRODUCTVERSION=2.0.0.1\n"
                      "FileVersion=2, 0, 0, 1\n"
                      "ProductVersion=2, 0, 0, 1\n"
                      "FileDescription=Velotune Filter\n"
                      "ProductName=Velotune Filter\n"
                      "InternalName=Velotune.ax\n"
                      "OriginalFilename=Velotune.ax\n"
                      "OLESelfRegister=AM20\n"
                      "ActiveMovie=Filter dll\n");

}

TUVI_FILTER_SERVER_EXPORTS(server())
