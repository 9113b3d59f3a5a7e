#include "game/screens/result_windows.h"

namespace game {

BoxWindow::BoxWindow() {
    SetName(kContent);
}

void BoxWindow::OnInit() {
    MakeFullScreen();
}

WinWindow::WinWindow() {
    SetName(kContent);
}

void WinWindow::OnInit() {
    BoxWindow::OnInit();
}

UIFailedWindow::UIFailedWindow() {
    SetName(kContent);
}

void UIFailedWindow::OnInit() {
    MakeFullScreen();
}

}  // namespace game
