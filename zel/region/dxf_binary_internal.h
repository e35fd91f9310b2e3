// Binary DXF: the same groups as ASCII DXF, each a group code and a value
// in binary form. The DXF reader reads a binary file by writing its groups
// as the ASCII text of the same groups first (the library's own, not
// installed).
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace zel::lib {

// The 22 bytes a binary DXF file begins with.
inline constexpr std::string_view kBinaryDxfSentinel{"AutoCAD Binary DXF\r\n\x1a\0", 22};

// True when the bytes claim to be binary DXF: they begin with the sentinel's
// words (the sentinel itself may still be damaged).
inline bool LooksBinaryDxf(std::string_view bytes) {
    return bytes.substr(0, 18) == kBinaryDxfSentinel.substr(0, 18);
}

// Where and why a binary DXF file does not decode.
struct BinaryDxfFault {
    int group = 0;    // the group that does not decode, from 1 (0: the sentinel)
    size_t byte = 0;  // offset of that group's code in the file
    std::string what;
};

// Writes the groups of a binary DXF file as ASCII DXF text, a line for each
// code and one for each value, so that group n's code is on line 2n - 1:
// strings as they are (a line feed as ^J, a carriage return as ^M, as an
// ASCII file writes them), reals so that they read back to the same double,
// integers in decimal and binary chunks in hexadecimal. Group codes are two
// bytes (little-endian) when the first group's code is, else one byte with
// 255 followed by a two-byte code for the codes above 254 (the form before
// R13). Stops after the 0 EOF group (what follows is not read), or at the
// end of the bytes. False with the fault when the sentinel is damaged, a
// group code has no value type, a value runs past the end, or the text would
// be longer than most bytes.
bool BinaryDxfText(std::string_view bytes, size_t most, std::string& text, BinaryDxfFault& fault);

}  // namespace zel::lib
