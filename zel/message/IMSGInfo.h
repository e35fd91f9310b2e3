// zel::lib::IMSGInfo: the language the host speaks and the message modules
// whose catalogue files hold its texts. The library creates one
// (CMSGInfoImpl) when it is loaded; hosts reach it through Instance() to
// switch the language (LoadMessage) or add their own modules (AddFileName).
//
// Registration: the first message-info object constructed becomes Instance();
// later ones leave it alone; destroying the registered object clears it.
//
// Not synchronised: use it on the host's user-interface thread.
#pragma once
#include <vector>

#include "zel/export.h"
#include "zel/platform/CString.h"
#include "zel/platform/CStringArray.h"

namespace zel::lib {

class ZEL_API IMSGInfo {
public:
    // The registered message-info object, or null.
    static IMSGInfo* Instance();

    IMSGInfo();
    IMSGInfo(const IMSGInfo& other);
    IMSGInfo& operator=(const IMSGInfo&) = default;
    virtual ~IMSGInfo();

    // Slots, in this order after the destructor.
    // Loads the catalogue of the language (see CMSGInfoImpl).
    virtual void LoadMessage(int language) = 0;
    // The program directory with a trailing '/'.
    virtual CString GetProgramPath() = 0;
    // The language loaded, as given to LoadMessage; -1 before any.
    virtual int GetCurrentLang() = 0;
    // Appends the module names (duplicates too) and reloads the whole
    // catalogue in the language of the application profile's LANGUAGE
    // section, entry LANGUAGE (0 when missing), even if it is the current one.
    virtual void AddFileName(CStringArray& names);
    virtual void AddFileName(CString& name);

    // The module names in loading order.
    const std::vector<CString>& GetModuleNames() const { return m_arrModuleNames; }

protected:
    std::vector<CString> m_arrModuleNames;
    int m_nCurrentLang = -1;

private:
    static IMSGInfo* m_pInstance;
};

}  // namespace zel::lib
