#pragma once
// What the main loop needs from the machine it runs on: events, frame pacing and presenting.
#include <string>

namespace engine {

class Input;

// Pause and Resume: the app went to the background (or its window was minimised) and came back.
// LowMemory: the system asks for memory back. Quit: closed, or the system is ending the app.
enum class AppEvent { None, Pause, Resume, FocusLost, FocusGained, LowMemory, Quit };

class Platform {
  public:
    virtual ~Platform() = default;
    // Feeds this frame's input and returns the next app event (None when there is none left).
    virtual void PollInput(Input& input) = 0;
    virtual AppEvent NextAppEvent() = 0;
    // Real seconds since the previous frame.
    virtual double FrameDelta() = 0;
    virtual void Present() {}
    virtual bool IsHeadless() const = 0;
    // The drawable size in pixels; 0 when there is nothing to draw on.
    virtual int Width() const { return 0; }
    virtual int Height() const { return 0; }
    // Asks for a window of this many pixels. False where nothing can be resized: the caller then
    // only tells the engine the new screen size.
    virtual bool Resize(int /*width*/, int /*height*/) { return false; }
    virtual std::string Describe() const = 0;
};

}  // namespace engine
