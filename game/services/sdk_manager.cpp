#include "game/services/sdk_manager.h"

#include "engine/core/log.h"
#include "engine/flow/singleton.h"

namespace game {

SDKManager& SDKManager::Instance() {
    return *engine::Singleton<SDKManager>();
}

void SDKManager::ShowVideo(const std::string&, Action on_successed, Action) {
    if (on_successed) on_successed();
}

bool SDKManager::GetSwitch() {
    return false;
}

void SDKManager::ShowPage() {}

void SDKManager::ShowBanner() {
    engine::Log::Info("展示banner");
}

}  // namespace game
