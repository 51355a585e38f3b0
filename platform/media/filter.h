#pragma once

// Filters and the graph they live in. A filter joins one graph under a name unique in it; the
// graph changes its state (stopped, paused, running) on the thread that controls it, while
// samples flow on streaming threads. Filters hold no reference on their graph, the graph holds
// one on each filter.

#include "platform/media/pin.h"

#include <string>
#include <vector>

namespace tuvi::media {

class IFilterGraph;

enum FILTER_STATE { State_Stopped = 0, State_Paused = 1, State_Running = 2 };

struct FILTER_INFO {
    std::u16string achName;
    // Holds a reference to the graph, or null when the filter is in none.
    com::ComPtr<IFilterGraph> pGraph;
};

inline constexpr Guid IID_IBaseFilter = guid("{56A86895-0AD4-11CE-B03A-0020AF0BA770}");

class IBaseFilter : public com::IUnknown {
public:
    static constexpr const Guid& iid = IID_IBaseFilter;

    virtual HRESULT GetClassID(Guid* clsid) = 0;
    virtual HRESULT Stop() = 0;
    virtual HRESULT Pause() = 0;
    virtual HRESULT Run(REFERENCE_TIME start) = 0;
    virtual HRESULT GetState(FILTER_STATE* state) = 0;
    virtual HRESULT EnumPins(std::vector<com::ComPtr<IPin>>& pins) = 0;
    virtual HRESULT FindPin(const std::u16string& name, IPin** pin) = 0;
    virtual HRESULT QueryFilterInfo(FILTER_INFO* info) = 0;
    // Called by a graph when it adds (graph and name) or removes (null) the filter.
    virtual HRESULT JoinFilterGraph(IFilterGraph* graph, const std::u16string& name) = 0;
};

inline constexpr Guid IID_IFilterGraph = guid("{56A8689F-0AD4-11CE-B03A-0020AF0BA770}");

class IFilterGraph : public com::IUnknown {
public:
    static constexpr const Guid& iid = IID_IFilterGraph;

    // Adds the filter under `name`; a name already taken gets a number appended, and the answer
    // is then VFW_S_DUPLICATE_NAME.
    virtual HRESULT AddFilter(IBaseFilter* filter, const std::u16string& name) = 0;
    // Disconnects the filter's pins and takes it out.
    virtual HRESULT RemoveFilter(IBaseFilter* filter) = 0;
    virtual HRESULT EnumFilters(std::vector<com::ComPtr<IBaseFilter>>& filters) = 0;
    virtual HRESULT FindFilterByName(const std::u16string& name, IBaseFilter** filter) = 0;
    // Connects an output pin to an input pin with no filter in between.
    virtual HRESULT ConnectDirect(IPin* output, IPin* input, const MediaType* type) = 0;
    virtual HRESULT Disconnect(IPin* pin) = 0;
};

// Events a filter reports to its graph (IMediaEventSink::Notify).
inline constexpr long EC_COMPLETE = 0x01;
inline constexpr long EC_ERRORABORT = 0x03;

inline constexpr Guid IID_IMediaEventSink = guid("{56A868A2-0AD4-11CE-B03A-0020AF0BA770}");

// Asked of the graph by a filter that reports an event; any thread.
class IMediaEventSink : public com::IUnknown {
public:
    static constexpr const Guid& iid = IID_IMediaEventSink;

    virtual HRESULT Notify(long code, std::intptr_t param1, std::intptr_t param2) = 0;
};

inline constexpr Guid IID_IFileSourceFilter = guid("{56A868A6-0AD4-11CE-B03A-0020AF0BA770}");

// A source filter that reads a file.
class IFileSourceFilter : public com::IUnknown {
public:
    static constexpr const Guid& iid = IID_IFileSourceFilter;

    virtual HRESULT Load(const std::string& file, const MediaType* type) = 0;
};

inline constexpr Guid IID_IFileSinkFilter = guid("{A2104830-7C70-11CF-8BCE-00AA00A3F1A6}");

// A renderer that writes a file.
class IFileSinkFilter : public com::IUnknown {
public:
    static constexpr const Guid& iid = IID_IFileSinkFilter;

    virtual HRESULT SetFileName(const std::string& file, const MediaType* type) = 0;
};

}
