// A stand-in for the native service library "pavokit", built only for the tests. It implements
// every entry point the bindings resolve, writes each call into a journal ("Entry|arg|arg"),
// answers from a table the test fills, and calls the bindings back on request, on the calling
// thread or on threads of its own, as the real library may. The PavokitStandIn_* functions are
// the tests' controls; the bindings never see them.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Keeps one process-wide state behind one mutex, which the entry points fill and the
// PavokitStandIn_* controls read and prepare. A typical entry point turns its arguments into text,
// adds a journal line, then returns a number from the answers table or copies a prepared text into
// the caller's buffer. Callbacks handed in by the bindings are only stored; they run when a test
// fires them, on copies taken under the lock and called after it is released. Call the reset
// control between tests, since everything but the count of live maps would otherwise carry over.
#define PAVO_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using VoidFn = void (*)();
using BoolFn = void (*)(int);
using KeyedFn = void (*)(int, int);

// Pairs stay in the order they were set and a repeated key is kept twice, so the journal shows
// exactly what the caller passed in.
struct CMap {
    std::vector<std::pair<std::string, std::string>> values;
};

// The mutex guards every other field here. It is not recursive, so no helper that locks it may be
// called while it is held.
struct State {
    std::mutex mutex;
    // Lines in the order the calls took the lock, numbered from 0 for the journal controls.
    std::vector<std::string> journal;
    // Return values by full entry point name, such as "Pavokit_Ads_isAdReady".
    std::map<std::string, int> answers;
    // Text results by key: the advert data key as the caller gives it, "userId", or one of the
    // "promote." names.
    std::map<std::string, std::string> texts;
    bool unterminated = false;
    bool echo = false;
    // Left, top, right, bottom, in that order for both the setter and the getter.
    float insets[4] = {0, 0, 0, 0};
    VoidFn requestAppThread = nullptr;
    VoidFn dispatchHook = nullptr;
    KeyedFn adResult = nullptr, adClose = nullptr;
    // Callbacks without arguments, by the short names that the fire control takes. A stored null
    // means the listener was taken off again.
    std::map<std::string, VoidFn> listeners;
    BoolFn exitGame = nullptr;
    // Maps created and not yet cleaned up. The reset control leaves it alone, because a map made
    // before a reset may still be cleaned up after it and would push a zeroed count below zero.
    int liveMaps = 0;
};

// Built on the first call, which the language guards against two threads arriving together. The
// reference comes back without a lock, so callers take the mutex before touching a field.
State& S() {
    static State state;
    return state;
}

// Strict, as the phone library's conversion is: decodes each sequence and refuses overlong forms,
// surrogates, values above U+10FFFF and truncated or stray bytes.
bool IsStrictUtf8(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
        const unsigned char lead = static_cast<unsigned char>(s[i]);
        const int extra = lead < 0x80           ? 0
                          : (lead >> 5) == 0x6  ? 1
                          : (lead >> 4) == 0xE  ? 2
                          : (lead >> 3) == 0x1E ? 3
                                                : -1;
        if (extra < 0 || i + size_t(extra) >= s.size()) return false;  // stray or cut short
        uint32_t cp = extra == 0   ? lead
                      : extra == 1 ? lead & 0x1Fu
                      : extra == 2 ? lead & 0x0Fu
                                   : lead & 0x07u;
        for (int k = 1; k <= extra; ++k) {
            const unsigned char c = static_cast<unsigned char>(s[i + size_t(k)]);
            if ((c & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (c & 0x3Fu);
        }
        static const uint32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
        if (cp < kLeast[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += size_t(extra) + 1;
    }
    return true;
}

// What the library receives as text. A text it could not convert is journalled as such, so a
// test sees the binding's fault rather than bytes the real library would never have had.
std::string Text(const char* s) {
    if (!s) return "<null>";
    std::string text(s);
    return IsStrictUtf8(text) ? text : "<invalid utf-8>";
}

// "%g" keeps six significant digits and drops trailing zeros: 2.0 gives "2", 0.5 gives "0.5" and
// 1234567 gives "1.23457e+06". Expected journal lines have to be written the same way.
std::string Num(double d) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%g", d);
    return buf;
}

// Joins the entry name and arguments with bars, so Note("E", a, b) with the strings "1" and "x"
// gives "E|1|x". Pass arguments as std::string: a bare int after "|" would be pointer arithmetic,
// not text. Bars inside an argument are not escaped.
template <class... Args>
void Note(const char* entry, const Args&... args) {
    std::string line = entry;
    ((line += "|" + args), ...);
    // The line is built before locking to keep the locked part short. Callers must not hold the
    // mutex themselves, or this would deadlock.
    std::lock_guard lock(S().mutex);
    S().journal.push_back(std::move(line));
}

// An entry the test has not set gives the fallback, so a result of 0 can mean either "set to 0" or
// "not set".
int Answer(const std::string& entry, int fallback = 0) {
    std::lock_guard lock(S().mutex);
    auto it = S().answers.find(entry);
    return it == S().answers.end() ? fallback : it->second;
}

// Writes a text result as the library's contract says, or, when asked to misbehave, fills the
// whole buffer and leaves out the terminating NUL.
void WriteText(const std::string& key, char* buffer, int size) {
    std::string value;
    bool unterminated;
    {
        // Takes copies under the lock, so the buffer is filled from a value that another thread's
        // change to the table can't touch.
        std::lock_guard lock(S().mutex);
        auto it = S().texts.find(key);
        value = it == S().texts.end() ? std::string() : it->second;
        unterminated = S().unterminated;
    }
    // Has to come before the length sums below: with size 0, size - 1 would turn into a huge
    // size_t and the copy would run past the buffer.
    if (!buffer || size <= 0) return;
    if (unterminated) {
        // Pads with 'x' so that no byte of the buffer is left unwritten: "ab" into 4 bytes gives
        // "abxx". A reader that relies on the NUL would run on past the end.
        for (int i = 0; i < size; ++i)
            buffer[i] = i < int(value.size()) ? value[size_t(i)] : 'x';
        return;
    }
    // One byte is kept for the NUL: "hello" into 4 bytes becomes "hel" and the NUL, and size 1
    // gives just the NUL. The cut counts bytes, so it can split a UTF-8 character.
    const size_t n = std::min(value.size(), size_t(size - 1));
    std::memcpy(buffer, value.data(), n);
    buffer[n] = '\0';
}

// Joins at once, so the callback has finished when this returns, whichever thread ran it. A
// callback that waits for the calling thread to do something would therefore hang. Call it without
// the mutex held.
template <class F>
void Run(int onOtherThread, F f) {
    if (onOtherThread) {
        std::thread t(f);
        t.join();
    } else {
        f();
    }
}

// The shift must be from 1 to 31, since shifting a 32-bit value by 32 is undefined. The callers
// use 13 and 32 - 13, which together make a full turn and give back the starting bits.
uint32_t Rotl(uint32_t v, int s) {
    return (v << s) | (v >> (32 - s));
}
// The product is taken unsigned, where overflow wraps by definition; in int it would be undefined.
// Encrypting and decrypting must use the same random number to get the same mask.
uint32_t Mix(int random) {
    return uint32_t(random) * 2654435761u;
}
// Depends on both the stored value and the random number, so changing either normally changes the
// hash. With both at 0 the result is 0x1234567, so an all-zero record with hash 0 does not verify.
int Hash(int enc, int random) {
    return int((uint32_t(enc) * 31u) ^ Mix(random) ^ 0x1234567u);
}

void Echo(const std::string& what) {
    bool echo;
    {
        // The flag is read under the lock and the printing done outside it, so slow output holds
        // up no other thread.
        std::lock_guard lock(S().mutex);
        echo = S().echo;
    }
    if (echo) {
        std::fprintf(stderr, "pavokit-standin: %s\n", what.c_str());
        // Pushes the text out at once, so it is there to read even if the process ends right after
        // the report.
        std::fflush(stderr);
    }
}

}  // namespace

// ---- start-up, maps, protected integers ------------------------------------------------------
PAVO_EXPORT void Pavokit_SdkLoader_init() {
    Note("Pavokit_SdkLoader_init");
}
PAVO_EXPORT void Pavokit_SdkLoader_setRequestAppThreadFunc(VoidFn fn) {
    // Noted before the lock below is taken, because Note locks the same mutex. The other entry
    // points that store something follow the same order.
    Note("Pavokit_SdkLoader_setRequestAppThreadFunc", std::string(fn ? "fn" : "null"));
    std::lock_guard lock(S().mutex);
    S().requestAppThread = fn;
}
// Leaves no journal line. The hook is copied under the lock and called outside it, so it may
// itself use the entry points. With no hook set, nothing happens.
PAVO_EXPORT void Pavokit_SdkLoader_dispatchAppThread() {
    VoidFn hook;
    {
        std::lock_guard lock(S().mutex);
        hook = S().dispatchHook;
    }
    if (hook) hook();
}
PAVO_EXPORT void Pavokit_SdkLoader_addSearchPath(const char* path) {
    Note("Pavokit_SdkLoader_addSearchPath", Text(path));
}
// The caller owns the returned pointer and must hand it to pavokit_cmap_cleanup exactly once; the
// live count shows a test whether that happened.
PAVO_EXPORT void* pavokit_cmap_init_str_str() {
    Note("pavokit_cmap_init_str_str");
    std::lock_guard lock(S().mutex);
    ++S().liveMaps;
    return new CMap;
}
// Not journalled here: the pairs show up in the line of the analytics event the map is passed to.
// The map itself is filled without a lock, so one map must not be filled from two threads at once.
PAVO_EXPORT void pavokit_cmap_setValue_str_str(void* cmap, const char* key, const char* value) {
    if (cmap) static_cast<CMap*>(cmap)->values.emplace_back(Text(key), Text(value));
}
PAVO_EXPORT void pavokit_cmap_cleanup(void* cmap) {
    Note("pavokit_cmap_cleanup");
    std::lock_guard lock(S().mutex);
    // A null map is journalled but not counted, and deleting null does nothing, so the count stays
    // right.
    if (cmap) --S().liveMaps;
    delete static_cast<CMap*>(cmap);
}
// XORs with the mask, then rotates left by 13. With value 1 and random 0 the mask is 0, so the
// result is 1 << 13 = 8192. Either output may be null and is then skipped.
PAVO_EXPORT void Pavokit_EntryptInt_encryptValue(int value, int random, int* encryptInt, int* hash) {
    const int enc = int(Rotl(uint32_t(value) ^ Mix(random), 13));
    if (encryptInt) *encryptInt = enc;
    if (hash) *hash = Hash(enc, random);
}
// Undoes the steps in reverse order: 8192 rotated by 19 is 1 again, then the mask is XORed off.
// The hash argument is ignored, so a wrong hash does not stop the decryption; checking is left to
// the verify call.
PAVO_EXPORT void Pavokit_EntryptInt_decryptValue(int encryptInt, int random, int, int* value) {
    if (value) *value = int(Rotl(uint32_t(encryptInt), 32 - 13) ^ Mix(random));
}
PAVO_EXPORT int Pavokit_EntryptInt_computeHash(int encryptInt, int random) {
    return Hash(encryptInt, random);
}
PAVO_EXPORT int Pavokit_EntryptInt_verify(int encryptInt, int random, int hash) {
    return Hash(encryptInt, random) == hash ? 7 : 0;  // any nonzero means true
}

// ---- adverts ---------------------------------------------------------------------------------
PAVO_EXPORT int Pavokit_Ads_isAdReady(const char* position) {
    Note("Pavokit_Ads_isAdReady", Text(position));
    return Answer("Pavokit_Ads_isAdReady");
}
PAVO_EXPORT int Pavokit_Ads_isAdReady2(const char* position, const char* type) {
    Note("Pavokit_Ads_isAdReady2", Text(position), Text(type));
    return Answer("Pavokit_Ads_isAdReady2");
}
PAVO_EXPORT void Pavokit_Ads_openAd(const char* position) {
    Note("Pavokit_Ads_openAd", Text(position));
}
// The key goes into the journal but is not stored, so a test passes the key itself when it fires a
// callback. A later call replaces both callbacks, whatever its position.
PAVO_EXPORT void Pavokit_Ads_openAd_with_key(const char* position, KeyedFn result, KeyedFn close, int key) {
    Note("Pavokit_Ads_openAd_with_key", Text(position), std::string(result ? "fn" : "null"),
         std::string(close ? "fn" : "null"), std::to_string(key));
    std::lock_guard lock(S().mutex);
    S().adResult = result;
    S().adClose = close;
}
PAVO_EXPORT void Pavokit_Ads_closeAd(const char* position) {
    Note("Pavokit_Ads_closeAd", Text(position));
}
PAVO_EXPORT void Pavokit_Ads_closeAllBannerAd() {
    Note("Pavokit_Ads_closeAllBannerAd");
}
// Only journals the request. The loaded count is a separate answer, so a test that wants adverts
// loaded has to set it.
PAVO_EXPORT void Pavokit_Ads_loadNativeAdData(const char* position, int count) {
    Note("Pavokit_Ads_loadNativeAdData", Text(position), std::to_string(count));
}
PAVO_EXPORT int Pavokit_Ads_getLoadedNativeAdDataCount(const char* position) {
    Note("Pavokit_Ads_getLoadedNativeAdDataCount", Text(position));
    return Answer("Pavokit_Ads_getLoadedNativeAdDataCount");
}
PAVO_EXPORT int Pavokit_Ads_fetchNativeAdData(const char* position) {
    Note("Pavokit_Ads_fetchNativeAdData", Text(position));
    // The only query that falls back to -1 when the test has set no answer; the others fall back
    // to 0.
    return Answer("Pavokit_Ads_fetchNativeAdData", -1);
}
// The text is looked up by key alone, so every id gets the same one. The id and buffer size are in
// the journal for a test to check.
PAVO_EXPORT void Pavokit_Ads_getNativeAdDataValue(int id, const char* key, char* buffer, int size) {
    Note("Pavokit_Ads_getNativeAdDataValue", std::to_string(id), Text(key), std::to_string(size));
    WriteText(Text(key), buffer, size);
}
PAVO_EXPORT void Pavokit_Ads_nativeAdDataOnExposured(int id, const char* from) {
    Note("Pavokit_Ads_nativeAdDataOnExposured", std::to_string(id), Text(from));
}
PAVO_EXPORT void Pavokit_Ads_nativeAdDataOnClicked(int id, const char* from) {
    Note("Pavokit_Ads_nativeAdDataOnClicked", std::to_string(id), Text(from));
}
PAVO_EXPORT void Pavokit_Ads_destroyNativeAdData(int id) {
    Note("Pavokit_Ads_destroyNativeAdData", std::to_string(id));
}

// ---- analytics -------------------------------------------------------------------------------
PAVO_EXPORT void Pavokit_Analytics_profileSignIn(const char* uid) {
    Note("Pavokit_Analytics_profileSignIn", Text(uid));
}
PAVO_EXPORT void Pavokit_Analytics_profileSignIn2(const char* provider, const char* uid) {
    Note("Pavokit_Analytics_profileSignIn2", Text(provider), Text(uid));
}
PAVO_EXPORT void Pavokit_Analytics_profileSignOff() {
    Note("Pavokit_Analytics_profileSignOff");
}
PAVO_EXPORT void Pavokit_Analytics_setPlayerLevel(int level) {
    Note("Pavokit_Analytics_setPlayerLevel", std::to_string(level));
}
// Whole numbers go through std::to_string and doubles through Num, so pay(6, 60.0, "card") is
// journalled as "Pavokit_Analytics_pay|6|60|card".
PAVO_EXPORT void Pavokit_Analytics_pay(int money, double coin, const char* payType) {
    Note("Pavokit_Analytics_pay", std::to_string(money), Num(coin), Text(payType));
}
PAVO_EXPORT void Pavokit_Analytics_pay2(int money, const char* item, int number, double price,
                                        const char* payType) {
    Note("Pavokit_Analytics_pay2", std::to_string(money), Text(item), std::to_string(number), Num(price),
         Text(payType));
}
PAVO_EXPORT void Pavokit_Analytics_buy(const char* item, int number, double price) {
    Note("Pavokit_Analytics_buy", Text(item), std::to_string(number), Num(price));
}
PAVO_EXPORT void Pavokit_Analytics_use(const char* item, int number, double price) {
    Note("Pavokit_Analytics_use", Text(item), std::to_string(number), Num(price));
}
PAVO_EXPORT void Pavokit_Analytics_bonus(double coin, int trigger) {
    Note("Pavokit_Analytics_bonus", Num(coin), std::to_string(trigger));
}
PAVO_EXPORT void Pavokit_Analytics_bonus2(const char* item, int number, double price, int trigger) {
    Note("Pavokit_Analytics_bonus2", Text(item), std::to_string(number), Num(price), std::to_string(trigger));
}
PAVO_EXPORT void Pavokit_Analytics_startLevel(const char* level) {
    Note("Pavokit_Analytics_startLevel", Text(level));
}
PAVO_EXPORT void Pavokit_Analytics_finishLevel(const char* level, const char* score) {
    Note("Pavokit_Analytics_finishLevel", Text(level), Text(score));
}
PAVO_EXPORT void Pavokit_Analytics_failLevel(const char* level, const char* score) {
    Note("Pavokit_Analytics_failLevel", Text(level), Text(score));
}
PAVO_EXPORT void Pavokit_Analytics_event(const char* eventId) {
    Note("Pavokit_Analytics_event", Text(eventId));
}
PAVO_EXPORT void Pavokit_Analytics_event2(const char* eventId, const char* label) {
    Note("Pavokit_Analytics_event2", Text(eventId), Text(label));
}
// Gives "a=1,b=2" in the order set. An empty map gives an empty text and a null map "<null>", so
// the two stay distinct in the journal.
static std::string MapText(void* cmap) {
    if (!cmap) return "<null>";
    std::string out;
    for (const auto& [k, v] : static_cast<CMap*>(cmap)->values)
        out += (out.empty() ? "" : ",") + k + "=" + v;
    return out;
}
// The map is turned into text during the call and not kept, so the caller still owns it and can
// clean it up afterwards.
PAVO_EXPORT void Pavokit_Analytics_event3(const char* eventId, void* attributes) {
    Note("Pavokit_Analytics_event3", Text(eventId), MapText(attributes));
}
PAVO_EXPORT void Pavokit_Analytics_event4(const char* eventId, void* attributes, int duration) {
    Note("Pavokit_Analytics_event4", Text(eventId), MapText(attributes), std::to_string(duration));
}

// ---- host utilities --------------------------------------------------------------------------
PAVO_EXPORT void Pavokit_Games_getSafeInsets(float* left, float* top, float* right, float* bottom) {
    Note("Pavokit_Games_getSafeInsets");
    // One lock covers all four reads, so a change made meanwhile can't mix old and new insets.
    // Each pointer may be null by itself.
    std::lock_guard lock(S().mutex);
    if (left) *left = S().insets[0];
    if (top) *top = S().insets[1];
    if (right) *right = S().insets[2];
    if (bottom) *bottom = S().insets[3];
}
// The short name must match the one the fire control is given, or the callback is stored but never
// found. Null is stored like any other value and replaces the earlier callback.
static void SetListener(const char* entry, const char* which, VoidFn fn) {
    Note(entry, std::string(fn ? "fn" : "null"));
    std::lock_guard lock(S().mutex);
    S().listeners[which] = fn;
}
PAVO_EXPORT void Pavokit_Games_onSplashScreenFinish(VoidFn fn) {
    SetListener("Pavokit_Games_onSplashScreenFinish", "splash", fn);
}
PAVO_EXPORT void Pavokit_Games_setOnBecameForegroundListener(VoidFn fn) {
    SetListener("Pavokit_Games_setOnBecameForegroundListener", "foreground", fn);
}
PAVO_EXPORT void Pavokit_Games_setOnBecameBackgroundListener(VoidFn fn) {
    SetListener("Pavokit_Games_setOnBecameBackgroundListener", "background", fn);
}
PAVO_EXPORT void Pavokit_Games_setOnAwakenListener(VoidFn fn) {
    SetListener("Pavokit_Games_setOnAwakenListener", "awaken", fn);
}
PAVO_EXPORT void Pavokit_Games_onPauseMusic(VoidFn fn) {
    SetListener("Pavokit_Games_onPauseMusic", "pauseMusic", fn);
}
PAVO_EXPORT void Pavokit_Games_onResumeMusic(VoidFn fn) {
    SetListener("Pavokit_Games_onResumeMusic", "resumeMusic", fn);
}
PAVO_EXPORT void Pavokit_Games_showToast(const char* text) {
    Note("Pavokit_Games_showToast", Text(text));
}
PAVO_EXPORT int Pavokit_Games_isExitGame() {
    Note("Pavokit_Games_isExitGame");
    return Answer("Pavokit_Games_isExitGame");
}
// Kept apart from the other listeners because this callback takes an int; tests fire it under the
// name "exit".
PAVO_EXPORT void Pavokit_Games_openExitGame(BoolFn fn) {
    Note("Pavokit_Games_openExitGame", std::string(fn ? "fn" : "null"));
    std::lock_guard lock(S().mutex);
    S().exitGame = fn;
}
PAVO_EXPORT int Pavokit_Games_isBadWord(const char* text) {
    Note("Pavokit_Games_isBadWord", Text(text));
    return Answer("Pavokit_Games_isBadWord");
}
PAVO_EXPORT int Pavokit_Games_hasVibrator() {
    Note("Pavokit_Games_hasVibrator");
    return Answer("Pavokit_Games_hasVibrator");
}
PAVO_EXPORT void Pavokit_Games_vibrate(int milliseconds, int amplitude) {
    Note("Pavokit_Games_vibrate", std::to_string(milliseconds), std::to_string(amplitude));
}
PAVO_EXPORT void Pavokit_Games_cancelVibrate() {
    Note("Pavokit_Games_cancelVibrate");
}
PAVO_EXPORT void Pavokit_Games_getUserId(char* buffer, int size) {
    Note("Pavokit_Games_getUserId", std::to_string(size));
    // The key is fixed here, so a test sets the user id with the text key "userId".
    WriteText("userId", buffer, size);
}
PAVO_EXPORT int Pavokit_Games_fetchPromoteAppData(const char* position) {
    Note("Pavokit_Games_fetchPromoteAppData", Text(position));
    return Answer("Pavokit_Games_fetchPromoteAppData");
}
// The four text getters for a promoted app share this shape: the id is only journalled and the
// text comes from a fixed "promote." key, the same for every id.
PAVO_EXPORT void Pavokit_Games_getPromoteAppPosition(int id, char* buffer, int size) {
    Note("Pavokit_Games_getPromoteAppPosition", std::to_string(id), std::to_string(size));
    WriteText("promote.position", buffer, size);
}
PAVO_EXPORT void Pavokit_Games_getPromoteAppTitle(int id, char* buffer, int size) {
    Note("Pavokit_Games_getPromoteAppTitle", std::to_string(id), std::to_string(size));
    WriteText("promote.title", buffer, size);
}
PAVO_EXPORT void Pavokit_Games_getPromoteAppDesc(int id, char* buffer, int size) {
    Note("Pavokit_Games_getPromoteAppDesc", std::to_string(id), std::to_string(size));
    WriteText("promote.desc", buffer, size);
}
PAVO_EXPORT void Pavokit_Games_getPromoteAppIconUrl(int id, char* buffer, int size) {
    Note("Pavokit_Games_getPromoteAppIconUrl", std::to_string(id), std::to_string(size));
    WriteText("promote.iconUrl", buffer, size);
}
PAVO_EXPORT int Pavokit_Games_openPromoteApp(int id) {
    Note("Pavokit_Games_openPromoteApp", std::to_string(id));
    return Answer("Pavokit_Games_openPromoteApp");
}

// ---- crash reporting -------------------------------------------------------------------------
PAVO_EXPORT void Pavokit_PavoCrash_printLog(int priority, const char* text) {
    Note("Pavokit_PavoCrash_printLog", std::to_string(priority), Text(text));
}
PAVO_EXPORT void Pavokit_PavoCrash_setUserSceneTag(const char* tag) {
    Note("Pavokit_PavoCrash_setUserSceneTag", Text(tag));
}
PAVO_EXPORT void Pavokit_PavoCrash_reportException(int category, const char* type, const char* msg,
                                                   const char* traceback) {
    Note("Pavokit_PavoCrash_reportException", std::to_string(category), Text(type), Text(msg),
         Text(traceback));
    // With echo on, only the type and message reach stderr; the category and traceback are just in
    // the journal.
    Echo("reportException type=" + Text(type) + " msg=" + Text(msg));
}
PAVO_EXPORT void Pavokit_PavoCrash_reportException2(int category, const char* type, const char* msg,
                                                    const char* traceback, int quitProgram) {
    Note("Pavokit_PavoCrash_reportException2", std::to_string(category), Text(type), Text(msg),
         Text(traceback), std::to_string(quitProgram));
    // quitProgram is recorded and printed, but the process goes on. "end of trace" follows the
    // traceback with no line break added, so the output shows whether the trace ended with one.
    Echo("reportException2 type=" + Text(type) + " msg=" + Text(msg) +
         " quit=" + std::to_string(quitProgram) + "\ntrace:\n" + Text(traceback) + "end of trace");
}

// ---- the tests' controls ---------------------------------------------------------------------
PAVO_EXPORT void PavokitStandIn_reset() {
    // Takes the lock once for everything, so no other thread sees a half-cleared state. Callbacks
    // go too: firing one after a reset does nothing until it is registered again.
    std::lock_guard lock(S().mutex);
    S().journal.clear();
    S().answers.clear();
    S().texts.clear();
    S().unterminated = false;
    S().echo = false;
    for (float& f : S().insets)
        f = 0;
    S().requestAppThread = nullptr;
    S().dispatchHook = nullptr;
    S().adResult = S().adClose = nullptr;
    S().listeners.clear();
    S().exitGame = nullptr;
}
PAVO_EXPORT int PavokitStandIn_journalCount() {
    std::lock_guard lock(S().mutex);
    return int(S().journal.size());
}
// Copies line `index` into the buffer (NUL-terminated, cut to fit); returns its full length.
PAVO_EXPORT int PavokitStandIn_journalLine(int index, char* buffer, int size) {
    // Held through the copy, because the reference to the line would dangle if another thread's
    // call made the journal grow or cleared it.
    std::lock_guard lock(S().mutex);
    // An index outside the journal gives -1 and leaves the buffer untouched.
    if (index < 0 || index >= int(S().journal.size())) return -1;
    const std::string& line = S().journal[size_t(index)];
    if (buffer && size > 0) {
        const size_t n = std::min(line.size(), size_t(size - 1));
        std::memcpy(buffer, line.data(), n);
        buffer[n] = '\0';
    }
    // The full length lets a caller notice a cut: a 10-byte line read into 8 bytes gives 7
    // characters and returns 10. A null buffer just asks for the length.
    return int(line.size());
}
PAVO_EXPORT void PavokitStandIn_setAnswer(const char* entry, int value) {
    std::lock_guard lock(S().mutex);
    S().answers[Text(entry)] = value;
}
// A null value is stored as the text "<null>", not as a missing entry.
PAVO_EXPORT void PavokitStandIn_setText(const char* key, const char* value) {
    std::lock_guard lock(S().mutex);
    S().texts[Text(key)] = Text(value);
}
PAVO_EXPORT void PavokitStandIn_setUnterminated(int on) {
    std::lock_guard lock(S().mutex);
    S().unterminated = on != 0;
}
PAVO_EXPORT void PavokitStandIn_setEcho(int on) {
    std::lock_guard lock(S().mutex);
    S().echo = on != 0;
}
PAVO_EXPORT void PavokitStandIn_setInsets(float left, float top, float right, float bottom) {
    std::lock_guard lock(S().mutex);
    S().insets[0] = left;
    S().insets[1] = top;
    S().insets[2] = right;
    S().insets[3] = bottom;
}
// Compare it with the value from before the code under test ran, as a reset does not bring it back
// to 0.
PAVO_EXPORT int PavokitStandIn_liveMaps() {
    std::lock_guard lock(S().mutex);
    return S().liveMaps;
}
PAVO_EXPORT void PavokitStandIn_setDispatchHook(VoidFn hook) {
    std::lock_guard lock(S().mutex);
    S().dispatchHook = hook;
}
PAVO_EXPORT void PavokitStandIn_fireAdResult(int isSuccess, int key, int onOtherThread) {
    KeyedFn fn;
    {
        std::lock_guard lock(S().mutex);
        // Copied so the lock is gone before the callback runs; a callback that calls an entry
        // point would otherwise deadlock on the mutex.
        fn = S().adResult;
    }
    if (fn) Run(onOtherThread, [=] { fn(isSuccess, key); });
}
PAVO_EXPORT void PavokitStandIn_fireAdClose(int isReward, int key, int onOtherThread) {
    KeyedFn fn;
    {
        std::lock_guard lock(S().mutex);
        fn = S().adClose;
    }
    // The callback stays registered after firing, so a test can fire it again.
    if (fn) Run(onOtherThread, [=] { fn(isReward, key); });
}
// which: splash, foreground, background, awaken, pauseMusic, resumeMusic, exit (with `arg`).
PAVO_EXPORT void PavokitStandIn_fireListener(const char* which, int arg, int onOtherThread) {
    const std::string name = Text(which);
    VoidFn fn = nullptr;
    BoolFn exitFn = nullptr;
    {
        std::lock_guard lock(S().mutex);
        // "exit" has its own slot. A name that is unknown, null or not registered leaves both
        // pointers null, and nothing is called.
        if (name == "exit")
            exitFn = S().exitGame;
        else if (auto it = S().listeners.find(name); it != S().listeners.end())
            fn = it->second;
    }
    if (exitFn) Run(onOtherThread, [=] { exitFn(arg); });
    if (fn) Run(onOtherThread, [=] { fn(); });
}
// Asks for main-thread time from `threads` threads at once, `times` each (0 threads: the caller).
PAVO_EXPORT void PavokitStandIn_requestAppThread(int threads, int times) {
    VoidFn fn;
    {
        std::lock_guard lock(S().mutex);
        fn = S().requestAppThread;
    }
    if (!fn) return;
    // Zero or fewer threads means the calls run one after another on the caller's own thread.
    if (threads <= 0) {
        for (int i = 0; i < times; ++i)
            fn();
        return;
    }
    // With 4 threads and 50 times the callback runs 200 times, with calls overlapping, so it has
    // to cope with being entered from several threads.
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([=] {
            for (int i = 0; i < times; ++i)
                fn();
        });
    // Waits for every thread, so all the requests have been made when this returns. Destroying a
    // std::thread that was not joined would end the process.
    for (auto& t : pool)
        t.join();
}
