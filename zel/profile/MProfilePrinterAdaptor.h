// Printers of profiling reports. A report calls BeforePrint() (non-zero to go
// on), PrintLine() for each line, then AfterPrint().
//
// CProfilePrinter appends the lines to the profile text file. Its name is a
// setting: "profile.txt" in the current directory unless the environment
// variable ZEL_PROFILE_FILE names another file when the library loads, or
// the host calls CProfilePrinter::SetFileName().
// CNSProfilePrinter writes each line to the message window (nsMsgOutFormat).
// Printers belong to the thread that uses them.
#pragma once
#include <cstdio>

#include "zel/export.h"
#include "zel/platform/CString.h"

namespace zel::prf {

class ZEL_API MProfilePrinterAdaptor {
public:
    virtual ~MProfilePrinterAdaptor();
    virtual int BeforePrint() { return 1; }
    virtual void PrintLine(const char* text) = 0;
    virtual void AfterPrint() {}
};

class ZEL_API CProfilePrinter : public MProfilePrinterAdaptor {
public:
    CProfilePrinter() = default;
    CProfilePrinter(const CProfilePrinter&) = delete;
    CProfilePrinter& operator=(const CProfilePrinter&) = delete;
    ~CProfilePrinter() override;
    // Opens the profile file for appending; 0 when it cannot be opened.
    int BeforePrint() override;
    void PrintLine(const char* text) override;  // "%s\n" while the file is open
    void AfterPrint() override;                 // closes the file

    static CString GetFileName();
    static void SetFileName(const char* path);

private:
    std::FILE* m_file = nullptr;
};

class ZEL_API CNSProfilePrinter : public MProfilePrinterAdaptor {
public:
    void PrintLine(const char* text) override;
};

}  // namespace zel::prf
