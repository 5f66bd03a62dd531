// Measures the music clock against the samples the audio device actually consumed.
// SDL's disk driver writes every buffer it plays to a file and then waits for the
// buffer's duration; polling that file's size gives when each buffer began to play, so
// the audible sample at any moment is known independently of the clock under test.
//
//   music_clock [seconds]      (default 10; needs oggenc from vorbis-tools)
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "audio/music.h"
#include "audio/stream.h"
#include "platform/platform.h"

namespace {

const int rate = SOUND_RATE;
const int frameBytes = 2 * sizeof(float); // the device's stereo float frames

bool writeToneWav(const std::string& path, double seconds) {
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return false;
    unsigned frames = (unsigned)(seconds * rate);
    unsigned dataBytes = frames * 4;
    auto u32 = [&](unsigned v) { fwrite(&v, 4, 1, f); };
    auto u16 = [&](unsigned short v) { fwrite(&v, 2, 1, f); };
    fwrite("RIFF", 1, 4, f);
    u32(36 + dataBytes);
    fwrite("WAVEfmt ", 1, 8, f);
    u32(16);
    u16(1);
    u16(2);
    u32(rate);
    u32(rate * 4);
    u16(4);
    u16(16);
    fwrite("data", 1, 4, f);
    u32(dataBytes);
    for (unsigned i = 0; i < frames; i++) {
        short v = (short)lrint(16000.0 * sin(2.0 * M_PI * 440.0 * i / rate));
        fwrite(&v, 2, 1, f);
        fwrite(&v, 2, 1, f);
    }
    return fclose(f) == 0;
}

long long fileSize(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? (long long)st.st_size : -1;
}

struct Write {
    double ms;          // when the write was seen, halfway between two polls
    double uncertainty; // half the time between those polls
    long long bytes;    // file size after the write
};
struct Reading {
    double ms;
    long long position; // stream frame the clock reported
};

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    double x = p * (double)(v.size() - 1);
    size_t i = (size_t)x;
    if (i + 1 >= v.size()) return v.back();
    return v[i] + (x - (double)i) * (v[i + 1] - v[i]);
}

double absPercentile(const std::vector<double>& v, double p) {
    std::vector<double> a;
    for (double x : v)
        a.push_back(fabs(x));
    return percentile(a, p);
}

double deviation(const std::vector<double>& v) {
    double mean = 0.0, square = 0.0;
    for (double x : v)
        mean += x;
    mean /= (double)v.size();
    for (double x : v)
        square += (x - mean) * (x - mean);
    return sqrt(square / (double)v.size());
}

} // namespace

int main(int argc, char** argv) {
    double seconds = argc > 1 ? atof(argv[1]) : 10.0;
    char dirTemplate[] = "/tmp/music_clock_XXXXXX";
    if (!mkdtemp(dirTemplate)) return 1;
    std::string dir = dirTemplate;
    std::string wav = dir + "/tone.wav", ogg = dir + "/tone.ogg", raw = dir + "/device.raw";
    if (!writeToneWav(wav, seconds + 5.0)) return 1;
    std::string encode = "oggenc -Q -o '" + ogg + "' '" + wav + "'";
    if (system(encode.c_str()) != 0) {
        fprintf(stderr, "music_clock: oggenc failed\n");
        return 1;
    }
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);

    brixMusicStart(ogg.c_str(), 200.0f, 0, nullptr);
    std::vector<Write> writes;
    std::vector<Reading> readings;
    double start = sysMilliseconds();
    long long lastBytes = -1;
    double previousPoll = start;
    int unsure = 0, slowReadings = 0;
    while (sysMilliseconds() - start < seconds * 1000.0) {
        long long bytes = fileSize(raw);
        double now = sysMilliseconds();
        if (bytes != lastBytes) {
            // One buffer can land in the file in two writes; the second completes it.
            if (!writes.empty() && now - writes.back().ms < 2.0)
                writes.back().bytes = bytes;
            else
                writes.push_back({0.5 * (now + previousPoll), 0.5 * (now - previousPoll), bytes});
            lastBytes = bytes;
        }
        previousPoll = now;
        double before = sysMilliseconds();
        long long position = brixStreamGetPosition(musicStream);
        double after = sysMilliseconds();
        // A reading interrupted by the scheduler has no single time; leave it out.
        if (after - before < 0.1)
            readings.push_back({0.5 * (before + after), position});
        else
            slowReadings++;
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    double wallMs = sysMilliseconds() - start;
    brixMusicStop();

    // Where the stream begins in the device's output: the device played silence from
    // its opening until the stream was started on it.
    std::vector<float> out;
    FILE* f = fopen(raw.c_str(), "rb");
    if (!f) return 1;
    out.resize((size_t)fileSize(raw) / sizeof(float));
    out.resize(fread(out.data(), sizeof(float), out.size(), f));
    fclose(f);
    long long offset = -1;
    for (size_t i = 0; i + 1 < out.size(); i += 2) {
        if (fabsf(out[i]) > 1e-3f) {
            offset = (long long)(i / 2);
            break;
        }
    }
    // The first sample of the 440 Hz sine is 0 and the next about 0.0076; find where
    // the sine starts by stepping back over its first, tiny samples.
    if (offset < 0) {
        fprintf(stderr, "music_clock: the device never played the stream\n");
        return 1;
    }
    offset -= 1;

    // The audible stream frame at time t: the buffer written last began playing when
    // the write appeared, and plays at the device rate until the next one.
    std::vector<double> errors;
    size_t k = 0;
    for (const Reading& r : readings) {
        while (k + 1 < writes.size() && writes[k + 1].ms <= r.ms)
            k++;
        if (k == 0 || writes[k].ms > r.ms) continue;
        // When the bench itself was descheduled, it does not know when the buffer began.
        if (writes[k].uncertainty > 1.0) {
            unsure++;
            continue;
        }
        long long end = writes[k].bytes / frameBytes;
        long long first = writes[k - 1].bytes / frameBytes;
        double played = std::min((r.ms - writes[k].ms) * rate / 1000.0, (double)(end - first));
        double audible = (double)(first - offset) + played;
        if (audible < 2048.0) continue; // the stream has not started yet
        errors.push_back(((double)r.position - audible) * 1000.0 / rate);
        if (getenv("MUSIC_CLOCK_DEBUG") && fabs(errors.back()) > 3.0)
            fprintf(stderr, "t %.3f err %.3f buffer %zu seen %.3f (+-%.3f) prev %.3f\n",
                    r.ms - start, errors.back(), k, writes[k].ms - start, writes[k].uncertainty,
                    writes[k - 1].ms - start);
    }

    std::vector<double> periods;
    for (size_t i = 2; i < writes.size(); i++)
        periods.push_back(writes[i].ms - writes[i - 1].ms);
    double bufferMs = 1024.0 * 1000.0 / rate;
    double worst = 0.0;
    int beyond = 0;
    for (double e : errors) {
        worst = std::max(worst, fabs(e));
        if (fabs(e) > 5.0) beyond++;
    }
    // On a shared machine the audio thread is now and then preempted between handing a
    // buffer over and the driver writing it; such readings are counted, not hidden.
    bool pass = !errors.empty() && beyond * 1000 <= (int)errors.size();

    printf("music_clock: %s driver, %.1f s, %zu buffers played, %zu clock readings\n", "disk",
           wallMs / 1000.0, writes.size(), errors.size());
    printf("  device buffer period: median %.3f ms (nominal %.3f), p5 %.3f, p95 %.3f\n",
           percentile(periods, 0.5), bufferMs, percentile(periods, 0.05),
           percentile(periods, 0.95));
    double playedMs = (double)(writes.back().bytes - writes[1].bytes) / frameBytes * 1000.0 / rate;
    printf("  device vs wall clock: %+.1f ms over %.1f s (what a wall-clock timer would drift)\n",
           playedMs - (writes.back().ms - writes[1].ms),
           (writes.back().ms - writes[1].ms) / 1000.0);
    printf("  clock - audible sample: median %+.3f ms, p5 %+.3f, p95 %+.3f, worst |%.3f| ms\n",
           percentile(errors, 0.5), percentile(errors, 0.05), percentile(errors, 0.95), worst);
    printf("  jitter (p95 - p5): %.3f ms, standard deviation %.3f ms\n",
           percentile(errors, 0.95) - percentile(errors, 0.05), deviation(errors));
    printf("  left out: %d readings in buffers whose start was seen late, %d interrupted\n", unsure,
           slowReadings);
    printf("  beyond 5 ms: %d of %zu readings; p99.9 of |error| %.3f ms\n", beyond, errors.size(),
           absPercentile(errors, 0.999));
    printf("  %s: within 5 ms of the audible sample (at most 0.1%% of readings beyond)\n",
           pass ? "PASS" : "FAIL");
    remove(wav.c_str());
    remove(ogg.c_str());
    remove(raw.c_str());
    rmdir(dir.c_str());
    return pass ? 0 : 2;
}
