/*
 * Tests the speed filter end to end and method by method. FilterChain runs it between a source and
 * a recording sink, and a writer handle changes the shared rate block between samples. The output
 * is compared byte for byte with a TimeScaleState or SimilarityStretch fed the same input at the
 * same rate. Further tests cover reseeding and truncation of the block, state kept across stop,
 * flush and new segment, the type checks, buffer sizing, sample copying, the filter's interface
 * answers, and the stretch chosen when a stream starts.
 */
#include "platform/kernel/named_mapping.h"
#include "platform/media/filter_mapper.h"
#include "platform/media/media_errors.h"
#include "contracts/rate_block.h"
#include "platform/registry/registry.h"
#include "speedfilter/stretch_setting.h"
#include "tests/speedfilter/filter_chain.h"
#include "tests/speedfilter/pcm.h"
#include "tests/support/own_rate_block.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace tuvi::speedfilter;
using namespace tuvi::contracts;
using namespace tuvi::speedfilter::test;
using namespace tuvi::media;
using tuvi::timescale::TimeScaleState;
using tuvi::timescale::test::noise;
using tuvi::timescale::test::stretch_all;

namespace {

class SpeedFilterTest : public tuvi::test::FilterTest {
protected:
    // A writer's own handle on the block the filters use.
    static std::unique_ptr<RateBlock> writer() { return RateBlock::open_existing(); }

    const MediaType stereo16 = pcm_media_type(2, 44100, 16);
};

}

TEST_F(SpeedFilterTest, ANewBlockPlaysAtOneAndTheOutputIsTheInput)
{
    FilterChain chain(stereo16);
    // Building the chain is enough for the filter to create and seed the block, before any sample
    // passes.
    ASSERT_TRUE(chain.filter->has_rate_block());
    const RateWords words = writer()->words();
    EXPECT_LE(words[k_base_word], k_max_seeded_base);
    EXPECT_EQ(words[k_rate_word], words[k_base_word] + 10);
    // Every seeded word, filler included, is non-negative.
    for (const std::int16_t word : words)
        EXPECT_GE(word, 0);

    for (std::uint32_t seed = 1; seed <= 3; ++seed) {
        const auto input = noise(4410, 2, 16, seed);
        // At 1.0 each buffer comes out unchanged.
        EXPECT_EQ(chain.play(input), input);
    }
    EXPECT_EQ(chain.filter->time_scale().Rate(), 1.0);
    const auto received = chain.sink->samples();
    // play pushes every sample with times 100 to 200; the times and the sync-point flag pass
    // through.
    EXPECT_EQ(received[0].start, 100);
    EXPECT_EQ(received[0].stop, 200);
    EXPECT_TRUE(received[0].sync_point);
}

TEST_F(SpeedFilterTest, AWriterChangesTheRateBetweenTwoSamples)
{
    FilterChain chain(stereo16);
    const auto first = noise(4410, 2, 16, 1);
    EXPECT_EQ(chain.play(first), first);

    // The reference is fresh and sees only the samples played at 1.5, and the filter's output must
    // match it byte for byte.
    writer()->set_tenths(15);
    TimeScaleState reference;
    reference.SetRate(1.5);
    for (std::uint32_t seed = 2; seed <= 5; ++seed) {
        const auto input = noise(4410, 2, 16, seed);
        EXPECT_EQ(chain.play(input), stretch_all(reference, 2, 16, input)) << seed;
    }
    EXPECT_EQ(chain.filter->time_scale().Rate(), 1.5);

    // A change in tenths restarts the phase, so that the next hop is placed at once.
    EXPECT_NE(chain.filter->time_scale().Phase(), 0.0);
    writer()->set_tenths(20);
    // Ten frames are enough for the filter to take up the new rate.
    chain.play(noise(10, 2, 16, 6));
    EXPECT_EQ(chain.filter->time_scale().Rate(), 2.0);
    EXPECT_EQ(chain.filter->time_scale().Phase(), 0.0);
}

TEST_F(SpeedFilterTest, DifferencesOutsideFiveToEightyReseedTheBlockAtOne)
{
    struct Case {
        int difference;
        double plays;
        int leaves;
    };
    // 5 and 80 are the ends of the range and play as set. 4, 81, -3 and 0 play at 1.0 and leave
    // the block reseeded at a difference of 10.
    for (const Case c : { Case { 5, 0.5, 5 }, Case { 80, 8.0, 80 }, Case { 4, 1.0, 10 }, Case { 81, 1.0, 10 },
             Case { -3, 1.0, 10 }, Case { 0, 1.0, 10 } }) {
        // The chain and the block handle are both made per case and dropped at its end, so each
        // case begins with a newly seeded block.
        FilterChain chain(stereo16);
        auto block = writer();
        const int base = block->words()[k_base_word];
        // set_word stores the raw word, so any difference, in range or not, can be written.
        block->set_word(k_rate_word, static_cast<std::int16_t>(base + c.difference));
        chain.play(noise(100, 2, 16, 1));
        EXPECT_EQ(chain.filter->time_scale().Rate(), c.plays) << c.difference;
        EXPECT_EQ(block->difference(), c.leaves) << c.difference;
        // Reseeding keeps the base within the seeded range.
        EXPECT_LE(block->words()[k_base_word], k_max_seeded_base);
    }
}

TEST_F(SpeedFilterTest, AZeroFilledBlockOfAWriterIsResetAtTheFirstSample)
{
    // Created before the chain, so the filter opens this zero-filled block instead of seeding one;
    // the zeroed handle also keeps the block alive.
    auto zeroed = tuvi::kernel::NamedMapping::create_or_open(RateBlock::name(), k_rate_block_size);
    FilterChain chain(stereo16);
    EXPECT_EQ(writer()->difference(), 0) << "an existing block is left untouched";
    chain.play(noise(100, 2, 16, 1));
    // At the first sample, the difference of 0 is out of range, so the block is reseeded at 10 and
    // plays at 1.0.
    EXPECT_EQ(writer()->difference(), 10);
    EXPECT_EQ(chain.filter->time_scale().Rate(), 1.0);
}

// Another process of the user may cut the block short while a filter plays (a memory view of it
// would then die of SIGBUS): the filter reads no rate there, plays at 1.0 as for any rate out of
// range, and writes nothing past the end.
TEST_F(SpeedFilterTest, ABlockCutShortWhilePlayingPlaysAtOneAndStaysCut)
{
    FilterChain chain(stereo16);
    const auto held = writer();
    held->set_tenths(20);
    chain.play(noise(4410, 2, 16, 3));
    ASSERT_EQ(chain.filter->time_scale().Rate(), 2.0);
    // The block's backing file, named from the user id and the block's name.
    const std::string file = "/dev/shm/tuvi-" + std::to_string(getuid()) + "-map-" + RateBlock::name();
    // A cut to 11 bytes ends inside the rate word at bytes 10-11; a cut to 0 removes every word.
    for (off_t cut : { 11, 0 }) {
        ASSERT_EQ(truncate(file.c_str(), cut), 0);
        // Output keeps flowing while the block is short.
        EXPECT_FALSE(chain.play(noise(4410, 2, 16, 4)).empty()) << cut;
        EXPECT_EQ(chain.filter->time_scale().Rate(), 1.0) << cut;
        EXPECT_EQ(held->difference(), 0) << cut << ": reads as no rate";
        struct stat status {};
        ASSERT_EQ(stat(file.c_str(), &status), 0);
        EXPECT_EQ(status.st_size, cut) << "not grown back by the filter's fresh seed";
    }
}

TEST_F(SpeedFilterTest, ASecondFilterLeavesTheBlockAndPlaysTheSameRate)
{
    FilterChain first(stereo16);
    writer()->set_tenths(20);
    // Taken after the rate is set, so the comparison shows the second filter writes nothing when
    // it joins.
    const RateWords before = writer()->words();
    FilterChain second(stereo16);
    EXPECT_EQ(writer()->words(), before);
    const auto input = noise(4410, 2, 16, 9);
    // Neither chain has played before, so both start from the same state at 2.0 and must give
    // identical bytes.
    EXPECT_EQ(first.play(input), second.play(input));
    EXPECT_EQ(second.filter->time_scale().Rate(), 2.0);
}

TEST_F(SpeedFilterTest, WithoutItsBlockTheFilterPlaysAtOne)
{
    // TUVI_RATE_BLOCK chooses the block's name; with this one the filter ends up without a block.
    setenv("TUVI_RATE_BLOCK", "no/such/name", 1);
    FilterChain chain(stereo16);
    EXPECT_FALSE(chain.filter->has_rate_block());
    const auto input = noise(4410, 2, 16, 3);
    EXPECT_EQ(chain.play(input), input);
}

TEST_F(SpeedFilterTest, MoreThanTwoChannelsPassTheTypeCheckAndPassUnchanged)
{
    // Six channels pass the type check, but even at 1.5 the filter leaves their bytes as they are.
    FilterChain chain(pcm_media_type(6, 48000, 16));
    writer()->set_tenths(15);
    const auto input = noise(4800, 6, 16, 4);
    EXPECT_EQ(chain.play(input), input);
}

TEST_F(SpeedFilterTest, TheStateOutlivesStopsFlushesAndSeeks)
{
    FilterChain chain(stereo16);
    writer()->set_tenths(15);
    TimeScaleState reference;
    reference.SetRate(1.5);
    std::vector<std::uint8_t> played;
    std::vector<std::uint8_t> expected;
    // Each step appends the filter's output and the reference's output for the same input, so the
    // final comparison covers every sample across the stop, the flush and the new segment.
    auto play = [&](std::uint32_t seed) {
        const auto input = noise(3000, 2, 16, seed);
        const auto out = chain.play(input);
        played.insert(played.end(), out.begin(), out.end());
        const auto want = stretch_all(reference, 2, 16, input);
        expected.insert(expected.end(), want.begin(), want.end());
    };
    play(1);
    play(2);
    // After two samples at 1.5, some input is carried over to the next call.
    const std::size_t carried = chain.filter->time_scale().CarryLength();
    EXPECT_GT(carried, 0u);
    ASSERT_EQ(chain.graph->Stop(), S_OK);
    // Stopping the graph keeps the carried input.
    EXPECT_EQ(chain.filter->time_scale().CarryLength(), carried);
    ASSERT_EQ(chain.graph->Run(), S_OK);
    play(3);
    auto input_pin = pin_of(chain.filter.get(), u"XForm In");
    // A flush and a new segment, as a seek brings, still leave carried input, measured before the
    // next sample.
    input_pin->BeginFlush();
    input_pin->EndFlush();
    input_pin->NewSegment(0, 0, 1.0);
    const std::size_t after_flush = chain.filter->time_scale().CarryLength();
    play(4);
    EXPECT_NE(after_flush, 0u);
    // Equal bytes show that neither stop, flush nor segment dropped or reset the state.
    EXPECT_EQ(played, expected);
}

TEST_F(SpeedFilterTest, CheckInputTypeTakesEightAndSixteenBitPcmOnly)
{
    auto filter = make_speed_filter();
    auto with_bits = [](int bits) { return pcm_media_type(2, 44100, bits); };
    MediaType float_tag = with_bits(32);
    // Overwrites the first byte of the format block, giving the 32-bit type another tag.
    float_tag.format[0] = 3;
    MediaType video = with_bits(16);
    video.majortype = MEDIATYPE_Video;
    MediaType no_wave_format = with_bits(16);
    no_wave_format.formattype = FORMAT_None;
    MediaType other_subtype = with_bits(16);
    // A zeroed subtype is still accepted, so the subtype plays no part in the check.
    other_subtype.subtype = {};
    struct Case {
        const char* name;
        MediaType type;
        HRESULT expected;
    };
    const Case cases[] = {
        { "16-bit", with_bits(16), S_OK },
        { "8-bit mono", pcm_media_type(1, 8000, 8), S_OK },
        { "six channels", pcm_media_type(6, 48000, 16), S_OK },
        { "subtype not examined", other_subtype, S_OK },
        { "24-bit", with_bits(24), VFW_E_TYPE_NOT_ACCEPTED },
        { "float tag", float_tag, VFW_E_TYPE_NOT_ACCEPTED },
        { "video", video, VFW_E_TYPE_NOT_ACCEPTED },
        { "other format type", no_wave_format, VFW_E_TYPE_NOT_ACCEPTED },
    };
    for (const Case& c : cases)
        EXPECT_EQ(filter->CheckInputType(&c.type), c.expected) << c.name;
    EXPECT_EQ(filter->CheckInputType(nullptr), E_POINTER);
}

TEST_F(SpeedFilterTest, CheckTransformWantsTheSameTypeOnBothSides)
{
    auto filter = make_speed_filter();
    const MediaType in = pcm_media_type(2, 44100, 16);
    MediaType other_rate = pcm_media_type(2, 22050, 16);
    const MediaType wide = pcm_media_type(2, 44100, 24);
    EXPECT_EQ(filter->CheckTransform(nullptr, &in), E_POINTER);
    EXPECT_EQ(filter->CheckTransform(&in, nullptr), E_POINTER);
    // Equal types on both sides still fail when the input itself is unacceptable, so the input
    // check is made first.
    EXPECT_EQ(filter->CheckTransform(&wide, &wide), VFW_E_TYPE_NOT_ACCEPTED);
    EXPECT_EQ(filter->CheckTransform(&in, &in), S_OK);
    // Same bits and channels at another sample rate is a mismatch, reported as E_FAIL rather than
    // as a type error.
    EXPECT_EQ(filter->CheckTransform(&in, &other_rate), E_FAIL);
}

TEST_F(SpeedFilterTest, GetMediaTypeOffersTheInputTypeOnly)
{
    auto unconnected = make_speed_filter();
    MediaType type;
    // Before its input is connected, the filter has no type to offer.
    EXPECT_EQ(unconnected->GetMediaType(0, &type), E_UNEXPECTED);

    FilterChain chain(stereo16);
    EXPECT_EQ(chain.filter->GetMediaType(-1, &type), E_INVALIDARG);
    EXPECT_EQ(chain.filter->GetMediaType(1, &type), VFW_S_NO_MORE_ITEMS);
    EXPECT_EQ(chain.filter->GetMediaType(0, nullptr), E_POINTER);
    // Only position 0 exists, and it gives back the connected input type unchanged.
    EXPECT_EQ(chain.filter->GetMediaType(0, &type), S_OK);
    EXPECT_EQ(type, stereo16);
}

namespace {

// An allocator that grants one buffer fewer than asked.
class StingyAllocator final : public tuvi::com::Object<IMemAllocator> {
public:
    // Reports success while granting one buffer fewer than requested, so the caller must compare
    // the counts itself.
    HRESULT SetProperties(const ALLOCATOR_PROPERTIES* request, ALLOCATOR_PROPERTIES* actual) override
    {
        *actual = *request;
        actual->cBuffers -= 1;
        return S_OK;
    }
    HRESULT GetProperties(ALLOCATOR_PROPERTIES*) override { return E_FAIL; }
    HRESULT Commit() override { return E_FAIL; }
    HRESULT Decommit() override { return S_OK; }
    HRESULT GetBuffer(IMediaSample**) override { return E_FAIL; }
};

// The request DecideBufferSize makes for an input of `type` in `buffers`.
ALLOCATOR_PROPERTIES decided(const MediaType& type, ALLOCATOR_PROPERTIES buffers)
{
    // The source is made with these buffer properties, and the filter is connected to it before
    // sizing.
    FilterChain chain(type, make_speed_filter(), buffers);
    ComPtr<IMemAllocator> allocator = make_memory_allocator();
    ALLOCATOR_PROPERTIES request { 0, 0, 1, 0 };
    // DecideBufferSize fills the request in, and the allocator must then hold exactly that count
    // and size.
    EXPECT_EQ(chain.filter->DecideBufferSize(allocator.get(), &request), S_OK);
    ALLOCATOR_PROPERTIES granted;
    allocator->GetProperties(&granted);
    EXPECT_EQ(granted.cBuffers, request.cBuffers);
    EXPECT_EQ(granted.cbBuffer, request.cbBuffer);
    return request;
}

}

TEST_F(SpeedFilterTest, DecideBufferSizeAsksForThreeTimesTheInputBuffers)
{
    // Fixed-size samples: 4 buffers of 4096 become 4 buffers of 3 × 4096 = 12288.
    const ALLOCATOR_PROPERTIES fixed = decided(stereo16, { 4, 4096, 1, 0 });
    EXPECT_EQ(fixed.cBuffers, 4);
    EXPECT_EQ(fixed.cbBuffer, 12288);
    MediaType variable = stereo16;
    // With variable-size samples, 4096 yields 100000 rather than 12288, while 40000 yields three
    // times itself, 120000.
    variable.bFixedSizeSamples = false;
    EXPECT_EQ(decided(variable, { 4, 4096, 1, 0 }).cbBuffer, 100000);
    EXPECT_EQ(decided(variable, { 2, 40000, 1, 0 }).cbBuffer, 120000);

    FilterChain chain(stereo16);
    ALLOCATOR_PROPERTIES request {};
    ComPtr<IMemAllocator> allocator = make_memory_allocator();
    EXPECT_EQ(chain.filter->DecideBufferSize(nullptr, &request), E_POINTER);
    EXPECT_EQ(chain.filter->DecideBufferSize(allocator.get(), nullptr), E_POINTER);
    auto stingy = tuvi::com::make<StingyAllocator>();
    request = { 0, 0, 1, 0 };
    // The allocator grants fewer buffers than asked, which DecideBufferSize reports as E_FAIL.
    EXPECT_EQ(chain.filter->DecideBufferSize(stingy.get(), &request), E_FAIL);
    // A filter that was never connected gets E_UNEXPECTED.
    EXPECT_EQ(make_speed_filter()->DecideBufferSize(allocator.get(), &request), E_UNEXPECTED);
}

TEST_F(SpeedFilterTest, UnderAnyOtherNameInAGraphBothPinsRefuseToConnect)
{
    auto graph = tuvi::com::make<FilterGraph>();
    auto source = tuvi::test::make_filter<tuvi::test::SampleSource>(stereo16);
    auto filter = make_speed_filter();
    auto sink = tuvi::test::make_filter<tuvi::test::SampleSink>();
    // Outside any graph, the connection check passes.
    EXPECT_EQ(filter->CheckConnect(PINDIR_INPUT, source->pin()), S_OK) << "in no graph";
    graph->AddFilter(source.get(), u"Source");
    // FilterChain adds the filter under k_filter_name. Under this other name, both directions
    // refuse with E_FAIL.
    graph->AddFilter(filter.get(), u"Speed");
    graph->AddFilter(sink.get(), u"Sink");
    EXPECT_EQ(graph->ConnectDirect(source->pin(), pin_of(filter.get(), u"XForm In").get(), nullptr), E_FAIL);
    EXPECT_EQ(filter->CheckConnect(PINDIR_INPUT, source->pin()), E_FAIL);
    EXPECT_EQ(filter->CheckConnect(PINDIR_OUTPUT, sink->pin()), E_FAIL);
}

TEST_F(SpeedFilterTest, ASecondInstanceInOneGraphIsRefused)
{
    auto graph = tuvi::com::make<FilterGraph>();
    auto source = tuvi::test::make_filter<tuvi::test::SampleSource>(stereo16);
    auto first = make_speed_filter();
    auto second = make_speed_filter();
    graph->AddFilter(source.get(), u"Source");
    EXPECT_EQ(graph->AddFilter(first.get(), u"Velotune"), S_OK);
    // The second filter is still added, with a success code other than S_OK for the repeated name.
    EXPECT_EQ(graph->AddFilter(second.get(), u"Velotune"), VFW_S_DUPLICATE_NAME);
    EXPECT_EQ(graph->ConnectDirect(source->pin(), pin_of(first.get(), u"XForm In").get(), nullptr), S_OK);
    // The first instance's output refuses to connect to the second's input.
    EXPECT_EQ(graph->ConnectDirect(pin_of(first.get(), u"XForm Out").get(), pin_of(second.get(), u"XForm In").get(), nullptr),
        E_FAIL);
}

namespace {

// A sample whose sync-point query answers neither S_OK nor S_FALSE.
class BrokenFlagSample final : public tuvi::com::Object<IMediaSample> {
public:
    // Forwards every call to the wrapped sample except IsSyncPoint.
    explicit BrokenFlagSample(IMediaSample* real)
        : m_real(real)
    {
    }
    HRESULT GetPointer(std::uint8_t** buffer) override { return m_real->GetPointer(buffer); }
    long GetSize() override { return m_real->GetSize(); }
    HRESULT GetTime(REFERENCE_TIME* a, REFERENCE_TIME* b) override { return m_real->GetTime(a, b); }
    HRESULT SetTime(const REFERENCE_TIME* a, const REFERENCE_TIME* b) override { return m_real->SetTime(a, b); }
    // E_FAIL is neither S_OK nor S_FALSE, so the flag has no valid answer.
    HRESULT IsSyncPoint() override { return E_FAIL; }
    HRESULT SetSyncPoint(bool value) override { return m_real->SetSyncPoint(value); }
    HRESULT IsPreroll() override { return m_real->IsPreroll(); }
    HRESULT SetPreroll(bool value) override { return m_real->SetPreroll(value); }
    long GetActualDataLength() override { return m_real->GetActualDataLength(); }
    HRESULT SetActualDataLength(long length) override { return m_real->SetActualDataLength(length); }
    HRESULT GetMediaType(std::unique_ptr<MediaType>& type) override { return m_real->GetMediaType(type); }
    HRESULT SetMediaType(const MediaType* type) override { return m_real->SetMediaType(type); }
    HRESULT IsDiscontinuity() override { return m_real->IsDiscontinuity(); }
    HRESULT SetDiscontinuity(bool value) override { return m_real->SetDiscontinuity(value); }
    HRESULT GetMediaTime(std::int64_t* a, std::int64_t* b) override { return m_real->GetMediaTime(a, b); }
    HRESULT SetMediaTime(const std::int64_t* a, const std::int64_t* b) override { return m_real->SetMediaTime(a, b); }

private:
    ComPtr<IMediaSample> m_real;
};

// Takes one buffer from a committed allocator; adopt keeps the reference GetBuffer handed out.
ComPtr<IMediaSample> sample_of(IMemAllocator* allocator)
{
    IMediaSample* sample = nullptr;
    EXPECT_EQ(allocator->GetBuffer(&sample), S_OK);
    return ComPtr<IMediaSample>::adopt(sample);
}

}

TEST_F(SpeedFilterTest, CopySampleCopiesDataTimesFlagsAndType)
{
    auto filter = make_speed_filter();
    ComPtr<IMemAllocator> allocator = make_memory_allocator();
    // Enough for the two samples taken here; 64 bytes hold the ten written.
    ALLOCATOR_PROPERTIES properties { 3, 64, 1, 0 };
    allocator->SetProperties(&properties, &properties);
    allocator->Commit();
    auto in = sample_of(allocator.get());
    auto out = sample_of(allocator.get());
    std::uint8_t* data = nullptr;
    in->GetPointer(&data);
    for (int i = 0; i < 10; ++i)
        data[i] = static_cast<std::uint8_t>(i + 1);
    in->SetActualDataLength(10);
    const REFERENCE_TIME start = 7, stop = 9;
    in->SetTime(&start, &stop);
    in->SetMediaTime(&start, &stop);
    // Preroll is left unset, so the copy must answer S_FALSE for it below.
    in->SetSyncPoint(true);
    in->SetDiscontinuity(true);
    const MediaType type = pcm_media_type(1, 8000, 8);
    in->SetMediaType(&type);

    ASSERT_EQ(filter->CopySample(in.get(), out.get()), S_OK);
    std::uint8_t* copied = nullptr;
    out->GetPointer(&copied);
    EXPECT_EQ(std::vector<std::uint8_t>(copied, copied + 10), std::vector<std::uint8_t>(data, data + 10));
    EXPECT_EQ(out->GetActualDataLength(), 10);
    REFERENCE_TIME a = 0, b = 0;
    EXPECT_EQ(out->GetTime(&a, &b), S_OK);
    EXPECT_EQ(a, 7);
    EXPECT_EQ(out->GetMediaTime(&a, &b), S_OK);
    EXPECT_EQ(out->IsSyncPoint(), S_OK);
    EXPECT_EQ(out->IsPreroll(), S_FALSE);
    EXPECT_EQ(out->IsDiscontinuity(), S_OK);
    std::unique_ptr<MediaType> change;
    EXPECT_EQ(out->GetMediaType(change), S_OK);
    EXPECT_EQ(*change, type);

    auto broken = tuvi::com::make<BrokenFlagSample>(in.get());
    // A failed flag query comes back as E_UNEXPECTED.
    EXPECT_EQ(filter->CopySample(broken.get(), out.get()), E_UNEXPECTED);
    EXPECT_EQ(filter->CopySample(nullptr, out.get()), E_POINTER);
    EXPECT_EQ(filter->CopySample(in.get(), nullptr), E_POINTER);
}

TEST_F(SpeedFilterTest, CopySampleRefusesASampleLargerThanTheOutputBuffer)
{
    auto filter = make_speed_filter();
    auto allocator_of = [](long size) {
        ComPtr<IMemAllocator> allocator = make_memory_allocator();
        ALLOCATOR_PROPERTIES properties { 1, size, 1, 0 };
        allocator->SetProperties(&properties, &properties);
        allocator->Commit();
        return allocator;
    };
    ComPtr<IMemAllocator> large = allocator_of(64);
    ComPtr<IMemAllocator> small = allocator_of(32);
    auto in = sample_of(large.get());
    auto out = sample_of(small.get());
    std::uint8_t* target = nullptr;
    out->GetPointer(&target);

    // 33 bytes is one past the 32-byte output buffer; the output must keep its earlier length of
    // 5.
    in->SetActualDataLength(33);
    out->SetActualDataLength(5);
    EXPECT_EQ(filter->CopySample(in.get(), out.get()), VFW_E_BUFFER_OVERFLOW);
    EXPECT_EQ(out->GetActualDataLength(), 5) << "nothing was copied";
    in->SetActualDataLength(32);
    EXPECT_EQ(filter->CopySample(in.get(), out.get()), S_OK) << "a sample that just fits";
    EXPECT_EQ(out->GetActualDataLength(), 32);
}

TEST_F(SpeedFilterTest, AnswersForItsInterfacesAndRegistersNothingAsAnObject)
{
    auto filter = make_speed_filter();
    EXPECT_EQ(filter->NonDelegatingQueryInterface(IID_IBaseFilter, nullptr), E_POINTER);
    void* found = nullptr;
    // S_OK hands out a reference, which is released at once.
    EXPECT_EQ(filter->NonDelegatingQueryInterface(IID_IBaseFilter, &found), S_OK);
    static_cast<IBaseFilter*>(found)->Release();
    EXPECT_EQ(filter->NonDelegatingQueryInterface(IID_IFileSinkFilter, &found), E_NOINTERFACE);
    // With no setup data, Register answers S_FALSE.
    EXPECT_EQ(filter->GetSetupData(), nullptr);
    FilterMapper mapper(tuvi::registry::Registry::user());
    EXPECT_EQ(filter->Register(mapper), S_FALSE);
    tuvi::com::Guid clsid;
    filter->GetClassID(&clsid);
    EXPECT_EQ(clsid, CLSID_Velotune);
}

TEST_F(SpeedFilterTest, TheUsersChoiceOfStretchIsTakenUpWhenAStreamStarts)
{
    // The process's registry is shared by all its tests, which expect the default.
    struct BackToTheDefault {
        // Runs even when an ASSERT ends the test early, because ASSERT returns from the body and
        // its locals are destroyed.
        ~BackToTheDefault() { choose_high_quality_stretch(false); }
    } back_to_the_default;
    choose_high_quality_stretch(true);
    EXPECT_TRUE(high_quality_stretch_chosen());
    // The choice is made before the chain is built and its stream started, so the filter takes it
    // up.
    FilterChain chain(stereo16);
    EXPECT_TRUE(chain.filter->high_quality());
    writer()->set_tenths(15);
    // The high-quality reference needs the sample rate as well as the speed.
    tuvi::timescale::SimilarityStretch reference;
    reference.SetSampleRate(44100);
    reference.SetRate(1.5);
    for (std::uint32_t seed = 1; seed <= 4; ++seed) {
        const auto input = noise(4410, 2, 16, seed);
        EXPECT_EQ(chain.play(input), stretch_all(reference, 2, 16, input)) << seed;
    }

    // A change while the stream runs waits for the next start.
    choose_high_quality_stretch(false);
    EXPECT_FALSE(high_quality_stretch_chosen());
    chain.play(noise(4410, 2, 16, 5));
    // The running stream keeps the stretch it started with.
    EXPECT_TRUE(chain.filter->high_quality());
    ASSERT_EQ(chain.graph->Stop(), S_OK);
    // Stopping and running again starts a new stream, which takes up the standard stretch.
    ASSERT_EQ(chain.graph->Run(), S_OK);
    EXPECT_FALSE(chain.filter->high_quality());
    TimeScaleState standard;
    standard.SetRate(1.5);
    const auto input = noise(4410, 2, 16, 6);
    // A fresh standard reference matches, so the switch also starts the stretch state afresh.
    EXPECT_EQ(chain.play(input), stretch_all(standard, 2, 16, input));
}
