// The scene graph: lookups by path, children by index and name, tags, components in the tree.
#include "engine/core/scene_object.h"

#include <gtest/gtest.h>

#include "tests/engine/support/world_fixture.h"

namespace engine {
namespace {

using testing::Marker;
using testing::Probe;

// Builds two roots that each hold a child named Bg, so a bare name has to pick one by order and a
// full path has to tell them apart.
class SceneObjectTest : public testing::WorldTest {
  protected:
    // /GameRoot { Bg, UI { Button, Label } }, /Other { Bg }
    SceneObjectTest() {
        root = world.CreateObject("GameRoot");
        bg = world.CreateObject("Bg", root);
        ui = world.CreateObject("UI", root);
        button = world.CreateObject("Button", ui);
        label = world.CreateObject("Label", ui);
        other = world.CreateObject("Other");
        otherBg = world.CreateObject("Bg", other);
    }
    SceneObject *root, *bg, *ui, *button, *label, *other, *otherBg;
};

struct FindCase {
    const char* path;
    const char* expected;  // path of the object found, or nullptr
};

// A leading slash ties the path to a root. Without it the path may start at any object, so
// UI/Label matches below GameRoot.
TEST_F(SceneObjectTest, FindsByPathFromARootOrFromAnyObject) {
    const FindCase cases[] = {
        {"/GameRoot", "/GameRoot"},
        {"/GameRoot/Bg", "/GameRoot/Bg"},
        {"/GameRoot/UI/Button", "/GameRoot/UI/Button"},
        {"/Other/Bg", "/Other/Bg"},
        {"GameRoot/Bg", "/GameRoot/Bg"},
        {"UI/Label", "/GameRoot/UI/Label"},
        {"Button", "/GameRoot/UI/Button"},
        {"Bg", "/GameRoot/Bg"},  // the first in root order
        {"/Bg", nullptr},        // not a root
        {"/GameRoot/Button", nullptr},
        {"/GameRoot/Nope", nullptr},
        {"/Nope", nullptr},
        {"Nope", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        SceneObject* hit = world.Find(c.path);
        if (!c.expected) {
            EXPECT_EQ(hit, nullptr) << c.path;
        } else {
            ASSERT_NE(hit, nullptr) << c.path;
            EXPECT_EQ(hit->Path(), c.expected) << c.path;
        }
    }
}

// Without the leading slash an inactive object is passed over, so Bg resolves to the one under
// Other. Button is passed over too once its parent UI is off, although its own flag was not
// touched.
TEST_F(SceneObjectTest, InactiveObjectsAreFoundOnlyAlongAnExplicitRootPath) {
    bg->SetActive(false);
    EXPECT_EQ(world.Find("/GameRoot/Bg"), bg);
    EXPECT_EQ(world.Find("Bg"), otherBg);
    EXPECT_EQ(world.Find("GameRoot/Bg"), nullptr);
    ui->SetActive(false);
    EXPECT_EQ(world.Find("Button"), nullptr);
    EXPECT_EQ(world.Find("/GameRoot/UI/Button"), button);
}

TEST_F(SceneObjectTest, RootsThatSurviveLoadsAreFoundToo) {
    world.DontDestroyOnLoad(button);  // a child: its whole root goes
    EXPECT_EQ(root->GetScene(), &world.PersistentScene());
    EXPECT_EQ(button->GetScene(), &world.PersistentScene());
    EXPECT_EQ(world.ActiveScene().RootCount(), 1u);
    EXPECT_EQ(world.Find("/GameRoot/UI/Button"), button);
    // The list spans both scenes: Other in the active one and GameRoot in the persistent one.
    EXPECT_EQ(world.RootObjects().size(), 2u);
    world.DontDestroyOnLoad(root);  // again: nothing changes
    EXPECT_EQ(world.PersistentScene().RootCount(), 1u);
}

TEST_F(SceneObjectTest, ChildrenByIndexAndByName) {
    EXPECT_EQ(root->ChildCount(), 2u);
    EXPECT_EQ(root->Child(0), bg);
    EXPECT_EQ(root->Child(1), ui);
    EXPECT_EQ(root->Child(2), nullptr);
    EXPECT_EQ(root->FindChild("UI"), ui);
    EXPECT_EQ(root->FindChild("Button"), nullptr);  // children only, not grandchildren
    EXPECT_EQ(root->Find("UI/Label"), label);
    EXPECT_EQ(root->Find("UI/Nope"), nullptr);
    EXPECT_EQ(ui->SiblingIndex(), 1u);

    // Moving UI to the front shifts Bg from index 0 to 1.
    ui->SetSiblingIndex(0);
    EXPECT_EQ(root->Child(0), ui);
    EXPECT_EQ(bg->SiblingIndex(), 1u);
    label->SetSiblingIndex(99);  // clamps to the last place
    EXPECT_EQ(ui->Child(1), label);
    label->SetSiblingIndex(0);
    EXPECT_EQ(ui->Child(0), label);

    EXPECT_TRUE(button->IsChildOf(root));
    EXPECT_FALSE(root->IsChildOf(button));
    EXPECT_FALSE(otherBg->IsChildOf(root));
}

TEST_F(SceneObjectTest, AChildAwaitingDestructionIsSkippedByNameSoItsReplacementIsFound) {
    // The object is only marked here. It keeps its place among the children until the frame ends,
    // which is why lookups by name have to step over it.
    world.Destroy(bg);
    SceneObject* fresh = world.CreateObject("Bg", root);
    EXPECT_EQ(root->FindChild("Bg"), fresh);
    EXPECT_EQ(world.Find("/GameRoot/Bg"), fresh);
    EXPECT_EQ(root->ChildCount(), 3u);  // still listed until the frame ends
    Step();
    // The old Bg, UI and the new Bg made three. With the first one gone, the new one moves from
    // index 2 to 1.
    EXPECT_EQ(root->ChildCount(), 2u);
    EXPECT_EQ(root->Child(1), fresh);
}

TEST_F(SceneObjectTest, TagsFindTheFirstActiveObject) {
    EXPECT_TRUE(label->CompareTag("Untagged"));
    button->SetTag("Player");
    otherBg->SetTag("Player");
    EXPECT_EQ(world.FindWithTag("Player"), button);
    // Button keeps its tag but is now inactive through its parent, so the search goes on to the Bg
    // under Other.
    ui->SetActive(false);
    EXPECT_EQ(world.FindWithTag("Player"), otherBg);
    EXPECT_EQ(world.FindWithTag("Nobody"), nullptr);
}

TEST_F(SceneObjectTest, ComponentsAreFoundUpAndDownTheTree) {
    auto* top = root->AddComponent<Probe>("top");
    auto* deep = button->AddComponent<Probe>("deep");
    auto* marker = label->AddComponent<Marker>();
    // The upward search begins at the object itself: Button finds its own probe, while Label has
    // none and climbs past UI to the one on the root.
    EXPECT_EQ(button->GetComponentInParent<Probe>(), deep);
    EXPECT_EQ(label->GetComponentInParent<Probe>(), top);
    EXPECT_EQ(ui->GetComponentInChildren<Marker>(), marker);
    EXPECT_EQ(root->GetComponentsInChildren<Probe>(), (std::vector<Probe*>{top, deep}));
    EXPECT_EQ(root->GetComponent<Marker>(), nullptr);

    // Turning UI off hides the components at and below it from the downward searches, unless the
    // caller passes true to include inactive objects.
    ui->SetActive(false);
    EXPECT_EQ(root->GetComponentsInChildren<Probe>(), (std::vector<Probe*>{top}));
    EXPECT_EQ(root->GetComponentsInChildren<Probe>(true), (std::vector<Probe*>{top, deep}));
    EXPECT_EQ(ui->GetComponentInChildren<Marker>(), nullptr);
    EXPECT_EQ(ui->GetComponentInChildren<Marker>(true), marker);

    // The world's lookup wants a live component.
    EXPECT_EQ(world.FindComponent<Probe>(), top);
    // The probe on Button is still under the inactive UI, so once this one is disabled no live
    // Probe remains.
    top->SetEnabled(false);
    EXPECT_EQ(world.FindComponent<Probe>(), nullptr);
}

TEST_F(SceneObjectTest, ReparentingChangesActivationInTheHierarchy) {
    auto* p = button->AddComponent<Probe>("p");
    other->SetActive(false);
    // Drops the entries that AddComponent caused, so the check below sees only what the move did.
    testing::TakeJournal();
    // Button's own flag stays on. The inactive new parent alone is enough to send its probe
    // through OnDisable.
    button->SetParent(other);
    EXPECT_FALSE(button->ActiveInHierarchy());
    EXPECT_THAT(testing::TakeJournal(), ::testing::ElementsAre("p.OnDisable"));
    button->SetParent(root);
    EXPECT_TRUE(p->IsActiveAndEnabled());
    EXPECT_EQ(button->Path(), "/GameRoot/Button");
}

}  // namespace
}  // namespace engine
