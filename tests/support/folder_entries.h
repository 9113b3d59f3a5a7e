#pragma once
// What a data folder holds, told well enough to see whether an entry is still the one a test
// made: the progress file's tests compare folders before and after a run.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

namespace legrace::testing {

inline std::string Slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// A link by its target, a folder by its "inside.json", a file by its mode and text (read even
// when the test made it unreadable).
inline std::string DescribeEntry(const std::filesystem::path& p) {
    namespace fs = std::filesystem;
    const auto status = fs::symlink_status(p);
    if (fs::is_symlink(status)) return "link to " + fs::read_symlink(p).string();
    if (fs::is_directory(status)) return "folder holding " + Slurp(p / "inside.json");
    const auto perms = status.permissions();
    fs::permissions(p, perms | fs::perms::owner_read);
    const std::string text = Slurp(p);
    fs::permissions(p, perms);
    return "file " + std::to_string(int(perms)) + " holding " + text;
}

// The copies of `fileName` kept aside in `folder`, by name.
inline std::map<std::string, std::string> KeptAside(const std::filesystem::path& folder,
                                                    const std::string& fileName) {
    std::map<std::string, std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        if (e.path().filename().string().starts_with(fileName + ".corrupt-"))
            out[e.path().filename().string()] = DescribeEntry(e.path());
    return out;
}

}  // namespace legrace::testing
