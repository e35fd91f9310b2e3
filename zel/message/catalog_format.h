// The text formats of the message catalogue: message files (key = "text"
// lines, read as UTF-16), and the font file (FONT= and SIZE= lines, read as
// 8-bit text). zel::lib::MMSGParser loads through these functions; the
// `zel catalog` command and the fuzz targets use them to say why a line is
// dropped.
//
// Message file decoding: a byte-order mark EF BB BF selects UTF-8, FF FE
// selects UTF-16 little endian, and a file without one is read as UTF-16
// little endian. Carriage return + line feed become line feed, as a text-mode
// reader does. Whatever cannot be decoded (a lone surrogate, an invalid UTF-8
// sequence) becomes U+FFFD; a final odd byte of UTF-16 input is dropped.
//
// Lines are handed out in pieces of at most 1023 UTF-16 units (the line feed
// counts and stays on the piece). A physical line longer than that gives a
// first piece and continuation pieces; a continuation never defines a key,
// so a key is never made from the middle of a line.
//
// Stateless functions: any thread. CatalogTextReader: one thread at a time.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "zel/export.h"
#include "zel/platform/CString.h"

namespace zel::lib {

// Largest message file and font file read, in bytes.
constexpr size_t kMaxCatalogFileBytes = size_t{64} << 20;
constexpr size_t kMaxFontFileBytes = size_t{1} << 20;

// Longest piece of a line, in UTF-16 units (a buffer of 1024 with its zero).
constexpr size_t kCatalogPieceLength = 1023;

// The outcome of one catalogue line.
enum class CatalogLineKind {
    Entry,         // defines key = value
    Blank,         // empty after trimming
    Comment,       // starts with ';', or is exactly "/*" or "*/"
    NoEquals,      // no '=' (its key is empty)
    EmptyKey,      // nothing left of '=' (after the "/**/" marker), or only space
    EmptyValue,    // the text is empty (for example "")
    BadKey,        // the key has a character the ANSI code page cannot hold
    Continuation,  // a later piece of a line longer than kCatalogPieceLength
};

// A short English description of kind, for tools ("no '='", ...).
ZEL_API const char* CatalogLineKindText(CatalogLineKind kind);

// Decodes the bytes of a message file into UTF-16 (see above).
ZEL_API std::u16string DecodeCatalogBytes(std::string_view bytes);

// Parses one line (or first piece of a line) of a message file. For an Entry,
// key and value receive the narrow texts in code page cp (0: the process ANSI
// code page): the key must convert exactly, characters of the text that the
// code page cannot hold become '?'. For other kinds key and value are left
// unchanged.
ZEL_API CatalogLineKind ParseCatalogLine(std::u16string_view line, CString& key, CString& value, unsigned cp = 0);

// A message file opened for reading line by line.
class ZEL_API CatalogTextReader {
public:
    CatalogTextReader() = default;
    // Reads and decodes the whole file; false (and an empty reader) when it
    // cannot be opened or read, with the reason in *error when given (see
    // zel::platform::ReadFileBytes).
    bool Open(const char* path, int* error = nullptr);
    // Uses text already decoded.
    void Assign(std::u16string text);
    // The next piece of at most kCatalogPieceLength units, trailing line feed
    // included; continuation tells whether it continues the previous piece's
    // physical line. False at the end.
    bool ReadPiece(std::u16string& piece, bool* continuation = nullptr);
    bool AtEnd() const { return m_pos >= m_text.size(); }

private:
    std::u16string m_text;
    size_t m_pos = 0;
    bool m_midLine = false;
};

// Font file: longest line in bytes (a buffer of 1024 with its zero).
constexpr size_t kFontLineLength = 1023;

// Applies one font-file line (without its line end) to the face name and
// size: "FONT=name" sets the name, "SIZE=n" the size; names compare in upper
// case and nothing is trimmed. Returns true when the line set something.
ZEL_API bool ApplyFontLine(std::string_view line, CString& fontName, int& fontSize);

// Applies every line of a font file's bytes, in order; reading stops at the
// first line longer than kFontLineLength bytes. Returns the number of lines read.
ZEL_API int ApplyFontText(std::string_view bytes, CString& fontName, int& fontSize);

}  // namespace zel::lib
