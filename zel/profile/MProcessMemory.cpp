/*
 * Measures how much the resident memory of the current process grows over an object's lifetime:
 * the constructor opens /proc/<pid>/statm and records the resident size, the destructor reads it
 * again and prints the difference.
 */
#include "zel/profile/MProcessMemory.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "zel/message/msgout.h"

namespace zel {

MProcessMemory::MProcessMemory(const char* label) : m_label(label), m_processId(static_cast<int>(getpid())) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/statm", m_processId);
    m_handle = open(path, O_RDONLY | O_CLOEXEC);
    m_startUsage = GetMemeryUsageByte();
}

MProcessMemory::~MProcessMemory() {
    m_endUsage = GetMemeryUsageByte();
    // A decrease comes out as a negative growth.
    const int64_t growth = static_cast<int64_t>(m_endUsage - m_startUsage);
    nsMsgOutFormat("%s : (%ld Byte) (%g Kb) (%g Mb)", m_label.GetString(), static_cast<long>(growth),
                   static_cast<double>(growth) / 1024.0, static_cast<double>(growth) / 1048576.0);
    if (m_handle >= 0) close(m_handle);
}

uint64_t MProcessMemory::GetMemeryUsageByte() const {
    // A statm file that failed to open reads as 0, so growth is then 0.
    if (m_handle < 0) return 0;
    char buf[128];
    ssize_t n = pread(m_handle, buf, sizeof buf - 1, 0);
    if (n <= 0) return 0;
    buf[n] = '\0';
    // statm: size resident shared text lib data dt, in pages.
    unsigned long long size = 0, resident = 0;
    if (std::sscanf(buf, "%llu %llu", &size, &resident) != 2) return 0;
    // The second field counts resident pages: 2500 pages of 4096 bytes give 10,240,000 bytes.
    return static_cast<uint64_t>(resident) * static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
}

double MProcessMemory::GetMemeryUsageKiloByte() const { return static_cast<double>(GetMemeryUsageByte()) / 1024.0; }
double MProcessMemory::GetMemeryUsageMegaByte() const {
    return static_cast<double>(GetMemeryUsageByte()) / 1048576.0;
}

}  // namespace zel
