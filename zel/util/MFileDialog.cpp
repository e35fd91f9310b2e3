/*
 * Works out the dialog's starting folder from the document's path through MFileCtrl, and answers
 * the parts of the chosen path by splitting GetPathName again on each call, so the four getters
 * never disagree with it.
 */
#include "zel/util/MFileDialog.h"

#include "zel/util/MFileCtrl.h"

using zel::CString;
using zel::lib::MFileCtrl;

MFileDialog::MFileDialog(zel::CDocument* pDoc, bool bOpenFileDialog, const char* lpszDefExt,
                         const char* lpszFileName, unsigned long dwFlags, const char* lpszFilter,
                         zel::CWnd* pParentWnd, unsigned long dwSize, bool bVistaStyle)
    : CFileDialog(bOpenFileDialog, lpszDefExt, lpszFileName, dwFlags, lpszFilter, pParentWnd, dwSize, bVistaStyle) {
    if (pDoc == nullptr) return;
    CString path = pDoc->GetPathName();
    if (path.IsEmpty()) return;
    // The folder keeps its final separator; a path with no separator gives an empty folder, and
    // then no starting folder is set.
    m_strInitialDir = MFileCtrl(path).GetFilePath();
    // m_initialDir keeps a pointer to this member's text, so m_strInitialDir must not change while
    // the dialog lives.
    if (!m_strInitialDir.IsEmpty()) m_initialDir = m_strInitialDir.GetString();
}

MFileDialog::~MFileDialog() = default;

// e.g. for "C:\a\name.tar.gz" this answers "name.tar.gz", GetFileExt "gz", GetFileTitle "name.tar"
// and GetFolderPath "C:\a\".
CString MFileDialog::GetFileName() const { return MFileCtrl(GetPathName()).GetFileNameExt(); }
CString MFileDialog::GetFileExt() const { return MFileCtrl(GetPathName()).GetFileExt(); }
CString MFileDialog::GetFileTitle() const { return MFileCtrl(GetPathName()).GetFileName(); }
CString MFileDialog::GetFolderPath() const { return MFileCtrl(GetPathName()).GetFilePath(); }
