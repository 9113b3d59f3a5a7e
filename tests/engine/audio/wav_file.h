#pragma once
// Writes small WAV files for the audio tests: 8-bit unsigned, 16-bit or 32-bit float PCM.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

namespace engine::testing {

enum class WavFormat { U8, S16, F32 };

// `frames` frames of a square wave of the given amplitude (0..1) on every channel.
inline void WriteSquareWav(const std::filesystem::path& path, WavFormat format, int frequency, int channels,
                           size_t frames, float amplitude) {
    const int bits = format == WavFormat::U8 ? 8 : format == WavFormat::S16 ? 16 : 32;
    const uint16_t tag = format == WavFormat::F32 ? 3 : 1;
    const uint32_t blockAlign = uint32_t(channels * bits / 8);
    const uint32_t dataBytes = uint32_t(frames) * blockAlign;
    std::vector<uint8_t> out;
    auto put = [&out](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out.push_back(uint8_t(v >> (8 * i)));
    };
    auto tagText = [&out](const char* t) {
        for (int i = 0; i < 4; ++i)
            out.push_back(uint8_t(t[i]));
    };
    tagText("RIFF");
    put(36 + dataBytes, 4);
    tagText("WAVE");
    tagText("fmt ");
    put(16, 4);
    put(tag, 2);
    put(uint32_t(channels), 2);
    put(uint32_t(frequency), 4);
    put(uint32_t(frequency) * blockAlign, 4);
    put(blockAlign, 2);
    put(uint32_t(bits), 2);
    tagText("data");
    put(dataBytes, 4);
    for (size_t n = 0; n < frames; ++n) {
        const float v = (n / 8) % 2 ? -amplitude : amplitude;
        for (int c = 0; c < channels; ++c) {
            if (format == WavFormat::U8) {
                put(uint32_t(std::lround(128 + v * 127)), 1);
            } else if (format == WavFormat::S16) {
                put(uint32_t(uint16_t(int16_t(std::lround(v * 32767)))), 2);
            } else {
                uint32_t bitsOf;
                std::memcpy(&bitsOf, &v, 4);
                put(bitsOf, 4);
            }
        }
    }
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size()));
}

}  // namespace engine::testing
