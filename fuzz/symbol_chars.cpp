// Caption filling and the multibyte text helpers on arbitrary bytes, under
// every ANSI code page the library supports. Properties: a caption without
// '%' comes back unchanged; the helpers never grow a text, and every
// multibyte character of the input (as the code page splits it) is kept
// whole and in order by both; a filled caption grows by at most two capped
// fields; CharSizeAt always steps forward and stays inside the text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "zel/message/symbol_chars.h"
#include "zel/platform/codepage.h"

namespace p = zel::platform;
using zel::CString;
using zel::lib::MSpecialChar;

static void Check(bool ok) {
    if (!ok) __builtin_trap();
}

namespace {

struct Dialog : zel::CWnd {
    CString text;
    bool GetDlgItemText(int, CString& out) const override {
        out = text;
        return true;
    }
    bool SetDlgItemText(int, const CString& in) override {
        text = in;
        return true;
    }
};

// Every multibyte character of text (as code page cp splits it) appears in
// out, whole and in the same order.
void CheckMultibyteKept(unsigned cp, std::string_view text, std::string_view out) {
    size_t from = 0;
    for (size_t i = 0; i < text.size();) {
        size_t n = p::CharSizeAt(cp, text, i);
        Check(n >= 1 && i + n <= text.size());
        if (n > 1) {
            size_t at = out.find(text.substr(i, n), from);
            Check(at != std::string_view::npos);
            from = at + n;
        }
        i += n;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const char removed = static_cast<char>(data[0]);
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    for (unsigned cp : {949u, 932u, 936u, 950u, 1252u, 65001u}) {
        p::SetACP(cp);
        CString removedText(text);
        MSpecialChar::RemoveGlobalChar(removedText, removed);
        Check(removedText.str().size() <= text.size());
        CheckMultibyteKept(cp, text, removedText.str());

        CString name(text);
        MSpecialChar::Conv2DianaString(name);
        Check(name.str().size() <= text.size());
        CheckMultibyteKept(cp, text, name.str());
    }
    p::SetACP(0);

    Dialog dlg;
    dlg.text = CString(text);
    Check(MSpecialChar::FillWindowChar(&dlg, 1, "x", "\xC2\xB2") == 1);
    if (text.find('%') == std::string::npos) Check(dlg.text.str() == text);
    // Two texts fill at most two fields of at most kMaxCaptionField each.
    Check(dlg.text.str().size() <= text.size() + 2 * MSpecialChar::kMaxCaptionField);
    return 0;
}
