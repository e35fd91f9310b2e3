#include <zel/zel.h>

#include <cstdio>
#include <cstring>

// A host's product description: the interface's vtable and typeinfo come
// from the installed library.
class Product : public zel::IProductInfo {
public:
    zel::CString GetProductName() const override { return "consumer"; }
    zel::CString GetProductVersion() const override { return "1"; }
};

int main() {
    Init_ZEL_libdll();
    Product product;
    zel::MArray<int> a;
    a.Add(7);
    zel::CString text;
    text.Format(
        "ZEL_lib %s: round_off(2.5) = %d, count %d, UI-update message 0x%X, ANSI code page %u",
        zel::GetLibraryVersion(), zel::lib::round_off(2.5), a.GetCount(),
        zel::lib::_globalUIUpdateMessage, zel::platform::GetACP());
    std::puts(text);
    bool ok = zel::lib::round_off(2.5) == 3 && a.GetCount() == 1 &&
              std::strcmp(zel::GetLibraryVersion(), ZEL_VERSION_STRING) == 0 &&
              zel::lib::_globalUIUpdateMessage >= 0xC000 &&
              zel::IProductInfo::Instance() == &product;
    return ok ? 0 : 1;
}
