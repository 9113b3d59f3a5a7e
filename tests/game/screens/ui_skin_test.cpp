// The skin shop on the real layout and catalogue: the list's looks, wearing, the gold roll that
// unlocks a random skin, the advert's gold, and the turning preview of the selected skin.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "engine/render/picture.h"
#include "engine/ui/controller.h"
#include "engine/ui/ui_package.h"
#include "game/core/event_id.h"
#include "game/core/events.h"
#include "game/core/game_mgr.h"
#include "game/core/rules.h"
#include "game/elements/rotate.h"
#include "game/runner/mesh_helper.h"
#include "game/runner/mesh_offset.h"
#include "game/runner/player_view.h"
#include "game/screens/preview_model.h"
#include "game/screens/ui_skin.h"
#include "game/screens/ui_tip.h"
#include "tests/game/screens/screens_fixture.h"

namespace game::testing {
namespace {

using engine::ui::GObject;

// A skin's instance bears its template's name, marked as a copy.
std::string SkinOf(const engine::SceneObject* model) {
    // Null gets a readable name, so a missing model shows up as a failed comparison and not as a
    // crash.
    if (!model) return "<none>";
    const std::string& name = model->Name();
    const std::string mark = "(Clone)";
    // "Cat(Clone)" becomes "Cat"; a name without the mark is returned as it is.
    return name.ends_with(mark) ? name.substr(0, name.size() - mark.size()) : name;
}

// Runs the shop against real player data, with a runner in the scene to show what is actually
// worn. A test sets gold, owned skins and the worn skin through Open, clicks, lets time pass, and
// then compares three views of the result: the player data, the list and preview in the shop, and
// the model on the runner. SkinChange events are counted alongside, so that an award can be told
// from a mere highlight.
class SkinShopTest : public ScreensTest {
  protected:
    SkinShopTest() {
        Manager();
        mgr = GameMgr::Instance();
        mgr->InitData();
        runner = mgr->CreatePlayer("Player1");
        world_.Service<engine::EventBus>().Register(int32_t(EventID::SkinChange), this, &SkinShopTest::Count);
    }
    // The bus belongs to the world in the base fixture and outlives this part of the object, so
    // the handler bound to this must be removed first.
    ~SkinShopTest() override { world_.Service<engine::EventBus>().UnregisterOwner(this); }

    // The shop opened by a player with this gold, these skins and this one worn.
    UISkin* Open(int32_t gold, std::vector<std::string> skins, const std::string& worn = "PIG") {
        // The data is written before the panel opens, because the shop builds its list, price and
        // selection from it. Changing it afterwards does not by itself refresh what is shown.
        PlayerData& data = mgr->GetPlayerData();
        data.SetGoldNumber(gold);
        data.SkinList() = std::move(skins);
        data.SetUseSkinName(worn);
        shop = UIManager::Instance()->OpenPanel<UISkin>("UISkin");
        // ASSERT_NE would not compile here: it returns without a value, and this function returns
        // a pointer.
        EXPECT_NE(shop, nullptr);
        RunFrames(1);
        return shop;
    }
    void Count(int32_t, const engine::EventArgs&) { ++skinChanges; }

    const std::vector<std::string>& Owned() { return mgr->GetPlayerData().SkinList(); }
    int32_t Gold() { return mgr->GetPlayerData().GoldNumber(); }
    std::string Worn() { return mgr->GetPlayerData().UseSkinName().value_or("<none>"); }
    // An item's icon is its skin's id, which makes it the key for the lookup. An unknown id fails
    // the test and returns null.
    GObject* Item(const std::string& skin) {
        for (int i = 0; i < shop->skinList->NumItems(); ++i)
            if (shop->skinList->GetChildAt(i)->Icon() == skin) return shop->skinList->GetChildAt(i);
        ADD_FAILURE() << "no item " << skin;
        return nullptr;
    }
    // On an item, page 1 of c1 means owned, and page 1 of c2 means selected. The two are
    // independent: a previewed skin that is not owned has c2 on 1 and c1 on 0.
    static int Page(GObject* item, const char* controller) {
        return item->As<engine::ui::GComponent>()->GetController(controller)->SelectedIndex();
    }
    // What the human runner wears: its body's model that is not on its way out.
    std::string Body() {
        // After a change the old model remains a child until the frame ends, already marked for
        // destruction. Taking the first child blindly could report the skin just removed.
        engine::SceneObject* body = runner->GetComponent<PlayerView>()->Body;
        for (size_t i = 0; i < body->ChildCount(); ++i)
            if (!body->Child(i)->IsDestroyPending()) return SkinOf(body->Child(i));
        return "<bare>";
    }
    std::string Previewed() { return SkinOf(shop->goWrapper->WrapTarget()); }
    // The manager keeps one tip object for all its messages, so the text counts only while the tip
    // is on the root.
    bool Toasted(const std::string& text) {
        UITIp* tip = UIManager::Instance()->Tip();
        return OnRoot(tip) && tip->msg == text;
    }

    GameMgr* mgr = nullptr;
    engine::SceneObject* runner = nullptr;
    UISkin* shop = nullptr;
    int skinChanges = 0;
};

TEST_F(SkinShopTest, TheListShowsEveryCatalogueSkinInOrderOwnedAndWornAtAGlance) {
    Open(1000, {"PIG", "Rabbit", "Cat"}, "Rabbit");
    const auto& catalogue = mgr->GetSkinConfig().SkinList;
    ASSERT_EQ(catalogue.size(), 18u);
    ASSERT_EQ(shop->skinList->NumItems(), 18);
    for (int i = 0; i < 18; ++i) {
        GObject* item = shop->skinList->GetChildAt(i);
        const std::string& id = catalogue[size_t(i)].Id;
        SCOPED_TRACE(id);
        EXPECT_EQ(item->Icon(), id);
        EXPECT_EQ(item->Text(), "");
        const bool owned = id == "PIG" || id == "Rabbit" || id == "Cat";
        EXPECT_EQ(Page(item, "c1"), owned ? 1 : 0);
        EXPECT_EQ(Page(item, "c2"), id == "Rabbit" ? 1 : 0);
    }
    // The worn skin is selected and previewed, and the price for a fourth is up.
    EXPECT_EQ(shop->curItem, Item("Rabbit"));
    EXPECT_EQ(Previewed(), "Rabbit");
    // With three skins owned the price is 500 doubled twice, 2000, which reads 2.00K.
    EXPECT_EQ(shop->priceText->Text(), "2.00K");
    EXPECT_EQ(shop->goldLabel->Text(), "1.00K");
    EXPECT_EQ(shop->getGoldText->Text(), "500");
    // Off a phone no advert is offered.
    EXPECT_EQ(shop->UIObject->GetController("adsBtnC1")->SelectedIndex(), 0);
    EXPECT_EQ(shop->UIObject->GetController("buyBtnC1")->SelectedIndex(), 0);
}

TEST_F(SkinShopTest, ThePriceDoublesWithEverySkinOwned) {
    const std::pair<size_t, int32_t> cases[] = {{0, 0},    {1, 500},  {2, 1000},
                                                {3, 2000}, {4, 4000}, {17, 32768000}};
    for (const auto& [owned, price] : cases)
        EXPECT_EQ(rules::SkinPrice(owned), price) << owned << " owned";
    // As the player reads it.
    Open(0, {"PIG"});
    EXPECT_EQ(shop->priceText->Text(), "500");
    mgr->GetPlayerData().SkinList() = {"PIG", "Rabbit", "Chick", "Duck"};
    Item("PIG")->FireClick();
    EXPECT_EQ(shop->priceText->Text(), "4.00K");
}

TEST_F(SkinShopTest, ClickingAnOwnedSkinWearsItAtOnceAndAnUnownedOneIsOnlyPreviewed) {
    Open(1000, {"PIG", "Rabbit"});
    ASSERT_EQ(Body(), "PIG");
    Item("Rabbit")->FireClick();
    EXPECT_EQ(Worn(), "Rabbit");
    EXPECT_EQ(Body(), "Rabbit");
    EXPECT_EQ(Previewed(), "Rabbit");
    EXPECT_EQ(Page(Item("Rabbit"), "c2"), 1);
    EXPECT_EQ(Page(Item("PIG"), "c2"), 0);

    // Tiger is not owned, so the shop's selection and the player's worn skin part ways here: the
    // first moves to Tiger, the second stays on Rabbit.
    Item("Tiger")->FireClick();
    EXPECT_EQ(Worn(), "Rabbit");
    EXPECT_EQ(Body(), "Rabbit");
    EXPECT_EQ(Previewed(), "Tiger");
    EXPECT_EQ(shop->curItem, Item("Tiger"));
    EXPECT_EQ(Page(Item("Tiger"), "c2"), 1);
    EXPECT_EQ(Page(Item("Rabbit"), "c2"), 0);
    EXPECT_EQ(Gold(), 1000);
    EXPECT_EQ(Owned().size(), 2u);
}

TEST_F(SkinShopTest, BuyingTakesThePriceRollsThroughUnownedSkinsAndAwardsTheLastAfterThreeSeconds) {
    Open(1000, {"PIG", "Rabbit"});
    skinChanges = 0;
    shop->goldLockBtn->FireClick();
    EXPECT_EQ(Gold(), 0);
    EXPECT_EQ(shop->goldLabel->Text(), "0");
    EXPECT_TRUE(shop->isInSelect);
    // The skin is won at the click, price and skin saved together: closing the game during the
    // roll loses neither. The roll only shows it.
    ASSERT_EQ(Owned().size(), 3u);
    const std::string won = Owned().back();
    EXPECT_NE(won, "PIG");
    EXPECT_NE(won, "Rabbit");
    const std::string saved = SaveFileText();
    EXPECT_NE(saved.find(R"("GoldNumber":0,"SkinList":["PIG","Rabbit",")" + won + "\"]"), std::string::npos)
        << saved;
    EXPECT_EQ(skinChanges, 0);
    EXPECT_EQ(Page(Item(won), "c1"), 0) << "the show gives the prize away";

    std::set<std::string> shown;
    for (int step = 1; step <= 5; ++step) {
        RunSeconds(0.5);
        SCOPED_TRACE(step);
        // Each half second another unowned skin is highlighted and previewed, nothing is given.
        ASSERT_NE(shop->curItem, nullptr);
        const std::string rolled = shop->curItem->Icon();
        EXPECT_NE(rolled, "PIG");
        EXPECT_NE(rolled, "Rabbit");
        EXPECT_EQ(Previewed(), rolled);
        shown.insert(rolled);
        EXPECT_EQ(Worn(), "PIG");
    }
    EXPECT_GE(shown.size(), 2u);  // a roll, not one skin shown five times

    RunSeconds(0.55);  // 3.05 s
    EXPECT_EQ(Owned().size(), 3u);
    EXPECT_EQ(skinChanges, 1);
    // The prize is selected, previewed, marked owned and worn by the runner.
    EXPECT_EQ(shop->curItem, Item(won));
    EXPECT_EQ(Previewed(), won);
    EXPECT_EQ(Page(Item(won), "c1"), 1);
    EXPECT_EQ(Page(Item(won), "c2"), 1);
    EXPECT_EQ(Worn(), won);
    EXPECT_EQ(Body(), won);
    EXPECT_EQ(Gold(), 0);
    EXPECT_EQ(shop->priceText->Text(), "2.00K");
    RunSeconds(0.5);
    EXPECT_FALSE(shop->isInSelect);
    // And the roll is over: nothing else is highlighted or previewed from now on.
    for (int step = 0; step < 8; ++step) {
        RunSeconds(0.5);
        EXPECT_EQ(shop->curItem, Item(won)) << step;
        EXPECT_EQ(Previewed(), won) << step;
    }
    EXPECT_EQ(Worn(), won);
}

TEST_F(SkinShopTest, BuyClicksDuringTheRollAndJustAfterItDoNothing) {
    // The gold is chosen so that a refused click cannot be put down to poverty: 3000 less 1000
    // leaves 2000, which covers the price both during the roll (1000) and after the award (2000).
    Open(3000, {"PIG", "Rabbit"});
    shop->goldLockBtn->FireClick();
    RunSeconds(1);
    shop->goldLockBtn->FireClick();
    EXPECT_EQ(Gold(), 2000);
    RunSeconds(2.2);  // 3.2 s: awarded, the shop still catching its breath
    ASSERT_EQ(Owned().size(), 3u);
    shop->goldLockBtn->FireClick();
    EXPECT_EQ(Gold(), 2000);
    // This brings the time to 6.7 s. A roll begun by the click at 3.2 s would have paid out at 6.2
    // s, so a fourth skin would show by now.
    RunSeconds(3.5);
    EXPECT_EQ(Owned().size(), 3u);  // one roll, one skin
    EXPECT_FALSE(Toasted("金币不足"));

    // Once it is over the next skin can be bought, at the new price.
    shop->goldLockBtn->FireClick();
    // The third skin raised the price to 2000, which takes all that was left.
    EXPECT_EQ(Gold(), 0);
    RunSeconds(3.1);
    EXPECT_EQ(Owned().size(), 4u);
}

TEST_F(SkinShopTest, WithTooLittleGoldOrNothingLeftToBuyTheShopSaysSoAndChangesNothing) {
    std::vector<std::string> everySkin;
    for (const auto& info : mgr->GetSkinConfig().SkinList)
        everySkin.push_back(info.Id);
    struct Case {
        const char* what;
        int32_t gold;
        std::vector<std::string> skins;
    };
    // The first player is one short of the price. The second has 1073741824 gold, far above the
    // 65536000 that the formula gives for 18 skins, so the refusal there comes from having nothing
    // left to win; both get the same message.
    const Case cases[] = {
        {"999 gold for a 1000 price", 999, {"PIG", "Rabbit"}},
        {"every skin owned", 1 << 30, everySkin},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A shop left from the previous case would keep its old state, so each case builds a new
        // one. On the first pass there is none to close, which is allowed and returns null.
        UIManager::Instance()->ClosePanel<UISkin>();
        Open(c.gold, c.skins);
        skinChanges = 0;
        shop->goldLockBtn->FireClick();
        EXPECT_TRUE(Toasted("金币不足"));
        EXPECT_FALSE(shop->isInSelect);
        // Longer than a whole roll, so one started by mistake would have given its skin before the
        // checks.
        RunSeconds(3.5);
        EXPECT_EQ(Gold(), c.gold);
        EXPECT_EQ(Owned(), c.skins);
        EXPECT_EQ(skinChanges, 0);
        EXPECT_FALSE(OnRoot(UIManager::Instance()->Tip()));  // gone after its second
    }
}

TEST_F(SkinShopTest, BuyingNeedsASelectedItem) {
    Open(5000, {"PIG", "Rabbit"}, "Nobody");  // a worn skin the catalogue lacks selects nothing
    // The price would be 1000 and the gold is 5000, so only the missing selection can stop the
    // purchase. That is why no message about gold may appear either.
    ASSERT_EQ(shop->curItem, nullptr);
    shop->goldLockBtn->FireClick();
    EXPECT_EQ(Gold(), 5000);
    EXPECT_FALSE(shop->isInSelect);
    EXPECT_FALSE(Toasted("金币不足"));
}

TEST_F(SkinShopTest, TheAdvertGrantsFiveHundredGold) {
    Open(1000, {"PIG"});
    shop->adsLockBtn->FireClick();
    // The gold and its label are read without running a frame, so the grant has to happen within
    // the click.
    EXPECT_EQ(Gold(), 1500);
    EXPECT_EQ(shop->goldLabel->Text(), "1.50K");
}

TEST_F(SkinShopTest, WhileHiddenTheShopFollowsGoldSkinsAndTheWornSkin) {
    Open(1000, {"PIG"});
    // The home button hides the shop without closing it. The panel keeps its bus subscriptions,
    // and the changes below still reach its list and labels.
    shop->homeBtn->FireClick();
    ASSERT_FALSE(shop->IsShown());

    mgr->AddGold(250);
    EXPECT_EQ(shop->goldLabel->Text(), "1.25K");
    mgr->GetPlayerData().SetGoldNumber(42);  // changed behind its back: the next level shows it
    SendArgs(EventID::LoadScene, true);
    EXPECT_EQ(shop->goldLabel->Text(), "42");

    // Owning and wearing are separate steps: SkinsAdd turns the item's c1 page to owned, and
    // ChangeCurSkin then moves the selection from PIG to Fox.
    mgr->SkinsAdd("Fox", false);
    EXPECT_EQ(Page(Item("Fox"), "c1"), 1);
    mgr->ChangeCurSkin("Fox");
    EXPECT_EQ(shop->curItem, Item("Fox"));
    EXPECT_EQ(Page(Item("Fox"), "c2"), 1);
    EXPECT_EQ(Page(Item("PIG"), "c2"), 0);
}

TEST_F(SkinShopTest, EverySkinHasAnIconOfTheCharacterOnAClearGround) {
    world_.Resources().AddRoot(LEGRACE_GENERATED_DIR);
    Open(1000, {"PIG"});
    engine::ui::UIPackage* package = engine::ui::UIPackage::GetByName(UIManager::UIPACKNAME);
    ASSERT_NE(package, nullptr);
    for (const auto& info : mgr->GetSkinConfig().SkinList) {
        SCOPED_TRACE(info.Id);
        // What the item's icon loader will look up.
        const engine::ui::Picture* found = package->FindPicture(Item(info.Id)->Icon());
        ASSERT_NE(found, nullptr);
        // The icon must be a picture file, since the pixel checks below load it from its path.
        ASSERT_EQ(found->kind, engine::ui::Picture::Kind::File);
        auto icon = engine::Picture::LoadPng(found->file);
        ASSERT_NE(icon, nullptr);
        const int w = icon->Width(), h = icon->Height();
        EXPECT_EQ(w, h);
        // The character fills the middle; the corners let the card show through.
        EXPECT_GT(icon->PixelAt(w / 2, h / 2).a, 0.99f);
        // The last pixel of a row or column is at w - 1 or h - 1; w or h would be outside the
        // picture.
        for (auto [x, y] : {std::pair{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}})
            EXPECT_LT(icon->PixelAt(x, y).a, 0.01f);
    }
}

// ---- The preview ----------------------------------------------------------------------------

class PreviewModelTest : public ScreensTest {
  protected:
    // Each test gets its own wrapper, and as a member of the derived class it is destroyed before
    // the world in the base.
    engine::ui::GoWrapper holder;
};

TEST_F(PreviewModelTest, TheModelTurnsWithoutItsFootFittedToTheHolderAtItsPlace) {
    // ZSJ carries its own size; the others are fitted by their depth.
    for (const char* skin : {"PIG", "Panda", "ZSJ"}) {
        SCOPED_TRACE(skin);
        // The same holder serves all three skins, so each pass also replaces the model before it.
        // The position becomes the model's local one, and the last argument decides whether the
        // wrapper copies materials.
        engine::SceneObject* model = PreviewModel(holder, skin, {190, -100, 1000}, true);
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(holder.WrapTarget(), model);
        EXPECT_EQ(model->Parent(), holder.Holder());
        EXPECT_TRUE(holder.CopiesMaterials());
        EXPECT_EQ(model->GetTransform().LocalPosition(), engine::Vec3(190, -100, 1000));
        // The test needs two children: the first stays active and the second, the foot, is
        // switched off.
        ASSERT_GE(model->ChildCount(), 2u);
        EXPECT_TRUE(model->Child(0)->ActiveSelf());
        EXPECT_FALSE(model->Child(1)->ActiveSelf());
        const float scale = model->GetTransform().LocalScale().z;
        if (std::string(skin) == "ZSJ") {
            EXPECT_FLOAT_EQ(scale, model->GetComponent<MeshOffset>()->Size * 180);
        } else {
            // The model's depth times its scale must come to 1.1 * 180 = 198. A model 2 deep would
            // thus be scaled by 99.
            EXPECT_NEAR(MeshHelper::GetBounds(model).Size().z * scale, 1.1f * 180, 0.5f);
        }
        ASSERT_NE(model->GetComponent<Rotate>(), nullptr);
        const float yaw = model->GetTransform().EulerAngles().y;
        RunSeconds(0.5);
        // More than 10 degrees in half a second is more than 20 a second. The absolute value
        // accepts a turn in either direction.
        EXPECT_GT(std::abs(model->GetTransform().EulerAngles().y - yaw), 10.f);
    }
}

TEST_F(PreviewModelTest, ANewModelReplacesTheOldAndAMissingSkinKeepsIt) {
    engine::SceneObject* first = PreviewModel(holder, "Cat", kShopPreviewPosition, false);
    engine::SceneObject* second = PreviewModel(holder, "Cow", kShopPreviewPosition, false);
    ASSERT_NE(second, nullptr);
    // The replaced model is only marked here, so its pointer may still be read; it goes during the
    // next frame, after which the holder has one child.
    EXPECT_TRUE(first->IsDestroyPending());
    EXPECT_FALSE(holder.CopiesMaterials());
    RunFrames(1);
    EXPECT_EQ(holder.Holder()->ChildCount(), 1u);

    // A failed lookup must leave the holder as it was, so the Cow stays wrapped and is not marked
    // for destruction.
    EXPECT_EQ(PreviewModel(holder, "Unicorn", kShopPreviewPosition, false), nullptr);
    EXPECT_TRUE(log_.Contains(engine::LogKind::Error, "PreviewModel: no skin template Unicorn"));
    EXPECT_EQ(holder.WrapTarget(), second);
    EXPECT_FALSE(second->IsDestroyPending());
}

}  // namespace
}  // namespace game::testing
