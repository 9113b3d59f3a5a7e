#include "game/services/pavo_ads.h"

#include <map>
#include <mutex>

#include "game/services/pavo_utils.h"

namespace game {
namespace {

using KeyedCallback = void (*)(int32_t, int32_t);

PavoEntry<int32_t(const char*)> isAdReadyEntry{"Pavokit_Ads_isAdReady"};
PavoEntry<int32_t(const char*, const char*)> isAdReady2Entry{"Pavokit_Ads_isAdReady2"};
PavoEntry<void(const char*)> openAdEntry{"Pavokit_Ads_openAd"};
// The callbacks are plain function pointers and can carry no state, so the key goes along and
// comes back as the second argument of each.
PavoEntry<void(const char*, KeyedCallback, KeyedCallback, int32_t)> openAdWithKeyEntry{
    "Pavokit_Ads_openAd_with_key"};
PavoEntry<void(const char*)> closeAdEntry{"Pavokit_Ads_closeAd"};
PavoEntry<void()> closeAllBannerAdEntry{"Pavokit_Ads_closeAllBannerAd"};
PavoEntry<void(const char*, int32_t)> loadNativeAdDataEntry{"Pavokit_Ads_loadNativeAdData"};
PavoEntry<int32_t(const char*)> getLoadedNativeAdDataCountEntry{"Pavokit_Ads_getLoadedNativeAdDataCount"};
PavoEntry<int32_t(const char*)> fetchNativeAdDataEntry{"Pavokit_Ads_fetchNativeAdData"};
PavoEntry<void(int32_t, const char*, char*, int32_t)> getNativeAdDataValueEntry{
    "Pavokit_Ads_getNativeAdDataValue"};
PavoEntry<void(int32_t, const char*)> nativeAdDataOnExposuredEntry{"Pavokit_Ads_nativeAdDataOnExposured"};
PavoEntry<void(int32_t, const char*)> nativeAdDataOnClickedEntry{"Pavokit_Ads_nativeAdDataOnClicked"};
PavoEntry<void(int32_t)> destroyNativeAdDataEntry{"Pavokit_Ads_destroyNativeAdData"};

// The library may answer on any thread, so the maps are locked; a callback runs outside the
// lock, on the library's thread.
struct AdsState {
    std::mutex mutex;
    int32_t s_openAdCallbackKey = 0;
    std::map<int32_t, PavoAds::OpenAdResultCallback> s_openAdResultCallbacks;
    std::map<int32_t, PavoAds::OnAdCloseCallback> s_onAdCloseCallbacks;
};

AdsState& State() {
    static AdsState state;
    return state;
}

// Finding, moving out and erasing happen under one lock, so of two notices with the same key only
// the first gets the callback. An unknown key gives an empty function, which the forwarders skip.
// The lock ends on return, so the callback itself may call openAd without deadlock.
template <class Callback>
Callback Take(std::map<int32_t, Callback>& map, int32_t key) {
    std::lock_guard lock(State().mutex);
    auto it = map.find(key);
    if (it == map.end()) return nullptr;
    Callback callback = std::move(it->second);
    map.erase(it);
    return callback;
}

void OnOpenAdResult(int32_t isSuccess, int32_t key) {
    if (auto callback = Take(State().s_openAdResultCallbacks, key)) callback(isSuccess != 0);
}

void OnAdClose(int32_t isReward, int32_t key) {
    if (auto callback = Take(State().s_onAdCloseCallbacks, key)) callback(isReward != 0);
}

}  // namespace

void NativeAdDataImpl::onExposured() {
    nativeAdDataOnExposuredEntry(mNativeAdDataId, PavoAds::kOriginTag);
}

void NativeAdDataImpl::onClicked() {
    nativeAdDataOnClickedEntry(mNativeAdDataId, PavoAds::kOriginTag);
}

// Dropping the C++ object does not call this; the owner has to call it to let the library release
// the advert.
void NativeAdDataImpl::destroy() {
    destroyNativeAdDataEntry(mNativeAdDataId);
}

std::string NativeAdDataImpl::getValue(const std::string& key) {
    return ReadTextResult(kValueBufferSize, [&](char* buffer, int size) {
        getNativeAdDataValueEntry(mNativeAdDataId, key, buffer, size);
    });
}

bool PavoAds::isAdReady(const std::string& adPositionName) {
    return isAdReadyEntry(adPositionName) != 0;
}

bool PavoAds::isAdReady(const std::string& adPositionName, const std::string& type) {
    return isAdReady2Entry(adPositionName, type) != 0;
}

void PavoAds::openAd(const std::string& adPositionName) {
    openAdEntry(adPositionName);
}

void PavoAds::openAd(const std::string& adPositionName, OpenAdResultCallback openAdResultCallback) {
    openAd(adPositionName, std::move(openAdResultCallback), nullptr);
}

void PavoAds::openAd(const std::string& adPositionName, OpenAdResultCallback openAdResultCallback,
                     OnAdCloseCallback onAdCloseCallback) {
    auto& s = State();
    int32_t key;
    {
        std::lock_guard lock(s.mutex);
        key = ++s.s_openAdCallbackKey;
        if (openAdResultCallback) s.s_openAdResultCallbacks[key] = std::move(openAdResultCallback);
        if (onAdCloseCallback) s.s_onAdCloseCallbacks[key] = std::move(onAdCloseCallback);
    }
    // Both forwarders always go: the library may send either notice for any advert.
    openAdWithKeyEntry(adPositionName, &OnOpenAdResult, &OnAdClose, key);
}

void PavoAds::closeAd(const std::string& adPositionName) {
    closeAdEntry(adPositionName);
}

void PavoAds::closeAllBannerAd() {
    closeAllBannerAdEntry();
}

void PavoAds::loadNativeAdData(const std::string& adPositionName, int count) {
    loadNativeAdDataEntry(adPositionName, count);
}

int PavoAds::getLoadedNativeAdDataCount(const std::string& adPositionName) {
    return getLoadedNativeAdDataCountEntry(adPositionName);
}

std::unique_ptr<NativeAdData> PavoAds::fetchNativeAdData(const std::string& adPositionName) {
    // Unreachable is not handle 0: only an answer other than -1 is an advert.
    const std::optional<int32_t> id = fetchNativeAdDataEntry.Try(adPositionName);
    if (!id || *id == -1) return nullptr;
    return std::make_unique<NativeAdDataImpl>(*id);
}

// Counts callbacks, not adverts: an openAd with both callbacks adds 2, and its result notice
// brings that down to 1.
int PavoAds::PendingCallbacks() {
    std::lock_guard lock(State().mutex);
    return int(State().s_openAdResultCallbacks.size() + State().s_onAdCloseCallbacks.size());
}

void PavoAds::Reset() {
    std::lock_guard lock(State().mutex);
    State().s_openAdCallbackKey = 0;
    State().s_openAdResultCallbacks.clear();
    State().s_onAdCloseCallbacks.clear();
}

}  // namespace game
