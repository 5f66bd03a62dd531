// The recorder's libraries, loaded at run time: every function found in the libraries the
// recorder was built against, and a clear refusal naming the library when one is missing,
// is no library, or lacks a function.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "record/libav.h"
#include "test_paths.h"

namespace {

bool isLoaded(const char* soname) {
    void* library = dlopen(soname, RTLD_NOW | RTLD_NOLOAD);
    if (library) dlclose(library);
    return library != nullptr;
}

} // namespace

TEST(Libav, EveryFunctionIsFoundInTheLibrariesTheRecorderWasBuiltAgainst) {
    const std::regex versioned("lib(avutil|swscale|avcodec|avformat)\\.so\\.[0-9]+");
    const char* const expected[] = {"libavutil", "libswscale", "libavcodec", "libavformat"};
    for (int i = 0; i < LIBAV_LIBRARY_COUNT; i++) {
        EXPECT_TRUE(std::regex_match(libavSonames[i], versioned)) << libavSonames[i];
        EXPECT_EQ(strncmp(libavSonames[i], expected[i], strlen(expected[i])), 0) << libavSonames[i];
    }

    Libav api;
    memset(&api, 0, sizeof api);
    std::string error;
    ASSERT_EQ(libavOpen(libavSonames, &api, &error), 1) << error;
    // A member the loader forgot to bind would stay null and crash the first recording
    // that reaches it.
    void* slots[sizeof api / sizeof(void*)];
    static_assert(sizeof slots == sizeof api, "the table holds function pointers only");
    memcpy(slots, &api, sizeof api);
    for (size_t i = 0; i < sizeof slots / sizeof slots[0]; i++)
        EXPECT_NE(slots[i], nullptr) << "function " << i << " of the table is not bound";
    EXPECT_EQ(api.av_rescale_q(3, AVRational{1, 2}, AVRational{1, 4}), 6);
}

TEST(Libav, AFailedLoadNamesTheLibraryAndKeepsNothingLoaded) {
    namespace fs = std::filesystem;
    std::string dir = buildPath("test-output/libav");
    fs::create_directories(dir);
    // A file in the library's place that is no library at all.
    std::string empty = dir + "/" + libavSonames[LIBAVCODEC];
    std::ofstream(empty, std::ios::trunc).close();
    // A library this process loaded before (an earlier test in the same run) stays.
    bool loadedBefore[LIBAV_LIBRARY_COUNT];
    for (int i = 0; i < LIBAV_LIBRARY_COUNT; i++)
        loadedBefore[i] = isLoaded(libavSonames[i]);

    struct Case {
        const char* what;
        LibavLibrary which;
        std::string name;     // given for that library
        std::string expected; // in the error
    };
    const Case cases[] = {
        {"missing", LIBAVCODEC, "libavcodec.so.0-not-here", "libavcodec.so.0-not-here"},
        {"no library", LIBAVCODEC, empty, empty},
        {"without the functions", LIBAVFORMAT, libavSonames[LIBAVUTIL],
         std::string(libavSonames[LIBAVUTIL]) + " has no function av"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const char* names[LIBAV_LIBRARY_COUNT];
        for (int i = 0; i < LIBAV_LIBRARY_COUNT; i++)
            names[i] = libavSonames[i];
        names[c.which] = c.name.c_str();
        Libav api;
        memset(&api, 0, sizeof api);
        std::string error;
        EXPECT_EQ(libavOpen(names, &api, &error), 0);
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
        EXPECT_EQ(api.avcodec_open2, nullptr) << "a failed load filled the table";
        for (int i = 0; i < LIBAV_LIBRARY_COUNT; i++)
            EXPECT_TRUE(loadedBefore[i] || !isLoaded(libavSonames[i]))
                << libavSonames[i] << " stayed loaded";
    }
}
