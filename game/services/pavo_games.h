#pragma once
// Host utilities of the native service library: safe-area insets, toasts, the exit dialog, the
// bad-word filter, music and app-state notices, vibration, the user id and promoted apps.
// Each listener setter keeps one callback per slot, the newest; the splash-screen and exit
// dialog slots are one-shot.
#include <functional>
#include <memory>
#include <string>

namespace game {

struct Rect {
    Rect() = default;
    Rect(float l, float t, float r, float b) : left(l), top(t), right(r), bottom(b) {}
    float left = 0, top = 0, right = 0, bottom = 0;
};

class IPromoteAppData {
  public:
    virtual ~IPromoteAppData() = default;
    virtual std::string getTitle() = 0;
    virtual std::string getDesc() = 0;
    virtual std::string getPosition() = 0;
    virtual std::string getIconUrl() = 0;
    virtual bool open() = 0;
};

class PromoteAppData final : public IPromoteAppData {
  public:
    static constexpr int kTextBufferSize = 256;
    explicit PromoteAppData(int handle) : id(handle) {}
    std::string getTitle() override;
    std::string getDesc() override;
    std::string getPosition() override;
    std::string getIconUrl() override;
    bool open() override;

    const int id;
};

class PavoGames {
  public:
    using OnSplashScreenFinishListener = std::function<void()>;
    using OnBecameForegroundListener = std::function<void()>;
    using OnBecameBackgroundListener = std::function<void()>;
    using OnAwakenListener = std::function<void()>;
    using OnPauseMusicFunc = std::function<void()>;
    using OnResumeMusicFunc = std::function<void()>;
    using OpenExitGameCallback = std::function<void(bool isConfirmExit)>;

    static constexpr int kUserIdBufferSize = 1024;

    static Rect getSafeInsets();
    static void onSplashScreenFinish(OnSplashScreenFinishListener listener);
    static void setOnBecameForegroundListener(OnBecameForegroundListener listener);
    static void setOnBecameBackgroundListener(OnBecameBackgroundListener listener);
    static void setOnAwakenListener(OnAwakenListener listener);
    static void showToast(const std::string& text);
    static bool isExitGame();
    static void openExitGame(OpenExitGameCallback callback);
    static bool isBadWord(const std::string& text);
    static void onPauseMusic(OnPauseMusicFunc func);
    static void onResumeMusic(OnResumeMusicFunc func);
    static bool hasVibrator();
    static void vibrate(int milliseconds, int amplitude);
    static void cancelVibrate();
    static std::string getUserId();
    // None when the library answers 0 or less.
    static std::unique_ptr<IPromoteAppData> fetchPromoteAppData(const std::string& position);

    // Empties every slot.
    static void Reset();
};

}  // namespace game
