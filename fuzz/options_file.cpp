// Settings-file loader: any bytes load without harm, and the write-back of
// what was loaded loads again to the same categories.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "zel/option/MOptionRWImplFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::string dir = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/zel-fuzz-options-XXXXXX";
        const char* d = mkdtemp(tmpl.data());
        return d ? std::string(d) : std::string("/tmp");
    }();
    const std::string path = dir + "/in.cfg";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    std::map<zel::CString, zel::lib::MOptionRWImplFile::CategoryMap> first;
    {
        zel::lib::MOptionRWImplFile rw(zel::CString(dir), "in.cfg");
        first = rw.GetCategories();
    }  // writes back
    zel::lib::MOptionRWImplFile again(zel::CString(dir), "in.cfg");
    again.SetWriteBackOnDestroy(false);
    if (again.GetCategories() != first) std::abort();
    return 0;
}
