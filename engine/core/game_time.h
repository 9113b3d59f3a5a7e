#pragma once
// Frame time of a world: scaled, app and wall time, and the fixed physics step. Pausing stops
// game time and app time together; wall time never stops, for what must move while paused.

namespace engine {

class GameTime {
  public:
    static constexpr float kFixedDeltaTime = 0.02f;
    static constexpr double kMaxFrameDelta = 1.0 / 3.0;

    // Scaled time of this frame; the fixed step while physics callbacks run.
    float DeltaTime() const { return inFixedStep_ ? kFixedDeltaTime : deltaTime_; }
    float UnscaledDeltaTime() const { return unscaledDeltaTime_; }
    float FixedDeltaTime() const { return kFixedDeltaTime; }
    float TimeScale() const { return timeScale_; }
    void SetTimeScale(float scale) { timeScale_ = scale < 0 ? 0 : scale; }

    // Seconds of scaled time since start-up.
    double Time() const { return time_; }
    // Seconds of real time since start-up (advanced by each frame's real delta), paused or not.
    double UnscaledTime() const { return unscaledTime_; }
    double RealtimeSinceStartup() const { return unscaledTime_; }
    // Seconds of real time the app has run unpaused: what the game's real-time waits count, so
    // that a pause holds them and they go on with what they had left.
    double AppTime() const { return appTime_; }
    // While paused, game time and app time stand still whatever the time scale.
    void SetPaused(bool paused) { paused_ = paused; }
    bool Paused() const { return paused_; }
    long FrameCount() const { return frameCount_; }
    bool InFixedStep() const { return inFixedStep_; }

    void BeginFrame(double realDelta) {
        if (realDelta < 0) realDelta = 0;
        const double capped = realDelta < kMaxFrameDelta ? realDelta : kMaxFrameDelta;
        unscaledDeltaTime_ = float(realDelta);
        unscaledTime_ += realDelta;
        if (paused_) {
            deltaTime_ = 0;
        } else {
            deltaTime_ = float(capped * timeScale_);
            time_ += capped * timeScale_;
            appTime_ += realDelta;
        }
        ++frameCount_;
    }
    void SetInFixedStep(bool inFixed) { inFixedStep_ = inFixed; }

  private:
    float deltaTime_ = 0;
    float unscaledDeltaTime_ = 0;
    float timeScale_ = 1;
    double time_ = 0;
    double unscaledTime_ = 0;
    double appTime_ = 0;
    long frameCount_ = 0;
    bool inFixedStep_ = false;
    bool paused_ = false;
};

}  // namespace engine
