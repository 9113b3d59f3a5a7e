#pragma once
// A folder of its own for each end-to-end test, named after the running test, with an empty
// "data" folder inside for the game's saves; gone when the test ends.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace legrace::testing {

class TestDir {
  public:
    explicit TestDir(const std::string& prefix) {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        path_ = std::filesystem::temp_directory_path() / (prefix + info->name());
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_ / "data");
    }
    ~TestDir() { std::filesystem::remove_all(path_); }
    TestDir(const TestDir&) = delete;
    TestDir& operator=(const TestDir&) = delete;

    operator const std::filesystem::path&() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

  private:
    std::filesystem::path path_;
};

}  // namespace legrace::testing
