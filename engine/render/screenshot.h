#pragma once
// `--screenshot FILE --screenshot-at S`: the first frame drawn at or after S seconds of real
// time, written as a PNG once.
#include <filesystem>
#include <optional>

namespace engine {

class RenderBackend;

class ScreenshotRequest {
  public:
    void Request(std::filesystem::path file, double atSeconds);
    bool Taken() const { return taken_; }
    // Called after a frame is drawn; reads the frame back when its time has come.
    void TakeIfDue(RenderBackend& backend, double realtime);

  private:
    std::optional<std::filesystem::path> file_;
    double at_ = 0;
    bool taken_ = false;
};

}  // namespace engine
