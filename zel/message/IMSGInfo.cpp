#include "zel/message/IMSGInfo.h"

#include "zel/platform/appprofile.h"

namespace zel::lib {

// Constant-initialised: the library registers its object from a load step.
IMSGInfo* IMSGInfo::m_pInstance = nullptr;

IMSGInfo* IMSGInfo::Instance() { return m_pInstance; }

IMSGInfo::IMSGInfo() {
    if (!m_pInstance) m_pInstance = this;
    m_arrModuleNames.emplace_back("ZEL");
}

IMSGInfo::IMSGInfo(const IMSGInfo& other)
    : m_arrModuleNames(other.m_arrModuleNames), m_nCurrentLang(other.m_nCurrentLang) {
    if (!m_pInstance) m_pInstance = this;
}

// Clearing the registration of a destroyed object keeps Instance() from
// handing out a dangling pointer (the library replaces its object when it is
// loaded again).
IMSGInfo::~IMSGInfo() {
    if (m_pInstance == this) m_pInstance = nullptr;
}

void IMSGInfo::AddFileName(CStringArray& names) {
    for (const CString& name : names) m_arrModuleNames.push_back(name);
    const int language = zel::platform::GetProfileInt("LANGUAGE", "LANGUAGE", 0);
    m_nCurrentLang = -1;
    LoadMessage(language);
}

void IMSGInfo::AddFileName(CString& name) {
    CStringArray names;
    names.Add(name);
    AddFileName(names);
}

}  // namespace zel::lib
