#include "platform/media/media_type.h"

#include <gtest/gtest.h>

using namespace tuvi::media;

TEST(MediaType, PcmTypeCarriesItsWaveFormatBlock)
{
    const MediaType type = pcm_media_type(2, 44100, 16);
    EXPECT_EQ(type.majortype, MEDIATYPE_Audio);
    EXPECT_EQ(type.subtype, MEDIASUBTYPE_PCM);
    EXPECT_EQ(type.formattype, FORMAT_WaveFormatEx);
    EXPECT_TRUE(type.bFixedSizeSamples);
    EXPECT_EQ(type.lSampleSize, 4u);
    ASSERT_EQ(type.format.size(), k_wave_format_size);
    // Field by field as the block lies in memory: tag 1, 2 channels, 44100, 176400, 4, 16, 0.
    const std::vector<std::uint8_t> expected { 1, 0, 2, 0, 0x44, 0xAC, 0, 0, 0x10, 0xB1, 2, 0, 4, 0, 16, 0, 0, 0 };
    EXPECT_EQ(type.format, expected);

    const auto format = wave_format_of(type);
    ASSERT_TRUE(format);
    EXPECT_EQ(format->wFormatTag, WAVE_FORMAT_PCM);
    EXPECT_EQ(format->nChannels, 2);
    EXPECT_EQ(format->nSamplesPerSec, 44100u);
    EXPECT_EQ(format->nAvgBytesPerSec, 176400u);
    EXPECT_EQ(format->nBlockAlign, 4);
    EXPECT_EQ(format->wBitsPerSample, 16);
    EXPECT_EQ(format->cbSize, 0);
}

TEST(MediaType, AWaveFormatNeedsItsFormatTypeAndAllItsBytes)
{
    MediaType short_block = pcm_media_type(1, 8000, 8);
    short_block.format.resize(k_wave_format_size - 1);
    EXPECT_FALSE(wave_format_of(short_block));
    MediaType other_format = pcm_media_type(1, 8000, 8);
    other_format.formattype = FORMAT_None;
    EXPECT_FALSE(wave_format_of(other_format));
}

TEST(MediaType, EqualityComparesTypesAndFormatBytesOnly)
{
    const MediaType a = pcm_media_type(2, 44100, 16);
    MediaType b = a;
    b.bFixedSizeSamples = false;
    b.lSampleSize = 0;
    EXPECT_EQ(a, b);
    MediaType c = a;
    c.format[4] ^= 1;
    EXPECT_NE(a, c);
    MediaType d = a;
    d.subtype = {};
    EXPECT_NE(a, d);
}
