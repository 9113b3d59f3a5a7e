#pragma once
// A test's scratch folder name in one path component: parameterised suites are named
// "Prefix/Suite", which would make a nest of folders that removing the leaf leaves behind.
#include <algorithm>
#include <string>

namespace legrace::testing {

inline std::string FlatName(std::string name) {
    std::replace(name.begin(), name.end(), '/', '-');
    return name;
}

}  // namespace legrace::testing
