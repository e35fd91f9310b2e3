// Typed option values. MOPTDATA holds an option's keyword; MOPTBOOL,
// MOPTINT, MOPTDOUBLE and MOPTSTRING add a value and its text form for
// storage: SetType parses a text ("TRUE" exactly is on; atoi; atof; the
// text) and GetType prints the value ("TRUE"/"FALSE"; "%d"; "%lf", six
// decimals, so 1e-7 is stored as 0.000000; the text).
// Values start at zero (off, 0, 0.0, empty). The destructor is not virtual:
// options are members of the host's option sets, never deleted through a
// base pointer. Used on the host's user-interface thread.
#pragma once
#include "zel/export.h"
#include "zel/platform/CString.h"

class ZEL_API MOPTDATA {
public:
    MOPTDATA() = default;
    MOPTDATA(const MOPTDATA&) = default;
    MOPTDATA& operator=(const MOPTDATA&) = default;
    ~MOPTDATA() = default;

    virtual void SetKeyWord(const zel::CString& keyword) { m_keyword = keyword; }
    virtual zel::CString GetKeyWord() { return m_keyword; }
    virtual void SetType(const zel::CString& text) { (void)text; }
    virtual zel::CString GetType() { return zel::CString(); }

protected:
    zel::CString m_keyword;
};

class ZEL_API MOPTBOOL : public MOPTDATA {
public:
    MOPTBOOL() = default;
    MOPTBOOL(const MOPTBOOL&) = default;
    MOPTBOOL& operator=(const MOPTBOOL&) = default;

    void SetType(const zel::CString& text) override;
    zel::CString GetType() override;

    void SetData(const zel::CString& keyword, int value);
    int operator=(const int& value);
    int operator==(const int& value) const { return m_value == value ? 1 : 0; }
    operator int() const { return m_value; }

private:
    int m_value = 0;
};

class ZEL_API MOPTINT : public MOPTDATA {
public:
    MOPTINT() = default;
    MOPTINT(const MOPTINT&) = default;
    MOPTINT& operator=(const MOPTINT&) = default;

    void SetType(const zel::CString& text) override;
    zel::CString GetType() override;

    void SetData(const zel::CString& keyword, int value);
    int& operator=(const int& value);
    int operator==(const int& value) const { return m_value == value ? 1 : 0; }
    operator int() const { return m_value; }

private:
    int m_value = 0;
};

class ZEL_API MOPTDOUBLE : public MOPTDATA {
public:
    MOPTDOUBLE() = default;
    MOPTDOUBLE(const MOPTDOUBLE&) = default;
    MOPTDOUBLE& operator=(const MOPTDOUBLE&) = default;

    void SetType(const zel::CString& text) override;
    zel::CString GetType() override;

    void SetData(const zel::CString& keyword, double value);
    double& operator=(const double& value);
    int operator==(const double& value) const { return m_value == value ? 1 : 0; }
    operator double() const { return m_value; }

private:
    double m_value = 0.0;
};

class ZEL_API MOPTSTRING : public MOPTDATA {
public:
    MOPTSTRING() = default;
    MOPTSTRING(const MOPTSTRING&) = default;
    MOPTSTRING& operator=(const MOPTSTRING&) = default;

    void SetType(const zel::CString& text) override;
    zel::CString GetType() override;

    void SetData(const zel::CString& keyword, const zel::CString& value);
    zel::CString& operator=(const zel::CString& value);
    int operator==(const zel::CString& value) const { return m_value == value ? 1 : 0; }
    operator zel::CString() const { return m_value; }

private:
    zel::CString m_value;
};
