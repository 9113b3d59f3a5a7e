// A list of event listeners changed by its own callbacks while it runs.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/ui/ui_event.h"

namespace engine::ui {
namespace {

TEST(EventListenerTest, CallbacksThatChangeTheirOwnListWhileItRuns) {
    // Three listeners a, b, c in that order; a changes the list in the first call.
    struct Case {
        const char* what;
        std::function<void(EventListener&, int ids[3], std::vector<std::string>& heard)> change;
        std::vector<std::string> firstCall, secondCall;
    };
    const Case cases[] = {
        {"a removes c: c is not heard, even later in this call",
         [](EventListener& l, int ids[3], auto&) { l.Remove(ids[2]); },
         {"a", "b"},
         {"a", "b"}},
        {"a removes itself: the rest still run",
         [](EventListener& l, int ids[3], auto&) { l.Remove(ids[0]); },
         {"a", "b", "c"},
         {"b", "c"}},
        {"a adds d: d waits for the next call",
         [](EventListener& l, int*, auto& heard) {
             l.Add([&heard](EventContext&) { heard.push_back("d"); });
         },
         {"a", "b", "c"},
         {"a", "b", "c", "d"}},
        {"a replaces them all by d",
         [](EventListener& l, int*, auto& heard) {
             l.Set([&heard](EventContext&) { heard.push_back("d"); });
         },
         {"a"},
         {"d"}},
        {"a clears the list", [](EventListener& l, int*, auto&) { l.Clear(); }, {"a"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EventListener listener;
        std::vector<std::string> heard;
        int ids[3] = {};
        bool changed = false;
        ids[0] = listener.Add([&](EventContext&) {
            heard.push_back("a");
            if (changed) return;
            changed = true;
            c.change(listener, ids, heard);
        });
        ids[1] = listener.Add([&](EventContext&) { heard.push_back("b"); });
        ids[2] = listener.Add([&](EventContext&) { heard.push_back("c"); });
        EventContext context;
        listener.Call(context, false);
        EXPECT_EQ(heard, c.firstCall);
        heard.clear();
        listener.Call(context, false);
        EXPECT_EQ(heard, c.secondCall);
        EXPECT_EQ(listener.IsEmpty(), c.secondCall.empty());
    }
}

TEST(EventListenerTest, ACallFromInsideACallRunsTheListAsItIsThen) {
    EventListener listener;
    std::vector<std::string> heard;
    int inner = 0;
    int depth = 0;
    listener.Add([&](EventContext& c) {
        heard.push_back("a" + std::to_string(depth));
        if (depth++ == 0) {
            listener.Remove(inner);
            listener.Call(c, false);  // a callback that raises the same event again
        }
        --depth;
    });
    inner = listener.Add([&](EventContext&) { heard.push_back("b"); });
    listener.Add([&](EventContext&) { heard.push_back("c" + std::to_string(depth)); });
    EventContext context;
    listener.Call(context, false);
    EXPECT_EQ(heard, (std::vector<std::string>{"a0", "a1", "c1", "c0"}));
    // Removed for good once the outer call has finished.
    heard.clear();
    listener.Call(context, false);
    EXPECT_EQ(heard, (std::vector<std::string>{"a0", "a1", "c1", "c0"}));
}

TEST(EventListenerTest, CapturePhaseListenersAreKeptApart) {
    EventListener listener;
    EXPECT_FALSE(listener.HasCapture());
    const int capture = listener.AddCapture([](EventContext&) {});
    listener.Add([](EventContext&) {});
    EXPECT_TRUE(listener.HasCapture());
    listener.Set([](EventContext&) {});  // replaces the ordinary ones only
    EXPECT_TRUE(listener.HasCapture());
    listener.Remove(capture);
    EXPECT_FALSE(listener.HasCapture());
    EXPECT_FALSE(listener.IsEmpty());
}

}  // namespace
}  // namespace engine::ui
