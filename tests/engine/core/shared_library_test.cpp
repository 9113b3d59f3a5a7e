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

TEST(SharedLibrary, ALinkLoadsOnlyWhenItsTargetLiesInATrustedFolder) {
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / "legrace-shared-library-links";
    fs::remove_all(root);
    const fs::path trusted = root / "trusted", elsewhere = root / "elsewhere";
    fs::create_directories(trusted);
    fs::create_directories(elsewhere);
    const std::string file = SharedLibrary::FileName("legrace_probe");
    fs::copy_file(kProbeDir / file, elsewhere / file);
    fs::copy_file(kProbeDir / file, trusted / "libreal.so");
    // Out of the trusted folder, by a link planted in it: refused, and the reason says where
    // it led.
    fs::create_symlink(elsewhere / file, trusted / file);
    std::string error;
    EXPECT_EQ(SharedLibrary::Open("legrace_probe", {trusted}, error), nullptr);
    EXPECT_NE(error.find("outside the trusted folders"), std::string::npos) << error;
    // Trusting the target's folder too lets the same link load.
    EXPECT_NE(SharedLibrary::Open("legrace_probe", {trusted, elsewhere}, error), nullptr) << error;
    // A link that stays inside loads, from its real file.
    fs::remove(trusted / file);
    fs::create_symlink("libreal.so", trusted / file);
    auto library = SharedLibrary::Open("legrace_probe", {trusted}, error);
    ASSERT_NE(library, nullptr) << error;
    EXPECT_EQ(library->Where(), fs::canonical(trusted / "libreal.so").string());
    library.reset();
    fs::remove_all(root);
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
