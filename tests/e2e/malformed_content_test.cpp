// Generated mutations of the game's real assets, each run through the real binary with the bot
// playing: cut short, nested deep, values of the wrong type, huge numbers, NaN and infinity,
// fields left out, a template that embeds itself, a component repeated. Every run must end in
// an error that says what is wrong, or in a normal run; never a signal, never a hang, and never
// a different game without a word in the log when a value was made invalid.
// LEGRACE_MALFORMED_VARIANTS sets how many variants in all (160 here; 2000 for a long run),
// LEGRACE_MALFORMED_SEED which ones.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/e2e/support/asset_copy.h"
#include "tests/e2e/support/legrace_run.h"
#include "tests/e2e/support/test_dir.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr int kShards = 4;

int EnvInt(const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : fallback;
}

enum class Kind {
    Truncate,
    DeepNesting,
    WrongType,
    HugeNumber,
    NotANumber,
    MissingField,
    SelfReference,
    Repeated
};

const char* KindName(Kind k) {
    switch (k) {
        case Kind::Truncate:
            return "cut short";
        case Kind::DeepNesting:
            return "deep nesting";
        case Kind::WrongType:
            return "wrong type";
        case Kind::HugeNumber:
            return "huge number";
        case Kind::NotANumber:
            return "NaN or infinity";
        case Kind::MissingField:
            return "missing field";
        case Kind::SelfReference:
            return "self-reference";
        case Kind::Repeated:
            return "repeated component";
    }
    return "?";
}

// A value made invalid: the run must say so if it plays differently.
bool MakesAValueInvalid(Kind k) {
    return k == Kind::WrongType || k == Kind::HugeNumber;
}

// The files a game run loads: every JSON asset but the preview scenes of the harness.
std::vector<fs::path> PlayedFiles() {
    std::vector<fs::path> files;
    for (const auto& f : legrace::testing::AssetFiles(LEGRACE_ASSETS_DIR)) {
        if (f.extension() != ".json") continue;
        const std::string top = f.begin()->string(), stem = f.stem().string();
        if (top == "scenes" && stem != "Init" && stem != "GameMain" && stem != "Map") continue;
        files.push_back(f);
    }
    return files;
}

void Pointers(const json& j, const json::json_pointer& at, std::vector<json::json_pointer>& out) {
    if (!at.empty()) out.push_back(at);
    if (j.is_object()) {
        for (const auto& [k, v] : j.items())
            Pointers(v, at / k, out);
    } else if (j.is_array()) {
        for (size_t i = 0; i < j.size(); ++i)
            Pointers(j[i], at / i, out);
    }
}

void Components(const json& j, const json::json_pointer& at, std::vector<json::json_pointer>& out) {
    if (j.is_object()) {
        if (auto c = j.find("components"); c != j.end() && c->is_array() && !c->empty()) out.push_back(at);
        for (const auto& [k, v] : j.items())
            Components(v, at / k, out);
    } else if (j.is_array()) {
        for (size_t i = 0; i < j.size(); ++i)
            Components(j[i], at / i, out);
    }
}

struct Variant {
    fs::path file;
    Kind kind;
    std::string what;  // the mutation, to reproduce it
    std::string text;  // the file's new text
};

Variant Mutate(int index, unsigned seed) {
    static const std::vector<fs::path> files = PlayedFiles();
    std::mt19937 random(seed * 1000003u + unsigned(index));
    auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random); };
    Variant v;
    v.file = files[pick(files.size())];
    v.kind = Kind(pick(8));
    const std::string original = legrace::testing::ReadWhole(fs::path(LEGRACE_ASSETS_DIR) / v.file);
    json doc = json::parse(original);
    std::vector<json::json_pointer> all;
    Pointers(doc, json::json_pointer(), all);
    std::vector<json::json_pointer> numbers, members;
    for (const auto& p : all) {
        if (doc[p].is_number()) numbers.push_back(p);
        if (!p.parent_pointer().empty() || doc.is_object())
            if (doc[p.parent_pointer()].is_object()) members.push_back(p);
    }
    if (v.kind == Kind::HugeNumber && numbers.empty()) v.kind = Kind::WrongType;
    if (v.kind == Kind::MissingField && members.empty()) v.kind = Kind::WrongType;
    const bool isTemplate = v.file.begin()->string() == "prefabs" && doc.is_object();
    if (v.kind == Kind::SelfReference && !isTemplate) v.kind = Kind::Truncate;
    std::vector<json::json_pointer> componentHolders;
    Components(doc, json::json_pointer(), componentHolders);
    if (v.kind == Kind::Repeated && componentHolders.empty()) v.kind = Kind::WrongType;
    if (all.empty() && v.kind != Kind::Truncate && v.kind != Kind::SelfReference) v.kind = Kind::Truncate;

    switch (v.kind) {
        case Kind::Truncate: {
            const size_t cut = pick(original.size());
            v.what = "cut at byte " + std::to_string(cut);
            v.text = original.substr(0, cut);
            return v;
        }
        case Kind::DeepNesting: {
            const auto at = all[pick(all.size())];
            const int depth = pick(2) ? 100000 : 200;
            v.what = at.to_string() + " nested " + std::to_string(depth) + " deep";
            doc[at] = "@@DEEP@@";
            v.text = doc.dump(1);
            const std::string deep = std::string(size_t(depth), '[') + std::string(size_t(depth), ']');
            v.text.replace(v.text.find("\"@@DEEP@@\""), 10, deep);
            return v;
        }
        case Kind::WrongType: {
            const auto at = all[pick(all.size())];
            // Of another type than the value it replaces: -1 for a number would be content.
            const json choices[] = {-1, "", json::object(), json::array(), nullptr, true, 0.5};
            json value = choices[pick(std::size(choices))];
            for (int tries = 0; value.type_name() == std::string(doc[at].type_name()) && tries < 20; ++tries)
                value = choices[pick(std::size(choices))];
            if (value.type_name() == std::string(doc[at].type_name())) value = json::object();
            v.what = at.to_string() + " = " + value.dump() + " (was " + doc[at].dump().substr(0, 60) + ")";
            doc[at] = value;
            break;
        }
        case Kind::HugeNumber: {
            const auto at = numbers[pick(numbers.size())];
            const json choices[] = {1e308, -1e308, 1e39, 9223372036854775807LL, -2147483649LL, 4294967296LL};
            const json& value = choices[pick(std::size(choices))];
            v.what = at.to_string() + " = " + value.dump() + " (was " + doc[at].dump() + ")";
            doc[at] = value;
            break;
        }
        case Kind::NotANumber: {
            const auto at = all[pick(all.size())];
            const char* choices[] = {"NaN", "Infinity", "-Infinity", "nan", "1e999"};
            const std::string token = choices[pick(std::size(choices))];
            v.what = at.to_string() + " = " + token;
            doc[at] = "@@NAN@@";
            v.text = doc.dump(1);
            v.text.replace(v.text.find("\"@@NAN@@\""), 9, token);
            return v;
        }
        case Kind::MissingField: {
            const auto at = members[pick(members.size())];
            v.what = "without " + at.to_string();
            doc[at.parent_pointer()].erase(at.back());
            break;
        }
        case Kind::SelfReference: {
            v.what = "embeds " + v.file.stem().string() + " in itself";
            doc["children"].push_back({{"template", v.file.stem().string()}});
            break;
        }
        case Kind::Repeated: {
            const auto at = componentHolders[pick(componentHolders.size())];
            json& list = doc[at]["components"];
            const size_t which = pick(list.size());
            const json copy = list[which];
            v.what = at.to_string() + "/components/" + std::to_string(which) + " repeated 50 times";
            for (int i = 0; i < 49; ++i)
                list.push_back(copy);
            break;
        }
    }
    v.text = doc.dump(1);
    return v;
}

struct Outcome {
    int exitCode = -1;
    bool hung = false;
    int signal = 0;
    std::string play;                // what the run did: its events and the state at its end
    std::vector<std::string> notes;  // its warnings and errors
};

class MalformedContentTest : public ::testing::TestWithParam<int> {
  protected:
    MalformedContentTest() : dir_("legrace-e2e-malformed-") {
        legrace::testing::LinkAssets(LEGRACE_ASSETS_DIR, dir_ / "assets");
    }

    Outcome Run() {
        const fs::path data = dir_ / "data", dump = dir_ / "dump.json";
        fs::remove_all(data);
        fs::create_directories(data);
        fs::remove(dump);
        // A run stuck past the limit is a hang: TERM at 20 s, KILL 2 s later (exit 124 or 137).
        const std::string command = "timeout -k 2 20 " + std::string(LEGRACE_BINARY) +
                                    " --headless --bot --seconds 40 --seed 7 --data-dir '" + data.string() +
                                    "' --assets '" + (dir_ / "assets").string() + "' --dump-state '" +
                                    dump.string() + "' --trace - 2>/dev/null";
        const auto run = legrace::testing::RunCommand(command);
        Outcome o;
        o.exitCode = run.exitCode;
        o.hung = run.exitCode == 124 || run.exitCode == 137;
        if (!o.hung && run.exitCode > 128) o.signal = run.exitCode - 128;
        std::ostringstream play;
        for (const auto& j : run.trace) {
            const std::string type = j.value("type", "");
            if (type == "event") play << j.value("name", "") << j["args"].dump() << "\n";
            if (type == "log") {
                const std::string kind = j.value("kind", "");
                if (kind != "log") o.notes.push_back(kind + ": " + j.value("msg", ""));
            }
        }
        play << legrace::testing::ReadWhole(dump);
        o.play = play.str();
        return o;
    }

    legrace::testing::TestDir dir_;
};

TEST_P(MalformedContentTest, NoSignalNoHangAndNoSilentChange) {
    const int shard = GetParam();
    const int variants = EnvInt("LEGRACE_MALFORMED_VARIANTS", 160);
    const unsigned seed = unsigned(EnvInt("LEGRACE_MALFORMED_SEED", 23));
    const Outcome baseline = Run();
    ASSERT_EQ(baseline.exitCode, 0);
    ASSERT_TRUE(baseline.notes.empty()) << baseline.notes.front();
    int tried = 0, crashes = 0, hangs = 0, silent = 0, errorExits = 0, warned = 0, unchanged = 0, leftOut = 0;
    for (int i = shard; i < variants; i += kShards) {
        const Variant v = Mutate(i, seed);
        const std::string label =
            "variant " + std::to_string(i) + ": " + v.file.string() + ", " + KindName(v.kind) + ": " + v.what;
        legrace::testing::ReplaceAsset(dir_ / "assets", v.file, v.text);
        const Outcome o = Run();
        fs::remove(dir_ / "assets" / v.file);
        fs::create_symlink(fs::path(LEGRACE_ASSETS_DIR) / v.file, dir_ / "assets" / v.file);
        ++tried;
        const bool said = !o.notes.empty();
        const bool changed = o.play != baseline.play;
        if (o.signal) {
            ++crashes;
            ADD_FAILURE() << label << ": died of signal " << o.signal;
        } else if (o.hung) {
            ++hangs;
            ADD_FAILURE() << label << ": hung";
        } else if (o.exitCode != 0) {
            ++errorExits;
            EXPECT_TRUE(said) << label << ": exit " << o.exitCode << " without an error in the log";
        } else if (changed && !said) {
            if (MakesAValueInvalid(v.kind)) {
                ++silent;
                ADD_FAILURE() << label << ": plays differently and says nothing";
            } else {
                ++leftOut;  // a field left out or a component added: the content changed, not broke
            }
        } else if (said) {
            ++warned;
        } else {
            ++unchanged;
        }
    }
    std::cout << "[ malformed ] shard " << shard << ": " << tried << " variants, " << crashes << " crashes, "
              << hangs << " hangs, " << silent << " silent changes; " << errorExits << " error exits, "
              << warned << " warned and ran, " << leftOut << " changed by a field left out or repeated, "
              << unchanged << " played as before\n";
}

INSTANTIATE_TEST_SUITE_P(Shards, MalformedContentTest, ::testing::Range(0, kShards));

}  // namespace
