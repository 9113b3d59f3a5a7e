#pragma once
// A tiny offline synthesiser: additive tones with envelopes, filtered noise, a small room
// reverb, and a 16-bit mono WAV writer. Everything is deterministic: the noise comes from a
// fixed-seed generator, so the same source always writes the same files.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <random>
#include <vector>

namespace sounds {

inline constexpr int kRate = 44100;
inline constexpr double kPi = 3.14159265358979323846;

// Frequency of a note `semitones` away from A4 (440 Hz).
double Note(double semitones);
// Multiplies a frequency by `cents` hundredths of a semitone.
double Cents(double frequency, double cents);

// Attack (linear) and hold at full level, then an exponential decay with time constant
// `decay` (0: none), and a smooth release over the last `release` seconds of `length`.
struct Envelope {
    double attack = 0.002;
    double hold = 0;
    double decay = 0;
    double release = 0.01;
    double length = 1;
    double At(double t) const;
};

// One partial of a tone: a multiple of the fundamental, its level, and how much faster than
// the envelope's decay it dies away (bright partials fade first, as in struck metal).
struct Partial {
    double ratio = 1;
    double level = 1;
    double decayFactor = 1;
};

class Buffer {
  public:
    explicit Buffer(double seconds) : samples_(size_t(seconds * kRate + 0.5), 0.0f) {}
    size_t Size() const { return samples_.size(); }
    double Seconds() const { return double(samples_.size()) / kRate; }
    float& operator[](size_t i) { return samples_[i]; }
    float operator[](size_t i) const { return samples_[i]; }
    std::vector<float>& Samples() { return samples_; }

    // Adds a tone starting at `start`; `frequency(t)` gives the fundamental at t seconds into
    // the tone, for glides and vibrato. Partials above 18 kHz are left out.
    void AddTone(double start, const std::function<double(double)>& frequency,
                 const std::vector<Partial>& partials, const Envelope& envelope, double level);
    void AddTone(double start, double frequency, const std::vector<Partial>& partials,
                 const Envelope& envelope, double level);
    void Mix(const Buffer& other, double start, double level);

  private:
    std::vector<float> samples_;
};

// White noise in [-1, 1] from a fixed seed.
class Noise {
  public:
    explicit Noise(uint32_t seed) : engine_(seed) {}
    float Next();
    double Uniform(double min, double max);

  private:
    std::mt19937 engine_;
};

// A state-variable filter (topology-preserving form): stable at any cutoff below Nyquist,
// with the cutoff free to move every sample.
class Filter {
  public:
    struct Out {
        float low, band, high;
    };
    Out Process(float in, double cutoff, double q);

  private:
    double ic1_ = 0, ic2_ = 0;
};

// Adds a small room to the buffer: `wet` of reverberated signal over the dry one.
void Reverb(Buffer& buffer, double wet, double roomSize = 0.5);
// Removes DC, scales the peak to `peak`, and softens the first and last milliseconds.
void Finish(Buffer& buffer, double peak);
bool WriteWav(const std::filesystem::path& path, const Buffer& buffer);

}  // namespace sounds
