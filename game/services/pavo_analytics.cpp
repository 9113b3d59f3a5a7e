#include "game/services/pavo_analytics.h"

#include "game/services/pavo_utils.h"

namespace game {
namespace {

PavoEntry<void(const char*)> profileSignInEntry{"Pavokit_Analytics_profileSignIn"};
PavoEntry<void(const char*, const char*)> profileSignIn2Entry{"Pavokit_Analytics_profileSignIn2"};
PavoEntry<void()> profileSignOffEntry{"Pavokit_Analytics_profileSignOff"};
PavoEntry<void(int32_t)> setPlayerLevelEntry{"Pavokit_Analytics_setPlayerLevel"};
PavoEntry<void(int32_t, double, const char*)> payEntry{"Pavokit_Analytics_pay"};
PavoEntry<void(int32_t, const char*, int32_t, double, const char*)> pay2Entry{"Pavokit_Analytics_pay2"};
PavoEntry<void(const char*, int32_t, double)> buyEntry{"Pavokit_Analytics_buy"};
PavoEntry<void(const char*, int32_t, double)> useEntry{"Pavokit_Analytics_use"};
PavoEntry<void(double, int32_t)> bonusEntry{"Pavokit_Analytics_bonus"};
PavoEntry<void(const char*, int32_t, double, int32_t)> bonus2Entry{"Pavokit_Analytics_bonus2"};
PavoEntry<void(const char*)> startLevelEntry{"Pavokit_Analytics_startLevel"};
PavoEntry<void(const char*, const char*)> finishLevelEntry{"Pavokit_Analytics_finishLevel"};
PavoEntry<void(const char*, const char*)> failLevelEntry{"Pavokit_Analytics_failLevel"};
PavoEntry<void(const char*)> eventEntry{"Pavokit_Analytics_event"};
PavoEntry<void(const char*, const char*)> event2Entry{"Pavokit_Analytics_event2"};
PavoEntry<void(const char*, void*)> event3Entry{"Pavokit_Analytics_event3"};
PavoEntry<void(const char*, void*, int32_t)> event4Entry{"Pavokit_Analytics_event4"};

// These three work on one opaque handle: the first makes the map, the second fills it, the last
// frees it. A handle must not be used after its cleanup.
PavoEntry<void*()> cmapInitEntry{"pavokit_cmap_init_str_str"};
PavoEntry<void(void*, const char*, const char*)> cmapSetValueEntry{"pavokit_cmap_setValue_str_str"};
PavoEntry<void(void*)> cmapCleanupEntry{"pavokit_cmap_cleanup"};

// A library-made string map, freed however the event call ends.
class CMap {
  public:
    explicit CMap(const PavoAnalytics::Attributes& attributes) : handle_(cmapInitEntry()) {
        for (const auto& [key, value] : attributes)
            cmapSetValueEntry(handle_, key, value);
    }
    ~CMap() { cmapCleanupEntry(handle_); }
    CMap(const CMap&) = delete;
    CMap& operator=(const CMap&) = delete;
    void* Handle() const { return handle_; }

  private:
    void* handle_;
};

}  // namespace

void PavoAnalytics::profileSignIn(const std::string& uid) {
    profileSignInEntry(uid);
}
void PavoAnalytics::profileSignIn(const std::string& provider, const std::string& uid) {
    profileSignIn2Entry(provider, uid);
}
void PavoAnalytics::profileSignOff() {
    profileSignOffEntry();
}
void PavoAnalytics::setPlayerLevel(int level) {
    setPlayerLevelEntry(level);
}
void PavoAnalytics::pay(int money, double coin, const std::string& payType) {
    payEntry(money, coin, payType);
}
void PavoAnalytics::pay(int money, const std::string& item, int number, double price,
                        const std::string& payType) {
    pay2Entry(money, item, number, price, payType);
}
void PavoAnalytics::buy(const std::string& item, int number, double price) {
    buyEntry(item, number, price);
}
void PavoAnalytics::use(const std::string& item, int number, double price) {
    useEntry(item, number, price);
}
void PavoAnalytics::bonus(double coin, int trigger) {
    bonusEntry(coin, trigger);
}
void PavoAnalytics::bonus(const std::string& item, int number, double price, int trigger) {
    bonus2Entry(item, number, price, trigger);
}
void PavoAnalytics::startLevel(const std::string& level) {
    startLevelEntry(level);
}
void PavoAnalytics::finishLevel(const std::string& level, const std::string& score) {
    finishLevelEntry(level, score);
}
void PavoAnalytics::failLevel(const std::string& level, const std::string& score) {
    failLevelEntry(level, score);
}
void PavoAnalytics::eventNum(const std::string& eventId) {
    eventEntry(eventId);
}
void PavoAnalytics::eventNum(const std::string& eventId, const std::string& label) {
    event2Entry(eventId, label);
}
void PavoAnalytics::eventNum(const std::string& eventId, const Attributes& attributes) {
    CMap map(attributes);
    event3Entry(eventId, map.Handle());
}
void PavoAnalytics::eventValue(const std::string& eventId, const Attributes& attributes, int duration) {
    CMap map(attributes);
    event4Entry(eventId, map.Handle(), duration);
}

}  // namespace game
