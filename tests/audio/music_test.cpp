// The music layer against SDL's dummy audio device, which consumes samples in real time:
// the clock, seeking, holding, the end notification, looping and the live spectrum.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "audio/music.h"
#include "audio/stream.h"
#include "ogg_fixture.h"
#include "platform/platform.h"

namespace {

const double toneBin = 32.0; // the test tone sits on the centre of spectrum bin 32
const double toneHz = toneBin * 44100.0 / 1024.0;

class Music : public testing::Test {
  protected:
    void start(double seconds, int loop) {
        std::string path = testToneOgg(seconds, toneHz, 0.5f);
        ASSERT_FALSE(path.empty());
        heldTime = 0.0f;
        brixMusicStart(path.c_str(), 200.0f, loop, countMusicEnd);
        ASSERT_NE(musicStream, nullptr);
        startMs = sysMilliseconds();
    }
    void TearDown() override {
        heldTime = 0.0f;
        if (musicStream) brixMusicStop();
    }
    int streamMs() { return brixStreamGetTime(musicStream); }
    int lengthMs() { return (int)(brixStreamLength(musicStream) * 1000 / 44100); }

    double startMs = 0.0;
};

} // namespace

TEST_F(Music, ClockFollowsTheDeviceAndNeverGoesBack) {
    start(3.0, 0);
    EXPECT_EQ(musicChannel, 0);
    int previous = 0;
    while (sysMilliseconds() - startMs < 600.0) {
        int t = streamMs();
        ASSERT_GE(t, previous);
        previous = t;
        sysSleep(1);
    }
    // The dummy device plays in real time: the clock never runs ahead of the wall clock
    // (beyond one device buffer), and falls behind it only as far as a loaded machine
    // delays the device's thread.
    double elapsed = sysMilliseconds() - startMs;
    EXPECT_LE(streamMs(), elapsed + 30.0);
    EXPECT_GE(streamMs(), 0.5 * elapsed);
    EXPECT_FLOAT_EQ(brixMusicTime(), brixMusicPatterns(streamMs()));
}

TEST_F(Music, SeekTargetsAreClampedAndHeardFromThere) {
    start(140.0, 0);
    struct Case {
        float patterns;
        int ms;
    };
    const int end = lengthMs();
    const Case cases[] = {{2.0f, 9600}, {27.0f, 129600}, {-1.0f, 0},
                          {0.0f, 0},    {3.7f, 17760},   {1000.0f, end}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pattern " << c.patterns);
        brixMusicSeek(c.patterns);
        // At once: the target is the position, before the device has played any of it.
        EXPECT_EQ(streamMs(), c.ms);
        // Played on from the target: no further than the wall clock went (a loaded
        // machine may sleep far past 150 ms), plus one device buffer.
        double before = sysMilliseconds();
        sysSleep(150);
        int t = streamMs();
        double slept = sysMilliseconds() - before;
        EXPECT_GE(t, c.ms);
        EXPECT_LE(t, c.ms + (c.ms == end ? 0.0 : slept + 30.0));
    }
    brixMusicSeek(2.0f);
    EXPECT_EQ(brixMusicTime(), 2.0f); // 9600 ms
}

TEST_F(Music, HeldTimeReplaysTheHeldMomentWithoutWaiting) {
    start(140.0, 0);
    heldTime = 3.7f;
    double before = sysMilliseconds();
    MusicMoment held = brixMusicMoment();
    EXPECT_LT(sysMilliseconds() - before, 50.0) << "a held frame must not wait";
    EXPECT_EQ(held.patterns, 3.7f);
    // The stream went back to the held moment and plays on from it.
    int t = streamMs();
    EXPECT_GE(t, 17760);
    EXPECT_LE(t, 17760 + 60);
    // A seek while held (Page Down) lasts until the music next returns, 100 ms on.
    brixMusicSeek(10.0f);
    EXPECT_EQ(brixMusicTime(), 3.7f);
    EXPECT_GE(streamMs(), 48000);
    sysSleep(110);
    MusicMoment later = brixMusicMoment();
    EXPECT_EQ(later.patterns, 3.7f);
    t = streamMs();
    EXPECT_GE(t, 17760);
    EXPECT_LE(t, 17760 + 60);
    // Every frame of the hold analyses the same moment.
    EXPECT_EQ(later.position, held.position);
    heldTime = 0.0f;
    EXPECT_GE(brixMusicTime(), 3.7f);
    EXPECT_LT(brixMusicTime(), 3.7f + 0.1f / 4.8f);
    sysSleep(200);
    EXPECT_GT(brixMusicTime(), 3.7f);
    EXPECT_LT(brixMusicTime(), 3.7f + 0.3f / 4.8f);
}

// The frame's moment: its time is the one of its own position, read once.
TEST_F(Music, AMomentsTimeIsThatOfItsPosition) {
    start(3.0, 0);
    sysSleep(150);
    MusicMoment m = brixMusicMoment();
    EXPECT_GT(m.position, 0);
    EXPECT_EQ(m.source, (void*)musicStream);
    EXPECT_FLOAT_EQ(m.patterns,
                    brixMusicPatterns((int)(brixStreamMsOfFrame(musicStream, m.position) + 1e-9)));
}

TEST_F(Music, EndOfTheStreamNotifiesOnce) {
    start(0.5, 0);
    int quitBefore = musicEnds;
    sysSleep(300);
    EXPECT_EQ(musicEnds, quitBefore) << "notified before the end";
    double deadline = sysMilliseconds() + 1000.0;
    while (musicEnds == quitBefore && sysMilliseconds() < deadline)
        sysSleep(5);
    EXPECT_EQ(musicEnds, quitBefore + 1);
    // The last sample has been heard by then, not merely decoded.
    EXPECT_GE(sysMilliseconds() - startMs, 480.0);
    EXPECT_EQ(streamMs(), lengthMs());
    sysSleep(100);
    EXPECT_EQ(musicEnds, quitBefore + 1);
}

TEST_F(Music, SeekPastTheEndEndsTheMusic) {
    start(140.0, 0);
    int quitBefore = musicEnds;
    brixMusicSeek(100.0f); // 480 s
    double deadline = sysMilliseconds() + 500.0;
    while (musicEnds == quitBefore && sysMilliseconds() < deadline)
        sysSleep(5);
    EXPECT_EQ(musicEnds, quitBefore + 1);
    EXPECT_EQ(streamMs(), lengthMs());
}

TEST_F(Music, LoopModeStartsAgainFromZeroWithoutEnding) {
    start(0.5, 1);
    int quitBefore = musicEnds;
    int previous = 0, wrappedTo = -1;
    while (wrappedTo < 0 && sysMilliseconds() - startMs < 1500.0) {
        int t = streamMs();
        if (t < previous)
            wrappedTo = t;
        else
            previous = t;
        sysSleep(2);
    }
    ASSERT_GE(wrappedTo, 0) << "never wrapped";
    EXPECT_GT(previous, 450); // played to (nearly) the end first
    EXPECT_LT(wrappedTo, 50);
    // A seek past the end of a looping stream is its start.
    brixMusicSeek(1.0f);
    EXPECT_EQ(streamMs(), 0);
    sysSleep(200);
    EXPECT_EQ(musicEnds, quitBefore);
}

TEST_F(Music, SpectrumIsOfWhatIsHeard) {
    start(3.0, 0);
    float bins[SPECTRUM_BINS];
    // Before the device has played past the first frame (the tone's silent start), the
    // spectrum is silence; a loaded machine may already be further on.
    long long before = brixStreamGetPosition(musicStream);
    brixStreamGetSpectrum(musicStream, bins);
    if (before == 0 && brixStreamGetPosition(musicStream) == 0) {
        for (int k = 0; k < SPECTRUM_BINS; k++)
            ASSERT_EQ(bins[k], 0.0f) << "nothing heard yet";
    }
    // Once the whole window is of the tone, however long the device takes to get there.
    double deadline = sysMilliseconds() + 5000.0;
    while (brixStreamGetPosition(musicStream) < 2 * SPECTRUM_WINDOW && sysMilliseconds() < deadline)
        sysSleep(5);
    ASSERT_GE(brixStreamGetPosition(musicStream), 2 * SPECTRUM_WINDOW);
    brixStreamGetSpectrum(musicStream, bins);
    EXPECT_NEAR(bins[(int)toneBin], 0.5f, 0.03f);
    EXPECT_NEAR(bins[(int)toneBin + 1], 0.25f, 0.03f);
    EXPECT_LT(bins[100], 0.01f);
    // The tone is all in band 1 (bins 16 to 63): 0.5 + 2 x 0.25.
    brixAnalyzeSpectrum();
    EXPECT_NEAR(bandLevel[1], 1.0f, 0.06f);
    EXPECT_LT(bandLevel[0], 0.05f);
    EXPECT_LT(bandLevel[2], 0.05f);
}

TEST_F(Music, SpectrumAtAnyStreamFrameWhateverIsHeard) {
    start(3.0, 0);
    // Nothing has been heard yet; the windows are of the stream itself.
    struct Case {
        long long end;
        float tone;
    } cases[] = {{0, 0.0f}, {44100, 0.5f}, {2 * 44100, 0.5f}, {1024, 0.5f}, {4 * 44100, 0.0f}};
    for (const Case& c : cases) {
        float bins[SPECTRUM_BINS];
        brixStreamSpectrumAt(musicStream, c.end, bins);
        EXPECT_NEAR(bins[(int)toneBin], c.tone, 0.03f) << "window ending at " << c.end;
    }
}

TEST_F(Music, StartZeroesLevelsAndCounts) {
    for (int b = 0; b < BAND_COUNT; b++) {
        bandLevel[b] = 5.0f;
        beatCount[b] = 7;
    }
    start(3.0, 0);
    // Nothing is heard at the first analysis, so every band is silent and armed.
    for (int b = 0; b < BAND_COUNT; b++) {
        EXPECT_EQ(bandLevel[b], 0.0f);
        EXPECT_EQ(beatCount[b], 0);
        EXPECT_EQ(beatHeld[b], 0);
    }
    EXPECT_EQ(musicBpm, 200.0f);
}
