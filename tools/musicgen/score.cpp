#include "score.h"

#include "dsp.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace music {

namespace {

// One chord per bar: the bass root and the pad voicing around middle C.
struct Chord {
    int root;
    int voicing[3];
};
const Chord chordAm{45, {57, 60, 64}};
const Chord chordF{41, {57, 60, 65}};
const Chord chordC{48, {55, 60, 64}};
const Chord chordG{43, {55, 59, 62}};
const Chord chordDm{38, {57, 62, 65}};
const Chord chordE{40, {56, 59, 64}};
const Chord chordEm{40, {55, 59, 64}};

// i-VI-III-VII carries the verses, iv-i-VI-V turns them around through the major
// dominant, VI-VII-v-i opens up the breakdown. The second theme (patterns 16 to 24)
// moves to VI-III-VII-i and answers itself with VI-III-iv-V. Every second pattern of the
// first part takes a variant that ends on the dominant, so no pattern repeats the last.
const Chord* const progA[4] = {&chordAm, &chordF, &chordC, &chordG};
const Chord* const progA2[4] = {&chordAm, &chordF, &chordDm, &chordE};
const Chord* const progB[4] = {&chordDm, &chordAm, &chordF, &chordE};
const Chord* const progB2[4] = {&chordDm, &chordG, &chordC, &chordE};
const Chord* const progC[4] = {&chordF, &chordG, &chordEm, &chordAm};
const Chord* const progD[4] = {&chordF, &chordC, &chordG, &chordAm};
const Chord* const progD2[4] = {&chordF, &chordC, &chordDm, &chordE};

// Melodies, one pattern each, as "note:steps" tokens ('-' rests), written over the
// progression they belong to.
const char* const melodyA = "E5:3 D5:1 C5:2 A4:2 C5:2 E5:2 A5:4 "
                            "G5:2 F5:2 E5:2 C5:2 A4:4 -:4 "
                            "E5:3 D5:1 C5:2 G4:2 C5:2 E5:2 G5:4 "
                            "B4:2 D5:2 G5:2 F5:2 E5:2 D5:2 B4:4";
const char* const melodyA2 = "A5:2 G5:2 E5:2 C5:2 D5:2 E5:2 C5:2 A4:2 "
                             "F5:4 E5:2 C5:2 A4:4 C5:4 "
                             "G5:2 E5:2 C5:2 E5:2 G5:2 C6:2 B5:2 G5:2 "
                             "D6:4 B5:2 G5:2 A5:2 B5:2 D5:4";
const char* const melodyB = "A5:4 F5:2 D5:2 E5:2 F5:2 A5:4 "
                            "G5:2 E5:2 C5:4 E5:2 A5:2 -:4 "
                            "A5:2 C6:2 A5:2 F5:2 G5:3 F5:1 E5:2 C5:2 "
                            "B4:4 E5:2 G#5:2 B5:4 G#5:2 E5:2";
const char* const melodyB2 = "D5:2 F5:2 A5:2 D6:2 C6:2 A5:2 F5:2 A5:2 "
                             "E6:4 C6:2 A5:2 E5:4 -:4 "
                             "F5:2 A5:2 C6:2 A5:2 G5:2 F5:2 E5:2 F5:2 "
                             "G#5:4 B5:4 E6:6 -:2";
const char* const melodyC = "A5:6 G5:2 F5:4 C5:4 "
                            "B4:6 D5:2 G5:8 "
                            "G5:6 E5:2 B4:4 E5:4 "
                            "C5:4 E5:4 A5:8";
// The second theme: wider leaps and longer notes over progD (D1, D3) and progD2 (D2, D4).
const char* const melodyD1 = "C6:4 A5:2 F5:2 A5:4 C6:2 D6:2 "
                             "E6:4 C6:2 G5:2 E5:4 G5:4 "
                             "D6:6 B5:2 G5:4 D5:4 "
                             "E5:2 A5:2 C6:2 E6:2 D6:4 C6:4";
const char* const melodyD2 = "A5:2 C6:2 F6:4 E6:2 C6:2 A5:4 "
                             "G5:2 C6:2 E6:4 D6:2 C6:2 G5:4 "
                             "F5:2 A5:2 D6:4 C6:2 A5:2 F5:4 "
                             "G#5:4 B5:4 E6:4 -:4";
const char* const melodyD3 = "F5:1 A5:1 C6:2 -:2 C6:2 A5:2 C6:2 F6:4 "
                             "E6:3 D6:1 C6:2 G5:2 E5:2 G5:2 C6:4 "
                             "B5:3 A5:1 G5:2 D5:2 B4:2 D5:2 G5:4 "
                             "A5:2 C6:2 E6:4 C6:4 A5:4";
const char* const melodyD4 = "C6:4 A5:2 C6:2 F6:4 C6:4 "
                             "E6:4 C6:2 E6:2 G5:4 C6:4 "
                             "D6:4 A5:2 F5:2 D6:4 A5:4 "
                             "B5:4 G#5:4 E5:8";

// The bed of air under the shakers; the patterns with open hats in their plan lift it.
constexpr float airVel = 0.22f;

// What plays in one pattern.
struct Plan {
    char prog;      // 'A', 'a' (A's variant), 'B', 'b', 'C', 'D' or 'd'
    int kick;       // 0 none, 1 half time, 2 every beat, 3 every beat but the last bar,
                    // 4 two-step, 5 busier two-step
    float kickVel;  // the build hits a little softer, so the drop into the main part lands
    int clap;       // 0 none, 1 on beat 4 of every bar, 2 on beats 2 and 4
    bool ghostClap; // one more clap before the last downbeat
    int hats;       // shakers: 0 none, 1 eighths, 2 sixteenths (with a bed of air)
    bool openHats;  // a fuller bed of air
    int bass;       // 0 none, 1 held roots, 2 off-beat eighths, 3 octave eighths, 4 stepping,
                    // 5 stepping with octave pushes
    float padVel, padBright;
    const char* lead; // melody or null
    float leadVel, leadBright;
    bool leadDouble; // add the octave below
    int arp;         // 0 none, else the figure
    float arpVel, arpBright;
    bool crash;
    int fill;  // 0 none, 1 snare fill on the last beat, 2 snare roll build-up, 3 two-hit
               // pickup, 4 offbeat pickup
    int sweep; // 0 none, 1 rising over this pattern, 2 falling
};

// A held organ chord two octaves above the pad, in the low mids: band 1 turns the heads'
// light towards the camera in the opening and the closing (at 1 it comes from the front),
// while the held bass under it keeps band 0 near 1 between the kicks, so the light neither
// drops below the face nor flickers with an eighth-note bass. Over the logo and the
// credits it stays lower, so the light grazes the head from the side and the text over
// it reads. Where the camera stands back at the edge of the fog (pattern 1, and 28 to 30
// in the closing as it backs away) it is loud enough to bring band 1 to 0.6 or 0.7 and
// the light round to the face the camera sees; at 1.3 band 1 stays near 0.35 and the head
// sinks into black there. The intro's pattern 1 stays a little quieter than the closing's,
// so that the intro still sits below the main part.
// clang-format off
const float lowMidLift[31] = {
    1.3f, 2.4f, 0.6f, 0.6f, 0.6f, 0.6f, 0.8f, 0.8f, // opening: logo 2-4, credits 4-6
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    1.0f, 3.0f, 3.0f, 2.5f,                         // closing
};
// clang-format on

// clang-format off
const Plan plans[31] = {
   //prog kick kickV  clap ghost  hats open   bass padV   padB   lead      leadV  leadB  dbl    arp arpV   arpB   crash  fill sweep
    {'A', 0,   0.0f,  0,   false, 0,   false, 1,   0.55f, 0.05f, nullptr,  0.0f,  0.0f,  false, 1,  0.45f, 0.10f, false, 0,   0}, // 0 intro
    {'A', 0,   0.0f,  0,   false, 0,   false, 1,   0.75f, 0.15f, nullptr,  0.0f,  0.0f,  false, 2,  0.60f, 0.20f, false, 0,   0},
    {'A', 1,   1.00f, 1,   false, 1,   false, 1,   0.80f, 0.20f, nullptr,  0.0f,  0.0f,  false, 1,  0.70f, 0.30f, true,  0,   0}, // 2 logo
    {'A', 1,   1.00f, 1,   false, 1,   false, 1,   0.80f, 0.25f, nullptr,  0.0f,  0.0f,  false, 3,  0.75f, 0.40f, false, 0,   0},
    {'A', 1,   1.00f, 1,   false, 2,   false, 1,   0.80f, 0.30f, nullptr,  0.0f,  0.0f,  false, 2,  0.75f, 0.50f, true,  0,   0}, // 4 credits
    {'a', 1,   1.00f, 1,   false, 2,   false, 1,   0.80f, 0.30f, nullptr,  0.0f,  0.0f,  false, 4,  0.80f, 0.55f, false, 0,   0},
    {'B', 1,   1.00f, 1,   false, 2,   false, 2,   0.85f, 0.35f, nullptr,  0.0f,  0.0f,  false, 2,  0.80f, 0.65f, false, 0,   1}, // 6 build
    {'B', 3,   0.95f, 1,   false, 2,   false, 2,   0.85f, 0.40f, nullptr,  0.0f,  0.0f,  false, 2,  0.80f, 0.75f, false, 2,   1},
    {'A', 4,   1.00f, 2,   false, 2,   false, 4,   0.70f, 0.30f, nullptr,  0.0f,  0.0f,  false, 3,  0.70f, 0.60f, true,  3,   0}, // 8 main
    {'a', 5,   1.00f, 2,   false, 2,   true,  5,   0.70f, 0.30f, nullptr,  0.0f,  0.0f,  false, 2,  0.75f, 0.65f, false, 1,   0},
    {'B', 4,   1.00f, 2,   false, 2,   false, 4,   0.70f, 0.35f, nullptr,  0.0f,  0.0f,  false, 4,  0.75f, 0.70f, false, 3,   0},
    {'b', 5,   1.00f, 2,   false, 2,   true,  5,   0.70f, 0.35f, nullptr,  0.0f,  0.0f,  false, 1,  0.75f, 0.70f, false, 1,   0},
    {'A', 4,   1.00f, 2,   false, 2,   true,  4,   0.65f, 0.35f, melodyA,  0.80f, 0.55f, false, 0,  0.0f,  0.0f,  true,  3,   0}, // 12 lead
    {'A', 5,   1.00f, 2,   false, 1,   false, 5,   0.65f, 0.35f, melodyA2, 0.80f, 0.60f, false, 3,  0.45f, 0.50f, false, 4,   0},
    {'B', 4,   1.00f, 2,   false, 2,   true,  4,   0.65f, 0.35f, melodyB,  0.80f, 0.60f, false, 0,  0.0f,  0.0f,  false, 3,   0},
    {'B', 5,   1.00f, 2,   true,  2,   false, 5,   0.65f, 0.35f, melodyB2, 0.80f, 0.65f, false, 4,  0.45f, 0.55f, false, 1,   0},
    {'D', 0,   1.00f, 2,   false, 1,   false, 1,   0.95f, 0.55f, melodyD1, 0.75f, 0.45f, false, 1,  0.60f, 0.50f, true,  3,   0}, // 16 second theme
    {'d', 1,   1.00f, 2,   false, 1,   false, 1,   0.95f, 0.60f, melodyD2, 0.85f, 0.60f, false, 2,  0.70f, 0.70f, false, 2,   1},
    {'D', 5,   1.00f, 2,   false, 2,   true,  3,   0.60f, 0.35f, melodyD1, 0.70f, 0.55f, false, 4,  0.65f, 0.70f, true,  3,   0}, // 18 drop
    {'d', 4,   1.00f, 2,   true,  2,   true,  5,   0.60f, 0.35f, melodyD2, 0.70f, 0.55f, false, 2,  0.70f, 0.75f, false, 1,   0},
    {'D', 5,   1.00f, 2,   false, 2,   false, 3,   0.60f, 0.40f, melodyD3, 0.75f, 0.60f, false, 4,  0.70f, 0.80f, false, 3,   0},
    {'d', 4,   1.00f, 2,   true,  2,   true,  4,   0.60f, 0.40f, melodyD4, 0.75f, 0.60f, false, 1,  0.70f, 0.80f, false, 1,   0},
    {'D', 5,   1.00f, 2,   false, 2,   true,  4,   0.65f, 0.40f, melodyD1, 0.85f, 0.70f, true,  3,  0.50f, 0.60f, true,  3,   0}, // 22 climax
    {'d', 5,   1.00f, 2,   true,  2,   false, 5,   0.65f, 0.40f, melodyD2, 0.85f, 0.75f, true,  2,  0.50f, 0.60f, false, 4,   0},
    {'D', 5,   1.00f, 2,   false, 2,   true,  3,   0.65f, 0.45f, melodyD3, 0.85f, 0.75f, true,  4,  0.50f, 0.65f, false, 3,   0},
    {'B', 4,   1.00f, 2,   true,  2,   true,  3,   0.65f, 0.45f, melodyB2, 0.85f, 0.80f, true,  3,  0.50f, 0.65f, false, 1,   0},
    {'C', 4,   1.00f, 2,   false, 2,   false, 1,   0.85f, 0.50f, melodyC,  0.80f, 0.55f, false, 1,  0.60f, 0.60f, false, 0,   0}, // 26 turn
    {'A', 1,   1.00f, 1,   false, 2,   false, 1,   0.75f, 0.35f, melodyA,  0.60f, 0.40f, false, 2,  0.60f, 0.50f, true,  0,   2}, // 27 closing
    {'A', 1,   1.00f, 1,   false, 1,   false, 1,   0.75f, 0.30f, melodyA2, 0.50f, 0.30f, false, 3,  0.55f, 0.40f, false, 0,   0},
    {'A', 0,   0.0f,  0,   false, 0,   false, 1,   0.75f, 0.25f, nullptr,  0.0f,  0.0f,  false, 1,  0.50f, 0.30f, false, 0,   0},
    {'A', 0,   0.0f,  0,   false, 0,   false, 1,   0.70f, 0.20f, nullptr,  0.0f,  0.0f,  false, 2,  0.40f, 0.20f, false, 0,   0},
};
// clang-format on

const Chord* const* progression(char p) {
    switch (p) {
    case 'a':
        return progA2;
    case 'B':
        return progB;
    case 'b':
        return progB2;
    case 'C':
        return progC;
    case 'D':
        return progD;
    case 'd':
        return progD2;
    default:
        return progA;
    }
}

int parseNote(const char* s) {
    static const int pcs[7] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G
    int pc = pcs[s[0] - 'A'];
    int i = 1;
    if (s[i] == '#')
        pc++, i++;
    else if (s[i] == 'b')
        pc--, i++;
    return (atoi(s + i) + 1) * 12 + pc;
}

struct Composer {
    Score score;
    XorShift32 rng{0x5eed1234u};

    // A little human timing and dynamics, drawn from the fixed seed.
    float humanVel(float v, float spread) { return v * (1.0f - spread * rngUnit(rng)); }

    void add(Instrument inst, double step, double len, int note, float vel, float bright = 0.0f,
             float pan = 0.0f, float tone = 0.0f) {
        score.events.push_back({inst, step, len, note, vel, bright, pan, tone});
    }

    void melody(const char* text, double base, float vel, float bright, bool dbl) {
        double at = base;
        char tok[16];
        const char* p = text;
        int n = 0;
        while (sscanf(p, "%15s%n", tok, &n) == 1) {
            p += n;
            char* colon = strchr(tok, ':');
            double len = atof(colon + 1);
            *colon = 0;
            if (tok[0] != '-') {
                int note = parseNote(tok);
                // Slightly detached: the pluck envelope speaks better than a legato line.
                double hold = len - 0.4;
                float v = humanVel(vel, 0.12f);
                add(instLead, at, hold, note, v, bright);
                if (dbl) add(instLead, at, hold, note - 12, v * 0.55f, bright * 0.8f);
            }
            at += len;
        }
    }

    void pattern(int p, const Plan& pl) {
        const double base = p * stepsPerPattern;
        const Chord* const* prog = progression(pl.prog);
        for (int bar = 0; bar < 4; bar++) {
            const Chord& ch = *prog[bar];
            const double b0 = base + bar * stepsPerBar;
            const bool lastBar = bar == 3;
            // Pads: one held chord per bar.
            if (pl.padVel > 0.0f)
                for (int v : ch.voicing)
                    add(instPad, b0, 15.6, v, pl.padVel, pl.padBright);
            if (lowMidLift[p] > 0.0f)
                for (int v : ch.voicing)
                    add(instOrgan, b0, 15.8, v + 24, lowMidLift[p]);
            // Kick. The two-step patterns leave the backbeat to the clap alone, so the
            // two transients never pile up in the limiter.
            static const int twoStep[2][4][3] = {
                {{0, 10, -1}, {0, 10, -1}, {0, 10, -1}, {0, 6, 10}},
                {{0, 10, -1}, {0, 6, 10}, {0, 10, -1}, {0, 7, 10}},
            };
            if (pl.kick == 1) {
                add(instKick, b0, 0, 0, pl.kickVel);
                add(instKick, b0 + 8, 0, 0, pl.kickVel);
            } else if (pl.kick == 2 || (pl.kick == 3 && !lastBar)) {
                for (int k = 0; k < 4; k++)
                    add(instKick, b0 + 4 * k, 0, 0, pl.kickVel);
            } else if (pl.kick >= 4) {
                for (int s : twoStep[pl.kick - 4][bar])
                    if (s >= 0) add(instKick, b0 + s, 0, 0, pl.kickVel);
            }
            // Claps on the backbeat.
            // The intro's single pickup claps also light the logo and the credits; they sit
            // off the beat so they never share a moment with a kick.
            if (pl.clap == 1) add(instClap, b0 + 14, 0, 0, humanVel(0.95f, 0.06f));
            if (pl.clap == 2) {
                add(instClap, b0 + 4, 0, 0, humanVel(1.1f, 0.06f));
                add(instClap, b0 + 12, 0, 0, humanVel(1.12f, 0.06f));
                if (pl.ghostClap && lastBar) add(instClap, b0 + 15, 0, 0, 0.8f);
            }
            // The top band lights whole backdrops, so what plays there breathes: shakers
            // whose tails overlap into a wash over a bed of air, never dry hats, whose
            // every hit would flash the picture. A light swing on the odd sixteenths.
            for (int s = 0; s < 16; s++) {
                double at = b0 + s + ((s & 1) ? 0.09 : 0.0);
                bool offbeat = (s & 3) == 2;
                float pan = (s & 1) ? 0.3f : -0.2f;
                if (pl.hats == 1 && (s & 1) == 0)
                    add(instShaker, at, 0, 0, humanVel(offbeat ? 0.5f : 0.4f, 0.1f), 0.0f, pan);
                if (pl.hats == 2) {
                    float v = offbeat ? 0.42f : (s & 1) ? 0.34f : 0.38f;
                    add(instShaker, at, 0, 0, humanVel(v, 0.1f), 0.0f, pan);
                }
            }
            // Bass.
            if (pl.bass == 1) {
                // Held roots, firm enough to keep band 0 near 1 between the kicks: the
                // heads' light then comes level instead of from above.
                add(instBass, b0, 15.0, ch.root, 1.3f, 0.15f);
            } else if (pl.bass == 2) {
                for (int k = 0; k < 4; k++) {
                    int note = ch.root + ((lastBar && k == 3) ? 12 : 0);
                    add(instBass, b0 + 4 * k + 2, 1.5, note, humanVel(0.95f, 0.08f), 0.45f);
                }
            } else if (pl.bass == 3) {
                for (int k = 0; k < 8; k++) {
                    int note = ch.root + ((k & 1) ? 12 : 0);
                    add(instBass, b0 + 2 * k, 1.3, note, humanVel((k & 1) ? 0.8f : 0.95f, 0.08f),
                        0.35f);
                }
            } else if (pl.bass >= 4) {
                // Steps against the two-step kick: long on the kicks, short pushes between;
                // the second figure pushes up an octave on the off-beats instead.
                static const int atSteps[2][6] = {{0, 3, 6, 10, 13, 14}, {0, 2, 6, 8, 11, 14}};
                static const double lens[2][6] = {{2.5, 0.8, 2.0, 2.5, 0.8, 1.5},
                                                  {1.5, 1.3, 1.5, 2.5, 1.3, 1.5}};
                static const int ups[2][6] = {{0, 12, 0, 0, 12, 0}, {0, 12, 0, 0, 12, 12}};
                const int* at = atSteps[pl.bass - 4];
                const double* len = lens[pl.bass - 4];
                const int* up = ups[pl.bass - 4];
                for (int k = 0; k < 6; k++) {
                    int note = ch.root + up[k] + ((pl.bass == 4 && lastBar && k == 5) ? 12 : 0);
                    add(instBass, b0 + at[k], len[k], note, humanVel(k == 0 ? 1.0f : 0.85f, 0.08f),
                        0.4f);
                }
            }
            // Arpeggio over the chord, an octave above the pad.
            if (pl.arp > 0) {
                static const int figures[4][16] = {
                    {0, 1, 2, 3, 2, 1, 0, 1, 2, 3, 2, 1, 0, 1, 2, 3},
                    {0, 2, 1, 3, 0, 2, 1, 3, 0, 2, 1, 3, 2, 1, 3, 2},
                    {3, 2, 1, 0, 1, 2, 3, 2, 3, 1, 2, 0, 3, 2, 1, 2},
                    {0, 0, 2, 1, 3, 1, 2, 0, 0, 3, 2, 1, 3, 2, 1, 3},
                };
                const int* fig = figures[pl.arp - 1];
                int tones[4] = {ch.voicing[0] + 12, ch.voicing[1] + 12, ch.voicing[2] + 12,
                                ch.voicing[0] + 24};
                for (int s = 0; s < 16; s++) {
                    float accent = (s & 3) == 0 ? 1.0f : (s & 1) ? 0.7f : 0.85f;
                    add(instArp, b0 + s, 0.5, tones[fig[s]], humanVel(pl.arpVel * accent, 0.1f),
                        pl.arpBright);
                }
            }
        }
        if (pl.hats > 0 || pl.openHats)
            add(instAir, base, stepsPerPattern, 0, pl.openHats ? airVel * 1.25f : airVel);
        if (pl.lead) melody(pl.lead, base, pl.leadVel, pl.leadBright, pl.leadDouble);
        if (pl.crash) add(instCrash, base, 0, 0, 0.5f);
        if (pl.fill == 1) {
            static const float vels[4] = {0.45f, 0.55f, 0.7f, 0.85f};
            for (int k = 0; k < 4; k++)
                add(instSnare, base + 60 + k, 0, 0, vels[k], 0, 0, 0.25f);
        } else if (pl.fill == 3) {
            add(instSnare, base + 62, 0, 0, 0.5f, 0, 0, 0.15f);
            add(instSnare, base + 63, 0, 0, 0.7f, 0, 0, 0.2f);
        } else if (pl.fill == 4) {
            static const int at[3] = {57, 59, 62};
            for (int k = 0; k < 3; k++)
                add(instSnare, base + at[k], 0, 0, 0.45f + 0.15f * k, 0, 0, 0.12f);
        } else if (pl.fill == 2) {
            // Quarters, eighths, then sixteenths, rising in level and brightness.
            for (int s = 0; s < 64; s++) {
                int every = s < 16 ? 4 : s < 32 ? 2 : 1;
                if (s % every) continue;
                float u = s / 64.0f;
                add(instSnare, base + s, 0, 0, 0.25f + 0.55f * u, 0, 0, 0.1f * u);
            }
        }
        if (pl.sweep == 1) {
            Event e{instSweep, base, (double)stepsPerPattern, 0, 0.22f, 250.0f, 4500.0f, 0.0f};
            score.events.push_back(e);
        } else if (pl.sweep == 2) {
            Event e{instSweep, base, 32.0, 0, 0.18f, 6000.0f, 300.0f, 0.0f};
            score.events.push_back(e);
        }
    }
};

} // namespace

Score composeScore() {
    Composer c;
    for (int p = 0; p < 31; p++)
        c.pattern(p, plans[p]);
    // The last half pattern: one held tonic chord over the fade.
    const double end = 31 * stepsPerPattern;
    for (int v : chordAm.voicing)
        c.add(instPad, end, 28.0, v, 0.65f, 0.15f);
    c.add(instPad, end, 28.0, chordAm.root + 12, 0.5f, 0.1f);
    // The closing thins out from 27 and fades to silence just before the end.
    c.score.fade = {{0.0, 1.0f}, {29.0, 1.0f}, {30.0, 0.8f}, {31.0, 0.45f}, {31.45, 0.0f}};
    return c.score;
}

} // namespace music
