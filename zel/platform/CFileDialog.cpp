/*
 * Routes the file dialog's work to a process-wide backend held in an atomic pointer, so a host may
 * install or swap it from any thread. Each call loads the pointer once and uses that value
 * throughout. With no backend installed, DoModal answers IDCANCEL and Create and EnableWindow
 * answer false.
 */
#include "zel/platform/CFileDialog.h"

#include <atomic>

namespace zel {

namespace {

constinit std::atomic<IFileDialogBackend*> g_backend{nullptr};

}  // namespace

IFileDialogBackend::~IFileDialogBackend() = default;

namespace platform {

// exchange swaps in the new backend and returns the previous one in one atomic step, so concurrent
// installers each get back a different predecessor.
IFileDialogBackend* SetFileDialogBackend(IFileDialogBackend* backend) { return g_backend.exchange(backend); }
IFileDialogBackend* GetFileDialogBackend() { return g_backend.load(); }

}  // namespace platform

CFileDialog::CFileDialog(bool openFileDialog, const char* defExt, const char* fileName, unsigned long flags,
                         const char* filter, CWnd* parentWnd, unsigned long structSize, bool vistaStyle)
    : m_openFileDialog(openFileDialog),
      m_defExt(defExt),
      m_fileName(fileName),
      m_flags(flags),
      m_filter(filter),
      m_parentWnd(parentWnd),
      m_vistaStyle(vistaStyle) {
    (void)structSize;
}

CFileDialog::~CFileDialog() = default;

int CFileDialog::DoModal() {
    // Cleared first so that paths from an earlier run never survive into this one, even when no
    // backend is installed.
    m_pathNames.RemoveAll();
    IFileDialogBackend* backend = platform::GetFileDialogBackend();
    if (backend == nullptr) return platform::IDCANCEL;
    if (backend->DoModal(*this) == platform::IDOK) return platform::IDOK;
    m_pathNames.RemoveAll();  // a cancelled dialog chose nothing
    return platform::IDCANCEL;
}

bool CFileDialog::Create(unsigned templateId, CWnd* parentWnd) {
    IFileDialogBackend* backend = platform::GetFileDialogBackend();
    return backend != nullptr && backend->Create(*this, templateId, parentWnd);
}

bool CFileDialog::EnableWindow(bool enable) {
    IFileDialogBackend* backend = platform::GetFileDialogBackend();
    return backend != nullptr && backend->EnableWindow(*this, enable);
}

}  // namespace zel
