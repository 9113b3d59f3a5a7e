#include "engine/render/screenshot.h"

#include "engine/core/log.h"
#include "engine/render/picture.h"
#include "engine/render/render_backend.h"

namespace engine {

void ScreenshotRequest::Request(std::filesystem::path file, double atSeconds) {
    file_ = std::move(file);
    at_ = atSeconds;
    taken_ = false;
}

void ScreenshotRequest::TakeIfDue(RenderBackend& backend, double realtime) {
    // Half a frame of slack, as for the run's own time limit: the frame that lands on the
    // requested moment is the one taken.
    if (!file_ || taken_ || realtime + 1e-6 < at_) return;
    taken_ = true;
    auto picture = backend.ReadPixels();
    if (picture && picture->SavePng(*file_))
        Log::Notice("screenshot written to " + file_->string());
    else
        Log::Error("cannot write the screenshot " + file_->string());
}

}  // namespace engine
