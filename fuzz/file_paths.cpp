// Path texts: splitting, rebuilding, shortening, relative and absolute paths
// and name cleaning, with no file-system access. The input is a base path and
// a second path separated by the first newline.
#include <cstddef>
#include <cstdint>
#include <string>

#include "zel/util/MFileCtrl.h"

using zel::CString;
using zel::lib::MFileCtrl;

static void Check(bool ok) {
    if (!ok) __builtin_trap();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string input(reinterpret_cast<const char*>(data), size);
    input = input.substr(0, input.find('\0'));  // the texts are zero-terminated
    size_t nl = input.find('\n');
    std::string base = input.substr(0, nl);
    std::string other = nl == std::string::npos ? std::string() : input.substr(nl + 1);

    MFileCtrl f(base.c_str());
    CString rebuilt = f.GetFilePathNameExt();
    // Rebuilding gives the path back, except a final period without extension.
    if (base.empty() || base.back() != '.') Check(rebuilt == CString(base));
    for (int n : {0, 5, 17, 40, 1000}) {
        CString shortened = f.GetAbbPathNameExt(n);
        Check(shortened.GetLength() <= n || shortened == f.GetFileNameExt());
    }

    CString out;
    // A resolved relative path has no ".." left (absolute ones come back as given).
    if (MFileCtrl::GetRelativeToAbsolutePath(base.c_str(), other.c_str(), out) == 1 && !(out == CString(other)))
        Check(out.Find("\\..\\") < 0 && out.Find("/../") < 0);
    CString rel;
    if (MFileCtrl::GetAbsoluteToRelativePath(base.c_str(), other.c_str(), rel) == 1) Check(!rel.IsEmpty());

    CString valid = MFileCtrl::GetValidFileName(other.c_str());
    Check(valid.GetLength() == static_cast<int>(other.size()) && valid.FindOneOf("/*\\?\"<>|") < 0);
    return 0;
}
