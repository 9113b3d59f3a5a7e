#pragma once
// Scripted input for the harness. Each line starts with its time in seconds from start, or
// with "@Event+S": S seconds after the next send of that event following the previous line's
// moment. Coordinates are screen pixels from the top left; "@path" points are fractions of a
// UI element's rectangle, resolved by the UI locator. "locate PATH..." only logs where elements
// lie, for drivers outside the process (real pointer events under X).
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace engine {

struct ScriptLine {
    int lineNumber = 0;
    double time = 0;          // absolute seconds, or the offset after the anchor event
    std::string anchorEvent;  // empty for an absolute time
    std::vector<std::string> words;
};

struct ParsedScript {
    std::vector<ScriptLine> lines;
    std::vector<std::string> errors;  // "line N: ..." for lines that were skipped
};

ParsedScript ParseInputScript(const std::string& text);
// The script's form and its verbs, one line each, for the command line's help.
const char* InputScriptHelp();

// A screen rectangle in pixels from the top left, and whether the element can be touched now.
struct ScreenRect {
    Vec2 min{0.f}, size{0.f};
    bool reachable = true;
};

// What the runner needs from the app around it.
struct ScriptHost {
    std::function<void(Vec2 topLeftPixels)> pointerDown, pointerMove, pointerUp;
    std::function<void(const std::string& key, bool down)> key;
    std::function<void(const std::string& what)>
        app;  // pause, resume, focus-lost, focus-gained, low-memory, quit, kill
    std::function<void(int width, int height)> window;  // a new window size in pixels
    std::function<std::optional<ScreenRect>(const std::string& path)> locateUi;
    std::function<std::optional<int>(const std::string& eventName)> eventNumber;
};

class InputScript {
  public:
    InputScript(ParsedScript script, ScriptHost host);
    // Runs every line due at this real time, and moves strokes in progress; once per frame.
    void Update(double now);
    // Every event send, so that "@Event" lines can anchor to it.
    void OnEvent(int eventNumber, double now);
    bool Finished() const { return next_ >= script_.lines.size() && strokes_.empty(); }

  private:
    struct Stroke {
        double start, duration;
        std::vector<Vec2> points;
        bool down = false;
    };
    // Works out when the next line is due, or which send it waits for.
    void Arm();
    void Execute(const ScriptLine& line, double now);
    std::optional<std::vector<Vec2>> ResolvePoints(const ScriptLine& line, size_t first);
    void AdvanceStrokes(double now);

    ParsedScript script_;
    ScriptHost host_;
    size_t next_ = 0;
    double previousMoment_ = 0;
    std::optional<double> due_;  // moment of the next line, once known
    std::optional<int> waitingFor_;
    std::vector<Stroke> strokes_;
};

}  // namespace engine
