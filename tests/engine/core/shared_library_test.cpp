// Loading a native library by bare name from trusted folders only.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/shared_library.h"

namespace engine {
namespace {

const std::filesystem::path kProbeDir = LEGRACE_NATIVE_STANDIN_DIR;

TEST(SharedLibrary, LoadsByNameFromTheSearchPathAndResolvesSymbols) {
    std::string error;
    // The first folder does not exist, yet the load succeeds: a folder without the library is
    // passed over and the next one is tried.
    auto library = SharedLibrary::Open("legrace_probe", {"/nonexistent-folder", kProbeDir}, error);
    ASSERT_TRUE(library) << error;
    // The symbol comes back without a type, so the cast has to match the real signature of the
    // function, or the call is undefined.
    auto* answer = reinterpret_cast<int (*)()>(library->Symbol("legrace_probe_answer"));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 42);
    EXPECT_EQ(library->Symbol("no_such_symbol"), nullptr);
    EXPECT_EQ(library->Where(), (kProbeDir / SharedLibrary::FileName("legrace_probe")).string());
}

// Each case has to return null and also fill in the error: names with a path part or a leading
// dot, an empty name, a relative folder, and libraries that the given folder does not hold.
TEST(SharedLibrary, RefusesWhatCouldNameAnotherFile) {
    struct Case {
        std::string name;
        std::vector<std::filesystem::path> dirs;
    };
    const Case cases[] = {
        {"../native-standins/liblegrace_probe", {kProbeDir}},  // a path in the name
        {"native-standins/legrace_probe", {kProbeDir.parent_path()}},
        {".hidden", {kProbeDir}},
        {"", {kProbeDir}},
        {"legrace_probe", {"native-standins"}},  // a relative folder
        {"legrace_probe", {"/nonexistent-folder"}},
        {"no_such_library", {kProbeDir}},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_EQ(SharedLibrary::Open(c.name, c.dirs, error), nullptr) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }
}

TEST(SharedLibrary, WithoutFoldersUsesTheSystemSearchAndReportsWhatIsMissing) {
    std::string error;
    EXPECT_EQ(SharedLibrary::Open("legrace_probe", {}, error), nullptr);  // not installed anywhere
    // The message holds the name with its lib prefix, so it tells which file was looked for, not
    // just the name passed in.
    EXPECT_NE(error.find("liblegrace_probe"), std::string::npos) << error;
}

}  // namespace
}  // namespace engine
