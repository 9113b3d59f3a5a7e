#pragma once
// Adverts of the native service library: opened by position name, banners, native adverts.
// Callbacks of an advert are kept under a key of their own, so a late or repeated notice from
// the library reaches only the call it belongs to, and each callback runs at most once.
#include <functional>
#include <memory>
#include <string>

namespace game {

class NativeAdData {
  public:
    virtual ~NativeAdData() = default;
    virtual std::string getTitle() = 0;
    virtual std::string getDesc() = 0;
    virtual std::string getIconUrl() = 0;
    virtual std::string getImgUrl() = 0;
    virtual std::string getLogoUrl() = 0;
    virtual void onExposured() = 0;
    virtual void onClicked() = 0;
    virtual void destroy() = 0;
};

class NativeAdDataImpl final : public NativeAdData {
  public:
    static constexpr int kValueBufferSize = 256;
    explicit NativeAdDataImpl(int id) : mNativeAdDataId(id) {}

    std::string getTitle() override { return getValue("title"); }
    std::string getDesc() override { return getValue("desc"); }
    std::string getIconUrl() override { return getValue("iconUrl"); }
    std::string getImgUrl() override { return getValue("imgUrl"); }
    std::string getLogoUrl() override { return getValue("logoUrl"); }
    void onExposured() override;
    void onClicked() override;
    void destroy() override;
    std::string getValue(const std::string& key);

    const int mNativeAdDataId;
};

class PavoAds {
  public:
    using OpenAdResultCallback = std::function<void(bool isSuccess)>;
    using OnAdCloseCallback = std::function<void(bool isReward)>;

    // Names the calling layer in native-advert notices.
    static constexpr const char* kOriginTag = "cpp";

    static bool isAdReady(const std::string& adPositionName);
    static bool isAdReady(const std::string& adPositionName, const std::string& type);
    static void openAd(const std::string& adPositionName);
    static void openAd(const std::string& adPositionName, OpenAdResultCallback openAdResultCallback);
    static void openAd(const std::string& adPositionName, OpenAdResultCallback openAdResultCallback,
                       OnAdCloseCallback onAdCloseCallback);
    static void closeAd(const std::string& adPositionName);
    static void closeAllBannerAd();
    static void loadNativeAdData(const std::string& adPositionName, int count);
    static int getLoadedNativeAdDataCount(const std::string& adPositionName);
    // None when the library has none (it answers -1).
    static std::unique_ptr<NativeAdData> fetchNativeAdData(const std::string& adPositionName);

    // Callbacks still waiting, for tests and diagnostics.
    static int PendingCallbacks();
    // Back to the start: key 0, no callbacks kept.
    static void Reset();
};

}  // namespace game
