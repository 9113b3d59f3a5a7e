#include "game/services/sdk_loader.h"

#include "game/services/pavo_crash.h"
#include "game/services/pavo_thread.h"
#include "game/services/pavo_utils.h"

namespace game {
namespace {

PavoEntry<void()> initEntry{"Pavokit_SdkLoader_init"};
PavoEntry<void(SdkLoader::RequestAppThreadFunc)> setRequestAppThreadFuncEntry{
    "Pavokit_SdkLoader_setRequestAppThreadFunc"};
PavoEntry<void()> dispatchAppThreadEntry{"Pavokit_SdkLoader_dispatchAppThread"};
// Declared by the library; the game gives it no folders of its own.
[[maybe_unused]] PavoEntry<void(const char*)> addSearchPathEntry{"Pavokit_SdkLoader_addSearchPath"};

// The library asks, from any of its threads, for a turn on the main thread.
void RequestAppThread() {
    PavoThread::post([] { dispatchAppThreadEntry(); });
}

}  // namespace

void SdkLoader::init() {
    PavoThread::init();
    setRequestAppThreadFuncEntry(&RequestAppThread);
    initEntry();
    PavoCrash::init();
}

}  // namespace game
