// zel::lib::MOptionDB: the process's option database, sets by name (ordered
// by case-sensitive comparison). It does not own the sets. The first
// registration of a name stays. ReadData/WriteData hand every registered set
// to a reader/writer in name order. Used on the host's user-interface thread.
#pragma once
#include <map>

#include "zel/export.h"
#include "zel/option/MOptionData.h"

namespace zel::lib {

class ZEL_API MOptionDB {
public:
    static MOptionDB* Instance();

    MOptionDB() = default;
    MOptionDB(const MOptionDB&) = default;
    MOptionDB& operator=(const MOptionDB&) = default;
    virtual ~MOptionDB();

    virtual MOptionData* GetOptData(CString name);
    virtual void SetOptData(CString name, MOptionData* set);
    virtual void Initialize(int flag);
    virtual void ReadData(MOptionRW* rw);
    virtual void WriteData(MOptionRW* rw);

private:
    std::map<CString, MOptionData*> m_sets;
};

}  // namespace zel::lib
