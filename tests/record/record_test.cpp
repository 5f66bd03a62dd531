// The recorder through the real program, headless: what ffprobe reads in its files, the
// music and pictures in them against the music itself and framegen's pictures, the same
// file twice, an interrupt and a fatal error in the middle, and the options it refuses.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "record/libav.h"
#include "record/record.h"
#include "audio/reader.h"
#include "resources/archive.h"
#include "test_paths.h"

namespace {

namespace fs = std::filesystem;

// CTest runs each case as a process of its own, side by side: each case writes into a
// folder of its own, so scratch files (the last command's output, raw decodes) never mix.
const std::string& outDir() {
    static const std::string dir = [] {
        const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
        std::string d = buildPath("test-output/record/") + (test ? test->name() : "shared");
        fs::create_directories(d);
        return d;
    }();
    return dir;
}

std::string outPath(const std::string& name) {
    return outDir() + "/" + name;
}

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<unsigned char> readRaw(const std::string& path) {
    std::string s = readText(path);
    return std::vector<unsigned char>(s.begin(), s.end());
}

struct Result {
    int code;
    std::string out, err;
};

// Runs a shell command line; its output and error output are kept.
Result run(const std::string& command) {
    std::string out = outPath("last.out"), err = outPath("last.err");
    int status = system((command + " >" + out + " 2>" + err).c_str());
    return Result{WIFEXITED(status) ? WEXITSTATUS(status) : -1, readText(out), readText(err)};
}

Result record(const std::string& options) {
    return run(std::string(SORVEN02_PATH) + " " + options);
}

// ffprobe's key=value lines for the first stream of a kind ("v" or "a") and the format.
std::map<std::string, std::string> probe(const std::string& file, const char* kind) {
    Result r = run(std::string("ffprobe -v error -count_frames -select_streams ") + kind +
                   ":0 -show_entries stream=codec_name,width,height,nb_read_frames,sample_rate,"
                   "channels,duration:format=duration -of default=nw=1 '" +
                   file + "'");
    std::map<std::string, std::string> values;
    std::istringstream lines(r.out);
    std::string line;
    bool seenDuration = false;
    while (std::getline(lines, line)) {
        size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        // The stream's duration comes first, the file's last.
        if (key == "duration") {
            key = seenDuration ? "format_duration" : "duration";
            seenDuration = true;
        }
        values[key] = value;
    }
    return values;
}

// The first stream of a kind decoded by ffmpeg: audio as 44100 Hz stereo floats, video
// as RGB bytes.
std::vector<float> decodeAudio(const std::string& file) {
    std::string raw = outPath("audio.f32");
    Result r =
        run("ffmpeg -v error -y -i '" + file + "' -map 0:a:0 -f f32le -ac 2 -ar 44100 " + raw);
    EXPECT_EQ(r.code, 0) << r.err;
    std::vector<unsigned char> bytes = readRaw(raw);
    std::vector<float> samples(bytes.size() / 4);
    memcpy(samples.data(), bytes.data(), samples.size() * 4);
    return samples;
}

std::vector<unsigned char> decodeVideo(const std::string& file) {
    std::string raw = outPath("video.rgb");
    Result r =
        run("ffmpeg -v error -y -i '" + file + "' -map 0:v:0 -f rawvideo -pix_fmt rgb24 " + raw);
    EXPECT_EQ(r.code, 0) << r.err;
    return readRaw(raw);
}

// The music itself, stereo, from a stream frame on.
std::vector<float> music(long long from, int frames) {
    static void* data = brixLoadFile("data/piisi.ogg");
    static int size = brixFileSize("data/piisi.ogg");
    MusicReader* reader = brixReaderOpen(data, size);
    std::vector<float> stereo(2 * (size_t)frames);
    if (reader) brixReaderRead(reader, from, stereo.data(), frames);
    brixReaderClose(reader);
    return stereo;
}

// Signal to error in decibels of `got` against `want` over their common length.
double snr(const std::vector<float>& got, const std::vector<float>& want) {
    double signal = 0.0, error = 0.0;
    size_t n = std::min(got.size(), want.size());
    for (size_t i = 0; i < n; i++) {
        signal += (double)want[i] * want[i];
        error += ((double)got[i] - want[i]) * ((double)got[i] - want[i]);
    }
    return 10.0 * log10(signal / (error > 0.0 ? error : 1e-30));
}

// Mean absolute difference of two RGB pictures averaged over 8x8 blocks, so that the film
// grain (drawn at a random offset every frame) and the encoding do not count.
double blockDifference(const unsigned char* a, const unsigned char* b, int width, int height) {
    double sum = 0.0;
    int blocks = 0;
    for (int by = 0; by + 8 <= height; by += 8) {
        for (int bx = 0; bx + 8 <= width; bx += 8) {
            for (int c = 0; c < 3; c++) {
                double ma = 0.0, mb = 0.0;
                for (int y = by; y < by + 8; y++)
                    for (int x = bx; x < bx + 8; x++) {
                        ma += a[((size_t)y * width + x) * 3 + c];
                        mb += b[((size_t)y * width + x) * 3 + c];
                    }
                sum += fabs(ma - mb) / 64.0;
                blocks++;
            }
        }
    }
    return sum / blocks;
}

std::vector<unsigned char> framegenPicture(const std::string& moment, const std::string& name) {
    std::string png = outPath(name);
    Result r = run(std::string(FRAMEGEN_PATH) + " --size 320x180 -o " + png + " " + moment);
    EXPECT_EQ(r.code, 0) << r.err;
    std::string raw = outPath("framegen.rgb");
    run("ffmpeg -v error -y -i " + png + " -f rawvideo -pix_fmt rgb24 " + raw);
    return readRaw(raw);
}

// Frames 0 .. n-1 of a decoded 320x180 video as PNGs, to look at.
void keepFrame(const std::vector<unsigned char>& video, int frame, const std::string& name) {
    std::string raw = outPath("keep.rgb");
    std::ofstream(raw, std::ios::binary)
        .write((const char*)video.data() + (size_t)frame * 320 * 180 * 3, 320 * 180 * 3);
    run("ffmpeg -v error -y -f rawvideo -pix_fmt rgb24 -s 320x180 -i " + raw + " " + outPath(name));
}

int probeFrames(const std::string& file) {
    return atoi(probe(file, "v")["nb_read_frames"].c_str());
}

} // namespace

TEST(Record, Mp4OfThreeSecondsFromFortyHasTheMusicAndTheScene) {
    std::string file = outPath("range.mp4");
    fs::remove(file);
    Result r = record("--record " + file + " --size 320x180 --fps 30 --from 40 --to 43");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("wrote " + file + ": 90 frames"), std::string::npos) << r.err;

    auto v = probe(file, "v");
    EXPECT_EQ(v["codec_name"], "h264");
    EXPECT_EQ(v["width"], "320");
    EXPECT_EQ(v["height"], "180");
    EXPECT_EQ(v["nb_read_frames"], "90");
    EXPECT_NEAR(atof(v["duration"].c_str()), 3.0, 1e-6);
    EXPECT_NEAR(atof(v["format_duration"].c_str()), 3.0, 0.001);
    auto a = probe(file, "a");
    EXPECT_EQ(a["codec_name"], "aac");
    EXPECT_EQ(a["sample_rate"], "44100");
    EXPECT_EQ(a["channels"], "2");
    EXPECT_NEAR(atof(a["duration"].c_str()), 3.0, 0.001);

    // The sound is the music from 40 s on, sample for sample (within what AAC keeps).
    // ffmpeg decodes the last AAC frame whole; the file's own duration above is exact.
    std::vector<float> sound = decodeAudio(file);
    EXPECT_GE(sound.size() / 2, 3u * 44100);
    EXPECT_LT(sound.size() / 2, 3u * 44100 + 1024);
    std::vector<float> want = music(40 * 44100, 3 * 44100);
    EXPECT_GT(snr(sound, want), 15.0);
    // A shift of a millisecond would already lose most of that.
    std::vector<float> late = music(40 * 44100 + 44, 3 * 44100);
    EXPECT_LT(snr(sound, late), 6.0);

    // The first frame shows what framegen shows at 40 s (8.3333 patterns), and not the
    // next middle scene.
    std::vector<unsigned char> video = decodeVideo(file);
    ASSERT_EQ(video.size(), (size_t)90 * 320 * 180 * 3);
    keepFrame(video, 0, "range_frame0.png");
    if (!FRAMEGEN_PATH[0]) GTEST_SKIP() << "no framegen in a build without content tools";
    std::vector<unsigned char> same = framegenPicture("8.3333333", "framegen_40s.png");
    std::vector<unsigned char> other = framegenPicture("8.3333333:40", "framegen_40s_n40.png");
    ASSERT_EQ(same.size(), (size_t)320 * 180 * 3);
    ASSERT_EQ(other.size(), (size_t)320 * 180 * 3);
    double toSame = blockDifference(video.data(), same.data(), 320, 180);
    double toOther = blockDifference(video.data(), other.data(), 320, 180);
    RecordProperty("difference_to_framegen", std::to_string(toSame));
    RecordProperty("difference_to_next_scene", std::to_string(toOther));
    EXPECT_LT(toSame, 6.0);
    EXPECT_GT(toOther, 3.0 * toSame);
}

TEST(Record, TwoRecordingsDecodeTheSame) {
    std::vector<unsigned char> video[2];
    std::vector<float> sound[2];
    for (int n = 0; n < 2; n++) {
        std::string file = outPath("same" + std::to_string(n) + ".mp4");
        Result r = record("--record " + file + " --size 320x180 --fps 25 --from 100 --to 101.2");
        ASSERT_EQ(r.code, 0) << r.err;
        video[n] = decodeVideo(file);
        sound[n] = decodeAudio(file);
    }
    EXPECT_EQ(video[0].size(), (size_t)30 * 320 * 180 * 3);
    EXPECT_TRUE(video[0] == video[1]) << "decoded pictures differ";
    EXPECT_FALSE(sound[0].empty());
    EXPECT_TRUE(sound[0] == sound[1]) << "decoded sound differs";
}

TEST(Record, MatroskaCarriesTheMusicsOwnVorbisPackets) {
    // The packets of the music, by their data's hash, in order.
    auto packetHashes = [](const std::string& file) {
        Result r = run("ffprobe -v error -select_streams a:0 -show_data_hash MD5 -show_entries "
                       "packet=data_hash -of csv=p=0 '" +
                       file + "'");
        std::vector<std::string> hashes;
        std::istringstream lines(r.out);
        std::string line;
        while (std::getline(lines, line))
            if (!line.empty()) hashes.push_back(line);
        return hashes;
    };
    // The music as the archive holds it.
    std::string ogg = outPath("piisi.ogg");
    {
        void* data = brixLoadFile("data/piisi.ogg");
        ASSERT_NE(data, nullptr);
        std::ofstream(ogg, std::ios::binary)
            .write((const char*)data, brixFileSize("data/piisi.ogg"));
        free(data);
    }
    std::vector<std::string> source = packetHashes(ogg);
    ASSERT_GT(source.size(), 100u);
    struct Case {
        double from, to;
    };
    for (Case c : {Case{0.0, 2.0}, Case{40.0, 41.5}}) {
        SCOPED_TRACE(testing::Message() << "from " << c.from << " to " << c.to);
        std::string file = outPath("range.mkv");
        fs::remove(file);
        std::ostringstream options;
        options << "--record " << file << " --size 160x90 --fps 24 --from " << c.from << " --to "
                << c.to;
        Result r = record(options.str());
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(probe(file, "v")["codec_name"], "h264");
        EXPECT_EQ(probeFrames(file), (int)lround((c.to - c.from) * 24));
        auto a = probe(file, "a");
        EXPECT_EQ(a["codec_name"], "vorbis");
        EXPECT_NEAR(atof(a["format_duration"].c_str()), c.to - c.from, 0.05);
        std::vector<std::string> copied = packetHashes(file);
        ASSERT_FALSE(copied.empty());
        // One unbroken run of the music's packets.
        auto at = std::find(source.begin(), source.end(), copied[0]);
        ASSERT_NE(at, source.end());
        size_t start = (size_t)(at - source.begin());
        ASSERT_LE(start + copied.size(), source.size());
        EXPECT_TRUE(std::equal(copied.begin(), copied.end(), source.begin() + (long)start));
        // Covering the range: 44100 / 1024 packets a second at the least.
        EXPECT_GT(copied.size(), (size_t)((c.to - c.from) * 40));
    }
}

TEST(Record, FramesAsNumberedPictures) {
    std::string dir = outPath("frames");
    fs::remove_all(dir);
    Result r = record("--frames " + dir + " --size 64x36 --fps 10 --from 10 --to 10.5");
    ASSERT_EQ(r.code, 0) << r.err;
    for (int i = 0; i < 6; i++) {
        char name[32];
        snprintf(name, sizeof name, "/%06d.png", i);
        std::vector<unsigned char> png = readRaw(dir + name);
        if (i == 5) {
            EXPECT_TRUE(png.empty()) << "one picture too many";
            continue;
        }
        ASSERT_GE(png.size(), 24u) << name;
        EXPECT_EQ(memcmp(png.data() + 1, "PNG", 3), 0) << name;
        auto be32 = [&](int at) {
            return png[at] << 24 | png[at + 1] << 16 | png[at + 2] << 8 | png[at + 3];
        };
        EXPECT_EQ(be32(16), 64) << name;
        EXPECT_EQ(be32(20), 36) << name;
    }
}

// A player shows a recording with square pixels, as a window is: without --aspect the
// 16:9 picture keeps its shape, with black bars above and below a size taller than 16:9
// and beside a wider one; with --aspect the named screen shape stands, as for a monitor.
// Measured on the pictures of --frames (lossless), where the bars are exact black and any
// other level is picture.
TEST(Record, ThePictureKeepsItsShapeWithBarsWhereTheSizeDiffers) {
    struct Case {
        const char* options;
        int width, height;
        int top, bottom, left, right; // the picture's rows and columns, top row 0
    } cases[] = {
        {"--size 800x360", 800, 360, 0, 359, 80, 719},
        {"--size 320x240", 320, 240, 30, 209, 0, 319},
        {"--size 320x180", 320, 180, 0, 179, 0, 319},
        {"--size 320x180 --aspect 4:3", 320, 180, 23, 157, 0, 319},
        {"--size 800x360 --aspect 16:9", 800, 360, 0, 359, 0, 799},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        std::string dir = outPath("shape");
        fs::remove_all(dir);
        Result r = record("--frames " + dir + " " + c.options + " --fps 10 --from 40 --to 40.3");
        ASSERT_EQ(r.code, 0) << r.err;
        int top = c.height, bottom = -1, left = c.width, right = -1;
        for (int i = 0; i < 3; i++) {
            char name[32];
            snprintf(name, sizeof name, "/%06d.png", i);
            std::string raw = outPath("shape.rgb");
            run("ffmpeg -v error -y -i " + dir + name + " -f rawvideo -pix_fmt rgb24 " + raw);
            std::vector<unsigned char> rgb = readRaw(raw);
            ASSERT_EQ(rgb.size(), (size_t)c.width * c.height * 3) << name;
            for (int y = 0; y < c.height; y++)
                for (int x = 0; x < c.width; x++) {
                    const unsigned char* p = &rgb[((size_t)y * c.width + x) * 3];
                    if (!(p[0] | p[1] | p[2])) continue;
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        }
        std::string shot = outPath(std::string("shape-") + std::to_string(c.width) + "x" +
                                   std::to_string(c.height) +
                                   (strstr(c.options, "--aspect") ? "-aspect" : "") + ".png");
        fs::copy_file(dir + "/000000.png", shot, fs::copy_options::overwrite_existing);
        EXPECT_EQ(top, c.top);
        EXPECT_EQ(bottom, c.bottom);
        EXPECT_EQ(left, c.left);
        EXPECT_EQ(right, c.right);
    }
}

TEST(Record, AnInterruptLeavesAFileThatPlaysToItsLastFrame) {
    std::string file = outPath("interrupted.mp4");
    std::string err = outPath("interrupted.err");
    fs::remove(file);
    fs::remove(err);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        freopen(err.c_str(), "w", stderr);
        execl(SORVEN02_PATH, SORVEN02_PATH, "--record", file.c_str(), "--size", "160x90", "--fps",
              "30", "--to", "120", (char*)nullptr);
        _exit(127);
    }
    // Once frames are being written, interrupt.
    for (int i = 0; i < 600 && readText(err).find(" of 3600 (") == std::string::npos; i++)
        usleep(100000);
    usleep(1500000);
    kill(pid, SIGINT);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 130);
    std::string text = readText(err);
    long long frames = -1;
    size_t at = text.find("interrupted: " + file + " holds the first ");
    ASSERT_NE(at, std::string::npos) << text;
    sscanf(text.c_str() + at + text.substr(at).find("first ") + 6, "%lld", &frames);
    EXPECT_GT(frames, 0);
    EXPECT_LT(frames, 3600);
    EXPECT_EQ(probeFrames(file), frames);
    EXPECT_NEAR(atof(probe(file, "a")["duration"].c_str()), frames / 30.0, 0.03);
}

TEST(Record, AFatalErrorLeavesAFileThatPlaysToItsLastFrame) {
    std::string file = outPath("fatal.mp4");
    fs::remove(file);
    Result r =
        run(std::string("LD_PRELOAD=") + GL_ERROR_AFTER_PATH + " BRIX_GL_ERROR_AFTER_READS=12 " +
            SORVEN02_PATH + " --record " + file + " --size 160x90 --fps 30 --from 20 --to 60");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("GL_OUT_OF_MEMORY"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("the recording stopped early: " + file + " holds the first 12 frames"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(probeFrames(file), 12);
    EXPECT_NEAR(atof(probe(file, "a")["duration"].c_str()), 0.4, 0.03);
}

// Without one of its libraries the program refuses to record before it builds anything,
// naming the library; here the loader finds an empty file in libavcodec's place.
TEST(Record, WithoutItsLibrariesItNamesTheMissingOneAndWritesNothing) {
    std::string libs = outPath("libs");
    fs::create_directories(libs);
    std::ofstream(libs + "/" + libavSonames[LIBAVCODEC], std::ios::trunc).close();
    const struct {
        const char* option;
        std::string target;
    } cases[] = {{"--record", outPath("unwritten.mp4")}, {"--frames", outPath("unwritten")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        fs::remove_all(c.target);
        Result r = run("LD_LIBRARY_PATH=" + libs + " " + SORVEN02_PATH + " " + c.option + " " +
                       c.target + " --size 64x36 --to 1");
        EXPECT_EQ(r.code, 1) << r.err;
        EXPECT_NE(r.err.find(libavSonames[LIBAVCODEC]), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(c.target));
    }
}

TEST(Record, BadOptionsGetTheUsageAndExitCodeTwo) {
    const char* const cases[] = {
        "--record x.avi",
        "--record",
        "--record x.mp4 --size 321x180",
        "--record x.mp4 --size 1920",
        "--record x.mp4 --size 8x8",
        "--record x.mp4 --fps 0",
        "--record x.mp4 --fps 30x",
        "--record x.mp4 --aspect 5:4",
        "--record x.mp4 --crf 52",
        "--record x.mp4 --from -1",
        "--record x.mp4 --from ten",
        "--record x.mp4 --from 10 --to 10",
        "--record x.mp4 --from 1.001 --to 1.002",
        "--record x.mp4 --size 8192x8192",
        // Numbers are plain digits: no blanks, signs, hexadecimal or exponents.
        "--record x.mp4 --size ' 640x360'",
        "--record x.mp4 --size +640x+360",
        "--record x.mp4 --fps +30",
        "--record x.mp4 --fps ' 30'",
        "--record x.mp4 --crf 0x10",
        "--record x.mp4 --from 1e1",
        "--record x.mp4 --from ' 1'",
        "--record x.mp4 --to inf",
        "--record x.mp4 --overwrite=yes",
        "--frames ''",
        "--record x.mp4 --frames dir",
        "--fps 30",
        "--record x.mp4 --speed 2",
    };
    for (const char* c : cases) {
        Result r = record(c);
        EXPECT_EQ(r.code, 2) << c;
        EXPECT_NE(r.err.find("usage: sorven02"), std::string::npos) << c;
        EXPECT_FALSE(fs::exists("x.mp4")) << c;
    }
}

TEST(Record, HelpListsEveryOption) {
    Result r = record("--help");
    EXPECT_EQ(r.code, 0);
    for (int i = 0; i < recordOptionCount; i++)
        EXPECT_NE(r.out.find(recordOptionTable[i].name), std::string::npos)
            << recordOptionTable[i].name;
    EXPECT_NE(r.out.find("--help"), std::string::npos);
}

namespace {

// "holds the first N frames" (or pictures) in a closing message; -1 when not claimed.
long long claimedFrames(const std::string& text) {
    size_t at = text.find("holds the first ");
    if (at == std::string::npos) return -1;
    return atoll(text.c_str() + at + strlen("holds the first "));
}

// Every frame a file is said to hold is decoded, whole: ffprobe decodes the video and
// lists each picture's time, which must hold frames 0 to frames - 1 without a gap (a file
// cut in decoding order may hold a later picture or two past the gap); ffmpeg decodes the
// whole file without an error.
void expectPlaysTo(const std::string& file, long long frames, int fps) {
    Result r = run("ffprobe -v error -select_streams v:0 -show_entries frame=pts_time -of "
                   "csv=p=0 '" +
                   file + "'");
    std::vector<char> seen;
    std::istringstream lines(r.out);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.empty()) continue;
        long long i = llround(atof(line.c_str()) * fps);
        if (i < 0 || i > 100000) continue;
        if ((size_t)i >= seen.size()) seen.resize((size_t)i + 1, 0);
        seen[(size_t)i] = 1;
    }
    long long whole = 0;
    while (whole < (long long)seen.size() && seen[(size_t)whole])
        whole++;
    EXPECT_EQ(whole, frames) << file;
    r = run("ffmpeg -v error -y -i '" + file + "' -map 0 -f null -");
    EXPECT_EQ(r.code, 0) << r.err;
}

// A small file system that fills up: a tmpfs where this process may mount one. Empty
// when it cannot (the cases that need it are skipped).
struct SmallDisk {
    std::string dir;
    explicit SmallDisk(const std::string& at, const char* size) {
        fs::create_directories(at);
        if (run("mount -t tmpfs -o size=" + std::string(size) + " tmpfs '" + at + "'").code == 0)
            dir = at;
    }
    ~SmallDisk() {
        if (!dir.empty()) run("umount '" + dir + "'");
    }
};

} // namespace

// Each way a recording can end badly ends with a message that says what the output holds,
// and the exit code that goes with it; whatever it says plays, plays to the frame named.
TEST(Record, EveryEndSaysTruthfullyWhatTheOutputHolds) {
    const std::string program = SORVEN02_PATH;
    SmallDisk disk(outPath("small"), "512k");
    for (const char* name : {"full.mkv", "full.mp4"}) {
        fs::remove(outPath(name));
        fs::create_symlink("/dev/full", outPath(name));
    }
    struct Case {
        const char* name;
        std::string command; // {P}: the program
        std::string output;  // the file or folder written
        bool needsDisk;
        int code;
        const char* says;
        enum { PLAYS, GONE, LEFT, UNTOUCHED } outcome;
    };
    const std::string range = " --size 160x90 --fps 10 --from 40 --to 90";
    const std::string small = disk.dir;
    const Case cases[] = {
        // A closed stderr: the recording goes on to a whole file (SIGPIPE ignored).
        {"stderr closed",
         "( {P} --record " + outPath("pipe.mp4") + range + " 2>&1 >/dev/null; echo $? >" +
             outPath("pipe.code") + " ) | head -c 1",
         outPath("pipe.mp4"), false, 0, "", Case::PLAYS},
        {"full disk, mkv", "{P} --record " + small + "/cut.mkv" + range, small + "/cut.mkv", true,
         1, "and plays up to there", Case::PLAYS},
        {"full disk, mp4", "{P} --record " + small + "/cut.mp4" + range, small + "/cut.mp4", true,
         1, "so it was removed", Case::GONE},
        {"full disk, pictures",
         "{P} --frames " + small +
             "/pictures --size 320x180 --fps 10 "
             "--from 40 --to 90",
         small + "/pictures", true, 1, "No space left on device", Case::PLAYS},
        {"/dev/full, mkv", "{P} --record " + outPath("full.mkv") + range, outPath("full.mkv"),
         false, 1, "and it was left as it is", Case::LEFT},
        {"/dev/full, mp4", "{P} --record " + outPath("full.mp4") + range, outPath("full.mp4"),
         false, 1, "No space left on device", Case::LEFT},
        {"empty range", "{P} --record " + outPath("empty.mp4") + " --from 1.001 --to 1.002",
         outPath("empty.mp4"), false, 2, "nothing to record", Case::UNTOUCHED},
        {"past the music", "{P} --record " + outPath("late.mp4") + " --from 1000",
         outPath("late.mp4"), false, 2, "no frame of the music", Case::UNTOUCHED},
        {"no such folder", "{P} --record /nonexistent-folder/a.mp4 --to 1",
         "/nonexistent-folder/a.mp4", false, 1,
         "sorven02: /nonexistent-folder/a.mp4: No such file or directory\n", Case::UNTOUCHED},
        {"empty frames folder name", "{P} --frames '' --to 1", "", false, 2, "--frames",
         Case::UNTOUCHED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsDisk && small.empty()) {
            printf("skipped '%s': no tmpfs can be mounted here\n", c.name);
            continue;
        }
        if (!c.output.empty() && !fs::is_symlink(c.output)) fs::remove_all(c.output);
        // Each case fills the small disk anew.
        if (c.needsDisk)
            for (const auto& e : fs::directory_iterator(small))
                fs::remove_all(e.path());
        std::string command = c.command;
        command.replace(command.find("{P}"), 3, program);
        Result r = run(command);
        if (c.name == std::string("stderr closed"))
            r.code = atoi(readText(outPath("pipe.code")).c_str());
        EXPECT_EQ(r.code, c.code) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        long long claimed = claimedFrames(r.err);
        switch (c.outcome) {
        case Case::PLAYS:
            if (fs::is_directory(c.output)) {
                // Pictures: the ones named are whole PNGs, and nothing else is left.
                ASSERT_GT(claimed, 0) << r.err;
                long long n = 0;
                for (const auto& e : fs::directory_iterator(c.output)) {
                    EXPECT_EQ(e.path().extension(), ".png") << e.path();
                    n++;
                }
                EXPECT_EQ(n, claimed);
                for (long long i = 0; i < claimed; i++) {
                    char name[32];
                    snprintf(name, sizeof name, "/%06lld.png", i);
                    Result d = run("ffmpeg -v error -y -i '" + c.output + name +
                                   "' -f rawvideo -pix_fmt rgb24 " + outPath("picture.rgb"));
                    EXPECT_EQ(d.code, 0) << name << d.err;
                    EXPECT_EQ(fs::file_size(outPath("picture.rgb")), 320u * 180 * 3) << name;
                }
            } else {
                long long frames = c.code == 0 ? 500 : claimed;
                ASSERT_GT(frames, 0) << r.err;
                EXPECT_LT(frames, c.code == 0 ? 501 : 500);
                expectPlaysTo(c.output, frames, 10);
            }
            break;
        case Case::GONE:
            EXPECT_EQ(claimed, -1) << r.err;
            EXPECT_FALSE(fs::exists(c.output));
            break;
        case Case::LEFT:
            EXPECT_EQ(claimed, -1) << r.err;
            EXPECT_EQ(r.err.find("plays up to there"), std::string::npos) << r.err;
            break;
        case Case::UNTOUCHED:
            EXPECT_EQ(r.err.find("frame 1 of"), std::string::npos) << "rendered: " << r.err;
            if (c.output.empty()) break;
            EXPECT_FALSE(fs::exists(c.output));
            // The path is named once.
            if (r.err.find(c.output) != std::string::npos) {
                EXPECT_EQ(r.err.find(c.output, r.err.find(c.output) + 1), std::string::npos)
                    << r.err;
            }
            break;
        }
    }
}

// A folder that holds pictures of an earlier recording is not written into unless told to;
// with --overwrite the old pictures go, those past the new recording's end too.
TEST(Record, AFramesFolderInUseIsRefusedUnlessOverwritten) {
    std::string dir = outPath("reused");
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir + "/000000.png") << "old";
    std::ofstream(dir + "/000099.png") << "old";
    std::ofstream(dir + "/notes.txt") << "mine";
    const std::string options = " --size 64x36 --fps 10 --from 10 --to 10.5";
    Result r = record("--frames " + dir + options);
    EXPECT_EQ(r.code, 2) << r.err;
    EXPECT_NE(r.err.find("--overwrite"), std::string::npos) << r.err;
    EXPECT_EQ(readText(dir + "/000000.png"), "old");

    r = record("--frames " + dir + options + " --overwrite");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_FALSE(fs::exists(dir + "/000099.png"));
    EXPECT_FALSE(fs::exists(dir + "/000005.png"));
    EXPECT_TRUE(fs::exists(dir + "/000004.png"));
    EXPECT_NE(readText(dir + "/000000.png"), "old");
    EXPECT_EQ(readText(dir + "/notes.txt"), "mine");
}

// Ctrl-C while the show's content is being built: nothing is written, and that is said.
TEST(Record, AnInterruptBeforeTheFirstFrameWritesNothing) {
    std::string file = outPath("early.mp4");
    std::string err = outPath("early.err");
    fs::remove(file);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        freopen(err.c_str(), "w", stderr);
        execl(SORVEN02_PATH, SORVEN02_PATH, "--record", file.c_str(), "--size", "160x90", "--to",
              "5", (char*)nullptr);
        _exit(127);
    }
    // Once the program catches SIGINT (before that a Ctrl-C ends it with nothing opened),
    // which is before it builds the show's content.
    auto catchesInterrupts = [&] {
        std::string status = readText("/proc/" + std::to_string(pid) + "/status");
        size_t at = status.find("SigCgt:");
        return at != std::string::npos &&
               (strtoull(status.c_str() + at + 7, nullptr, 16) & (1ull << (SIGINT - 1)));
    };
    for (int i = 0; i < 1000 && !catchesInterrupts(); i++)
        usleep(10000);
    kill(pid, SIGINT);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 130);
    std::string text = readText(err);
    EXPECT_NE(text.find("interrupted before the first frame: nothing written"), std::string::npos)
        << text;
    EXPECT_EQ(text.find("wrote "), std::string::npos) << text;
    EXPECT_FALSE(fs::exists(file));
}
