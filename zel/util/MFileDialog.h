// MFileDialog: the file dialog that opens in the folder of the current
// document. Built like zel::CFileDialog, with the document first; when the
// document is given and has a path, the dialog starts in that path's folder
// (with its final separator). The dialog itself is the host's backend
// (zel::platform::SetFileDialogBackend); without one DoModal answers IDCANCEL.
// Not copyable (the dialog refers to its own folder text). Used on the host's
// user-interface thread.
#pragma once
#include "zel/export.h"
#include "zel/platform/CDocument.h"
#include "zel/platform/CFileDialog.h"
#include "zel/platform/CString.h"

class ZEL_API MFileDialog : public zel::CFileDialog {
public:
    MFileDialog(zel::CDocument* pDoc, bool bOpenFileDialog, const char* lpszDefExt = nullptr,
                const char* lpszFileName = nullptr,
                unsigned long dwFlags = zel::platform::OFN_HIDEREADONLY | zel::platform::OFN_OVERWRITEPROMPT,
                const char* lpszFilter = nullptr, zel::CWnd* pParentWnd = nullptr, unsigned long dwSize = 0,
                bool bVistaStyle = true);
    ~MFileDialog() override;

    // The parts of the chosen path (the first one when several were chosen).
    zel::CString GetFileName() const;   // name with extension
    zel::CString GetFileExt() const;    // extension without the period
    zel::CString GetFileTitle() const;  // name without extension
    zel::CString GetFolderPath() const; // folder with its final separator

private:
    zel::CString m_strInitialDir;
};
