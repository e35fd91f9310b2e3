// zel::MProcessMemory: a probe that reports how much the process's working
// memory (resident set size) grew while it lived. Construction records the
// current usage; destruction reads it again and writes
// "<label> : (<bytes> Byte) (<kb> Kb) (<mb> Mb)" to the message window.
// The growth is signed: memory given back shows as a negative growth.
// One thread per object.
#pragma once
#include <cstdint>

#include "zel/export.h"
#include "zel/platform/CString.h"

namespace zel {

class ZEL_API MProcessMemory {
public:
    explicit MProcessMemory(const char* label = "");
    MProcessMemory(const MProcessMemory&) = delete;
    MProcessMemory& operator=(const MProcessMemory&) = delete;
    virtual ~MProcessMemory();

    // Current resident set size of the process in bytes; 0 when the process
    // could not be opened.
    uint64_t GetMemeryUsageByte() const;
    double GetMemeryUsageKiloByte() const;  // bytes / 1,024
    double GetMemeryUsageMegaByte() const;  // bytes / 1,048,576

    int GetProcessId() const { return m_processId; }
    uint64_t GetStartUsage() const { return m_startUsage; }

private:
    CString m_label;
    int m_processId;
    int m_handle = -1;  // open /proc/<pid>/statm of the process
    uint64_t m_startUsage = 0;
    uint64_t m_endUsage = 0;
};

}  // namespace zel
