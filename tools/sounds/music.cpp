#include "tools/sounds/music.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace sounds {
namespace {

const std::vector<Partial> kPad{{1, 1.0, 1}, {2, 0.25, 1}, {3, 0.08, 1}};
const std::vector<Partial> kBass{{1, 1.0, 1}, {2, 0.35, 1.4}, {3, 0.1, 2}};
const std::vector<Partial> kBellTone{{1, 1.0, 1}, {2, 0.4, 1.6}, {3, 0.15, 2.2}, {4.2, 0.08, 3.0}};
const std::vector<Partial> kLead{{1, 1.0, 1}, {2, 0.2, 1.5}, {3, 0.28, 1.8}, {5, 0.1, 2.5}};

// A chord as semitones from A4, root first.
struct Chord {
    double tones[3];
};

// Renders `loop` seconds of music plus a tail, then folds the tail onto the start.
Buffer Fold(Buffer& long_, double loop) {
    Buffer out(loop);
    for (size_t n = 0; n < long_.Size(); ++n)
        out[n % out.Size()] += long_[n];
    // Centre on zero and leave room under the effects: the game plays music quieter still.
    double mean = 0;
    for (size_t n = 0; n < out.Size(); ++n)
        mean += out[n];
    mean /= double(out.Size());
    float peak = 0;
    for (size_t n = 0; n < out.Size(); ++n) {
        out[n] = float(out[n] - mean);
        peak = std::max(peak, std::abs(out[n]));
    }
    if (peak > 0)
        for (size_t n = 0; n < out.Size(); ++n)
            out[n] *= 0.7f / peak;
    return out;
}

void Kick(Buffer& b, double at, double level) {
    b.AddTone(
        at, [](double t) { return 45 + 90 * std::exp(-t / 0.03); }, {{1, 1, 1}},
        {.attack = 0.001, .decay = 0.09, .release = 0.02, .length = 0.22}, level);
}

void NoiseHit(Buffer& b, Noise& noise, double at, double length, double decay, double cutoff, bool high,
              double level) {
    Filter f;
    const size_t first = size_t(at * kRate);
    const size_t count = size_t(length * kRate);
    for (size_t n = 0; n < count && first + n < b.Size(); ++n) {
        const double t = double(n) / kRate;
        const Filter::Out o = f.Process(noise.Next(), cutoff, 0.8);
        b[first + n] += float(level * std::exp(-t / decay) * (high ? o.high : o.band));
    }
}

}  // namespace

// Home: 96 beats a minute, eight bars of C, Am, F, G, C, Am, Dm, G; a soft pad, a round bass
// on the first and third beats and a music-box tune over it.
Buffer HomeMusic() {
    constexpr double kBeat = 60.0 / 96.0, kBar = 4 * kBeat, kLoop = 8 * kBar;
    const Chord chords[8] = {{{-9, -5, -2}}, {{-12, -9, -5}}, {{-16, -12, -9}}, {{-14, -10, -7}},
                             {{-9, -5, -2}}, {{-12, -9, -5}}, {{-7, -4, 0}},    {{-14, -10, -7}}};
    // The tune: per bar, (beat, chord tone index or a step above it, length in beats).
    struct Step {
        double beat;
        int tone;
        double beats;
    };
    const Step tune[8][4] = {
        {{0, 2, 1}, {1, 1, 0.5}, {1.5, 0, 0.5}, {2, 1, 2}},
        {{0, 0, 1}, {1, 1, 1}, {2, 2, 1.5}, {3.5, 1, 0.5}},
        {{0, 2, 1.5}, {1.5, 1, 0.5}, {2, 0, 1}, {3, 1, 1}},
        {{0, 2, 2}, {2, 1, 1}, {3, 0, 1}, {3, 0, 0}},
        {{0, 0, 1}, {1, 1, 0.5}, {1.5, 2, 0.5}, {2, 2, 2}},
        {{0, 1, 1}, {1, 2, 1}, {2, 1, 1}, {3, 0, 1}},
        {{0, 2, 1}, {1, 1, 1}, {2, 0, 1}, {3, 1, 1}},
        {{0, 1, 2}, {2, 2, 1}, {3, 1, 1}, {3, 1, 0}},
    };
    Buffer b(kLoop + 2.5);
    for (int bar = 0; bar < 8; ++bar) {
        const double at = bar * kBar;
        const Chord& c = chords[bar];
        for (double tone : c.tones)
            for (double detune : {-4.0, 4.0})
                b.AddTone(at, Cents(Note(tone), detune), kPad,
                          {.attack = 0.25, .hold = kBar - 0.6, .release = 0.5, .length = kBar + 0.2}, 0.05);
        for (int beat : {0, 2})
            b.AddTone(at + beat * kBeat, Note(c.tones[0] - 12), kBass,
                      {.attack = 0.01, .decay = 0.5, .release = 0.15, .length = 2 * kBeat}, 0.3);
        for (const Step& s : tune[bar]) {
            if (s.beats <= 0) continue;
            b.AddTone(at + s.beat * kBeat, Note(c.tones[s.tone] + 12), kBellTone,
                      {.attack = 0.003, .decay = 0.35, .release = 0.1, .length = s.beats * kBeat + 0.3},
                      0.22);
        }
    }
    Filter warm;
    for (size_t n = 0; n < b.Size(); ++n)
        b[n] = warm.Process(b[n], 6000, 0.7).low;
    Reverb(b, 0.22, 0.6);
    return Fold(b, kLoop);
}

// Race: 140 beats a minute, eight bars of Am, F, C, G twice; kick on every beat, snare on two
// and four, off-beat hats, a driving eighth-note bass and a chirpy arpeggio lead.
Buffer RaceMusic() {
    constexpr double kBeat = 60.0 / 140.0, kBar = 4 * kBeat, kLoop = 8 * kBar;
    const Chord chords[4] = {{{-12, -9, -5}}, {{-16, -12, -9}}, {{-9, -5, -2}}, {{-14, -10, -7}}};
    Noise noise(0x4ace);
    Buffer b(kLoop + 1.5);
    for (int bar = 0; bar < 8; ++bar) {
        const double at = bar * kBar;
        const Chord& c = chords[bar % 4];
        for (int beat = 0; beat < 4; ++beat) {
            Kick(b, at + beat * kBeat, 0.55);
            if (beat % 2 == 1) NoiseHit(b, noise, at + beat * kBeat, 0.18, 0.05, 1800, false, 0.35);
            NoiseHit(b, noise, at + (beat + 0.5) * kBeat, 0.05, 0.012, 7000, true, 0.18);
        }
        for (int eighth = 0; eighth < 8; ++eighth) {
            const double root = c.tones[0] - 24 + (eighth % 4 == 3 ? 12 : 0);
            b.AddTone(at + eighth * kBeat / 2, Note(root), kBass,
                      {.attack = 0.004, .hold = 0.08, .decay = 0.1, .release = 0.04, .length = kBeat / 2},
                      0.3);
        }
        // The lead climbs the chord and comes back, one sixteenth each, with a rest on beat four.
        const int pattern[12] = {0, 1, 2, 1, 2, 0, 1, 2, 0, 2, 1, 0};
        for (int i = 0; i < 12; ++i) {
            const double octave = (bar % 2 == 1 && i >= 8) ? 24 : 12;
            b.AddTone(at + i * kBeat / 4, Note(c.tones[pattern[i]] + octave), kLead,
                      {.attack = 0.002, .hold = 0.03, .decay = 0.06, .release = 0.03, .length = kBeat / 4},
                      0.12);
        }
    }
    Reverb(b, 0.12, 0.35);
    return Fold(b, kLoop);
}

}  // namespace sounds
