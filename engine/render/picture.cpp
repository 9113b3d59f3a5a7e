#include "engine/render/picture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <atomic>
#include <cstring>
#include <map>

#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/world.h"

namespace engine {
namespace {

std::atomic<uint64_t> g_nextPictureId{1};

// SDL_image decodes without the rest of SDL; initialising PNG support once is enough.
bool EnsurePng() {
    static const bool ok = (IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) != 0;
    if (!ok) Log::Error(std::string("SDL_image has no PNG support: ") + IMG_GetError());
    return ok;
}

// Held by the world whose resources the pictures came from, so that a world with other
// resource roots never sees the pictures of an earlier one.
struct PictureCache final : WorldService {
    std::map<std::string, std::shared_ptr<const Picture>, std::less<>> byName;
};

// The cache of the current world when `resources` are its own; none otherwise.
PictureCache* CacheFor(const Resources& resources) {
    World* world = World::CurrentOrNull();
    if (!world || &world->Resources() != &resources) return nullptr;
    return &world->Service<PictureCache>();
}

}  // namespace

Picture::Picture(int width, int height, std::vector<uint8_t> rgba, std::string name)
    : width_(width), height_(height), rgba_(std::move(rgba)), name_(std::move(name)), id_(g_nextPictureId++) {
    rgba_.resize(size_t(width_) * size_t(height_) * 4);
}

Picture::Picture(int width, int height, Color fill)
    : Picture(width, height, std::vector<uint8_t>(size_t(width) * size_t(height) * 4)) {
    const uint32_t packed = fill.PackRgba8();
    for (size_t i = 0; i < rgba_.size(); i += 4)
        std::memcpy(&rgba_[i], &packed, 4);
}

Color Picture::PixelAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return {0, 0, 0, 0};
    const uint8_t* p = &rgba_[(size_t(y) * size_t(width_) + size_t(x)) * 4];
    return {p[0] / 255.f, p[1] / 255.f, p[2] / 255.f, p[3] / 255.f};
}

std::shared_ptr<Picture> Picture::LoadPng(const std::filesystem::path& path) {
    if (!EnsurePng()) return nullptr;
    SDL_Surface* loaded = IMG_Load(path.string().c_str());
    if (!loaded) {
        Log::Error("cannot read the picture " + path.string() + ": " + IMG_GetError());
        return nullptr;
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) {
        Log::Error("cannot convert the picture " + path.string() + ": " + SDL_GetError());
        return nullptr;
    }
    std::vector<uint8_t> pixels(size_t(rgba->w) * size_t(rgba->h) * 4);
    SDL_LockSurface(rgba);
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(&pixels[size_t(y) * size_t(rgba->w) * 4],
                    static_cast<const uint8_t*>(rgba->pixels) + size_t(y) * size_t(rgba->pitch),
                    size_t(rgba->w) * 4);
    SDL_UnlockSurface(rgba);
    auto picture = std::make_shared<Picture>(rgba->w, rgba->h, std::move(pixels), path.stem().string());
    SDL_FreeSurface(rgba);
    return picture;
}

bool Picture::SavePng(const std::filesystem::path& path) const {
    if (!EnsurePng() || width_ <= 0 || height_ <= 0) return false;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint8_t*>(rgba_.data()), width_, height_, 32, width_ * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        Log::Error(std::string("cannot wrap a picture for saving: ") + SDL_GetError());
        return false;
    }
    const bool ok = IMG_SavePNG(surface, path.string().c_str()) == 0;
    if (!ok) Log::Error("cannot write " + path.string() + ": " + IMG_GetError());
    SDL_FreeSurface(surface);
    return ok;
}

std::shared_ptr<const Picture> Pictures::Get(Resources& resources, std::string_view name) {
    PictureCache* cache = CacheFor(resources);
    if (cache)
        if (auto it = cache->byName.find(name); it != cache->byName.end()) return it->second;
    if (name.empty()) return nullptr;
    std::shared_ptr<const Picture> picture;
    if (auto path = resources.Find(name, ".png"))
        picture = Picture::LoadPng(*path);
    else
        Log::Error("picture not found: " + std::string(name));
    // A miss is remembered too, so a missing picture costs one message, not one per frame.
    if (cache) cache->byName.emplace(std::string(name), picture);
    return picture;
}

void Pictures::Clear() {
    if (World* world = World::CurrentOrNull())
        if (auto* cache = world->FindService<PictureCache>()) cache->byName.clear();
}

}  // namespace engine
