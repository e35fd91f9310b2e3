// A floor-plan-like DXF drawing of n entities, as text: rooms laid out on a
// grid, written as a current CAD program writes them (handles, owners,
// subclass markers, padded group codes). Each room: its walls as one closed
// polyline with two bulged corners, a door (an arc and a line), a column (a
// circle), a desk (an INSERT of a block with a polyline and an arc), and a
// wall line drawn twice. 200,000 entities make about 38.6 MB of text.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace zel_bench {

inline void PlanAdd(std::string& s, const char* fmt, double a = 0, double b = 0, double c = 0, double d = 0) {
    char buf[256];
    std::snprintf(buf, sizeof buf, fmt, a, b, c, d);
    s += buf;
}

// "  5\nHANDLE\n330\n1F\n100\nAcDbEntity\n  8\nLAYER\n" for the next handle.
inline void PlanHead(std::string& s, const char* type, unsigned& handle, const char* layer,
          const char* subclass) {
    char buf[256];
    std::snprintf(buf, sizeof buf, "  0\n%s\n  5\n%X\n330\n1F\n100\nAcDbEntity\n  8\n%s\n100\n%s\n",
                  type, handle++, layer, subclass);
    s += buf;
}

inline std::string PlanDxf(int entities) {
    std::string s = "  0\nSECTION\n  2\nHEADER\n  9\n$INSUNITS\n 70\n     4\n  0\nENDSEC\n"
        "  0\nSECTION\n  2\nBLOCKS\n  0\nBLOCK\n  5\n20\n330\n1F\n100\nAcDbEntity\n  8\n0\n"
        "100\nAcDbBlockBegin\n  2\nDESK\n 70\n     0\n 10\n0.0\n 20\n0.0\n 30\n0.0\n  3\nDESK\n"
        "  0\nLWPOLYLINE\n  5\n21\n330\n20\n100\nAcDbEntity\n  8\n0\n100\nAcDbPolyline\n"
        " 90\n        4\n 70\n     1\n 43\n0.0\n 10\n0.0\n 20\n0.0\n 10\n1600.0\n 20\n0.0\n"
        " 10\n1600.0\n 20\n800.0\n 10\n0.0\n 20\n800.0\n"
        "  0\nARC\n  5\n22\n330\n20\n100\nAcDbEntity\n  8\n0\n100\nAcDbCircle\n 10\n800.0\n"
        " 20\n1100.0\n 30\n0.0\n 40\n250.0\n100\nAcDbArc\n 50\n200.0\n 51\n340.0\n"
        "  0\nENDBLK\n  5\n23\n330\n20\n100\nAcDbEntity\n  8\n0\n100\nAcDbBlockEnd\n"
        "  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES\n";
    unsigned handle = 0x100;
    const int rooms = entities / 6;
    const int perRow = 200;
    for (int i = 0; i < rooms; ++i) {
        const double x = (i % perRow) * 6000.0 + 0.123456, y = (i / perRow) * 5000.0 + 0.654321;
        PlanHead(s, "LWPOLYLINE", handle, "WALLS", "AcDbPolyline");
        s += " 90\n        6\n 70\n     1\n 43\n0.0\n";
        PlanAdd(s, " 10\n%.6f\n 20\n%.6f\n", x, y);
        PlanAdd(s, " 10\n%.6f\n 20\n%.6f\n 42\n0.414213562373095\n", x + 5200, y);
        PlanAdd(s, " 10\n%.6f\n 20\n%.6f\n", x + 5800, y + 600);
        PlanAdd(s, " 10\n%.6f\n 20\n%.6f\n 42\n0.198912367379658\n", x + 5800, y + 4000);
        PlanAdd(s, " 10\n%.6f\n 20\n%.6f\n", x + 4800, y + 4600);
        PlanAdd(s, " 10\n%.6f\n 20\n%.6f\n", x, y + 4600);
        PlanHead(s, "ARC", handle, "DOORS", "AcDbCircle");
        PlanAdd(s, " 10\n%.6f\n 20\n%.6f\n 30\n0.0\n 40\n900.0\n100\nAcDbArc\n 50\n0.0\n 51\n90.0\n",
            x + 300, y);
        PlanHead(s, "LINE", handle, "DOORS", "AcDbLine");
        PlanAdd(s, " 10\n%.6f\n 20\n%.6f\n 30\n0.0\n", x + 300, y);
        PlanAdd(s, " 11\n%.6f\n 21\n%.6f\n 31\n0.0\n", x + 300, y + 900);
        PlanHead(s, "CIRCLE", handle, "COLUMNS", "AcDbCircle");
        PlanAdd(s, " 10\n%.6f\n 20\n%.6f\n 30\n0.0\n 40\n150.0\n", x + 2900, y + 2300);
        PlanHead(s, "INSERT", handle, "FURNITURE", "AcDbBlockReference");
        PlanAdd(s, "  2\nDESK\n 10\n%.6f\n 20\n%.6f\n 30\n0.0\n 50\n%.1f\n", x + 3500, y + 3000,
            (i % 4) * 90.0);
        PlanHead(s, "LINE", handle, "WALLS", "AcDbLine");
        PlanAdd(s, " 10\n%.6f\n 20\n%.6f\n 30\n0.0\n", x, y + 4600);
        PlanAdd(s, " 11\n%.6f\n 21\n%.6f\n 31\n0.0\n", x + 4800, y + 4600);
    }
    s += "  0\nENDSEC\n  0\nEOF\n";
    return s;
}

// The same drawing as binary DXF (two-byte group codes, as written from
// R13 on): each group of the text with its value stored by its code's type
// (the codes the plan uses: strings, reals, 16- and 32-bit integers).
inline std::string PlanBinaryDxf(const std::string& text) {
    std::string out("AutoCAD Binary DXF\r\n\x1a\0", 22);
    auto put = [&out](unsigned long long v, int bytes) {
        for (int i = 0; i < bytes; ++i) out += static_cast<char>(v >> (8 * i) & 0xFF);
    };
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t a = text.find('\n', pos), b = text.find('\n', a + 1);
        const int code = std::atoi(text.c_str() + pos);
        const std::string value = text.substr(a + 1, b - a - 1);
        pos = b + 1;
        put(static_cast<unsigned>(code), 2);
        if (code < 10 || code == 100 || code == 330) {
            out += value;
            out += '\0';
        } else if (code >= 60 && code < 80) {
            put(static_cast<unsigned long long>(std::atoll(value.c_str())), 2);
        } else if (code >= 90 && code < 100) {
            put(static_cast<unsigned long long>(std::atoll(value.c_str())), 4);
        } else {
            const double d = std::strtod(value.c_str(), nullptr);
            unsigned long long bits;
            std::memcpy(&bits, &d, sizeof bits);
            put(bits, 8);
        }
    }
    return out;
}

}  // namespace zel_bench
