// Paths of the build and source trees, for tests that need content or fixtures.
#pragma once

#include <string>

inline std::string buildPath(const std::string& rel) { return std::string(BRIX_BINARY_DIR) + "/" + rel; }
inline std::string sourcePath(const std::string& rel) { return std::string(BRIX_SOURCE_DIR) + "/" + rel; }
