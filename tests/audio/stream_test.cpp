// The sound layer's decoder on streams the show's own music never is: chained links that
// change channel count or rate, rates other than the device's, rates it cannot play and
// damaged data. The device stays paused; the tests pull the frames themselves.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <string>
#include <vector>

#include "core/error.h"
#include "audio/music.h"
#include "audio/reader.h"
#include "audio/stream.h"
#include "ogg_fixture.h"
#include "platform/platform.h"

namespace {

std::atomic<int> endCalls{0};
int countEnd(void*, void* data, int, int) {
    if (!data) endCalls++;
    return 1;
}

struct Rendered {
    std::vector<float> samples; // interleaved stereo, up to the end notification
    bool ended = false;
};

// Everything the stream plays, pulled as the device would pull it.
Rendered renderAll(SoundStream* s, int maxFrames) {
    Rendered r;
    endCalls = 0;
    brixStreamSetEndCallback(s, countEnd);
    float buffer[2 * 1024];
    while ((int)r.samples.size() / 2 < maxFrames) {
        brixStreamDecode(s, buffer, 1024);
        if (endCalls) {
            r.ended = true;
            break;
        }
        r.samples.insert(r.samples.end(), buffer, buffer + 2 * 1024);
    }
    // Trailing silence after the last decoded frame is not part of the music.
    while (!r.samples.empty() && r.samples.back() == 0.0f)
        r.samples.pop_back();
    return r;
}

class SoundStreams : public testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(brixSoundInit(SOUND_RATE), 1); }
    void TearDown() override {
        if (stream) brixStreamClose(stream);
        brixSoundClose();
    }
    SoundStream* open(const std::string& bytes, unsigned mode = MUSIC_MODE_ONCE) {
        data = bytes;
        stream = brixStreamOpen(data.data(), mode, (int)data.size());
        return stream;
    }
    std::string data;
    SoundStream* stream = nullptr;
};

} // namespace

TEST_F(SoundStreams, LinksOfAnyLayoutPlayAsStereoAtTheirOwnPitchAndLength) {
    const double hz = 441.0;
    struct Case {
        const char* name;
        std::vector<OggLink> links;
    };
    const Case cases[] = {
        {"stereo 44100", {{2, 44100, 0.5, hz, 0.5f, 0}}},
        {"mono 22050", {{1, 22050, 0.5, hz, 0.5f, 0}}},
        {"stereo then mono", {{2, 44100, 0.5, hz, 0.5f, 0}, {1, 44100, 0.5, hz, 0.5f, 0}}},
        {"mono then stereo 48000", {{1, 44100, 0.5, hz, 0.5f, 0}, {2, 48000, 0.5, hz, 0.5f, 0}}},
        {"5.1 at 48000", {{6, 48000, 0.5, hz, 0.5f, 0}}},
        {"three links, three rates",
         {{2, 44100, 0.4, hz, 0.5f, 0},
          {1, 22050, 0.4, hz, 0.5f, 0},
          {3, 32000, 0.4, hz, 0.5f, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(open(encodeOgg(c.links.data(), (int)c.links.size())), nullptr)
            << brixSoundGetErrorDetail();
        long long frames = 0;
        double seconds = 0.0;
        for (const OggLink& link : c.links) {
            frames += (long long)(link.seconds * link.rate);
            seconds += link.seconds;
        }
        EXPECT_EQ(brixStreamLength(stream), frames);
        EXPECT_NEAR(brixStreamMsOfFrame(stream, frames), seconds * 1000.0, 0.5);

        Rendered r = renderAll(stream, (int)(seconds * SOUND_RATE) + 20000);
        ASSERT_TRUE(r.ended);
        // At the device rate, whatever the links' rates.
        EXPECT_NEAR(r.samples.size() / 2.0, seconds * SOUND_RATE, 1024.0);
        float peak = 0.0f;
        int crossings = 0;
        for (size_t i = 0; i < r.samples.size(); i++) {
            ASSERT_TRUE(std::isfinite(r.samples[i]));
            peak = std::max(peak, std::fabs(r.samples[i]));
            // Left channel: a link played at the wrong rate changes the pitch.
            if (i >= 2 && i % 2 == 0 && (r.samples[i - 2] < 0.0f) != (r.samples[i] < 0.0f))
                crossings++;
        }
        EXPECT_NEAR(peak, 0.5f, 0.08f);
        EXPECT_NEAR(crossings, 2.0 * hz * seconds, 2.0 * hz * seconds * 0.03);
        brixStreamClose(stream);
        stream = nullptr;
    }
}

// The analysis and the recorder read the music with a decoder of their own; on links of
// more than two channels, each sounding on one side only, it must fold them as the
// device does, or the beat detector listens to other music than the viewer hears.
TEST_F(SoundStreams, TheReaderFoldsEveryLinkAsTheDevicePlaysIt) {
    const OggLink links[] = {{2, 44100, 0.3, 441.0, 0.5f, 0, 0b10},
                             {3, 44100, 0.3, 441.0, 0.5f, 0, 0b110},
                             {6, 44100, 0.3, 441.0, 0.5f, 0, 0b011110},
                             {1, 44100, 0.3, 441.0, 0.5f, 0, 0}};
    std::string bytes = encodeOgg(links, 4);
    ASSERT_NE(open(bytes), nullptr) << brixSoundGetErrorDetail();
    Rendered heard = renderAll(stream, 4 * SOUND_RATE);
    ASSERT_TRUE(heard.ended);

    MusicReader* reader = brixReaderOpen(bytes.data(), (int)bytes.size());
    ASSERT_NE(reader, nullptr);
    long long frames = brixReaderLength(reader);
    std::vector<float> read(2 * (size_t)frames);
    brixReaderRead(reader, 0, read.data(), (int)frames);
    brixReaderClose(reader);

    ASSERT_GE(heard.samples.size(), read.size() - 2 * 1024);
    double worst = 0.0, rightWhereLeftOnly = 0.0;
    for (size_t i = 0; i + 1 < heard.samples.size() && i + 1 < read.size(); i += 2) {
        worst = std::max(worst, (double)std::fabs(heard.samples[i] - read[i]));
        worst = std::max(worst, (double)std::fabs(heard.samples[i + 1] - read[i + 1]));
        if (i / 2 < (size_t)(0.9 * SOUND_RATE))
            rightWhereLeftOnly = std::max(rightWhereLeftOnly, (double)std::fabs(read[i + 1]));
    }
    EXPECT_LT(worst, 1e-3);
    // The first three links sound on the left only; the right stays near silence.
    EXPECT_LT(rightWhereLeftOnly, 0.02);
}

TEST_F(SoundStreams, TimeCountsEachLinkAtItsOwnRate) {
    const OggLink links[] = {{2, 44100, 1.0, 441.0, 0.5f, 0}, {1, 22050, 1.0, 441.0, 0.5f, 0}};
    ASSERT_NE(open(encodeOgg(links, 2)), nullptr);
    EXPECT_EQ(brixStreamLength(stream), 44100 + 22050);
    struct Case {
        long long frame;
        double ms;
    };
    const Case cases[] = {
        {0, 0.0},        {22050, 500.0}, {44100, 1000.0}, {55125, 1500.0},
        {66150, 2000.0}, {-5, 0.0},      {70000, 2000.0}, {44101, 1000.0 + 1 / 22.05}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        EXPECT_NEAR(brixStreamMsOfFrame(stream, c.frame), c.ms, 1e-6);
        if (c.frame >= 0 && c.frame <= 66150) {
            EXPECT_EQ(brixStreamFrameOfMs(stream, c.ms), c.frame);
        }
    }
    // Whole milliseconds round up to the frame, so they read back as set.
    EXPECT_EQ(brixStreamFrameOfMs(stream, 1001.0), 44100 + 23);
    EXPECT_EQ((int)brixStreamMsOfFrame(stream, 44100 + 23), 1001);
}

TEST_F(SoundStreams, WhatCannotPlayIsNamed) {
    struct Case {
        std::vector<OggLink> links;
        const char* detail;
    };
    const Case cases[] = {
        {{{2, 44100, 0.2, 441.0, 0.5f, 1000000}}, "unsupported sample rate 1000000 Hz in link 1"},
        {{{2, 44100, 0.2, 441.0, 0.5f, 0}, {1, 44100, 0.2, 441.0, 0.5f, 2000}},
         "unsupported sample rate 2000 Hz in link 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.detail);
        EXPECT_EQ(open(encodeOgg(c.links.data(), (int)c.links.size())), nullptr);
        EXPECT_EQ(brixSoundGetError(), SOUND_ERR_FILE_FORMAT);
        EXPECT_STREQ(brixSoundGetErrorDetail(), c.detail);
    }
    // No reason to give for what is not Ogg at all.
    EXPECT_EQ(open("not an ogg stream at all"), nullptr);
    EXPECT_STREQ(brixSoundGetErrorDetail(), "");
}

TEST_F(SoundStreams, DamagedDataStopsTheStreamWhereItIs) {
    const OggLink link = {2, 44100, 6.0, 441.0, 0.5f, 0};
    std::string bytes = encodeOgg(&link, 1);
    ASSERT_FALSE(bytes.empty());
    // Garbage after the headers, in the middle of the audio: the pages there fail their
    // checksums.
    for (size_t i = bytes.size() * 6 / 10; i < bytes.size() * 6 / 10 + 400; i++)
        bytes[i] = (char)(bytes[i] ^ 0x5a);
    const long long length = 6 * 44100;
    for (int loop = 0; loop < 2; loop++) {
        SCOPED_TRACE(loop ? "looping" : "once");
        ASSERT_NE(open(bytes, loop ? MUSIC_MODE_LOOP : MUSIC_MODE_ONCE), nullptr);
        Rendered r = renderAll(stream, 2 * length);
        ASSERT_TRUE(r.ended) << "damage must end even a looping stream";
        long long at = brixStreamDamagedAt(stream);
        EXPECT_GT(at, length / 5);
        EXPECT_LT(at, length * 4 / 5);
        EXPECT_LE(r.samples.size() / 2, (size_t)at + 1024);
        brixStreamClose(stream);
        stream = nullptr;
    }
    // An intact stream is not damaged.
    ASSERT_NE(open(encodeOgg(&link, 1)), nullptr);
    EXPECT_TRUE(renderAll(stream, 2 * length).ended);
    EXPECT_EQ(brixStreamDamagedAt(stream), -1);
}

TEST_F(SoundStreams, SeeksIntoEveryLinkDecodeFromThere) {
    const OggLink links[] = {{2, 44100, 0.5, 441.0, 0.5f, 0}, {1, 22050, 0.5, 441.0, 0.5f, 0}};
    ASSERT_NE(open(encodeOgg(links, 2)), nullptr);
    const long long length = brixStreamLength(stream);
    for (long long target : {0LL, 30000LL, 22050LL, 33000LL, length - 10, length, length + 99}) {
        SCOPED_TRACE(target);
        brixStreamSetPosition(stream, target);
        Rendered r = renderAll(stream, 4 * 44100);
        ASSERT_TRUE(r.ended);
        double leftMs = brixStreamMsOfFrame(stream, length) - brixStreamMsOfFrame(stream, target);
        EXPECT_NEAR(r.samples.size() / 2.0, leftMs * 44.1, 1100.0);
        EXPECT_EQ(brixStreamDamagedAt(stream), -1);
    }
}

TEST(MusicErrors, UnsupportedStreamIsFatalWithItsReason) {
    const OggLink links[] = {{2, 44100, 0.2, 441.0, 0.5f, 0}, {1, 44100, 0.2, 441.0, 0.5f, 900}};
    std::string path = testOggFile("rate_900.ogg", encodeOgg(links, 2));
    ASSERT_FALSE(path.empty());
    EXPECT_EXIT(brixMusicStart(path.c_str(), 200.0f, 0, countMusicEnd),
                testing::ExitedWithCode(FATAL_EXIT_CODE),
                "rate_900.ogg: unsupported sample rate 900 Hz in link 2");
}

TEST(MusicErrors, DamagedMusicEndsTheShowWithAWarning) {
    const OggLink link = {2, 44100, 4.0, 441.0, 0.5f, 0};
    std::string bytes = encodeOgg(&link, 1);
    for (size_t i = bytes.size() * 7 / 10; i < bytes.size() * 7 / 10 + 300; i++)
        bytes[i] = (char)~bytes[i];
    std::string path = testOggFile("damaged.ogg", bytes);
    ASSERT_FALSE(path.empty());
    EXPECT_EXIT(
        {
            int quitBefore = musicEnds;
            brixMusicStart(path.c_str(), 200.0f, 1, countMusicEnd);
            double deadline = sysMilliseconds() + 10000.0;
            while (musicEnds == quitBefore && sysMilliseconds() < deadline)
                sysSleep(5);
            brixMusicStop();
            exit(0);
        },
        testing::ExitedWithCode(0), "damaged.ogg: damaged data at [1-3]\\.[0-9]+ s");
}
