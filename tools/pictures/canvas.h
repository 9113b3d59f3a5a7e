#pragma once
// A small painter for generated pictures: straight-alpha RGBA in floats, with antialiased
// shapes described by coverage functions, so every picture is built from code alone.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace pictures {

struct Rgba {
    float r = 0, g = 0, b = 0, a = 1;
};

// 0xRRGGBB.
Rgba Hex(uint32_t rgb, float alpha = 1);
Rgba Mix(const Rgba& a, const Rgba& b, float t);

struct Stop {
    float at;  // 0 top .. 1 bottom
    Rgba color;
};

class Canvas {
  public:
    Canvas(int width, int height);

    int Width() const { return width_; }
    int Height() const { return height_; }

    // Colour stops from top to bottom over the whole canvas.
    void VerticalGradient(const std::vector<Stop>& stops);
    // Blends `color` into each pixel by coverage(x, y) in 0..1 (pixel centres in pixels).
    void Paint(const Rgba& color, const std::function<float(float x, float y)>& coverage);
    // The region below a ridge line y = ridge(x), filled with a colour that may shade with depth.
    void FillBelow(const std::function<float(float x)>& ridge, const Rgba& top, const Rgba& bottom);
    void Circle(float cx, float cy, float radius, const Rgba& color, float softness = 1.5f);
    void RoundedRect(float x, float y, float w, float h, float radius, const Rgba& color,
                     float softness = 1.2f);
    // A soft light around a point, fading out at `radius`.
    void Glow(float cx, float cy, float radius, const Rgba& color);

    // Writes a PNG; false with a message on stderr when it cannot.
    bool SavePng(const std::string& path) const;

  private:
    void Blend(int x, int y, const Rgba& color, float coverage);

    int width_;
    int height_;
    std::vector<Rgba> pixels_;
};

}  // namespace pictures
