// The section profiler: zel::prf::MProfileMgr accumulates, per section name,
// the number of calls and the high-resolution counter ticks that scoped
// MProfiler objects report, and prints reports through a printer adaptor.
//
// Measuring is on when m_bEnableProfile is non-zero and m_bStopProfile is 0.
// m_bStopProfile starts at 1, or at 0 when the test switch "Profiling" is
// "yes" when the library loads; at unload, when measuring is not stopped,
// the full report is appended to the profile file (CProfilePrinter).
//
// Report lines: "*** Dumping Profiling Result ***", then per section
// "%s : %d, %g" with "<file>(<line>) <name>", the calls and the seconds.
// A report with no known section prints nothing.
//
// While zel::prf::MTraceRecorder records, every measured section also
// becomes an event of its trace (category "section").
//
// No locks: the manager, its switches and the start stack belong to one
// thread (the host's main thread).
#pragma once
#include <cstdint>

#include "zel/export.h"
#include "zel/platform/CString.h"
#include "zel/profile/MProfilePrinterAdaptor.h"

namespace zel::prf {

struct T_PROFILE_D {
    int id;          // 1, 2, 3 ... in order of first report; not reused until every section is cleared
    int calls;
    int64_t ticks;   // sum of counter ticks
};

class MProfileStart;

class ZEL_API MProfileMgr {
public:
    static int m_bEnableProfile;  // master switch, initially 0
    static int m_bStopProfile;    // measuring suspended while non-zero, initially 1
    static MProfileStart* m_pCurStart;
    static int m_anProfileID[4096];
    static int m_nCurIndexOfProfileID;

    static void EnableProfilingST(int flag);
    static void StartProfilingST();
    static void StopProfilingST();
    static int IsProfilingStoppedST();

    // Full report (sorted by id) or the report of the given ids; nothing for
    // a null printer or when no section is known.
    static void PrintST(MProfilePrinterAdaptor* printer);
    static void PrintST(MProfilePrinterAdaptor* printer, const int* ids, int count);
    static void ClearProfileDataST();
    static void ClearProfileDataST(const int* ids, int count);
    // Orders two records by id, ascending (qsort style: <0, 0, >0).
    static int CompareProfileDataST(const void* a, const void* b);

    // Number of known sections, and a copy of a section's record.
    static int GetSectionCountST();
    static bool GetProfileDataST(const char* name, T_PROFILE_D& out);

    MProfileMgr();
    MProfileMgr(const MProfileMgr&) = delete;
    MProfileMgr& operator=(const MProfileMgr&) = delete;
    virtual ~MProfileMgr();

protected:
    friend class MProfiler;
    static void CalledST(const char* file, int line, const char* name, int64_t ticks);
};

// Scoped measuring object: place it at the top of a section.
class ZEL_API MProfiler {
public:
    MProfiler(const char* file, int line, const char* name);
    ~MProfiler();
    MProfiler(const MProfiler&) = delete;
    MProfiler& operator=(const MProfiler&) = delete;

private:
    const char* m_name;  // null when inactive
    const char* m_file;
    int m_line;
    int64_t m_start;
};

// Scoped start: switches measuring on for a region and, when it ends, prints
// through the message window and forgets exactly the sections first seen
// inside it. Starts nest and must end in reverse order.
class ZEL_API MProfileStart {
public:
    MProfileStart();
    MProfileStart(const MProfileStart&) = delete;
    MProfileStart& operator=(const MProfileStart&) = delete;
    virtual ~MProfileStart();

    // Pushes a new section id for the live start (up to 4,096 ids in all).
    static void AddProfileST(int id);

private:
    MProfileStart* m_pPrevStart;
    int m_bSavedStop;
    int m_nCount;
};

// Prints the full report when it ends: through the given printer (deleted
// when owned), or through a temporary CProfilePrinter when there is none.
class ZEL_API CProfileReporter {
public:
    CProfileReporter() = default;
    CProfileReporter(MProfilePrinterAdaptor* printer, int owns) : m_pPrinter(printer), m_bOwns(owns) {}
    CProfileReporter(const CProfileReporter&) = delete;
    CProfileReporter& operator=(const CProfileReporter&) = delete;
    virtual ~CProfileReporter();

private:
    MProfilePrinterAdaptor* m_pPrinter = nullptr;
    int m_bOwns = 0;
};

}  // namespace zel::prf

// Measures the enclosing scope as section `name`.
#define ZEL_PROFILE_CONCAT2(a, b) a##b
#define ZEL_PROFILE_CONCAT(a, b) ZEL_PROFILE_CONCAT2(a, b)
#define ZEL_PROFILE_SECTION(name) \
    ::zel::prf::MProfiler ZEL_PROFILE_CONCAT(zel_profiler_, __LINE__)(__FILE__, __LINE__, name)
