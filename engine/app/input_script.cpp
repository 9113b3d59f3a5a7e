#include "engine/app/input_script.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <utility>

#include "engine/core/log.h"

namespace engine {
namespace {

// strtod also reads "nan" and "inf", which would make a line due at once or never.
bool ToDouble(const std::string& text, double& out) {
    // The whole text must be a number: "1.5x" stops strtod at the x and fails. Empty text needs
    // its own test, since there the end pointer already stands on the terminator.
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    return !text.empty() && end && *end == '\0' && std::isfinite(out);
}

// "720x1280" -> {720, 1280}.
std::optional<std::pair<int, int>> ParseWindowSize(const std::string& text) {
    const size_t x = text.find('x');
    if (x == std::string::npos) return std::nullopt;
    auto number = [](const std::string& digits) -> std::optional<int> {
        if (digits.empty() || digits.size() > 5 ||
            digits.find_first_not_of("0123456789") != std::string::npos)
            return std::nullopt;
        const int v = std::atoi(digits.c_str());
        if (v < 1 || v > 16384) return std::nullopt;
        return v;
    };
    const auto w = number(text.substr(0, x)), h = number(text.substr(x + 1));
    if (!w || !h) return std::nullopt;
    return std::pair{*w, *h};
}

std::string Where(const ScriptLine& line) {
    return "input script line " + std::to_string(line.lineNumber);
}

// Walks the path at constant speed by length, not by point count; points must not be empty. For
// (0,0), (10,0), (10,30) the lengths are 0, 10, 40; t = 0.5 gives target 20, a third of the way
// along the second segment: (10,10).
Vec2 PointOnPath(const std::vector<Vec2>& points, float t) {
    if (points.size() == 1 || t <= 0) return points.front();
    if (t >= 1) return points.back();
    std::vector<float> lengths{0};
    for (size_t i = 1; i < points.size(); ++i)
        lengths.push_back(lengths.back() + glm::distance(points[i - 1], points[i]));
    const float target = t * lengths.back();
    for (size_t i = 1; i < points.size(); ++i) {
        if (lengths[i] >= target) {
            const float span = lengths[i] - lengths[i - 1];
            // The span is zero when all points coincide, as the total length is then 0; this
            // avoids dividing by it.
            const float f = span > 0 ? (target - lengths[i - 1]) / span : 1.f;
            return glm::mix(points[i - 1], points[i], f);
        }
    }
    return points.back();
}

}  // namespace

const char* InputScriptHelp() {
    return "input script (--input FILE): one command a line, '#' starts a comment; each line begins with\n"
           "  its time in real seconds from the start, or @Event+S (S seconds after the next send of\n"
           "  that event); X Y are screen pixels from the top left, @PATH FX FY a point inside a UI\n"
           "  element as fractions of its rectangle; PATH names a UI element from its screen down, as\n"
           "  UIMain/n29; for example: @LoadScene+2.5 tap UIMain/n29\n"
           "  pointer down|move|up X Y     one pointer event (or @PATH FX FY)\n"
           "  stroke S X Y X Y...          press, move along the points over S seconds, release\n"
           "  tap PATH                     press and release the middle of a UI element\n"
           "  key down|up NAME             a key: Escape, Back, Space, Enter or A\n"
           "  app pause|resume|focus-lost|focus-gained|quit\n"
           "  locate PATH...               log where UI elements lie (read from the trace)\n";
}

ParsedScript ParseInputScript(const std::string& text) {
    ParsedScript parsed;
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    while (std::getline(in, raw)) {
        ++number;
        if (auto hash = raw.find('#'); hash != std::string::npos) raw.resize(hash);
        std::istringstream words(raw);
        ScriptLine line;
        line.lineNumber = number;
        std::string w;
        while (words >> w)
            line.words.push_back(w);
        // Blank and comment-only lines are no error, but they have been counted, so reported
        // numbers match the script's text.
        if (line.words.empty()) continue;
        std::string head = line.words.front();
        line.words.erase(line.words.begin());
        bool ok;
        if (head.starts_with('@')) {
            // "@Shot+0.5" gives the event "Shot" and time 0.5; a plain "@Shot" keeps time 0, due
            // at the send itself. "@+1" has no event name and is refused.
            const size_t plus = head.find('+');
            line.anchorEvent = head.substr(1, plus == std::string::npos ? std::string::npos : plus - 1);
            ok = !line.anchorEvent.empty() &&
                 (plus == std::string::npos || ToDouble(head.substr(plus + 1), line.time));
        } else {
            ok = ToDouble(head, line.time);
        }
        if (!ok || line.time < 0 || line.words.empty()) {
            parsed.errors.push_back("line " + std::to_string(number) + ": cannot read \"" + raw + "\"");
            continue;
        }
        parsed.lines.push_back(std::move(line));
    }
    return parsed;
}

InputScript::InputScript(ParsedScript script, ScriptHost host)
    : script_(std::move(script)), host_(std::move(host)) {
    for (const auto& e : script_.errors)
        Log::Warning("input script " + e);
}

void InputScript::OnEvent(int eventNumber, double now) {
    // A send may come before the first frame (while the start scene loads): it still counts.
    Arm();
    // The first matching send fixes the moment: sent at 2.0 with an offset of 0.5, the line is due
    // at 2.5, and later sends don't move it. Sends that come while an earlier line is still due
    // are not remembered.
    if (waitingFor_ && *waitingFor_ == eventNumber && !due_) {
        due_ = now + script_.lines[next_].time;
        waitingFor_.reset();
    }
}

void InputScript::Arm() {
    while (next_ < script_.lines.size() && !due_ && !waitingFor_) {
        const ScriptLine& line = script_.lines[next_];
        // Lines run in file order: one whose absolute time has already passed is due at once,
        // never before its predecessor.
        if (line.anchorEvent.empty()) {
            due_ = line.time;
            return;
        }
        // With no lookup from the host, anchored lines count as unknown events and are skipped, so
        // the script can't hang on them.
        auto id = host_.eventNumber ? host_.eventNumber(line.anchorEvent) : std::nullopt;
        if (!id) {
            Log::Warning(Where(line) + ": unknown event " + line.anchorEvent + "; line skipped");
            ++next_;
            continue;
        }
        waitingFor_ = *id;
    }
}

void InputScript::Update(double now) {
    Arm();
    // The small tolerance keeps a line from slipping a frame when summed frame times fall a
    // rounding error short of its moment.
    while (due_ && now + 1e-9 >= *due_) {
        const ScriptLine& line = script_.lines[next_];
        previousMoment_ = *due_;
        // The state moves on before the line executes, so a host callback that calls OnEvent arms
        // the following line, not this one again. The reference stays valid because the list of
        // lines doesn't change during playback.
        due_.reset();
        ++next_;
        Execute(line, now);
        Arm();
    }
    // Last, so that a tap or stroke queued just above presses in this same frame.
    AdvanceStrokes(now);
}

// Reads coordinates from word `first` on. No value means a warning was logged; an empty list is
// possible, for a lone "@path", so callers check the count. The element is looked up once, so a
// stroke does not follow it if it moves later.
std::optional<std::vector<Vec2>> InputScript::ResolvePoints(const ScriptLine& line, size_t first) {
    std::vector<double> numbers;
    std::optional<ScreenRect> rect;
    size_t i = first;
    if (i < line.words.size() && line.words[i].starts_with('@')) {
        const std::string path = line.words[i].substr(1);
        rect = host_.locateUi ? host_.locateUi(path) : std::nullopt;
        if (!rect) {
            Log::Warning(Where(line) + ": no UI element " + path + "; line skipped");
            return std::nullopt;
        }
        if (!rect->reachable)
            Log::Warning(Where(line) + ": " + path + " is hidden or covered; touching its place");
        ++i;
    }
    for (; i < line.words.size(); ++i) {
        double v;
        if (!ToDouble(line.words[i], v)) {
            Log::Warning(Where(line) + ": \"" + line.words[i] + "\" is not a number; line skipped");
            return std::nullopt;
        }
        numbers.push_back(v);
    }
    if (numbers.size() % 2 != 0) {
        Log::Warning(Where(line) + ": coordinates come in pairs; line skipped");
        return std::nullopt;
    }
    std::vector<Vec2> points;
    for (size_t k = 0; k < numbers.size(); k += 2) {
        Vec2 p{float(numbers[k]), float(numbers[k + 1])};
        // Fractions become pixels: 0.5 0.5 in a rectangle at (100,200) sized (50,20) gives
        // (125,210).
        if (rect) p = rect->min + p * rect->size;
        points.push_back(p);
    }
    return points;
}

void InputScript::Execute(const ScriptLine& line, double now) {
    const auto& w = line.words;
    const std::string& verb = w[0];
    // Screen pixels, or "@path fx fy" inside a UI element.
    const bool onElement = w.size() == 5 && w[2].starts_with('@');
    if (verb == "pointer" && (w.size() == 4 || onElement)) {
        auto pts = ResolvePoints(line, 2);
        if (!pts || pts->size() != 1) return;
        const Vec2 p = pts->front();
        if (w[1] == "down" && host_.pointerDown)
            host_.pointerDown(p);
        else if (w[1] == "move" && host_.pointerMove)
            host_.pointerMove(p);
        else if (w[1] == "up" && host_.pointerUp)
            host_.pointerUp(p);
        else
            Log::Warning(Where(line) + ": pointer down, move or up");
    } else if (verb == "key" && w.size() == 3 && (w[1] == "down" || w[1] == "up")) {
        if (host_.key) host_.key(w[2], w[1] == "down");
    } else if (verb == "app" && w.size() == 2) {
        if (host_.app) host_.app(w[1]);
    } else if (verb == "window") {
        const std::optional<std::pair<int, int>> size = w.size() == 2 ? ParseWindowSize(w[1]) : std::nullopt;
        if (!size) {
            Log::Warning(Where(line) + ": window WxH, both from 1 to 16384 pixels");
            return;
        }
        if (host_.window) host_.window(size->first, size->second);
    } else if (verb == "tap" && w.size() == 2) {
        // A tap presses the element's centre; the release follows in the next frame.
        std::optional<ScreenRect> rect = host_.locateUi ? host_.locateUi(w[1]) : std::nullopt;
        if (!rect) {
            Log::Warning(Where(line) + ": no UI element " + w[1] + "; tap skipped");
            return;
        }
        if (!rect->reachable)
            Log::Warning(Where(line) + ": " + w[1] + " is hidden or covered; tapping its place");
        const Vec2 centre = rect->min + rect->size * 0.5f;
        strokes_.push_back({now, 0, {centre}, false});
    } else if (verb == "locate" && w.size() >= 2) {
        // For a driver outside the process (real pointer events under X): where each element
        // lies now, as log lines it can read from the trace.
        for (size_t i = 1; i < w.size(); ++i) {
            std::optional<ScreenRect> rect = host_.locateUi ? host_.locateUi(w[i]) : std::nullopt;
            if (!rect) {
                Log::Warning(Where(line) + ": no UI element " + w[i] + " to locate");
                continue;
            }
            char text[160];
            std::snprintf(text, sizeof text, " %.1f %.1f %.1f %.1f %s", rect->min.x, rect->min.y,
                          rect->size.x, rect->size.y, rect->reachable ? "reachable" : "covered");
            Log::Info("locate " + w[i] + text);
        }
    } else if (verb == "stroke" && w.size() >= 3) {
        double duration;
        if (!ToDouble(w[1], duration) || duration < 0) {
            Log::Warning(Where(line) + ": stroke needs a duration");
            return;
        }
        auto pts = ResolvePoints(line, 2);
        if (!pts || pts->empty()) return;
        strokes_.push_back({now, duration, *pts, false});
    } else {
        Log::Warning(Where(line) + ": unknown command \"" + verb + "\"");
    }
}

void InputScript::AdvanceStrokes(double now) {
    for (auto it = strokes_.begin(); it != strokes_.end();) {
        Stroke& s = *it;
        // The first step only presses; moves begin with the next call, so press and release never
        // share a frame.
        if (!s.down) {
            s.down = true;
            if (host_.pointerDown) host_.pointerDown(s.points.front());
            ++it;
            continue;
        }
        // Started at 2.0 with duration 0.5, a stroke is at t = 0.5 when now is 2.25. Past the end,
        // the path gives its last point, so a late frame still releases exactly there.
        const float t = s.duration > 0 ? float((now - s.start) / s.duration) : 1.f;
        const Vec2 p = PointOnPath(s.points, t);
        if (host_.pointerMove) host_.pointerMove(p);
        if (t >= 1.f) {
            if (host_.pointerUp) host_.pointerUp(p);
            it = strokes_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace engine
