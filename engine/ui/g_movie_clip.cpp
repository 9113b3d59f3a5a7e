#include "engine/ui/g_movie_clip.h"

#include <algorithm>

#include "engine/ui/json_read.h"
#include "engine/ui/ui_picture_drawing.h"

namespace engine::ui {

int GMovieClip::Clamp(int frame) const {
    if (frames.empty()) return 0;
    return std::clamp(frame, 0, int(frames.size()) - 1);
}

void GMovieClip::SetFrame(int frame) {
    frame_ = Clamp(frame);
    elapsed_ = 0;
}

// The range is clamped to the frames present now, so fill frames first. Whether the clip plays is
// left as it was.
void GMovieClip::SetPlaySettings(int start, int end, int times, int endAt) {
    start_ = Clamp(start);
    end_ = end < 0 ? FrameCount() - 1 : Clamp(end);
    times_ = std::max(times, 0);
    endAt_ = endAt < 0 ? end_ : Clamp(endAt);
    runsLeft_ = times_;
    frame_ = start_;
    elapsed_ = 0;
}

EventListener* GMovieClip::Listener(EventType type) {
    if (type == EventType::PlayEnd) return &onPlayEnd_;
    return GObject::Listener(type);
}

void GMovieClip::Advance(double dt) {
    // An interval of 0 would let the loop below spin without using up time.
    if (!playing_ || frames.size() < 2 || interval <= 0) return;
    elapsed_ += dt;
    const int last = end_ < 0 ? FrameCount() - 1 : end_;
    // One long step may cover several frames: 0.35 s at an interval of 0.1 moves three frames and
    // carries 0.05 over.
    while (playing_) {
        const double wait = interval + (frame_ == last ? repeatDelay : 0);
        if (elapsed_ < wait) break;
        elapsed_ -= wait;
        if (frame_ != last) {
            ++frame_;
            // Wrapping allows a range across the end of the list: start 4, end 1 of 6 frames plays
            // 4, 5, 0, 1.
            if (frame_ >= FrameCount()) frame_ = 0;
            if (frame_ != last) continue;
            // Arriving on the last frame ends a run that is counted.
            if (times_ > 0 && --runsLeft_ <= 0) {
                // The clip is stopped before the event goes out, so a PlayEnd listener can set it
                // playing again and have that last.
                frame_ = endAt_ < 0 ? last : endAt_;
                playing_ = false;
                elapsed_ = 0;
                EventContext context;
                context.type = EventType::PlayEnd;
                context.initiator = this;
                BubbleEvent(EventType::PlayEnd, context);
            }
        } else {
            frame_ = start_;
        }
    }
}

void GMovieClip::Setup(const nlohmann::json& node, BuildContext&) {
    if (const auto* f = json::Member(node, "frames"); f && f->is_array()) {
        frames.clear();
        for (const auto& name : *f)
            if (name.is_string()) frames.push_back(name.get<std::string>());
    }
    json::ReadDouble(node, "interval", interval);
    json::ReadDouble(node, "repeatDelay", repeatDelay);
    json::ReadBool(node, "playing", playing_);
    int frame = frame_;
    if (json::ReadInt(node, "frame", frame)) frame_ = Clamp(frame);
}

void GMovieClip::DrawContent(DrawList& list, const DrawState& state) const {
    if (frames.empty()) return;
    DrawPicture(list, state, Name(), PackageName(), frames[size_t(Clamp(frame_))],
                Rect{0, 0, Width(), Height()}, FillType::ScaleFree, AlignType::Left, VertAlignType::Top,
                Color{255, 255, 255, 255});
}

}  // namespace engine::ui
