#include <cstdio>
#include <zel/zel.h>

int main() {
    Init_ZEL_libdll();
    zel::MArray<int> a;
    a.Add(7);
    zel::CString text;
    text.Format("ZEL_lib %s: round_off(2.5) = %d, count %d", ZEL_VERSION_STRING, zel::lib::round_off(2.5),
                a.GetCount());
    std::puts(text);
    return (zel::lib::round_off(2.5) == 3 && a.GetCount() == 1) ? 0 : 1;
}
