#pragma once
// The machine as SDL2 shows it: a resizable portrait window with an OpenGL 3.3 core context
// (OpenGL ES 3.0 where that is all there is), vsync, mouse and touch as the primary pointer,
// keys, and the app's focus, minimise and quit as app events. Frames are paced to the
// display's refresh rate. SDL stays inside the .cpp: nothing here exposes it.
#include <memory>
#include <string>

#include "engine/app/app_options.h"
#include "engine/app/platform.h"

namespace engine {

class SdlPlatform : public Platform {
  public:
    // Opens the window and makes its context current. nullptr, with SDL's reason in `error`,
    // when no display can be opened. `videoDriver` forces an SDL video driver ("offscreen").
    // SDL's video stays started for the rest of the process, so later windows get the driver
    // the first one found.
    static std::unique_ptr<SdlPlatform> Create(const AppOptions& options, std::string* error,
                                               const char* videoDriver = nullptr);
    ~SdlPlatform() override;

    void PollInput(Input& input) override;
    AppEvent NextAppEvent() override;
    double FrameDelta() override;
    void Present() override;
    bool IsHeadless() const override { return false; }
    std::string Describe() const override;

    // The drawable size in pixels.
    int Width() const override;
    int Height() const override;
    bool Resize(int width, int height) override;
    const std::string& VideoDriver() const;
    bool HasVsync() const;

  private:
    SdlPlatform();
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
