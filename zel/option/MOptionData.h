// zel::lib::MOptionData: an option set. A derived set holds its options as
// members, registers each with RegOption (in the order they are moved) and
// names its category with GetName(). The set does not own its options.
// Used on the host's user-interface thread.
#pragma once
#include <vector>

#include "zel/export.h"
#include "zel/option/MOPTDATA.h"
#include "zel/option/MOptionRW.h"

namespace zel::lib {

class ZEL_API MOptionData {
public:
    enum OPTION_IOTYPE { OPTION_READ = 0, OPTION_WRITE = 1 };

    MOptionData() = default;
    MOptionData(const MOptionData&) = default;
    MOptionData& operator=(const MOptionData&) = default;
    virtual ~MOptionData();

    // Sets up the options (keywords and defaults); the library never calls it.
    virtual void InitOption() = 0;
    // The category name under which the set is stored.
    virtual CString GetName() const = 0;
    virtual void RegOption(MOPTDATA* option);
    // Reads (0) the options from the reader/writer's category, or writes (1)
    // them into it; a category the reader/writer lacks is reported to the
    // debug output, and on reading every option then keeps its value.
    virtual void IOData(MOptionRW* rw, OPTION_IOTYPE type);

    const std::vector<MOPTDATA*>& GetOptions() const { return m_options; }

protected:
    std::vector<MOPTDATA*> m_options;
};

}  // namespace zel::lib
