#pragma once
// What draws a gathered frame. The OpenGL back end draws into an off-screen target and
// copies it to the window; the null back end (headless runs) draws nothing.
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class Batch2D;
class Picture;
struct ViewFrame;

class RenderBackend {
  public:
    virtual ~RenderBackend() = default;
    // False for a back end that draws nothing: the frame is then not even gathered.
    virtual bool Draws() const = 0;
    // Pixels of the target this frame; the window's drawable size for a window.
    virtual void BeginFrame() {}
    virtual int TargetWidth() const = 0;
    virtual int TargetHeight() const = 0;
    virtual void DrawView(const ViewFrame& /*view*/) {}
    virtual void DrawOverlay(const Batch2D& /*batch*/) {}
    // Finishes the frame and copies it to the window when there is one.
    virtual void EndFrame() {}
    // Waits until the frame's drawing is done (benchmarks).
    virtual void Finish() {}
    // Does one step of getting ready for the frames to come, between frames, off the screen:
    // true while steps remain. A software renderer compiles a shader for each state it first
    // draws in, so a step draws what the frames will draw in one such state.
    virtual bool WarmUp() { return false; }
    // The last finished frame, rows top to bottom; nullptr when nothing was drawn.
    virtual std::shared_ptr<Picture> ReadPixels() { return nullptr; }
    virtual std::string Describe() const = 0;
};

class NullBackend : public RenderBackend {
  public:
    bool Draws() const override { return false; }
    int TargetWidth() const override { return 0; }
    int TargetHeight() const override { return 0; }
    std::string Describe() const override { return "no rendering"; }
};

// Samples per pixel of the frame's target: `setting` (LEGRACE_MSAA) when given, else none on a
// software renderer (named by GL_RENDERER) and 4 on a GPU.
int ChooseSamples(std::string_view renderer, const char* setting);

// OpenGL 3.3 core (or OpenGL ES 3.0) on the context current on this thread; nullptr, with the
// reason in the log, when there is none or it is too old.
std::unique_ptr<RenderBackend> CreateGlBackend();

}  // namespace engine
