// zel::lib::TranslateUtil: reports catalogue lookups to the translation
// tool, a separate program that listens as the window titled
// "TranslateUtil" (zel/platform/copydata.h; `zel translate listen` is one).
// While the tool runs, each report carries the key, the default text, a
// number and the position of the catalogue file defining the key
// (zel/message/translate_request.h). Without the tool nothing is sent.
//
// A report waits for the tool's acknowledgement at most kTimeoutMs, so a hung
// tool slows the caller down but never stops it.
//
// Static-only; any thread.
#pragma once
#include "zel/export.h"
#include "zel/frame/MHashMap.h"
#include "zel/message/modules.h"
#include "zel/platform/CString.h"
#include "zel/platform/CStringArray.h"

namespace zel::lib {

class ZEL_API TranslateUtil {
public:
    // The translated message modules by position in GetMsgFileList's list.
    enum MSGPROJ {
        MSGPROJ_NONE = -1,
        MSGPROJ_MENU = 0,
        MSGPROJ_ZEL,
        MSGPROJ_FRAME,
        MSGPROJ_MODEL,
        MSGPROJ_MESH,
        MSGPROJ_LOAD,
        MSGPROJ_BOUNDARY,
        MSGPROJ_MATERIAL,
        MSGPROJ_SECTION,
        MSGPROJ_ANALYSIS,
        MSGPROJ_SOLVER,
        MSGPROJ_RESULT,
        MSGPROJ_POST,
        MSGPROJ_DESIGN,
        MSGPROJ_REPORT,
        MSGPROJ_TABLE,
        MSGPROJ_GRAPH,
        MSGPROJ_IMPORT,
        MSGPROJ_EXPORT,
        MSGPROJ_DRAWING,
        MSGPROJ_SKETCH,
        MSGPROJ_GEOMETRY,
        MSGPROJ_UNIT,
        MSGPROJ_OPTION,
        MSGPROJ_TOOL,
        MSGPROJ_VIEW,
        MSGPROJ_SELECT,
        MSGPROJ_GROUP,
        MSGPROJ_CONSTRUCTION,
        MSGPROJ_COMMON,
        MSGPROJ_COUNT
    };

    // The tool's window title.
    static constexpr const char* kWindowTitle = "TranslateUtil";
    // How long a report waits for the tool, in milliseconds.
    static constexpr int kTimeoutMs = 1000;

    TranslateUtil();
    virtual ~TranslateUtil();

    // Empties names, appends the 30 translated module names in order and
    // returns 30.
    static int GetMsgFileList(CStringArray& names);
    // The module's position in that list (exact, case-sensitive), or
    // MSGPROJ_NONE.
    static MSGPROJ GetMSGPROJbyName(CString& name);
    // True when the tool runs (as this user).
    static bool IsToolRunning();
    // Reports a lookup to the tool when it runs and returns defaultText in
    // every case. The file index is keyFileIndex's entry for key, or 0 when
    // there is no map or no entry. Key and default text are ANSI code page
    // texts. The project is not carried in the report.
    static CString SendTranslateMessage(const CString& key, const char* defaultText,
                                        MSGPROJ project, int number,
                                        const zel::MHashMap<CString, int>* keyFileIndex);
};

static_assert(TranslateUtil::MSGPROJ_COUNT == kTranslatedModuleCount);
static_assert(std::string_view(TranslatedModuleName(TranslateUtil::MSGPROJ_CONSTRUCTION)) ==
              "Construction");
static_assert(std::string_view(TranslatedModuleName(TranslateUtil::MSGPROJ_COMMON)) == "Common");

}  // namespace zel::lib
