#include "game/track/level_create.h"

#include <algorithm>
#include <charconv>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>

#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "game/core/check_positions.h"
#include "game/core/configs.h"
#include "game/core/game_mgr.h"
#include "game/core/math_helper.h"
#include "game/core/rules.h"

namespace game {

using engine::Log;
using engine::SceneObject;
using engine::Vec3;

namespace {

// The number of a numbered template's name, "跑道模块A7" -> 7 for the prefix "跑道模块A"; none
// for a name that is not the prefix followed by a number as LoadLevelPrefab writes it.
std::optional<int32_t> NumberAfter(std::string_view prefix, std::string_view name) {
    if (!name.starts_with(prefix)) return std::nullopt;
    const std::string_view digits = name.substr(prefix.size());
    int32_t n = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    if (ec != std::errc() || end != digits.data() + digits.size() || n < 1 || std::to_string(n) != digits)
        return std::nullopt;
    return n;
}

// Which module pool a scene-configuration entry names, and its 1-based number: "A7" -> (A, 7).
std::optional<std::pair<LevelType, int32_t>> ModuleEntry(std::string_view entry) {
    LevelType type;
    size_t letter = entry.find('A');
    if (letter != std::string_view::npos) {
        type = LevelType::RandomA;
    } else if ((letter = entry.find('B')) != std::string_view::npos) {
        type = LevelType::RandomB;
    } else {
        return std::nullopt;
    }
    const char* first = entry.data() + letter + 1;
    int32_t n = 0;
    auto [end, ec] = std::from_chars(first, entry.data() + entry.size(), n);
    if (ec != std::errc() || end == first) return std::nullopt;
    return std::pair{type, n};
}

// Embedded templates may nest; past this depth the template embeds itself and the instantiator
// refuses it anyway.
constexpr int kMaxEmbedDepth = 16;

bool ReadVec3(const nlohmann::json& j, Vec3& out) {
    if (!j.is_array() || j.size() != 3) return false;
    for (size_t i = 0; i < 3; ++i) {
        if (!j[i].is_number()) return false;
        out[int(i)] = j[i].get<float>();
    }
    return true;
}

// The local position an object node gets: its own, else that of the template it embeds.
Vec3 NodePosition(const nlohmann::json& node, engine::Resources& resources, int depth) {
    Vec3 p(0.f);
    if (auto t = node.find("transform"); t != node.end() && t->is_object())
        if (auto pos = t->find("position"); pos != t->end() && ReadVec3(*pos, p)) return p;
    // A template's data is an object node like any other, so the same lookup runs on it, one level
    // deeper.
    if (auto base = node.find("template"); base != node.end() && base->is_string() && depth < kMaxEmbedDepth)
        if (auto tmpl = resources.LoadTemplate(base->get<std::string>()); tmpl && tmpl->data.is_object())
            return NodePosition(tmpl->data, resources, depth + 1);
    return p;
}

// A direct child of the built object: one of the node's own children, or of the template it
// embeds (the node's own come later and so win, as they would when built).
const nlohmann::json* FindChildNode(const nlohmann::json& node, std::string_view name,
                                    engine::Resources& resources, int depth) {
    const nlohmann::json* found = nullptr;
    if (auto base = node.find("template"); base != node.end() && base->is_string() && depth < kMaxEmbedDepth)
        if (auto tmpl = resources.LoadTemplate(base->get<std::string>()); tmpl && tmpl->data.is_object())
            found = FindChildNode(tmpl->data, name, resources, depth + 1);
    // The scan goes on after a match, so of two children with the same name the later one is
    // returned.
    if (auto children = node.find("children"); children != node.end() && children->is_array())
        for (const auto& child : *children)
            if (child.is_object() && child.value("name", std::string()) == name) found = &child;
    return found;
}

}  // namespace

std::string_view LevelTypeName(LevelType type) {
    switch (type) {
        case LevelType::StartPoint:
            return "StartPoint";
        case LevelType::EndPoint:
            return "EndPoint";
        case LevelType::CheckPoint:
            return "CheckPoint";
        case LevelType::RandomA:
            return "RandomA";
        case LevelType::RandomB:
            return "RandomB";
        case LevelType::RushBoard:
            return "RushBoard";
    }
    return "Unknown";
}

std::shared_ptr<const LevelInfo> LevelInfo::Create(std::shared_ptr<const engine::Template> prefab,
                                                   engine::Resources& resources) {
    if (!prefab) return nullptr;  // the resources have logged why
    if (!prefab->data.is_object()) {
        Log::Error("track template " + prefab->name + " is not one object tree");
        return nullptr;
    }
    const nlohmann::json* left = FindChildNode(prefab->data, "LeftPort", resources, 0);
    const nlohmann::json* right = FindChildNode(prefab->data, "RightPort", resources, 0);
    if (!left || !right) {
        Log::Error("track template " + prefab->name + " has no " + (left ? "RightPort" : "LeftPort") +
                   " child; it is left out of the track");
        return nullptr;
    }
    auto info = std::make_shared<LevelInfo>();
    // Moving the pointer leaves the template itself in place, so left and right, which may point
    // into its data, can still be read below.
    info->Prefab = std::move(prefab);
    // The ports are direct children, so these are offsets from the piece's own origin, with no
    // rotation or scale of the piece applied.
    info->LeftLocalPos = NodePosition(*left, resources, 0);
    info->RightLocalPos = NodePosition(*right, resources, 0);
    return info;
}

engine::Sequence LevelCreate::LoadLevelAsync(std::function<void()> loadComplete) {
    // Real time: the loading screen's wait should not stretch if the time scale is ever low.
    return GetWorld()
        .Service<engine::Sequences>()
        .Start(this)
        .Wait(0.5, engine::Clock::Real)
        .Then([this, loadComplete = std::move(loadComplete)] {
            LoadAllLevels();
            if (loadComplete) loadComplete();
        });
}

void LevelCreate::LoadAllLevels() {
    EnsureLevelRoot();
    // Each pool as large as its family of templates: a piece added under the next number is
    // loaded without a count to raise (there were 3, 2, 2, 20, 20 and 1).
    const std::pair<LevelType, const char*> families[] = {
        {LevelType::StartPoint, "起点"},   {LevelType::EndPoint, "终点"},
        {LevelType::CheckPoint, "检查点"}, {LevelType::RandomA, "跑道模块A"},
        {LevelType::RandomB, "跑道模块B"}, {LevelType::RushBoard, "RushBorad"}};
    for (const auto& [type, prefix] : families)
        LoadLevelPrefab(type, prefix, FamilySize(prefix));
    // A module the configuration names past the last template is said at once, not only when
    // a level happens to draw it.
    for (const auto& [tier, entries] : Config().configDic)
        for (const std::string& entry : entries)
            if (auto module = ModuleEntry(entry)) {
                const auto pool = levelPools.find(module->first);
                const size_t size = pool == levelPools.end() ? 0 : pool->second.size();
                if (module->second < 1 || size_t(module->second) > size)
                    Log::Error("SceneConfig entry " + entry + " of tier " + tier +
                               " names no track module; the pool holds " + std::to_string(size));
            }
}

int32_t LevelCreate::FamilySize(const std::string& prefix) const {
    int32_t size = 0;
    for (const std::string& name : GetWorld().Resources().JsonNamesWithPrefix(prefix))
        if (auto n = NumberAfter(prefix, name)) size = std::max(size, *n);
    return size;
}

void LevelCreate::LoadLevelPrefab(LevelType levelType, const std::string& name, int32_t capactiy) {
    auto& resources = GetWorld().Resources();
    for (int32_t i = 1; i <= capactiy; ++i) {
        // A template that cannot be a piece still takes its slot, so that "A7" keeps meaning
        // the seventh module however many of the others failed.
        AddLevel(levelType, LevelInfo::Create(resources.LoadTemplate(name + std::to_string(i)), resources));
    }
}

void LevelCreate::AddLevel(LevelType levelType, InfoPtr levelObj) {
    levelPools[levelType].push_back(std::move(levelObj));
}

// Empty slots are dropped before the draw, so each loaded piece has its place in it: with slots 1
// and 3 of three loaded, the index is drawn from 0 and 1. The size is passed as the upper bound,
// which relies on Range leaving that bound out.
LevelCreate::InfoPtr LevelCreate::GetLevelRandom(LevelType levelType) {
    auto it = levelPools.find(levelType);
    std::vector<InfoPtr> usable;
    if (it != levelPools.end())
        for (const auto& info : it->second)
            if (info) usable.push_back(info);
    if (usable.empty()) {
        Log::Error("不存在关卡类型" + std::string(LevelTypeName(levelType)));
        return nullptr;
    }
    return usable[size_t(GetWorld().Random().Range(0, int32_t(usable.size())))];
}

LevelCreate::InfoPtr LevelCreate::GetConfiLevel(const std::string& levelName) const {
    const auto module = ModuleEntry(levelName);
    if (!module) return nullptr;
    const auto [type, n] = *module;
    auto it = levelPools.find(type);
    if (it == levelPools.end() || n < 1 || size_t(n) > it->second.size()) return nullptr;
    return it->second[size_t(n - 1)];
}

const SceneConfig& LevelCreate::Config() const {
    return GameMgr::Instance()->GetSceneConfig();
}

LevelCreate::InfoPtr LevelCreate::TierModule(const std::string& tier) {
    const auto& dic = Config().configDic;
    auto it = dic.find(tier);
    if (it == dic.end() || it->second.empty()) {
        Log::Error("SceneConfig has no modules for tier " + tier);
        return nullptr;
    }
    // The draw is over the entries as listed, so a module named twice in a tier is twice as
    // likely. An entry that names no loaded module gives null; there is no second draw.
    const std::string& entry = it->second[size_t(GetWorld().Random().Range(0, int32_t(it->second.size())))];
    InfoPtr info = GetConfiLevel(entry);
    if (!info) Log::Error("SceneConfig entry " + entry + " of tier " + tier + " names no track module");
    return info;
}

LevelCreate::InfoPtr LevelCreate::WeightedModule() {
    // The three weights belong to tiers 1, 2 and 3 in that order. GetRandom's result is taken as
    // an index from 0, so a result of 0 becomes the key "1".
    const int32_t tier = MathHelper::GetRandom({0.2f, 0.4f, 0.4f}) + 1;
    return TierModule(std::to_string(tier));
}

void LevelCreate::AddLevelGO(const InfoPtr& levelInfo) {
    if (!levelInfo) {
        Log::Error("a piece of the track could not be chosen and is left out");
        return;
    }
    levelGOs.push_back(levelInfo->Prefab);
    // The key is the index just filled in levelGOs. Both containers are cleared together and grow
    // together here, so a piece and its ports are found under one number.
    levelIndoDic[int32_t(levelGOs.size() - 1)] = levelInfo;
}

void LevelCreate::CreaLevelInfo(int32_t levelNum) {
    levelGOs.clear();
    levelIndoDic.clear();

    // Each letter is drawn where it stands, so a seed gives one sequence whatever the rule.
    auto fixed = [this](const char* name) {
        InfoPtr info = GetConfiLevel(name);
        if (!info) Log::Error(std::string("the fixed track module ") + name + " is not loaded");
        return info;
    };
    std::vector<std::function<InfoPtr()>> steps;
    auto S = [this] { return GetLevelRandom(LevelType::StartPoint); };
    auto E = [this] { return GetLevelRandom(LevelType::EndPoint); };
    auto C = [this] { return GetLevelRandom(LevelType::CheckPoint); };
    auto R = [this] { return GetLevelRandom(LevelType::RushBoard); };
    auto T1 = [this] { return TierModule("1"); };
    auto T2 = [this] { return TierModule("2"); };
    auto T3 = [this] { return TierModule("3"); };
    auto W = [this] { return WeightedModule(); };

    if (rules::IsGoldLevel(levelNum)) {
        steps = {S, T1, T1, E, R};
    } else if (levelNum <= 1) {
        steps = {S, [&] { return fixed("A4"); }, E, R};
    } else if (levelNum == 2) {
        steps = {S, [&] { return fixed("A9"); }, E, R};
    } else if (levelNum == 3) {
        steps = {S, [&] { return fixed("B14"); }, [&] { return fixed("A15"); }, E, R};
    } else if (levelNum <= 9) {
        steps = {S, T1, T1, T1, E, R};
    } else if (levelNum <= 14) {
        steps = {S, T2, C, T1, T2, E, R};
    } else if (levelNum <= 19) {
        steps = {S, T2, C, T3, T2, T1, E, R};
    } else if (levelNum <= 24) {
        steps = {S, T2, C, T3, T1, T3, T2, E, R};
    } else if (levelNum <= 29) {
        steps = {S, T1, C, T2, C, T2, T3, T2, E, R};
    } else {
        steps = {S, W, W, C, W, W, C, W, W, E, R};
    }
    for (const auto& step : steps)
        AddLevelGO(step());
}

SceneObject* LevelCreate::EnsureLevelRoot() {
    if (SceneObject* root = _levelRoot.Get()) return root;
    SceneObject* root = GetWorld().CreateObject("Level", Owner());
    _levelRoot = root;
    return root;
}

SceneObject* LevelCreate::Lane(const std::string& name) const {
    SceneObject* root = _levelRoot.Get();
    return root ? root->FindChild(name) : nullptr;
}

void LevelCreate::CreateLevel(const std::string& parentName, float zOffset) {
    auto& world = GetWorld();
    SceneObject* root = EnsureLevelRoot();
    SceneObject* lane = root->FindChild(parentName);
    if (!lane) {
        lane = world.CreateObject(parentName, root);
        lane->GetTransform().SetPosition(Vec3(0.f, 0.f, zOffset));
    }
    // Detached before they go, so that the lane's children are its new pieces already in
    // this frame: start and end positions are read by child index.
    while (lane->ChildCount() > 0) {
        SceneObject* old = lane->Child(lane->ChildCount() - 1);
        old->SetParent(nullptr);
        world.Destroy(old);
    }

    std::vector<SceneObject*> pieces;
    std::vector<const LevelInfo*> infos;
    for (size_t i = 0; i < levelGOs.size(); ++i) {
        auto info = levelIndoDic.find(int32_t(i));
        if (info == levelIndoDic.end() || !info->second || !levelGOs[i]) continue;
        SceneObject* piece = world.Instantiate(*levelGOs[i], lane);
        if (!piece) {
            Log::Error("track piece " + levelGOs[i]->name + " could not be built and is left out");
            continue;
        }
        pieces.push_back(piece);
        infos.push_back(info->second.get());
    }
    if (pieces.empty()) {
        KeepSpan(parentName);
        return;
    }

    pieces[0]->GetTransform().SetLocalPosition(Vec3(0.f));
    const float laneZ = pieces[0]->GetTransform().Position().z;
    for (size_t i = 0; i + 1 < pieces.size(); ++i) {
        auto& next = pieces[i + 1]->GetTransform();
        next.SetLocalPosition(pieces[i]->GetTransform().LocalPosition() + infos[i]->RightLocalPos -
                              infos[i + 1]->LeftLocalPos);
        // Ports may differ in z; the lane must not drift sideways into its neighbour.
        const Vec3 p = next.Position();
        next.SetPosition(Vec3(p.x, p.y, laneZ));
    }
    KeepSpan(parentName);
}

void LevelCreate::KeepSpan(const std::string& lane) {
    const std::optional<Vec3> start = StartOf(lane), end = EndOf(lane);
    std::optional<LaneSpan> span;
    if (start && end) span = LaneSpan{start->x, end->x};
    for (LaidLane& laid : laid_)
        if (laid.name == lane) {
            laid.span = span;
            return;
        }
    laid_.push_back({lane, span});
}

const LevelCreate::LaneSpan* LevelCreate::Span(std::string_view lane) const {
    for (const LaidLane& laid : laid_)
        if (laid.name == lane) return laid.span ? &*laid.span : nullptr;
    return nullptr;
}

std::optional<Vec3> LevelCreate::StartOf(const std::string& lane) const {
    SceneObject* pieces = Lane(lane);
    auto info = levelIndoDic.find(0);
    if (!pieces || pieces->ChildCount() == 0 || info == levelIndoDic.end()) return std::nullopt;
    return pieces->Child(0)->GetTransform().Position() + info->second->LeftLocalPos + Vec3(2.f, 2.f, -1.f);
}

std::optional<Vec3> LevelCreate::EndOf(const std::string& lane) const {
    SceneObject* pieces = Lane(lane);
    const size_t m = levelGOs.size();
    auto info = m > 0 ? levelIndoDic.find(int32_t(m - 1)) : levelIndoDic.end();
    if (!pieces || m < 2 || pieces->ChildCount() < m - 1 || info == levelIndoDic.end()) return std::nullopt;
    return pieces->Child(m - 2)->GetTransform().Position() + info->second->RightLocalPos +
           Vec3(-2.f, 2.f, -1.f);
}

Vec3 LevelCreate::GetStartPos(const std::string& parent) const {
    if (const std::optional<Vec3> start = StartOf(parent)) return *start;
    Log::Error("no track built on lane " + parent + " to start from");
    return Vec3(0.f);
}

Vec3 LevelCreate::GetEndPos(const std::string& parent) const {
    if (const std::optional<Vec3> end = EndOf(parent)) return *end;
    Log::Error("no track built on lane " + parent + " to end on");
    return Vec3(0.f);
}

std::optional<Vec3> LevelCreate::GetTrackEnd(const std::string& parent) const {
    SceneObject* lane = Lane(parent);
    const size_t m = levelGOs.size();
    auto info = m > 0 ? levelIndoDic.find(int32_t(m - 1)) : levelIndoDic.end();
    if (!lane || lane->ChildCount() < m || info == levelIndoDic.end()) return std::nullopt;
    return lane->Child(m - 1)->GetTransform().Position() + info->second->RightLocalPos;
}

void LevelCreate::SetCheckPoint(const std::string& playerName, const Vec3& checkPoint) {
    GetWorld().Service<CheckPositions>().SetCheckPoint(playerName, checkPoint);
}

Vec3 LevelCreate::GetCheckPos(const std::string& playerName) const {
    const auto pos = GetWorld().Service<CheckPositions>().GetCheckPos(playerName);
    // The origin stands for "none recorded", so a caller can tell it from a real point only by the
    // log.
    if (!pos) {
        Log::Error("no check point recorded for " + playerName);
        return Vec3(0.f);
    }
    return *pos;
}

void LevelCreate::CreateGold(const Vec3& startPos, const Vec3& endPos, float distance) {
    auto& world = GetWorld();
    SceneObject* root = EnsureLevelRoot();
    SceneObject* lane = root->FindChild(rules::kHuman);
    if (!lane) {
        Log::Error("no lane Player1 to lay the gold on");
        return;
    }
    // Looked for where it is made: a lane has one gold line, however often it is asked for.
    SceneObject* golds = nullptr;
    for (size_t i = 0; i < lane->ChildCount() && !golds; ++i)
        if (SceneObject* child = lane->Child(i); child->Name() == "Golds" && !child->IsDestroyPending())
            golds = child;
    if (golds && golds->ChildCount() > 0) {
        Log::Warning("the gold line of lane Player1 is laid already");
        return;
    }
    if (!golds) golds = world.CreateObject("Golds", lane);
    auto gold = world.Resources().LoadTemplate("Gold");
    if (!gold) return;  // the resources have logged why
    if (!(distance > 0.f)) {
        Log::Error("gold spacing must be positive");
        return;
    }
    const float q = (endPos.x - startPos.x) / distance;
    auto& physics = world.Service<engine::Physics>();
    // Gold sits on the ground the runner touches: the elements' trigger volumes stand up to
    // five units above the floor, and a runner waiting at the start is in the first ray's way.
    uint32_t layers = engine::kDefaultRaycastLayers;
    if (const int player = world.Layers().IndexOf("Player"); player >= 0) layers &= ~(1u << uint32_t(player));
    for (int32_t k = 0; float(k) < q; ++k) {
        engine::RaycastHit hit;
        const Vec3 origin(startPos.x + float(k) * distance, 100.f, startPos.z);
        if (!physics.Raycast(origin, Vec3(0.f, -1.f, 0.f), &hit, engine::kUnlimited, layers,
                             engine::TriggerQuery::Ignore))
            continue;
        if (SceneObject* coin = world.Instantiate(*gold, golds))
            coin->GetTransform().SetPosition(hit.point + Vec3(0.f, 2.f, 0.f));
    }
}

std::string LevelCreate::SequenceText() const {
    std::string text;
    for (const auto& prefab : levelGOs)
        text += (text.empty() ? "" : ", ") + (prefab ? prefab->name : std::string("?"));
    return text;
}

}  // namespace game
