#pragma once
// The start-up of the native service layer: the main-thread dispatcher, the library's way to
// get time on the main thread, the library itself, then crash capture.
namespace game {

class SdkLoader {
  public:
    using RequestAppThreadFunc = void (*)();
    static void init();
};

}  // namespace game
