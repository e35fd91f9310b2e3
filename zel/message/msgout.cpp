/*
 * Free functions that turn each call into one operation on the registered IMSGPrinter, reached
 * through a pointer-to-member slot. The plain overloads pass the text as it is. The formatted ones
 * first build it with CString::FormatV, so the formatting is paid even when no printer listens.
 * The window-control functions forward the document alone. The *D functions and nsGetStr never
 * reach the printer, and GErrorBox shows a platform message box instead.
 */
#include "zel/message/msgout.h"

#include <cerrno>
#include <cstdarg>

#include "zel/message/IMSGPrinter.h"
#include "zel/platform/msgbox.h"

using zel::CDocument;
using zel::CString;
using zel::lib::IMSGPrinter;

namespace {

using TextSlot = void (IMSGPrinter::*)(CDocument*, const char*);
using WindowSlot = void (IMSGPrinter::*)(CDocument*);

// Reads IMSGPrinter::m_pInstance once per call; when it is null the text is dropped and nothing
// else happens.
void Forward(TextSlot slot, CDocument* doc, const CString& text) {
    if (IMSGPrinter* p = IMSGPrinter::m_pInstance) (p->*slot)(doc, text.GetString());
}

// Takes an already started va_list so that each variadic wrapper can own its va_start/va_end pair;
// the list is used by FormatV only once.
void ForwardV(TextSlot slot, CDocument* doc, const char* format, va_list args) {
    CString text;
    text.FormatV(format, args);
    Forward(slot, doc, text);
}

// Same null check as the text form, for slots that take only the document.
void Forward(WindowSlot slot, CDocument* doc) {
    if (IMSGPrinter* p = IMSGPrinter::m_pInstance) (p->*slot)(doc);
}

}  // namespace

// Plain text: one pair of overloads per slot.
#define ZEL_PLAIN(name, slot)                                                           \
    void name(CDocument* doc, CString text) { Forward(&IMSGPrinter::slot, doc, text); } \
    void name(CString text) { Forward(&IMSGPrinter::slot, nullptr, text); }

// Each line expands to a document overload and a no-document overload that passes nullptr for the
// document.
ZEL_PLAIN(nsMsgOut, MsgOut)
ZEL_PLAIN(nsMsgOutError, MsgOutError)
ZEL_PLAIN(nsMsgOutWarning, MsgOutWarning)
ZEL_PLAIN(nsMsgOutSampPos, MsgOutSamePos)
ZEL_PLAIN(nsMsgOutSampPosError, MsgOutSamePosError)
ZEL_PLAIN(nsMsgOutSampPosWarning, MsgOutSamePosWarning)
#undef ZEL_PLAIN

// Formatted text: one pair of overloads per slot.
#define ZEL_FORMATTED(name, slot)                            \
    void name(CDocument* doc, const char* format, ...) {     \
        va_list args;                                        \
        va_start(args, format);                              \
        ForwardV(&IMSGPrinter::slot, doc, format, args);     \
        va_end(args);                                        \
    }                                                        \
    void name(const char* format, ...) {                     \
        va_list args;                                        \
        va_start(args, format);                              \
        ForwardV(&IMSGPrinter::slot, nullptr, format, args); \
        va_end(args);                                        \
    }

ZEL_FORMATTED(nsMsgOutFormat, MsgOut)
ZEL_FORMATTED(nsMsgOutFormatError, MsgOutError)
ZEL_FORMATTED(nsMsgOutFormatWarning, MsgOutWarning)
ZEL_FORMATTED(nsMsgOutSamePosFormat, MsgOutSamePos)
ZEL_FORMATTED(nsMsgOutSamePosFormatError, MsgOutSamePosError)
ZEL_FORMATTED(nsMsgOutSamePosFormatWarning, MsgOutSamePosWarning)
#undef ZEL_FORMATTED

void nsMsgClear(CDocument* doc) { Forward(&IMSGPrinter::MsgClear, doc); }
// Both window calls forward the document as given, null included.
void nsActiveMessageWnd(CDocument* doc) { Forward(&IMSGPrinter::ActiveMessageWnd, doc); }
void nsActiveSessionWnd(CDocument* doc) { Forward(&IMSGPrinter::ActiveSessionWnd, doc); }

// The debug channel ignores its arguments, so no formatting or printer call is made.
void nsMsgOutD(CDocument*, CString) {}
void nsMsgOutD(CString) {}
void nsMsgOutFormatD(CDocument*, const char*, ...) {}
void nsMsgOutFormatD(const char*, ...) {}

// Only formats and returns the text; no printer is involved.
CString nsGetStr(const char* format, ...) {
    CString text;
    va_list args;
    va_start(args, format);
    text.FormatV(format, args);
    va_end(args);
    return text;
}

// The text is formatted before the box opens.
int GErrorBox(const char* format, ...) {
    CString text;
    va_list args;
    va_start(args, format);
    text.FormatV(format, args);
    va_end(args);
    // The caption is the application's name, as the framework's boxes show it.
    zel::platform::MessageBox(text.GetString(), program_invocation_short_name,
                              zel::platform::MB_OK);
    // The answer is 0 whatever the box returns.
    return 0;
}
