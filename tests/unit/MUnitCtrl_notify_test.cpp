// A unit change with notification tells the document's unit listeners, then
// sends the refresh message to the thread's main window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zel/frame/globals.h"
#include "zel/notify/IUnitListener.h"
#include "zel/platform/winmsg.h"
#include "zel/unit/MUnitCtrl.h"

namespace {

using zel::lib::MUnitCtrl;

// Records the order in which listeners and the window are called. SetUp clears it, so each test
// starts from an empty log.
std::vector<std::string> g_events;

// The control compares GetDocument with its own document to decide whom to notify. OnUnitChange
// only logs the listener's name.
struct Listener : zel::lib::IUnitListener {
    Listener(const zel::CDocument* doc, const char* name) : doc(doc), name(name) {}
    const zel::CDocument* GetDocument() const override { return doc; }
    void OnUnitChange() override { g_events.push_back(name); }
    const zel::CDocument* doc;
    const char* name;
};

// Checks the message id and the fixed wParam. It keeps each lParam so the test can see which
// document the refresh refers to.
struct MainWindow : zel::CWnd {
    intptr_t SendMessage(unsigned msg, uintptr_t wParam, intptr_t lParam) override {
        EXPECT_EQ(msg, zel::lib::_globalUIUpdateMessage);
        EXPECT_EQ(wParam, 0x27190000u);
        lParams.push_back(lParam);
        g_events.push_back("window");
        return 0;
    }
    std::vector<intptr_t> lParams;
};

class UnitNotify : public ::testing::Test {
protected:
    // The window is registered as the main window before each test. TearDown resets it to null so
    // that no pointer to this fixture's window outlives the test.
    void SetUp() override {
        g_events.clear();
        zel::platform::SetMainWindow(&window);
    }
    void TearDown() override { zel::platform::SetMainWindow(nullptr); }
    MainWindow window;
    zel::CDocument doc, other;
};

}  // namespace

// Listeners a and c belong to doc and b to other, so only a and c are told, followed by exactly
// one window message. The repeated call with the same type must add nothing.
TEST_F(UnitNotify, ListenersOfTheDocumentFirstThenTheMainWindow) {
    Listener a(&doc, "a"), b(&other, "b"), c(&doc, "c");
    MUnitCtrl ctrl(&doc);
    ctrl.SetNeutralUnit(0);
    ctrl.Initialize(0);
    EXPECT_TRUE(g_events.empty());  // Initialize never notifies

    ctrl.SetUnitSystemType(3, 1);
    ctrl.SetUnitSystemType(3, 1);  // the same type again: nothing happens
    EXPECT_EQ(g_events, (std::vector<std::string>{"a", "c", "window"}));
    ASSERT_EQ(window.lParams.size(), 1u);
    // The refresh message carries the address of the control's document in lParam.
    EXPECT_EQ(window.lParams[0], reinterpret_cast<intptr_t>(&doc));

    // A listener sees the new units when it is told.
    struct Reader : zel::lib::IUnitListener {
        Reader(MUnitCtrl* c) : c(c) {}
        const zel::CDocument* GetDocument() const override { return c->GetDoc(); }
        // The callback reads the force label while it is being notified. It can only see "kN" if
        // the control stores the new units before it notifies.
        void OnUnitChange() override { c->GetUnitSystemForce(force); }
        MUnitCtrl* c;
        zel::CString force;
    } reader(&ctrl);
    g_events.clear();
    // Force index 3 is kN, and the second argument 1 asks for notification.
    ctrl.SetUnitIndexCurrent({3, 2, 0, 0, 4}, 1);
    EXPECT_EQ(reader.force, "kN");
    EXPECT_EQ(g_events, (std::vector<std::string>{"a", "c", "window"}));

    // Without notify, and for the explicit-units form, nobody hears of it.
    g_events.clear();
    // With a last argument of 0, neither form notifies, even though units change.
    ctrl.SetUnitSystemType(4, 0);
    ctrl.SetUnitSystemType(2, 0, 2, 0, 0);
    EXPECT_TRUE(g_events.empty());
    // The same explicit units with notification give one call each to a and c plus the window
    // message.
    ctrl.SetUnitSystemType(2, 0, 2, 0, 1);
    EXPECT_EQ(g_events.size(), 3u);
    // The explicit-units form leaves the stored type at 4, as set just before.
    EXPECT_EQ(ctrl.GetUnitSystemType(), 4);
}

// Without a main window, only the listener is told. A listener with a null document matches a
// control built with a null document.
TEST_F(UnitNotify, NoMainWindowStillTellsTheListeners) {
    zel::platform::SetMainWindow(nullptr);
    Listener a(nullptr, "a");
    MUnitCtrl ctrl(nullptr);
    ctrl.SetNeutralUnit(2);
    ctrl.Initialize(1);
    ctrl.SetUnitSystemType(5, 1);
    EXPECT_EQ(g_events, (std::vector<std::string>{"a"}));
}
