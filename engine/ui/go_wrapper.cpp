/*
 * Keeps a scene object as the parent of whatever is wrapped, and moves the wrapped object's whole
 * tree to the holder's layer. The holder is made when a target first needs it and is destroyed
 * with the wrapper.
 */
#include "engine/ui/go_wrapper.h"

#include "engine/core/layers.h"
#include "engine/core/world.h"

namespace engine::ui {

namespace {

void SetLayerTree(SceneObject& object, int layer) {
    object.SetLayer(layer);
    for (size_t i = 0; i < object.ChildCount(); ++i)
        SetLayerTree(*object.Child(i), layer);
}

}  // namespace

GoWrapper::GoWrapper() = default;

GoWrapper::~GoWrapper() {
    if (SceneObject* holder = holder_.Get()) holder->GetWorld().Destroy(holder);
}

SceneObject* GoWrapper::Holder() {
    if (SceneObject* h = holder_.Get()) return h;
    World& world = World::Current();
    SceneObject* h = world.CreateObject("GoWrapper");
    world.DontDestroyOnLoad(h);
    // The main camera must not draw what the UI shows: the holder lives on the UI layer.
    const int layer = world.Layers().IndexOf("UI");
    // A negative index means the world has no such layer; the holder then keeps the layer it was
    // created with.
    if (layer >= 0) h->SetLayer(layer);
    holder_ = h;
    return h;
}

void GoWrapper::SetWrapTarget(SceneObject* target, bool copyMaterials) {
    SceneObject* previous = target_.Get();
    // A previous target that its owner has already moved to another parent, or that is about to be
    // destroyed, is left alone.
    if (previous && previous != target && !previous->IsDestroyPending() &&
        previous->Parent() == holder_.Get())
        previous->SetParent(nullptr, true);
    target_ = target;
    copyMaterials_ = copyMaterials;
    if (!target) return;
    SceneObject* holder = Holder();
    target->SetParent(holder, false);
    // Reading the layer back from the holder keeps both on the same one even when no "UI" layer
    // was found.
    SetLayerTree(*target, holder->Layer());
}

}  // namespace engine::ui
