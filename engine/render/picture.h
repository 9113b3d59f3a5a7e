#pragma once
// Pictures: RGBA images in memory, loaded from PNG resources by name and written as PNG.
// Back ends upload a picture when it is first drawn and keep the upload while it lives; a
// picture that can make its pixels again (read from a file, a rasterized text) then lets them
// go and makes them again if they are read.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/color.h"

namespace engine {

class Resources;
class World;

class Picture {
  public:
    // Rows top to bottom, 4 bytes per pixel in the order R, G, B, A (straight alpha).
    Picture(int width, int height, std::vector<uint8_t> rgba, std::string name = {});
    Picture(int width, int height, Color fill);

    int Width() const { return width_; }
    int Height() const { return height_; }
    const std::string& Name() const { return name_; }
    // Made again when they were let go (on the main thread only: a shared picture is read
    // there); what can no longer give them at the picture's size reads as transparent, with the
    // reason in the log.
    const std::vector<uint8_t>& Rgba() const;
    // The picture becomes its own: changed pixels are never let go.
    std::vector<uint8_t>& MutableRgba();
    // (0, 0) is the top left; out-of-range reads give transparent black.
    Color PixelAt(int x, int y) const;
    uint64_t Id() const { return id_; }

    // Makes the pixels again into `rgba` (width x height x 4 bytes); false with the reason in
    // `error` when it cannot.
    using Remake = std::function<bool(std::vector<uint8_t>& rgba, std::string& error)>;
    // For a picture whose pixels can be made again as they are now.
    void SetRemake(Remake remake) { remake_ = std::move(remake); }
    // Whether the pixels can be let go: they can be made again and nothing changed them.
    bool CanMakeAgain() const { return bool(remake_); }
    bool HoldsPixels() const { return !rgba_.empty() || width_ <= 0 || height_ <= 0; }
    // The bytes of pixels held now.
    size_t PixelBytes() const { return rgba_.capacity(); }
    // Lets the pixels go when they can be made again (a back end that has its own copy);
    // returns the bytes freed.
    size_t ReleasePixels() const;

    // nullptr, with the reason in the log (LoadPng) or in `error` (ReadPng, for other threads).
    static std::shared_ptr<Picture> LoadPng(const std::filesystem::path& path);
    static std::shared_ptr<Picture> ReadPng(const std::filesystem::path& path, std::string& error);
    bool SavePng(const std::filesystem::path& path) const;

  private:
    int width_;
    int height_;
    mutable std::vector<uint8_t> rgba_;
    std::string name_;
    uint64_t id_;
    Remake remake_;
};

// Pictures by resource name ("bg_sky" finds bg_sky.png under a resource root) or by file, each
// decoded once per world: a name and its file share one picture. A missing picture is reported
// in the log once and reads as nullptr.
//
// A picture larger than the world's screen both ways is kept at the smallest size that still
// covers the screen at its own shape: a full-screen background never shows more of it, and
// drawn at the screen's size the reduced picture looks the same while it takes a quarter of the
// memory and upload for a picture of twice the screen's size.
class Pictures {
  public:
    static std::shared_ptr<const Picture> Get(Resources& resources, std::string_view name);
    static std::shared_ptr<const Picture> GetFile(Resources& resources, const std::filesystem::path& file);
    // Starts decoding the named picture on a loader thread, so that it is ready when first drawn;
    // Get waits for a picture still decoding. Does nothing for a picture already asked for.
    static void Preload(Resources& resources, std::string_view name);
    // Frees the current world's cached pictures (uploads go once their last user lets go).
    static void Clear();
    // Lets go of the cached pictures of `world` that nothing else holds (a later Get decodes them
    // again; their uploads go with them) and returns the bytes of pixels freed; for when memory
    // runs low. The pixels of uploaded pictures have gone already (`Picture::ReleasePixels`).
    static size_t DropUnused(World& world);
};

// `picture` reduced by area averaging (in premultiplied alpha, so that transparent pixels lend
// no colour) to the smallest size that covers `width` x `height` at its own shape; the picture
// itself when it is not larger than that both ways.
std::shared_ptr<Picture> ReduceToCover(std::shared_ptr<Picture> picture, int width, int height);

}  // namespace engine
