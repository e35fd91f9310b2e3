#include "zel/option/MOptionRWImplFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <string_view>

#include "zel/message/msgout.h"
#include "zel/option/MOptionData.h"
#include "zel/option/settings_text.h"
#include "zel/platform/atomic_file.h"
#include "zel/platform/environment.h"
#include "zel/platform/file.h"

namespace zel::lib {

// "OptionDB: accessing a category that is not in the file", kept in code page 949.
static const char kMissingCategory[] =
    "OptionDB: \xC6\xC4\xC0\xCF\xBF\xA1 \xBE\xF8\xB4\xC2"
    " Category \xC1\xA2\xB1\xD9\xC7\xD2\xB7\xC1\xB0\xED\xC7\xD4.";

MOptionRWImplFile::MOptionRWImplFile() {
    SetPathAndName(CString(), CString("VORNSetting.cfg"));
    LoadData();
}

MOptionRWImplFile::MOptionRWImplFile(CString path, CString name) {
    SetPathAndName(path, name);
    LoadData();
}

MOptionRWImplFile::~MOptionRWImplFile() {
    if (m_writeBack) WriteData();
}

void MOptionRWImplFile::SetPathAndName(CString path, CString name) {
    m_path = path;
    m_name = name;
}

CString MOptionRWImplFile::GetFileName() const {
    CString dir = m_path.IsEmpty() ? zel::platform::GetProgramDirectory() : m_path;
    if (!dir.IsEmpty() && dir[dir.GetLength() - 1] != '/') dir += '/';
    return dir + m_name;
}

int MOptionRWImplFile::ReadOption(std::vector<MOptionData*>& sets) {
    for (MOptionData* set : sets)
        if (set) set->IOData(this, MOptionData::OPTION_READ);
    return 1;
}

int MOptionRWImplFile::WriteOption(std::vector<MOptionData*>& sets) {
    for (MOptionData* set : sets)
        if (set) set->IOData(this, MOptionData::OPTION_WRITE);
    return 1;
}

int MOptionRWImplFile::GetCategoryData(CString name, CategoryMap** out) {
    auto it = m_categories.find(name);
    if (it != m_categories.end()) {
        if (out) *out = &it->second;
        return 1;
    }
    nsMsgOutFormatD("%s", kMissingCategory);
    CategoryMap& created = m_categories[name];
    if (out) *out = &created;
    return 0;
}

namespace {

using Categories = SettingsCategories;

// Reads a settings file into categories. False, with *error set, when the
// file cannot be read or holds NUL bytes (a binary file given by mistake).
bool ReadSettings(const CString& file, Categories& out, std::vector<int>* linesWithoutValue,
                  int* error) {
    std::string bytes;
    if (!zel::platform::ReadFileBytes(file.GetString(), bytes, MOptionRWImplFile::kMaxFileBytes,
                                      error))
        return false;
    if (bytes.find('\0') != std::string::npos) {
        *error = zel::platform::kErrorNotText;
        return false;
    }
    ParseSettingsText(bytes, out, linesWithoutValue);
    return true;
}

// Applies to `now` what changed from `before` to `after`: entries added or
// given another value are set, entries removed are erased; a category that
// `after` holds is kept even without entries.
void ApplyChanges(const Categories& before, const Categories& after, Categories& now) {
    static const MOptionRWImplFile::CategoryMap kNone;
    for (const auto& [name, entries] : after) {
        auto was = before.find(name);
        const auto& old = was == before.end() ? kNone : was->second;
        auto& target = now[name];
        for (const auto& [key, value] : entries) {
            auto k = old.find(key);
            if (k == old.end() || !(k->second == value)) target[key] = value;
        }
        for (const auto& [key, value] : old)
            if (!entries.count(key)) target.erase(key);
    }
    for (const auto& [name, entries] : before) {
        if (after.count(name)) continue;
        auto it = now.find(name);
        if (it == now.end()) continue;
        for (const auto& [key, value] : entries) it->second.erase(key);
        if (it->second.empty()) now.erase(it);
    }
}

}  // namespace

void MOptionRWImplFile::LoadData() {
    const CString file = GetFileName();
    int error = 0;
    if (!ReadSettings(file, m_categories, &m_linesWithoutValue, &error)) {
        nsMsgOutFormatD("file open error : %s", file.GetString());
        m_categories.clear();
        m_linesWithoutValue.clear();
        m_loaded = false;
        m_loadError = error;
        // Only a missing file may be created; anything else that stands
        // there (unreadable, binary) is kept.
        m_keepExisting = error != ENOENT;
        return;
    }
    m_loaded = true;
    m_onDisk = m_categories;
}

int MOptionRWImplFile::Fail(int error) {
    m_writeError = error;
    nsMsgOutFormatD("file write error : %s: %s", GetFileName().GetString(),
                    zel::platform::FileErrorText(error));
    return 0;
}

int MOptionRWImplFile::WriteData() {
    const CString file = GetFileName();
    if (m_keepExisting) return Fail(m_loadError);

    // Held until the file is replaced: what other writers saved since this
    // object loaded the file is read back and kept.
    zel::platform::FileUpdateLock lock(file.GetString());
    if (!lock.IsHeld()) return Fail(lock.Error());
    Categories now;
    int error = 0;
    if (!ReadSettings(file, now, nullptr, &error) && error != ENOENT) return Fail(error);
    ApplyChanges(m_onDisk, m_categories, now);

    const std::string text = FormatSettingsText(now);

    // Replaced atomically and flushed to disk; through a link, the file it
    // leads to is replaced and the link stays.
    zel::platform::AtomicWriteOptions options;
    options.sync = true;
    options.followLinks = true;
    if (!zel::platform::WriteFileAtomic(file.GetString(), text, options, &error)) return Fail(error);
    m_writeError = 0;
    m_categories = now;
    m_onDisk = std::move(now);
    return 1;
}

}  // namespace zel::lib
