#include "platform/media/allocator.h"
#include "platform/media/media_errors.h"

#include <gtest/gtest.h>

#include <thread>

using namespace tuvi::media;
using tuvi::com::ComPtr;

namespace {

ComPtr<IMemAllocator> committed(ALLOCATOR_PROPERTIES request)
{
    ComPtr<IMemAllocator> allocator = make_memory_allocator();
    ALLOCATOR_PROPERTIES actual;
    EXPECT_EQ(allocator->SetProperties(&request, &actual), S_OK);
    EXPECT_EQ(allocator->Commit(), S_OK);
    return allocator;
}

ComPtr<IMediaSample> take(IMemAllocator* allocator)
{
    IMediaSample* sample = nullptr;
    EXPECT_EQ(allocator->GetBuffer(&sample), S_OK);
    return ComPtr<IMediaSample>::adopt(sample);
}

}

TEST(Allocator, GrantsPropertiesAndRefusesChangesItCannotMake)
{
    ComPtr<IMemAllocator> allocator = make_memory_allocator();
    const ALLOCATOR_PROPERTIES request { 3, 1000, 16, 8 };
    ALLOCATOR_PROPERTIES actual;
    EXPECT_EQ(allocator->SetProperties(&request, &actual), S_OK);
    EXPECT_EQ(actual, request);
    ALLOCATOR_PROPERTIES read;
    EXPECT_EQ(allocator->GetProperties(&read), S_OK);
    EXPECT_EQ(read, request);

    const ALLOCATOR_PROPERTIES misaligned { 1, 10, 3, 0 };
    EXPECT_EQ(allocator->SetProperties(&misaligned, &actual), VFW_E_BADALIGN);
    EXPECT_EQ(allocator->Commit(), S_OK);
    EXPECT_EQ(allocator->SetProperties(&request, &actual), VFW_E_ALREADY_COMMITTED);
}

TEST(Allocator, HandsOutAlignedBuffersOnlyWhileCommitted)
{
    ComPtr<IMemAllocator> allocator = make_memory_allocator();
    IMediaSample* none = nullptr;
    EXPECT_EQ(allocator->Commit(), VFW_E_SIZENOTSET);
    const ALLOCATOR_PROPERTIES request { 2, 100, 64, 10 };
    ALLOCATOR_PROPERTIES actual;
    allocator->SetProperties(&request, &actual);
    EXPECT_EQ(allocator->GetBuffer(&none), VFW_E_NOT_COMMITTED);
    allocator->Commit();
    ComPtr<IMediaSample> first = take(allocator.get());
    ComPtr<IMediaSample> second = take(allocator.get());
    std::uint8_t* a = nullptr;
    std::uint8_t* b = nullptr;
    first->GetPointer(&a);
    second->GetPointer(&b);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(a) % 64, 0u);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(b) % 64, 0u);
    EXPECT_GE(std::abs(b - a), 100 + 10);
    EXPECT_EQ(first->GetSize(), 100);
    EXPECT_EQ(first->GetActualDataLength(), 100);
}

TEST(Allocator, AReleasedSampleComesBackCleared)
{
    ComPtr<IMemAllocator> allocator = committed({ 1, 64, 1, 0 });
    IMediaSample* raw = nullptr;
    {
        ComPtr<IMediaSample> sample = take(allocator.get());
        raw = sample.get();
        const REFERENCE_TIME start = 5, stop = 9;
        sample->SetTime(&start, &stop);
        sample->SetSyncPoint(true);
        sample->SetActualDataLength(3);
        const MediaType type;
        sample->SetMediaType(&type);
    }
    ComPtr<IMediaSample> again = take(allocator.get());
    EXPECT_EQ(again.get(), raw);
    REFERENCE_TIME start = 0, stop = 0;
    EXPECT_EQ(again->GetTime(&start, &stop), VFW_E_SAMPLE_TIME_NOT_SET);
    EXPECT_EQ(again->IsSyncPoint(), S_FALSE);
    EXPECT_EQ(again->GetActualDataLength(), 64);
    std::unique_ptr<MediaType> type;
    EXPECT_EQ(again->GetMediaType(type), S_FALSE);
    EXPECT_FALSE(type);
}

TEST(Allocator, DecommitWakesAWaitingTaker)
{
    ComPtr<IMemAllocator> allocator = committed({ 1, 16, 1, 0 });
    ComPtr<IMediaSample> held = take(allocator.get());
    HRESULT waited = S_OK;
    std::thread taker([&] {
        IMediaSample* sample = nullptr;
        waited = allocator->GetBuffer(&sample);
    });
    allocator->Decommit();
    taker.join();
    EXPECT_EQ(waited, VFW_E_NOT_COMMITTED);
}

TEST(MediaSample, KeepsTimesFlagsLengthAndTypeChange)
{
    ComPtr<IMemAllocator> allocator = committed({ 1, 32, 1, 0 });
    ComPtr<IMediaSample> sample = take(allocator.get());

    REFERENCE_TIME start = 0, stop = 0;
    EXPECT_EQ(sample->GetMediaTime(&start, &stop), VFW_E_MEDIA_TIME_NOT_SET);
    const REFERENCE_TIME from = 100, to = 200;
    sample->SetTime(&from, &to);
    EXPECT_EQ(sample->GetTime(&start, &stop), S_OK);
    EXPECT_EQ(start, 100);
    EXPECT_EQ(stop, 200);
    sample->SetTime(nullptr, nullptr);
    EXPECT_EQ(sample->GetTime(&start, &stop), VFW_E_SAMPLE_TIME_NOT_SET);
    sample->SetMediaTime(&from, &to);
    EXPECT_EQ(sample->GetMediaTime(&start, &stop), S_OK);

    for (auto [is, set] : { std::pair { &IMediaSample::IsSyncPoint, &IMediaSample::SetSyncPoint },
             std::pair { &IMediaSample::IsPreroll, &IMediaSample::SetPreroll },
             std::pair { &IMediaSample::IsDiscontinuity, &IMediaSample::SetDiscontinuity } }) {
        EXPECT_EQ(((*sample).*is)(), S_FALSE);
        ((*sample).*set)(true);
        EXPECT_EQ(((*sample).*is)(), S_OK);
    }

    EXPECT_EQ(sample->SetActualDataLength(33), VFW_E_BUFFER_OVERFLOW);
    EXPECT_EQ(sample->SetActualDataLength(-1), VFW_E_BUFFER_OVERFLOW);
    EXPECT_EQ(sample->SetActualDataLength(0), S_OK);
    EXPECT_EQ(sample->GetActualDataLength(), 0);

    const MediaType type = pcm_media_type(1, 8000, 8);
    sample->SetMediaType(&type);
    std::unique_ptr<MediaType> change;
    EXPECT_EQ(sample->GetMediaType(change), S_OK);
    ASSERT_TRUE(change);
    EXPECT_EQ(*change, type);
}
