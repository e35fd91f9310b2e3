// zel::lib::MFileCtrl: a file path split into folder, name and extension;
// rebuilding, shortening for display, absolute/relative conversion, file-name
// cleaning and a few file-system chores.
//
// Paths are 8-bit texts. Both '\' and '/' separate folders, so paths written
// with backslashes and native paths split alike:
//   folder    = everything up to and including the last separator ("" if none)
//   name      = the rest up to, not including, its last period
//   extension = the text after that period ("" when there is none)
// e.g. "C:\a\name.tar.gz" -> "C:\a\", "name.tar", "gz".
//
// File-system operations (FileExists, GetFileStatus, IsReadOnlyFile,
// MakeDirectory, CopyFileA) read every '\' as '/' before asking the system,
// so "work\out\" names the directory work/out. A file name containing a
// backslash can therefore not be reached through this class.
//
// Relative and absolute paths are worked out from the texts alone (no shell,
// no globbing, no symbolic-link resolution):
//   - a path is absolute when it begins with a separator or a drive ("X:");
//   - canonical form drops "." components and empty ones (doubled
//     separators), resolves ".." against the preceding component, keeps a
//     rooted path at its root ("C:\..\x" is "C:\x", "/../x" is "/x") and fails
//     when ".." climbs above the start of an unrooted path;
//   - components compare exactly (case-sensitive, as Linux file names are);
//   - results use the first separator found in the base text, else the one
//     in the other text, else '/'.
//
// Value class; any thread may use its own objects.
#pragma once
#include "zel/export.h"
#include "zel/platform/CDC.h"
#include "zel/platform/CFileStatus.h"
#include "zel/platform/CString.h"

namespace zel::lib {

class ZEL_API MFileCtrl {
public:
    MFileCtrl() = default;
    explicit MFileCtrl(const char* path) { SetFilePathNameExt(path); }
    MFileCtrl(const MFileCtrl&) = default;
    MFileCtrl& operator=(const MFileCtrl&) = default;
    virtual ~MFileCtrl();

    // Replaces the three parts by those of path (null is the empty path).
    void SetFilePathNameExt(const char* path);

    CString GetFilePath() const { return m_path; }  // folder, with its final separator
    CString GetFileName() const { return m_name; }  // name without extension
    CString GetFileExt() const { return m_ext; }    // extension without the period
    CString GetFilePathName() const { return m_path + m_name; }
    CString GetFileNameExt() const;      // name + "." + extension (no period without one)
    CString GetFilePathNameExt() const;  // folder + GetFileNameExt()

    // Whether the file system reports a status for the full path.
    bool FileExists() const;
    // Fills status for the full path; false (status unchanged) when there is none.
    bool GetFileStatus(CFileStatus& status) const;

    // The full path shortened to at most maxChars characters: the first
    // folder, "...", then as many trailing folders as fit, then the name;
    // the name with extension alone when nothing shorter fits.
    CString GetAbbPathNameExt(int maxChars) const;
    // The same, fitting the text's extent in dc (in device units) into the
    // width of rect.
    CString GetAbbPathNameExt(const CDC& dc, const CRect& rect) const;

    // The path of targetPath (a file) relative to the folder of baseFile
    // (baseFile up to its last separator; the whole text when it has none),
    // e.g. "..\r\x.txt" or ".\x.txt". 1 and out set on success; 0, out
    // unchanged, when the two share no root or leading folder.
    static int GetAbsoluteToRelativePath(const char* baseFile, const char* targetPath, CString& out);
    // relPath resolved against the folder of baseFile and canonicalised; an
    // absolute relPath is returned as it is. 1 and out set on success; 0, out
    // unchanged, when the result cannot be canonicalised.
    static int GetRelativeToAbsolutePath(const char* baseFile, const char* relPath, CString& out);
    // name with each of / * \ ? " < > | replaced by a blank (':' stays).
    static CString GetValidFileName(const char* name);
    // 1 when path has no write permission bit for anyone; 0 for a null path,
    // a path without status or a writable file.
    static int IsReadOnlyFile(const char* path);
    // Creates folder (one level) when nothing exists under that name yet. A
    // final separator is allowed. Always answers 1.
    static int MakeDirectory(const char* folder);
    // Copies source to target byte for byte (created or truncated, in
    // blocks): the bytes the source holds when it is opened. Only regular
    // files are copied: a FIFO, device or socket as source or target is
    // refused at once, without waiting for it. 1 on success; 0 when either
    // cannot be opened or is not a regular file (a directory, a FIFO, a
    // device), both name the same file (which is left untouched), or a read
    // or write fails.
    static int CopyFileA(const char* source, const char* target);

private:
    CString m_path;
    CString m_name;
    CString m_ext;
};

}  // namespace zel::lib
