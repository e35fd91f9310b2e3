// Subjects and observers: attachment rules, detaching during a pass, late
// arrivals, nested passes and the goodbyes of destruction.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "zel/notify/MObserver.h"
#include "zel/notify/MSubject.h"

using namespace zel::lib;

namespace {

// Shared trace that both wrappers append to; SetUp clears it before each test, so every expected
// log below starts from an empty list.
std::vector<std::string> g_log;
using Log = std::vector<std::string>;

// Logs each attach and detach request under its name before forwarding it to the core. With refuse
// set, AttachObserver answers 0 without reaching the core, which lets the tests check that an
// observer keeps only the subjects that accepted it.
struct Subject : ISubject {
    explicit Subject(std::string n) : name(std::move(n)) {}
    int AttachObserver(IObserver* o) override {
        g_log.push_back("attach:" + name);
        return refuse ? 0 : core.AttachObserver(o);
    }
    int DetachObserver(IObserver* o) override {
        g_log.push_back("detach:" + name);
        return core.DetachObserver(o);
    }
    std::string name;
    bool refuse = false;
    // Declared last, so among the members it is destroyed first, while name and refuse still exist
    // for any calls its destructor's notifications make back into this wrapper.
    MSubject core{this};
};

struct Observer : IObserver {
    explicit Observer(std::string n) : name(std::move(n)) {}
    // Log lines read "name:code:v1:v2", for example "a:3:4:-5". On kSubjectDestroyed the observer
    // first drops the dying subject from its links, so destroying the observer later calls nothing
    // on it; the test hook runs only after the line is logged.
    void OnNotify(ISubject* s, unsigned int code, uint64_t v1, int64_t v2) override {
        g_log.push_back(name + ":" + std::to_string(code) + ":" + std::to_string(v1) + ":" +
                        std::to_string(v2));
        if (code == kSubjectDestroyed) links.OnDestroySubject(s);
        if (onNotify) onNotify(code);
    }
    std::string name;
    // Records the subjects this observer attached to; destroying the Observer destroys it, and
    // that detaches the observer from each recorded subject.
    MObserver links{this};
    std::function<void(unsigned)> onNotify;
};

class SubjectObserver : public ::testing::Test {
protected:
    void SetUp() override { g_log.clear(); }
};

}  // namespace

// The same observer attached twice holds two entries and is called once per entry, in attach
// order. A null observer is refused with 0. One detach removes only the earliest entry of a,
// leaving {b, a}, and a third detach answers 0.
TEST_F(SubjectObserver, AttachingTwiceNotifiesTwiceAndOneDetachRemovesTheFirst) {
    Observer a("a"), b("b");
    MSubject s(nullptr);
    EXPECT_EQ(s.AttachObserver(&a), 1);
    EXPECT_EQ(s.AttachObserver(&b), 1);
    EXPECT_EQ(s.AttachObserver(&a), 1);
    EXPECT_EQ(s.AttachObserver(nullptr), 0);
    EXPECT_EQ(s.Notify(3, 4, -5), 1);
    EXPECT_EQ(g_log, (Log{"a:3:4:-5", "b:3:4:-5", "a:3:4:-5"}));
    EXPECT_EQ(s.DetachObserver(&a), 1);
    EXPECT_EQ(s.GetObservers(), (std::vector<IObserver*>{&b, &a}));
    EXPECT_EQ(s.DetachObserver(&a), 1);
    EXPECT_EQ(s.DetachObserver(&a), 0);
    EXPECT_EQ(s.GetObservers(), (std::vector<IObserver*>{&b}));
}

// Each row: what the first observer does in its handler, who is called in
// that pass, and the list afterwards.
TEST_F(SubjectObserver, ChangesDuringAPass) {
    struct Case {
        const char* name;
        std::function<void(MSubject&, Observer&, Observer&, Observer&, Observer&)> act;
        Log calls;
        std::vector<std::string> after;
    } cases[] = {
        {"detaches itself",
         [](MSubject& s, Observer& a, Observer&, Observer&, Observer&) { s.DetachObserver(&a); },
         {"a", "b", "c"},
         {"b", "c"}},
        {"detaches one not yet called",
         [](MSubject& s, Observer&, Observer&, Observer& c, Observer&) { s.DetachObserver(&c); },
         {"a", "b"},
         {"a", "b"}},
        {"attaches a late one, kept for the next pass",
         [](MSubject& s, Observer&, Observer&, Observer&, Observer& d) { s.AttachObserver(&d); },
         {"a", "b", "c"},
         {"a", "b", "c", "d"}},
        {"attaches a late one and detaches it again",
         [](MSubject& s, Observer&, Observer&, Observer&, Observer& d) {
             s.AttachObserver(&d);
             s.DetachObserver(&d);
         },
         {"a", "b", "c"},
         {"a", "b", "c"}},
    };
    // Every case builds fresh observers and a fresh subject, so one row's changes never reach the
    // next.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Declared first so that it outlives the subject, whose destructor
        // still calls a's handler.
        bool once = false;
        // d starts detached; only the rows whose action attaches it ever put it in the list.
        Observer a("a"), b("b"), c("c"), d("d");
        MSubject s(nullptr);
        for (Observer* o : {&a, &b, &c}) s.AttachObserver(o);
        // The flag lets the action run in the first pass only. The subject's destructor calls a's
        // handler again with code 1, and a second detach or attach must not happen then.
        a.onNotify = [&](unsigned) {
            if (!once) k.act(s, a, b, c, d);
            once = true;
        };
        g_log.clear();
        s.Notify(9, 0, 0);
        Log calls;
        // Keeps only the first character, the observer's name, so rows compare who was called and
        // in which order.
        for (const std::string& line : g_log) calls.push_back(line.substr(0, 1));
        EXPECT_EQ(calls, k.calls);
        // Whatever the handler changed, the subject has left its notifying state once Notify
        // returns.
        EXPECT_FALSE(s.IsNotifying());
        std::vector<std::string> after;
        for (IObserver* o : s.GetObservers()) after.push_back(static_cast<Observer*>(o)->name);
        EXPECT_EQ(after, k.after);
    }
}

// a's handler starts an inner pass with code 6, in which b detaches itself. The outer pass with
// code 5 must then skip b, so the log holds no "b:5:0:0".
TEST_F(SubjectObserver, NestedPassesKeepDetachedObserversOutOfTheOuterPass) {
    Observer a("a"), b("b");
    MSubject s(nullptr);
    s.AttachObserver(&a);
    s.AttachObserver(&b);
    a.onNotify = [&](unsigned code) {
        if (code == 5) s.Notify(6, 0, 0);
    };
    b.onNotify = [&](unsigned code) {
        if (code == 6) s.DetachObserver(&b);
    };
    s.Notify(5, 0, 0);
    EXPECT_EQ(g_log, (Log{"a:5:0:0", "a:6:0:0", "b:6:0:0"}));
    EXPECT_EQ(s.GetObservers(), (std::vector<IObserver*>{&a}));
    EXPECT_FALSE(s.IsNotifying());
}

// The first attach to s answers 1; a second answers 0 without calling s again, as the single
// "attach:s" shows. The refusing subject is called but not recorded, and a null subject never
// reaches any subject's AttachObserver.
TEST_F(SubjectObserver, ObserverAttachesOnceAndOnlyWhenAccepted) {
    Subject s("s"), refusing("r");
    refusing.refuse = true;
    Observer o("o");
    EXPECT_EQ(o.links.AttachToSubject(&s), 1);
    EXPECT_EQ(o.links.AttachToSubject(&s), 0);
    EXPECT_EQ(o.links.AttachToSubject(&refusing), 0);
    EXPECT_EQ(o.links.AttachToSubject(nullptr), 0);
    EXPECT_EQ(g_log, (Log{"attach:s", "attach:r"}));
    EXPECT_EQ(o.links.GetSubjects(), (std::vector<ISubject*>{&s}));
    EXPECT_EQ(s.core.GetObservers(), (std::vector<IObserver*>{&o}));

    g_log.clear();
    // OnDestroySubject and DetachFromSubject for a subject that was never recorded answer 0 and
    // call nothing on it.
    EXPECT_EQ(o.links.OnDestroySubject(&refusing), 0);
    EXPECT_EQ(o.links.DetachFromSubject(&refusing), 0);
    EXPECT_EQ(o.links.DetachFromSubject(&s), 1);
    EXPECT_EQ(o.links.DetachFromSubject(&s), 0);
    EXPECT_EQ(g_log, Log{"detach:s"});
    EXPECT_TRUE(o.links.GetSubjects().empty());
    EXPECT_TRUE(s.core.GetObservers().empty());
}

TEST_F(SubjectObserver, DestroyingAnObserverDetachesItFromEverySubject) {
    Subject s1("1"), s2("2"), s3("3");
    auto o = std::make_unique<Observer>("o");
    for (Subject* s : {&s1, &s2, &s3}) ASSERT_EQ(o->links.AttachToSubject(s), 1);
    g_log.clear();
    // Destroying the observer detaches it from each subject in the order it attached: 1, 2, then
    // 3.
    o.reset();
    EXPECT_EQ(g_log, (Log{"detach:1", "detach:2", "detach:3"}));
    for (Subject* s : {&s1, &s2, &s3}) EXPECT_TRUE(s->core.GetObservers().empty());
}

// Leaving the block destroys s; each attached observer gets code 1 with both values 0, in attach
// order.
TEST_F(SubjectObserver, DestroyingASubjectSaysGoodbyeWithCodeOne) {
    Observer a("a"), b("b");
    {
        Subject s("s");
        a.links.AttachToSubject(&s);
        b.links.AttachToSubject(&s);
        g_log.clear();
    }
    EXPECT_EQ(g_log, (Log{"a:1:0:0", "b:1:0:0"}));
    // Both dropped the subject on code 1, so their own destruction calls nothing.
    EXPECT_TRUE(a.links.GetSubjects().empty());
    EXPECT_TRUE(b.links.GetSubjects().empty());
}
