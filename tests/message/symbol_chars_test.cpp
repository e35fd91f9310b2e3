// Special characters: the symbol sets per locale and code page, filling
// dialog captions, and the multibyte-aware text helpers.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "zel/message/MLocaleLib.h"
#include "zel/message/symbol_chars.h"
#include "zel/platform/codepage.h"

using zel::CString;
using zel::lib::MSpecialChar;

namespace {

// Builds the symbol set as a given system locale and ANSI code page see it.
struct Symbols : MSpecialChar {
    static Symbols For(const char* locale, unsigned acp) {
        const CString savedLocale = zel::MLocaleLib::csLocale;
        zel::MLocaleLib::csLocale = locale;
        zel::platform::SetACP(acp);
        Symbols s;
        zel::MLocaleLib::csLocale = savedLocale;
        zel::platform::SetACP(0);
        return s;
    }
    std::vector<std::string> All() const {
        return {m_strDot.str(),   m_strSquare.str(), m_strCube.str(),     m_strPow4.str(),
                m_strPow6.str(),  m_strAlpha.str(),  m_strBeta.str(),     m_strGamma.str(),
                m_strDelta.str(), m_strTheta.str(),  m_strRho.str(),      m_strSigma.str(),
                m_strPhi.str(),   m_strTau.str(),    m_strDegree.str(),   m_strNu.str(),
                m_strMu.str(),    m_strLambda.str(), m_strCapGamma.str(), m_strEta.str()};
    }
};

struct AcpScope {
    explicit AcpScope(unsigned cp) { zel::platform::SetACP(cp); }
    ~AcpScope() { zel::platform::SetACP(0); }
};

}  // namespace

TEST(SpecialChar, EachLocaleHasItsSymbolSetInUtf8) {
    struct Case {
        const char* locale;
        std::vector<std::string> symbols;
    } cases[] = {
        {"0412", {"·", "²", "³", "⁴", "^6", "α", "β", "γ", "δ",     "θ",
                  "ρ", "σ", "φ", "τ", "°",  "ν", "μ", "λ", "Gamma", "η"}},
        {"0409", {"·",   "²",     "³",   "^4",  "^6",   "Alpha", "Beta", "Gamma", "Delta", "Theta",
                  "Rho", "Sigma", "Phi", "Tau", "Deg.", "Nu",    "µ",    "Lamda", "Gamma", "Eta"}},
        {"0411", {"*", "^2", "^3", "^4", "^6", "α", "β", "γ", "δ", "θ",
                  "ρ", "σ",  "φ",  "τ",  "°",  "ν", "μ", "λ", "Γ", "η"}},
        {"0804", {".",   "^2",    "^3", "^4",  "^6",  "Alpha", "Beta", "Gamma", "Delta", "Theta",
                  "Rou", "Sigma", "Fi", "Tau", "Deg", "Nu",    "Mu",   "λ",     "Г",     "η"}},
        {"0407", {"*",   "^2",    "^3",  "^4",  "^6",   "Alpha", "Beta", "Gamma", "Delta", "Theta",
                  "Rho", "Sigma", "Phi", "Tau", "Deg.", "Nu",    "Mu",   "Lamda", "Gamma", "Eta"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.locale);
        EXPECT_EQ(Symbols::For(k.locale, zel::platform::CP_UTF8).All(), k.symbols);
    }
}

TEST(SpecialChar, SymbolsAreStoredInTheAnsiCodePage) {
    struct Case {
        const char* locale;
        unsigned acp;
        CString MSpecialChar::*field;
        const char* bytes;
    } cases[] = {
        {"0412", 949, &MSpecialChar::m_strDot, "\xA1\xA4"},
        {"0412", 949, &MSpecialChar::m_strPow4, "\xA9\xF9"},
        {"0412", 949, &MSpecialChar::m_strPhi, "\xA5\xF5"},
        {"0412", 949, &MSpecialChar::m_strTau, "\xA5\xF3"},
        {"0412", 949, &MSpecialChar::m_strDegree, "\xA1\xC6"},
        {"0409", 1252, &MSpecialChar::m_strSquare, "\xB2"},
        {"0409", 1252, &MSpecialChar::m_strMu, "\xB5"},
        {"0409", 1252, &MSpecialChar::m_strAlpha, "Alpha"},
        {"0411", 932, &MSpecialChar::m_strAlpha, "\x83\xBF"},
        {"0411", 932, &MSpecialChar::m_strCapGamma, "\x83\xA1"},
        {"0411", 932, &MSpecialChar::m_strDegree, "\x81\x8B"},
        {"0804", 936, &MSpecialChar::m_strLambda, "\xA6\xCB"},
        {"0804", 936, &MSpecialChar::m_strCapGamma, "\xA7\xA4"},
        {"0804", 936, &MSpecialChar::m_strEta, "\xA6\xC7"},
        // The Chinese lambda and capital gamma move with the code page too.
        {"0804", 949, &MSpecialChar::m_strCapGamma, "\xAC\xA4"},
        // What the code page cannot hold becomes a question mark.
        {"0412", 1252, &MSpecialChar::m_strAlpha, "?"},
        {"0412", 1252, &MSpecialChar::m_strSquare, "\xB2"},
        {"0411", 1252, &MSpecialChar::m_strCapGamma, "?"},
    };
    for (const Case& k : cases) {
        Symbols s = Symbols::For(k.locale, k.acp);
        EXPECT_EQ((s.*k.field).str(), k.bytes) << k.locale << " in code page " << k.acp;
    }
}

TEST(SpecialChar, InstanceFollowsTheLoadedLocale) {
    // The tests run under LANG=C.UTF-8: English symbols in UTF-8.
    MSpecialChar& sc = MSpecialChar::Instance();
    EXPECT_EQ(&sc, &MSpecialChar::Instance());
    EXPECT_EQ(sc.m_strSquare.str(), "²");
    EXPECT_EQ(sc.m_strAlpha.str(), "Alpha");
    MSpecialChar copy(sc);
    EXPECT_EQ(copy.m_strDot, sc.m_strDot);
    EXPECT_EQ(copy.m_strEta, sc.m_strEta);
}

namespace {

struct Dialog : zel::CWnd {
    bool alive = true;
    std::map<int, CString> controls;
    bool IsWindow() const override { return alive; }
    bool GetDlgItemText(int id, CString& text) const override {
        auto it = controls.find(id);
        if (it == controls.end()) return false;
        text = it->second;
        return true;
    }
    bool SetDlgItemText(int id, const CString& text) override {
        auto it = controls.find(id);
        if (it == controls.end()) return false;
        it->second = text;
        return true;
    }
};

}  // namespace

TEST(SpecialChar, FillWindowCharPutsTextsIntoTheCaption) {
    struct Case {
        const char* caption;
        std::vector<const char*> texts;
        const char* result;
    } cases[] = {
        {"Area (m%s)", {"²"}, "Area (m²)"},
        {"%s/%s", {"kN", "m²"}, "kN/m²"},
        {"[%-4s][%3s][%.1s]", {"ab", "c"}, "[ab  ][  c][%.1s]"},
        // Conversions other than %s and placeholders without a text stay as written.
        {"%d %n %p %s %s%%", {"x"}, "%d %n %p x %s%"},
        {"100%", {"x"}, "100%"},
    };
    for (const Case& k : cases) {
        Dialog dlg;
        dlg.controls[7] = k.caption;
        int r = k.texts.size() == 1 ? MSpecialChar::FillWindowChar(&dlg, 7, k.texts[0])
                                    : MSpecialChar::FillWindowChar(&dlg, 7, k.texts[0], k.texts[1]);
        EXPECT_EQ(r, 1) << k.caption;
        EXPECT_EQ(dlg.controls[7].str(), k.result) << k.caption;
    }
}

// A caption cannot ask for more than a window shows: the 13-byte caption
// the fuzz target found asked for a 1 GB text; width and precision now stop
// at kMaxCaptionField, the rest of the text is kept.
TEST(SpecialChar, FillWindowCharCapsWidthAndPrecision) {
    constexpr size_t kMax = MSpecialChar::kMaxCaptionField;
    const std::string longText(3 * kMax, 'a');
    const struct {
        const char* caption;
        std::string text;
        std::string result;
    } cases[] = {
        {"s9%999929499s", "x", "s9" + std::string(kMax - 1, ' ') + "x"},
        {"%-99999999999999999999s|", "x", "x" + std::string(kMax - 1, ' ') + "|"},
        {"<%.4294967297s>", longText, "<" + std::string(kMax, 'a') + ">"},
        {"%1024.2s", "xyz", std::string(kMax - 2, ' ') + "xy"},
    };
    for (const auto& c : cases) {
        Dialog dlg;
        dlg.controls[7] = c.caption;
        EXPECT_EQ(MSpecialChar::FillWindowChar(&dlg, 7, zel::CString(c.text)), 1);
        EXPECT_EQ(dlg.controls[7].str(), c.result) << c.caption;
    }
}

TEST(SpecialChar, FillWindowCharWithoutWindowOrControlChangesNothing) {
    Dialog dlg;
    dlg.controls[7] = "m%s";
    EXPECT_EQ(MSpecialChar::FillWindowChar(nullptr, 7, "²"), 0);
    EXPECT_EQ(MSpecialChar::FillWindowChar(&dlg, 8, "²"), 0);
    dlg.alive = false;
    EXPECT_EQ(MSpecialChar::FillWindowChar(&dlg, 7, "²", "³"), 0);
    EXPECT_EQ(dlg.controls.size(), 1u);
    EXPECT_EQ(dlg.controls[7].str(), "m%s");
}

TEST(SpecialChar, RemoveGlobalCharComparesOnlyWholeSingleByteCharacters) {
    struct Case {
        unsigned acp;
        const char* text;
        char c;
        const char* result;
    } cases[] = {
        {65001, " a b  c ", ' ', "abc"},
        {65001, "", ' ', ""},
        // UTF-8: the continuation byte A9 of "é" is never compared; a stray A9 is.
        {65001, "\xC3\xA9\xA9x", '\xA9', "\xC3\xA9x"},
        // A broken sequence never swallows the ASCII character after it.
        {65001, "\xE2\x82x", 'x', "\xE2\x82"},
        // Shift_JIS "ソ" is 83 5C: its trail byte is a backslash.
        {932, "C:\\\x83\x5C\\", '\\', "C:\x83\x5C"},
        // Half-width katakana are single bytes in 932.
        {932, "\xB1 \xB2", ' ', "\xB1\xB2"},
        {949,
         "\x81\x41"
         "A"
         "\x81\x41",
         'A', "\x81\x41\x81\x41"},
        // A lead byte at the end stands alone.
        {949, "ab\xB0", 'b', "a\xB0"},
        // Single-byte code page: every byte is a character.
        {1252, "m\xB2 x", ' ', "m\xB2x"},
    };
    for (const Case& k : cases) {
        AcpScope acp(k.acp);
        CString text = k.text;
        MSpecialChar::RemoveGlobalChar(text, k.c);
        EXPECT_EQ(text.str(), k.result) << "code page " << k.acp << ": " << k.text;
    }
}

TEST(SpecialChar, Conv2DianaStringMakesCompactNames) {
    struct Case {
        unsigned acp;
        const char* text;
        const char* result;
    } cases[] = {
        {65001, "my file.txt", "myfile.txt"},
        {65001, "v1.2.dat", "v12.dat"},
        {65001, "a.b.cd.e", "abcde"},
        {65001, "a.b.c", "a.bc"},
        {65001, "a.bcde", "abcde"},
        {65001, ".abc", ".abc"},
        {65001, "x = 1", "x1"},
        {65001, "\t\r\n\v\f =", ""},
        {65001, "", ""},
        // The three after a full stop are bytes: "é" is two of them.
        {65001, ".\xC3\xA9x", ".\xC3\xA9x"},
        {65001, "\xC3\xA9 x.txt", "\xC3\xA9x.txt"},
        {932, "\x83\x5C .a=b", "\x83\x5C.ab"},
        {1252, "\xE9 x", "\xE9x"},
    };
    for (const Case& k : cases) {
        AcpScope acp(k.acp);
        CString text = k.text;
        MSpecialChar::Conv2DianaString(text);
        EXPECT_EQ(text.str(), k.result) << "code page " << k.acp << ": " << k.text;
    }
}
