// Child processes with captured console output.
//
// A program is started directly (vfork and exec), never through a shell: its
// argument text is split into arguments by the Windows command-line rules
// (SplitCommandLine), so no character of it is ever interpreted as a shell
// command. Standard output and standard error share one pipe, standard input
// reads /dev/null, and the child inherits no other descriptor.
//
// Each program leads a process group of its own (its id is the program's
// id), so a stop reaches everything it started that stayed in the group. A
// consequence: signals a terminal sends to the host's group (Ctrl-C) do not
// reach the program; the host stops it.
//
// A program does not outlive the thread that started it: when that thread
// or the whole host ends, even by SIGKILL, the kernel sends the program
// SIGKILL (a parent-death signal). Start a program from a thread that lives
// until it has waited for the program, as the process manager's workers do.
// Nor does its group outlive the host: each program has a watcher, a
// /bin/sh in the program's group that blocks every signal and kills the
// whole group when the host ends without having reaped the program,
// however it ends. It reads a pipe whose write end only the host holds
// (close-on-exec): a host that forks without exec hands its copy of that
// end to the fork, and the group then lives until the fork ends too. Once
// the program is reaped the watcher is killed and reaped with it, and
// descendants the program left behind are left alone, as at a normal end.
// Where no watcher can be started (no /bin/sh) the program runs without.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "zel/export.h"

namespace zel::platform {

// Splits an argument text the way Windows programs split their command line:
// arguments are separated by blanks and tabs; a double quote starts or ends a
// quoted part in which blanks are kept; 2n backslashes before a quote give n
// backslashes and the quote acts as above, 2n+1 give n backslashes and a
// literal quote; inside a quoted part "" gives a literal quote; other
// backslashes are literal.
ZEL_API std::vector<std::string> SplitCommandLine(const char* text);

// The inverse: quotes each argument only where needed so that
// SplitCommandLine(JoinCommandLine(args)) == args.
ZEL_API std::string JoinCommandLine(const std::vector<std::string>& args);

// Finds the program file a caller names, as a shell finds a command: a name
// with a slash is a path (relative to the current directory); a bare name is
// looked up in the directories of PATH in order (PATH unset: the system's
// default search path; an empty entry is the current directory), the first
// regular file there that may be executed winning over ones that may not. A
// bare name found in no PATH directory names a file in the current
// directory, as programs were always found before. Returns the absolute path
// of a regular file, or an empty text when there is none.
ZEL_API std::string FindProgram(const char* name);

// Applies a thread priority of the Windows scale (-15 idle ... 0 normal ...
// 15 time-critical) to the calling thread as a nice value, five nice levels
// a step from the thread's current one (0 changes nothing). Raising the
// priority needs privileges and otherwise fails; the result is then false
// and nothing changes.
ZEL_API bool SetThreadPriorityNice(int priority);

// A started program. Used by one thread at a time (the worker that owns it).
class ZEL_API ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess();  // closes the pipe; a still-running program is killed and reaped
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts the program exePath names (found by FindProgram) with the
    // arguments of argText (argv[0] is exePath as given), in workDir when it
    // is non-empty. Returns 0 or the errno value of the failure: ENOENT when
    // no program file is found or workDir does not exist, EACCES when the
    // file may not be executed, and so on (a program that cannot be
    // executed fails here, not later).
    int Start(const char* exePath, const char* argText, const char* workDir);

    // Reads up to size bytes of output, waiting at most timeoutMs.
    // Returns the byte count, 0 at the end of the output, -1 on timeout.
    long Read(char* buffer, size_t size, int timeoutMs);

    // Bytes of output that can be read now without waiting.
    long Pending() const;

    // True once the program itself has ended (its descendants may live on
    // and hold the output open). Does not reap it: until Wait or Terminate
    // reaps it, its id stays taken, so its group can still be signalled.
    bool HasEnded() const;

    // Closes the read end of the pipe.
    void CloseOutput();

    // Waits at most timeoutMs (negative: forever) for the program to end.
    // True once it ended; its exit code is then in exitCode: the status it
    // passed to exit, or 128 + the signal number when a signal ended it.
    bool Wait(int timeoutMs, uint32_t& exitCode);

    // Asks the program's process group to end (SIGTERM), waits up to
    // graceMs for the program and every other member of the group to be
    // gone, then kills what is left of the group (SIGKILL) and reaps the
    // program. Descendants that left the group (a new session or group of
    // their own) are not reached.
    void Terminate(int graceMs);

    pid_t Pid() const { return m_pid; }

private:
    // The program was reaped: ends the group's watcher.
    void Reaped();

    pid_t m_pid = -1;
    int m_out = -1;
    bool m_reaped = false;
    pid_t m_watcher = -1;  // watches the program's group for the host's end
    int m_life = -1;       // write end of the watcher's pipe, never written
};

}  // namespace zel::platform
