/*
 * Checks how numbered events reach their handlers and how the arguments sent with them are stored
 * and read. Handlers are kept per number in order of registration, and the bus tests change those
 * lists while a delivery is walking them, through listeners that call back into the bus. The
 * argument tests read values by index and type, and expect an empty answer for a wrong type, a
 * missing index or a destroyed object. Component handlers and object arguments both depend on
 * destruction taking effect at the end of a frame, so those tests step the world between checks.
 */
#include "engine/flow/event_bus.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engine/support/world_fixture.h"

namespace engine {
namespace {

using ::testing::ElementsAre;

// A subscriber that writes "name" (or "name:id") into a shared list and can be told to act
// on the bus while a delivery runs.
struct Listener {
    std::string name;
    std::vector<std::string>* calls;
    EventBus* bus = nullptr;
    // Runs after the name is recorded, so the list shows the order in which calls began even when
    // this one sends further events. Empty means the listener only records.
    std::function<void(int32_t)> during;

    void On(int32_t id, const EventArgs&) {
        calls->push_back(name);
        if (during) during(id);
    }
    void Other(int32_t, const EventArgs&) { calls->push_back(name + ".Other"); }
};

class EventBusTest : public ::testing::Test {
  protected:
    // The bus is given the listener's address, so the result has to be stored in a variable that
    // stays put before it is registered.
    Listener Make(std::string name) { return Listener{std::move(name), &calls, &bus, {}}; }
    EventBus bus;
    std::vector<std::string> calls;
};

TEST_F(EventBusTest, DeliversInRegistrationOrderWithTheNumberAndTheSameArguments) {
    Listener a = Make("a"), b = Make("b"), c = Make("c");
    // Registered as b, a, c so that neither name order nor declaration order could pass for
    // registration order.
    for (Listener* l : {&b, &a, &c})
        bus.Register(8, l, &Listener::On);
    std::vector<std::pair<int32_t, const EventArgs*>> seen;
    bus.Register(8, HandlerKey{}, [&](int32_t id, const EventArgs& args) { seen.push_back({id, &args}); });
    const EventArgs args = MakeArgs(true);
    bus.Send(8, args);
    EXPECT_THAT(calls, ElementsAre("b", "a", "c"));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].first, 8);
    EXPECT_EQ(seen[0].second, &args);  // not a copy per handler
}

TEST_F(EventBusTest, TheSameObjectAndMethodIsRegisteredOnce) {
    Listener a = Make("a"), b = Make("b");
    bus.Register(3, &a, &Listener::On);
    bus.Register(3, &a, &Listener::On);
    bus.Register(3, &a, &Listener::Other);  // another method of the same object is another handler
    bus.Register(3, &b, &Listener::On);     // and so is the same method of another object
    bus.Register(4, &a, &Listener::On);     // and the same handler on another number
    // Five registrations leave three handlers here: the repeat of a's On is ignored, and the one
    // on number 4 belongs to another list.
    EXPECT_EQ(bus.HandlerCount(3), 3u);
    bus.Send(3);
    EXPECT_THAT(calls, ElementsAre("a", "a.Other", "b"));

    // Unregistering removes only the equal handler.
    calls.clear();
    bus.Unregister(3, &a, &Listener::On);
    bus.Send(3);
    EXPECT_THAT(calls, ElementsAre("a.Other", "b"));
    calls.clear();
    bus.Send(4);
    EXPECT_THAT(calls, ElementsAre("a"));
}

TEST_F(EventBusTest, AHandlerThatUnregistersItselfDoesNotStopTheDelivery) {
    Listener a = Make("a"), b = Make("b"), c = Make("c");
    // Removing the current entry would shift c into b's place in a plain list, and a loop that
    // then stepped forward would skip c.
    b.during = [&](int32_t id) { bus.Unregister(id, &b, &Listener::On); };
    for (Listener* l : {&a, &b, &c})
        bus.Register(5, l, &Listener::On);
    bus.Send(5);
    EXPECT_THAT(calls, ElementsAre("a", "b", "c"));
    calls.clear();
    bus.Send(5);
    EXPECT_THAT(calls, ElementsAre("a", "c"));
}

TEST_F(EventBusTest, AHandlerRegisteredDuringADeliveryIsCalledInThatDelivery) {
    Listener a = Make("a"), b = Make("b"), late = Make("late");
    a.during = [&](int32_t id) {
        bus.Register(id, &late, &Listener::On);
        // Adds 200 numbers while number 1 is being delivered. The running delivery must not hold
        // on to anything that moves when the table grows, or b and late would be lost.
        for (int32_t other = 100; other < 300; ++other)  // new lists grow the table mid-delivery
            bus.Register(other, &a, &Listener::Other);
    };
    bus.Register(1, &a, &Listener::On);
    bus.Register(1, &b, &Listener::On);
    bus.Send(1);
    EXPECT_THAT(calls, ElementsAre("a", "b", "late"));
    calls.clear();
    bus.Send(1);  // a registers it again, which changes nothing
    EXPECT_THAT(calls, ElementsAre("a", "b", "late"));
}

TEST_F(EventBusTest, SendingANumberWithoutHandlersIsDroppedButStillObserved) {
    std::vector<int32_t> observed;
    bus.SetSendObserver([&](int32_t id, const EventArgs&) { observed.push_back(id); });
    Listener a = Make("a");
    bus.Register(2, &a, &Listener::On);
    // Leaves number 2 known but without handlers, whereas 18 was never registered at all; both
    // sends must reach the observer and nobody else.
    bus.Unregister(2, &a, &Listener::On);
    bus.Unregister(7, &a, &Listener::On);  // never registered: nothing happens
    bus.Send(2);
    bus.Send(18, MakeArgs(1));
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(bus.HandlerCount(2), 0u);
    EXPECT_THAT(observed, ElementsAre(2, 18));
}

TEST_F(EventBusTest, NestedSendsFinishBeforeTheOuterDeliveryGoesOn) {
    Listener a = Make("a"), b = Make("b"), x = Make("x");
    bool sent = false, inner = false;
    a.during = [&](int32_t id) {
        // Without the flag, sending 1 from inside its own delivery would call this again without
        // end.
        if (id != 1 || sent) return;
        sent = inner = true;
        bus.Send(2);
        bus.Send(1);  // the same number again, from inside its own delivery
        inner = false;
    };
    b.during = [&](int32_t id) {
        // Removed in the inner delivery: the outer one must not call it any more.
        if (inner) bus.Unregister(id, &b, &Listener::On);
    };
    bus.Register(1, &a, &Listener::On);
    bus.Register(1, &b, &Listener::On);
    bus.Register(2, &x, &Listener::On);
    bus.Send(1);
    // The outer send calls a, which sends 2 to x and then 1 again; that inner delivery calls a and
    // b, and b removes itself. Back in the outer delivery b is gone, so it appears once.
    EXPECT_THAT(calls, ElementsAre("a", "x", "a", "b"));
    EXPECT_EQ(bus.HandlerCount(1), 1u);
}

TEST_F(EventBusTest, UnregisterOwnerRemovesEveryHandlerOfThatObject) {
    Listener a = Make("a"), b = Make("b");
    bus.Register(1, &a, &Listener::On);
    bus.Register(1, &a, &Listener::Other);
    bus.Register(2, &a, &Listener::On);
    bus.Register(1, &b, &Listener::On);
    // Takes out three handlers spread over two numbers and two methods, going by the object alone;
    // b on the shared number 1 stays.
    bus.UnregisterOwner(&a);
    bus.Send(1);
    bus.Send(2);
    EXPECT_THAT(calls, ElementsAre("b"));
    // Re-registering after removal puts it at the end of the list.
    bus.Register(1, &a, &Listener::On);
    calls.clear();
    bus.Send(1);
    EXPECT_THAT(calls, ElementsAre("b", "a"));
}

class EventArgsTest : public testing::WorldTest {};

class Subscriber : public Component {
  public:
    int* calls = nullptr;
    void On(int32_t, const EventArgs&) { ++*calls; }
};

TEST_F(EventArgsTest, AComponentsHandlersGoWithItWhenItIsDestroyed) {
    int calls = 0;
    auto* s = world.CreateObject("s")->AddComponent<Subscriber>();
    auto* t = world.CreateObject("t")->AddComponent<Subscriber>();
    s->calls = t->calls = &calls;
    world.Service<EventBus>().Register(8, s, &Subscriber::On);
    world.Service<EventBus>().Register(9, s, &Subscriber::On);
    world.Service<EventBus>().Register(8, t, &Subscriber::On);
    // Nothing is unregistered by hand here: the component's end alone must clear its handlers from
    // both numbers. Both subscribers still answer the first send, making 2, and after the step
    // only t does, making 3.
    world.Destroy(s->Owner());
    world.Service<EventBus>().Send(8);  // still there until the frame ends
    EXPECT_EQ(calls, 2);
    Step();
    world.Service<EventBus>().Send(8);
    world.Service<EventBus>().Send(9);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(world.Service<EventBus>().HandlerCount(9), 0u);
    world.Destroy(t);  // the component alone
    Step();
    world.Service<EventBus>().Send(8);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(world.Service<EventBus>().HandlerCount(8), 0u);
}

TEST_F(EventArgsTest, ArgumentsAreReadByIndexAndTypeAndAWrongTypeReadsAsNone) {
    SceneObject* runner = world.CreateObject("Player1");
    int record = 5;
    // The literal must be stored as text, although a character pointer also converts to bool in
    // C++. The box keeps the address of record, so reading it as int gives back that same pointer.
    const EventArgs args = MakeArgs(true, int32_t(7), 2.5f, "text", runner, Points{{1, 2, 3}}, Box(&record));

    EXPECT_EQ(args.Size(), 7u);
    EXPECT_EQ(args.Bool(0), true);
    EXPECT_EQ(args.Int(1), 7);
    EXPECT_EQ(args.Float(2), 2.5f);
    EXPECT_EQ(args.Text(3), "text");
    EXPECT_EQ(args.Object(4), runner);
    // An assertion that stops the test, because the next line dereferences the pointer.
    ASSERT_NE(args.PointList(5), nullptr);
    EXPECT_EQ(args.PointList(5)->at(0), Vec3(1, 2, 3));
    EXPECT_EQ(args.Boxed<int>(6), &record);

    // Wrong types: no conversions between numbers, booleans and text.
    EXPECT_EQ(args.Int(0), std::nullopt);
    EXPECT_EQ(args.Bool(1), std::nullopt);
    EXPECT_EQ(args.Float(1), std::nullopt);
    EXPECT_EQ(args.Int(2), std::nullopt);
    EXPECT_EQ(args.Text(4), std::nullopt);
    EXPECT_EQ(args.Object(3), nullptr);
    EXPECT_EQ(args.PointList(4), nullptr);
    EXPECT_EQ(args.Boxed<float>(6), nullptr);
    EXPECT_EQ(args.Boxed<int>(1), nullptr);
    // Past the end.
    EXPECT_EQ(args.Bool(7), std::nullopt);
    EXPECT_EQ(args.Object(99), nullptr);
    // Indexing past the end gives an empty value instead of reading outside the list, so typed
    // readers need no size check by the caller.
    EXPECT_TRUE(std::holds_alternative<std::monostate>(args[7]));
    EXPECT_EQ(EventArgs().Int(0), std::nullopt);
}

// Short lists are kept inside the arguments and long ones on the heap; both must read the same
// whether built from a list or from values, copied or moved, and end where their items end.
TEST_F(EventArgsTest, ListsOfEveryLengthReadBackTheirItemsAndNothingPastThem) {
    // Item i holds 10 + i, so a shifted, lost or repeated item shows up as a wrong number. Three
    // items are the most kept inside, so lengths 3 and 4 sit on either side of the limit.
    auto numbers = [](size_t n) {
        std::vector<EventArg> items;
        for (size_t i = 0; i < n; ++i)
            items.emplace_back(int32_t(10 + i));
        return items;
    };
    struct Case {
        const char* how;
        EventArgs args;
        size_t size;
    };
    const std::vector<Case> cases = {
        {"no values", MakeArgs(), 0},
        {"one value", MakeArgs(int32_t(10)), 1},
        {"a full short list", MakeArgs(int32_t(10), int32_t(11), int32_t(12)), 3},
        {"one value too many to keep inside", MakeArgs(int32_t(10), int32_t(11), int32_t(12), int32_t(13)),
         4},
        {"an empty list", EventArgs(numbers(0)), 0},
        {"a short list", EventArgs(numbers(2)), 2},
        {"a long list", EventArgs(numbers(5)), 5},
    };
    for (const Case& c : cases) {
        const EventArgs copy = c.args;
        EventArgs source = c.args;
        // The source is read again below, so a move has to leave it as a proper empty list, also
        // when its items were stored inside and not on the heap.
        const EventArgs moved = std::move(source);
        for (const EventArgs* args : {&c.args, &copy, &moved}) {
            ASSERT_EQ(args->Size(), c.size) << c.how;
            EXPECT_EQ(args->Items().size(), c.size) << c.how;
            for (size_t i = 0; i < c.size; ++i)
                EXPECT_EQ(args->Int(i), int32_t(10 + i)) << c.how << " item " << i;
            EXPECT_EQ(args->Int(c.size), std::nullopt) << c.how;
            EXPECT_TRUE(std::holds_alternative<std::monostate>((*args)[c.size])) << c.how;
        }
        EXPECT_EQ(source.Size(), 0u) << c.how << ": a moved-from list keeps no count of items it gave away";
        EXPECT_EQ(source.Int(0), std::nullopt) << c.how;
    }
}

TEST_F(EventArgsTest, AnObjectArgumentReadsAsNoneOnceTheObjectIsDestroyed) {
    SceneObject* runner = world.CreateObject("Player1");
    const EventArgs args = MakeArgs(runner);
    world.Destroy(runner);
    EXPECT_EQ(args.Object(0), runner);  // destruction waits for the end of the frame
    Step();
    // The arguments must notice the destruction themselves, since whoever holds them may read them
    // frames after the event was sent.
    EXPECT_EQ(args.Object(0), nullptr);
    EXPECT_EQ(DescribeArg(args[0]), nullptr);
}

TEST_F(EventArgsTest, ArgumentsDescribeThemselvesForTheTrace) {
    SceneObject* runner = world.CreateObject("Player1");
    int gold = 1500;
    const EventArgs args = MakeArgs(false, int32_t(-3), 0.1f, "起点1", runner, Points{{1, 2, 3}, {4, 5, 6}},
                                    Box(&gold,
                                        [&] {
                                            // Called when the argument is described, and gold is
                                            // captured by reference, so the text would show its
                                            // value at that moment. The box without such a
                                            // function is described as null.
                                            return nlohmann::json{{"gold", gold}};
                                        }),
                                    Box(&gold));
    nlohmann::json described = nlohmann::json::array();
    for (const auto& a : args.Items())
        described.push_back(DescribeArg(a));
    // Widening 0.1f to double gives about 0.10000000149, which is not equal to the parsed 0.1, so
    // floats must be described by their short decimal form. Whole coordinates match because the
    // library compares integers and floats by value.
    EXPECT_EQ(described, nlohmann::json::parse(R"([false, -3, 0.1, "起点1", "Player1",
                                                    [[1,2,3],[4,5,6]], {"gold":1500}, null])"));
}

}  // namespace
}  // namespace engine
