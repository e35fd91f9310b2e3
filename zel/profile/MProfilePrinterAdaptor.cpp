/*
 * Report printers. CProfilePrinter appends each report to the profile file, opening it in
 * BeforePrint and closing it in AfterPrint; CNSProfilePrinter sends each line to the message
 * window.
 */
#include "zel/profile/MProfilePrinterAdaptor.h"

#include <cstdlib>

#include "zel/frame/load.h"
#include "zel/message/msgout.h"

namespace zel::prf {

namespace {
zel::CString& FileName() {
    // The environment is read once, on the first call; SetFileName overwrites the stored name, and
    // a null path restores "profile.txt".
    static zel::CString name = [] {
        const char* env = std::getenv("ZEL_PROFILE_FILE");
        return zel::CString(env && *env ? env : "profile.txt");
    }();
    return name;
}
}  // namespace

MProfilePrinterAdaptor::~MProfilePrinterAdaptor() = default;

CProfilePrinter::~CProfilePrinter() {
    if (m_file) std::fclose(m_file);
}

int CProfilePrinter::BeforePrint() {
    // Closing a leftover file lets one printer serve several reports.
    if (m_file) std::fclose(m_file);
    m_file = std::fopen(FileName(), "a");
    return m_file ? 1 : 0;
}

void CProfilePrinter::PrintLine(const char* text) {
    if (m_file) std::fprintf(m_file, "%s\n", text ? text : "");
}

void CProfilePrinter::AfterPrint() {
    if (m_file) std::fclose(m_file);
    m_file = nullptr;
}

zel::CString CProfilePrinter::GetFileName() { return FileName(); }
void CProfilePrinter::SetFileName(const char* path) { FileName() = path ? path : "profile.txt"; }

void CNSProfilePrinter::PrintLine(const char* text) { nsMsgOutFormat("%s", text ? text : ""); }

}  // namespace zel::prf
