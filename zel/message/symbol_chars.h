// zel::lib::MSpecialChar: the symbols that labels of engineering quantities
// use (multiplication dot, powers, Greek letters, degree sign) as texts of
// the process ANSI code page, and small text helpers that respect multibyte
// characters.
//
// The symbol set is chosen once, when the object is built, by the system
// locale cached at load (MLocaleLib::csLocale): Korean ("0412"), English,
// Japanese, Chinese, or plain ASCII spellings ("Alpha", "^2") for any other
// locale. Each symbol is converted into the ANSI code page in force at that
// moment (zel/platform/codepage.h), so a UTF-8 process gets UTF-8 symbols and
// a code-page-949 process the double-byte codes of code page 949; a symbol
// the code page cannot hold becomes "?". The Chinese lambda and capital
// gamma are the code-page-936 codes A6 CB and A7 A4, stored as they are when
// the ANSI code page is 936 and converted from 936 otherwise. The Korean set
// has phi in m_strPhi and tau in m_strTau, like the others.
//
// Character boundaries (RemoveGlobalChar, Conv2DianaString) follow the ANSI
// code page: a lead byte of a double-byte code page takes the byte after it;
// under UTF-8 a lead byte takes its 1 to 3 continuation bytes; in a
// single-byte code page every byte is a character. Only whole single-byte
// characters are ever compared, never a byte inside a multibyte character.
//
// Instance() builds the object on first use without a lock: first call and
// use on the user-interface thread. The static helpers may be called from
// any thread.
#pragma once
#include "zel/export.h"
#include "zel/frame/MLazySingleton.h"
#include "zel/platform/CString.h"
#include "zel/platform/CWnd.h"

namespace zel::lib {

class ZEL_API MSpecialChar {
public:
    // The process-wide object, built on first call.
    static MSpecialChar& Instance();

    MSpecialChar(const MSpecialChar&) = default;
    MSpecialChar& operator=(const MSpecialChar&) = default;
    virtual ~MSpecialChar();

    // Reads control id of dlg and uses its text as a format in which each
    // "%s" (with optional flags, width and precision, as in printf) takes the
    // next of the texts given; "%%" gives "%". Placeholders beyond the texts
    // given and any other conversion stay as written, so a caption can never
    // make the formatting read what is not there. Width and precision stop
    // at kMaxCaptionField characters, more than a control can show, so a
    // caption cannot make a huge text. Writes the result back and
    // returns 1; returns 0 and changes nothing when dlg is null, is not a
    // window, or has no control id.
    static constexpr int kMaxCaptionField = 1024;
    static int FillWindowChar(CWnd* dlg, int id, const CString& text1);
    static int FillWindowChar(CWnd* dlg, int id, const CString& text1, const CString& text2);

    // Removes every single-byte character equal to c; multibyte characters
    // are copied whole (see above).
    static void RemoveGlobalChar(CString& text, char c);

    // Cleans a text into a compact name, in one pass from the front:
    // multibyte characters stay; white space (space, tab, LF, VT, FF, CR) and
    // "=" are dropped; a "." stays only when exactly three bytes follow it
    // (the full stop of a three-letter extension); everything else stays.
    static void Conv2DianaString(CString& text);

    CString m_strDot;       // multiplication dot
    CString m_strSquare;    // superscript 2
    CString m_strCube;      // superscript 3
    CString m_strPow4;      // superscript 4
    CString m_strPow6;      // superscript 6
    CString m_strAlpha;     // alpha
    CString m_strBeta;      // beta
    CString m_strGamma;     // gamma
    CString m_strDelta;     // delta
    CString m_strTheta;     // theta
    CString m_strRho;       // rho
    CString m_strSigma;     // sigma
    CString m_strPhi;       // phi
    CString m_strTau;       // tau
    CString m_strDegree;    // degree sign
    CString m_strNu;        // nu
    CString m_strMu;        // mu (micro)
    CString m_strLambda;    // lambda
    CString m_strCapGamma;  // capital gamma
    CString m_strEta;       // eta

protected:
    // 20 empty texts, then InitSpecialChar().
    MSpecialChar();
    // Fills the 20 texts from the set for MLocaleLib::csLocale, in the
    // current ANSI code page; returns 1.
    int InitSpecialChar();

    friend class zel::MLazySingleton<MSpecialChar>;
};

}  // namespace zel::lib
