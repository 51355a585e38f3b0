#include "platform/media/filter_graph.h"
#include "platform/media/filter_mapper.h"
#include "platform/media/graph_builder.h"
#include "platform/media/transform_filter.h"
#include "platform/media/wav_renderer.h"
#include "platform/media/wav_source.h"
#include "platform/registry/registry.h"
#include "tests/platform/com/temp_registry.h"
#include "tests/support/media_test_filters.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sndfile.h>

using namespace tuvi::media;
namespace com = tuvi::com;
using tuvi::com::ComPtr;
using tuvi::test::make_filter;
using tuvi::test::SampleSource;
using tuvi::test::SampleSink;

namespace {

const com::Guid CLSID_Halver = com::guid("{6E1C2C4A-3F1B-4B8E-9C55-0F2B7C1D0A03}");

// Keeps the first half of every sample; drops a sample that starts with 0xFF (Transform answers
// S_FALSE); counts its Transform calls.
class Halver final : public TransformFilter {
public:
    Halver()
        : TransformFilter(CLSID_Halver)
    {
    }

    HRESULT Transform(IMediaSample* in, IMediaSample* out) override
    {
        ++transforms;
        std::uint8_t* source = nullptr;
        std::uint8_t* target = nullptr;
        in->GetPointer(&source);
        out->GetPointer(&target);
        const long length = in->GetActualDataLength();
        if (length > 0 && source[0] == 0xFF)
            return S_FALSE;
        std::copy(source, source + length / 2, target);
        return out->SetActualDataLength(length / 2);
    }
    HRESULT CheckInputType(const MediaType* type) override
    {
        return type->majortype == MEDIATYPE_Audio ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
    }
    HRESULT CheckTransform(const MediaType* in, const MediaType* out) override { return *in == *out ? S_OK : E_FAIL; }
    HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override
    {
        request->cBuffers = 1;
        request->cbBuffer = 4096;
        ALLOCATOR_PROPERTIES actual;
        return allocator->SetProperties(request, &actual);
    }
    HRESULT GetMediaType(int position, MediaType* type) override
    {
        if (position > 0)
            return VFW_S_NO_MORE_ITEMS;
        *type = m_pInput->CurrentMediaType();
        return S_OK;
    }

    int transforms { 0 };
};

ComPtr<IPin> pin_of(IBaseFilter* filter, const std::u16string& name)
{
    IPin* pin = nullptr;
    EXPECT_EQ(filter->FindPin(name, &pin), S_OK);
    return ComPtr<IPin>::adopt(pin);
}

class GraphTest : public testing::Test {
protected:
    // Rendering reads the test's own registry, which lists no filters: only the platform's own
    // are there to choose.
    void SetUp() override
    {
        tuvi::test::TempRegistry::use();
        graph = com::make<FilterGraph>();
    }

    HRESULT render(IPin* output)
    {
        FilterMapper mapper(tuvi::registry::Registry::user());
        return GraphBuilder(*graph, mapper).Render(output);
    }

    // A branch of the graph: a source of 16-bit mono PCM connected straight to `input`, the pin
    // of `renderer`.
    ComPtr<SampleSource> add_branch(IBaseFilter* renderer, IPin* input)
    {
        auto source = make_filter<SampleSource>(pcm_media_type(1, 8000, 16));
        graph->AddFilter(source.get(), u"Source");
        graph->AddFilter(renderer, u"Renderer");
        EXPECT_EQ(graph->ConnectDirect(source->pin(), input, nullptr), S_OK);
        return source;
    }

    ComPtr<FilterGraph> graph;
};

// A 16-bit stereo WAV file of `frames` frames of a counting pattern.
void write_wav(const std::filesystem::path& path, std::size_t frames)
{
    SF_INFO info {};
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    info.channels = 2;
    info.samplerate = 8000;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr);
    std::vector<short> samples(frames * 2);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<short>(i * 7);
    sf_write_short(file, samples.data(), static_cast<sf_count_t>(samples.size()));
    sf_close(file);
}

std::vector<char> file_bytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

}

TEST_F(GraphTest, NamesAreUniqueInAGraphAndFiltersKnowTheirNameAndGraph)
{
    std::vector<ComPtr<SampleSink>> sinks { make_filter<SampleSink>(), make_filter<SampleSink>(), make_filter<SampleSink>() };
    EXPECT_EQ(graph->AddFilter(sinks[0].get(), u"Sink"), S_OK);
    EXPECT_EQ(graph->AddFilter(sinks[1].get(), u"Sink"), VFW_S_DUPLICATE_NAME);
    EXPECT_EQ(graph->AddFilter(sinks[2].get(), u"Sink"), VFW_S_DUPLICATE_NAME);

    const std::u16string expected[] = { u"Sink", u"Sink 0001", u"Sink 0002" };
    for (int i = 0; i < 3; ++i) {
        FILTER_INFO info;
        EXPECT_EQ(sinks[i]->QueryFilterInfo(&info), S_OK);
        EXPECT_EQ(info.achName, expected[i]);
        EXPECT_EQ(info.pGraph.get(), static_cast<IFilterGraph*>(graph.get()));
        IBaseFilter* found = nullptr;
        EXPECT_EQ(graph->FindFilterByName(expected[i], &found), S_OK);
        EXPECT_EQ(found, static_cast<IBaseFilter*>(sinks[i].get()));
        found->Release();
    }

    EXPECT_EQ(graph->RemoveFilter(sinks[0].get()), S_OK);
    FILTER_INFO info;
    sinks[0]->QueryFilterInfo(&info);
    EXPECT_EQ(info.achName, u"");
    EXPECT_FALSE(info.pGraph);
    // The freed name is given again as it is.
    auto newcomer = make_filter<SampleSink>();
    EXPECT_EQ(graph->AddFilter(newcomer.get(), u"Sink"), S_OK);
}

TEST_F(GraphTest, TransformRunsOncePerSampleAndDeliversEvenEmptyOutput)
{
    auto source = make_filter<SampleSource>(pcm_media_type(1, 8000, 8));
    auto halver = make_filter<Halver>();
    auto sink = make_filter<SampleSink>();
    graph->AddFilter(source.get(), u"Source");
    graph->AddFilter(halver.get(), u"Halver");
    graph->AddFilter(sink.get(), u"Sink");

    // The output takes its type from the input, so it cannot connect first.
    EXPECT_EQ(graph->ConnectDirect(pin_of(halver.get(), u"XForm Out").get(), sink->pin(), nullptr), E_UNEXPECTED);
    ASSERT_EQ(graph->ConnectDirect(source->pin(), pin_of(halver.get(), u"XForm In").get(), nullptr), S_OK);
    ASSERT_EQ(graph->ConnectDirect(pin_of(halver.get(), u"XForm Out").get(), sink->pin(), nullptr), S_OK);
    EXPECT_EQ(source->push({ 1, 2 }), VFW_E_NOT_COMMITTED) << "stopped";

    ASSERT_EQ(graph->Run(), S_OK);
    EXPECT_EQ(source->push({ 1, 2, 3, 4 }, 10, 20), S_OK);
    EXPECT_EQ(source->push({ 9 }), S_OK);
    EXPECT_EQ(source->push({ 0xFF, 1 }), S_OK);
    EXPECT_EQ(source->push({ 5, 6 }), S_OK);
    EXPECT_EQ(source->end(), S_OK);

    EXPECT_EQ(halver->transforms, 4);
    const auto received = sink->samples();
    ASSERT_EQ(received.size(), 3u);
    EXPECT_EQ(received[0].bytes, (std::vector<std::uint8_t> { 1, 2 }));
    EXPECT_TRUE(received[1].bytes.empty());
    EXPECT_EQ(received[2].bytes, (std::vector<std::uint8_t> { 5 }));
    EXPECT_EQ(sink->ends(), 1);
    EXPECT_EQ(graph->Stop(), S_OK);
}

TEST_F(GraphTest, ATypeNoPinTakesIsRefused)
{
    MediaType video;
    video.majortype = MEDIATYPE_Video;
    auto source = make_filter<SampleSource>(video);
    auto halver = make_filter<Halver>();
    graph->AddFilter(source.get(), u"Source");
    graph->AddFilter(halver.get(), u"Halver");
    EXPECT_EQ(graph->ConnectDirect(source->pin(), pin_of(halver.get(), u"XForm In").get(), nullptr), VFW_E_NO_ACCEPTABLE_TYPES);
    EXPECT_EQ(render(source->pin()), VFW_E_CANNOT_RENDER);
    std::vector<ComPtr<IBaseFilter>> filters;
    graph->EnumFilters(filters);
    EXPECT_EQ(filters.size(), 2u);
}

TEST_F(GraphTest, RendersAWavFileIntoTheWavRenderer)
{
    tuvi::test::TempFolder folder;
    write_wav(folder / "in.wav", 2345);
    auto source = make_filter<WavSource>();
    ASSERT_EQ(source->Load((folder / "in.wav").string(), nullptr), S_OK);
    source->set_sample_frames(1000);
    graph->AddFilter(source.get(), u"Source");
    ASSERT_EQ(render(pin_of(source.get(), u"Output").get()), S_OK);

    std::vector<ComPtr<IBaseFilter>> filters;
    graph->EnumFilters(filters);
    ASSERT_EQ(filters.size(), 2u);
    FILTER_INFO info;
    filters[1]->QueryFilterInfo(&info);
    EXPECT_EQ(info.achName, u"WAV Renderer");
    ComPtr<IFileSinkFilter> sink = filters[1].query<IFileSinkFilter>();
    ASSERT_TRUE(sink);
    sink->SetFileName((folder / "out.wav").string(), nullptr);

    ASSERT_EQ(graph->Run(), S_OK);
    long code = 0;
    EXPECT_EQ(graph->WaitForCompletion(10000, &code), S_OK);
    EXPECT_EQ(code, EC_COMPLETE);
    graph->Stop();
    EXPECT_EQ(file_bytes(folder / "out.wav"), file_bytes(folder / "in.wav"));
}

TEST_F(GraphTest, TheSourceSeeksAndARendererStoppedEarlyLeavesNoFile)
{
    tuvi::test::TempFolder folder;
    write_wav(folder / "in.wav", 100);
    auto source = make_filter<WavSource>();
    ASSERT_EQ(source->Load((folder / "in.wav").string(), nullptr), S_OK);
    auto sink = make_filter<SampleSink>();
    graph->AddFilter(source.get(), u"Source");
    graph->AddFilter(sink.get(), u"Sink");
    ASSERT_EQ(graph->ConnectDirect(source->GetPin(0), sink->pin(), nullptr), S_OK);
    EXPECT_EQ(source->Seek(60), S_OK);
    ASSERT_EQ(graph->Run(), S_OK);
    long code = 0;
    EXPECT_EQ(graph->WaitForCompletion(10000, &code), S_OK);
    graph->Stop();
    ASSERT_EQ(sink->samples().size(), 1u);
    EXPECT_EQ(sink->samples()[0].bytes.size(), 40u * 4);
    EXPECT_EQ(sink->samples()[0].start, 60 * 10'000'000LL / 8000);

    auto renderer = make_filter<WavRenderer>();
    ComPtr<FilterGraph> second = com::make<FilterGraph>();
    auto pushed = make_filter<SampleSource>(pcm_media_type(2, 8000, 16));
    second->AddFilter(pushed.get(), u"Source");
    second->AddFilter(renderer.get(), u"Renderer");
    ASSERT_EQ(second->ConnectDirect(pushed->pin(), renderer->GetPin(0), nullptr), S_OK);
    EXPECT_EQ(second->Run(), E_UNEXPECTED) << "no file name";
    renderer->SetFileName((folder / "cut.wav").string(), nullptr);
    ASSERT_EQ(second->Run(), S_OK);
    EXPECT_EQ(pushed->push({ 1, 2, 3, 4 }), S_OK);
    second->Stop();
    EXPECT_FALSE(std::filesystem::exists(folder / "cut.wav"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
}

TEST_F(GraphTest, CompletionWaitsForTheLastOfTwoRenderers)
{
    auto first_sink = make_filter<SampleSink>();
    auto second_sink = make_filter<SampleSink>();
    auto first = add_branch(first_sink.get(), first_sink->pin());
    auto second = add_branch(second_sink.get(), second_sink->pin());
    ASSERT_EQ(graph->Run(), S_OK);

    long code = -1;
    EXPECT_EQ(graph->WaitForCompletion(0, &code), E_ABORT);
    EXPECT_EQ(first->end(), S_OK);
    EXPECT_EQ(graph->WaitForCompletion(0, &code), E_ABORT) << "one of two renderers is still running";
    EXPECT_EQ(code, 0);
    EXPECT_EQ(second->end(), S_OK);
    EXPECT_EQ(graph->WaitForCompletion(0, &code), S_OK);
    EXPECT_EQ(code, EC_COMPLETE);
    graph->Stop();
}

TEST_F(GraphTest, AnErrorAbortEndsTheWaitAndNoLaterCompletionHidesIt)
{
    tuvi::test::TempFolder folder;
    auto sink = make_filter<SampleSink>();
    auto renderer = make_filter<WavRenderer>();
    auto healthy = add_branch(sink.get(), sink->pin());
    auto writing = add_branch(renderer.get(), renderer->GetPin(0));
    renderer->SetFileName((folder / "no such folder" / "out.wav").string(), nullptr);

    EXPECT_TRUE(FAILED(graph->Run()));
    long code = -1;
    EXPECT_EQ(graph->WaitForCompletion(0, &code), S_OK);
    EXPECT_EQ(code, EC_ERRORABORT);
    ASSERT_TRUE(renderer->failure().has_value());
    EXPECT_NE(renderer->failure()->find("no such folder"), std::string::npos) << *renderer->failure();

    renderer->SetFileName((folder / "out.wav").string(), nullptr);
    ASSERT_EQ(graph->Run(), S_OK);
    EXPECT_EQ(graph->WaitForCompletion(0, &code), E_ABORT) << "a new run starts without the old event";
    sink->NotifyEvent(EC_ERRORABORT, E_FAIL, 0);
    EXPECT_EQ(healthy->end(), S_OK);
    EXPECT_EQ(writing->end(), S_OK);
    EXPECT_EQ(graph->WaitForCompletion(0, &code), S_OK);
    EXPECT_EQ(code, EC_ERRORABORT) << "both renderers completed after the abort";
    graph->Stop();
}

// The platform's own filters belong to the platform: rendering finds the WAV renderer without an
// entry of it in the registry, writes none, and still renders once when an older build left one.
TEST_F(GraphTest, ThePlatformsOwnFiltersNeedNoRegistryEntries)
{
    FilterMapper mapper(tuvi::registry::Registry::user());
    for (const bool stale_entry : { false, true }) {
        if (stale_entry) {
            ASSERT_EQ(mapper.RegisterFilter(FilterSetup { CLSID_WavRenderer, u"WAV Renderer", MERIT_PREFERRED,
                          { { u"Input", true, false, false, false, CLSID_NULL, u"", { { MEDIATYPE_Audio, MEDIASUBTYPE_PCM } } } } }),
                S_OK);
        }
        ComPtr<FilterGraph> fresh = com::make<FilterGraph>();
        auto source = make_filter<SampleSource>(pcm_media_type(2, 8000, 16));
        fresh->AddFilter(source.get(), u"Source");
        ASSERT_EQ(GraphBuilder(*fresh, mapper).Render(source->pin()), S_OK) << stale_entry;
        std::vector<ComPtr<IBaseFilter>> filters;
        fresh->EnumFilters(filters);
        ASSERT_EQ(filters.size(), 2u) << stale_entry;
        FILTER_INFO info;
        filters[1]->QueryFilterInfo(&info);
        EXPECT_EQ(info.achName, u"WAV Renderer");
        EXPECT_EQ(mapper.find(CLSID_WavRenderer).has_value(), stale_entry);
        EXPECT_FALSE(mapper.find(CLSID_WavSource));
    }
    mapper.UnregisterFilter(CLSID_WavRenderer);
}
