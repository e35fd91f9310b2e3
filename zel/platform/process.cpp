#include "zel/platform/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <thread>

extern char** environ;

namespace zel::platform {

namespace {

// What the program's child does between vfork and exec, prepared by the
// parent: the child shares the parent's memory and may only make system
// calls.
struct ExecPlan {
    const char* path;
    char** argv;
    const char* workDir;  // null: the caller's
    int output;           // write end of the output pipe (close-on-exec)
    pid_t parent;
    const sigset_t* resetToDefault;
};

// Points a descriptor the child keeps at target; dup2 onto itself would keep
// the close-on-exec flag.
bool MoveFd(int fd, int target) {
    if (fd == target) return fcntl(fd, F_SETFD, 0) == 0;
    return dup2(fd, target) == target;
}

// Writes errno to the report pipe (the parent reads it as the start's
// failure) and ends the child.
[[noreturn]] void Fail(int report) {
    const int e = errno ? errno : EINVAL;
    while (write(report, &e, sizeof e) < 0 && errno == EINTR) {
    }
    _exit(127);
}

// Everything from descriptor 3 on closes at exec, the report pipe with it.
void CloseAtExecFrom3(int report) {
    if (close_range(3, UINT_MAX, CLOSE_RANGE_CLOEXEC) != 0) {
        for (int fd = 3; fd < 65536; ++fd)
            if (fd != report) close(fd);
    }
}

[[noreturn]] void ExecProgram(const void* p, int report) {
    const auto* plan = static_cast<const ExecPlan*>(p);
    // A group of its own (id = the program's id), so that a stop reaches the
    // program's descendants too.
    if (setpgid(0, 0) != 0) Fail(report);
    // Killed with the host: the thread that started it (the worker, which
    // waits for it) or the whole host ending, even by SIGKILL, ends the
    // program. A host already gone before the signal was set is caught by
    // the parent check.
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) Fail(report);
    if (getppid() != plan->parent) _exit(127);
    if (!MoveFd(plan->output, 1) || !MoveFd(plan->output, 2)) Fail(report);
    const int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (in < 0 || !MoveFd(in, 0)) Fail(report);
    CloseAtExecFrom3(report);
    if (plan->workDir && chdir(plan->workDir) != 0) Fail(report);
    // Handlers are the host's code: no signal may run one in the child. Then
    // the signals the host ignores that the program must not, and an empty
    // mask (the parent blocked everything around vfork).
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    for (int s = 1; s < NSIG; ++s) {
        struct sigaction old {};
        if (s == SIGKILL || s == SIGSTOP || sigaction(s, nullptr, &old) != 0) continue;
        if (old.sa_handler != SIG_IGN || sigismember(plan->resetToDefault, s) == 1)
            sigaction(s, &dfl, nullptr);
    }
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    execve(plan->path, plan->argv, environ);
    Fail(report);
}

// The group's watcher: /bin/sh running "read x; kill -9 0" in the program's
// process group, its standard input the read end of a pipe whose only
// write end the host holds and never writes to. However the host ends,
// even by SIGKILL, the kernel closes that end, the read returns, and the
// shell kills the whole group, itself included. While the host lives the
// read never returns; the host kills the watcher once it has reaped the
// program. It keeps every signal blocked (the parent blocked them around
// vfork and exec keeps the mask), so signals meant for the group (a stop's
// SIGTERM, a program's `kill 0`) pass it by. A shell, not a fork of the
// host: a long-lived copy of a large host would pin the host's pages as
// the host goes on writing them.
struct WatchPlan {
    pid_t group;
    int life;  // read end of the pipe (close-on-exec)
};

[[noreturn]] void ExecWatcher(const void* p, int report) {
    const auto* plan = static_cast<const WatchPlan*>(p);
    if (setpgid(0, plan->group) != 0) Fail(report);
    if (!MoveFd(plan->life, 0)) Fail(report);
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null < 0 || !MoveFd(null, 1) || !MoveFd(null, 2)) Fail(report);
    CloseAtExecFrom3(report);
    if (chdir("/") != 0) Fail(report);  // not to keep the host's directory busy
    static const char* const argv[] = {"sh", "-c", ": zel group watcher; read x; kill -9 0",
                                       nullptr};
    static const char* const envp[] = {nullptr};
    execve("/bin/sh", const_cast<char* const*>(argv), const_cast<char* const*>(envp));
    Fail(report);
}

// Starts a child that runs exec(plan, report) between vfork and its exec.
// Returns 0 with the child's id in pid, or the errno value of the failure
// (the failed child already reaped). vfork, so that a start costs no copy
// of a large host; every signal is blocked meanwhile, so none runs a host
// handler in the child (the child sets the mask it execs with).
int VforkExec(void (*exec)(const void*, int), const void* plan, pid_t& pid) {
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) return errno;
    if (report[1] < 3) {  // a host without standard descriptors: keep it clear of 0-2
        const int moved = fcntl(report[1], F_DUPFD_CLOEXEC, 3);
        if (moved >= 0) {
            close(report[1]);
            report[1] = moved;
        }
    }
    sigset_t all, before;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &before);
    pid = vfork();
    if (pid == 0) exec(plan, report[1]);
    int error = pid < 0 ? errno : 0;
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    close(report[1]);
    // The report pipe closes at the exec; before it, the child writes why
    // it could not get there.
    if (pid > 0) {
        int e = 0;
        ssize_t n;
        while ((n = read(report[0], &e, sizeof e)) < 0 && errno == EINTR) {
        }
        if (n == static_cast<ssize_t>(sizeof e)) {
            error = e;
            int status;
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }
    }
    close(report[0]);
    return error;
}

}  // namespace

std::vector<std::string> SplitCommandLine(const char* text) {
    std::vector<std::string> args;
    if (!text) return args;
    const char* p = text;
    for (;;) {
        while (*p == ' ' || *p == '\t') ++p;
        if (!*p) break;
        std::string arg;
        bool quoted = false;
        while (*p) {
            if (!quoted && (*p == ' ' || *p == '\t')) break;
            size_t slashes = 0;
            while (p[slashes] == '\\') ++slashes;
            if (p[slashes] == '"') {
                arg.append(slashes / 2, '\\');
                p += slashes;
                if (slashes % 2) {
                    arg += '"';
                    ++p;
                } else if (quoted && p[1] == '"') {
                    arg += '"';
                    p += 2;
                } else {
                    quoted = !quoted;
                    ++p;
                }
            } else if (slashes) {
                arg.append(slashes, '\\');
                p += slashes;
            } else {
                arg += *p++;
            }
        }
        args.push_back(std::move(arg));
    }
    return args;
}

std::string JoinCommandLine(const std::vector<std::string>& args) {
    std::string out;
    for (const auto& arg : args) {
        if (!out.empty()) out += ' ';
        if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos) {
            out += arg;
            continue;
        }
        out += '"';
        size_t slashes = 0;
        for (char c : arg) {
            if (c == '\\') {
                ++slashes;
                continue;
            }
            // Backslashes before a quote are doubled, and the quote escaped.
            out.append(c == '"' ? slashes * 2 + 1 : slashes, '\\');
            slashes = 0;
            out += c;
        }
        out.append(slashes * 2, '\\');  // they precede the closing quote
        out += '"';
    }
    return out;
}

namespace {

bool IsRegularFile(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string Absolute(const std::string& path) {
    if (!path.empty() && path[0] == '/') return path;
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd)) return std::string();
    return std::string(cwd) + "/" + path;
}

}  // namespace

std::string FindProgram(const char* name) {
    if (!name || !*name) return std::string();
    std::string given = name;
    if (given.find('/') != std::string::npos)
        return IsRegularFile(given) ? Absolute(given) : std::string();
    std::string search;
    if (const char* path = getenv("PATH")) {
        search = path;
    } else {
        size_t n = confstr(_CS_PATH, nullptr, 0);
        search.resize(n);
        if (n > 0) confstr(_CS_PATH, search.data(), n);
        search.resize(n > 0 ? n - 1 : 0);
    }
    std::string firstFile;  // a match that may not be executed
    for (size_t begin = 0; begin <= search.size();) {
        size_t end = search.find(':', begin);
        if (end == std::string::npos) end = search.size();
        std::string dir = search.substr(begin, end - begin);
        std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + given;
        if (IsRegularFile(candidate)) {
            if (faccessat(AT_FDCWD, candidate.c_str(), X_OK, AT_EACCESS) == 0)
                return Absolute(candidate);
            if (firstFile.empty()) firstFile = candidate;
        }
        begin = end + 1;
    }
    if (!firstFile.empty()) return Absolute(firstFile);
    return IsRegularFile(given) ? Absolute(given) : std::string();
}

bool SetThreadPriorityNice(int priority) {
    // Windows levels: idle -15, lowest -2, below normal -1, normal 0, above
    // normal 1, highest 2, time-critical 15. Each step is five nice levels
    // from the thread's current value. On Linux the nice value of
    // PRIO_PROCESS with a thread id is the thread's own.
    if (priority == 0) return true;
    id_t tid = static_cast<id_t>(gettid());
    errno = 0;
    int current = getpriority(PRIO_PROCESS, tid);
    if (current == -1 && errno != 0) return false;
    int nice = current - priority * 5;
    if (nice > 19) nice = 19;
    if (nice < -20) nice = -20;
    return setpriority(PRIO_PROCESS, tid, nice) == 0;
}

ChildProcess::~ChildProcess() {
    CloseOutput();
    if (m_pid > 0 && !m_reaped) {
        kill(-m_pid, SIGKILL);  // the unreaped program keeps its group id taken
        int status;
        while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
        }
        Reaped();
    }
}

void ChildProcess::Reaped() {
    m_reaped = true;
    // Killed before the life pipe closes, or it would kill the group. It is
    // this host's unreaped child, so its id still names it.
    if (m_watcher > 0) {
        kill(m_watcher, SIGKILL);
        int status;
        while (waitpid(m_watcher, &status, 0) < 0 && errno == EINTR) {
        }
        m_watcher = -1;
    }
    if (m_life >= 0) close(m_life);
    m_life = -1;
}

int ChildProcess::Start(const char* exePath, const char* argText, const char* workDir) {
    if (m_pid > 0 || !exePath || !*exePath) return EINVAL;
    // A relative program path names a file relative to the caller's
    // directory, also when the program runs in another working directory.
    std::string path = FindProgram(exePath);
    if (path.empty()) return ENOENT;
    std::vector<std::string> args = SplitCommandLine(argText);
    args.insert(args.begin(), exePath);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return errno;

    // Signals the host ignores or blocks must not stay so in the program.
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int sig :
         {SIGPIPE, SIGINT, SIGQUIT, SIGHUP, SIGTERM, SIGCHLD, SIGUSR1, SIGUSR2, SIGALRM, SIGXFSZ})
        sigaddset(&defaults, sig);
    const ExecPlan plan{path.c_str(), argv.data(), workDir && *workDir ? workDir : nullptr,
                        fds[1],       getpid(),    &defaults};
    pid_t pid = -1;
    const int error = VforkExec(ExecProgram, &plan, pid);
    close(fds[1]);
    if (error != 0) {
        close(fds[0]);
        return error;
    }
    m_pid = pid;
    m_out = fds[0];
    m_reaped = false;
    // The program runs: now its group's watcher, a member of the group when
    // it starts. Without one (no /bin/sh, no process to spare) the program
    // still dies with the host, only its group may not.
    int life[2];
    if (pipe2(life, O_CLOEXEC) == 0) {
        const WatchPlan watch{pid, life[0]};
        pid_t watcher = -1;
        if (VforkExec(ExecWatcher, &watch, watcher) == 0) {
            m_watcher = watcher;
            m_life = life[1];
        } else {
            close(life[1]);
        }
        close(life[0]);
    }
    return 0;
}

long ChildProcess::Read(char* buffer, size_t size, int timeoutMs) {
    if (m_out < 0) return 0;
    pollfd pfd{m_out, POLLIN, 0};
    int ready;
    do {
        ready = poll(&pfd, 1, timeoutMs);
    } while (ready < 0 && errno == EINTR);
    if (ready == 0) return -1;
    ssize_t n;
    do {
        n = read(m_out, buffer, size);
    } while (n < 0 && errno == EINTR);
    return n > 0 ? static_cast<long>(n) : 0;
}

long ChildProcess::Pending() const {
    int n = 0;
    if (m_out < 0 || ioctl(m_out, FIONREAD, &n) != 0) return 0;
    return n;
}

bool ChildProcess::HasEnded() const {
    if (m_pid <= 0 || m_reaped) return true;
    siginfo_t info{};
    if (waitid(P_PID, static_cast<id_t>(m_pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0)
        return errno != EINTR;  // ECHILD: reaped elsewhere (a host that ignores SIGCHLD)
    return info.si_pid == m_pid;
}

void ChildProcess::CloseOutput() {
    if (m_out >= 0) close(m_out);
    m_out = -1;
}

bool ChildProcess::Wait(int timeoutMs, uint32_t& exitCode) {
    if (m_pid <= 0) return false;
    auto start = std::chrono::steady_clock::now();
    for (;;) {
        int status = 0;
        pid_t r = waitpid(m_pid, &status, WNOHANG);
        if (r == m_pid) {
            if (WIFSTOPPED(status) || WIFCONTINUED(status)) continue;  // not an end
            Reaped();
            if (WIFEXITED(status))
                exitCode = static_cast<uint32_t>(WEXITSTATUS(status));
            else
                exitCode = 128u + static_cast<uint32_t>(WTERMSIG(status));
            return true;
        }
        if (r < 0 && errno != EINTR) {
            // Reaped elsewhere (a host that ignores SIGCHLD): the code is unknown.
            Reaped();
            exitCode = 0xFFFFFFFFu;
            return true;
        }
        if (timeoutMs >= 0 &&
            std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(timeoutMs))
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void ChildProcess::Terminate(int graceMs) {
    if (m_pid <= 0 || m_reaped) return;
    // The group id is the program's id. It cannot be handed to another
    // process while the program is unreaped or any member of the group
    // lives, and ids are handed out in turn, so the group signalled below
    // is ours.
    const pid_t group = m_pid;
    uint32_t code;
    kill(-group, SIGTERM);
    auto start = std::chrono::steady_clock::now();
    for (;;) {
        // Reaps the program as soon as it ended; then the group is gone
        // once no member is left.
        if (Wait(0, code) && kill(-group, 0) != 0 && errno == ESRCH) return;
        if (std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(graceMs)) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    kill(-group, SIGKILL);
    Wait(-1, code);
}

}  // namespace zel::platform
