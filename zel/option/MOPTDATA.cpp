/*
 * Implements the text conversions and setters of the typed options; each SetData sets the keyword
 * and then the value, and the assignment operators store the value without touching the keyword.
 */
#include "zel/option/MOPTDATA.h"

#include <cstdlib>

using zel::CString;

// Any other text, such as "1", sets 0.
void MOPTBOOL::SetType(const CString& text) { m_value = (text == "TRUE") ? 1 : 0; }
CString MOPTBOOL::GetType() { return CString(m_value ? "TRUE" : "FALSE"); }
void MOPTBOOL::SetData(const CString& keyword, int value) {
    SetKeyWord(keyword);
    // Stored as given, so 5 stays 5 and GetType prints TRUE.
    m_value = value;
}
int MOPTBOOL::operator=(const int& value) {
    m_value = value;
    return value;
}

// atoi/atof rules: leading white space, sign, digits; 0 when there are none.
// strtol is used so that out-of-range texts saturate instead of being undefined.
void MOPTINT::SetType(const CString& text) {
    long v = std::strtol(text.GetString(), nullptr, 10);
    // Clamps where long is wider than int: "3000000000" gives 2147483647, the same value strtol
    // itself returns where long is 32 bits.
    m_value = v > 2147483647L ? 2147483647 : (v < -2147483647L - 1 ? -2147483647 - 1 : static_cast<int>(v));
}
CString MOPTINT::GetType() {
    CString s;
    s.Format("%d", m_value);
    return s;
}
void MOPTINT::SetData(const CString& keyword, int value) {
    SetKeyWord(keyword);
    m_value = value;
}
int& MOPTINT::operator=(const int& value) {
    m_value = value;
    return m_value;
}

void MOPTDOUBLE::SetType(const CString& text) { m_value = std::atof(text.GetString()); }
CString MOPTDOUBLE::GetType() {
    CString s;
    // Six decimals lose precision on a round trip: 0.1234567 prints as 0.123457 and reads back as
    // 0.123457.
    s.Format("%lf", m_value);
    return s;
}
void MOPTDOUBLE::SetData(const CString& keyword, double value) {
    SetKeyWord(keyword);
    m_value = value;
}
double& MOPTDOUBLE::operator=(const double& value) {
    m_value = value;
    return m_value;
}

void MOPTSTRING::SetType(const CString& text) { m_value = text; }
CString MOPTSTRING::GetType() { return m_value; }
void MOPTSTRING::SetData(const CString& keyword, const CString& value) {
    SetKeyWord(keyword);
    m_value = value;
}
CString& MOPTSTRING::operator=(const CString& value) {
    m_value = value;
    return m_value;
}
