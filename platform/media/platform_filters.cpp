/*
 * Declares the setup data of the two platform filters and keeps one process-wide filter server
 * that makes them. Both create_filter and the library's exports reach that same server.
 * create_filter first asks the server for a class factory. Only when the server does not know the
 * CLSID does it fall back to com::create_instance, so a platform filter is always made in this
 * process.
 */
#include "platform/media/platform_filters.h"

#include "platform/com/class_factory.h"
#include "platform/com/create.h"
#include "platform/media/filter_server.h"
#include "platform/media/media_errors.h"
#include "platform/media/wav_renderer.h"
#include "platform/media/wav_source.h"

#include <new>

namespace tuvi::media {

namespace {

// The server's factory callback. It writes *result only when allocation fails, so on success the
// caller's HRESULT is left as it was. The outer unknown is ignored.
template <class Filter>
BaseFilter* create(com::IUnknown*, com::HRESULT* result)
{
    BaseFilter* filter = new (std::nothrow) Filter();
    if (!filter)
        *result = com::E_OUTOFMEMORY;
    return filter;
}

// One output pin carrying PCM audio. MERIT_DO_NOT_USE keeps the graph builder from picking this
// source while it renders.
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
    // A function-local static, built on first use with thread-safe initialization. Every caller
    // gets this one instance with both filters.
    static FilterServer instance({
        { u"WAV Source", CLSID_WavSource, &create<WavSource>, &k_source_setup },
        { u"WAV Renderer", CLSID_WavRenderer, &create<WavRenderer>, &k_renderer_setup },
    });
    return instance;
}

}

}

// The library's exported entry points serve the same server that create_filter uses.
TUVI_FILTER_SERVER_EXPORTS(tuvi::media::server())

namespace tuvi::media {

const std::vector<FilterSetup>& platform_filters()
{
    // Copies of both setups, built once on first call.
    static const std::vector<FilterSetup> setups { k_source_setup, k_renderer_setup };
    return setups;
}

HRESULT create_filter(const com::Guid& clsid, com::ComPtr<IBaseFilter>& filter)
{
    void* raw = nullptr;
    const HRESULT served = server().get_class_object(clsid, com::IID_IClassFactory, &raw);
    // This answer means the CLSID is not a platform filter, so it goes to the registered library.
    // Every other failure is returned unchanged.
    if (served == com::CLASS_E_CLASSNOTAVAILABLE)
        return com::create_instance(clsid, filter);
    if (FAILED(served))
        return served;
    // adopt takes over the reference that get_class_object added, without adding one of its own.
    const auto factory = com::ComPtr<com::IClassFactory>::adopt(static_cast<com::IClassFactory*>(raw));
    void* made = nullptr;
    const HRESULT result = factory->CreateInstance(nullptr, IID_IBaseFilter, &made);
    // filter takes over whatever reference CreateInstance handed out. Its HRESULT is returned as
    // it is.
    filter = com::ComPtr<IBaseFilter>::adopt(static_cast<IBaseFilter*>(made));
    return result;
}

}
