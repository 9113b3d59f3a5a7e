#pragma once
// The toast: a popup window with one line of text that pops in, stays for a given number of
// seconds of real time and pops out. A new message while it is shown restarts its timer.
#include <string>

#include "engine/flow/timers.h"
#include "engine/ui/g_text_field.h"
#include "engine/ui/window.h"

namespace game {

class UITIp : public engine::ui::Window {
  public:
    static constexpr const char* kContent = "TipBox";

    UITIp();

    void ShowMsg(const std::string& msg, float time);

    engine::ui::GTextField* tipText = nullptr;
    std::string msg;
    engine::TimerHandle timer;

  protected:
    void OnInit() override;
    void OnShown() override;
    void DoShowAnimation() override;
    void DoHideAnimation() override;
};

}  // namespace game
