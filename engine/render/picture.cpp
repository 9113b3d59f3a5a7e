#include "engine/render/picture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <future>
#include <map>
#include <optional>
#include <tuple>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/world.h"
#include "engine/render/render_system.h"

namespace engine {
namespace {

std::atomic<uint64_t> g_nextPictureId{1};

// SDL_image decodes without the rest of SDL; initialising PNG support once is enough.
bool EnsurePng() {
    static const bool ok = (IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) != 0;
    if (!ok) Log::Error(std::string("SDL_image has no PNG support: ") + IMG_GetError());
    return ok;
}

// The size a picture of w x h is kept at to cover a screen of width x height; none when it
// is kept as it is.
std::optional<std::pair<int, int>> CoverSize(int w, int h, int width, int height) {
    if (width <= 0 || height <= 0 || w <= width || h <= height) return std::nullopt;
    const double scale = std::max(double(width) / w, double(height) / h);
    return std::pair<int, int>{std::max(1, int(std::ceil(w * scale - 1e-6))),
                               std::max(1, int(std::ceil(h * scale - 1e-6)))};
}

// Which source pixels one output pixel averages, and by how much each.
struct Tap {
    int first = 0;
    std::vector<float> weights;
};

std::vector<Tap> Taps(int from, int to) {
    std::vector<Tap> out(static_cast<size_t>(to));
    const double step = double(from) / to;
    for (int i = 0; i < to; ++i) {
        const double a = i * step, b = std::min<double>(from, (i + 1) * step);
        Tap& t = out[size_t(i)];
        t.first = int(a);
        const int last = std::min(from - 1, int(std::ceil(b)) - 1);
        for (int s = t.first; s <= last; ++s)
            t.weights.push_back(float((std::min<double>(s + 1, b) - std::max<double>(s, a)) / (b - a)));
    }
    return out;
}

// Area averaging in premultiplied alpha, one output row at a time, so that reducing a large
// picture needs a row of floats beside it rather than a second copy of it.
std::vector<uint8_t> Reduce(const uint8_t* src, size_t pitch, int w, int h, int outW, int outH) {
    const std::vector<Tap> across = Taps(w, outW), down = Taps(h, outH);
    std::vector<float> column(size_t(w) * 4);
    std::vector<uint8_t> out(size_t(outW) * size_t(outH) * 4);
    for (int y = 0; y < outH; ++y) {
        const Tap& ty = down[size_t(y)];
        std::fill(column.begin(), column.end(), 0.f);
        for (size_t k = 0; k < ty.weights.size(); ++k) {
            const uint8_t* row = src + size_t(ty.first + int(k)) * pitch;
            const float wk = ty.weights[k];
            for (int x = 0; x < w; ++x) {
                const uint8_t* p = row + size_t(x) * 4;
                const float a = p[3] / 255.f * wk;
                float* c = &column[size_t(x) * 4];
                c[0] += p[0] * a;
                c[1] += p[1] * a;
                c[2] += p[2] * a;
                c[3] += a;
            }
        }
        for (int x = 0; x < outW; ++x) {
            const Tap& tx = across[size_t(x)];
            float acc[4] = {0, 0, 0, 0};
            for (size_t k = 0; k < tx.weights.size(); ++k) {
                const float* c = &column[size_t(tx.first + int(k)) * 4];
                for (int ch = 0; ch < 4; ++ch)
                    acc[ch] += c[ch] * tx.weights[k];
            }
            uint8_t* d = &out[(size_t(y) * size_t(outW) + size_t(x)) * 4];
            for (int ch = 0; ch < 3; ++ch)
                d[ch] = acc[3] > 0 ? uint8_t(std::clamp(acc[ch] / acc[3] + 0.5f, 0.f, 255.f)) : 0;
            d[3] = uint8_t(std::clamp(acc[3] * 255.f + 0.5f, 0.f, 255.f));
        }
    }
    return out;
}

// A PNG file as a picture, reduced to cover width x height (0 x 0: kept whole) straight from
// the decoder's pixels; it decodes them again the same way once they were let go.
std::shared_ptr<Picture> ReadPngReduced(const std::filesystem::path& path, int width, int height,
                                        std::string& error) {
    if (!EnsurePng()) {
        error = "cannot read the picture " + path.string() + ": no PNG support";
        return nullptr;
    }
    SDL_Surface* loaded = IMG_Load(path.string().c_str());
    if (!loaded) {
        error = "cannot read the picture " + path.string() + ": " + IMG_GetError();
        return nullptr;
    }
    SDL_Surface* rgba = loaded->format->format == SDL_PIXELFORMAT_RGBA32
                            ? loaded
                            : SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    if (rgba != loaded) SDL_FreeSurface(loaded);
    if (!rgba) {
        error = "cannot convert the picture " + path.string() + ": " + SDL_GetError();
        return nullptr;
    }
    SDL_LockSurface(rgba);
    const auto* pixels = static_cast<const uint8_t*>(rgba->pixels);
    const size_t pitch = size_t(rgba->pitch);
    int outW = rgba->w, outH = rgba->h;
    std::vector<uint8_t> out;
    if (const auto size = CoverSize(rgba->w, rgba->h, width, height)) {
        std::tie(outW, outH) = *size;
        out = Reduce(pixels, pitch, rgba->w, rgba->h, outW, outH);
    } else {
        out.resize(size_t(outW) * size_t(outH) * 4);
        for (int y = 0; y < outH; ++y)
            std::memcpy(&out[size_t(y) * size_t(outW) * 4], pixels + size_t(y) * pitch, size_t(outW) * 4);
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    auto picture = std::make_shared<Picture>(outW, outH, std::move(out), path.stem().string());
    picture->SetRemake([path, width, height, outW, outH](std::vector<uint8_t>& rgba, std::string& error) {
        std::shared_ptr<Picture> again = ReadPngReduced(path, width, height, error);
        if (!again) return false;
        if (again->Width() != outW || again->Height() != outH) {
            error = "the picture " + path.string() + " changed since it was first read";
            return false;
        }
        rgba = std::move(again->MutableRgba());
        return true;
    });
    return picture;
}

// What a decode hands back to the main thread: the log is written there, not on the loader.
struct Decoded {
    std::shared_ptr<const Picture> picture;
    std::string error;
};

Decoded Decode(const std::filesystem::path& file, int screenWidth, int screenHeight) {
    Decoded out;
    out.picture = ReadPngReduced(file, screenWidth, screenHeight, out.error);
    return out;
}

// Held by the world whose resources the pictures came from, so that a world with other
// resource roots never sees the pictures of an earlier one. Keyed by file: a name and the
// path a UI package gives for the same file share one decode.
struct PictureCache final : WorldService {
    struct Entry {
        std::shared_future<Decoded> pending;  // valid while a loader thread may still be at it
        std::shared_ptr<const Picture> picture;
    };
    std::map<std::string, Entry, std::less<>> byFile;
    // Names already resolved to their file; an empty path for a name with no file.
    std::map<std::string, std::string, std::less<>> fileOfName;

    ~PictureCache() override {
        // The loaders hold no reference to the cache, but they must not outlive the world.
        for (auto& [file, entry] : byFile)
            if (entry.pending.valid()) entry.pending.wait();
    }

    std::shared_ptr<const Picture> Collect(Entry& entry) {
        if (entry.pending.valid()) {
            const Decoded& decoded = entry.pending.get();
            if (!decoded.error.empty()) Log::Error(decoded.error);
            entry.picture = decoded.picture;
            entry.pending = {};
        }
        return entry.picture;
    }
};

// The cache of the current world when `resources` are its own; none otherwise.
PictureCache* CacheFor(const Resources& resources, World** owner = nullptr) {
    World* world = World::CurrentOrNull();
    if (!world || &world->Resources() != &resources) return nullptr;
    if (owner) *owner = world;
    return &world->Service<PictureCache>();
}

// The file of a picture name, remembered, so that drawing a picture every frame copies no path;
// null (reported once) when there is none. Without a cache the path is kept in `scratch`.
const std::string* FileOf(PictureCache* cache, const Resources& resources, std::string_view name,
                          std::string& scratch) {
    if (cache)
        if (auto it = cache->fileOfName.find(name); it != cache->fileOfName.end())
            return it->second.empty() ? nullptr : &it->second;
    scratch.clear();
    if (auto path = resources.Find(name, ".png"))
        scratch = path->string();
    else
        Log::Error("picture not found: " + std::string(name));
    if (!cache) return scratch.empty() ? nullptr : &scratch;
    // A miss is remembered too, so a missing picture costs one message, not one per frame.
    const std::string& file = cache->fileOfName.emplace(std::string(name), scratch).first->second;
    return file.empty() ? nullptr : &file;
}

std::shared_ptr<const Picture> GetFromFile(PictureCache* cache, World* world, const std::string& file) {
    const int w = world ? world->Input().ScreenWidth() : 0, h = world ? world->Input().ScreenHeight() : 0;
    if (!cache) {
        Decoded decoded = Decode(file, w, h);
        if (!decoded.error.empty()) Log::Error(decoded.error);
        return decoded.picture;
    }
    auto it = cache->byFile.find(file);
    if (it == cache->byFile.end()) {
        Decoded decoded = Decode(file, w, h);
        if (!decoded.error.empty()) Log::Error(decoded.error);
        it = cache->byFile.emplace(file, PictureCache::Entry{{}, decoded.picture}).first;
    }
    return cache->Collect(it->second);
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

const std::vector<uint8_t>& Picture::Rgba() const {
    if (HoldsPixels()) return rgba_;
    const size_t bytes = size_t(width_) * size_t(height_) * 4;
    std::string error;
    if (!remake_(rgba_, error) || rgba_.size() != bytes) {
        if (error.empty()) error = "the picture " + name_ + " changed since it was first made";
        Log::Error(error);
        rgba_.assign(bytes, 0);
    }
    return rgba_;
}

std::vector<uint8_t>& Picture::MutableRgba() {
    Rgba();
    remake_ = nullptr;
    return rgba_;
}

size_t Picture::ReleasePixels() const {
    if (!CanMakeAgain()) return 0;
    const size_t bytes = rgba_.capacity();
    std::vector<uint8_t>().swap(rgba_);
    return bytes;
}

Color Picture::PixelAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return {0, 0, 0, 0};
    const uint8_t* p = &Rgba()[(size_t(y) * size_t(width_) + size_t(x)) * 4];
    return {p[0] / 255.f, p[1] / 255.f, p[2] / 255.f, p[3] / 255.f};
}

std::shared_ptr<Picture> Picture::LoadPng(const std::filesystem::path& path) {
    std::string error;
    std::shared_ptr<Picture> picture = ReadPng(path, error);
    if (!picture) Log::Error(error);
    return picture;
}

std::shared_ptr<Picture> Picture::ReadPng(const std::filesystem::path& path, std::string& error) {
    return ReadPngReduced(path, 0, 0, error);
}

bool Picture::SavePng(const std::filesystem::path& path) const {
    if (!EnsurePng() || width_ <= 0 || height_ <= 0) return false;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint8_t*>(Rgba().data()), width_, height_, 32, width_ * 4, SDL_PIXELFORMAT_RGBA32);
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
    if (name.empty()) return nullptr;
    World* world = nullptr;
    PictureCache* cache = CacheFor(resources, &world);
    std::string scratch;
    const std::string* file = FileOf(cache, resources, name, scratch);
    return file ? GetFromFile(cache, world, *file) : nullptr;
}

std::shared_ptr<const Picture> Pictures::GetFile(Resources& resources, const std::filesystem::path& file) {
    World* world = nullptr;
    PictureCache* cache = CacheFor(resources, &world);
    return GetFromFile(cache, world, file.string());
}

void Pictures::Preload(Resources& resources, std::string_view name) {
    World* world = nullptr;
    PictureCache* cache = CacheFor(resources, &world);
    if (!cache || name.empty()) return;
    std::string scratch;
    const std::string* file = FileOf(cache, resources, name, scratch);
    if (!file || cache->byFile.count(*file)) return;
    // Nothing will show it: a headless run would only spend a core decoding it.
    if (auto* renderer = world->FindService<RenderSystem>(); renderer && !renderer->Backend().Draws()) return;
    // SDL_image starts its PNG support on this thread, not racing on the loader's.
    if (!EnsurePng()) return;
    const int w = world->Input().ScreenWidth(), h = world->Input().ScreenHeight();
    // The loader is not an SDL thread: what SDL keeps per thread (the text of a failed decode's
    // error) is freed only if the thread says so before it ends.
    auto decodeOnLoader = [](std::string path, int width, int height) {
        Decoded decoded = Decode(path, width, height);
        SDL_TLSCleanup();
        return decoded;
    };
    cache->byFile.emplace(
        *file,
        PictureCache::Entry{std::async(std::launch::async, decodeOnLoader, *file, w, h).share(), nullptr});
}

void Pictures::Clear() {
    if (World* world = World::CurrentOrNull())
        if (auto* cache = world->FindService<PictureCache>()) {
            for (auto& [file, entry] : cache->byFile)
                if (entry.pending.valid()) entry.pending.wait();
            cache->byFile.clear();
            cache->fileOfName.clear();
        }
}

size_t Pictures::DropUnused(World& world) {
    auto* cache = world.FindService<PictureCache>();
    if (!cache) return 0;
    size_t freed = 0;
    std::erase_if(cache->byFile, [&](const auto& item) {
        const PictureCache::Entry& entry = item.second;
        // One still decoding is wanted soon; one the cache alone holds can be decoded again.
        if (entry.pending.valid() || !entry.picture || entry.picture.use_count() != 1) return false;
        freed += entry.picture->PixelBytes();
        return true;
    });
    return freed;
}

std::shared_ptr<Picture> ReduceToCover(std::shared_ptr<Picture> picture, int width, int height) {
    if (!picture) return picture;
    const std::optional<std::pair<int, int>> size =
        CoverSize(picture->Width(), picture->Height(), width, height);
    if (!size) return picture;
    return std::make_shared<Picture>(size->first, size->second,
                                     Reduce(picture->Rgba().data(), size_t(picture->Width()) * 4,
                                            picture->Width(), picture->Height(), size->first, size->second),
                                     picture->Name());
}

}  // namespace engine
