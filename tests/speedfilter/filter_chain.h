#pragma once

// A speed filter in a running graph between a test source and a recording sink, for the filter's
// tests: the test's thread pushes samples and reads back what came out of each.

#include "platform/media/filter_graph.h"
#include "speedfilter/speed_filter.h"
#include "tests/support/media_test_filters.h"

#include <gtest/gtest.h>

namespace tuvi::speedfilter::test {

using com::ComPtr;
using com::S_OK;

inline ComPtr<SpeedFilter> make_speed_filter()
{
    HRESULT result = S_OK;
    media::BaseFilter* filter = SpeedFilter::CreateInstance(nullptr, &result);
    EXPECT_EQ(result, S_OK);
    return ComPtr<SpeedFilter>::adopt(static_cast<SpeedFilter*>(filter));
}

inline ComPtr<media::IPin> pin_of(media::IBaseFilter* filter, const std::u16string& name)
{
    media::IPin* pin = nullptr;
    filter->FindPin(name, &pin);
    return ComPtr<media::IPin>::adopt(pin);
}

struct FilterChain {
    explicit FilterChain(const MediaType& type, ComPtr<SpeedFilter> speed = make_speed_filter(),
        media::ALLOCATOR_PROPERTIES buffers = { 4, 65536, 1, 0 })
        : source(tuvi::test::make_filter<tuvi::test::SampleSource>(type, buffers))
        , filter(std::move(speed))
        , sink(tuvi::test::make_filter<tuvi::test::SampleSink>())
    {
        graph->AddFilter(source.get(), u"Source");
        graph->AddFilter(filter.get(), k_filter_name);
        graph->AddFilter(sink.get(), u"Sink");
        EXPECT_EQ(graph->ConnectDirect(source->pin(), pin_of(filter.get(), u"XForm In").get(), nullptr), S_OK);
        EXPECT_EQ(graph->ConnectDirect(pin_of(filter.get(), u"XForm Out").get(), sink->pin(), nullptr), S_OK);
        EXPECT_EQ(graph->Run(), S_OK);
    }

    // Pushes one sample and returns what the filter delivered for it.
    std::vector<std::uint8_t> play(const std::vector<std::uint8_t>& bytes)
    {
        const std::size_t before = sink->samples().size();
        EXPECT_EQ(source->push(bytes, 100, 200), S_OK);
        const auto received = sink->samples();
        EXPECT_EQ(received.size(), before + 1) << "one output sample per input sample";
        return received.empty() ? std::vector<std::uint8_t> {} : received.back().bytes;
    }

    ComPtr<media::FilterGraph> graph = com::make<media::FilterGraph>();
    ComPtr<tuvi::test::SampleSource> source;
    ComPtr<SpeedFilter> filter;
    ComPtr<tuvi::test::SampleSink> sink;
};

}
