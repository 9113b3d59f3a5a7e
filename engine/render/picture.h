#pragma once
// Pictures: RGBA images in memory, loaded from PNG resources by name and written as PNG.
// Back ends upload a picture when it is first drawn and keep the upload while it lives.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/color.h"

namespace engine {

class Resources;

class Picture {
  public:
    // Rows top to bottom, 4 bytes per pixel in the order R, G, B, A (straight alpha).
    Picture(int width, int height, std::vector<uint8_t> rgba, std::string name = {});
    Picture(int width, int height, Color fill);

    int Width() const { return width_; }
    int Height() const { return height_; }
    const std::string& Name() const { return name_; }
    const std::vector<uint8_t>& Rgba() const { return rgba_; }
    std::vector<uint8_t>& MutableRgba() { return rgba_; }
    // (0, 0) is the top left; out-of-range reads give transparent black.
    Color PixelAt(int x, int y) const;
    uint64_t Id() const { return id_; }

    static std::shared_ptr<Picture> LoadPng(const std::filesystem::path& path);
    bool SavePng(const std::filesystem::path& path) const;

  private:
    int width_;
    int height_;
    std::vector<uint8_t> rgba_;
    std::string name_;
    uint64_t id_;
};

// Pictures by resource name ("bg_sky" finds bg_sky.png under a resource root), each loaded
// once per world. A missing picture is reported in the log once and reads as nullptr.
class Pictures {
  public:
    static std::shared_ptr<const Picture> Get(Resources& resources, std::string_view name);
    // Frees the current world's cached pictures (uploads go once their last user lets go).
    static void Clear();
};

}  // namespace engine
