#pragma once
// Names of the game's sound clips: each is the resource name of a generated WAV file.

namespace game {

struct Consts {
    static constexpr const char* AS_EatGold = "吃到金币";
    static constexpr const char* AS_Accelerate = "加速";
    static constexpr const char* AS_EatAcc = "吃到加速器";
    static constexpr const char* AS_GameFail = "游戏失败";
    static constexpr const char* AS_Click = "点击声音";
    static constexpr const char* AS_GetReward = "获得奖励";
    static constexpr const char* AS_Start = "起步";
    static constexpr const char* AS_Gold = "金币音效";
    // The music loops of the home screen and of races.
    static constexpr const char* AS_HomeMusic = "主页音乐";
    static constexpr const char* AS_RaceMusic = "比赛音乐";
};

}  // namespace game
