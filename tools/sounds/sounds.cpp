#include "tools/sounds/sounds.h"

#include <algorithm>
#include <cmath>

#include "tools/sounds/music.h"
#include "tools/sounds/synth.h"

namespace sounds {
namespace {

// Semitones from A4.
constexpr double kG4 = -2, kC5 = 3, kE5 = 7, kG5 = 10, kB5 = 14, kC6 = 15, kD6 = 17, kE6 = 19, kG6 = 22,
                 kA6 = 24, kC7 = 27, kE7 = 31, kG7 = 34;

// A soft square-ish timbre: odd partials, the upper ones dying first.
const std::vector<Partial> kChip{{1, 1.0, 1}, {2, 0.18, 1.5}, {3, 0.3, 1.8}, {5, 0.12, 2.5}};
// A struck bell: near-harmonic partials with a slightly sharp fourth that shimmers.
const std::vector<Partial> kBell{{1, 1.0, 1}, {2, 0.45, 1.6}, {3, 0.18, 2.2}, {4.2, 0.12, 3.0}};
// Soft brass: a sawtooth's partials, rolled off above the fourth.
const std::vector<Partial> kBrass{{1, 1.0, 1}, {2, 0.5, 1}, {3, 0.3, 1}, {4, 0.18, 1}, {5, 0.08, 1}};
const std::vector<Partial> kSine{{1, 1.0, 1}, {2, 0.12, 1.5}};

// "吃到金币": the classic two-note pick-up, a quick B then a ringing E an upper fourth above.
Buffer EatGold() {
    Buffer b(0.45);
    b.AddTone(0.0, Note(kB5), kChip, {.attack = 0.002, .hold = 0.06, .release = 0.012, .length = 0.075}, 0.6);
    b.AddTone(0.07, Note(kE6), kChip,
              {.attack = 0.002, .hold = 0.03, .decay = 0.11, .release = 0.08, .length = 0.38}, 0.6);
    b.AddTone(0.07, Note(kE7), kSine, {.attack = 0.001, .decay = 0.05, .release = 0.05, .length = 0.25},
              0.12);
    Reverb(b, 0.12, 0.3);
    Finish(b, 0.8);
    return b;
}

// "金币音效": fifty coins landing on the gold label, a rising shower of bright bell tings.
Buffer GoldPayout() {
    Buffer b(1.5);
    Noise random(0x601d);
    const double scale[] = {kC6, kD6, kE6, kG6, kA6, kC7};
    constexpr int kTings = 16;
    for (int i = 0; i < kTings; ++i) {
        const double progress = double(i) / (kTings - 1);
        const double at = 0.95 * std::pow(progress, 0.85) + random.Uniform(-0.012, 0.012);
        // Mostly rising through the scale, with a neighbour now and then so it does not sound like a scale.
        int step = int(std::lround(progress * 5));
        step = std::clamp(step + int(std::lround(random.Uniform(-0.7, 0.7))), 0, 5);
        const double level = (i == kTings - 1 ? 0.75 : 0.45) * random.Uniform(0.75, 1.0);
        b.AddTone(std::max(0.0, at), Cents(Note(scale[step]), random.Uniform(-6, 6)), kBell,
                  {.attack = 0.001, .decay = i == kTings - 1 ? 0.22 : 0.09, .release = 0.05, .length = 0.45},
                  level);
    }
    Reverb(b, 0.25, 0.5);
    Finish(b, 0.8);
    return b;
}

// "加速": a whoosh. Noise through a band-pass sweeping up, under a rising engine tone.
Buffer Accelerate() {
    constexpr double kLength = 0.9;
    Buffer b(kLength);
    Noise noise(0xacce1);
    Filter pinkish, band;
    for (size_t n = 0; n < b.Size(); ++n) {
        const double t = double(n) / kRate;
        const double sweep = t < 0.55 ? 300 * std::pow(3500.0 / 300.0, t / 0.55)
                                      : 3500 * std::pow(1800.0 / 3500.0, (t - 0.55) / (kLength - 0.55));
        const float soft = pinkish.Process(noise.Next(), 6000, 0.7).low;
        const float whoosh = band.Process(soft, sweep, 1.3).band;
        // Swells in and out smoothly, so the sound also repeats without a seam when looped.
        const double env = std::pow(std::sin(kPi * t / kLength), 1.6);
        b[n] += float(1.4 * env * whoosh);
    }
    Buffer engine(kLength);
    engine.AddTone(
        0.0, [](double t) { return 110 * std::pow(3.0, std::min(t, 0.75) / 0.75); }, kBrass,
        {.attack = 0.25, .release = 0.45, .length = kLength}, 0.22);
    Filter warm;
    for (size_t n = 0; n < engine.Size(); ++n)
        engine[n] = warm.Process(engine[n], 1200, 0.7).low;
    b.Mix(engine, 0.0, 1.0);
    Finish(b, 0.8);
    return b;
}

// "吃到加速器": a power-up, a fast arpeggio up two octaves over a rising chirp.
Buffer EatAccelerator() {
    Buffer b(0.55);
    const double notes[] = {kC5, kE5, kG5, kC6, kE6};
    for (int i = 0; i < 5; ++i) {
        const double f = Note(notes[i]);
        // Each note scoops up from a little below, which reads as "rising".
        b.AddTone(
            0.055 * i, [f](double t) { return Cents(f, -60 * std::exp(-t / 0.015)); }, kChip,
            {.attack = 0.003, .hold = 0.02, .decay = 0.06, .release = 0.04, .length = i == 4 ? 0.3 : 0.14},
            0.45);
    }
    b.AddTone(
        0.0, [](double t) { return 400 * std::pow(4.0, std::min(t, 0.3) / 0.3); }, kSine,
        {.attack = 0.01, .release = 0.1, .length = 0.32}, 0.15);
    Reverb(b, 0.15, 0.4);
    Finish(b, 0.8);
    return b;
}

// "游戏失败": the sad trombone, four falling notes, the last one long with a widening vibrato.
Buffer GameFail() {
    Buffer b(1.9);
    const double notes[] = {kG4, kG4 - 1, kG4 - 2, kG4 - 3};
    for (int i = 0; i < 4; ++i) {
        const bool last = i == 3;
        const double f = Note(notes[i]);
        const double length = last ? 0.9 : 0.3;
        Buffer note(length);
        note.AddTone(
            0.0,
            [f, last](double t) {
                if (!last) return f;
                const double depth = 35 * std::min(1.0, t / 0.4);
                return Cents(f, depth * std::sin(2 * kPi * 5.5 * t) - 40 * t);
            },
            kBrass,
            {.attack = 0.03,
             .hold = last ? 0.5 : 0.2,
             .decay = last ? 0.5 : 0,
             .release = 0.07,
             .length = length},
            1.0);
        // The "wah": a low-pass that opens at the note's start and closes again.
        Filter wah;
        for (size_t n = 0; n < note.Size(); ++n) {
            const double t = double(n) / kRate;
            const double open = std::exp(-t / (last ? 0.35 : 0.12));
            note[n] = wah.Process(note[n], 350 + 1500 * (1 - std::exp(-t / 0.02)) * open, 1.4).low;
        }
        b.Mix(note, 0.32 * i, 0.5);
    }
    Reverb(b, 0.18, 0.5);
    Finish(b, 0.75);
    return b;
}

// "点击声音": a short soft tick, a falling blip over a tiny burst of bright noise.
Buffer Click() {
    Buffer b(0.06);
    b.AddTone(
        0.0, [](double t) { return 1200 + 700 * std::exp(-t / 0.006); }, kSine,
        {.attack = 0.0005, .decay = 0.012, .release = 0.01, .length = 0.06}, 0.9);
    Noise noise(0xc11c);
    Filter band;
    for (size_t n = 0; n < b.Size(); ++n) {
        const double t = double(n) / kRate;
        b[n] += float(0.35 * std::exp(-t / 0.003) * band.Process(noise.Next(), 4000, 1.0).band);
    }
    Finish(b, 0.6);
    return b;
}

// "获得奖励": a fanfare, an arpeggio up to a held, gently chorused C major chord with sparkles.
Buffer GetReward() {
    Buffer b(1.7);
    const double run[] = {kG4, kC5, kE5, kG5};
    for (int i = 0; i < 4; ++i)
        b.AddTone(0.09 * i, Note(run[i]), kBrass,
                  {.attack = 0.008, .hold = 0.05, .decay = 0.1, .release = 0.04, .length = 0.16}, 0.35);
    const double chord[] = {kC5, kE5, kG5, kC6};
    for (double note : chord) {
        for (double detune : {-5.0, 5.0}) {
            b.AddTone(0.36, Cents(Note(note), detune), kBrass,
                      {.attack = 0.02, .hold = 0.15, .decay = 0.55, .release = 0.3, .length = 1.3}, 0.14);
        }
    }
    Noise random(0x5ea1);
    const double sparkles[] = {kC7, kE7, kG7, kE7, kC7 + 12};
    for (int i = 0; i < 5; ++i)
        b.AddTone(0.4 + 0.16 * i + random.Uniform(0, 0.04), Note(sparkles[i]), kBell,
                  {.attack = 0.001, .decay = 0.08, .release = 0.05, .length = 0.35}, 0.12);
    Filter warm;
    for (size_t n = 0; n < b.Size(); ++n)
        b[n] = warm.Process(b[n], 5000, 0.7).low;
    Reverb(b, 0.25, 0.6);
    Finish(b, 0.8);
    return b;
}

// "起步": the count-down of the race start, heard at "2": two beeps a second apart, then a
// long beep an octave higher on "GO!".
Buffer Start() {
    Buffer b(2.65);
    const Envelope beep{.attack = 0.004, .hold = 0.12, .release = 0.04, .length = 0.17};
    b.AddTone(0.0, Note(kE5), kSine, beep, 0.55);
    b.AddTone(1.0, Note(kE5), kSine, beep, 0.55);
    const Envelope go{.attack = 0.004, .hold = 0.25, .decay = 0.3, .release = 0.15, .length = 0.6};
    b.AddTone(2.0, Note(kE6), kSine, go, 0.55);
    b.AddTone(2.0, Note(kE5), kSine, go, 0.25);
    Reverb(b, 0.12, 0.4);
    Finish(b, 0.75);
    return b;
}

}  // namespace

std::vector<Recipe> Recipes() {
    return {
        {"吃到金币", EatGold},   {"加速", Accelerate},     {"吃到加速器", EatAccelerator},
        {"游戏失败", GameFail},  {"点击声音", Click},      {"获得奖励", GetReward},
        {"起步", Start},         {"金币音效", GoldPayout}, {"主页音乐", HomeMusic},
        {"比赛音乐", RaceMusic},
    };
}

}  // namespace sounds
