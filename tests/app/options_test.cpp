// The command line: what each option stores, and what is refused with exit code 2.
#include <gtest/gtest.h>

#include <string>
#include <memory>
#include <vector>

#include "app/options.h"
#include "render/renderer.h"

namespace {

// Keeps the parse result, the filled options, the error text and the words they came from
// together.
struct Parsed {
    int result;
    ShowOptions options;
    std::string error;
    // The options point into the command line, as into a program's argv: it lives as long.
    std::shared_ptr<std::vector<std::string>> args;
};

Parsed parse(std::vector<std::string> words) {
    Parsed p;
    // A shared_ptr holds the words, so copies of Parsed share them and the pointers in options
    // stay valid.
    p.args = std::make_shared<std::vector<std::string>>(std::move(words));
    // The program name goes first, as argv[0] does in a real command line.
    p.args->insert(p.args->begin(), "sorven02");
    std::vector<char*> argv;
    for (std::string& a : *p.args)
        argv.push_back(&a[0]);
    char error[256];
    p.result = brixParseOptions((int)argv.size(), argv.data(), &p.options, error, sizeof error);
    p.error = error;
    return p;
}

} // namespace

// With no arguments the dialog is shown. fullScreen, aspectCode and renderer hold -1, and
// modeWidth holds 0, when no option sets them.
TEST(Options, NoneKeepTheDialogDefaults) {
    Parsed p = parse({});
    EXPECT_EQ(p.result, BRIX_OPTIONS_RUN);
    EXPECT_EQ(p.options.showDialog, 1);
    EXPECT_EQ(p.options.fullScreen, -1);
    EXPECT_EQ(p.options.modeWidth, 0);
    EXPECT_EQ(p.options.aspectCode, -1);
    EXPECT_EQ(p.options.loop, 0);
    EXPECT_EQ(p.options.fsaa, 1);
    EXPECT_EQ(p.options.stats, 0);
    EXPECT_EQ(p.options.vsync, 1);
    EXPECT_EQ(p.options.sound, 1);
    EXPECT_EQ(p.options.renderer, -1);
}

TEST(Options, RendererChoices) {
    const struct {
        const char* value;
        int choice;
    } cases[] = {{"fixed", BRIX_RENDERER_FIXED}, {"shader", BRIX_RENDERER_SHADER},
                 {"auto", BRIX_RENDERER_AUTO}};
    for (const auto& c : cases) {
        // The value may be the next word or may follow "=", as the mixed case below shows.
        Parsed p = parse({"--renderer", c.value});
        ASSERT_EQ(p.result, BRIX_OPTIONS_RUN) << p.error;
        EXPECT_EQ(p.options.renderer, c.choice) << c.value;
    }
    // Of two the last wins, and a recording takes it too.
    Parsed p = parse({"--renderer=shader", "--record", "x.mp4", "--renderer", "fixed"});
    // The last --renderer wins even with --record between the two.
    ASSERT_EQ(p.result, BRIX_OPTIONS_RUN) << p.error;
    EXPECT_EQ(p.options.renderer, BRIX_RENDERER_FIXED);
}

TEST(Options, HeldMoment) {
    // at stays -1.0 unless --at is given. Since 0 is a valid moment, -1 is the value that means
    // play.
    EXPECT_EQ(parse({}).options.at, -1.0); // plays
    const struct {
        const char* value;
        double seconds;
    } cases[] = {{"0", 0.0}, {"12.5", 12.5}, {"95", 95.0}};
    for (const auto& c : cases) {
        Parsed p = parse({"--no-dialog", "--at", c.value});
        ASSERT_EQ(p.result, BRIX_OPTIONS_RUN) << p.error;
        EXPECT_EQ(p.options.at, c.seconds) << c.value;
    }
}

TEST(Options, EachOptionSetsItsField) {
    Parsed p = parse({"--no-dialog", "--windowed", "--mode", "800x600", "--aspect=16:10", "--loop",
                      "--no-fsaa", "--stats", "--no-vsync", "--no-sound"});
    ASSERT_EQ(p.result, BRIX_OPTIONS_RUN) << p.error;
    EXPECT_EQ(p.options.showDialog, 0);
    EXPECT_EQ(p.options.fullScreen, 0);
    EXPECT_EQ(p.options.modeWidth, 800);
    EXPECT_EQ(p.options.modeHeight, 600);
    // 16:10 is stored as aspectCode 1, and 4:3 (below) as 0.
    EXPECT_EQ(p.options.aspectCode, 1);
    EXPECT_EQ(p.options.loop, 1);
    EXPECT_EQ(p.options.fsaa, 0);
    EXPECT_EQ(p.options.stats, 1);
    EXPECT_EQ(p.options.vsync, 0);
    EXPECT_EQ(p.options.sound, 0);
    // The last of two contradicting options wins.
    EXPECT_EQ(parse({"--windowed", "--fullscreen"}).options.fullScreen, 1);
    EXPECT_EQ(parse({"--aspect", "16:9", "--aspect", "4:3"}).options.aspectCode, 0);
}

TEST(Options, HelpAndVersionAreAnswered) {
    EXPECT_EQ(parse({"--help"}).result, BRIX_OPTIONS_HELP);
    EXPECT_EQ(parse({"--version"}).result, BRIX_OPTIONS_VERSION);
    // When --help follows --version, help is the answer; --version after another option is still
    // answered.
    EXPECT_EQ(parse({"--version", "--help"}).result, BRIX_OPTIONS_HELP);
    EXPECT_EQ(parse({"--loop", "--version"}).result, BRIX_OPTIONS_VERSION);
    // The one-letter forms, and only those two.
    EXPECT_EQ(parse({"-h"}).result, BRIX_OPTIONS_HELP);
    EXPECT_EQ(parse({"-v"}).result, BRIX_OPTIONS_VERSION);
    // A one-letter option takes no "=" value.
    EXPECT_EQ(parse({"-h=1"}).result, BRIX_OPTIONS_ERROR);
}

// In this table, --mode refuses leading zeros, signs, spaces, a capital X, a third number and
// sides over 16384. --at refuses negatives, nan, 1e99 and units, and takes the next word as its
// value even when it starts with dashes. A mistake after --help is still refused.
TEST(Options, MistakesAreRefusedWithTheReason) {
    struct Case {
        std::vector<std::string> args;
        const char* reason;
    } cases[] = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"-x"}, "unknown option '-x'"},
        {{"-help"}, "unknown option '-help'"},
        {{"-"}, "unknown option '-'"},
        {{"--Loop"}, "unknown option '--Loop'"}, // names are exact
        {{"--mod", "800x600"}, "unknown option '--mod'"},
        {{"show"}, "unexpected argument 'show'"},
        {{"--mode"}, "--mode needs a value (WxH)"},
        {{"--mode", "800"}, "--mode: '800' is not a size such as 800x600"},
        {{"--mode", "800x"}, "--mode: '800x' is not a size"},
        {{"--mode", "x600"}, "--mode: 'x600' is not a size"},
        {{"--mode", "0x600"}, "--mode: '0x600' is not a size"},
        {{"--mode", "800X600"}, "--mode: '800X600' is not a size"},
        {{"--mode", "-800x600"}, "--mode: '-800x600' is not a size"},
        {{"--mode", "800x600x32"}, "--mode: '800x600x32' is not a size"},
        {{"--mode", "99999x600"}, "--mode: '99999x600' is not a size"},
        {{"--mode="}, "--mode: '' is not a size"},
        {{"--mode", " 640x360"}, "--mode: ' 640x360' is not a size"},
        {{"--mode", "+640x+360"}, "--mode: '+640x+360' is not a size"},
        {{"--mode", "640x360 "}, "--mode: '640x360 ' is not a size"},
        {{"--mode", "0640x360"}, "--mode: '0640x360' is not a size"},
        {{"--aspect", "5:4"}, "--aspect: '5:4' is not one of 4:3, 16:10, 16:9"},
        {{"--aspect", "16:9 "}, "--aspect: '16:9 ' is not one of"},
        {{"--loop=1"}, "--loop takes no value"},
        {{"--renderer", "gl"}, "--renderer: 'gl' is not one of fixed, shader, auto"},
        {{"--renderer"}, "--renderer needs a value"},
        {{"--at", "-1"}, "--at: '-1' is not a number of seconds, 0 or more"},
        {{"--at", "12s"}, "--at: '12s' is not a number of seconds"},
        {{"--at="}, "--at: '' is not a number of seconds"},
        {{"--at", "nan"}, "--at: 'nan' is not a number of seconds"},
        {{"--at", "1e99"}, "--at: '1e99' is not a number of seconds"},
        {{"--at", "--record", "x.mp4"}, "--at: '--record' is not a number of seconds"},
        {{"--help", "--bogus"}, "unknown option '--bogus'"}, // a mistake is never ignored
    };
    // rfind at position 0 checks that the error starts with the reason, so a case may give only
    // the first part of a message, such as "is not a size".
    for (const Case& c : cases) {
        Parsed p = parse(c.args);
        EXPECT_EQ(p.result, BRIX_OPTIONS_ERROR) << c.args[0];
        EXPECT_EQ(p.error.rfind(c.reason, 0), 0u) << p.error;
    }
}

TEST(Options, SizesAtTheLimits) {
    int w = 0, h = 0;
    EXPECT_TRUE(brixParseSize("1x1", &w, &h));
    // w * 10000 + h checks both values in one comparison: 1x1 gives 10001.
    EXPECT_EQ(w * 10000 + h, 10001);
    // 16384 on a side is accepted and 16385 is refused.
    EXPECT_TRUE(brixParseSize("16384x16384", &w, &h));
    EXPECT_FALSE(brixParseSize("16385x600", &w, &h));
    EXPECT_FALSE(brixParseSize("", &w, &h));
}

TEST(Options, UsageListsEveryOptionOfTheTable) {
    char* text = nullptr;
    size_t size = 0;
    // open_memstream gathers the usage text in memory. text and size are valid after fclose, and
    // text is then freed with free.
    FILE* out = open_memstream(&text, &size);
    brixPrintUsage(out);
    fclose(out);
    std::string usage(text, size);
    free(text);
    EXPECT_EQ(usage.rfind("usage: sorven02 [options]", 0), 0u);
    for (int i = 0; i < recordOptionCount; i++)
        EXPECT_NE(usage.find(recordOptionTable[i].name), std::string::npos)
            << recordOptionTable[i].name;
    // find and rfind agree only when "  --aspect " appears exactly once in the text.
    EXPECT_EQ(usage.find("  --aspect "), usage.rfind("  --aspect ")) << "one --aspect for both";
    for (int i = 0; i < showOptionCount; i++)
        EXPECT_NE(usage.find(showOptionTable[i].name), std::string::npos)
            << showOptionTable[i].name;
    EXPECT_NE(usage.find("--mode WxH"), std::string::npos);
    EXPECT_NE(usage.find("--aspect 4:3|16:10|16:9"), std::string::npos);
    EXPECT_NE(usage.find("-h, --help"), std::string::npos);
    // Each key must start a line after two spaces and be followed by a space.
    for (int i = 0; i < showKeyCount; i++)
        EXPECT_NE(usage.find(std::string("\n  ") + showKeyTable[i].key + " "), std::string::npos)
            << showKeyTable[i].key;
}

TEST(Options, RecorderOptionsMakeARecordingThatSharesTheAspect) {
    // --record also takes its value after "=", and --aspect 4:3 reaches the recording as the ratio
    // 4/3.
    Parsed p = parse({"--record=x.mkv", "--size", "320x180", "--aspect", "4:3"});
    ASSERT_EQ(p.result, BRIX_OPTIONS_RUN) << p.error;
    EXPECT_EQ(p.options.recording, 1);
    EXPECT_STREQ(p.options.record.output, "x.mkv");
    EXPECT_EQ(p.options.record.width, 320);
    EXPECT_FLOAT_EQ(p.options.record.aspect, 4.0f / 3.0f);
    // Without --aspect a recording keeps its own default, its size's shape (0); the show
    // keeps 4:3.
    EXPECT_FLOAT_EQ(parse({"--record", "x.mp4"}).options.record.aspect, 0.0f);
    // --aspect on its own does not start a recording.
    EXPECT_EQ(parse({"--aspect", "16:10"}).options.recording, 0);

    struct Case {
        std::vector<std::string> args;
        const char* reason;
    } cases[] = {
        {{"--record", "x.mp4", "--windowed"}, "--windowed is for the show, not for a recording"},
        {{"--stats", "--frames", "dir"}, "--stats is for the show, not for a recording"},
        {{"--fps", "30"}, "the recording options need --record FILE or --frames DIR"},
        {{"--record"}, "--record needs a value (FILE)"},
    };
    for (const Case& c : cases) {
        Parsed bad = parse(c.args);
        EXPECT_EQ(bad.result, BRIX_OPTIONS_ERROR) << c.args[0];
        // Here the message must match exactly, unlike the prefix check in
        // MistakesAreRefusedWithTheReason.
        EXPECT_EQ(bad.error, c.reason);
    }
}
