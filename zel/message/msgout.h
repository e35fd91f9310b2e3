// Message window output: free functions that any code, in the library or in
// the host, calls to write to the registered message printer
// (zel::lib::IMSGPrinter). Each forwards to one printer operation; with no
// printer registered the output is dropped silently. The overloads without a
// document pass a null document.
//
// The plain same-position functions are spelled "SampPos", the formatted ones
// "SamePos": both spellings are part of the exported interface.
//
// The *D functions are the library's debug channel: they take the arguments
// of nsMsgOut / nsMsgOutFormat and show nothing (no formatting, no printer).
//
// Called on the thread that produces the message; see IMSGPrinter for the
// threading of the printer itself.
#pragma once
#include "zel/export.h"
#include "zel/platform/CDocument.h"
#include "zel/platform/CString.h"

#define ZEL_PRINTF(fmt, first) __attribute__((format(printf, fmt, first)))

// Plain text.
ZEL_API void nsMsgOut(zel::CDocument* doc, zel::CString text);
ZEL_API void nsMsgOut(zel::CString text);
ZEL_API void nsMsgOutError(zel::CDocument* doc, zel::CString text);
ZEL_API void nsMsgOutError(zel::CString text);
ZEL_API void nsMsgOutWarning(zel::CDocument* doc, zel::CString text);
ZEL_API void nsMsgOutWarning(zel::CString text);
ZEL_API void nsMsgOutSampPos(zel::CDocument* doc, zel::CString text);
ZEL_API void nsMsgOutSampPos(zel::CString text);
ZEL_API void nsMsgOutSampPosError(zel::CDocument* doc, zel::CString text);
ZEL_API void nsMsgOutSampPosError(zel::CString text);
ZEL_API void nsMsgOutSampPosWarning(zel::CDocument* doc, zel::CString text);
ZEL_API void nsMsgOutSampPosWarning(zel::CString text);

// printf-style formatted text; the text is formatted even when no printer
// listens, and has no length limit.
ZEL_API void nsMsgOutFormat(zel::CDocument* doc, const char* format, ...) ZEL_PRINTF(2, 3);
ZEL_API void nsMsgOutFormat(const char* format, ...) ZEL_PRINTF(1, 2);
ZEL_API void nsMsgOutFormatError(zel::CDocument* doc, const char* format, ...) ZEL_PRINTF(2, 3);
ZEL_API void nsMsgOutFormatError(const char* format, ...) ZEL_PRINTF(1, 2);
ZEL_API void nsMsgOutFormatWarning(zel::CDocument* doc, const char* format, ...) ZEL_PRINTF(2, 3);
ZEL_API void nsMsgOutFormatWarning(const char* format, ...) ZEL_PRINTF(1, 2);
ZEL_API void nsMsgOutSamePosFormat(zel::CDocument* doc, const char* format, ...) ZEL_PRINTF(2, 3);
ZEL_API void nsMsgOutSamePosFormat(const char* format, ...) ZEL_PRINTF(1, 2);
ZEL_API void nsMsgOutSamePosFormatError(zel::CDocument* doc, const char* format, ...)
    ZEL_PRINTF(2, 3);
ZEL_API void nsMsgOutSamePosFormatError(const char* format, ...) ZEL_PRINTF(1, 2);
ZEL_API void nsMsgOutSamePosFormatWarning(zel::CDocument* doc, const char* format, ...)
    ZEL_PRINTF(2, 3);
ZEL_API void nsMsgOutSamePosFormatWarning(const char* format, ...) ZEL_PRINTF(1, 2);

// Window control.
ZEL_API void nsMsgClear(zel::CDocument* doc);
ZEL_API void nsActiveMessageWnd(zel::CDocument* doc);
ZEL_API void nsActiveSessionWnd(zel::CDocument* doc);

// Debug channel: shows nothing.
ZEL_API void nsMsgOutD(zel::CDocument* doc, zel::CString text);
ZEL_API void nsMsgOutD(zel::CString text);
ZEL_API void nsMsgOutFormatD(zel::CDocument* doc, const char* format, ...) ZEL_PRINTF(2, 3);
ZEL_API void nsMsgOutFormatD(const char* format, ...) ZEL_PRINTF(1, 2);

// The printf-style formatted text.
ZEL_API zel::CString nsGetStr(const char* format, ...) ZEL_PRINTF(1, 2);

// Formats the text, shows it in a modal message box with only an OK button
// (zel::platform::MessageBox), waits for it to close and returns 0.
ZEL_API int GErrorBox(const char* format, ...) ZEL_PRINTF(1, 2);

#undef ZEL_PRINTF
