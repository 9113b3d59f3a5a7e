#include "engine/ui/window.h"
#include "engine/ui/ui_stage.h"

#include "engine/ui/g_root.h"

namespace engine::ui {

Window::Window() {
    // Runs before any derived constructor, so the root receives a window whose overrides are not
    // yet in effect.
    if (GRoot* root = World::Current().Service<UIStage>().Root()) root->TrackWindow(this);
}

Window::~Window() = default;

void Window::SetContentPane(GComponentPtr content) {
    if (content_) RemoveChild(content_.get());
    content_ = nullptr;
    if (!content) return;
    // Sized while content_ is still null, so OnSizeChanged does not add the difference to the new
    // content.
    SetSize(content->Size());
    content->SetXY(0, 0);
    content_ = std::move(content);
    AddChildAt(content_, 0);
}

void Window::OnSizeChanged(Vec2 previous) {
    GComponent::OnSizeChanged(previous);
    // Keeps the margin: content 280 wide in a window of 300 becomes 380 when the window grows to
    // 400.
    if (content_) content_->SetSize(content_->Size() + Size() - previous);
}

void Window::Init() {
    if (inited_) return;
    // Set first, so an Init call from within OnInit returns at once.
    inited_ = true;
    OnInit();
}

void Window::Show() {
    World::Current().Service<UIStage>().Root()->ShowWindow(this);
}

void Window::Hide() {
    World::Current().Service<UIStage>().Root()->HideWindow(this);
}

void Window::HideImmediately() {
    World::Current().Service<UIStage>().Root()->HideWindowImmediately(this);
}

bool Window::IsShowing() const {
    return Parent() != nullptr && Parent()->IsRoot();
}

void Window::Center() {
    World::Current().Service<UIStage>().Root()->FitToScreen(this, GRoot::Fit::Centre);
}

void Window::MakeFullScreen() {
    World::Current().Service<UIStage>().Root()->FitToScreen(this, GRoot::Fit::Fill);
}

}  // namespace engine::ui
