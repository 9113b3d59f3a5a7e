// Renders every skin of the catalogue offscreen with the engine and writes its shop icon, a
// PNG named after the skin id, into the folder given on the command line. The characters are
// drawn twice, over black and over white, so that the icon's edges and transparency come out
// exact without relying on the render target keeping alpha.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/app/app_options.h"
#include "engine/app/sdl_platform.h"
#include "engine/core/component_registry.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/picture.h"
#include "engine/render/render_backend.h"
#include "engine/render/render_system.h"
#include "engine/render/renderer.h"
#include "game/runner/mesh_offset.h"

namespace {

namespace fs = std::filesystem;
using engine::SceneObject;
using engine::Vec3;

constexpr int kIcon = 256;       // pixels of the written icon
constexpr int kSupersample = 2;  // drawn this much larger, then averaged down
constexpr int kDraw = kIcon * kSupersample;
constexpr float kFieldOfView = 24;  // narrow: little perspective, as a portrait
constexpr float kFill = 0.86f;      // share of the icon the character's height takes
constexpr float kYaw = 0;           // faces look along -z, at the camera

engine::Bounds WorldBoundsOf(SceneObject& model) {
    engine::Bounds box;
    for (auto* r : model.GetComponentsInChildren<engine::Renderer>())
        if (r->Enabled() && r->Owner()->ActiveInHierarchy()) box.Encapsulate(r->WorldBounds());
    return box;
}

// Over black a pixel is alpha × colour, over white alpha × colour + (1 − alpha): the two give
// both back. Averaged over each kSupersample² block.
std::vector<uint8_t> Compose(const engine::Picture& black, const engine::Picture& white) {
    std::vector<uint8_t> out(size_t(kIcon) * kIcon * 4);
    const auto& b = black.Rgba();
    const auto& w = white.Rgba();
    for (int y = 0; y < kIcon; ++y) {
        for (int x = 0; x < kIcon; ++x) {
            float sum[4] = {0, 0, 0, 0};
            for (int sy = 0; sy < kSupersample; ++sy) {
                for (int sx = 0; sx < kSupersample; ++sx) {
                    const size_t i =
                        (size_t(y * kSupersample + sy) * kDraw + size_t(x * kSupersample + sx)) * 4;
                    float alpha = 0;
                    for (int c = 0; c < 3; ++c)
                        alpha += 1.f - (float(w[i + c]) - float(b[i + c])) / 255.f;
                    alpha = std::clamp(alpha / 3.f, 0.f, 1.f);
                    // Premultiplied while averaging, so that the empty background adds no colour.
                    for (int c = 0; c < 3; ++c)
                        sum[c] += float(b[i + c]) / 255.f;
                    sum[3] += alpha;
                }
            }
            const float n = float(kSupersample * kSupersample);
            const float alpha = sum[3] / n;
            const size_t o = (size_t(y) * kIcon + size_t(x)) * 4;
            for (int c = 0; c < 3; ++c) {
                const float colour = alpha > 1e-4f ? std::clamp(sum[c] / n / alpha, 0.f, 1.f) : 0.f;
                out[o + size_t(c)] = uint8_t(std::lround(colour * 255.f));
            }
            out[o + 3] = uint8_t(std::lround(alpha * 255.f));
        }
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: legrace_skin_icons OUTPUT_DIR\n");
        return 2;
    }
    const fs::path out = argv[1];
    std::error_code ec;
    fs::create_directories(out, ec);
    if (ec) {
        std::fprintf(stderr, "skin icons: cannot create %s: %s\n", out.string().c_str(),
                     ec.message().c_str());
        return 1;
    }
    // A build never opens a window, whatever display it runs under.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    int failures = 0;
    const int logId = engine::Log::Subscribe([&failures](const engine::LogMessage& m) {
        if (m.kind == engine::LogKind::Error) {
            std::fprintf(stderr, "skin icons: %s\n", m.text.c_str());
            ++failures;
        }
    });

    engine::AppOptions options;
    options.windowWidth = kDraw;
    options.windowHeight = kDraw;
    options.windowTitle = "legrace_skin_icons";
    std::string error;
    auto platform = engine::SdlPlatform::Create(options, &error);
    if (!platform) {
        std::fprintf(stderr, "skin icons: no offscreen display: %s\n", error.c_str());
        return 1;
    }
    auto backend = engine::CreateGlBackend();
    if (!backend) {
        std::fprintf(stderr, "skin icons: no OpenGL on the offscreen display\n");
        return 1;
    }

    int status = 0;
    {
        engine::World world;
        world.Resources().AddRoot(LEGRACE_ASSETS_DIR);
        engine::RegisterRenderComponents(world.Registry());
        // The one game component a skin carries; the icon frames the model by its bounds anyway.
        world.Registry().Register<game::MeshOffset>("MeshOffset").Field("Size", &game::MeshOffset::Size);
        world.Input().SetScreenSize(kDraw, kDraw);
        auto& renderer = world.Service<engine::RenderSystem>();
        renderer.SetBackend(std::move(backend));

        SceneObject* sun = world.CreateObject("Sun");
        sun->GetTransform().SetEulerAngles({40, 35, 0});
        sun->AddComponent<engine::Light>();
        sun->AddComponent<engine::Environment>()->fog = false;
        SceneObject* eye = world.CreateObject("Camera");
        auto* camera = eye->AddComponent<engine::Camera>();
        camera->fieldOfView = kFieldOfView;
        camera->nearClipPlane = 0.05f;
        camera->farClipPlane = 100;

        std::vector<std::string> ids;
        const auto catalogue =
            nlohmann::json::parse(world.Resources().LoadText("SkinConfig").value_or("{}"), nullptr, false);
        if (catalogue.is_object() && catalogue.contains("SkinList") && catalogue["SkinList"].is_array())
            for (const auto& entry : catalogue["SkinList"])
                if (entry.is_object() && entry.contains("Id") && entry["Id"].is_string())
                    ids.push_back(entry["Id"].get<std::string>());
        if (ids.empty()) {
            std::fprintf(stderr, "skin icons: SkinConfig lists no skins\n");
            status = 1;
        }

        for (const std::string& id : ids) {
            SceneObject* model = world.Instantiate(id);
            if (!model) {
                status = 1;
                continue;
            }
            // The foot is copied onto the legs in a race; in a portrait it would float.
            if (model->ChildCount() > 1) model->Child(1)->SetActive(false);
            model->GetTransform().SetEulerAngles({0, kYaw, 0});
            world.Tick(0);  // starts the renderers so that they report their bounds
            const engine::Bounds box = WorldBoundsOf(*model);
            if (box.empty) {
                std::fprintf(stderr, "skin icons: %s draws nothing\n", id.c_str());
                status = 1;
                world.Destroy(model);
                continue;
            }
            model->GetTransform().SetPosition(model->GetTransform().Position() - box.Center());
            const Vec3 size = box.Size();
            const float half = std::max(size.y, size.x) * 0.5f / kFill;
            const float distance = half / std::tan(kFieldOfView * 0.5f * 3.14159265f / 180.f) + size.z * 0.5f;
            eye->GetTransform().SetPosition({0, 0, -distance});

            std::shared_ptr<engine::Picture> shots[2];
            const engine::Color backgrounds[2] = {engine::Color(0, 0, 0, 1), engine::Color(1, 1, 1, 1)};
            for (int k = 0; k < 2; ++k) {
                camera->backgroundColor = backgrounds[k];
                world.Tick(0);
                shots[k] = renderer.Capture();
            }
            world.Destroy(model);
            world.Tick(0);
            if (!shots[0] || !shots[1] || shots[0]->Width() != kDraw || shots[1]->Height() != kDraw) {
                std::fprintf(stderr, "skin icons: nothing drawn for %s\n", id.c_str());
                status = 1;
                continue;
            }
            const engine::Picture icon(kIcon, kIcon, Compose(*shots[0], *shots[1]), id);
            if (!icon.SavePng(out / (id + ".png"))) {
                std::fprintf(stderr, "skin icons: cannot write %s.png\n", id.c_str());
                status = 1;
            }
        }
        renderer.SetBackend(nullptr);  // GL objects go while their context is still there
    }
    platform.reset();
    engine::Log::Unsubscribe(logId);
    return status != 0 || failures > 0 ? 1 : 0;
}
