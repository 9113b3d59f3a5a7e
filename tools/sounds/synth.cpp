/*
 * Synthesises sounds as float samples and writes them as 16-bit mono WAV. Tones, noise and other
 * buffers are summed into a Buffer, which may then pass through Reverb; Finish belongs last,
 * because it sets the level that WriteWav would otherwise have to clip. Filters, combs and
 * allpasses remember earlier samples, so each signal needs its own instance, fed in time order.
 * Nothing here lengthens a buffer: tones, mixes and echoes that run past its end are cut off.
 */
#include "tools/sounds/synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>

namespace sounds {

// Equal temperament around A4 = 440 Hz: 12 gives 880, 3 gives about 523.25 (C5).
double Note(double semitones) {
    return 440.0 * std::pow(2.0, semitones / 12.0);
}

double Cents(double frequency, double cents) {
    return frequency * std::pow(2.0, cents / 1200.0);
}

// Linear attack, hold at 1, then exponential decay, where `decay` is the time to fall to about
// 0.37; zero keeps the level flat.
double Envelope::At(double t) const {
    if (t < 0 || t >= length) return 0;
    double level = 1;
    if (t < attack) {
        level = t / attack;
    } else if (decay > 0 && t > attack + hold) {
        level = std::exp(-(t - attack - hold) / decay);
    }
    // The release is counted back from the end and multiplies whatever level the decay has
    // reached. With length 0.075 and release 0.012 it starts at 0.063 and is at half by 0.069.
    const double untilEnd = length - t;
    if (release > 0 && untilEnd < release) {
        // Raised cosine: no corner at either end of the release, so no click.
        level *= 0.5 - 0.5 * std::cos(kPi * untilEnd / release);
    }
    return level;
}

void Buffer::AddTone(double start, const std::function<double(double)>& frequency,
                     const std::vector<Partial>& partials, const Envelope& envelope, double level) {
    const size_t first = size_t(std::max(0.0, start) * kRate);
    const size_t count = size_t(envelope.length * kRate);
    std::vector<double> phases(partials.size(), 0.0);
    for (size_t n = 0; n < count && first + n < samples_.size(); ++n) {
        const double t = double(n) / kRate;
        const double f = frequency(t);
        const double base = envelope.At(t);
        double sum = 0;
        for (size_t p = 0; p < partials.size(); ++p) {
            const Partial& partial = partials[p];
            const double pf = f * partial.ratio;
            // Phase is accumulated rather than computed as f * t, so a gliding pitch bends without
            // jumps. It advances even for a muted partial, which can then return in step.
            phases[p] += 2 * kPi * pf / kRate;
            // Partials this high are dropped before they can near half the sample rate and fold
            // back as false low tones.
            if (pf > 18000) continue;
            double amp = partial.level * base;
            // The extra decay of a bright partial: its envelope raised to a power.
            if (partial.decayFactor != 1 && base > 0)
                amp = partial.level * std::pow(base, partial.decayFactor);
            sum += amp * std::sin(phases[p]);
        }
        samples_[first + n] += float(level * sum);
    }
}

void Buffer::AddTone(double start, double frequency, const std::vector<Partial>& partials,
                     const Envelope& envelope, double level) {
    AddTone(
        start, [frequency](double) { return frequency; }, partials, envelope, level);
}

// Adds to what is there, so overlapping parts sum and may exceed 1 until Finish scales them.
void Buffer::Mix(const Buffer& other, double start, double level) {
    const size_t first = size_t(std::max(0.0, start) * kRate);
    for (size_t n = 0; n < other.Size() && first + n < samples_.size(); ++n)
        samples_[first + n] += float(level * other[n]);
}

// Maps 0 to -1 and the largest 32-bit value to +1. Next and Uniform draw from the same engine, so
// adding or reordering calls changes the later values of a clip.
float Noise::Next() {
    // Our own conversion of the raw 32 bits: the standard distributions differ between libraries.
    return float(double(engine_()) / 2147483647.5 - 1.0);
}

double Noise::Uniform(double min, double max) {
    return min + (max - min) * (double(engine_()) / 4294967295.0);
}

// A state-variable filter giving low, band and high outputs from one step. Coefficients are
// recomputed for each sample, so the cutoff may sweep while ic1_ and ic2_ carry the signal across.
Filter::Out Filter::Process(float in, double cutoff, double q) {
    // The tangent below grows without bound towards half the sample rate, so the cutoff stops
    // short of it.
    cutoff = std::clamp(cutoff, 10.0, kRate * 0.45);
    const double g = std::tan(kPi * cutoff / kRate);
    const double k = 1.0 / std::max(0.05, q);
    const double a1 = 1.0 / (1.0 + g * (g + k));
    const double a2 = g * a1;
    const double a3 = g * a2;
    const double v3 = in - ic2_;
    const double v1 = a1 * ic1_ + a2 * v3;
    const double v2 = ic2_ + a2 * ic1_ + a3 * v3;
    ic1_ = 2 * v1 - ic1_;
    ic2_ = 2 * v2 - ic2_;
    return {float(v2), float(v1), float(in - k * v1 - v2)};
}

namespace {

// A repeating echo whose feedback passes through a low-pass, so each repeat is duller. Feedback
// must stay below 1 for the echo to die away.
class Comb {
  public:
    Comb(size_t length, double feedback, double damping)
        : line_(length, 0.0f), feedback_(feedback), damping_(damping) {}
    float Process(float in) {
        // Reads before overwriting the same slot, which makes the delay exactly the line's length;
        // the output is silent until then.
        const float out = line_[pos_];
        store_ = float(out * (1 - damping_) + store_ * damping_);
        line_[pos_] = float(in + store_ * feedback_);
        pos_ = (pos_ + 1) % line_.size();
        return out;
    }

  private:
    std::vector<float> line_;
    size_t pos_ = 0;
    float store_ = 0;
    double feedback_, damping_;
};

// Spreads each echo into several. A single 1 comes out as -1 at once, then 1, 0.5, 0.25 and so on,
// one line length apart.
class Allpass {
  public:
    explicit Allpass(size_t length) : line_(length, 0.0f) {}
    float Process(float in) {
        const float delayed = line_[pos_];
        const float out = delayed - in;
        line_[pos_] = float(in + delayed * 0.5f);
        pos_ = (pos_ + 1) % line_.size();
        return out;
    }

  private:
    std::vector<float> line_;
    size_t pos_ = 0;
};

}  // namespace

void Reverb(Buffer& buffer, double wet, double roomSize) {
    // Mutually prime delays (in samples at 44.1 kHz) keep the combs from ringing together.
    constexpr std::array<size_t, 4> kCombs{1116, 1277, 1422, 1557};
    constexpr std::array<size_t, 2> kAllpasses{556, 341};
    // Room size 0.5 gives 0.84; the largest gives 0.98, still under 1.
    const double feedback = 0.7 + 0.28 * std::clamp(roomSize, 0.0, 1.0);
    std::vector<Comb> combs;
    for (size_t len : kCombs)
        combs.emplace_back(len, feedback, 0.35);
    std::vector<Allpass> allpasses;
    for (size_t len : kAllpasses)
        allpasses.emplace_back(len);
    for (size_t n = 0; n < buffer.Size(); ++n) {
        // Quartered because four combs are summed.
        const float in = buffer[n] * 0.25f;
        float sum = 0;
        for (Comb& c : combs)
            sum += c.Process(in);
        // Combs run side by side on the same input, allpasses one after another on their sum.
        for (Allpass& a : allpasses)
            sum = a.Process(sum);
        buffer[n] = float(buffer[n] * (1 - wet) + sum * wet);
    }
}

// Removes any constant offset first, since it would distort the peak measurement, then scales and
// fades in one pass. The fades only lower samples, so the peak is not exceeded.
void Finish(Buffer& buffer, double peak) {
    auto& s = buffer.Samples();
    // One-pole high-pass at about 20 Hz.
    const double r = 1.0 - 2 * kPi * 20.0 / kRate;
    double prevIn = 0, prevOut = 0;
    for (float& x : s) {
        const double out = x - prevIn + r * prevOut;
        prevIn = x;
        prevOut = out;
        x = float(out);
    }
    float max = 0;
    for (float x : s)
        max = std::max(max, std::abs(x));
    // A silent buffer gets gain 0 instead of a division by zero.
    const double gain = max > 0 ? peak / max : 0;
    // About 1 ms in and 5 ms out, shortened for tiny buffers, so that the clip does not start or
    // stop with a click.
    const size_t fadeIn = std::min(s.size(), size_t(kRate * 0.001));
    const size_t fadeOut = std::min(s.size(), size_t(kRate * 0.005));
    for (size_t n = 0; n < s.size(); ++n) {
        double g = gain;
        if (n < fadeIn) g *= double(n) / double(fadeIn);
        if (n + fadeOut > s.size()) g *= double(s.size() - n) / double(fadeOut);
        s[n] = float(s[n] * g);
    }
}

namespace {

// WAV is little-endian, so bytes go out low first whatever the host: 0x1234 is written as 34 12.
void Put16(std::ofstream& out, uint16_t v) {
    const char bytes[2] = {char(v & 0xff), char(v >> 8)};
    out.write(bytes, 2);
}
void Put32(std::ofstream& out, uint32_t v) {
    const char bytes[4] = {char(v & 0xff), char((v >> 8) & 0xff), char((v >> 16) & 0xff), char(v >> 24)};
    out.write(bytes, 4);
}

}  // namespace

bool WriteWav(const std::filesystem::path& path, const Buffer& buffer) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    const uint32_t dataBytes = uint32_t(buffer.Size() * 2);
    out.write("RIFF", 4);
    // The RIFF size leaves out its own 8 bytes: 4 for "WAVE", 24 for the format chunk and 8 for
    // the data header make 36.
    Put32(out, 36 + dataBytes);
    out.write("WAVE", 4);
    out.write("fmt ", 4);
    Put32(out, 16);
    Put16(out, 1);  // PCM
    Put16(out, 1);  // mono
    Put32(out, kRate);
    // Bytes per second, then bytes per sample frame, then bits per sample; all three must agree
    // with 16-bit mono.
    Put32(out, kRate * 2);
    Put16(out, 2);
    Put16(out, 16);
    out.write("data", 4);
    Put32(out, dataBytes);
    for (size_t n = 0; n < buffer.Size(); ++n) {
        // Clamped first because a value beyond full scale would wrap round in 16 bits and crackle.
        const double x = std::clamp(double(buffer[n]), -1.0, 1.0);
        Put16(out, uint16_t(int16_t(std::lround(x * 32767.0))));
    }
    return bool(out);
}

}  // namespace sounds
