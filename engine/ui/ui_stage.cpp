#include "engine/ui/ui_stage.h"

#include <algorithm>

namespace engine::ui {

// The hook is the last member, so it is made after the state that Update uses and destroyed before
// it. The first sync gives the root a size before any frame has run.
UIStage::UIStage(World& world)
    : world_(world),
      root_(std::make_shared<GRoot>()),
      hook_(world, FrameStep::Input, 0, "ui", [this] { Update(); }) {
    root_->SetName("GRoot");
    SyncScreen();
}

UIStage::~UIStage() = default;

void UIStage::SyncScreen() {
    const Input& input = world_.Input();
    root_->SetScreenSize(Vec2(float(input.ScreenWidth()), float(input.ScreenHeight())));
}

void UIStage::Update() {
    SyncScreen();
    Input& input = world_.Input();
    const Vec2 p = input.PointerPosition();
    // Flips y to count from the top: on a screen 600 high, a pointer at y 100 becomes 500.
    const Vec2 screen(p.x, float(input.ScreenHeight()) - p.y);
    if (input.PointerDown()) {
        // A new press while a touch is still open first ends the old one where it was last seen,
        // so begins and ends stay paired.
        if (touching_) TouchEnd(lastPosition_);
        TouchBegin(screen);
    } else if (touching_ && screen != lastPosition_) {
        TouchMove(screen);
    }
    // Tested apart from the press, so a tap that goes down and up within one frame gets both its
    // begin and its end.
    if (input.PointerUp() && touching_) TouchEnd(screen);
    root_->Advance(world_.Time().UnscaledDeltaTime());
}

void UIStage::TouchBegin(Vec2 screen) {
    touching_ = true;
    clickCancelled_ = false;
    lastPosition_ = screen;
    // Emptied before the dispatch, so that captures requested by this press are kept for its moves
    // and end.
    captured_.clear();
    GObject* target = root_->HitTestScreen(screen);
    beginTarget_ = target;
    Dispatch(EventType::TouchBegin, screen, target, false);
}

void UIStage::TouchMove(Vec2 screen) {
    if (!touching_) return;
    lastPosition_ = screen;
    Dispatch(EventType::TouchMove, screen, root_->HitTestScreen(screen), true);
}

void UIStage::TouchEnd(Vec2 screen) {
    if (!touching_) return;
    lastPosition_ = screen;
    GObject* target = root_->HitTestScreen(screen);
    Dispatch(EventType::TouchEnd, screen, target, true);
    // Cleared only after the dispatch, so capturing elements still hear the end.
    touching_ = false;
    captured_.clear();
    // A tap clicks the element it began on when it also ends on it (or inside it).
    GObject* begin = beginTarget_.Get();
    beginTarget_ = nullptr;
    // Listeners may have changed the tree during the dispatch, so the hit test is run again.
    target = root_->HitTestScreen(screen);
    if (!begin || clickCancelled_ || !begin->OnStage()) return;
    // A press on a button that ends on a label inside it clicks the button; a press on the label
    // that ends on the button outside the label clicks nothing.
    if (target != begin && !begin->IsAncestorOf(target)) return;
    EventContext context;
    context.type = EventType::Click;
    context.initiator = begin;
    context.inputEvent.position = screen;
    begin->BubbleEvent(EventType::Click, context);
}

void UIStage::Dispatch(EventType type, Vec2 screen, GObject* target, bool withCaptureList) {
    if (dispatching_ == scratch_.size()) scratch_.push_back(std::make_unique<DispatchScratch>());
    // Emptied when done, so that nothing it held stays alive until the next touch.
    struct Using {
        UIStage& stage;
        DispatchScratch& s;
        explicit Using(UIStage& st) : stage(st), s(*st.scratch_[st.dispatching_++]) {}
        ~Using() {
            s.chain.clear();
            s.keep.clear();
            s.called.clear();
            s.captured.clear();
            --stage.dispatching_;
        }
    } using_(*this);
    std::vector<GObject*>& chain = using_.s.chain;
    std::vector<GObjectPtr>& keep = using_.s.keep;
    std::vector<GObject*>& called = using_.s.called;
    for (GObject* o = target; o; o = o->Parent()) {
        chain.push_back(o);
        if (auto shared = o->weak_from_this().lock()) keep.push_back(std::move(shared));
    }
    EventContext context;
    context.type = type;
    context.initiator = target;
    context.inputEvent.position = screen;
    const auto noteCapture = [this](EventContext& c) {
        if (!c.captureRequested) return;
        c.captureRequested = false;
        const bool known = std::any_of(captured_.begin(), captured_.end(),
                                       [&](const Ref<GObject>& r) { return r.Get() == c.sender; });
        if (!known) captured_.emplace_back(c.sender);
    };
    const auto call = [&](GObject* o, bool capturePhase) {
        EventListener* listener = o->Listener(type);
        context.sender = o;
        if (!capturePhase) o->OnTouch(type, context);
        if (listener) listener->Call(context, capturePhase);
        noteCapture(context);
        if (!capturePhase) called.push_back(o);
    };
    for (auto it = chain.rbegin(); it != chain.rend() && !context.IsPropagationStopped(); ++it)
        if (EventListener* l = (*it)->Listener(type); l && l->HasCapture()) call(*it, true);
    for (auto it = chain.begin(); it != chain.end() && !context.IsPropagationStopped(); ++it)
        call(*it, false);
    if (!withCaptureList) return;

    // Elements that captured this touch hear it wherever the pointer is.
    // A listener may capture or a new touch begin while these run.
    std::vector<Ref<GObject>>& captured = using_.s.captured;
    captured.assign(captured_.begin(), captured_.end());
    for (const auto& ref : captured) {
        GObject* o = ref.Get();
        if (!o || std::find(called.begin(), called.end(), o) != called.end()) continue;
        GObjectPtr hold = o->weak_from_this().lock();
        EventContext direct;
        direct.type = type;
        direct.initiator = o;
        direct.sender = o;
        direct.inputEvent.position = screen;
        EventListener* listener = o->Listener(type);
        if (listener) listener->Call(direct, true);
        o->OnTouch(type, direct);
        if (listener) listener->Call(direct, false);
    }
}

void BuildScreenDrawList(const UIStage& stage, DrawList& list) {
    stage.Root()->BuildDrawList(list);
}

}  // namespace engine::ui
