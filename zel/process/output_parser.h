// Splitting of a console program's output into the texts a
// MProcessCommunicator receives.
//
// - A line ends with CR LF, or with a LF alone (the line end of programs
//   built for this platform). Its text keeps a CR at the end in both cases:
//   "abc\r\n" and "abc\n" give "abc\r".
// - A backspace or a CR not followed by LF ends a progress text. The first
//   progress text of a line is handed over as it is; later ones, which
//   overwrite it, come as "!Same:" followed by the first text without the
//   characters erased since and the new text. Each backspace erases one
//   character (the one that ends a text included); a lone CR returns to the
//   start of the line and so erases all of the first text.
// - A line that ends a progress line comes as "!Same:..." too, and is dropped
//   when it is blank; a progress text that is blank ends the progress line.
// - A CR at the very end of the data may be the first half of CR LF: it stays
//   unread until the next byte arrives (or the output ends).
//
// The state carries over between calls, so output can arrive in pieces. It
// also remembers how far the unread bytes were searched for the end of a
// text, so feeding n bytes costs O(n) however finely they are split.
// Not thread-safe: one state is used by one thread at a time.
#pragma once
#include "zel/export.h"
#include "zel/platform/CString.h"
#include "zel/platform/CStringArray.h"

namespace zel::lib {

// What the parser remembers between pieces of one program's output.
struct ProcessOutputState {
    int freshLine = 1;     // 1: the next text starts a new line
    int eraseCount = 0;    // characters of the last progress text that later text replaces
    CString lastProgress;  // first progress text of the current line
    int scanned = 0;       // leading unread bytes already known to hold no CR, LF or backspace
};

// Flags of ParseProcessOutput.
enum : unsigned {
    kParseWide = 1,   // texts pass through the wide-character round trip; 1,000 texts a call
    kParseFull = 2,   // the data fills the whole buffer: when it holds no end of a
                      // text at all, it is handed over as one text so the writer can go on
    kParseFinal = 4,  // no more output will come: a trailing CR ends a progress text and
                      // an unfinished text is handed over
};

// Most texts one call hands out.
inline constexpr int kProcessTextsPerCall = 100;
inline constexpr int kProcessTextsPerCallWide = 1000;

// Parses up to the per-call number of texts from data, appends them to texts
// and returns how many bytes were consumed. Bytes not consumed (an
// unfinished text) must be passed again, followed by what came after them:
// the next call resumes its search where this one stopped.
ZEL_API int ParseProcessOutput(const char* data, int size, ProcessOutputState& state,
                               unsigned flags, CStringArray& texts);

}  // namespace zel::lib
