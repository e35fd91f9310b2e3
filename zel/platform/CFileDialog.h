// zel::CFileDialog: the host's open/save file dialog. The library owns no
// window, so the dialog itself is a backend the host installs over its
// toolkit (zel::platform::SetFileDialogBackend). Without a backend a modal
// dialog answers IDCANCEL and a modeless one is not created.
//
// The dialog carries what it should show (open or save, default extension,
// initial file name, flags, filter, parent, initial folder) for the backend
// to read, and the paths the user chose, which the backend hands back with
// SetPathNames. The filter is the framework's text as given:
// "Text files (*.txt)|*.txt|All files (*.*)|*.*||".
//
// Used on the host's user-interface thread. The backend pointer itself is
// process-wide and may be set from any thread.
#pragma once
#include <cstdint>

#include "zel/export.h"
#include "zel/platform/CString.h"
#include "zel/platform/CStringArray.h"
#include "zel/platform/CWnd.h"
#include "zel/platform/msgbox.h"

namespace zel {

namespace platform {

// Dialog flags, with the values hosts ported from the framework use.
constexpr unsigned long OFN_READONLY = 0x1;
constexpr unsigned long OFN_OVERWRITEPROMPT = 0x2;
constexpr unsigned long OFN_HIDEREADONLY = 0x4;
constexpr unsigned long OFN_NOCHANGEDIR = 0x8;
constexpr unsigned long OFN_ALLOWMULTISELECT = 0x200;
constexpr unsigned long OFN_PATHMUSTEXIST = 0x800;
constexpr unsigned long OFN_FILEMUSTEXIST = 0x1000;
constexpr unsigned long OFN_CREATEPROMPT = 0x2000;

}  // namespace platform

class CFileDialog;

// The host's file dialog. Not owned by the library.
class ZEL_API IFileDialogBackend {
public:
    virtual ~IFileDialogBackend();
    // Shows dialog modally; on IDOK the chosen paths are set with
    // dialog.SetPathNames. Answers IDOK or IDCANCEL.
    virtual int DoModal(CFileDialog& dialog) = 0;
    // Creates dialog as a modeless window from a dialog template; answers
    // whether it was created.
    virtual bool Create(CFileDialog& dialog, unsigned templateId, CWnd* parent) {
        (void)dialog;
        (void)templateId;
        (void)parent;
        return false;
    }
    // Enables or disables the dialog's own window; answers whether it was
    // disabled before.
    virtual bool EnableWindow(CFileDialog& dialog, bool enable) {
        (void)dialog;
        (void)enable;
        return false;
    }
};

namespace platform {

// Installs backend (null: none) and returns the one installed before.
ZEL_API IFileDialogBackend* SetFileDialogBackend(IFileDialogBackend* backend);
ZEL_API IFileDialogBackend* GetFileDialogBackend();

}  // namespace platform

class ZEL_API CFileDialog {
public:
    // structSize is accepted for source compatibility and not used.
    explicit CFileDialog(bool openFileDialog, const char* defExt = nullptr, const char* fileName = nullptr,
                         unsigned long flags = platform::OFN_HIDEREADONLY | platform::OFN_OVERWRITEPROMPT,
                         const char* filter = nullptr, CWnd* parentWnd = nullptr, unsigned long structSize = 0,
                         bool vistaStyle = true);
    CFileDialog(const CFileDialog&) = delete;
    CFileDialog& operator=(const CFileDialog&) = delete;
    virtual ~CFileDialog();

    // Shows the dialog through the backend: IDOK or IDCANCEL.
    virtual int DoModal();
    // Creates the dialog modeless from a template id; false without a backend.
    virtual bool Create(unsigned templateId, CWnd* parentWnd);
    // Disables or re-enables the dialog's own window; answers whether it was
    // disabled before (false without a backend).
    virtual bool EnableWindow(bool enable);

    // What the dialog shows.
    bool IsOpenFileDialog() const { return m_openFileDialog; }
    const CString& GetDefExt() const { return m_defExt; }
    const CString& GetInitialFileName() const { return m_fileName; }
    unsigned long GetFlags() const { return m_flags; }
    const CString& GetFilter() const { return m_filter; }
    CWnd* GetParentWnd() const { return m_parentWnd; }
    bool IsVistaStyle() const { return m_vistaStyle; }
    // The folder the dialog opens in, or null for the backend's choice.
    const char* GetInitialDir() const { return m_initialDir; }

    // What the user chose (empty until a dialog ended with IDOK).
    CString GetPathName() const { return m_pathNames.IsEmpty() ? CString() : m_pathNames[0]; }
    const CStringArray& GetPathNames() const { return m_pathNames; }
    void SetPathNames(const CStringArray& paths) { m_pathNames = paths; }

protected:
    // Not owned: the text must live as long as the dialog.
    const char* m_initialDir = nullptr;

private:
    bool m_openFileDialog;
    CString m_defExt;
    CString m_fileName;
    unsigned long m_flags;
    CString m_filter;
    CWnd* m_parentWnd;
    bool m_vistaStyle;
    CStringArray m_pathNames;
};

}  // namespace zel
