#pragma once
// The game's real assets under a folder of a test's own, as links to the files, so that a test
// can replace one file (with a mutated copy) and run the real binary on it with --assets.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace legrace::testing {

// Every asset file, as paths relative to the assets folder, in a fixed order.
inline std::vector<std::filesystem::path> AssetFiles(const std::filesystem::path& assets) {
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(assets))
        if (e.is_regular_file()) files.push_back(e.path().lexically_relative(assets));
    std::sort(files.begin(), files.end());
    return files;
}

inline std::string ReadWhole(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Links every file of `assets` under `into`; the folders are real, so a file can be replaced.
inline void LinkAssets(const std::filesystem::path& assets, const std::filesystem::path& into) {
    for (const auto& relative : AssetFiles(assets)) {
        std::filesystem::create_directories((into / relative).parent_path());
        std::filesystem::create_symlink(assets / relative, into / relative);
    }
}

// Puts `text` in the place of one linked file.
inline void ReplaceAsset(const std::filesystem::path& into, const std::filesystem::path& relative,
                         const std::string& text) {
    std::filesystem::remove(into / relative);
    std::ofstream(into / relative, std::ios::binary) << text;
}

}  // namespace legrace::testing
