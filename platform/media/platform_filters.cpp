#include "platform/media/platform_filters.h"

#include "platform/com/server.h"
#include "platform/media/filter_server.h"
#include "platform/media/wav_renderer.h"
#include "platform/media/wav_source.h"
#include "platform/registry/registry.h"

#include <new>

namespace tuvi::media {

namespace {

template <class Filter>
BaseFilter* create(com::IUnknown*, com::HRESULT* result)
{
    BaseFilter* filter = new (std::nothrow) Filter();
    if (!filter)
        *result = com::E_OUTOFMEMORY;
    return filter;
}

const FilterSetup k_source_setup {
    CLSID_WavSource,
    u"WAV Source",
    MERIT_DO_NOT_USE,
    { { u"Output", false, true, false, false, CLSID_NULL, u"", { { MEDIATYPE_Audio, MEDIASUBTYPE_PCM } } } },
};

const FilterSetup k_renderer_setup {
    CLSID_WavRenderer,
    u"WAV Renderer",
    MERIT_PREFERRED,
    { { u"Input", true, false, false, false, CLSID_NULL, u"", { { MEDIATYPE_Audio, MEDIASUBTYPE_PCM } } } },
};

FilterServer& server()
{
    static FilterServer instance({
        { u"WAV Source", CLSID_WavSource, &create<WavSource>, &k_source_setup },
        { u"WAV Renderer", CLSID_WavRenderer, &create<WavRenderer>, &k_renderer_setup },
    });
    return instance;
}

bool registered_here(const std::filesystem::path& library)
{
    std::optional<registry::Key> key = registry::Registry::user().open_key(registry::Hive::classes_root,
        "CLSID\\" + CLSID_WavRenderer.to_string() + "\\InprocServer32");
    return key && key->get_string("") == library.string();
}

}

}

TUVI_FILTER_SERVER_EXPORTS(tuvi::media::server())

namespace tuvi::media {

void ensure_platform_filters_registered() noexcept
{
    try {
        const void* here = reinterpret_cast<const void*>(&ensure_platform_filters_registered);
        if (!registered_here(com::library_path_of(here)))
            AMovieDllRegisterServer2(server(), here, true);
    } catch (const std::exception&) {
        // Rendering reports VFW_E_CANNOT_RENDER when it finds no renderer.
    }
}

}
