#include "engine/core/world.h"

#include <algorithm>

#include "engine/core/component_registry.h"
#include "engine/core/data_folder.h"
#include "engine/core/instantiator.h"
#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/core/main_thread.h"
#include "engine/core/resources.h"

namespace engine {
namespace {
// Each world remembers the one before it and puts it back when destroyed, so worlds must be
// destroyed in the reverse order of their creation.
World* g_current = nullptr;
}

World::World()
    : previous_(g_current),
      resources_(std::make_unique<engine::Resources>()),
      registry_(std::make_unique<ComponentRegistry>()),
      data_(std::make_unique<DataFolder>()),
      layers_(std::make_unique<engine::Layers>()),
      activeScene_(std::make_unique<Scene>("Untitled")),
      persistent_(std::make_unique<Scene>("DontDestroyOnLoad")) {
    g_current = this;
    MainThread::Adopt();
    // Coins taken and pieces left behind are doomed a few at a time in a race: lists this long
    // are not grown by it.
    for (auto* objects : {&doomedObjects_, &drainedObjects_})
        objects->reserve(64);
    for (auto* components : {&doomedComponents_, &drainedComponents_})
        components->reserve(64);
}

World::~World() {
    // From here on RefreshLive can turn nothing live, so a hook that runs during teardown cannot
    // cause an OnEnable.
    tearingDown_ = true;
    // Destroy every object through the normal path so that OnDisable and OnDestroy run.
    for (Scene* scene : {activeScene_.get(), persistent_.get()}) {
        while (!scene->roots_.empty())
            DestroyNow(scene->roots_.back().get());
    }
    // Services go after the objects, because DropHandlers calls them for each component being
    // destroyed.
    TearDownServices();
    g_current = previous_;
}

// ---- services and frame hooks --------------------------------------------------------------

bool World::AdoptService(std::type_index type, std::unique_ptr<WorldService> service) {
    // The first service of a type stays; a refused one is destroyed with the parameter when this
    // returns.
    if (services_.count(type)) {
        Log::Error(std::string("a second service of type ") + type.name() + " was refused");
        return false;
    }
    // This map is a lookup by type and owns nothing; serviceOrder_ owns the services and records
    // the order they came in.
    services_[type] = service.get();
    serviceOrder_.push_back(std::move(service));
    return true;
}

void World::TearDownServices() {
    // Newest first: a service may use the ones that existed before it, never later ones.
    for (auto& hooks : hooks_)
        hooks.clear();
    hooksAdded_.clear();
    while (!serviceOrder_.empty()) {
        std::unique_ptr<WorldService> last = std::move(serviceOrder_.back());
        // The service leaves both containers before its destructor runs, so code called from that
        // destructor cannot reach it through either.
        serviceOrder_.pop_back();
        std::erase_if(services_, [&](const auto& entry) { return entry.second == last.get(); });
        last.reset();
    }
}

int World::AddFrameHook(FrameStep step, int order, std::string name, std::function<void()> hook) {
    // The id is valid at once, even for a hook that still waits in hooksAdded_: RemoveFrameHook
    // searches there too.
    const int id = nextHookId_++;
    FrameHook added{id, order, std::move(name), std::move(hook)};
    // While hooks run, their lists hold still: a newcomer joins once the step is over.
    if (runningHooks_)
        hooksAdded_.emplace_back(step, std::move(added));
    else
        InsertHook(step, std::move(added));
    return id;
}

void World::InsertHook(FrameStep step, FrameHook hook) {
    auto& hooks = hooks_[size_t(step)];
    // upper_bound puts a newcomer behind hooks of equal order, so ties run in the order they were
    // inserted: adding a 10 to 0, 10, 20 gives 0, 10, new 10, 20.
    auto at = std::upper_bound(hooks.begin(), hooks.end(), hook.order,
                               [](int o, const FrameHook& h) { return o < h.order; });
    hooks.insert(at, std::move(hook));
}

void World::RemoveFrameHook(int id) {
    // A waiting hook is not in a list being walked, so it can be erased outright.
    std::erase_if(hooksAdded_, [id](const auto& added) { return added.second.id == id; });
    for (auto& hooks : hooks_) {
        for (FrameHook& h : hooks) {
            if (h.id != id) continue;
            // A hook removed while hooks run is only marked, so that no other is skipped or run
            // twice, and a hook removing itself is not destroyed while it runs.
            h.removed = true;
            hooksDirty_ = true;
        }
    }
    if (!runningHooks_) CompactHooks();
}

// Must not be called while hooks run: both the erasing and the inserting move elements that
// RunHooks is walking over.
void World::CompactHooks() {
    if (hooksDirty_)
        for (auto& hooks : hooks_)
            std::erase_if(hooks, [](const FrameHook& h) { return h.removed; });
    hooksDirty_ = false;
    for (auto& [step, hook] : hooksAdded_)
        InsertHook(step, std::move(hook));
    hooksAdded_.clear();
}

void World::RunHooks(FrameStep step) {
    auto& hooks = hooks_[size_t(step)];
    // A count and not a flag, so that a nested run does not tidy the lists while an outer one is
    // still walking them.
    ++runningHooks_;
    for (FrameHook& h : hooks)
        if (!h.removed) Guard(h.name, h.run);
    --runningHooks_;
    if (!runningHooks_ && (hooksDirty_ || !hooksAdded_.empty())) CompactHooks();
}

World& World::Current() {
    // Requires a living World; CurrentOrNull is for callers that cannot be sure of one.
    return *g_current;
}
World* World::CurrentOrNull() {
    return g_current;
}

void World::ReportException(std::string_view where, std::string_view what) {
    Log::Exception(std::string(where) + ": " + std::string(what));
}

void World::Invoke(Component* component, void (Component::*hook)()) {
    // An exception ends just this one call: it is reported, and the walk that made the call goes
    // on with the next component.
    try {
        (component->*hook)();
    } catch (const std::exception& e) {
        ReportException(component->TypeName().empty() ? "component" : component->TypeName(), e.what());
    } catch (...) {
        ReportException(component->TypeName().empty() ? "component" : component->TypeName(),
                        "unknown exception");
    }
}

// ---- objects -------------------------------------------------------------------------------

SceneObject* World::CreateObject(std::string name, SceneObject* parent) {
    auto object = std::make_unique<SceneObject>(*this, std::move(name));
    SceneObject* raw = object.get();
    if (parent) {
        raw->parent_ = parent;
        parent->children_.push_back(std::move(object));
    } else {
        raw->scene_ = activeScene_.get();
        activeScene_->roots_.push_back(std::move(object));
    }
    // Set directly, without OnActiveChanged: a new object has no components yet that would need to
    // hear of it.
    raw->activeInHierarchy_ = raw->active_ && (!parent || parent->activeInHierarchy_);
    return raw;
}

SceneObject* World::Instantiate(std::string_view templateName, SceneObject* parent) {
    auto tmpl = resources_->LoadTemplate(templateName);
    if (!tmpl) return nullptr;
    return Instantiate(*tmpl, parent);
}

namespace {

// Hooks wait while a tree is built; an exception from a component's constructor must not leave
// them waiting for good.
struct SuspendLifecycle {
    int& depth;
    explicit SuspendLifecycle(int& d) : depth(d) { ++depth; }
    ~SuspendLifecycle() { --depth; }
};

}  // namespace

SceneObject* World::Instantiate(const Template& tmpl, SceneObject* parent) {
    // lock gives an empty pointer when no shared_ptr owns the template, where shared_from_this
    // would throw.
    SceneObject* root = InstantiateNode(tmpl.weak_from_this().lock(), tmpl.data, parent);
    if (root) root->SetName(root->Name() + "(Clone)");
    return root;
}

SceneObject* World::InstantiateNode(const std::shared_ptr<const Template>& tmpl, const nlohmann::json& node,
                                    SceneObject* parent) {
    SceneObject* root = nullptr;
    {
        SuspendLifecycle suspended(lifecycleSuspended_);
        root = Instantiator(*this, tmpl).Build(node, parent);
    }
    // Builds can nest. An inner one finds the depth still above zero and leaves the waking to the
    // build around it, so no Awake sees a half-built tree.
    if (root && lifecycleSuspended_ == 0) WakeTree(root);
    return root;
}

SceneObject* World::Clone(const SceneObject& original, SceneObject* parent) {
    SceneObject* copy = nullptr;
    {
        SuspendLifecycle suspended(lifecycleSuspended_);
        // The copy is built afresh from the template node, not from the original's present state:
        // of later changes, just the name, tag, layer, active flag and world pose set below are
        // carried over.
        if (original.SourceNode()) {
            copy = Instantiator(*this, original.SourceTemplate()).Build(*original.SourceNode(), nullptr);
        } else {
            Log::Warning("cloning " + original.Name() +
                         ", which was not built from a template: an empty copy");
        }
        if (!copy) copy = CreateObject(original.Name());
        copy->SetName(original.Name());
        copy->SetTag(original.Tag());
        copy->SetLayer(original.Layer());
        copy->SetActive(original.ActiveSelf());
        Transform& t = copy->GetTransform();
        t.SetPosition(original.GetTransform().Position());
        t.SetRotation(original.GetTransform().Rotation());
        // The copy is still a root here, so its local scale is its world scale and can take the
        // original's lossy scale directly. SetParent then converts the pose, which is why it comes
        // last.
        t.SetLocalScale(original.GetTransform().LossyScale());
        if (parent) copy->SetParent(parent, true);
    }
    if (lifecycleSuspended_ == 0 && copy->ActiveInHierarchy()) WakeTree(copy);
    return copy;
}

void World::Destroy(SceneObject* object) {
    // The flag makes repeated calls harmless: an object is queued once.
    if (!object || object->destroyPending_) return;
    object->destroyPending_ = true;
    // Queued as a Ref, so that an object already gone with its parent by the time of the flush
    // reads as null.
    doomedObjects_.emplace_back(object);
}

void World::Destroy(Component* component) {
    if (!component || component->destroyPending_) return;
    component->destroyPending_ = true;
    doomedComponents_.emplace_back(component);
}

void World::DontDestroyOnLoad(SceneObject* object) {
    if (!object) return;
    while (object->parent_)
        object = object->parent_;  // only whole roots can survive
    if (object->scene_ == persistent_.get()) return;
    // Ownership passes through this local: the object must reach the persistent list before it
    // goes out of scope, or it would be destroyed.
    std::unique_ptr<SceneObject> self = object->DetachFromContainer();
    object->scene_ = persistent_.get();
    persistent_->roots_.push_back(std::move(self));
}

std::vector<SceneObject*> World::RootObjects() const {
    // A snapshot, so callers may change the scenes while going through it. Roots of the active
    // scene come first and therefore win in Find and FindWithTag.
    std::vector<SceneObject*> roots;
    for (const auto& r : activeScene_->roots_)
        roots.push_back(r.get());
    for (const auto& r : persistent_->roots_)
        roots.push_back(r.get());
    return roots;
}

namespace {

// Tries to match the path starting at this node, then at each descendant, depth first. "A/B" thus
// finds /X/A/B: X does not match "A", its child A does, and "B" is looked up from there. Without a
// slash, substr(0, npos) compares the whole path with the name.
SceneObject* FindActiveBySuffix(SceneObject* node, std::string_view path) {
    if (!node->ActiveInHierarchy() || node->IsDestroyPending()) return nullptr;
    const size_t slash = path.find('/');
    if (node->Name() == path.substr(0, slash)) {
        SceneObject* hit = slash == std::string_view::npos ? node : node->Find(path.substr(slash + 1));
        // An active node can have an inactive one below it, so the end of the path is tested as
        // well; if it fails, the search goes on in the children.
        if (hit && hit->ActiveInHierarchy()) return hit;
    }
    for (size_t i = 0; i < node->ChildCount(); ++i)
        if (SceneObject* hit = FindActiveBySuffix(node->Child(i), path)) return hit;
    return nullptr;
}

SceneObject* FindTagged(SceneObject* node, std::string_view tag) {
    // An inactive or doomed node hides its whole subtree from the search.
    if (!node->ActiveInHierarchy() || node->IsDestroyPending()) return nullptr;
    if (node->CompareTag(tag)) return node;
    for (size_t i = 0; i < node->ChildCount(); ++i)
        if (SceneObject* hit = FindTagged(node->Child(i), tag)) return hit;
    return nullptr;
}

}  // namespace

SceneObject* World::Find(std::string_view path) const {
    if (path.empty()) return nullptr;
    if (path.front() == '/') {
        path.remove_prefix(1);
        const size_t slash = path.find('/');
        const std::string_view rootName = path.substr(0, slash);
        // With a leading slash the first root of that name decides: if the rest of the path is
        // missing under it, later roots of the same name are not tried. Inactive objects are not
        // filtered out here, unlike in the relative search below.
        for (SceneObject* root : RootObjects()) {
            if (root->Name() != rootName || root->IsDestroyPending()) continue;
            return slash == std::string_view::npos ? root : root->Find(path.substr(slash + 1));
        }
        return nullptr;
    }
    for (SceneObject* root : RootObjects())
        if (SceneObject* hit = FindActiveBySuffix(root, path)) return hit;
    return nullptr;
}

SceneObject* World::FindWithTag(std::string_view tag) const {
    for (SceneObject* root : RootObjects())
        if (SceneObject* hit = FindTagged(root, tag)) return hit;
    return nullptr;
}

// ---- lifecycle -----------------------------------------------------------------------------

void World::OnComponentAdded(Component* component) {
    ++componentChanges_;
    component->worldIndex_ = components_.size();
    components_.push_back(component);
    if (lifecycleSuspended_ > 0) return;
    if (component->owner_->activeInHierarchy_) {
        component->awoken_ = true;
        Invoke(component, &Component::Awake);
        RefreshLive(component);
    }
}

void World::OnActiveChanged(SceneObject* object) {
    if (lifecycleSuspended_ > 0) return;
    auto& list = object->components_;
    // Walked by index, with the size read anew each round, since an Awake may add components and
    // make the vector reallocate.
    for (size_t i = 0; i < list.size(); ++i) {
        Component* c = list[i].get();
        if (object->activeInHierarchy_ && !c->awoken_ && !c->destroyPending_) {
            c->awoken_ = true;
            Invoke(c, &Component::Awake);
        }
        RefreshLive(c);
    }
}

void World::RefreshLive(Component* c) {
    if (lifecycleSuspended_ > 0 || !c->owner_) return;
    const bool live = c->awoken_ && c->enabled_ && c->owner_->activeInHierarchy_ && !tearingDown_;
    if (live == c->live_) return;
    // Stored before the hook runs, so a hook that changes the state again is compared with the new
    // value and not the old.
    c->live_ = live;
    if (live) {
        Invoke(c, &Component::OnEnable);
        // Start runs once in a lifetime, and startQueued_ keeps a component that is enabled,
        // disabled and enabled in one frame from being queued twice.
        if (!c->started_ && !c->startQueued_) {
            c->startQueued_ = true;
            pendingStart_.emplace_back(c);
        }
    } else {
        Invoke(c, &Component::OnDisable);
    }
}

void World::WakeTree(SceneObject* object) {
    // Awake and enable every component of an active object, then go down the tree.
    OnActiveChanged(object);
    // Children added by an Awake are visited too. Waking one twice does no harm, as awoken_ and
    // live_ already hold.
    for (size_t i = 0; i < object->children_.size(); ++i) {
        SceneObject* child = object->children_[i].get();
        if (child->activeInHierarchy_) WakeTree(child);
    }
}

void World::RunPendingStarts() {
    if (pendingStart_.empty()) return;
    // A Start may queue more: those wait for the next call. A call from inside a Start finds
    // no drained list and makes do with a new one.
    std::vector<Ref<Component>> pending = std::move(drainedStarts_);
    drainedStarts_.clear();
    pending.clear();
    pending.swap(pendingStart_);
    for (auto& ref : pending) {
        Component* c = ref.Get();
        if (!c) continue;
        c->startQueued_ = false;
        if (c->started_ || c->destroyPending_) continue;
        if (!c->live_) continue;  // queued again when it next comes alive
        c->started_ = true;
        ListStarted(c);
        Invoke(c, &Component::Start);
    }
    pending.clear();
    if (pending.capacity() > drainedStarts_.capacity()) drainedStarts_ = std::move(pending);
}

uint8_t World::IdleBit(PerFrame which) {
    // The order here, like that of kCalls in ForEachLiveStarted, must match the values of
    // PerFrame.
    static constexpr uint8_t kBits[kPerFrameCount] = {Component::kIdleFixedUpdate, Component::kIdleUpdate,
                                                      Component::kIdleLateUpdate};
    return kBits[size_t(which)];
}

void World::ListStarted(Component* c) {
    for (int k = 0; k < kPerFrameCount; ++k) {
        if (c->idleHooks_ & IdleBit(PerFrame(k))) continue;
        HookList& list = hookLists_[k];
        // A null at the end hides the last index; the tidy-up checks the order then.
        if (!list.entries.empty() &&
            (!list.entries.back() || list.entries.back()->worldIndex_ > c->worldIndex_))
            list.unsorted = true;
        // The slot lets Unlist find the entry without a search. Appending keeps the list sorted
        // unless an older component starts late: index 4 after a last entry of 7 marks it
        // unsorted.
        c->hookSlots_[k] = uint32_t(list.entries.size());
        list.entries.push_back(c);
    }
}

void World::Unlist(Component* c) {
    for (int k = 0; k < kPerFrameCount; ++k) {
        if (c->hookSlots_[k] == Component::kNotListed) continue;
        // Nulled instead of erased, as a walk may be at some index of this list.
        hookLists_[k].entries[c->hookSlots_[k]] = nullptr;
        hookLists_[k].gaps = true;
        c->hookSlots_[k] = Component::kNotListed;
    }
}

void World::TidyHookList(PerFrame which) {
    HookList& list = hookLists_[size_t(which)];
    if (walkingHooks_ || (!list.gaps && !list.unsorted)) return;
    // Nulls must go before the sort, because the comparison reads through both pointers.
    if (list.gaps) std::erase(list.entries, nullptr);
    // Components started in one frame may have been registered in any order (one enabled long
    // after it was added, say); the walk must still follow registration.
    auto byRegistration = [](const Component* a, const Component* b) {
        return a->worldIndex_ < b->worldIndex_;
    };
    if (list.unsorted && !std::is_sorted(list.entries.begin(), list.entries.end(), byRegistration))
        std::sort(list.entries.begin(), list.entries.end(), byRegistration);
    // Erasing and sorting moved entries, so their slots are written again; a stale one would make
    // Unlist null another component's entry.
    for (size_t i = 0; i < list.entries.size(); ++i)
        list.entries[i]->hookSlots_[size_t(which)] = uint32_t(i);
    list.gaps = list.unsorted = false;
}

void World::ForEachLiveStarted(PerFrame which) {
    static constexpr void (Component::*kCalls[kPerFrameCount])() = {
        &Component::FixedUpdate, &Component::Update, &Component::LateUpdate};
    void (Component::*call)() = kCalls[size_t(which)];
    const uint8_t idleBit = IdleBit(which);
    TidyHookList(which);
    HookList& list = hookLists_[size_t(which)];
    // Only components started before the walk are listed, so nothing joins a list while it is
    // walked; one destroyed meanwhile leaves a null, and one found idle leaves the list.
    ++walkingHooks_;
    for (size_t i = 0; i < list.entries.size(); ++i) {
        Component* c = list.entries[i];
        // A disabled component keeps its place, so that enabling it again needs no new listing.
        if (!c || !c->live_) continue;
        if (!(c->idleHooks_ & idleBit)) Invoke(c, call);
        // The slot is compared before c is read again: a call that destroyed its own component has
        // made Unlist null the entry, and c may then point at freed memory.
        if (list.entries[i] == c && (c->idleHooks_ & idleBit)) {
            list.entries[i] = nullptr;
            list.gaps = true;
            c->hookSlots_[size_t(which)] = Component::kNotListed;
        }
    }
    --walkingHooks_;
}

void World::BroadcastPause(bool paused) {
    // Goes by index because a handler may add components, which can reallocate the vector; null
    // slots belong to destroyed ones. Live components are told even if their Start has not run
    // yet.
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i];
        if (!c || !c->live_) continue;
        Guard(c->TypeName(), [&] { c->OnApplicationPause(paused); });
    }
}

void World::BroadcastFocus(bool focused) {
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i];
        if (!c || !c->live_) continue;
        Guard(c->TypeName(), [&] { c->OnApplicationFocus(focused); });
    }
}

void World::Fail(std::string_view reason) {
    Log::Error(reason);
    failed_ = true;
}

void World::BroadcastQuit() {
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i];
        if (!c || !c->live_) continue;
        Guard(c->TypeName(), [&] { c->OnApplicationQuit(); });
    }
}

// ---- destruction ---------------------------------------------------------------------------

void World::DisableTree(SceneObject* object) {
    for (auto& c : object->components_) {
        if (c->live_) {
            c->live_ = false;
            Invoke(c.get(), &Component::OnDisable);
        }
    }
    for (size_t i = 0; i < object->children_.size(); ++i)
        DisableTree(object->children_[i].get());
}

void World::NotifyDestroyTree(SceneObject* object) {
    for (auto& c : object->components_) {
        // A component whose Awake never ran gets no OnDestroy, but the services are still told
        // that it is going.
        if (c->awoken_) Invoke(c.get(), &Component::OnDestroy);
        c->awoken_ = false;
        DropHandlers(c.get());
    }
    for (size_t i = 0; i < object->children_.size(); ++i)
        NotifyDestroyTree(object->children_[i].get());
}

void World::UnregisterTree(SceneObject* object) {
    ++componentChanges_;
    for (auto& c : object->components_) {
        components_[c->worldIndex_] = nullptr;
        componentsDirty_ = true;
        Unlist(c.get());
    }
    for (auto& child : object->children_)
        UnregisterTree(child.get());
}

void World::DestroyNow(SceneObject* object) {
    object->destroyPending_ = true;
    // Three passes over the whole tree: each OnDisable comes before the first OnDestroy, and
    // nothing is freed until both are done, so hooks can still reach their parents and children.
    // Unregistering must precede the release, as components_ and the hook lists hold raw pointers.
    DisableTree(object);
    NotifyDestroyTree(object);
    UnregisterTree(object);
    std::unique_ptr<SceneObject> doomed = object->DetachFromContainer();
    doomed.reset();
}

void World::DestroyNow(Component* c) {
    if (c->live_) {
        c->live_ = false;
        Invoke(c, &Component::OnDisable);
    }
    if (c->awoken_) Invoke(c, &Component::OnDestroy);
    DropHandlers(c);
    components_[c->worldIndex_] = nullptr;
    componentsDirty_ = true;
    ++componentChanges_;
    Unlist(c);
    auto& list = c->owner_->components_;
    auto it = std::find_if(list.begin(), list.end(), [c](const auto& p) { return p.get() == c; });
    if (it != list.end()) list.erase(it);
}

void World::DropHandlers(Component* c) {
    for (const auto& service : serviceOrder_)
        service->OnComponentDestroyed(*c);
}

void World::FlushDestroyed() {
    // OnDestroy hooks may doom more; keep going until nothing is left.
    // The drained lists keep their storage for the next frame that dooms something; a flush
    // from inside a flush finds them taken and makes its own.
    while (!doomedComponents_.empty() || !doomedObjects_.empty()) {
        std::vector<Ref<Component>> components = std::move(drainedComponents_);
        components.clear();
        components.swap(doomedComponents_);
        for (auto& ref : components)
            if (Component* c = ref.Get()) DestroyNow(c);
        std::vector<Ref<SceneObject>> objects = std::move(drainedObjects_);
        objects.clear();
        objects.swap(doomedObjects_);
        for (auto& ref : objects)
            if (SceneObject* o = ref.Get()) DestroyNow(o);
        components.clear();
        objects.clear();
        drainedComponents_ = std::move(components);
        drainedObjects_ = std::move(objects);
    }
    CompactComponents();
}

void World::CompactComponents() {
    if (!componentsDirty_) return;
    // Closes the gaps without changing the order: of A, null, C, the last moves from 2 to 1. The
    // hook lists are sorted by worldIndex_ and so stay sorted.
    size_t out = 0;
    for (size_t i = 0; i < components_.size(); ++i) {
        if (!components_[i]) continue;
        components_[i]->worldIndex_ = out;
        components_[out++] = components_[i];
    }
    components_.resize(out);
    componentsDirty_ = false;
}

// ---- scenes --------------------------------------------------------------------------------

std::shared_ptr<SceneLoad> World::LoadSceneAsync(std::string_view name) {
    auto load = std::make_shared<SceneLoad>();
    load->sceneName = std::string(name);
    sceneLoads_.push_back(load);
    return load;
}

bool World::LoadScene(std::string_view name) {
    auto tmpl = resources_->LoadTemplate(name);
    // An unknown scene leaves the present one untouched.
    if (!tmpl) return false;
    SwapScene(std::string(name), *tmpl);
    return true;
}

void World::SwapScene(const std::string& name, const Template& tmpl) {
    while (!activeScene_->roots_.empty())
        DestroyNow(activeScene_->roots_.back().get());
    CompactComponents();
    activeScene_ = std::make_unique<Scene>(name);
    // The roots are read in place: the objects remember their nodes (to clone them later), so
    // the nodes must be the template's own, never those of a copy that goes with this call.
    static const nlohmann::json kNoRoots = nlohmann::json::array();
    const nlohmann::json* roots = &kNoRoots;
    if (tmpl.data.is_array()) {
        roots = &tmpl.data;
    } else if (auto objects = tmpl.data.find("objects"); objects != tmpl.data.end()) {
        if (objects->is_array())
            roots = &*objects;
        else
            Log::Warning(name + ": \"objects\" is not an array of objects; the scene is empty");
    }
    std::vector<SceneObject*> built;
    {
        SuspendLifecycle suspended(lifecycleSuspended_);
        for (const auto& node : *roots)
            if (SceneObject* root = Instantiator(*this, tmpl.weak_from_this().lock()).Build(node, nullptr))
                built.push_back(root);
    }
    for (SceneObject* root : built)
        if (root->activeInHierarchy_) WakeTree(root);
}

void World::ProcessSceneLoads() {
    // A load is read in the frame after its request and swapped in the frame after that,
    // so callers always see it complete later than they asked.
    if (sceneLoads_.empty()) return;
    auto load = sceneLoads_.front();
    // progress doubles as the state: below 0.9 the template has not been tried yet. One call takes
    // one step for the front request, so the others wait their turn.
    if (load->progress < 0.9f) {
        load->progress = 0.9f;
        if (!resources_->LoadTemplate(load->sceneName)) {
            // A failed load also counts as done, but its onComplete callbacks are not called.
            load->failed = true;
            load->done = true;
            sceneLoads_.erase(sceneLoads_.begin());
        }
        return;
    }
    sceneLoads_.erase(sceneLoads_.begin());
    SwapScene(load->sceneName, *resources_->LoadTemplate(load->sceneName));
    load->progress = 1.f;
    // Set before the callbacks, which therefore see a finished load.
    load->done = true;
    for (auto& callback : load->onComplete)
        Guard("scene load", callback);
}

// ---- the frame -----------------------------------------------------------------------------

void World::Tick(double realDelta) {
    time_.BeginFrame(realDelta);
    RunFixedSteps();
    // After the fixed steps and before Update: a component started here gets its first Update in
    // this frame and its first FixedUpdate in a later one.
    RunPendingStarts();
    RunHooks(FrameStep::Input);
    ForEachLiveStarted(PerFrame::Update);
    RunHooks(FrameStep::Flow);
    ForEachLiveStarted(PerFrame::LateUpdate);
    RunHooks(FrameStep::Render);
    // Queued objects survive through the render hooks, so pointers to them hold for all the steps
    // above. Scene loads follow because a swap destroys whole trees at once, which is best done
    // with no walk under way.
    FlushDestroyed();
    ProcessSceneLoads();
}

void World::RunFixedSteps() {
    physicsAccumulator_ += time_.DeltaTime();
    constexpr double kStep = GameTime::kFixedDeltaTime;
    constexpr int kMaxSteps = 8;
    int steps = 0;
    // The small tolerance counts a sum that rounding left just short of a full step. A frame worth
    // 2.5 steps runs two and carries half a step over to the next frame.
    while (physicsAccumulator_ >= kStep - 1e-9 && steps < kMaxSteps) {
        time_.SetInFixedStep(true);
        ForEachLiveStarted(PerFrame::FixedUpdate);
        RunHooks(FrameStep::Physics);
        time_.SetInFixedStep(false);
        physicsAccumulator_ -= kStep;
        ++steps;
    }
    // A frame too long to catch up drops the backlog instead of spiralling.
    if (steps == kMaxSteps && physicsAccumulator_ >= kStep) physicsAccumulator_ = 0;
}

}  // namespace engine
