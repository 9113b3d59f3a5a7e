/*
 * Paints four backgrounds in code, at whatever width and height the caller asks for. Positions and
 * sizes are fractions of the canvas, so a picture keeps its layout at any resolution. Each painter
 * works from back to front, the sky gradient first and the nearest shapes last, because later
 * shapes cover earlier ones. Scattered details take their variety from a hash of their index, and
 * the table at the end pairs each painter with its picture's name.
 */
#include "tools/pictures/backgrounds.h"

#include <cmath>
#include <cstdint>

namespace pictures {
namespace {

// One full turn in radians, so a ridge's frequency counts waves across the picture's width.
constexpr float kTwoPi = 6.2831853f;

// A fixed, well-mixed sequence: the same pictures on every machine and every build.
float Hash(uint32_t n) {
    // Unsigned arithmetic wraps the same way everywhere. The low 24 bits are divided by their
    // largest value, so the result runs from 0 to 1, both included, and a float holds such
    // integers exactly.
    n = (n ^ 61u) ^ (n >> 16);
    n *= 9u;
    n ^= n >> 4;
    n *= 0x27d4eb2du;
    n ^= n >> 15;
    return float(n & 0xFFFFFF) / float(0xFFFFFF);
}

// A puffy cloud: a flat-bottomed row of round puffs with a cooler shade underneath.
void Cloud(Canvas& c, float cx, float cy, float size, const Rgba& light, const Rgba& shade) {
    // Each row is x offset, y offset and radius in units of the cloud's size, with y growing
    // downwards.
    const float puffs[][3] = {{-0.9f, 0.15f, 0.45f},
                              {-0.4f, -0.2f, 0.6f},
                              {0.2f, -0.3f, 0.7f},
                              {0.75f, 0.05f, 0.5f},
                              {0.0f, 0.2f, 0.55f}};
    // All the shade goes down before any light puff. In a single loop, the shade of a later puff
    // would darken the light puffs already drawn beside it.
    for (const auto& p : puffs)
        c.Circle(cx + p[0] * size, cy + p[1] * size + size * 0.12f, p[2] * size, shade, 2.f);
    for (const auto& p : puffs)
        c.Circle(cx + p[0] * size, cy + p[1] * size, p[2] * size, light, 2.f);
    // Fills the gaps between the lower puffs with one bar, from 1.2 sizes left of the centre to
    // 1.1 right of it.
    c.RoundedRect(cx - 1.2f * size, cy + 0.05f * size, 2.3f * size, 0.5f * size, 0.25f * size, light, 2.f);
}

void Tree(Canvas& c, float x, float groundY, float size) {
    // The trunk starts 0.9 sizes above the ground and is 0.95 long, so its foot sinks 0.05 below
    // and shows no gap on a slope.
    c.RoundedRect(x - size * 0.09f, groundY - size * 0.9f, size * 0.18f, size * 0.95f, size * 0.06f,
                  Hex(0x9A6B4F));
    c.Circle(x, groundY - size * 1.05f, size * 0.5f, Hex(0x3E9E57));
    // The lighter patch stays inside the crown: its centre is about 0.156 sizes off and its radius
    // 0.34, together just under the crown's 0.5.
    c.Circle(x - size * 0.12f, groundY - size * 1.15f, size * 0.34f, Hex(0x5CC06C));
}

Canvas Sky(int w, int h) {
    Canvas c(w, h);
    c.VerticalGradient(
        {{0, Hex(0x4FB8F0)}, {0.55f, Hex(0xA9E0FB)}, {0.7f, Hex(0xE3F6FF)}, {1, Hex(0xF4FBFF)}});
    const float W = float(w), H = float(h);
    c.Glow(W * 0.82f, H * 0.12f, W * 0.35f, Hex(0xFFFBE0, 0.7f));
    c.Circle(W * 0.82f, H * 0.12f, W * 0.08f, Hex(0xFFF4B8), 3.f);
    // Each row is x, y and size, with size a fraction of the width alone so that clouds keep their
    // shape on tall canvases. From the second row on they shrink towards the bottom, which reads
    // as distance.
    const float clouds[][3] = {{0.22f, 0.14f, 0.09f}, {0.7f, 0.27f, 0.11f},  {0.3f, 0.4f, 0.08f},
                               {0.85f, 0.5f, 0.06f},  {0.12f, 0.58f, 0.05f}, {0.55f, 0.62f, 0.04f}};
    for (const auto& cl : clouds)
        Cloud(c, W * cl[0], H * cl[1], W * cl[2], Hex(0xFFFFFF), Hex(0xD6ECFA));
    return c;
}

Canvas Hills(int w, int h) {
    Canvas c(w, h);
    const float W = float(w), H = float(h);
    c.VerticalGradient(
        {{0, Hex(0x5CC3F2)}, {0.5f, Hex(0xB5E6FB)}, {0.62f, Hex(0xE8F8FF)}, {1, Hex(0xE8F8FF)}});
    c.Glow(W * 0.2f, H * 0.16f, W * 0.3f, Hex(0xFFFBE0, 0.6f));
    c.Circle(W * 0.2f, H * 0.16f, W * 0.07f, Hex(0xFFF1A8), 3.f);
    Cloud(c, W * 0.68f, H * 0.2f, W * 0.1f, Hex(0xFFFFFF), Hex(0xD8EEFA));
    Cloud(c, W * 0.35f, H * 0.36f, W * 0.07f, Hex(0xFFFFFF), Hex(0xD8EEFA));
    // Returns a function giving the ridge's height for an x: a base line plus two sine waves. The
    // first ridge below stays within 0.56 ± 0.037 of the picture's height.
    auto ridge = [&](float base, float a1, float f1, float p1, float a2, float f2, float p2) {
        return [=](float x) {
            const float u = x / W;
            return H * (base + a1 * std::sin(u * kTwoPi * f1 + p1) + a2 * std::sin(u * kTwoPi * f2 + p2));
        };
    };
    c.FillBelow(ridge(0.56f, 0.025f, 1.3f, 0.4f, 0.012f, 3.1f, 1.7f), Hex(0xA9D8C8), Hex(0xB8E2CF));
    c.FillBelow(ridge(0.61f, 0.03f, 0.9f, 2.1f, 0.01f, 2.7f, 0.3f), Hex(0x86CF7E), Hex(0x9ADB8C));
    // Kept in a variable because the trees need the same curve to stand on.
    const auto nearRidge = ridge(0.67f, 0.028f, 0.7f, 4.0f, 0.008f, 3.3f, 2.2f);
    c.FillBelow(nearRidge, Hex(0x5DBB5E), Hex(0x4AA552));
    for (int i = 0; i < 7; ++i) {
        // Trees step by 0.14 of the width with up to 0.05 of shift, so neighbours stay at least
        // 0.09 apart. The seeds for place and size don't overlap, so the two vary separately.
        const float x = W * (0.06f + 0.14f * float(i) + 0.05f * Hash(uint32_t(i) + 11u));
        Tree(c, x, nearRidge(x) + H * 0.006f, W * (0.045f + 0.02f * Hash(uint32_t(i) + 40u)));
    }
    return c;
}

Canvas City(int w, int h) {
    Canvas c(w, h);
    const float W = float(w), H = float(h);
    c.VerticalGradient(
        {{0, Hex(0x6CC8F5)}, {0.55f, Hex(0xC6EBFB)}, {0.66f, Hex(0xF2FAFF)}, {1, Hex(0xF2FAFF)}});
    Cloud(c, W * 0.25f, H * 0.18f, W * 0.09f, Hex(0xFFFFFF), Hex(0xDCEFFA));
    Cloud(c, W * 0.78f, H * 0.3f, W * 0.08f, Hex(0xFFFFFF), Hex(0xDCEFFA));
    const float horizon = H * 0.66f;
    // Far skyline: pale towers.
    float x = -W * 0.02f;
    // Starts left of the edge and runs past the right one, so the row has no bare ends. Each step
    // is at least 0.07 of the width, which bounds the loop.
    for (uint32_t i = 0; x < W; ++i) {
        const float bw = W * (0.06f + 0.06f * Hash(i * 3u + 1u));
        const float bh = H * (0.08f + 0.12f * Hash(i * 3u + 2u));
        c.RoundedRect(x, horizon - bh, bw, bh + H * 0.04f, W * 0.008f, Hex(0xB9C6E8));
        x += bw + W * 0.01f;
    }
    // Near buildings in candy colours, with rows of windows.
    const uint32_t colors[] = {0xF7A1C4, 0x6FD3C7, 0xFFD66B, 0x7BB7F0, 0xFF9E7A, 0xA88BEB};
    x = -W * 0.03f;
    for (uint32_t i = 0; x < W; ++i) {
        const float bw = W * (0.13f + 0.08f * Hash(i * 5u + 7u));
        const float bh = H * (0.06f + 0.09f * Hash(i * 5u + 8u));
        const Rgba body = Hex(colors[i % 6]);
        // Buildings reach down to 0.07 of the height below the horizon, and the grass drawn last
        // starts at 0.03, so their feet are hidden.
        const float top = horizon + H * 0.02f - bh;
        c.RoundedRect(x, top, bw, bh + H * 0.05f, W * 0.015f, body);
        c.RoundedRect(x, top, bw, H * 0.012f, W * 0.01f, Mix(body, Hex(0xFFFFFF), 0.35f));
        // Widths from 0.13 to 0.21 of the picture give 3 to 5 columns, since the division by 0.04
        // is cut to a whole number.
        const int columns = std::max(2, int(bw / (W * 0.04f)));
        const float cell = bw / float(columns);
        // The last row starts above horizon + 0.01 of the height and is 0.012 tall, so it ends
        // before the grass line.
        for (float wy = top + H * 0.022f; wy < horizon + H * 0.01f; wy += H * 0.024f)
            for (int col = 0; col < columns; ++col)
                c.RoundedRect(x + cell * float(col) + cell * 0.25f, wy, cell * 0.5f, H * 0.012f, W * 0.004f,
                              Hex(0xFFFDF2, 0.85f));
        x += bw + W * 0.015f;
    }
    c.FillBelow([&](float) { return horizon + H * 0.03f; }, Hex(0x9FD68A), Hex(0x86C476));
    return c;
}

Canvas Sunset(int w, int h) {
    Canvas c(w, h);
    const float W = float(w), H = float(h);
    c.VerticalGradient({{0, Hex(0x43479B)},
                        {0.3f, Hex(0x8F5AA8)},
                        {0.48f, Hex(0xE8688E)},
                        {0.6f, Hex(0xFFA95A)},
                        {0.66f, Hex(0xFFD08A)},
                        {1, Hex(0xFFD08A)}});
    const float horizon = H * 0.64f;
    c.Glow(W * 0.5f, horizon, W * 0.6f, Hex(0xFFE3A0, 0.8f));
    // Drawn before the ridges, which then cover its lower part and make it look half set.
    c.Circle(W * 0.5f, horizon - H * 0.02f, W * 0.16f, Hex(0xFFE79A), 3.f);
    Cloud(c, W * 0.2f, H * 0.3f, W * 0.08f, Hex(0xF7A3B6), Hex(0xC97AA6));
    Cloud(c, W * 0.8f, H * 0.22f, W * 0.1f, Hex(0xF39DB3), Hex(0xB46FA0));
    Cloud(c, W * 0.62f, H * 0.44f, W * 0.06f, Hex(0xFFB9A0), Hex(0xE58C9A));
    // Small dots in the top fifth of the sky, where the gradient is darkest.
    for (int i = 0; i < 30; ++i)
        c.Circle(W * Hash(uint32_t(i) + 100u), H * 0.2f * Hash(uint32_t(i) + 200u), W * 0.003f,
                 Hex(0xFFF6E0, 0.8f));
    auto ridge = [&](float base, float a1, float f1, float p1, float a2, float f2, float p2) {
        return [=](float x) {
            const float u = x / W;
            return H * (base + a1 * std::sin(u * kTwoPi * f1 + p1) + a2 * std::sin(u * kTwoPi * f2 + p2));
        };
    };
    c.FillBelow(ridge(0.63f, 0.02f, 1.1f, 1.0f, 0.008f, 3.7f, 0.5f), Hex(0x9A5C8E), Hex(0x8A5585));
    // The nearer ridge comes last and in darker colours, so it covers the foot of the one behind.
    c.FillBelow(ridge(0.67f, 0.022f, 0.8f, 3.0f, 0.01f, 2.9f, 1.3f), Hex(0x6B4580), Hex(0x5A3A70));
    return c;
}

}  // namespace

// The table is built on the first call and lives until the program ends, so callers may keep the
// reference. It holds the painters, not pictures: nothing is drawn until one is called.
const std::vector<Background>& Backgrounds() {
    static const std::vector<Background> all = {
        {"bg_sky", Sky}, {"bg_hills", Hills}, {"bg_city", City}, {"bg_sunset", Sunset}};
    return all;
}

}  // namespace pictures
