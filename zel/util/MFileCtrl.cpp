#include "zel/util/MFileCtrl.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

namespace zel::lib {

namespace {

bool IsSep(char c) { return c == '\\' || c == '/'; }
bool IsDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

size_t LastSep(const std::string& s) { return s.find_last_of("\\/"); }

char FirstSep(const std::string& a, const std::string& b) {
    size_t i = a.find_first_of("\\/");
    if (i != std::string::npos) return a[i];
    i = b.find_first_of("\\/");
    return i != std::string::npos ? b[i] : '/';
}

// The folder of a base file as a directory text: up to, not including, its
// last separator; the root itself when that separator is the first character;
// the whole text when there is none.
std::string BaseFolder(const std::string& baseFile) {
    size_t i = LastSep(baseFile);
    if (i == std::string::npos) return baseFile;
    return baseFile.substr(0, i == 0 ? 1 : i);
}

bool IsAbsolute(const std::string& s) {
    return (!s.empty() && IsSep(s[0])) || (s.size() >= 2 && IsDriveLetter(s[0]) && s[1] == ':');
}

// A path as root + components, read from the text alone.
struct PathParts {
    std::string drive;  // "X:" or empty
    int rootSeps = 0;   // separators that open the path: 0, 1, or 2 (a network path)
    std::vector<std::string> parts;
    bool trailingSep = false;

    bool Rooted() const { return !drive.empty() || rootSeps > 0; }
    // Roots compare with the separators' spelling ignored; a drive is its own root.
    bool SameRoot(const PathParts& o) const {
        if (!drive.empty() || !o.drive.empty()) return drive == o.drive;
        return rootSeps == o.rootSeps;
    }
};

PathParts Split(const std::string& s) {
    PathParts p;
    size_t i = 0;
    if (s.size() >= 2 && IsDriveLetter(s[0]) && s[1] == ':') {
        p.drive = s.substr(0, 2);
        i = 2;
    }
    while (i < s.size() && IsSep(s[i]) && p.rootSeps < 2) ++p.rootSeps, ++i;
    size_t start = i;
    for (; i <= s.size(); ++i) {
        if (i == s.size() || IsSep(s[i])) {
            if (i > start) p.parts.push_back(s.substr(start, i - start));
            start = i + 1;
        }
    }
    p.trailingSep = !s.empty() && IsSep(s.back()) && !p.parts.empty();
    return p;
}

// Drops "." and resolves ".."; false when ".." climbs above an unrooted start.
bool Canonicalise(PathParts& p) {
    std::vector<std::string> out;
    for (std::string& part : p.parts) {
        if (part == ".") continue;
        if (part == "..") {
            if (!out.empty()) {
                out.pop_back();
                continue;
            }
            if (p.Rooted()) continue;  // the root's parent is the root
            return false;
        }
        out.push_back(std::move(part));
    }
    p.parts = std::move(out);
    if (p.parts.empty()) p.trailingSep = false;
    return true;
}

std::string Join(const PathParts& p, char sep) {
    std::string s = p.drive;
    s.append(static_cast<size_t>(p.rootSeps), sep);
    for (size_t i = 0; i < p.parts.size(); ++i) {
        if (i > 0) s += sep;
        s += p.parts[i];
    }
    if (p.trailingSep) s += sep;
    return s;
}

// The path as the system reads it: every backslash a folder separator.
std::string NativePath(const char* path) {
    std::string s = path ? path : "";
    for (char& c : s)
        if (c == '\\') c = '/';
    return s;
}

bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

CString Abbreviate(const MFileCtrl& f, const std::function<bool(const CString&)>& fits) {
    CString full = f.GetFilePathNameExt();
    if (fits(full)) return full;
    CString folder = f.GetFilePath();
    CString nameExt = f.GetFileNameExt();
    std::vector<int> seps;
    for (int i = 0; i < folder.GetLength(); ++i)
        if (IsSep(folder[i])) seps.push_back(i);
    if (seps.size() >= 2) {
        CString head = folder.Left(seps[0] + 1) + "...";
        for (size_t i = 1; i < seps.size(); ++i) {
            CString candidate = head + folder.Mid(seps[i]) + nameExt;
            if (fits(candidate)) return candidate;
        }
    }
    return nameExt;
}

}  // namespace

MFileCtrl::~MFileCtrl() = default;

void MFileCtrl::SetFilePathNameExt(const char* path) {
    m_path.Empty();
    m_name.Empty();
    m_ext.Empty();
    std::string s = path ? path : "";
    size_t sep = LastSep(s);
    std::string file = s;
    if (sep != std::string::npos) {
        m_path = CString(s.substr(0, sep + 1));
        file = s.substr(sep + 1);
    }
    size_t dot = file.rfind('.');
    if (dot == std::string::npos) {
        m_name = CString(file);
    } else {
        m_name = CString(file.substr(0, dot));
        m_ext = CString(file.substr(dot + 1));
    }
}

CString MFileCtrl::GetFileNameExt() const { return m_ext.IsEmpty() ? m_name : m_name + "." + m_ext; }

CString MFileCtrl::GetFilePathNameExt() const { return m_path + GetFileNameExt(); }

bool MFileCtrl::FileExists() const {
    struct stat st;
    return ::stat(NativePath(GetFilePathNameExt()).c_str(), &st) == 0;
}

bool MFileCtrl::GetFileStatus(CFileStatus& status) const {
    return platform::GetFileStatus(NativePath(GetFilePathNameExt()).c_str(), status);
}

CString MFileCtrl::GetAbbPathNameExt(int maxChars) const {
    return Abbreviate(*this, [maxChars](const CString& text) { return text.GetLength() <= maxChars; });
}

CString MFileCtrl::GetAbbPathNameExt(const CDC& dc, const CRect& rect) const {
    const int width = rect.Width();
    return Abbreviate(*this, [&dc, width](const CString& text) {
        CSize extent = dc.GetTextExtent(text);
        dc.LPtoDP(extent);
        return extent.cx <= width;
    });
}

int MFileCtrl::GetAbsoluteToRelativePath(const char* baseFile, const char* targetPath, CString& out) {
    if (baseFile == nullptr || targetPath == nullptr) return 0;
    std::string baseText = BaseFolder(baseFile);
    std::string targetText = targetPath;
    PathParts base = Split(baseText);
    PathParts target = Split(targetText);
    if (!Canonicalise(base) || !Canonicalise(target) || !base.SameRoot(target)) return 0;

    size_t common = 0;
    while (common < base.parts.size() && common < target.parts.size() &&
           base.parts[common] == target.parts[common])
        ++common;
    if (!base.Rooted() && common == 0) return 0;  // nothing to be relative to

    PathParts rel;
    rel.trailingSep = target.trailingSep;
    for (size_t i = common; i < base.parts.size(); ++i) rel.parts.push_back("..");
    if (rel.parts.empty()) rel.parts.push_back(".");
    for (size_t i = common; i < target.parts.size(); ++i) rel.parts.push_back(target.parts[i]);
    out = CString(Join(rel, FirstSep(baseText, targetText)));
    return 1;
}

int MFileCtrl::GetRelativeToAbsolutePath(const char* baseFile, const char* relPath, CString& out) {
    if (baseFile == nullptr || relPath == nullptr) return 0;
    std::string rel = relPath;
    if (IsAbsolute(rel)) {
        out = CString(rel);
        return 1;
    }
    std::string base = baseFile;
    std::string combined = rel;
    char sep = FirstSep(base, rel);
    if (!base.empty()) {
        size_t i = LastSep(base);
        combined = (i == std::string::npos ? base : base.substr(0, i)) + sep + rel;
    }
    PathParts p = Split(combined);
    if (!Canonicalise(p)) return 0;
    out = CString(Join(p, sep));
    return 1;
}

CString MFileCtrl::GetValidFileName(const char* name) {
    CString result(name);
    for (int i = 0; i < result.GetLength(); ++i) {
        switch (result[i]) {
            case '/': case '*': case '\\': case '?': case '"': case '<': case '>': case '|':
                result.SetAt(i, ' ');
                break;
            default:
                break;
        }
    }
    return result;
}

int MFileCtrl::IsReadOnlyFile(const char* path) {
    if (path == nullptr) return 0;
    CFileStatus status;
    if (!platform::GetFileStatus(NativePath(path).c_str(), status)) return 0;
    return (status.m_attribute & CFileStatus::readOnly) ? 1 : 0;
}

int MFileCtrl::MakeDirectory(const char* folder) {
    std::string dir = NativePath(folder);
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    struct stat st;
    if (!dir.empty() && ::stat(dir.c_str(), &st) != 0) ::mkdir(dir.c_str(), 0777);
    return 1;
}

int MFileCtrl::CopyFileA(const char* source, const char* target) {
    if (source == nullptr || target == nullptr) return 0;
    // Opened without blocking, so a FIFO without a writer cannot hold the
    // copy up; only a regular file is copied (a FIFO, device or socket could
    // deliver bytes without end).
    int in = ::open(NativePath(source).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (in < 0) return 0;
    struct stat inSt;
    if (::fstat(in, &inSt) != 0 || !S_ISREG(inSt.st_mode)) {
        ::close(in);
        return 0;
    }
    // Opened without truncation first, so that copying a file onto itself
    // cannot empty it; without blocking, so a FIFO without a reader is
    // refused at once rather than waited for. Only a regular file is written.
    int outFd = ::open(NativePath(target).c_str(),
                       O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0666);
    if (outFd < 0) {
        ::close(in);
        return 0;
    }
    struct stat outSt;
    bool ok = ::fstat(outFd, &outSt) == 0 && S_ISREG(outSt.st_mode) &&
              !(outSt.st_dev == inSt.st_dev && outSt.st_ino == inSt.st_ino) &&
              ::ftruncate(outFd, 0) == 0;
    // The copy holds the bytes the source had when it was opened: a source
    // that grows while it is copied (a log being written) does not keep the
    // copy going.
    auto left = static_cast<unsigned long long>(inSt.st_size);
    static constexpr size_t kBlock = 64 * 1024;
    std::vector<char> buffer(ok ? kBlock : 0);
    while (ok && left > 0) {
        const size_t want = left < kBlock ? static_cast<size_t>(left) : kBlock;
        ssize_t n = ::read(in, buffer.data(), want);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        left -= static_cast<unsigned long long>(n);
        ok = WriteAll(outFd, buffer.data(), static_cast<size_t>(n));
    }
    ::close(in);
    if (::close(outFd) != 0) ok = false;
    return ok ? 1 : 0;
}

}  // namespace zel::lib
