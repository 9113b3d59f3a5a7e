#pragma once
// Analytics events of the native service library. Each call forwards its arguments unchanged;
// attributes travel in a string map the library creates and frees.
#include <string>
#include <utility>
#include <vector>

namespace game {

class PavoAnalytics {
  public:
    // Sent in this order.
    using Attributes = std::vector<std::pair<std::string, std::string>>;

    static void profileSignIn(const std::string& uid);
    static void profileSignIn(const std::string& provider, const std::string& uid);
    static void profileSignOff();
    static void setPlayerLevel(int level);
    static void pay(int money, double coin, const std::string& payType);
    static void pay(int money, const std::string& item, int number, double price, const std::string& payType);
    static void buy(const std::string& item, int number, double price);
    static void use(const std::string& item, int number, double price);
    static void bonus(double coin, int trigger);
    static void bonus(const std::string& item, int number, double price, int trigger);
    static void startLevel(const std::string& level);
    static void finishLevel(const std::string& level, const std::string& score);
    static void failLevel(const std::string& level, const std::string& score);
    static void eventNum(const std::string& eventId);
    static void eventNum(const std::string& eventId, const std::string& label);
    static void eventNum(const std::string& eventId, const Attributes& attributes);
    static void eventValue(const std::string& eventId, const Attributes& attributes, int duration);
};

}  // namespace game
