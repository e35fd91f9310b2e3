/*
 * Times nested named frames on one thread. StackPush stores a frame with its name's record if one
 * exists. StackPop charges the frame's time, one call and the profiler's own overhead to that
 * record, and adds the time to the parent frame's child time, so own time is total minus child.
 * Records sit in a hash map keyed by name text, and a 16-slot cache keyed by the caller's text
 * address skips that lookup for repeated names. PrintResult writes the table sorted by own time,
 * then empties the records through ForgetRecords, which keeps live frames usable.
 */
#include "zel/profile/Profiler.h"

#include <algorithm>
#include <cfloat>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "zel/platform/clock.h"
#include "zel/platform/cycle_counter_internal.h"
#include "zel/platform/debug.h"
#include "zel/profile/MTraceRecorder.h"

namespace zel::lib {

uint32_t myhash(const char* text) {
    uint32_t h = InitialFNV;
    for (const signed char* p = reinterpret_cast<const signed char*>(text ? text : ""); *p; ++p) {
        // Sign extension: the byte 0xE9 is taken as -23 and mixed in as 0xFFFFFFE9.
        h ^= static_cast<uint32_t>(static_cast<int32_t>(*p));
        h *= FNVMultiple;
    }
    return h;
}

namespace detail {
// Same bytes, order and sign extension as myhash, so a ProfileNameView finds a stored ProfileName
// of equal text.
static uint32_t HashView(std::string_view s) {
    uint32_t h = InitialFNV;
    for (char c : s) {
        h ^= static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(c)));
        h *= FNVMultiple;
    }
    return h;
}
uint32_t HashKey(const ProfileName& key) { return HashView(std::string_view(key.text)); }
uint32_t HashKey(const ProfileNameView& key) { return HashView(key.text); }
}  // namespace detail

namespace {
CString& OutputFile() {
    // Read once, on the first call; SetOutputFile later overwrites the path.
    static CString path = [] {
        const char* env = std::getenv("ZEL_PROFILE_CSV");
        return CString(env && *env ? env : "PROF.csv");
    }();
    return path;
}
}  // namespace

CString Profiler::GetOutputFile() { return OutputFile(); }
void Profiler::SetOutputFile(const char* path) { OutputFile() = path ? path : "PROF.csv"; }

Profiler* Profiler::GetInstance() {
    // Built on first use, destroyed (writing its table) when the library unloads.
    static Profiler instance;
    return &instance;
}

Profiler::Profiler()
    : m_frequency(zel::platform::QueryPerformanceFrequency()), m_clockScale(zel::platform::GetCycleScale().mult) {
    m_frames.reserve(64);
}

Profiler::~Profiler() { PrintResult(); }

inline int64_t Profiler::Now() const { return zel::platform::CycleCounterNs(zel::platform::CycleScale{m_clockScale}); }

inline Profiler::Record* Profiler::FindRecord(const char* name) {
    const auto address = reinterpret_cast<uintptr_t>(name);
    static_assert(kNameCacheSize == 16, "the slot is the top 4 bits of the mixed address");
    // The address is multiplied by a fixed constant, and its top 4 bits pick the slot.
    NameCacheEntry& c = m_nameCache[(address * 0x9E3779B97F4A7C15u) >> 60];
    if (c.address == name) {
        // The caller's text may have changed since: compare it with the copy.
        size_t i = 0;
        while (i < c.text.size() && name[i] == c.text[i]) ++i;
        // A hit needs the whole copy to match and the caller's text to end there, so "ab" misses a
        // slot that holds "abc".
        if (i == c.text.size() && name[i] == '\0') return c.record;
    }
    Record* r = m_records.PLookupAs(detail::ProfileNameView{name});
    // Only names that already have a record are cached.
    if (r) {
        c.address = name;
        c.text.assign(name);
        c.record = r;
    }
    return r;
}

void Profiler::ForgetRecords() {
    // Frames that point at a record about to go take back its name, so their pop finds or
    // recreates the record by name.
    if (m_depth > 0) {
        m_records.ForEach([&](const detail::ProfileName& k, const Record& r) {
            for (int i = 0; i < m_depth; ++i) {
                Frame& f = m_frames[static_cast<size_t>(i)];
                if (f.record == &r) {
                    f.name.assign(k.text.str());
                    f.record = nullptr;
                }
            }
        });
    }
    m_records.RemoveAll();
    for (NameCacheEntry& c : m_nameCache) c = NameCacheEntry{};
}

void Profiler::StackPush(const char* name) {
    const int64_t start = Now();
    if (!name) name = "";
    if (m_depth == static_cast<int>(m_frames.size())) m_frames.emplace_back();
    Frame& f = m_frames[static_cast<size_t>(m_depth++)];
    f.record = FindRecord(name);
    f.traceStart = -1;
    // The name is copied only when the pop needs it, to create the record or to name the trace
    // event.
    if (!f.record || zel::prf::MTraceRecorder::IsRecordingST()) f.name.assign(name);
    if (zel::prf::MTraceRecorder::IsRecordingST()) f.traceStart = zel::platform::QueryPerformanceCounter();
    f.start = start;
    f.child = 0.0;
    // The pop charges linked minus start to overhead as the push's own cost.
    f.linked = Now();
}

void Profiler::StackPop() {
    const int64_t t1 = Now();
    // With a zero frequency the frame is dropped uncounted.
    if (m_depth == 0 || m_frequency == 0) {
        if (m_depth > 0) --m_depth;
        return;
    }
    Frame& f = m_frames[static_cast<size_t>(--m_depth)];
    // A frame pushed before StartST has a trace start of -1 and yields no event.
    if (f.traceStart >= 0)
        zel::prf::MTraceRecorder::AddEventST(f.name.c_str(), "call", f.traceStart,
                                             zel::platform::QueryPerformanceCounter());
    Record* r = f.record;
    if (!r) r = m_records.PLookupAs(detail::ProfileNameView{f.name});
    if (r) {
        r->calls += 1;
    } else {
        m_records.SetAt(detail::ProfileName{CString(f.name)}, Record{0.0, 0.0, 0.0, 1});
        r = m_records.PLookupAs(detail::ProfileNameView{f.name});
    }
    const int64_t t2 = Now();
    const double freq = static_cast<double>(m_frequency);
    r->child += f.child;
    // Overhead adds the push's cost (linked - start) and the pop's cost (t2 - t1); 200 and 300
    // units at a frequency of 1,000,000,000 add 0.0000005 seconds.
    r->overhead += static_cast<double>(f.linked - f.start + t2 - t1) / freq;
    const double elapsed = static_cast<double>(t2 - f.start) / freq;
    r->total += elapsed;
    if (m_depth > 0) m_frames[static_cast<size_t>(m_depth - 1)].child += elapsed;
}

bool Profiler::GetRecord(const char* name, Record& out) const {
    auto* self = const_cast<Profiler*>(this);
    const Record* r = self->m_records.PLookupAs(detail::ProfileNameView{name ? name : ""});
    if (!r) return false;
    out = *r;
    return true;
}

void Profiler::PrintResult() {
    std::FILE* f = std::fopen(OutputFile(), "w");
    if (!f) {
        ForgetRecords();
        return;
    }
    struct Row {
        const CString* name;
        Record r;
    };
    std::vector<Row> rows;
    // Starting at the smallest positive double keeps the Percentage divisor above zero; the
    // largest total becomes the total work time.
    double totalWork = DBL_MIN;
    m_records.ForEach([&](const detail::ProfileName& k, const Record& r) {
        rows.push_back(Row{&k.text, r});
        if (r.total > totalWork) totalWork = r.total;
    });
    std::fprintf(f, "Total Work Time : %12lf\n", totalWork);
    std::fprintf(f, "%12s, %12s, %12s, %12s, %12s, %12s, %12s\n", "Function Name", "Percentage",
                 "Independent Work Time", "Unit Work Time", "Calls", "Total Work Time", "Child Work Time");
    // Largest own time first; equal rows keep map order.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const Row& a, const Row& b) { return a.r.total - a.r.child > b.r.total - b.r.child; });
    for (const Row& row : rows) {
        const double own = row.r.total - row.r.child;
        std::fprintf(f, "%12s, %12lf, %12lf, %12lf, %12d, %12lf, %12lf\n", row.name->GetString(), own / totalWork, own,
                     own / row.r.calls, row.r.calls, row.r.total, row.r.child);
    }
    std::fclose(f);
    ForgetRecords();
}

// ---- MSimpleProfiler ----

static int64_t Now100ns() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    // Wall-clock time in 100-nanosecond units; 25,000,000 units print as 2.500000 seconds.
    return static_cast<int64_t>(ts.tv_sec) * 10000000 + ts.tv_nsec / 100;
}

MSimpleProfiler::MSimpleProfiler(const char* format, ...) : m_start(0) {
    va_list args;
    va_start(args, format);
    m_name.FormatV(format ? format : "", args);
    va_end(args);
    m_start = Now100ns();
}

MSimpleProfiler::~MSimpleProfiler() {
    CString line;
    line.Format("%s: %f", m_name.GetString(), static_cast<double>(Now100ns() - m_start) / 1e7);
    zel::platform::OutputDebugString(line);
}

}  // namespace zel::lib
