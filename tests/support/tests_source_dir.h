#pragma once
// Where the tests' own sources (and the small fixtures beside them) are: an absolute path, so a
// test program finds its fixtures from whatever folder it is started in, not only from ctest's.
#include <filesystem>

std::filesystem::path TestsSourceDir();
