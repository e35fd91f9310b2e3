#include "zel/util/MKeyHelper.h"

namespace zel::lib {

namespace {

// Navigation keys carry the extended-key bit, so that they are named as on
// the separate key block rather than as their numeric-keypad twins.
bool IsNavigationKey(unsigned virtualKey) { return virtualKey >= 33 && virtualKey <= 47; }

}  // namespace

MKeyHelper::~MKeyHelper() = default;

void MKeyHelper::Format(CString& text) const {
    text.Empty();
    if (m_pAccel == nullptr) return;
    const unsigned char flags = m_pAccel->fVirt;
    if (flags & platform::FCONTROL) text += "Ctrl+";
    if (flags & platform::FSHIFT) text += "Shift+";
    if (flags & platform::FALT) text += "Alt+";
    const unsigned key = m_pAccel->key;
    if (flags & platform::FVIRTKEY) {
        text += platform::GetVirtualKeyName(key, IsNavigationKey(key));
    } else if (key != 0 && key != 27 && key <= 0xFF) {
        text += static_cast<char>(key);
    }
}

void MKeyHelper::AddVirtKeyStr(CString& text, unsigned virtualKey, int isLast) const {
    CString name(platform::GetVirtualKeyName(virtualKey, IsNavigationKey(virtualKey)));
    name.MakeLower();
    for (int i = 0; i < name.GetLength(); ++i) {
        if (name[i] >= 'a' && name[i] <= 'z') {
            name.SetAt(i, static_cast<char>(name[i] - 'a' + 'A'));
            break;
        }
    }
    text += name;
    if (isLast == 0) text += "+";
}

}  // namespace zel::lib
