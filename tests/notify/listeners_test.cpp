// Listener registries: construction order, document filters, copies, and
// listeners created or destroyed by handlers while their family is broadcast.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "zel/frame/load.h"
#include "zel/notify/IDocEventListener.h"
#include "zel/notify/IDocumentListener.h"
#include "zel/notify/ILanguageListener.h"
#include "zel/notify/IProgressBar.h"
#include "zel/notify/ISketchListener.h"
#include "zel/notify/IUnitListener.h"

using zel::CDocument;
using namespace zel::lib;

namespace {

// Every handler appends to this shared log; the fixture clears it before each test, and tests
// compare it in order.
std::vector<std::string> g_log;

struct UnitL : IUnitListener {
    // GetDocument returns the document given here, and document broadcasts use it to choose which
    // listeners to call.
    UnitL(std::string n, const CDocument* d) : name(std::move(n)), doc(d) {}
    const CDocument* GetDocument() const override { return doc; }
    void OnUnitChange() override {
        g_log.push_back(name);
        if (onChange) (*onChange)();  // may destroy this listener
    }
    std::string name;
    const CDocument* doc;
    const std::function<void()>* onChange = nullptr;  // owned by the test, outlives the listener
};

struct SketchL : ISketchListener {
    SketchL(std::string n, const CDocument* d) : name(std::move(n)), doc(d) {}
    const CDocument* GetDocument() const override { return doc; }
    // The broadcast value is logged after a colon, as in "a1:7".
    void OnSketchChange(int value) override { g_log.push_back(name + ":" + std::to_string(value)); }
    std::string name;
    const CDocument* doc;
};

struct LangL : ILanguageListener {
    explicit LangL(std::string n) : name(std::move(n)) {}
    void OnLanguageChange() override { g_log.push_back(name); }
    std::string name;
};

struct DocL : IDocumentListener {
    explicit DocL(std::string n) : name(std::move(n)) {}
    void OnDocumentChange(const CDocument* doc) override {
        g_log.push_back(name + (doc ? ":doc" : ":null"));
    }
    std::string name;
};

struct EventL : IDocEventListener {
    explicit EventL(std::string n) : name(std::move(n)) {}
    void OnDocEvent(const CDocument* doc, uint64_t v1, int64_t v2) override {
        g_log.push_back(name + (doc ? ":doc:" : ":null:") + std::to_string(v1) + ":" +
                        std::to_string(v2));
    }
    std::string name;
};

using Log = std::vector<std::string>;

// Clearing in SetUp keeps entries from one test out of the next.
class Listeners : public ::testing::Test {
protected:
    void SetUp() override { g_log.clear(); }
};

}  // namespace

TEST_F(Listeners, RegistriesAreSetUpBeforeTheRestOfTheLibrary) {
    const auto& steps = zel::LoadSteps();
    // Returns steps.size() for a step that never ran, which the first check below catches.
    auto at = [&](const char* name) {
        return std::find_if(steps.begin(), steps.end(),
                            [&](const char* s) { return std::strcmp(s, name) == 0; }) -
               steps.begin();
    };
    long ui = at("uiupdate_message");
    for (const char* name : {"unit_listeners", "sketch_listeners", "language_listeners",
                             "document_listeners", "doc_event_listeners"}) {
        long pos = at(name);
        EXPECT_LT(pos, static_cast<long>(steps.size())) << name << " did not run";
        // Every registry step must come before "uiupdate_message".
        EXPECT_LT(pos, ui) << name;
    }
}

TEST_F(Listeners, DocumentFamiliesReachOnlyTheirDocumentInConstructionOrder) {
    CDocument a, b, c;
    // Constructed as a1, b1, none, a2, so the expected order a1 then a2 shows that calls follow
    // construction order.
    UnitL a1("a1", &a), b1("b1", &b), none("none", nullptr), a2("a2", &a);
    SketchL sa1("a1", &a), sb1("b1", &b), snone("none", nullptr), sa2("a2", &a);
    struct Case {
        const CDocument* doc;
        Log units, sketches;
    } cases[] = {
        {&a, {"a1", "a2"}, {"a1:7", "a2:7"}},
        {&b, {"b1"}, {"b1:7"}},
        {nullptr, {"none"}, {"none:7"}},
        {&c, {}, {}},
    };
    for (const Case& k : cases) {
        g_log.clear();
        IUnitListener::DoUnitChange(k.doc);
        EXPECT_EQ(g_log, k.units);
        g_log.clear();
        ISketchListener::DoSketchChange(k.doc, 7);
        EXPECT_EQ(g_log, k.sketches);
    }
}

TEST_F(Listeners, DocumentIndependentFamiliesReachEveryListener) {
    CDocument doc;
    LangL l1("l1"), l2("l2");
    DocL d1("d1"), d2("d2");
    EventL e1("e1"), e2("e2");
    ILanguageListener::DoLanguageChange();
    IDocumentListener::DoDocumentChange(&doc);
    // The all-ones 64-bit value must arrive unchanged, printed as 18446744073709551615, while v2
    // stays signed at -5.
    IDocEventListener::NotifyEvent(&doc, 0xFFFFFFFFFFFFFFFFull, -5);
    IDocEventListener::NotifyEvent(nullptr, 1, 2);
    EXPECT_EQ(g_log, (Log{"l1", "l2", "d1:doc", "d2:doc", "e1:doc:18446744073709551615:-5",
                          "e2:doc:18446744073709551615:-5", "e1:null:1:2", "e2:null:1:2"}));
}

// Copying a listener adds no registry entry, and destroying the copy removes nothing from the
// original's entry.
TEST_F(Listeners, CopiesAreNeverRegistered) {
    CDocument a;
    const size_t before = IUnitListener::GetListeners().size();
    UnitL original("original", &a);
    {
        UnitL copy(original);
        copy.name = "copy";
        // Only the original added an entry; only "original" is logged even though the copy has the
        // same document.
        EXPECT_EQ(IUnitListener::GetListeners().size(), before + 1);
        IUnitListener::DoUnitChange(&a);
        EXPECT_EQ(g_log, Log{"original"});
    }
    // Destroying the copy left the original's entry in place.
    g_log.clear();
    IUnitListener::DoUnitChange(&a);
    EXPECT_EQ(g_log, Log{"original"});
    EXPECT_EQ(IUnitListener::GetListeners().back(), &original);
}

TEST_F(Listeners, HandlersMayCreateAndDestroyListenersDuringABroadcast) {
    CDocument a;
    const size_t before = IUnitListener::GetListeners().size();
    auto first = std::make_unique<UnitL>("first", &a);
    auto second = std::make_unique<UnitL>("second", &a);
    auto third = std::make_unique<UnitL>("third", &a);
    std::unique_ptr<UnitL> late;
    // first destroys itself and third (before its turn) and adds a listener,
    // which the same broadcast reaches.
    const std::function<void()> killAndAdd = [&] {
        first.reset();
        third.reset();
        if (!late) late = std::make_unique<UnitL>("late", &a);
    };
    first->onChange = &killAndAdd;
    IUnitListener::DoUnitChange(&a);
    EXPECT_EQ(g_log, (Log{"first", "second", "late"}));
    const auto& reg = IUnitListener::GetListeners();
    // After the broadcast the registry holds second and late, with no empty slots left from the
    // destroyed listeners.
    EXPECT_EQ(reg.size(), before + 2);
    EXPECT_EQ(std::count(reg.begin(), reg.end(), nullptr), 0);

    // A unit handler starts a language broadcast whose handler destroys a
    // unit listener that has not had its turn: the unit broadcast skips it.
    g_log.clear();
    // The victim is destroyed from inside a nested language broadcast, yet the outer unit
    // broadcast still skips it.
    struct Relay : ILanguageListener {
        std::function<void()> act;
        void OnLanguageChange() override { act(); }
    } relay;
    UnitL trigger("trigger", nullptr);
    auto victim = std::make_unique<UnitL>("victim", nullptr);
    relay.act = [&] { victim.reset(); };
    const std::function<void()> relayOut = [] { ILanguageListener::DoLanguageChange(); };
    trigger.onChange = &relayOut;
    IUnitListener::DoUnitChange(nullptr);
    EXPECT_EQ(g_log, Log{"trigger"});
    EXPECT_EQ(std::count(reg.begin(), reg.end(), nullptr), 0);
}

namespace {

// Every method is a no-op, so only the registration done by the IProgressBar base is under test.
struct Bar : IProgressBar {
    int BeginProgress(const char*, int, int) override { return 1; }
    void EndProgress() override {}
    bool IsActive() const override { return false; }
    void SetRange(int, int) override {}
    void GetRange(int&, int&) const override {}
    int SetPos(int) override { return 0; }
    int GetPos() const override { return 0; }
    int OffsetPos(int) override { return 0; }
    int SetStep(int) override { return 0; }
    int StepIt() override { return 0; }
    void SetTitle(const char*) override {}
    void SetText(const char*) override {}
    zel::CString GetText() const override { return {}; }
    void SetPercent(double) override {}
    double GetPercent() const override { return 0; }
    void Show(bool) override {}
    bool IsVisible() const override { return false; }
    void EnableCancel(bool) override {}
    bool IsCancelled() const override { return false; }
    void ResetCancel() override {}
    void PushStage(const char*, double) override {}
    void PopStage() override {}
};

}  // namespace

// Instance starts null and tracks the newest bar: a copy does not register, destroying an older
// bar keeps the newer one, and destroying the newest leaves null here.
TEST(ProgressBar, LastConstructedIsRegisteredUntilDestroyed) {
    EXPECT_EQ(IProgressBar::Instance(), nullptr);
    auto first = std::make_unique<Bar>();
    EXPECT_EQ(IProgressBar::Instance(), first.get());
    {
        Bar copy(*first);
        EXPECT_EQ(IProgressBar::Instance(), first.get());
    }
    EXPECT_EQ(IProgressBar::Instance(), first.get());  // the copy held nothing
    auto second = std::make_unique<Bar>();
    EXPECT_EQ(IProgressBar::Instance(), second.get());
    first.reset();  // no longer registered: the newer bar stays
    EXPECT_EQ(IProgressBar::Instance(), second.get());
    second.reset();
    EXPECT_EQ(IProgressBar::Instance(), nullptr);
}
