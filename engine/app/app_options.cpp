#include "engine/app/app_options.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace engine {
namespace {

// strtod also reads "nan" and "inf": a NaN limit never stops the loop and a NaN frame time
// poisons every clock, so only finite numbers count.
bool ParseDouble(const std::string& text, double& out) {
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    // `end` must reach the terminator, so "1.5s" fails. Empty text needs its own test, since
    // strtod stops at the terminator there too. Too large a number such as 1e999 comes back
    // infinite and fails the last test. `out` is written even when the result is false.
    return !text.empty() && end && *end == '\0' && std::isfinite(out);
}

// A frame shorter than a millisecond makes a run of seconds take millions of frames (and one
// of 1e-320 never reaches its end); one longer than a second is no frame loop at all.
constexpr double kMinFrameDt = 1.0 / 1000;
constexpr double kMaxFrameDt = 1.0;

// `T` sets the range: from_chars reports a number that does not fit, and takes a minus sign only
// for signed types. It skips no leading space and takes no plus sign.
template <class T>
bool ParseInt(const std::string& text, T& out) {
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    // Without the pointer test "12x" would pass as 12.
    return ec == std::errc() && ptr == text.data() + text.size();
}

}  // namespace

const char* CommandLineHelp() {
    return "usage: legrace [options]\n"
           "  --headless              no window, GPU or sound device; fixed frame time\n"
           "  --frame-dt S            frame length when headless, 0.001 to 1 (default 1/60 s); in a\n"
           "                          window, frames of this fixed length however slowly they draw\n"
           "  --seconds S             stop after S seconds of real time\n"
           "  --frames N              stop after N frames\n"
           "  --input FILE            scripted input\n"
           "  --trace FILE            JSON Lines trace of events and log messages ('-' for stdout)\n"
           "  --dump-state FILE       JSON state at exit\n"
           "  --data-dir DIR          persistent data folder\n"
           "  --assets DIR            resource root\n"
           "  --seed N                seed of the random generator\n"
           "  --level N               start at level N (testing aid)\n"
           "  --window WxH            window size (default 540x960)\n"
           "  --safe-insets L,T,R,B   a stand-in phone host whose screen edges are covered by\n"
           "                          that many pixels (a notch, rounded corners; testing aid)\n"
           "  --screenshot FILE       write the frame at --screenshot-at as PNG, then go on\n"
           "  --screenshot-at S       when to take the screenshot, in real seconds (default 0: the first "
           "frame)\n"
           "  --bot                   let the autoplay bot play\n"
           "  --bot-plan WORD         the bot's strokes: best (the fastest shape per stretch) or one shape\n"
           "                          (flat, short, vertical, diagonal, v, zigzag, ring)\n"
           "  --scene NAME            start in this scene instead of the start-up scene\n"
           "  --verbose               show diagnostic messages on the console too (the trace always has "
           "them)\n"
           "  --lang zh|en            the game's language (default: the system's, or the saved choice)\n"
           "  -h, --help              this help\n";
}

ParsedOptions ParseCommandLine(const std::vector<std::string>& args) {
    ParsedOptions parsed;
    AppOptions& o = parsed.options;
    auto fail = [&](std::string message) {
        parsed.error = std::move(message);
        return parsed;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) return false;
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--bot") {
            o.bot = true;
        } else if (a == "--bot-plan") {
            if (!value(o.botPlan) || o.botPlan.empty()) return fail("--bot-plan needs a word");
            o.bot = true;
        } else if (a == "--help" || a == "-h") {
            o.showHelp = true;
        } else if (a == "--verbose") {
            o.verbose = true;
        } else if (a == "--frame-dt") {
            if (!value(v) || !ParseDouble(v, o.frameDt) || o.frameDt < kMinFrameDt || o.frameDt > kMaxFrameDt)
                return fail("--frame-dt needs seconds from 0.001 to 1");
            o.frameDtGiven = true;
        } else if (a == "--seconds") {
            double s;
            if (!value(v) || !ParseDouble(v, s) || s < 0) return fail("--seconds needs a number >= 0");
            o.seconds = s;
        } else if (a == "--frames") {
            long n;
            if (!value(v) || !ParseInt(v, n) || n < 0) return fail("--frames needs a count >= 0");
            o.frames = n;
        } else if (a == "--input") {
            if (!value(o.inputFile)) return fail("--input needs a file");
        } else if (a == "--trace") {
            if (!value(o.traceFile)) return fail("--trace needs a file or -");
        } else if (a == "--dump-state") {
            if (!value(o.dumpStateFile)) return fail("--dump-state needs a file");
        } else if (a == "--data-dir") {
            if (!value(o.dataDir)) return fail("--data-dir needs a folder");
        } else if (a == "--assets") {
            if (!value(o.assetsDir)) return fail("--assets needs a folder");
        } else if (a == "--seed") {
            uint32_t s;
            if (!value(v) || !ParseInt(v, s)) return fail("--seed needs an unsigned integer");
            o.seed = s;
        } else if (a == "--level") {
            int n;
            if (!value(v) || !ParseInt(v, n) || n < 1) return fail("--level needs a level >= 1");
            o.level = n;
        } else if (a == "--window") {
            const size_t x = (i + 1 < args.size()) ? args[i + 1].find('x') : std::string::npos;
            if (x == std::string::npos) return fail("--window needs WxH");
            value(v);
            if (!ParseInt(v.substr(0, x), o.windowWidth) || !ParseInt(v.substr(x + 1), o.windowHeight) ||
                o.windowWidth <= 0 || o.windowHeight <= 0)
                return fail("--window needs WxH");
            o.windowSizeGiven = true;
        } else if (a == "--safe-insets") {
            std::array<float, 4> insets{};
            bool ok = value(v);
            size_t from = 0;
            for (size_t k = 0; ok && k < insets.size(); ++k) {
                const size_t comma = k + 1 < insets.size() ? v.find(',', from) : v.size();
                double d = 0;
                ok = comma != std::string::npos && ParseDouble(v.substr(from, comma - from), d) && d >= 0 &&
                     d <= 1e5;
                insets[k] = float(d);
                from = comma + 1;
            }
            if (!ok || v.find(',', from) != std::string::npos)
                return fail("--safe-insets needs four pixel counts L,T,R,B");
            o.safeInsets = insets;
        } else if (a == "--screenshot") {
            if (!value(o.screenshotFile)) return fail("--screenshot needs a file");
        } else if (a == "--screenshot-at") {
            if (!value(v) || !ParseDouble(v, o.screenshotAt)) return fail("--screenshot-at needs seconds");
        } else if (a == "--lang") {
            if (!value(o.language) || (o.language != "zh" && o.language != "en"))
                return fail("--lang needs zh or en");
        } else if (a == "--scene") {
            if (!value(o.scene)) return fail("--scene needs a scene name");
        } else {
            return fail("unknown option " + a);
        }
    }
    return parsed;
}

}  // namespace engine
