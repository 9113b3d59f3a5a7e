#pragma once
// No window, no GPU, no sound device: frames of a fixed length as fast as the machine runs,
// real time advancing by the same amount. Input comes only from scripts.
#include "engine/app/platform.h"

namespace engine {

class HeadlessPlatform : public Platform {
  public:
    explicit HeadlessPlatform(double frameDt) : frameDt_(frameDt) {}
    void PollInput(Input&) override {}
    AppEvent NextAppEvent() override { return AppEvent::None; }
    double FrameDelta() override { return frameDt_; }
    bool IsHeadless() const override { return true; }
    std::string Describe() const override { return "headless"; }

  private:
    double frameDt_;
};

}  // namespace engine
