#include "game/core/game_mgr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include "engine/core/random.h"
#include "engine/flow/event_bus.h"
#include "game/boot/game_main.h"
#include "game/core/events.h"
#include "tests/game/support/game_fixture.h"

namespace game {
namespace {

using engine::LogKind;

class GameMgrTest : public testing::GameFixture {
  protected:
    GameMgr* Mgr() { return GameMgr::Instance(); }

    // Counts sends of one event number.
    struct Counter {
        int count = 0;
        engine::EventArgs last;
        void On(int32_t, const engine::EventArgs& a) {
            ++count;
            last = a;
        }
    };
    void Listen(EventID id, Counter& c) { Subscribe(id, &c, &Counter::On); }

    // The texts of `member` in the resource's "Names", read here without the game's help.
    std::vector<std::string> Names(const char* resource, const char* member) {
        const nlohmann::json list = nlohmann::json::parse(*world_.Resources().LoadText(resource));
        std::vector<std::string> names;
        for (const auto& entry : list["Names"])
            names.push_back(entry[member]);
        return names;
    }
};

TEST_F(GameMgrTest, FirstStartMakesANewRecordAndWritesNothingUntilPaused) {
    Mgr()->InitData();
    const PlayerData& d = Mgr()->GetPlayerData();
    EXPECT_EQ(d.Level(), 1);
    EXPECT_EQ(d.GoldNumber(), 1000);
    EXPECT_EQ(d.SkinList(), std::vector<std::string>{"PIG"});
    EXPECT_EQ(d.UseSkinName(), "PIG");
    RunFrames(5);
    EXPECT_FALSE(world_.Data().Exists("PlayerData.json"));

    world_.BroadcastPause(true);
    EXPECT_EQ(SaveFileText(),
              R"({"Name":null,"Level":1,"GoldNumber":1000,"SkinList":["PIG"],"UseSkinName":"PIG"})");
}

TEST_F(GameMgrTest, SavesOnPauseFocusLossAndQuit) {
    Mgr()->InitData();
    struct Case {
        const char* what;
        std::function<void()> act;
        bool saves;
    };
    const Case cases[] = {
        {"resume", [&] { world_.BroadcastPause(false); }, false},
        {"focus gained", [&] { world_.BroadcastFocus(true); }, false},
        {"pause", [&] { world_.BroadcastPause(true); }, true},
        {"focus lost", [&] { world_.BroadcastFocus(false); }, true},
        {"quit", [&] { world_.BroadcastQuit(); }, true},
    };
    int gold = 1000;
    for (const auto& c : cases) {
        // Changed behind the game's back, so that only the app event can have saved it.
        Mgr()->GetPlayerData().SetGoldNumber(++gold);
        std::filesystem::remove(dataDir_ / "PlayerData.json");
        c.act();
        if (c.saves) {
            EXPECT_NE(SaveFileText().find("\"GoldNumber\":" + std::to_string(gold)), std::string::npos)
                << c.what;
        } else {
            EXPECT_FALSE(world_.Data().Exists("PlayerData.json")) << c.what;
        }
    }
}

// A killed game keeps what the player earned up to the kill: each change is saved as it happens,
// and changes that belong together are saved together.
TEST_F(GameMgrTest, EveryChangeOfProgressIsSavedAsItHappens) {
    Mgr()->InitData();
    // The shop wears the worn skin again whenever it draws its list: no change, nothing written.
    Mgr()->ChangeCurSkin("PIG");
    EXPECT_FALSE(world_.Data().Exists("PlayerData.json"));

    struct Case {
        const char* what;
        std::function<void()> change;
        const char* saved;
    };
    const Case cases[] = {
        {"gold", [&] { Mgr()->AddGold(250); }, R"("GoldNumber":1250)"},
        {"level", [&] { Mgr()->ChangeLevel(4, true); }, R"("Level":4)"},
        {"skin gained", [&] { Mgr()->SkinsAdd("Rabbit", false); }, R"("SkinList":["PIG","Rabbit"])"},
        {"skin owned, announced later", [&] { Mgr()->OwnSkin("fish"); }, R"("PIG","Rabbit","fish"])"},
        {"skin worn", [&] { Mgr()->ChangeCurSkin("Rabbit"); }, R"("UseSkinName":"Rabbit")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(dataDir_ / "PlayerData.json");
        c.change();
        EXPECT_NE(SaveFileText().find(c.saved), std::string::npos) << SaveFileText();
    }

    // A price and the skin it bought: one write, at the end.
    std::filesystem::remove(dataDir_ / "PlayerData.json");
    {
        const GameMgr::SaveScope together(*Mgr());
        Mgr()->AddGold(-500);
        EXPECT_FALSE(world_.Data().Exists("PlayerData.json"));
        {
            const GameMgr::SaveScope inner(*Mgr());
            Mgr()->OwnSkin("ZXC");
        }
        EXPECT_FALSE(world_.Data().Exists("PlayerData.json")) << "saved before the outer scope ended";
    }
    EXPECT_NE(SaveFileText().find(R"("GoldNumber":750,"SkinList":["PIG","Rabbit","fish","ZXC"])"),
              std::string::npos)
        << SaveFileText();

    // A payout and the level it moves to: on disk together before the next level loads.
    struct Peek {
        engine::World* world;
        std::string seen;
        void On(int32_t, const engine::EventArgs&) {
            seen = world->Data().ReadAllText("PlayerData.json").value_or("<missing>");
        }
    } peek{&world_, ""};
    Subscribe(EventID::LoadScene, &peek, &Peek::On);
    {
        const GameMgr::SaveScope together(*Mgr());
        Mgr()->AddGold(100);
        Mgr()->ChangeLevel(5, true);
    }
    EXPECT_NE(peek.seen.find(R"("Level":5,"GoldNumber":850)"), std::string::npos) << peek.seen;
    world_.Service<engine::EventBus>().UnregisterOwner(&peek);
}

TEST_F(GameMgrTest, LoadsASavedRecordAndLogsItsText) {
    const std::string saved =
        R"({"Name":null,"Level":7,"GoldNumber":1500,"SkinList":["PIG","fish"],"UseSkinName":"fish"})";
    WriteSaveFile(saved);
    Mgr()->InitData();
    EXPECT_EQ(Mgr()->GetPlayerData().Level(), 7);
    EXPECT_EQ(Mgr()->GetPlayerData().UseSkinName(), "fish");
    EXPECT_TRUE(log_.Contains(LogKind::Log, saved));
    world_.BroadcastPause(true);
    EXPECT_EQ(SaveFileText(), saved);
}

TEST_F(GameMgrTest, ACorruptSaveIsKeptAsideAndReported) {
    WriteSaveFile(R"({"Level":7,"GoldNum)");
    Mgr()->InitData();
    EXPECT_EQ(Mgr()->GetPlayerData().Level(), 1);
    EXPECT_EQ(Mgr()->GetPlayerData().GoldNumber(), 1000);
    EXPECT_TRUE(log_.Contains(LogKind::Error, "kept as PlayerData.json.corrupt-"));
    int asides = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dataDir_)) {
        if (entry.path().filename().string().starts_with("PlayerData.json.corrupt-")) {
            ++asides;
            std::ifstream in(entry.path());
            std::string text((std::istreambuf_iterator<char>(in)), {});
            EXPECT_EQ(text, R"({"Level":7,"GoldNum)");
        }
    }
    EXPECT_EQ(asides, 1);
    EXPECT_FALSE(world_.Data().Exists("PlayerData.json"));  // a new record waits for a pause to be saved
}

TEST_F(GameMgrTest, GoldLevelsAreTheMultiplesOfTen) {
    Mgr()->InitData();
    for (auto [level, gold] :
         {std::pair{10, true}, {20, true}, {5, false}, {15, false}, {1, false}, {100, true}}) {
        Mgr()->GetPlayerData().SetLevel(level);
        EXPECT_EQ(Mgr()->IsGoldLevel(), gold) << level;
    }
}

TEST_F(GameMgrTest, GoldChangesAlwaysAnnounceTheRecord) {
    Mgr()->InitData();
    Counter gold;
    Listen(EventID::GoldChange, gold);
    Mgr()->AddGold(0);
    EXPECT_EQ(gold.count, 1);
    EXPECT_EQ(gold.last.Boxed<PlayerData>(0), &Mgr()->GetPlayerData());
    Mgr()->AddGold(-1500);  // no bound: callers check what they can afford
    EXPECT_EQ(Mgr()->GetPlayerData().GoldNumber(), -500);
    Mgr()->ChangeGold(42);
    EXPECT_EQ(Mgr()->GetPlayerData().GoldNumber(), 42);
    EXPECT_EQ(gold.count, 3);
}

TEST_F(GameMgrTest, ChangeLevelSetsTheLevelThenLoads) {
    Mgr()->InitData();
    // The level load lays out the track of the level it finds in the record.
    struct Spy {
        std::vector<std::pair<int32_t, std::optional<bool>>> loads;
        void On(int32_t, const engine::EventArgs& a) {
            loads.emplace_back(GameMgr::Instance()->GetPlayerData().Level(), a.Bool(0));
        }
    } spy;
    Subscribe(EventID::LoadScene, &spy, &Spy::On);
    Mgr()->ChangeLevel(8, true);
    Mgr()->ChangeLevel(9, false);
    EXPECT_EQ(Mgr()->GetPlayerData().Level(), 9);
    EXPECT_EQ(spy.loads, (std::vector<std::pair<int32_t, std::optional<bool>>>{{8, true}, {9, false}}));
    Unsubscribe(EventID::LoadScene, &spy, &Spy::On);
}

TEST_F(GameMgrTest, AddingAnOwnedSkinChangesNothing) {
    Mgr()->InitData();
    Counter skins;
    Listen(EventID::SkinChange, skins);
    Mgr()->SkinsAdd("PIG", true);
    EXPECT_TRUE(log_.Contains(LogKind::Error, "已拥有"));
    EXPECT_EQ(skins.count, 0);
    EXPECT_EQ(Mgr()->GetPlayerData().SkinList().size(), 1u);

    Mgr()->SkinsAdd("fish", false);
    EXPECT_EQ(skins.count, 1);
    EXPECT_EQ(Mgr()->GetPlayerData().SkinList(), (std::vector<std::string>{"PIG", "fish"}));
}

TEST_F(GameMgrTest, ChangeCurSkinRecordsTheSkinAndAnnouncesIt) {
    Mgr()->InitData();
    Counter current;
    Listen(EventID::CurSkinChange, current);
    Mgr()->ChangeCurSkin("fish");
    EXPECT_EQ(Mgr()->GetPlayerData().UseSkinName(), "fish");
    EXPECT_EQ(current.count, 1);
}

TEST_F(GameMgrTest, CataloguesAreReadFromTheResources) {
    auto resource = [&](const char* name) {
        return nlohmann::json::parse(*world_.Resources().LoadText(name));
    };
    GameMgr* mgr = Mgr();

    const nlohmann::json skinConfig = resource("SkinConfig");
    std::vector<std::string> skinIds;
    for (const auto& skin : skinConfig["SkinList"])
        skinIds.push_back(skin["Id"]);
    std::vector<std::string> loadedIds;
    for (const SkinInfo& skin : mgr->GetSkinConfig().SkinList)
        loadedIds.push_back(skin.Id);
    EXPECT_EQ(loadedIds, skinIds);

    EXPECT_EQ(nlohmann::json(mgr->GetSceneConfig().configDic), resource("SceneConfig")["configDic"]);
    EXPECT_EQ(mgr->NameAConfig(), Names("NameA", "nameA"));
    EXPECT_EQ(mgr->NameBConfig(), Names("NameB", "nameB"));
}

TEST_F(GameMgrTest, CatalogueAssetGuard) {
    // What the game assumes of its catalogues: new players wear "PIG", the level builder asks
    // for the tiers "1" to "3", and the computer runner's names need both halves.
    GameMgr* mgr = Mgr();
    const auto& skins = mgr->GetSkinConfig().SkinList;
    EXPECT_EQ(skins.size(), 18u);
    for (const char* id : {"PIG", "WG", "Rabbit", "fish", "ZSJ", "ZXC", "GJC"}) {
        EXPECT_TRUE(std::any_of(skins.begin(), skins.end(), [&](const SkinInfo& s) { return s.Id == id; }))
            << id;
    }
    for (const char* tier : {"1", "2", "3"}) {
        ASSERT_TRUE(mgr->GetSceneConfig().configDic.count(tier)) << tier;
        EXPECT_FALSE(mgr->GetSceneConfig().configDic.at(tier).empty()) << tier;
    }
    EXPECT_GE(mgr->NameAConfig().size(), 30u);
    EXPECT_GE(mgr->NameBConfig().size(), 30u);
}

TEST_F(GameMgrTest, BrokenNameListsAreNamedInTheLog) {
    struct Case {
        const char* what;
        const char* nameA;  // nullptr: no such resource
        const char* nameB;
        std::vector<std::pair<engine::LogKind, std::string>> expected;
        size_t namesA, namesB;
    };
    const Case cases[] = {
        {"not JSON and the wrong shape",
         "not json",
         R"({"Names": 5})",
         {{LogKind::Error, "NameA is not a name list"}, {LogKind::Error, "NameB is not a name list"}},
         0,
         0},
        {"missing, and the other list's names",
         nullptr,
         R"({"Names": [{"nameA": "x"}]})",
         {{LogKind::Error, "missing configuration resource NameA"},
          {LogKind::Error, "NameB has no \"nameB\" names"}},
         0,
         0},
        {"some entries broken",
         R"({"Names": [{"nameA": "快"}, {"nameA": 1}, {}]})",
         R"({"Names": [{"nameB": "猪"}]})",
         {{LogKind::Warning, "NameA: 2 entries without a \"nameA\" text skipped"}},
         1,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::filesystem::path root = dataDir_ / "assets" / c.what;
        std::filesystem::create_directories(root / "config");
        if (c.nameA) std::ofstream(root / "config" / "NameA.json") << c.nameA;
        std::ofstream(root / "config" / "NameB.json") << c.nameB;
        log_.messages.clear();
        engine::World world;  // current until it goes: GameMgr reads this one's resources
        world.Resources().AddRoot(root);
        GameMgr* mgr = GameMgr::Instance();
        for (const auto& [kind, text] : c.expected)
            EXPECT_TRUE(log_.Contains(kind, text)) << text;
        EXPECT_EQ(mgr->NameAConfig().size(), c.namesA);
        EXPECT_EQ(mgr->NameBConfig().size(), c.namesB);
    }
    // The game's own lists read without a word.
    log_.messages.clear();
    Mgr();
    EXPECT_FALSE(log_.Contains(LogKind::Error, "Name"));
    EXPECT_FALSE(log_.Contains(LogKind::Warning, "Name"));
}

TEST_F(GameMgrTest, RandomNamesJoinAFirstHalfAndASecondHalf) {
    const std::vector<std::string> firsts = Names("NameA", "nameA");
    const std::vector<std::string> seconds = Names("NameB", "nameB");
    for (int i = 0; i < 50; ++i) {
        const std::string name = Mgr()->GetRandomName();
        const bool joined = std::any_of(firsts.begin(), firsts.end(), [&](const std::string& a) {
            return name.starts_with(a) &&
                   std::find(seconds.begin(), seconds.end(), name.substr(a.size())) != seconds.end();
        });
        EXPECT_TRUE(joined) << name;
    }
}

TEST_F(GameMgrTest, RandomSkinsAreDrawnEvenlyFromTheWorldsGenerator) {
    const auto& skins = Mgr()->GetSkinConfig().SkinList;
    ASSERT_FALSE(skins.empty());
    world_.Random().Seed(99);
    engine::Random same(99);
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        auto skin = Mgr()->GetRandomSkin();
        ASSERT_NE(skin, nullptr);
        const std::string& expected = skins[size_t(same.Range(0, int32_t(skins.size())))].Id;
        EXPECT_EQ(skin->name, expected) << "draw " << i;
        seen.insert(skin->name);
    }
    EXPECT_EQ(seen.size(), skins.size());  // the first and the last come up too
}

// Runners and crowns from small stand-in templates: the registry and the crown's moves are
// what is under test here, not the runner itself.
class RunnerRegistryTest : public GameMgrTest {
  protected:
    void SetUp() override {
        world_.Resources().AddTemplate("PlayerView",
                                       {{"name", "PlayerView"}, {"children", {{{"name", "Body"}}}}});
        world_.Resources().AddTemplate("Crown", {{"name", "Crown"}});
        root_ = world_.CreateObject("GameRoot");
        Mgr()->InitData();
    }
    engine::SceneObject* root_ = nullptr;
};

TEST_F(RunnerRegistryTest, CreatingARunnerTwiceLeavesOne) {
    engine::SceneObject* first = Mgr()->CreatePlayer("Player1");
    engine::SceneObject* second = Mgr()->CreatePlayer("Player1");
    ASSERT_TRUE(first && second);
    EXPECT_EQ(Mgr()->GetPlayer("Player1"), second);
    RunFrames(1);
    int named = 0;
    for (size_t i = 0; i < root_->ChildCount(); ++i)
        named += root_->Child(i)->Name() == "Player1";
    EXPECT_EQ(named, 1);
    EXPECT_EQ(second->Parent(), root_);
}

TEST_F(RunnerRegistryTest, AddingATakenIdKeepsTheFirst) {
    engine::SceneObject* a = world_.CreateObject("A");
    engine::SceneObject* b = world_.CreateObject("B");
    Mgr()->Add("Player2", a);
    Mgr()->Add("Player2", b);
    EXPECT_EQ(Mgr()->GetPlayer("Player2"), a);
    EXPECT_TRUE(log_.Contains(LogKind::Error, "存在:B"));
    EXPECT_EQ(Mgr()->GetPlayer("nobody"), nullptr);
}

// The two runners' fast way in must never disagree with the registry.
TEST_F(RunnerRegistryTest, TheHumanAndTheComputerAreWhatTheRegistryHolds) {
    auto agree = [&](const char* when) {
        EXPECT_EQ(Mgr()->HumanPlayer(), Mgr()->GetPlayer("Player1")) << when;
        EXPECT_EQ(Mgr()->ComputerPlayer(), Mgr()->GetPlayer("Player2")) << when;
    };
    agree("at first");
    engine::SceneObject* human = Mgr()->CreatePlayer("Player1");
    Mgr()->Add("Stray", world_.CreateObject("Stray"));
    agree("with the human only");
    EXPECT_EQ(Mgr()->HumanPlayer(), human);
    Mgr()->CreatePlayer("Player2");
    engine::SceneObject* again = Mgr()->CreatePlayer("Player2");  // replaces the first
    agree("with a second computer");
    EXPECT_EQ(Mgr()->ComputerPlayer(), again);
    Mgr()->Add("Player1", world_.CreateObject("Usurper"));  // refused: the id is taken
    agree("after a refused add");
    Mgr()->Remove("Player1");
    agree("after a removal");
    EXPECT_EQ(Mgr()->HumanPlayer(), nullptr);
    world_.Destroy(again);
    RunFrames(1);
    agree("once the computer is destroyed");
}

TEST_F(RunnerRegistryTest, TheCrownFollowsTheLeader) {
    engine::SceneObject* p1 = Mgr()->CreatePlayer("Player1");
    engine::SceneObject* p2 = Mgr()->CreatePlayer("Player2");
    Mgr()->SetFirstPlayer(p1);
    Mgr()->SetFirstPlayer(p1);  // same leader: nothing happens
    RunFrames(1);
    EXPECT_EQ(p1->ChildCount(), 2u);  // Body and one Crown
    ASSERT_TRUE(p1->FindChild("Crown"));
    EXPECT_EQ(p1->FindChild("Crown")->GetTransform().LocalPosition(), engine::Vec3(0, 1.5f, 0));

    Mgr()->SetFirstPlayer(p2);
    RunFrames(1);
    EXPECT_EQ(p1->FindChild("Crown"), nullptr);
    ASSERT_TRUE(p2->FindChild("Crown"));
    EXPECT_EQ(Mgr()->FirstPlayer(), p2);

    // Back and forth within a frame: still one crown, on the last leader, in its place.
    Mgr()->SetFirstPlayer(p1);
    Mgr()->SetFirstPlayer(p2);
    Mgr()->SetFirstPlayer(p1);
    RunFrames(1);
    EXPECT_EQ(p1->ChildCount(), 2u);
    EXPECT_EQ(p2->ChildCount(), 1u);
    EXPECT_EQ(p1->FindChild("Crown")->GetTransform().LocalPosition(), engine::Vec3(0, 1.5f, 0));

    // A leader that goes takes its crown along; the next one gets its own.
    world_.Destroy(p1);
    Mgr()->SetFirstPlayer(p2);
    RunFrames(1);
    ASSERT_TRUE(p2->FindChild("Crown"));
    Mgr()->SetFirstPlayer(nullptr);
    RunFrames(1);
    EXPECT_EQ(p2->FindChild("Crown"), nullptr);
}

}  // namespace
}  // namespace game
