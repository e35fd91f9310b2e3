/*
 * Checks that each ns output function reaches exactly one slot of the registered IMSGPrinter,
 * passing along the document pointer or null and the formatted text. RecordingPrinter stores each
 * call as a Call holding slot number, document and text, and the tests compare that record against
 * a table of expected calls. Constructing a printer registers it in the static m_pInstance, and
 * the last one built wins. A copy does not register, but destroying it or the registered printer
 * clears the registration; with no printer registered, output calls do nothing. The last test
 * covers nsGetStr formatting and GErrorBox through a replaceable message box handler.
 */
#include "zel/message/msgout.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "zel/message/IMSGPrinter.h"
#include "zel/platform/msgbox.h"

namespace {

using zel::CDocument;
using zel::lib::IMSGPrinter;

// Slot numbers 1 to 9 follow the override order in RecordingPrinter; text stays empty for the
// three slots that take no text.
struct Call {
    int slot;
    CDocument* doc;
    std::string text;
};

// A printer that records which slot was called with what.
class RecordingPrinter : public IMSGPrinter {
public:
    RecordingPrinter() = default;
    // Forwards to IMSGPrinter's copy constructor, which RegistrationRules shows does not register
    // the copy.
    RecordingPrinter(const RecordingPrinter& other) : IMSGPrinter(other) {}
    ~RecordingPrinter() override = default;

    std::vector<Call> calls;

    void ActiveMessageWnd(CDocument* d) override { calls.push_back({1, d, ""}); }
    void ActiveSessionWnd(CDocument* d) override { calls.push_back({2, d, ""}); }
    void MsgClear(CDocument* d) override { calls.push_back({3, d, ""}); }
    void MsgOut(CDocument* d, const char* t) override { calls.push_back({4, d, t}); }
    void MsgOutSamePos(CDocument* d, const char* t) override { calls.push_back({5, d, t}); }
    void MsgOutError(CDocument* d, const char* t) override { calls.push_back({6, d, t}); }
    void MsgOutSamePosError(CDocument* d, const char* t) override { calls.push_back({7, d, t}); }
    void MsgOutWarning(CDocument* d, const char* t) override { calls.push_back({8, d, t}); }
    void MsgOutSamePosWarning(CDocument* d, const char* t) override { calls.push_back({9, d, t}); }
};

// Only its address matters: the cases check that this pointer, or null, reaches the printer
// unchanged.
CDocument g_doc;

struct Case {
    const char* what;
    std::function<void()> call;
    int slot;
    CDocument* doc;
    const char* text;
};

}  // namespace

TEST(MsgOut, EveryFunctionReachesItsSlot) {
    // Functions called without a document pass null, and the SampPos names reach the SamePos slots
    // 5, 7 and 9. The Format forms apply printf rules, so %05d with 42 gives 00042 and %d%% with
    // 50 gives 50%.
    const Case cases[] = {
        {"nsMsgOut doc", [] { nsMsgOut(&g_doc, "a"); }, 4, &g_doc, "a"},
        {"nsMsgOut", [] { nsMsgOut("b"); }, 4, nullptr, "b"},
        {"nsMsgOutError doc", [] { nsMsgOutError(&g_doc, "c"); }, 6, &g_doc, "c"},
        {"nsMsgOutError", [] { nsMsgOutError("d"); }, 6, nullptr, "d"},
        {"nsMsgOutWarning doc", [] { nsMsgOutWarning(&g_doc, "e"); }, 8, &g_doc, "e"},
        {"nsMsgOutWarning", [] { nsMsgOutWarning("f"); }, 8, nullptr, "f"},
        {"nsMsgOutSampPos doc", [] { nsMsgOutSampPos(&g_doc, "g"); }, 5, &g_doc, "g"},
        {"nsMsgOutSampPos", [] { nsMsgOutSampPos("h"); }, 5, nullptr, "h"},
        {"nsMsgOutSampPosError doc", [] { nsMsgOutSampPosError(&g_doc, "i"); }, 7, &g_doc, "i"},
        {"nsMsgOutSampPosError", [] { nsMsgOutSampPosError("j"); }, 7, nullptr, "j"},
        {"nsMsgOutSampPosWarning doc", [] { nsMsgOutSampPosWarning(&g_doc, "k"); }, 9, &g_doc, "k"},
        {"nsMsgOutSampPosWarning", [] { nsMsgOutSampPosWarning("l"); }, 9, nullptr, "l"},
        {"nsMsgOutFormat doc", [] { nsMsgOutFormat(&g_doc, "n=%d", 3); }, 4, &g_doc, "n=3"},
        {"nsMsgOutFormat", [] { nsMsgOutFormat("n=%d", 3); }, 4, nullptr, "n=3"},
        {"nsMsgOutFormatError doc", [] { nsMsgOutFormatError(&g_doc, "%s!", "x"); }, 6, &g_doc,
         "x!"},
        {"nsMsgOutFormatError", [] { nsMsgOutFormatError("%.2f", 1.5); }, 6, nullptr, "1.50"},
        {"nsMsgOutFormatWarning doc", [] { nsMsgOutFormatWarning(&g_doc, "%c", 'w'); }, 8, &g_doc,
         "w"},
        {"nsMsgOutFormatWarning", [] { nsMsgOutFormatWarning("%05d", 42); }, 8, nullptr, "00042"},
        {"nsMsgOutSamePosFormat doc", [] { nsMsgOutSamePosFormat(&g_doc, "%d%%", 50); }, 5, &g_doc,
         "50%"},
        {"nsMsgOutSamePosFormat", [] { nsMsgOutSamePosFormat("p%d", 1); }, 5, nullptr, "p1"},
        {"nsMsgOutSamePosFormatError doc", [] { nsMsgOutSamePosFormatError(&g_doc, "q%d", 2); }, 7,
         &g_doc, "q2"},
        {"nsMsgOutSamePosFormatError", [] { nsMsgOutSamePosFormatError("r%d", 3); }, 7, nullptr,
         "r3"},
        {"nsMsgOutSamePosFormatWarning doc", [] { nsMsgOutSamePosFormatWarning(&g_doc, "s%d", 4); },
         9, &g_doc, "s4"},
        {"nsMsgOutSamePosFormatWarning", [] { nsMsgOutSamePosFormatWarning("t%d", 5); }, 9, nullptr,
         "t5"},
        {"nsActiveMessageWnd", [] { nsActiveMessageWnd(&g_doc); }, 1, &g_doc, ""},
        {"nsActiveSessionWnd", [] { nsActiveSessionWnd(nullptr); }, 2, nullptr, ""},
        {"nsMsgClear", [] { nsMsgClear(&g_doc); }, 3, &g_doc, ""},
    };
    // Because it is constructed last, this printer is the registered one; its record is emptied
    // before each case.
    RecordingPrinter printer;
    for (const Case& c : cases) {
        printer.calls.clear();
        c.call();
        // ASSERT stops the case before calls[0] is read if a function reached no slot or more than
        // one.
        ASSERT_EQ(printer.calls.size(), 1u) << c.what;
        EXPECT_EQ(printer.calls[0].slot, c.slot) << c.what;
        EXPECT_EQ(printer.calls[0].doc, c.doc) << c.what;
        EXPECT_EQ(printer.calls[0].text, c.text) << c.what;
    }
}

TEST(MsgOut, LongFormattedTextIsNotCut) {
    RecordingPrinter printer;
    // The 5000 characters plus the two brackets arrive as 5002 characters, so the formatted text
    // is not cut.
    std::string big(5000, 'z');
    nsMsgOutFormat("[%s]", big.c_str());
    ASSERT_EQ(printer.calls.size(), 1u);
    EXPECT_EQ(printer.calls[0].text, "[" + big + "]");
}

TEST(MsgOut, DebugChannelNeverReachesThePrinter) {
    RecordingPrinter printer;
    // The D forms, with or without a document, leave the record empty.
    nsMsgOutD("a");
    nsMsgOutD(&g_doc, "b");
    nsMsgOutFormatD("%d", 1);
    nsMsgOutFormatD(&g_doc, "%d", 2);
    EXPECT_TRUE(printer.calls.empty());
}

TEST(MsgOut, RegistrationRules) {
    // The printers from earlier tests were locals, and destroying them left no registration
    // behind.
    EXPECT_EQ(IMSGPrinter::m_pInstance, nullptr);
    nsMsgOut("dropped");  // no printer: nothing happens
    nsMsgOutFormatError("dropped %d", 1);
    nsMsgClear(nullptr);

    auto* a = new RecordingPrinter;
    EXPECT_EQ(IMSGPrinter::m_pInstance, a);
    {
        RecordingPrinter copy(*a);  // a copy does not take over
        EXPECT_EQ(IMSGPrinter::m_pInstance, a);
    }
    EXPECT_EQ(IMSGPrinter::m_pInstance, nullptr) << "destroying a copy clears the registration";

    auto* b = new RecordingPrinter;  // the last constructed wins
    EXPECT_EQ(IMSGPrinter::m_pInstance, b);
    auto* c = new RecordingPrinter;
    EXPECT_EQ(IMSGPrinter::m_pInstance, c);
    nsMsgOut("to c");
    EXPECT_TRUE(b->calls.empty());
    EXPECT_EQ(c->calls.size(), 1u);

    delete c;  // b is not restored
    EXPECT_EQ(IMSGPrinter::m_pInstance, nullptr);
    nsMsgOut("dropped");
    EXPECT_TRUE(b->calls.empty());
    delete b;
    // Deleting a, which lost the registration earlier, still leaves the registration null.
    delete a;
    EXPECT_EQ(IMSGPrinter::m_pInstance, nullptr);
}

TEST(MsgOut, GetStrAndErrorBox) {
    EXPECT_EQ(nsGetStr("%s-%03d", "id", 7), "id-007");

    // The statics let the captureless handler lambda reach the test's state.
    static std::string shown;
    static unsigned shownType;
    for (int answer : {zel::platform::IDOK, zel::platform::IDCANCEL, zel::platform::IDNO}) {
        static int reply;
        reply = answer;
        auto prev =
            zel::platform::SetMessageBoxHandler([](const char* text, const char*, unsigned type) {
                shown = text;
                shownType = type;
                return reply;
            });
        // GErrorBox formats its text, shows it with MB_OK and returns 0 whether the answer is OK,
        // Cancel or No.
        EXPECT_EQ(GErrorBox("bad value %d", 9), 0) << "whatever button closes the box";
        EXPECT_EQ(shown, "bad value 9");
        EXPECT_EQ(shownType, zel::platform::MB_OK);
        // Restores the handler that was in place before this pass.
        zel::platform::SetMessageBoxHandler(prev);
    }
}
