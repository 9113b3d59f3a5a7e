/*
 * Paints shapes into a grid of float pixels and converts the result to an 8-bit PNG. The gradient
 * overwrites whole rows, while the other shapes turn geometry into a coverage per pixel and hand
 * it to Blend, which lays the colour over what is already there. The order of calls is therefore
 * the order of layers, and a gradient drawn late wipes out earlier work. Distances are taken from
 * pixel centres, hence the added 0.5. Blend does not check bounds, so each shape first limits its
 * loops to the canvas.
 */
#include "tools/pictures/canvas.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace pictures {
namespace {

float Clamp01(float v) {
    return std::clamp(v, 0.f, 1.f);
}

}  // namespace

Rgba Hex(uint32_t rgb, float alpha) {
    return {float((rgb >> 16) & 0xFF) / 255.f, float((rgb >> 8) & 0xFF) / 255.f, float(rgb & 0xFF) / 255.f,
            alpha};
}

Rgba Mix(const Rgba& a, const Rgba& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// Pixels start as the default Rgba, opaque black, and are stored row by row.
Canvas::Canvas(int width, int height)
    : width_(width), height_(height), pixels_(size_t(width) * size_t(height)) {}

void Canvas::Blend(int x, int y, const Rgba& color, float coverage) {
    // Half coverage of a half-transparent colour moves the pixel a quarter of the way.
    const float a = Clamp01(coverage) * color.a;
    if (a <= 0) return;
    Rgba& p = pixels_[size_t(y) * size_t(width_) + size_t(x)];
    p.r += (color.r - p.r) * a;
    p.g += (color.g - p.g) * a;
    p.b += (color.b - p.b) * a;
    // Opaque pixels stay opaque; 0.5 laid over 0.5 gives 0.75.
    p.a = p.a + a * (1 - p.a);
}

// Needs at least one stop, in rising order of `at`. Rows above the first stop take its colour,
// rows below the last stop take the last one's.
void Canvas::VerticalGradient(const std::vector<Stop>& stops) {
    for (int y = 0; y < height_; ++y) {
        const float t = (float(y) + 0.5f) / float(height_);
        Rgba c = stops.front().color;
        for (size_t i = 0; i + 1 < stops.size(); ++i) {
            if (t >= stops[i].at && t <= stops[i + 1].at) {
                const float span = stops[i + 1].at - stops[i].at;
                // Smoothstep between stops keeps the bands from showing seams.
                float f = span > 0 ? (t - stops[i].at) / span : 0;
                f = f * f * (3 - 2 * f);
                c = Mix(stops[i].color, stops[i + 1].color, f);
            } else if (t > stops[i + 1].at) {
                c = stops[i + 1].color;
            }
        }
        for (int x = 0; x < width_; ++x)
            pixels_[size_t(y) * size_t(width_) + size_t(x)] = c;
    }
}

void Canvas::Paint(const Rgba& color, const std::function<float(float, float)>& coverage) {
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x)
            Blend(x, y, color, coverage(float(x) + 0.5f, float(y) + 0.5f));
}

void Canvas::FillBelow(const std::function<float(float)>& ridge, const Rgba& top, const Rgba& bottom) {
    for (int x = 0; x < width_; ++x) {
        const float ry = ridge(float(x) + 0.5f);
        // Starts one row above the ridge, so the partly covered edge row is included; a ridge
        // above the canvas starts at row 0.
        const int start = std::max(0, int(std::floor(ry)) - 1);
        for (int y = start; y < height_; ++y) {
            const float py = float(y) + 0.5f;
            // With the ridge at 100.25, row 99 gets 0, row 100 gets 0.75 and row 101 gets 1.
            const float coverage = Clamp01(py - ry + 0.5f);
            // Runs from 0 at the ridge to 1 at the canvas bottom, per column. The floor of 1
            // avoids dividing by zero when the ridge is at the bottom edge.
            const float depth = Clamp01((py - ry) / std::max(1.f, float(height_) - ry));
            Blend(x, y, Mix(top, bottom, depth), coverage);
        }
    }
}

void Canvas::Circle(float cx, float cy, float radius, const Rgba& color, float softness) {
    const int x0 = std::max(0, int(cx - radius - softness - 1)),
              x1 = std::min(width_, int(cx + radius + softness + 2));
    const int y0 = std::max(0, int(cy - radius - softness - 1)),
              y1 = std::min(height_, int(cy + radius + softness + 2));
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            // Signed distance to the rim, negative inside. The edge is a ramp `softness` wide
            // centred on the rim: at 1.5, coverage is full 0.75 pixels inside and gone 0.75
            // outside. Softness must be above zero.
            const float d = std::hypot(float(x) + 0.5f - cx, float(y) + 0.5f - cy) - radius;
            Blend(x, y, color, Clamp01(0.5f - d / softness));
        }
    }
}

void Canvas::RoundedRect(float x, float y, float w, float h, float radius, const Rgba& color,
                         float softness) {
    const float cx = x + w * 0.5f, cy = y + h * 0.5f, hx = w * 0.5f, hy = h * 0.5f;
    // A radius beyond half the shorter side is cut to it: 100 by 40 with radius 30 uses 20, giving
    // a pill.
    const float r = std::min({radius, hx, hy});
    const int x0 = std::max(0, int(x - softness - 1)), x1 = std::min(width_, int(x + w + softness + 2));
    const int y0 = std::max(0, int(y - softness - 1)), y1 = std::min(height_, int(y + h + softness + 2));
    for (int py = y0; py < y1; ++py) {
        for (int px = x0; px < x1; ++px) {
            const float qx = std::abs(float(px) + 0.5f - cx) - hx + r,
                        qy = std::abs(float(py) + 0.5f - cy) - hy + r;
            // Signed distance again: the hypot measures outwards from the corner arc's centre, and
            // the min term takes over where both q values are negative, deep inside.
            const float d =
                std::hypot(std::max(qx, 0.f), std::max(qy, 0.f)) + std::min(std::max(qx, qy), 0.f) - r;
            Blend(px, py, color, Clamp01(0.5f - d / softness));
        }
    }
}

void Canvas::Glow(float cx, float cy, float radius, const Rgba& color) {
    const int x0 = std::max(0, int(cx - radius)), x1 = std::min(width_, int(cx + radius + 1));
    const int y0 = std::max(0, int(cy - radius)), y1 = std::min(height_, int(cy + radius + 1));
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            // Squaring the linear falloff makes the light fade gently at the rim: halfway out,
            // coverage is 0.25.
            const float t = 1 - std::hypot(float(x) + 0.5f - cx, float(y) + 0.5f - cy) / radius;
            if (t > 0) Blend(x, y, color, t * t);
        }
    }
}

bool Canvas::SavePng(const std::string& path) const {
    std::vector<uint8_t> bytes(pixels_.size() * 4);
    for (size_t i = 0; i < pixels_.size(); ++i) {
        const Rgba& p = pixels_[i];
        const float channels[4] = {p.r, p.g, p.b, p.a};
        for (int c = 0; c < 4; ++c)
            bytes[i * 4 + size_t(c)] = uint8_t(Clamp01(channels[c]) * 255.f + 0.5f);
    }
    // The surface borrows `bytes` without copying, so the vector must outlive it. RGBA32 means R,
    // G, B, A in memory order on either endianness.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(bytes.data(), width_, height_, 32, width_ * 4,
                                                              SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        std::fprintf(stderr, "pictures: %s\n", SDL_GetError());
        return false;
    }
    const bool ok = IMG_SavePNG(surface, path.c_str()) == 0;
    if (!ok) std::fprintf(stderr, "pictures: cannot write %s: %s\n", path.c_str(), IMG_GetError());
    SDL_FreeSurface(surface);
    return ok;
}

}  // namespace pictures
