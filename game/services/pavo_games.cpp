#include "game/services/pavo_games.h"

#include <mutex>

#include "game/services/pavo_utils.h"

namespace game {
namespace {

using Notice = void (*)();
using BoolNotice = void (*)(int32_t);

// The name is looked up at the first call and the result is cast to the signature given here with
// no check at run time, so a signature must match the library's own exactly.
PavoEntry<void(float*, float*, float*, float*)> getSafeInsetsEntry{"Pavokit_Games_getSafeInsets"};
PavoEntry<void(Notice)> onSplashScreenFinishEntry{"Pavokit_Games_onSplashScreenFinish"};
PavoEntry<void(Notice)> setOnBecameForegroundListenerEntry{"Pavokit_Games_setOnBecameForegroundListener"};
PavoEntry<void(Notice)> setOnBecameBackgroundListenerEntry{"Pavokit_Games_setOnBecameBackgroundListener"};
PavoEntry<void(Notice)> setOnAwakenListenerEntry{"Pavokit_Games_setOnAwakenListener"};
PavoEntry<void(const char*)> showToastEntry{"Pavokit_Games_showToast"};
PavoEntry<int32_t()> isExitGameEntry{"Pavokit_Games_isExitGame"};
PavoEntry<void(BoolNotice)> openExitGameEntry{"Pavokit_Games_openExitGame"};
PavoEntry<int32_t(const char*)> isBadWordEntry{"Pavokit_Games_isBadWord"};
PavoEntry<void(Notice)> onPauseMusicEntry{"Pavokit_Games_onPauseMusic"};
PavoEntry<void(Notice)> onResumeMusicEntry{"Pavokit_Games_onResumeMusic"};
PavoEntry<int32_t()> hasVibratorEntry{"Pavokit_Games_hasVibrator"};
PavoEntry<void(int32_t, int32_t)> vibrateEntry{"Pavokit_Games_vibrate"};
PavoEntry<void()> cancelVibrateEntry{"Pavokit_Games_cancelVibrate"};
PavoEntry<void(char*, int32_t)> getUserIdEntry{"Pavokit_Games_getUserId"};
PavoEntry<int32_t(const char*)> fetchPromoteAppDataEntry{"Pavokit_Games_fetchPromoteAppData"};
PavoEntry<void(int32_t, char*, int32_t)> getPromoteAppPositionEntry{"Pavokit_Games_getPromoteAppPosition"};
PavoEntry<void(int32_t, char*, int32_t)> getPromoteAppTitleEntry{"Pavokit_Games_getPromoteAppTitle"};
PavoEntry<void(int32_t, char*, int32_t)> getPromoteAppDescEntry{"Pavokit_Games_getPromoteAppDesc"};
PavoEntry<void(int32_t, char*, int32_t)> getPromoteAppIconUrlEntry{"Pavokit_Games_getPromoteAppIconUrl"};
PavoEntry<int32_t(int32_t)> openPromoteAppEntry{"Pavokit_Games_openPromoteApp"};

// Notices arrive on the library's threads, so the slots are locked; a callback runs outside
// the lock.
struct Slots {
    // Guards every slot below; S() itself needs no lock, since a function-local static is
    // initialised once even when threads race.
    std::mutex mutex;
    PavoGames::OnSplashScreenFinishListener s_onSplashScreenFinishListener;
    PavoGames::OnBecameForegroundListener s_onBecameForegroundListener;
    PavoGames::OnBecameBackgroundListener s_onBecameBackgroundListener;
    PavoGames::OnAwakenListener s_onAwakenListener;
    PavoGames::OpenExitGameCallback s_openExitGameCallback;
    PavoGames::OnPauseMusicFunc s_onPauseMusicFunc;
    PavoGames::OnResumeMusicFunc s_onResumeMusicFunc;
};

Slots& S() {
    static Slots slots;
    return slots;
}

// The pointer to member names the slot, so one template serves both callback types. Storing an
// empty callback switches the notice off, because the functions below test what they read before
// calling it.
template <class Callback>
void Store(Callback Slots::*slot, Callback callback) {
    std::lock_guard lock(S().mutex);
    S().*slot = std::move(callback);
}

// Standing slots stay set; one-shot slots are emptied before their callback runs, so that a
// callback may set the slot again for the next time.
template <class Callback>
Callback Read(Callback Slots::*slot, bool oneShot) {
    std::lock_guard lock(S().mutex);
    // A copy, not a reference: another thread may replace or empty the slot while this callback is
    // still running.
    Callback callback = S().*slot;
    // Done under the same lock as the copy, so of two notices arriving together only one gets the
    // callback.
    if (oneShot) S().*slot = nullptr;
    return callback;
}

// A second notice finds the slot empty and does nothing until a new listener is stored.
void OnSplashScreenFinish() {
    if (auto f = Read(&Slots::s_onSplashScreenFinishListener, true)) f();
}
void OnBecameForeground() {
    if (auto f = Read(&Slots::s_onBecameForegroundListener, false)) f();
}
void OnBecameBackground() {
    if (auto f = Read(&Slots::s_onBecameBackgroundListener, false)) f();
}
void OnAwaken() {
    if (auto f = Read(&Slots::s_onAwakenListener, false)) f();
}
// Handed to the library as a plain function, so the answer comes as an integer; any non-zero value
// counts as confirmed.
void OnOpenExitGame(int32_t isConfirmExit) {
    if (auto f = Read(&Slots::s_openExitGameCallback, true)) f(isConfirmExit != 0);
}
void OnPauseMusic() {
    if (auto f = Read(&Slots::s_onPauseMusicFunc, false)) f();
}
void OnResumeMusic() {
    if (auto f = Read(&Slots::s_onResumeMusicFunc, false)) f();
}

// Asks the library for one text of the promoted app with this handle. At most 256 bytes are kept,
// and an unreachable entry leaves the zeroed buffer alone, which reads as an empty string.
std::string PromoteText(PavoEntry<void(int32_t, char*, int32_t)>& entry, int id) {
    return ReadTextResult(PromoteAppData::kTextBufferSize,
                          [&](char* buffer, int size) { entry(id, buffer, size); });
}

}  // namespace

// Nothing is cached: each getter asks the library again, by handle.
std::string PromoteAppData::getTitle() {
    return PromoteText(getPromoteAppTitleEntry, id);
}
std::string PromoteAppData::getDesc() {
    return PromoteText(getPromoteAppDescEntry, id);
}
std::string PromoteAppData::getPosition() {
    return PromoteText(getPromoteAppPositionEntry, id);
}
std::string PromoteAppData::getIconUrl() {
    return PromoteText(getPromoteAppIconUrlEntry, id);
}
bool PromoteAppData::open() {
    return openPromoteAppEntry(id) != 0;
}

Rect PavoGames::getSafeInsets() {
    // These zeros are the answer when the entry cannot be reached, as nothing then writes to them.
    float left = 0, top = 0, right = 0, bottom = 0;
    getSafeInsetsEntry(&left, &top, &right, &bottom);
    return Rect(left, top, right, bottom);
}

void PavoGames::onSplashScreenFinish(OnSplashScreenFinishListener listener) {
    Store(&Slots::s_onSplashScreenFinishListener, std::move(listener));
    onSplashScreenFinishEntry(&OnSplashScreenFinish);
}
void PavoGames::setOnBecameForegroundListener(OnBecameForegroundListener listener) {
    Store(&Slots::s_onBecameForegroundListener, std::move(listener));
    setOnBecameForegroundListenerEntry(&OnBecameForeground);
}
void PavoGames::setOnBecameBackgroundListener(OnBecameBackgroundListener listener) {
    Store(&Slots::s_onBecameBackgroundListener, std::move(listener));
    setOnBecameBackgroundListenerEntry(&OnBecameBackground);
}
void PavoGames::setOnAwakenListener(OnAwakenListener listener) {
    Store(&Slots::s_onAwakenListener, std::move(listener));
    setOnAwakenListenerEntry(&OnAwaken);
}
void PavoGames::showToast(const std::string& text) {
    showToastEntry(text);
}
bool PavoGames::isExitGame() {
    return isExitGameEntry() != 0;
}
void PavoGames::openExitGame(OpenExitGameCallback callback) {
    Store(&Slots::s_openExitGameCallback, std::move(callback));
    openExitGameEntry(&OnOpenExitGame);
}
bool PavoGames::isBadWord(const std::string& text) {
    return isBadWordEntry(text) != 0;
}
void PavoGames::onPauseMusic(OnPauseMusicFunc func) {
    Store(&Slots::s_onPauseMusicFunc, std::move(func));
    onPauseMusicEntry(&OnPauseMusic);
}
void PavoGames::onResumeMusic(OnResumeMusicFunc func) {
    Store(&Slots::s_onResumeMusicFunc, std::move(func));
    onResumeMusicEntry(&OnResumeMusic);
}
bool PavoGames::hasVibrator() {
    return hasVibratorEntry() != 0;
}
void PavoGames::vibrate(int milliseconds, int amplitude) {
    vibrateEntry(milliseconds, amplitude);
}
void PavoGames::cancelVibrate() {
    cancelVibrateEntry();
}
std::string PavoGames::getUserId() {
    return ReadTextResult(kUserIdBufferSize, [](char* buffer, int size) { getUserIdEntry(buffer, size); });
}
std::unique_ptr<IPromoteAppData> PavoGames::fetchPromoteAppData(const std::string& position) {
    const int32_t id = fetchPromoteAppDataEntry(position);
    if (id <= 0) return nullptr;
    return std::make_unique<PromoteAppData>(id);
}

// The library is not told: it keeps the functions registered earlier, and a late notice finds an
// empty slot and is dropped. A new listener works again as soon as a setter stores it.
void PavoGames::Reset() {
    std::lock_guard lock(S().mutex);
    S().s_onSplashScreenFinishListener = nullptr;
    S().s_onBecameForegroundListener = nullptr;
    S().s_onBecameBackgroundListener = nullptr;
    S().s_onAwakenListener = nullptr;
    S().s_openExitGameCallback = nullptr;
    S().s_onPauseMusicFunc = nullptr;
    S().s_onResumeMusicFunc = nullptr;
}

}  // namespace game
