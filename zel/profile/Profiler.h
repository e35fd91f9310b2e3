// The call-stack profiler: ProfileWrite objects push a named frame on entry
// and pop it on exit; zel::lib::Profiler accumulates per name the total, own
// (total - child) and child seconds and the calls, and writes them as a
// comma-separated table (PrintResult, and at library unload).
//
// The table's file is a setting: "PROF.csv" in the current directory unless
// the environment variable ZEL_PROFILE_CSV names another file when the
// profiler is first used, or the host calls Profiler::SetOutputFile().
// Its "Percentage" column is own time / total work time (a fraction).
//
// While zel::prf::MTraceRecorder records, every frame also becomes an event
// of its trace (category "call").
//
// MSimpleProfiler writes "<name>: <seconds>" to the debug output when it ends.
//
// No locks: one thread only; pushes and pops pair in LIFO order.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "zel/export.h"
#include "zel/frame/MHashMap.h"
#include "zel/platform/CString.h"

namespace zel::lib {

inline constexpr uint32_t InitialFNV = 2166136261u;
inline constexpr uint32_t FNVMultiple = 16777619u;

// 32-bit FNV-1a of a zero-terminated text, each byte taken as a signed
// 8-bit value (sign-extended before the exclusive-or).
ZEL_API uint32_t myhash(const char* text);

namespace detail {
// Key of the profiler's record map: hashed with myhash.
struct ProfileName {
    CString text;
    bool operator==(const ProfileName& o) const { return text == o.text; }
    bool operator==(std::string_view o) const { return std::string_view(text) == o; }
};
struct ProfileNameView {
    std::string_view text;
};
inline bool operator==(const ProfileName& a, const ProfileNameView& b) { return std::string_view(a.text) == b.text; }
ZEL_API uint32_t HashKey(const ProfileName& key);
ZEL_API uint32_t HashKey(const ProfileNameView& key);
}  // namespace detail

class ZEL_API Profiler {
public:
    struct Record {
        double total;     // seconds
        double overhead;  // seconds spent in the profiler itself
        double child;     // seconds spent in nested frames
        int calls;
    };

    static Profiler* GetInstance();
    static void DestroyInstance() {}  // the profiler lives until the library unloads

    void StackPush(const char* name);
    void StackPop();  // pops the top frame; does nothing when the stack is empty
    // Writes the table and empties the records; without a file, discards them.
    void PrintResult();

    bool GetRecord(const char* name, Record& out) const;
    int GetDepth() const { return m_depth; }
    int64_t GetFrequency() const { return m_frequency; }

    static CString GetOutputFile();
    static void SetOutputFile(const char* path);

    Profiler(const Profiler&) = delete;
    Profiler& operator=(const Profiler&) = delete;
    virtual ~Profiler();

private:
    Profiler();

    struct Frame {
        // The record of the frame's name when it existed at the push (records
        // stay where they are until PrintResult); otherwise null and the name
        // is kept here, to find or create the record at the pop.
        Record* record;
        std::string name;
        int64_t start;
        int64_t linked;  // counter read after linking the frame
        double child;
        int64_t traceStart;  // monotonic start for the trace, -1 when not recording
    };
    // Records of names pushed lately, found by the address of the caller's
    // text; an entry counts only while the text there is still its copy.
    struct NameCacheEntry {
        const char* address = nullptr;
        std::string text;
        Record* record = nullptr;
    };
    static constexpr size_t kNameCacheSize = 16;

    // The counter, in nanoseconds (zel/platform/cycle_counter_internal.h).
    int64_t Now() const;
    // The record of name, or null when it has none yet.
    Record* FindRecord(const char* name);
    // Empties the records; live frames that held one keep its name instead.
    void ForgetRecords();

    int64_t m_frequency;
    uint64_t m_clockScale;  // the counter's scale, CycleScale::mult
    // Frames [0, m_depth) are live; slots beyond keep their storage for reuse
    // so that a push after warm-up allocates nothing.
    std::vector<Frame> m_frames;
    int m_depth = 0;
    zel::MHashMap<detail::ProfileName, Record> m_records{107};
    NameCacheEntry m_nameCache[kNameCacheSize];
};

// Scoped frame: pushes `name` on the single profiler, pops it when it ends.
class ZEL_API ProfileWrite {
public:
    explicit ProfileWrite(const char* name) { Profiler::GetInstance()->StackPush(name); }
    ~ProfileWrite() { Profiler::GetInstance()->StackPop(); }
    ProfileWrite(const ProfileWrite&) = delete;
    ProfileWrite& operator=(const ProfileWrite&) = delete;
};

// One elapsed-time line to the debug output when the object ends.
class ZEL_API MSimpleProfiler {
public:
    explicit MSimpleProfiler(const char* format, ...) __attribute__((format(printf, 2, 3)));
    MSimpleProfiler(const MSimpleProfiler&) = default;
    MSimpleProfiler& operator=(const MSimpleProfiler&) = default;
    virtual ~MSimpleProfiler();

private:
    CString m_name;
    int64_t m_start;  // 100-nanosecond units
};

}  // namespace zel::lib
