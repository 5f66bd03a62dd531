/*
 * Tests the archive reader: names listed in the global directory are read from datafile.dat at
 * their offsets, and unlisted names are read as loose files with a warning. Missing, truncated or
 * non-regular archives end the process with exit code 1 and a message, which EXPECT_EXIT checks in
 * a child process. The fixture gives each test its own temporary working directory and installs
 * three back-to-back members into datafileDirectory and datafileEntryCount. Archive bytes come
 * from pattern(position), so a member's first byte must equal pattern(offset).
 * brixSetDatafileSearch changes where the archive is sought, and TearDown resets it to the single
 * place datafile.dat.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "resources/archive.h"

namespace {

// A directory of three members, the way the packer writes one: each starts where the one
// before it ends.
const DatafileEntry testDirectory[] = {
    {"data/first.jpg", 0, 16}, {"data/second.ogg", 16, 100}, {"data/third.jpg", 116, 1000}};

// Runs each test in a fresh directory holding a datafile.dat whose bytes follow a known
// pattern, so that every member's contents are predictable from its offset.
class ArchiveTest : public testing::Test {
  protected:
    // The directory is installed before any test code runs, and the count comes from the array's
    // size (3). The old working directory is saved so TearDown can leave the temporary one before
    // deleting it.
    void SetUp() override {
        datafileDirectory = testDirectory;
        datafileEntryCount = (int)(sizeof testDirectory / sizeof testDirectory[0]);
        // mkdtemp replaces the six X characters in tmpl in place and returns tmpl, or null on
        // failure, so dir copies the name it made.
        char tmpl[] = "/tmp/brix_archive_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        // getcwd returns its own buffer on success, so comparing the result with oldDir checks
        // that the call worked.
        ASSERT_EQ(getcwd(oldDir, sizeof oldDir), oldDir);
        ASSERT_EQ(chdir(dir.c_str()), 0);
        // The last member ends at 116 + 1000 = 1116, the length a complete archive needs for every
        // member.
        const DatafileEntry& last = datafileDirectory[datafileEntryCount - 1];
        total = last.offset + last.size;
    }
    // Resetting the search places keeps one test's brixSetDatafileSearch from reaching the next
    // test. The process must chdir out before rm -rf, because the working directory is inside dir.
    void TearDown() override {
        const char* const here[] = {"datafile.dat"};
        brixSetDatafileSearch(here, 1);
        datafileDirectory = nullptr;
        datafileEntryCount = 0;
        // dir stays empty only when SetUp stopped before mkdtemp succeeded, and then there is
        // nothing to remove.
        if (dir.empty()) return;
        ASSERT_EQ(chdir(oldDir), 0);
        std::string cmd = "rm -rf " + dir;
        ASSERT_EQ(system(cmd.c_str()), 0);
    }
    // Each byte depends only on its absolute file position, for example pattern(16) = 112 and
    // pattern(116) = 812 % 251 = 59, so a read from the wrong offset shows.
    static unsigned char pattern(size_t i) { return (unsigned char)(i * 7 % 251); }
    // Writes into the current working directory, and a length below total leaves the last member
    // short.
    void writeDatafile(size_t length) {
        FILE* f = fopen("datafile.dat", "wb");
        for (size_t i = 0; i < length; i++)
            fputc(pattern(i), f);
        fclose(f);
    }
    // Parent folders are made first with mkdir -p, with the folder quoted for the shell. An empty
    // string gives an empty file.
    static void writeFile(const char* path, const std::string& bytes) {
        std::string d(path);
        size_t slash = d.rfind('/');
        if (slash != std::string::npos) {
            std::string cmd = "mkdir -p '" + d.substr(0, slash) + "'";
            ASSERT_EQ(system(cmd.c_str()), 0);
        }
        FILE* f = fopen(path, "wb");
        fwrite(bytes.data(), 1, bytes.size(), f);
        fclose(f);
    }
    const DatafileEntry& entry(int i) { return datafileDirectory[i]; }

    std::string dir;
    char oldDir[4096];
    size_t total = 0;
};

// For every member, a load prints nothing and its first and last bytes match the archive
// positions. brixFileSize gives the directory size, and brixOpenFile returns a stream already at
// the member's offset, for example ftell 116 for data/third.jpg.
TEST_F(ArchiveTest, MemberIsReadFromItsOffsetWithoutWarning) {
    writeDatafile(total);
    for (int i = 0; i < datafileEntryCount; i++) {
        const DatafileEntry& e = entry(i);
        testing::internal::CaptureStderr();
        unsigned char* data = (unsigned char*)brixLoadFile(e.name);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data[0], pattern(e.offset)) << e.name;
        EXPECT_EQ(data[e.size - 1], pattern(e.offset + e.size - 1)) << e.name;
        free(data);
        EXPECT_EQ(brixFileSize(e.name), (int)e.size);

        FILE* f = brixOpenFile(e.name);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(ftell(f), (long)e.offset);
        EXPECT_EQ(fgetc(f), pattern(e.offset));
        fclose(f);
    }
}

// A loose file bearing a listed name is not used: with no archive present, load and open both exit
// naming datafile.dat.
TEST_F(ArchiveTest, ListedNameIgnoresLooseFileAndNeedsTheArchive) {
    const char* name = entry(0).name;
    writeFile(name, "loose");
    EXPECT_EXIT(brixLoadFile(name), testing::ExitedWithCode(1),
                "brix: error: error opening datafile.dat");
    EXPECT_EXIT(brixOpenFile(name), testing::ExitedWithCode(1), "error opening datafile.dat");
    // The size of a listed member comes from the directory alone.
    EXPECT_EQ(brixFileSize(name), (int)entry(0).size);
}

// With the archive one byte short, only the last member is incomplete. Both load and open exit 1
// with a message that names the member, not the archive.
TEST_F(ArchiveTest, TruncatedArchiveIsFatalNamingTheAsset) {
    const DatafileEntry& last = entry(datafileEntryCount - 1);
    writeDatafile(total - 1);
    std::string message = std::string("error reading file: ") + last.name;
    EXPECT_EXIT(brixLoadFile(last.name), testing::ExitedWithCode(1), message);
    EXPECT_EXIT(brixOpenFile(last.name), testing::ExitedWithCode(1), message);
}

// A name differing only in letter case, or with a backslash for its slash, does not match the
// directory. It fails as a missing loose file until one is written, then loads its 11 bytes with a
// warning.
TEST_F(ArchiveTest, NamesDifferingInCaseOrSlashAreLooseFiles) {
    writeDatafile(total);
    std::string upper = entry(0).name;
    for (char& c : upper)
        c = (char)toupper((unsigned char)c);
    std::string backslash = entry(0).name;
    // Replaces the first slash, turning data/first.jpg into data\first.jpg.
    backslash[backslash.find('/')] = '\\';
    for (const std::string& name : {upper, backslash}) {
        std::string message = "error opening file: " + name;
        // Escape the backslash for the death-test regular expression.
        std::string pattern;
        // The dot is escaped as well, so that it matches only a literal dot.
        for (char c : message) {
            if (c == '\\' || c == '.') pattern += '\\';
            pattern += c;
        }
        EXPECT_EXIT(brixLoadFile(name.c_str()), testing::ExitedWithCode(1), pattern);
        EXPECT_EXIT(brixFileSize(name.c_str()), testing::ExitedWithCode(1), pattern);

        writeFile(name.c_str(), "loose bytes");
        testing::internal::CaptureStderr();
        char* data = (char*)brixLoadFile(name.c_str());
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::string(data, 11), "loose bytes");
        free(data);
        EXPECT_NE(err.find("warning: loaded from disk: " + name), std::string::npos) << err;

        testing::internal::CaptureStderr();
        EXPECT_EQ(brixFileSize(name.c_str()), 11);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "size asks no box";
    }
}

// Even a zero-length loose file yields a non-null buffer that the caller frees, and it still
// prints the loaded-from-disk warning.
TEST_F(ArchiveTest, EmptyLooseFileGivesEmptyBuffer) {
    writeFile("data/empty.bin", "");
    testing::internal::CaptureStderr();
    void* data = brixLoadFile("data/empty.bin");
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(data, nullptr);
    free(data);
    EXPECT_EQ(brixFileSize("data/empty.bin"), 0);
    EXPECT_NE(err.find("loaded from disk: data/empty.bin"), std::string::npos);
}

// Folder b holds the pattern and c holds zeros, so a first byte of pattern(116) = 59 for the third
// member shows that b was chosen.
TEST_F(ArchiveTest, SearchTakesTheFirstPlaceThatHoldsTheArchive) {
    // Three places: a missing folder, "b" and "c" both with an archive; "b" wins.
    writeFile("b/datafile.dat", "");
    writeFile("c/datafile.dat", "");
    for (const char* folder : {"b", "c"}) {
        FILE* f = fopen((std::string(folder) + "/datafile.dat").c_str(), "wb");
        for (size_t i = 0; i < total; i++)
            fputc(folder[0] == 'b' ? pattern(i) : 0, f);
        fclose(f);
    }
    const char* const places[] = {"a/datafile.dat", "b/datafile.dat", "c/datafile.dat"};
    brixSetDatafileSearch(places, 3);
    const DatafileEntry& e = entry(datafileEntryCount - 1);
    unsigned char* data = (unsigned char*)brixLoadFile(e.name);
    EXPECT_EQ(data[0], pattern(e.offset));
    free(data);

    // Loose files are read beside that archive, not from the working directory.
    writeFile("data/beside.bin", "working directory");
    // "archive's folder" is 16 bytes, which is the length compared below.
    writeFile("b/data/beside.bin", "archive's folder");
    testing::internal::CaptureStderr();
    char* loose = (char*)brixLoadFile("data/beside.bin");
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::string(loose, 16), "archive's folder");
    free(loose);
    EXPECT_NE(err.find("loaded from disk: data/beside.bin"), std::string::npos) << err;
    EXPECT_EXIT(brixFileSize("data/only_here.bin"), testing::ExitedWithCode(1),
                "error opening file: b/data/only_here\\.bin");
}

// Every place is listed in search order with its system error text.
TEST_F(ArchiveTest, MissingArchiveNamesEveryPlaceLookedAt) {
    writeFile("data/loose.bin", "here");
    const char* const places[] = {"/nowhere/bin/datafile.dat", "/nowhere/share/datafile.dat",
                                  "datafile.dat"};
    brixSetDatafileSearch(places, 3);
    EXPECT_EXIT(brixLoadFile(entry(0).name), testing::ExitedWithCode(1),
                "error opening datafile.dat, looked for it at:\n"
                "/nowhere/bin/datafile.dat \\(No such file or directory\\)\n"
                "/nowhere/share/datafile.dat \\(No such file or directory\\)\n"
                "datafile.dat \\(No such file or directory\\)");
    // With no archive anywhere, loose files come from the working directory.
    EXPECT_EQ(brixFileSize("data/loose.bin"), 4);
}

// The failed search runs in the death test's child process, so the archive written into ok
// afterwards is what the parent's first search finds.
TEST_F(ArchiveTest, PlacesThatAreNoRegularFileAreSkippedSayingWhatTheyAre) {
    // A directory reads as an empty file and a FIFO blocks in open until a writer comes:
    // neither may be taken for the archive, nor hold up the start.
    ASSERT_EQ(system("mkdir -p dir/datafile.dat fifo dangling loop ok"), 0);
    ASSERT_EQ(system("mkfifo fifo/datafile.dat"), 0);
    // The dangling link names a file that does not exist. The loop link points to its own name
    // inside loop/, so resolving it fails with too many levels.
    ASSERT_EQ(symlink("nowhere", "dangling/datafile.dat"), 0);
    ASSERT_EQ(symlink("datafile.dat", "loop/datafile.dat"), 0);
    const char* const places[] = {"dir/datafile.dat",       "fifo/datafile.dat",
                                  "dangling/datafile.dat",  "loop/datafile.dat",
                                  "/dev/null/datafile.dat", "ok/datafile.dat"};
    brixSetDatafileSearch(places, 6);
    EXPECT_EXIT(brixLoadFile(entry(0).name), testing::ExitedWithCode(1),
                "looked for it at:\n"
                "dir/datafile.dat \\(a directory\\)\n"
                "fifo/datafile.dat \\(a FIFO \\(named pipe\\)\\)\n"
                "dangling/datafile.dat \\(No such file or directory\\)\n"
                "loop/datafile.dat \\(Too many levels of symbolic links\\)\n"
                "/dev/null/datafile.dat \\(Not a directory\\)\n"
                "ok/datafile.dat \\(No such file or directory\\)");
    // A real archive after them all is found.
    ASSERT_EQ(chdir("ok"), 0);
    writeDatafile(total);
    ASSERT_EQ(chdir(".."), 0);
    const DatafileEntry& e = entry(0);
    unsigned char* data = (unsigned char*)brixLoadFile(e.name);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data[0], pattern(e.offset));
    free(data);
}

} // namespace
