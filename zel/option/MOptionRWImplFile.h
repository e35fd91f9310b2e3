// zel::lib::MOptionRWImplFile: the option reader/writer over a settings file.
// Construction loads the whole file; ReadOption/WriteOption move values
// between option sets and memory; destruction writes everything back.
//
// File: "[ category ]" lines, "key = value" lines and empty lines, in CR LF
// text (LF alone is read too). On loading, lines are trimmed; empty lines and
// lines starting with ";" are skipped; "[" starts a category whose name is
// the text between the first and the last character, trimmed; any other
// line is "key = value" split at the first "=" (both trimmed), and a line
// without "=" is kept as a key with an empty value. Lines of any length load
// (nothing after a long line is lost). Entries before the first category
// line belong to the category with the empty name.
// On writing, categories and keys come out in case-sensitive order, an empty
// line after each category. The write replaces the file atomically (a
// temporary file in the same directory, flushed to disk, then renamed), so
// a crash or a full disk leaves the old file whole; failures go to the debug
// output with their reason, GetWriteError() keeps it, and the old file stays.
// A write holds the file's update lock (zel::platform::FileUpdateLock) and
// reads the file again under it: the entries this object changed, added or
// removed since it loaded the file (or last wrote it) are applied to what the
// file holds now, so several processes writing one settings file, each
// through its own object, lose none of each other's entries. After a write
// the object holds the merged categories. A file that exists but could not be read
// at construction (no permission, a directory, a socket) is never written
// over: writing answers 0, so its contents are not replaced by the options
// of this object alone.
//
// The default file is "VORNSetting.cfg" in the program directory; an empty
// path means the program directory. Paths are joined with '/'.
// One thread per object.
#pragma once
#include <cstddef>
#include <map>
#include <vector>

#include "zel/option/MOptionRW.h"

namespace zel::lib {

class ZEL_API MOptionRWImplFile : public MOptionRW {
public:
    using CategoryMap = std::map<CString, CString>;
    // The largest settings file loaded; a larger one counts as unreadable.
    static constexpr size_t kMaxFileBytes = size_t{64} << 20;

    MOptionRWImplFile();
    MOptionRWImplFile(CString path, CString name);
    MOptionRWImplFile(const MOptionRWImplFile&) = default;
    MOptionRWImplFile& operator=(const MOptionRWImplFile&) = default;
    ~MOptionRWImplFile() override;

    int ReadOption(std::vector<MOptionData*>& sets) override;
    int WriteOption(std::vector<MOptionData*>& sets) override;
    // Answers 0 and creates an empty category when it does not exist.
    int GetCategoryData(CString name, CategoryMap** out) override;

    // The full file name, and the categories as loaded or changed.
    CString GetFileName() const;
    const std::map<CString, CategoryMap>& GetCategories() const { return m_categories; }
    // Writes the categories to the file now; 1 on success.
    int Save() { return WriteData(); }
    // Whether construction found and read the file.
    bool IsLoaded() const { return m_loaded; }
    // Why it could not: 0, or an error value of zel::platform::ReadFileBytes.
    int GetLoadError() const { return m_loadError; }
    // Why the last write failed (0 after a successful one): an errno value,
    // or an error value of zel::platform::ReadFileBytes (the file could not
    // be read again under the lock); zel::platform::FileErrorText tells it.
    int GetWriteError() const { return m_writeError; }
    // Numbers (from 1) of the loaded lines that are neither a category, a
    // comment nor "key = value": kept as keys with an empty value, but
    // usually a sign that the file is no settings file.
    const std::vector<int>& GetLinesWithoutValue() const { return m_linesWithoutValue; }
    // Whether destruction writes back (on by default); a viewer that must not
    // touch the file turns it off.
    void SetWriteBackOnDestroy(bool on) { m_writeBack = on; }

private:
    void SetPathAndName(CString path, CString name);
    void LoadData();
    int WriteData();
    int Fail(int error);

    CString m_path;
    CString m_name;
    std::map<CString, CategoryMap> m_categories;
    std::map<CString, CategoryMap> m_onDisk;  // as last loaded or written
    std::vector<int> m_linesWithoutValue;
    int m_writeError = 0;
    bool m_writeBack = true;
    bool m_loaded = false;
    int m_loadError = 0;
    bool m_keepExisting = false;  // something unreadable stands at the file name
};

}  // namespace zel::lib
