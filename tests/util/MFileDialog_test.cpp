/*
 * Checks that MFileDialog passes its modal run, its modeless creation and its enabling to
 * whichever backend is installed, and that with no backend a run counts as a cancel.
 * RecordingBackend keeps what each DoModal call was given and answers with a preset code and path
 * list. BackendScope installs that backend for one test and reinstalls the previous one when the
 * scope ends. The tests then check the initial folder, filter and default extension the dialog
 * passes on, and the path parts it derives from the paths the backend chose.
 */
#include "zel/util/MFileDialog.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A backend that records what it was shown and answers as told.
struct RecordingBackend : zel::IFileDialogBackend {
    // This is the code DoModal returns. Any value other than IDOK skips SetPathNames, so the
    // dialog ends up with no path.
    int answer = zel::platform::IDOK;
    zel::CStringArray chosen;
    int shown = 0;
    std::string initialDir = "<none>";
    bool openDialog = false;
    std::string filter, defExt;
    unsigned templateId = 0;
    // This starts true, so the first EnableWindow call reports that the window was not disabled
    // before.
    bool lastEnable = true;

    int DoModal(zel::CFileDialog& dialog) override {
        ++shown;
        initialDir = dialog.GetInitialDir() ? dialog.GetInitialDir() : "<none>";
        openDialog = dialog.IsOpenFileDialog();
        filter = dialog.GetFilter().str();
        defExt = dialog.GetDefExt().str();
        if (answer == zel::platform::IDOK) dialog.SetPathNames(chosen);
        return answer;
    }
    bool Create(zel::CFileDialog&, unsigned id, zel::CWnd*) override {
        templateId = id;
        return true;
    }
    bool EnableWindow(zel::CFileDialog&, bool enable) override {
        // Returns whether the window was disabled before this call. After EnableWindow(false), the
        // next EnableWindow(true) returns true.
        bool wasDisabled = !lastEnable;
        lastEnable = enable;
        return wasDisabled;
    }
};

// Installs a backend for one test and restores the previous one.
struct BackendScope {
    // SetFileDialogBackend returns the backend it replaces. The destructor reinstalls that one, so
    // one test's backend never carries into the next test.
    explicit BackendScope(zel::IFileDialogBackend* b) : previous(zel::platform::SetFileDialogBackend(b)) {}
    ~BackendScope() { zel::platform::SetFileDialogBackend(previous); }
    zel::IFileDialogBackend* previous;
};

}  // namespace

TEST(MFileDialog, WithoutABackendTheDialogIsCancelled) {
    // Installing nullptr leaves no backend, so each call below must fail instead of showing
    // anything.
    BackendScope none(nullptr);
    zel::CDocument doc("/data/models/bridge.mdl");
    MFileDialog dlg(&doc, true);
    EXPECT_EQ(dlg.DoModal(), zel::platform::IDCANCEL);
    EXPECT_TRUE(dlg.GetPathName().IsEmpty());
    EXPECT_FALSE(dlg.Create(100, nullptr));
    EXPECT_FALSE(dlg.EnableWindow(false));
}

TEST(MFileDialog, OpensInTheDocumentFolder) {
    RecordingBackend backend;
    BackendScope scope(&backend);
    struct Case {
        const char* docPath;  // nullptr: no document
        const char* initialDir;
    } cases[] = {
        {"/data/models/bridge.mdl", "/data/models/"},
        {"C:\\work\\tower.mdl", "C:\\work\\"},
        {"", "<none>"},
        {"untitled", "<none>"},
        {nullptr, "<none>"},
    };
    // Each case builds a new document and dialog, while the one backend records only the latest
    // call. "/data/models/bridge.mdl" gives "/data/models/", with the trailing separator kept. A
    // backslash path is split the same way. An empty name, a name with no folder such as
    // "untitled", or no document at all gives no initial folder.
    for (const Case& c : cases) {
        zel::CDocument doc(c.docPath ? c.docPath : "");
        MFileDialog dlg(c.docPath ? &doc : nullptr, false, "txt", nullptr, zel::platform::OFN_OVERWRITEPROMPT,
                        "Text (*.txt)|*.txt||");
        dlg.DoModal();
        EXPECT_EQ(backend.initialDir, c.initialDir) << (c.docPath ? c.docPath : "(null)");
        EXPECT_FALSE(backend.openDialog);
        EXPECT_EQ(backend.filter, "Text (*.txt)|*.txt||");
        EXPECT_EQ(backend.defExt, "txt");
    }
}

TEST(MFileDialog, HandsBackTheChosenPathInParts) {
    RecordingBackend backend;
    backend.chosen.Add("/data/out/result.tar.gz");
    backend.chosen.Add("/data/out/second.txt");
    BackendScope scope(&backend);
    zel::CDocument doc("/data/models/bridge.mdl");
    MFileDialog dlg(&doc, true, nullptr, nullptr, zel::platform::OFN_ALLOWMULTISELECT);

    ASSERT_EQ(dlg.DoModal(), zel::platform::IDOK);
    EXPECT_STREQ(dlg.GetPathName(), "/data/out/result.tar.gz");
    EXPECT_EQ(dlg.GetPathNames().GetSize(), 2);
    // Taking "/data/out/result.tar.gz": the file name is the text after the last separator. The
    // title drops only the last extension, giving "result.tar" with extension "gz". The folder
    // keeps its trailing slash.
    EXPECT_STREQ(dlg.GetFileName(), "result.tar.gz");
    EXPECT_STREQ(dlg.GetFileTitle(), "result.tar");
    EXPECT_STREQ(dlg.GetFileExt(), "gz");
    EXPECT_STREQ(dlg.GetFolderPath(), "/data/out/");
    EXPECT_TRUE(dlg.GetFlags() & zel::platform::OFN_ALLOWMULTISELECT);

    // A backend answer other than IDOK is a cancel.
    backend.answer = 0;
    // The backend now answers 0, so this second dialog must report IDCANCEL and hold no path. The
    // chosen list set above is not applied.
    MFileDialog other(&doc, true);
    EXPECT_EQ(other.DoModal(), zel::platform::IDCANCEL);
    EXPECT_TRUE(other.GetPathName().IsEmpty());

    // Modeless creation and enabling go to the backend.
    EXPECT_TRUE(dlg.Create(321, nullptr));
    EXPECT_EQ(backend.templateId, 321u);
    // The first call returns false because lastEnable started true. The second returns true
    // because the window was disabled by the first call.
    EXPECT_FALSE(dlg.EnableWindow(false));
    EXPECT_TRUE(dlg.EnableWindow(true));
}
