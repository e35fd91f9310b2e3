// The bytes of a file, for tests that check what was written ("" when it
// cannot be read).
#pragma once
#include <fstream>
#include <sstream>
#include <string>

namespace zel::test {

inline std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace zel::test
