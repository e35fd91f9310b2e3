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

void MOptionRWImplFile::LoadData() {
    const CString file = GetFileName();
    std::string bytes;
    int error = 0;
    if (!zel::platform::ReadFileBytes(file.GetString(), bytes, kMaxFileBytes, &error)) {
        nsMsgOutFormatD("file open error : %s", file.GetString());
        m_loaded = false;
        m_loadError = error;
        // Only a missing file may be created; anything else that stands
        // there is kept.
        m_keepExisting = error != ENOENT;
        return;
    }
    // NUL bytes: a binary file given by mistake, not loaded and never written over.
    if (bytes.find('\0') != std::string::npos) {
        nsMsgOutFormatD("file open error : %s", file.GetString());
        m_loaded = false;
        m_loadError = zel::platform::kErrorNotText;
        m_keepExisting = true;
        return;
    }
    m_loaded = true;
    ParseSettingsText(bytes, m_categories);
}

int MOptionRWImplFile::WriteData() {
    const CString file = GetFileName();
    if (m_keepExisting) {
        nsMsgOutFormatD("file write error : %s", file.GetString());
        return 0;
    }
    const std::string text = FormatSettingsText(m_categories);

    // Replaced atomically and flushed to disk; through a link, the file it
    // leads to is replaced and the link stays.
    zel::platform::AtomicWriteOptions options;
    options.sync = true;
    options.followLinks = true;
    if (!zel::platform::WriteFileAtomic(file.GetString(), text, options)) {
        nsMsgOutFormatD("file write error : %s", file.GetString());
        return 0;
    }
    return 1;
}

}  // namespace zel::lib
