#pragma once
// Loading a native library by name and resolving its C entry points. The name is a bare library
// name ("pavokit"), never a path: the platform's file name is made from it and looked for only
// in the folders the caller trusts, or, when none are given, on the system's own search path.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class SharedLibrary {
  public:
    ~SharedLibrary();
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    // Letters, digits, '_', '-' and '.', not starting with '.': nothing that could name a folder.
    static bool IsPlainName(std::string_view name);
    // "pavokit" -> "libpavokit.so" (or the platform's equivalent).
    static std::string FileName(std::string_view name);

    // searchDirs: absolute folders to look in, in order; relative ones are refused, since they
    // would resolve against whatever the working folder happens to be. Empty: the system's
    // search. nullptr and a reason in `error` when nothing loads.
    static std::unique_ptr<SharedLibrary> Open(std::string_view name,
                                               const std::vector<std::filesystem::path>& searchDirs,
                                               std::string& error);

    // nullptr when the library has no such symbol.
    void* Symbol(const char* name) const;
    const std::string& Where() const { return where_; }

  private:
    SharedLibrary(void* handle, std::string where) : handle_(handle), where_(std::move(where)) {}
    void* handle_;
    std::string where_;
};

}  // namespace engine
