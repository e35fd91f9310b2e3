/*
 * Implements the option database and each option set's transfer through a reader/writer. MOptionDB
 * keeps sets by name; ReadData and WriteData collect them in name order and hand the list to the
 * reader/writer, which calls IOData back on each set. IOData fetches the set's keyword → value map
 * with GetCategoryData and copies values between that map and the registered options. The base
 * reader/writer answers 0 and does nothing.
 */
#include "zel/option/MOptionData.h"

#include "zel/message/msgout.h"
#include "zel/option/MOptionDB.h"

namespace zel::lib {

// "OptionDB: accessing a category that is not in the file", kept in code page 949.
static const char kMissingCategory[] =
    "OptionDB: \xC6\xC4\xC0\xCF\xBF\xA1 \xBE\xF8\xB4\xC2"
    " Category_%s \xC1\xA2\xB1\xD9\xC7\xD2\xB7\xC1\xB0\xED\xC7\xD4.";

MOptionRW::~MOptionRW() = default;
int MOptionRW::ReadOption(std::vector<MOptionData*>&) { return 0; }
int MOptionRW::WriteOption(std::vector<MOptionData*>&) { return 0; }
int MOptionRW::GetCategoryData(CString, std::map<CString, CString>**) { return 0; }

MOptionData::~MOptionData() = default;

void MOptionData::RegOption(MOPTDATA* option) { m_options.push_back(option); }

void MOptionData::IOData(MOptionRW* rw, OPTION_IOTYPE type) {
    if (!rw) return;
    const CString name = GetName();
    std::map<CString, CString>* data = nullptr;
    // A 0 answer is reported. Reading then stops, so every option keeps its value. Writing goes on
    // when a map was still handed out (MOptionRWImplFile creates an empty category for it), so a
    // new category gets filled.
    if (rw->GetCategoryData(name, &data) == 0) {
        nsMsgOutFormatD(kMissingCategory, name.GetString());
        if (type == OPTION_READ || !data) return;
    }
    if (!data) return;
    if (type == OPTION_READ) {
        for (MOPTDATA* option : m_options) {
            auto it = data->find(option->GetKeyWord());
            if (it != data->end()) option->SetType(it->second);
        }
    } else if (type == OPTION_WRITE) {
        // Every option's keyword is set, added when missing and overwritten when present; keys in
        // the map without a matching option stay.
        for (MOPTDATA* option : m_options) (*data)[option->GetKeyWord()] = option->GetType();
    }
}

MOptionDB* MOptionDB::Instance() {
    static MOptionDB db;  // built on first use, destroyed at exit
    return &db;
}

MOptionDB::~MOptionDB() = default;

MOptionData* MOptionDB::GetOptData(CString name) {
    auto it = m_sets.find(name);
    return it == m_sets.end() ? nullptr : it->second;
}

// emplace leaves an existing entry in place, so a later set registered under a name already
// present is ignored.
void MOptionDB::SetOptData(CString name, MOptionData* set) { m_sets.emplace(name, set); }

void MOptionDB::Initialize(int) {}

void MOptionDB::ReadData(MOptionRW* rw) {
    if (!rw) return;
    std::vector<MOptionData*> sets;
    for (auto& [name, set] : m_sets) sets.push_back(set);
    rw->ReadOption(sets);
}

void MOptionDB::WriteData(MOptionRW* rw) {
    if (!rw) return;
    std::vector<MOptionData*> sets;
    for (auto& [name, set] : m_sets) sets.push_back(set);
    rw->WriteOption(sets);
}

}  // namespace zel::lib
