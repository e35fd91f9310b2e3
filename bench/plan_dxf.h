// A floor-plan-like DXF drawing of n entities, as text: rooms laid out on a
// grid, written as a current CAD program writes them (handles, owners,
// subclass markers, padded group codes). Each room: its walls as one closed
// polyline with two bulged corners, a door (an arc and a line), a column (a
// circle), a desk (an INSERT of a block with a polyline and an arc), and a
// wall line drawn twice. 200,000 entities make about 38.6 MB of text.
#pragma once
#include <cstdio>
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

}  // namespace zel_bench
