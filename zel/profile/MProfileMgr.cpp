/*
 * Keeps the section profiler's state. Process-wide switches and the start stack are static
 * members, and three maps (record by name, name by id, description by id) live in a Tables object
 * created with the manager at library load. MProfiler reads the counter when a section starts and
 * hands the ticks to CalledST when it ends; CalledST adds them to the section's record or creates
 * one with the next id. Reports copy the records, sort them by id and print through an adaptor,
 * while MProfileStart regions push the ids first seen inside them and, when they end, print and
 * forget just those.
 */
#include "zel/profile/MProfileMgr.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "zel/frame/MHashMap.h"
#include "zel/frame/load.h"
#include "zel/platform/clock.h"
#include "zel/profile/MTraceRecorder.h"
#include "zel/util/MTestEnvMgr.h"

namespace zel::prf {

int MProfileMgr::m_bEnableProfile = 0;
int MProfileMgr::m_bStopProfile = 1;
MProfileStart* MProfileMgr::m_pCurStart = nullptr;
// Shared id stack for all nested starts; the live start owns its last m_nCount entries, below
// m_nCurIndexOfProfileID.
int MProfileMgr::m_anProfileID[4096] = {};
int MProfileMgr::m_nCurIndexOfProfileID = 0;

namespace {

struct Tables {
    zel::MHashMap<zel::CString, T_PROFILE_D> byName{997};
    zel::MHashMap<int, zel::CString> nameOfId{997};
    zel::MHashMap<int, zel::CString> descOfId{997};
    // Last id handed out. Ids are never reused until every section is
    // forgotten: after a partial clear, "count + 1" could be the id of a
    // section still known, and the two would share one description.
    int lastId = 0;
};

// The manager's tables; created with the manager at load, gone after unload.
Tables* g_tables = nullptr;
MProfileMgr* g_manager = nullptr;

// An empty record list prints nothing, not even the header line, and printing stops when
// BeforePrint returns 0. Seconds are ticks over the counter frequency: 3,000,000 ticks at a
// frequency of 1,000,000 print as 3.
void PrintRecords(MProfilePrinterAdaptor* printer, const std::vector<T_PROFILE_D>& records) {
    if (!printer || records.empty() || !g_tables) return;
    if (printer->BeforePrint() == 0) return;
    printer->PrintLine("*** Dumping Profiling Result ***");
    const double frequency = static_cast<double>(zel::platform::QueryPerformanceFrequency());
    zel::CString line, desc;
    for (const T_PROFILE_D& r : records) {
        desc.Empty();
        // A missing description leaves desc empty, since it was cleared above.
        g_tables->descOfId.Lookup(r.id, desc);
        line.Format("%s : %d, %g", desc.GetString(), r.calls, static_cast<double>(r.ticks) / frequency);
        printer->PrintLine(line);
    }
    printer->AfterPrint();
}

}  // namespace

// Outside these two steps g_tables is null, and the static functions do nothing.
ZEL_LOAD_STEP(ZEL_LOAD_PRIORITY_PROFILE_MANAGER, profile_manager) { g_manager = new MProfileMgr(); }

ZEL_UNLOAD_STEP(ZEL_LOAD_PRIORITY_PROFILE_MANAGER, profile_manager) {
    delete g_manager;
    g_manager = nullptr;
}

MProfileMgr::MProfileMgr() {
    if (!g_tables) g_tables = new Tables();
    // Only the stop switch is set here; measuring still needs a non-zero EnableProfilingST.
    if (zel::lib::MTestEnvMgr::GetTestEnvST("Profiling") == "yes") m_bStopProfile = 0;
}

MProfileMgr::~MProfileMgr() {
    // Only the load-step instance owns the tables. The final report is written before they are
    // freed, and only while measuring is not stopped.
    if (g_manager == this) {
        if (m_bStopProfile == 0) {
            CProfilePrinter file;
            PrintST(&file);
        }
        delete g_tables;
        g_tables = nullptr;
    }
}

void MProfileMgr::EnableProfilingST(int flag) { m_bEnableProfile = flag; }
void MProfileMgr::StartProfilingST() { m_bStopProfile = 0; }
void MProfileMgr::StopProfilingST() { m_bStopProfile = 1; }
int MProfileMgr::IsProfilingStoppedST() { return m_bStopProfile; }

void MProfileMgr::CalledST(const char* file, int line, const char* name, int64_t ticks) {
    if (!g_tables || !name) return;
    // The lookup is by name text alone, so one name used in two files shares one record and the
    // first file's description.
    if (T_PROFILE_D* known = g_tables->byName.PLookupAs(std::string_view(name))) {
        known->calls += 1;
        known->ticks += ticks;
        return;
    }
    // A new section gets the next id and its "file(line) name" description, and is pushed for the
    // live start so that start forgets it at its end.
    const int id = ++g_tables->lastId;
    zel::CString desc;
    desc.Format("%s(%d) %s", file ? file : "", line, name);
    g_tables->descOfId.SetAt(id, desc);
    g_tables->nameOfId.SetAt(id, zel::CString(name));
    if (m_pCurStart) MProfileStart::AddProfileST(id);
    g_tables->byName.SetAt(zel::CString(name), T_PROFILE_D{id, 1, ticks});
}

void MProfileMgr::PrintST(MProfilePrinterAdaptor* printer) {
    if (!printer || !g_tables || g_tables->byName.GetCount() == 0) return;
    std::vector<T_PROFILE_D> records;
    records.reserve(static_cast<size_t>(g_tables->byName.GetCount()));
    g_tables->byName.ForEach([&](const zel::CString&, const T_PROFILE_D& r) { records.push_back(r); });
    // Sorting by id lists sections in order of first report.
    if (records.size() >= 2)
        std::sort(records.begin(), records.end(),
                  [](const T_PROFILE_D& a, const T_PROFILE_D& b) { return CompareProfileDataST(&a, &b) < 0; });
    PrintRecords(printer, records);
}

// Ids with no name or no record are skipped, and the rest stay in the given order, unsorted.
void MProfileMgr::PrintST(MProfilePrinterAdaptor* printer, const int* ids, int count) {
    if (!printer || !g_tables || g_tables->byName.GetCount() == 0 || !ids) return;
    std::vector<T_PROFILE_D> records;
    for (int i = 0; i < count; ++i) {
        zel::CString name;
        T_PROFILE_D r;
        if (g_tables->nameOfId.Lookup(ids[i], name) && g_tables->byName.Lookup(name, r)) records.push_back(r);
    }
    PrintRecords(printer, records);
}

void MProfileMgr::ClearProfileDataST() {
    if (!g_tables) return;
    g_tables->byName.RemoveAll();
    g_tables->nameOfId.RemoveAll();
    g_tables->descOfId.RemoveAll();
    // The reset happens only here, where no section remains, so the next new section is id 1
    // again.
    g_tables->lastId = 0;
}

void MProfileMgr::ClearProfileDataST(const int* ids, int count) {
    if (!g_tables || !ids) return;
    for (int i = 0; i < count; ++i) {
        zel::CString name;
        // lastId is left as it is, so later sections never take a cleared id.
        if (g_tables->nameOfId.Lookup(ids[i], name)) g_tables->byName.RemoveKey(name);
        g_tables->nameOfId.RemoveKey(ids[i]);
        g_tables->descOfId.RemoveKey(ids[i]);
    }
}

int MProfileMgr::CompareProfileDataST(const void* a, const void* b) {
    const int ia = static_cast<const T_PROFILE_D*>(a)->id, ib = static_cast<const T_PROFILE_D*>(b)->id;
    return ia < ib ? -1 : (ia > ib ? 1 : 0);
}

int MProfileMgr::GetSectionCountST() { return g_tables ? g_tables->byName.GetCount() : 0; }

bool MProfileMgr::GetProfileDataST(const char* name, T_PROFILE_D& out) {
    if (!g_tables || !name) return false;
    const T_PROFILE_D* r = g_tables->byName.PLookupAs(std::string_view(name));
    if (!r) return false;
    out = *r;
    return true;
}

// ---- MProfiler ----

MProfiler::MProfiler(const char* file, int line, const char* name)
    : m_name(nullptr), m_file(nullptr), m_line(0), m_start(0) {
    // Both switches are read at the start only; a null m_name marks the profiler inactive for its
    // destructor.
    if (MProfileMgr::m_bEnableProfile == 0 || MProfileMgr::m_bStopProfile != 0) return;
    m_name = name;
    m_file = file;
    m_line = line;
    m_start = zel::platform::QueryPerformanceCounter();
}

MProfiler::~MProfiler() {
    // A section that ends after measuring was stopped is not recorded; the enable switch is not
    // read again.
    if (!m_name || MProfileMgr::m_bStopProfile != 0) return;
    const int64_t end = zel::platform::QueryPerformanceCounter();
    MProfileMgr::CalledST(m_file, m_line, m_name, end - m_start);
    MTraceRecorder::AddEventST(m_name, "section", m_start, end);
}

// ---- MProfileStart ----

MProfileStart::MProfileStart()
    : m_pPrevStart(MProfileMgr::m_pCurStart), m_bSavedStop(MProfileMgr::m_bStopProfile), m_nCount(0) {
    // The initializer has already saved the previous start and the stop switch, so the destructor
    // can restore both.
    MProfileMgr::StartProfilingST();
    MProfileMgr::m_pCurStart = this;
}

MProfileStart::~MProfileStart() {
    // Measuring returns to stopped only if it was stopped when the region began; otherwise it
    // stays as the region left it.
    if (m_bSavedStop != 0) MProfileMgr::m_bStopProfile = 1;
    // If an outer start pushed 3 ids and this one 2, the index is 5 and this start owns entries 3
    // and 4.
    const int* mine = MProfileMgr::m_anProfileID + (MProfileMgr::m_nCurIndexOfProfileID - m_nCount);
    CNSProfilePrinter printer;
    MProfileMgr::PrintST(&printer, mine, m_nCount);
    MProfileMgr::ClearProfileDataST(mine, m_nCount);
    // After the pop, the outer start's ids are on top again.
    MProfileMgr::m_nCurIndexOfProfileID -= m_nCount;
    MProfileMgr::m_pCurStart = m_pPrevStart;
}

void MProfileStart::AddProfileST(int id) {
    MProfileStart* live = MProfileMgr::m_pCurStart;
    // Beyond 4,096 ids a new section is neither stored nor counted, so no start prints or forgets
    // it.
    if (!live || MProfileMgr::m_nCurIndexOfProfileID >= 4096) return;
    MProfileMgr::m_anProfileID[MProfileMgr::m_nCurIndexOfProfileID++] = id;
    ++live->m_nCount;
}

// ---- CProfileReporter ----

CProfileReporter::~CProfileReporter() {
    if (m_pPrinter) {
        MProfileMgr::PrintST(m_pPrinter);
        if (m_bOwns) delete m_pPrinter;
    } else {
        CProfilePrinter file;
        MProfileMgr::PrintST(&file);
    }
}

}  // namespace zel::prf
