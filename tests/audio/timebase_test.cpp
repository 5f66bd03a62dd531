// The show's time base and the sound layer's fixed texts and checks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "audio/music.h"
#include "audio/stream.h"

TEST(Timebase, MillisecondsToPatternsAndBack) {
    // At 200 bpm one pattern is 4800 ms, which is 16 beats of 300 ms. Every expected value below
    // is a multiple or fraction of that.
    musicBpm = 200.0f;
    // 9600 / 4800 = 2 patterns, and the result compares exactly.
    EXPECT_EQ(brixMusicPatterns(9600), 2.0f);
    EXPECT_EQ(brixMusicPatterns(129600), 27.0f);
    EXPECT_EQ(brixMusicPatterns(0), 0.0f);
    EXPECT_EQ(brixMusicMilliseconds(1.0f), 4800);
    EXPECT_EQ(brixMusicMilliseconds(27.0f), 129600);
    // Fractional patterns scale linearly: 3.7 * 4800 = 17760.
    EXPECT_EQ(brixMusicMilliseconds(3.7f), 17760);
    // Negative pattern counts are not clamped and give negative milliseconds.
    EXPECT_EQ(brixMusicMilliseconds(-1.0f), -4800);
    // Page Up and Page Down land on whole patterns and read back as exactly those.
    for (int p = 0; p <= 60; p++) {
        ASSERT_EQ(brixMusicMilliseconds((float)p), p * 4800) << p;
        ASSERT_EQ(brixMusicPatterns(brixMusicMilliseconds((float)p)), (float)p) << p;
    }
}

// The expected texts must match byte for byte, including the trailing space after "Not enough
// memory". Code 19 and the largest unsigned value both expect "Unknown error".
TEST(SoundLayer, ErrorTexts) {
    struct Case {
        unsigned code;
        const char* text;
    };
    const Case cases[] = {
        {0, "No errors"},
        {1, "Cannot call this command after FSOUND_Init.  Call FSOUND_Close first."},
        {3, "Error initializing output device."},
        {6, "Soundcard does not support the features needed for this soundsystem (16bit "
            "stereo output)"},
        {10, "Unknown file format"},
        {12, "Not enough memory "},
        {18, "Required Mediaplayer codec is not installed"},
        {19, "Unknown error"},
        {0xFFFFFFFFu, "Unknown error"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(brixFmodErrorText(c.code), c.text) << c.code;
}

TEST(SoundLayer, VersionCheck) {
    // The library reports a version of 3.71 or newer.
    EXPECT_GE(brixSoundVersion(), 3.71f);
    // At exactly 3.71 the check returns normally. Below it, the process exits with code 1 and
    // prints the message checked next.
    brixCheckSoundVersion(3.71f); // exactly the oldest accepted
    EXPECT_EXIT(brixCheckSoundVersion(3.70f), testing::ExitedWithCode(1),
                "FMOD: Wrong DLL version!");
}

// Only the looping mode word carries SOUND_LOOP_NORMAL. The once mode is exactly these five flags
// and nothing more.
TEST(SoundLayer, OpenModeWordsCarryTheLoopBit) {
    EXPECT_TRUE(MUSIC_MODE_LOOP & SOUND_LOOP_NORMAL);
    EXPECT_FALSE(MUSIC_MODE_ONCE & SOUND_LOOP_NORMAL);
    EXPECT_EQ(MUSIC_MODE_ONCE,
              SOUND_MPEGACCURATE | SOUND_LOADMEMORY | SOUND_16BITS | SOUND_MONO | SOUND_SIGNED);
}

// Init must return 1 before a failed open can report a format or parameter error. After close, the
// same open reports that the layer is uninitialized.
TEST(SoundLayer, StreamsThatCannotOpen) {
    ASSERT_EQ(brixSoundInit(SOUND_RATE), 1);
    static const char notOgg[] = "RIFF....WAVEfmt this is no Ogg stream at all";
    EXPECT_EQ(brixStreamOpen(notOgg, MUSIC_MODE_ONCE, sizeof notOgg), nullptr);
    EXPECT_EQ(brixSoundGetError(), SOUND_ERR_FILE_FORMAT);
    // The bare loop flag, without the open bits of MUSIC_MODE_ONCE, is reported as an invalid
    // parameter rather than a format error.
    EXPECT_EQ(brixStreamOpen(notOgg, SOUND_LOOP_NORMAL, sizeof notOgg), nullptr);
    EXPECT_EQ(brixSoundGetError(), SOUND_ERR_INVALID_PARAM);
    brixSoundClose();
    EXPECT_EQ(brixStreamOpen(notOgg, MUSIC_MODE_ONCE, sizeof notOgg), nullptr);
    EXPECT_EQ(brixSoundGetError(), SOUND_ERR_UNINITIALIZED);
}

// EXPECT_EXIT runs the block in a child process, so the setenv does not reach the other tests.
TEST(SoundLayer, NoAudioDeviceIsFatal) {
    // The music is opened before its asset is read, so the path need not exist.
    EXPECT_EXIT(
        {
            setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
            brixMusicStart("data/none.ogg", 200.0f, 0, nullptr);
        },
        testing::ExitedWithCode(1), "Error initializing output device.");
}
