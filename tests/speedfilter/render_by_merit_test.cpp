/*
 * Checks how a registered Velotune filter takes part when a graph builder renders a PCM source. It
 * covers the class and mapper entries its registration writes, and shows that rendering places it
 * between the source and the renderer, including when rendering to a renderer already in the
 * graph. RegisteredVelotune registers the library for its scope and removes the entries again.
 * chain_from follows the connections out of the source's pin and lists the filters that resulted.
 */
#include "platform/media/filter_mapper.h"
#include "platform/media/graph_builder.h"
#include "platform/registry/registry.h"
#include "tests/speedfilter/filter_chain.h"
#include "tests/support/own_rate_block.h"
#include "tests/support/velotune_library.h"

#include <gtest/gtest.h>

using namespace tuvi::speedfilter;
using namespace tuvi::speedfilter::test;
using namespace tuvi::media;
using tuvi::test::class_value;
namespace com = tuvi::com;

namespace {

class RenderByMeritTest : public tuvi::test::FilterTest {
protected:
    // The names of the filters from the source's output pin on, in stream order.
    static std::vector<std::u16string> chain_from(IPin* output)
    {
        std::vector<std::u16string> names;
        ComPtr<IPin> pin(output);
        while (pin) {
            IPin* next = nullptr;
            // The walk ends at an unconnected pin, or after a filter with no output pin, since pin
            // is then left empty.
            if (com::FAILED(pin->ConnectedTo(&next)))
                break;
            PIN_INFO info;
            next->QueryPinInfo(&info);
            next->Release();
            FILTER_INFO filter;
            info.pFilter->QueryFilterInfo(&filter);
            names.push_back(filter.achName);
            std::vector<ComPtr<IPin>> pins;
            info.pFilter->EnumPins(pins);
            pin.reset();
            // If a filter has several output pins, the walk follows the last one enumerated.
            for (const ComPtr<IPin>& candidate : pins) {
                PIN_DIRECTION direction;
                candidate->QueryDirection(&direction);
                if (direction == PINDIR_OUTPUT)
                    pin = candidate;
            }
        }
        return names;
    }

    // The filters registered in the test's registry, read as a program reads the user's.
    static FilterMapper mapper() { return FilterMapper(tuvi::registry::Registry::user()); }

    static HRESULT render(FilterGraph& graph, IPin* output, std::uint32_t flags = 0)
    {
        // A new mapper is made for each render, so the builder sees registrations made or removed
        // just before the call.
        FilterMapper registered = mapper();
        return GraphBuilder(graph, registered).RenderEx(output, flags);
    }

    const MediaType stereo16 = pcm_media_type(2, 44100, 16);
};

}

TEST_F(RenderByMeritTest, RegistrationWritesTheClassAndTheMapperEntries)
{
    // The class key is the CLSID's string form under CLSID.
    const std::string key = "CLSID\\" + CLSID_Velotune.to_string();
    {
        tuvi::test::RegisteredVelotune registered(VELOTUNE_LIBRARY);
        EXPECT_EQ(class_value(key), "Velotune");
        // The server path is compared in its normalized form.
        EXPECT_EQ(class_value(key + "\\InprocServer32"), std::filesystem::path(VELOTUNE_LIBRARY).lexically_normal().string());
        EXPECT_EQ(class_value(key + "\\InprocServer32", "ThreadingModel"), "Both");
        const auto entry = mapper().find(CLSID_Velotune);
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->strName, u"Velotune");
        EXPECT_EQ(entry->dwMerit, 0x00800001u);
        ASSERT_EQ(entry->lpPin.size(), 2u);
        EXPECT_EQ(entry->lpPin[0].strName, u"Input");
        EXPECT_FALSE(entry->lpPin[0].bOutput);
        EXPECT_EQ(entry->lpPin[0].strConnectsToPin, u"Output");
        EXPECT_EQ(entry->lpPin[1].strName, u"Output");
        EXPECT_TRUE(entry->lpPin[1].bOutput);
        EXPECT_EQ(entry->lpPin[1].strConnectsToPin, u"Input");
        // Each pin takes exactly one type, audio PCM, and carries no rendered, zero, many or
        // connect-to-filter restriction.
        for (const PinSetup& pin : entry->lpPin) {
            EXPECT_FALSE(pin.bRendered || pin.bZero || pin.bMany);
            EXPECT_EQ(pin.clsConnectsToFilter, CLSID_NULL);
            ASSERT_EQ(pin.lpMediaType.size(), 1u);
            EXPECT_EQ(pin.lpMediaType[0].clsMajorType, MEDIATYPE_Audio);
            EXPECT_EQ(pin.lpMediaType[0].clsMinorType, MEDIASUBTYPE_PCM);
        }
    }
    // Leaving the scope removes both the class key and the mapper entry.
    EXPECT_FALSE(class_value(key));
    EXPECT_FALSE(mapper().find(CLSID_Velotune));
}

TEST_F(RenderByMeritTest, APcmStreamMeetsVelotuneBeforeTheRenderer)
{
    tuvi::test::RegisteredVelotune registered(VELOTUNE_LIBRARY);
    auto graph = com::make<FilterGraph>();
    auto source = tuvi::test::make_filter<tuvi::test::SampleSource>(stereo16);
    graph->AddFilter(source.get(), u"Source");
    ASSERT_EQ(render(*graph, source->pin()), S_OK);
    // The second Velotune offered Velotune's output refused it and was taken out again.
    EXPECT_EQ(chain_from(source->pin()), (std::vector<std::u16string> { u"Velotune", u"WAV Renderer" }));
    std::vector<ComPtr<IBaseFilter>> filters;
    graph->EnumFilters(filters);
    // Source, Velotune and renderer: no other filter stays in the graph.
    EXPECT_EQ(filters.size(), 3u);
}

TEST_F(RenderByMeritTest, UnregisteredTheSourceGoesStraightToTheRenderer)
{
    tuvi::test::RegisteredVelotune registered(VELOTUNE_LIBRARY);
    // Unregistering inside the scope removes Velotune before rendering, so the mapper no longer
    // offers it.
    registered.unregister();
    auto graph = com::make<FilterGraph>();
    auto source = tuvi::test::make_filter<tuvi::test::SampleSource>(stereo16);
    graph->AddFilter(source.get(), u"Source");
    ASSERT_EQ(render(*graph, source->pin()), S_OK);
    EXPECT_EQ(chain_from(source->pin()), (std::vector<std::u16string> { u"WAV Renderer" }));
}

// A program that brings its own renderer (the player's sound device) renders to it: Velotune still
// goes in by merit, no registered renderer comes in, and a render that fails leaves the program's
// renderer where it was.
TEST_F(RenderByMeritTest, RenderingToTheRenderersInTheGraphStillInsertsVelotune)
{
    tuvi::test::RegisteredVelotune registered(VELOTUNE_LIBRARY);
    struct Case {
        bool velotune_registered;
        bool sink_takes_pcm;
        HRESULT rendered;
        std::vector<std::u16string> chain;
    };
    // The sink's predicate decides whether it accepts PCM. When it refuses, rendering fails with
    // VFW_E_CANNOT_RENDER and the chain stays empty.
    for (const Case& c : {
             Case { true, true, S_OK, { u"Velotune", u"Sink" } },
             Case { false, true, S_OK, { u"Sink" } },
             Case { true, false, VFW_E_CANNOT_RENDER, {} },
         }) {
        if (!c.velotune_registered)
            registered.unregister();
        auto graph = com::make<FilterGraph>();
        auto source = tuvi::test::make_filter<tuvi::test::SampleSource>(stereo16);
        auto sink = tuvi::test::make_filter<tuvi::test::SampleSink>([&](const MediaType&) { return c.sink_takes_pcm; });
        graph->AddFilter(sink.get(), u"Sink");
        graph->AddFilter(source.get(), u"Source");
        EXPECT_EQ(render(*graph, source->pin(), AM_RENDEREX_RENDERTOEXISTINGRENDERERS), c.rendered);
        EXPECT_EQ(chain_from(source->pin()), c.chain);
        std::vector<ComPtr<IBaseFilter>> filters;
        graph->EnumFilters(filters);
        // Source and sink are in the graph from the start, and the sink is counted in the chain.
        // So {Velotune, Sink} means 2 + 2 - 1 = 3 filters, {Sink} means 2, and an empty chain also
        // means 2.
        EXPECT_EQ(filters.size(), 2 + c.chain.size() - (c.chain.empty() ? 0 : 1)) << "only what the chain needs was added";
        IBaseFilter* kept = nullptr;
        EXPECT_EQ(graph->FindFilterByName(u"Sink", &kept), S_OK) << "the program's renderer stays";
        if (kept)
            kept->Release();
    }
}
