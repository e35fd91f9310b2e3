// Curve files: the curves of a planar drawing as text, one curve a line, for
// the domain maker.
//
//   # comment (a '#' starts a comment anywhere on a line)
//   <id> <x1> <y1> <x2> <y2>                 a straight curve
//   <id> <x1> <y1> <x> <y> ... <xn> <yn>     a curve through all its points
//
// Fields are separated by blanks or tabs; blank lines are skipped; a line may
// end in CR LF. An id is a whole number from 1 to 4294967295, used once in a
// file. Coordinates are finite decimal numbers ("-1.5", "2", "3e-2"); a curve
// has at least two points. The first error stops the reading: the function
// answers 0 and says "line N: ..." in the error text. A curve file may hold
// at most kMaxCurveFileBytes bytes, and its curves may take at most the
// memory budget below ("the curves need about N MB, more than the M MB
// allowed"). Stateless; any thread.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "zel/export.h"
#include "zel/frame/MArray.h"
#include "zel/platform/CString.h"
#include "zel/region/MDomainMaker.h"
#include "zel/region/domain_records.h"

namespace zel::lib {

inline constexpr size_t kMaxCurveFileBytes = size_t{256} << 20;

// Memory a read may take for its curves: this many bytes per byte of text,
// at least the floor, never more than the ceiling. A curve costs its record
// and the allocation of its points (kCurveFileBytesPerCurve) plus 16 bytes a
// point, at most about 8 bytes per byte of the text that writes it, so only
// the ceiling refuses files; it is checked before anything is allocated.
inline constexpr size_t kCurveFileMemoryPerByte = 16;
inline constexpr size_t kCurveFileMemoryFloor = size_t{64} << 20;
inline constexpr size_t kCurveFileMemoryCeiling = size_t{2} << 30;
inline constexpr size_t kCurveFileBytesPerCurve = 32 + 16;

// One curve of a curve file: its id, the line it came from and its points,
// first to last.
struct DM_CURVE {
    uint32_t id;
    int line;
    zel::MArray<DM_VTEX> points;
};

// Parses curve-file text into curves (replacing their contents). 1 on
// success; 0 with the curves emptied and a message on the first error.
ZEL_API int read_curve_text(std::string_view text, zel::MArray<DM_CURVE>& curves,
                            zel::CString& error);
// Reads and parses a curve file; 0 also when the file cannot be read.
ZEL_API int read_curve_file(const char* path, zel::MArray<DM_CURVE>& curves, zel::CString& error);
// Adds the curves to a maker: two points as a straight curve, more as a curve
// with mid points.
ZEL_API void add_curves(MDomainMaker& maker, zel::MArray<DM_CURVE>& curves);

}  // namespace zel::lib
