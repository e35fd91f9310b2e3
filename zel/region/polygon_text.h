// Polygon vertex lists as text, as read by the `zel region` command and
// handy for hosts that keep outlines in plain files.
//
// Format: one vertex per line, "x y": two decimal numbers (optional sign,
// fraction and exponent, e.g. "-1.5 2e3") separated by spaces, tabs or one
// comma. Blank lines are skipped; '#' starts a comment that runs to the end of
// the line; a carriage return before the line feed is accepted. Anything else
// (a missing or third number, "nan", "inf", a value beyond the double range,
// a NUL byte) is an error reported with its 1-based line number. At most
// kMaxPolygonTextPoints vertices are read; a file of polygon text may hold
// at most kMaxPolygonTextBytes bytes (room for every vertex written with full
// precision).
//
// Stateless; any thread.
#pragma once
#include <cstddef>
#include <string_view>
#include <vector>

#include "zel/export.h"
#include "zel/platform/CString.h"
#include "zel/region/MRgn.h"

namespace zel::lib {

inline constexpr int kMaxPolygonTextPoints = 1 << 24;
inline constexpr size_t kMaxPolygonTextBytes = size_t{1} << 30;

// Replaces points with the vertices of text and returns true; on a malformed
// line returns false with errorLine and errorText set (points then hold the
// vertices read before that line).
ZEL_API bool parse_polygon_text(std::string_view text, std::vector<MRgn::tagPOINT>& points,
                                int& errorLine, CString& errorText);

}  // namespace zel::lib
