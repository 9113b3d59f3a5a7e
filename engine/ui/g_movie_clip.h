#pragma once
// A frame animation from pictures of the package, advanced on real time while it is on the
// screen.
#include <string>
#include <vector>

#include "engine/ui/g_object.h"

namespace engine::ui {

class GMovieClip : public GObject {
  public:
    GMovieClip() { MarkAsAdvancing(); }

    std::vector<std::string> frames;  // picture names
    double interval = 1.0 / 12.0;     // seconds per frame
    double repeatDelay = 0;           // extra pause on the last frame before running again

    bool Playing() const { return playing_; }
    void SetPlaying(bool playing) { playing_ = playing; }
    int Frame() const { return frame_; }
    // Shows a frame at once; the frame clock starts over.
    void SetFrame(int frame);
    int FrameCount() const { return int(frames.size()); }

    // Runs from start to end (-1: the last frame) `times` times (0: without end), then stops
    // on endAt (-1: the end frame) and fires PlayEnd. Takes effect from the start frame now.
    void SetPlaySettings(int start = 0, int end = -1, int times = 0, int endAt = -1);
    EventListener& OnPlayEnd() { return onPlayEnd_; }
    EventListener* Listener(EventType type) override;

    void Advance(double dt) override;
    void Setup(const nlohmann::json& node, BuildContext& context) override;

  protected:
    void DrawContent(DrawList& list, const DrawState& state) const override;

  private:
    int Clamp(int frame) const;

    bool playing_ = true;
    int frame_ = 0;
    double elapsed_ = 0;
    int start_ = 0, end_ = -1, times_ = 0, endAt_ = -1;
    int runsLeft_ = 0;
    EventListener onPlayEnd_;
};

}  // namespace engine::ui
