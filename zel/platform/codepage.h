// Code pages: conversion between 8-bit texts in a numbered code page and
// UTF-16, and the process ANSI code page that the library's 8-bit texts
// (CString) are in.
//
// Supported code pages (iconv charset in brackets): 949 Korean [CP949],
// 932 Japanese [CP932], 936 Simplified Chinese [CP936], 950 Traditional
// Chinese [CP950], 1252 Western [CP1252], 65001 UTF-8 [UTF-8] and 1200
// UTF-16 little endian [UTF-16LE]. Code page 0 (CP_ACP) stands for the
// process ANSI code page at the time of the call.
//
// The process ANSI code page, in order of precedence:
//   1. the code page the host set with SetACP;
//   2. $ZEL_ANSI_CODEPAGE, a number ("949") or a charset name ("CP949",
//      "UTF-8", "eucKR");
//   3. the codeset of the locale named by $LC_ALL, else $LC_CTYPE, else $LANG
//      ("ko_KR.UTF-8" gives 65001, "ko_KR.eucKR" 949, "ja_JP.SJIS" 932,
//      "zh_CN.GBK" 936, "en_US.ISO-8859-1" 1252); a locale without a codeset
//      takes its language's usual code page (ko 949, ja 932, zh_CN 936,
//      zh_TW 950, other languages 1252);
//   4. 65001 when none of these names a supported code page (the C and POSIX
//      locales included: every text converts without loss).
// Values that name no supported code page are skipped.
//
// Conversions are strict by default: an invalid or truncated input sequence,
// or a character the target code page cannot hold, makes the conversion
// answer false and leave the output unchanged. With ConvertMode::Replace the
// conversion goes on instead: each offending input byte (multibyte input) or
// character (UTF-16 input) becomes U+FFFD in UTF-16 output or '?' in 8-bit
// output, and the answer is true. An unsupported code page always answers
// false with the output unchanged. Empty input gives empty output and true.
//
// All functions may be called from any thread.
#pragma once
#include <string>
#include <string_view>

#include "zel/export.h"

namespace zel::platform {

constexpr unsigned CP_ACP = 0;
constexpr unsigned CP_UTF16LE = 1200;
constexpr unsigned CP_UTF8 = 65001;

enum class ConvertMode { Strict, Replace };

// The process ANSI code page (see above).
ZEL_API unsigned GetACP();
// Sets the process ANSI code page; 0 returns to the environment's choice. A
// code page that is not supported is ignored (IsCodePageSupported tells).
ZEL_API void SetACP(unsigned cp);
// True for the code pages listed above (0 included).
ZEL_API bool IsCodePageSupported(unsigned cp);
// The iconv charset name of a supported code page (0 resolved to the ANSI
// code page), or null.
ZEL_API const char* CodePageCharset(unsigned cp);
// The code page a charset or codeset name stands for ("UTF-8", "utf8",
// "CP949", "eucKR", "SJIS", "GBK", "ISO-8859-1", a decimal number), or 0.
ZEL_API unsigned CodePageFromName(std::string_view name);

// in holds text in code page cp (for 1200, UTF-16LE bytes); out receives it
// as UTF-16.
ZEL_API bool MultiByteToWide(unsigned cp, std::string_view in, std::u16string& out,
                             ConvertMode mode = ConvertMode::Strict);
// in is UTF-16; out receives it in code page cp (for 1200, UTF-16LE bytes).
ZEL_API bool WideToMultiByte(unsigned cp, std::u16string_view in, std::string& out,
                             ConvertMode mode = ConvertMode::Strict);
// Converts in from code page fromCp to code page toCp (through UTF-16).
ZEL_API bool ConvertCodePage(unsigned fromCp, unsigned toCp, std::string_view in, std::string& out,
                             ConvertMode mode = ConvertMode::Strict);

// Character boundaries in 8-bit text.
// True for a lead byte of the double-byte code pages (932: 81-9F and E0-FC;
// 936, 949, 950: 81-FE); false for every other code page, UTF-8 included.
// cp 0 is the ANSI code page.
ZEL_API bool IsDBCSLeadByte(unsigned cp, unsigned char b);
// Bytes of the character that starts at text[pos] in code page cp (0: the
// ANSI code page); 0 when pos is at or past the end.
//   double-byte code pages: 2 for a lead byte with a byte after it, else 1;
//   UTF-8: a lead byte C2-DF, E0-EF or F0-F4 takes the continuation bytes
//     (80-BF) that follow it, up to the 2, 3 or 4 bytes it announces; any
//     other byte (ASCII, a stray continuation byte, an invalid byte) is 1;
//   single-byte code pages: 1.
// So no byte of a character ever counts as the start of another one.
ZEL_API size_t CharSizeAt(unsigned cp, std::string_view text, size_t pos);

}  // namespace zel::platform
