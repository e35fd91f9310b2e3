// Reading DXF drawings into curves: group pairs, sections, blocks and
// entities, then each entity's geometry placed in the XY plane and cut into
// chords.
#include "zel/region/MDxfReader.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "zel/platform/file.h"
#include "zel/region/field_text.h"

namespace zel::lib {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRelativeTolerance = 1e-4;
constexpr double kMaxPoints = 20000000;
constexpr long long kMaxArray = 100000;  // columns x rows of one INSERT
constexpr int kMaxSplineDegree = 11;
constexpr int kMaxSplineDepth = 16;  // halvings of one knot span

struct Group {
    int code;
    std::string_view value;  // without the line end
    int line;                // line of the group code
};

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

bool SameNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
        if (x != y) return false;
    }
    return true;
}

// ---- geometry ----

struct V3 {
    double x, y, z;
};
V3 operator*(double s, V3 a) { return {s * a.x, s * a.y, s * a.z}; }
V3 Cross(V3 a, V3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Norm(V3 a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }

// An affine map of space: p' = L p + t (rows of L, then t in the last column).
struct Xform {
    double m[3][4];
};

Xform Identity() { return {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}}; }

Xform Compose(const Xform& a, const Xform& b) {  // a after b
    Xform r{};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 4; ++j) {
            double s = j == 3 ? a.m[i][3] : 0;
            for (int k = 0; k < 3; ++k) s += a.m[i][k] * b.m[k][j];
            r.m[i][j] = s;
        }
    }
    return r;
}

V3 Apply(const Xform& t, V3 p) {
    return {t.m[0][0] * p.x + t.m[0][1] * p.y + t.m[0][2] * p.z + t.m[0][3],
            t.m[1][0] * p.x + t.m[1][1] * p.y + t.m[1][2] * p.z + t.m[1][3],
            t.m[2][0] * p.x + t.m[2][1] * p.y + t.m[2][2] * p.z + t.m[2][3]};
}
V3 ApplyVec(const Xform& t, V3 v) {
    return {t.m[0][0] * v.x + t.m[0][1] * v.y + t.m[0][2] * v.z,
            t.m[1][0] * v.x + t.m[1][1] * v.y + t.m[1][2] * v.z,
            t.m[2][0] * v.x + t.m[2][1] * v.y + t.m[2][2] * v.z};
}

// The entity coordinate system of an extrusion direction (the arbitrary-axis
// rule of the format): columns x axis, y axis, normal. False when the
// direction has no length.
bool OcsFrame(V3 n, Xform& out) {
    const double len = Norm(n);
    if (!(len > 0) || !std::isfinite(len)) return false;
    n = (1 / len) * n;
    V3 ax = (std::fabs(n.x) < 1.0 / 64 && std::fabs(n.y) < 1.0 / 64) ? Cross({0, 1, 0}, n)
                                                                     : Cross({0, 0, 1}, n);
    ax = (1 / Norm(ax)) * ax;
    const V3 ay = Cross(n, ax);
    out = {{{ax.x, ay.x, n.x, 0}, {ax.y, ay.y, n.y, 0}, {ax.z, ay.z, n.z, 0}}};
    return true;
}

DM_VTEX Plan(V3 p) { return {p.x, p.y}; }

// The counter-clockwise sweep from angle a0 to a1 (radians), in (0, 2 pi]:
// equal angles make a whole turn.
double Sweep(double a0, double a1) {
    double s = std::fmod(a1 - a0, 2 * kPi);
    if (!std::isfinite(s)) return 2 * kPi;
    if (s <= 0) s += 2 * kPi;
    return s;
}

// Coordinates far beyond any drawing would overflow the squares of the
// distance tests.
bool Usable(DM_VTEX p) { return std::fabs(p.x) <= 1e100 && std::fabs(p.y) <= 1e100; }

// The largest stretch of the 2 x 2 map with columns u and v.
double SpectralNorm(DM_VTEX u, DM_VTEX v) {
    const double s = u.x * u.x + u.y * u.y + v.x * v.x + v.y * v.y;
    const double det = u.x * v.y - u.y * v.x;
    const double disc = std::max(0.0, s * s - 4 * det * det);
    return std::sqrt((s + std::sqrt(disc)) / 2);
}

// One curve in the XY plane before it is cut into chords.
struct Prim {
    enum Kind { kLine, kConic, kSpline } kind = kLine;
    DXF_SOURCE source;
    DM_VTEX p0{}, p1{};  // end points (line; conic ends given exactly)
    bool exactEnds = false;
    // conic: c + u cos t + v sin t for t from t0 to t1
    DM_VTEX c{}, u{}, v{};
    double t0 = 0, t1 = 0;
    // spline
    int degree = 0;
    std::vector<double> knots, weights;
    std::vector<DM_VTEX> ctrl;
};

// ---- entities ----

struct Entity {
    std::string_view type;
    int line = 0;
    size_t begin = 0, end = 0;     // its groups after the 0 group
    std::vector<size_t> vertices;  // POLYLINE: its VERTEX entities
};

struct Block {
    V3 base{0, 0, 0};
    std::vector<Entity> entities;
};

}  // namespace

struct MDxfReader::Impl {
    MDxfReader& r;
    std::vector<Group> g;
    std::vector<Entity> model;
    std::vector<Entity> flat;                       // VERTEX entities of every POLYLINE, anywhere
    std::unordered_map<std::string, Block> blocks;  // by upper-case name
    std::vector<Prim> prims;
    std::map<std::string, int> read, skipped;
    std::vector<std::string> stack;  // blocks being expanded
    bool bad = false;
    int skips = 0;          // entities skipped so far
    size_t placements = 0;  // blocks placed by INSERTs so far

    explicit Impl(MDxfReader& reader) : r(reader) {}

    bool Fail(int line, const std::string& msg) {
        if (!bad) {
            bad = true;
            r.m_errorLine = line;
            if (line > 0)
                r.m_error.Format("line %d: %s", line, msg.c_str());
            else
                r.m_error = msg.c_str();
        }
        return false;
    }

    // ---- group pairs ----

    bool Tokenize(std::string_view text) {
        if (text.substr(0, 32).find("Binary DXF") != std::string_view::npos ||
            (text.size() >= 22 && text[20] == '\x1a' && text[21] == '\0'))
            return Fail(1, "binary DXF is not read: save the drawing as ASCII DXF");
        size_t pos = 0;
        int lineNo = 0;
        auto next = [&](std::string_view& line) {
            if (pos >= text.size()) return false;
            size_t nl = text.find('\n', pos);
            line =
                text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
            pos = nl == std::string_view::npos ? text.size() : nl + 1;
            ++lineNo;
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            return true;
        };
        if (text.substr(0, 3) == "\xEF\xBB\xBF") pos = 3;  // a UTF-8 byte-order mark
        std::string_view codeLine, value;
        while (next(codeLine)) {
            const int at = lineNo;
            if (codeLine.find('\0') != std::string_view::npos)
                return Fail(at, "contains a zero byte (binary DXF is not read)");
            std::string_view c = Trim(codeLine);
            if (c.empty() && pos >= text.size()) break;  // a blank last line
            int code = 0;
            auto res = std::from_chars(c.data(), c.data() + c.size(), code);
            if (c.empty() || res.ec != std::errc() || res.ptr != c.data() + c.size() || code < -5 ||
                code > 1071)
                return Fail(at, "'" + QuoteField(codeLine) + "' is not a group code");
            if (!next(value))
                return Fail(
                    at, "the group code " + std::to_string(code) + " has no value (the file ends)");
            if (value.find('\0') != std::string_view::npos)
                return Fail(lineNo, "contains a zero byte (binary DXF is not read)");
            if (code == 999) continue;  // comment
            g.push_back({code, value, at});
            // Whatever follows the end (blank lines, an end-of-file byte of
            // old systems) is not read.
            if (code == 0 && Trim(value) == "EOF") break;
        }
        return true;
    }

    bool IsZero(size_t i, std::string_view what) const {
        return i < g.size() && g[i].code == 0 && Trim(g[i].value) == what;
    }
    size_t NextZero(size_t i) const {
        while (i < g.size() && g[i].code != 0) ++i;
        return i;
    }
    int EndLine() const { return g.empty() ? 1 : g.back().line + 1; }

    // ---- numbers ----

    bool Number(const Group& x, double& out) {
        std::string_view s = Trim(x.value);
        if (!s.empty() && s[0] == '+') s.remove_prefix(1);
        auto res = std::from_chars(s.data(), s.data() + s.size(), out, std::chars_format::general);
        if (s.empty() || res.ec != std::errc() || res.ptr != s.data() + s.size() ||
            !std::isfinite(out))
            return Fail(x.line + 1, "'" + QuoteField(x.value) + "' is not a number (group code " +
                                        std::to_string(x.code) + ")");
        return true;
    }
    bool Integer(const Group& x, long long& out) {
        std::string_view s = Trim(x.value);
        if (!s.empty() && s[0] == '+') s.remove_prefix(1);
        auto res = std::from_chars(s.data(), s.data() + s.size(), out);
        if (s.empty() || res.ec != std::errc() || res.ptr != s.data() + s.size())
            return Fail(x.line + 1, "'" + QuoteField(x.value) + "' is not a whole number (group code " +
                                        std::to_string(x.code) + ")");
        return true;
    }
    // The first group of the code in the entity, or null.
    const Group* Find(const Entity& e, int code) const {
        for (size_t i = e.begin; i < e.end; ++i)
            if (g[i].code == code) return &g[i];
        return nullptr;
    }
    double Num(const Entity& e, int code, double def) {
        double v = def;
        if (const Group* x = Find(e, code)) Number(*x, v);
        return v;
    }
    long long Int(const Entity& e, int code, long long def) {
        long long v = def;
        if (const Group* x = Find(e, code)) Integer(*x, v);
        return v;
    }
    std::string_view Text(const Entity& e, int code) const {
        const Group* x = Find(e, code);
        return x ? Trim(x->value) : std::string_view();
    }
    V3 Point(const Entity& e, int code, V3 def = {0, 0, 0}) {
        return {Num(e, code, def.x), Num(e, code + 10, def.y), Num(e, code + 20, def.z)};
    }

    // ---- structure ----

    // Entities from g[i] (a 0 group) up to the 0 group named end; VERTEX,
    // ATTRIB and SEQEND belong to the POLYLINE or INSERT before them.
    bool ReadEntities(size_t& i, std::string_view end, std::vector<Entity>& out) {
        Entity* owner = nullptr;  // the POLYLINE taking VERTEX entities
        while (true) {
            if (i >= g.size()) return Fail(EndLine(), "the file ends before " + std::string(end));
            if (g[i].code != 0)
                return Fail(g[i].line, "expected an entity (group code 0), found group code " +
                                           std::to_string(g[i].code));
            std::string_view type = Trim(g[i].value);
            if (type == end) return true;
            if (type == "ENDSEC" || type == "EOF" || type == "SECTION")
                return Fail(g[i].line, "'" + QuoteField(type) + "' before " + std::string(end));
            Entity e;
            e.type = type;
            e.line = g[i].line;
            e.begin = i + 1;
            e.end = NextZero(i + 1);
            i = e.end;
            if (type == "VERTEX") {
                if (owner) {
                    owner->vertices.push_back(flat.size());
                    flat.push_back(e);
                } else {
                    ++skipped["VERTEX outside a POLYLINE"];
                }
                continue;
            }
            if (type == "SEQEND") owner = nullptr;
            if (type == "SEQEND" || type == "ATTRIB") continue;
            out.push_back(e);
            owner = type == "POLYLINE" ? &out.back() : nullptr;
        }
    }

    bool Read() {
        size_t i = 0;
        bool ended = false;
        while (i < g.size()) {
            if (IsZero(i, "EOF")) {
                ended = true;
                break;
            }
            if (!IsZero(i, "SECTION"))
                return Fail(g[i].line,
                            "expected SECTION or EOF, found '" + QuoteField(g[i].value) + "'");
            const int at = g[i].line;
            ++i;
            if (i >= g.size() || g[i].code != 2)
                return Fail(at, "a SECTION without its name (group code 2)");
            std::string_view name = Trim(g[i].value);
            ++i;
            if (name == "HEADER") {
                for (; i < g.size() && !IsZero(i, "ENDSEC"); ++i) {
                    if (g[i].code == 0)
                        return Fail(g[i].line, "'" + QuoteField(g[i].value) + "' in the HEADER");
                    if (g[i].code == 9 && Trim(g[i].value) == "$INSUNITS" && i + 1 < g.size() &&
                        g[i + 1].code == 70) {
                        long long u = 0;
                        if (!Integer(g[i + 1], u)) return false;
                        r.m_insUnits = static_cast<int>(std::clamp(u, -1LL, 1000LL));
                    }
                }
            } else if (name == "BLOCKS") {
                i = NextZero(i);
                while (i < g.size() && IsZero(i, "BLOCK")) {
                    Entity b;
                    b.line = g[i].line;
                    b.begin = i + 1;
                    b.end = NextZero(i + 1);
                    i = b.end;
                    Block blk;
                    blk.base = Point(b, 10);
                    std::string key(Text(b, 2));
                    for (char& c : key)
                        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
                    if (!ReadEntities(i, "ENDBLK", blk.entities)) return false;
                    i = NextZero(i + 1);
                    if (bad) return false;
                    if (!key.empty()) blocks[key] = std::move(blk);
                }
                if (i < g.size() && !IsZero(i, "ENDSEC"))
                    return Fail(g[i].line,
                                "expected BLOCK or ENDSEC, found '" + QuoteField(g[i].value) + "'");
            } else if (name == "ENTITIES") {
                i = NextZero(i);
                if (!ReadEntities(i, "ENDSEC", model)) return false;
            } else {
                while (i < g.size() && !IsZero(i, "ENDSEC")) ++i;
            }
            if (i >= g.size())
                return Fail(EndLine(),
                            "the file ends inside the section " + std::string(QuoteField(name)));
            ++i;  // ENDSEC
        }
        if (!ended && g.empty()) return Fail(1, "no DXF groups (an empty file)");
        return !bad;
    }

    // ---- expansion into curves ----

    bool Emit(Prim&& p) {
        bool usable = Usable(p.p0) && Usable(p.p1) && Usable(p.c) && Usable(p.u) && Usable(p.v);
        for (const DM_VTEX& q : p.ctrl) usable = usable && Usable(q);
        if (!usable) {
            ++skipped[std::string(p.source.type.GetString()) + " (coordinates out of range)"];
            ++skips;
            return true;
        }
        if (prims.size() >= static_cast<size_t>(r.m_maxCurves))
            return Fail(p.source.line, "the drawing expands to more than " +
                                           std::to_string(r.m_maxCurves) + " curves");
        prims.push_back(std::move(p));
        return true;
    }

    bool Skip(const Entity& e, const char* why) {
        ++skipped[std::string(e.type) + why];
        ++skips;
        return true;
    }

    // A conic c + u cos t + v sin t (local) for t from t0 to t1, placed by t.
    bool EmitConic(const DXF_SOURCE& src, const Xform& t, V3 c, V3 u, V3 v, double t0, double t1,
                   const V3* ends) {
        Prim p;
        p.kind = Prim::kConic;
        p.source = src;
        p.c = Plan(Apply(t, c));
        p.u = Plan(ApplyVec(t, u));
        p.v = Plan(ApplyVec(t, v));
        p.t0 = t0;
        p.t1 = t1;
        if (ends) {
            p.p0 = Plan(Apply(t, ends[0]));
            p.p1 = Plan(Apply(t, ends[1]));
            p.exactEnds = true;
        }
        if (!(SpectralNorm(p.u, p.v) > 0)) return true;  // no extent in plan
        return Emit(std::move(p));
    }

    bool EmitLine(const DXF_SOURCE& src, const Xform& t, V3 a, V3 b) {
        Prim p;
        p.source = src;
        p.p0 = Plan(Apply(t, a));
        p.p1 = Plan(Apply(t, b));
        if (p.p0.x == p.p1.x && p.p0.y == p.p1.y) return true;  // no extent in plan
        return Emit(std::move(p));
    }

    // One polyline segment from a to b (local, in the entity's system) with
    // its bulge: tan(included angle / 4), positive counter-clockwise.
    bool EmitSegment(const DXF_SOURCE& src, const Xform& t, V3 a, V3 b, double bulge) {
        const double dx = b.x - a.x, dy = b.y - a.y, chord = std::hypot(dx, dy);
        if (bulge == 0 || !(chord > 0)) return EmitLine(src, t, a, b);
        const double d = chord / 2 * (1 - bulge * bulge) / (2 * bulge);
        const V3 c{(a.x + b.x) / 2 - dy / chord * d, (a.y + b.y) / 2 + dx / chord * d, a.z};
        const double radius = chord * (1 + bulge * bulge) / (4 * std::fabs(bulge));
        const double start = std::atan2(a.y - c.y, a.x - c.x);
        const V3 ends[2] = {a, b};
        return EmitConic(src, t, c, {radius, 0, 0}, {0, radius, 0}, start,
                         start + 4 * std::atan(bulge), ends);
    }

    DXF_SOURCE Source(const Entity& e, std::string_view layer, const std::string& inserts,
                      int segment) {
        DXF_SOURCE s;
        s.type = zel::CString(e.type);
        s.handle = zel::CString(Text(e, 5));
        s.segment = segment;
        s.layer = zel::CString(layer);
        s.inserts = zel::CString(inserts);
        s.line = e.line;
        return s;
    }

    // The entity's coordinate system placed by t; false (skipped) when its
    // extrusion direction has no length.
    bool Ocs(const Entity& e, const Xform& t, Xform& out) {
        Xform f;
        if (!OcsFrame(Point(e, 210, {0, 0, 1}), f)) return false;
        out = Compose(t, f);
        return true;
    }

    bool Polyline(const Entity& e, const Xform& t, const DXF_SOURCE& base) {
        const bool lw = e.type == "LWPOLYLINE";
        const long long flags = Int(e, 70, 0);
        if (!lw && (flags & (16 | 64))) return Skip(e, " (mesh)");
        const bool threeD = !lw && (flags & 8);
        struct Vx {
            V3 p;
            double bulge;
        };
        std::vector<Vx> vx;
        double elevation = lw ? Num(e, 38, 0) : Num(e, 30, 0);
        if (lw) {
            for (size_t i = e.begin; i < e.end; ++i) {
                double v = 0;
                if (g[i].code == 10 || g[i].code == 20 || g[i].code == 42) {
                    if (!Number(g[i], v)) return false;
                }
                if (g[i].code == 10)
                    vx.push_back({{v, 0, elevation}, 0});
                else if (g[i].code == 20 && !vx.empty())
                    vx.back().p.y = v;
                else if (g[i].code == 42 && !vx.empty())
                    vx.back().bulge = v;
            }
        } else {
            for (size_t k : e.vertices) {
                const Entity& v = flat[k];
                if (Int(v, 70, 0) & 16) continue;  // a spline frame point, not on the curve
                V3 p = Point(v, 10);
                if (!threeD) p.z = elevation;
                vx.push_back({p, threeD ? 0 : Num(v, 42, 0)});
            }
        }
        if (bad) return false;
        Xform place = t;
        if (!threeD && !Ocs(e, t, place)) return Skip(e, " (no extrusion direction)");
        const size_t n = vx.size();
        const bool closed = flags & 1;
        const size_t segments = n < 2 ? 0 : closed ? n : n - 1;
        if (segments == 0) return Skip(e, " (fewer than two vertices)");
        for (size_t s = 0; s < segments; ++s) {
            DXF_SOURCE src = base;
            src.segment = static_cast<int>(s);
            const Vx& a = vx[s];
            const Vx& b = vx[(s + 1) % n];
            if (!EmitSegment(src, place, a.p, b.p, a.bulge)) return false;
        }
        return true;
    }

    bool Spline(const Entity& e, const Xform& t, const DXF_SOURCE& src) {
        const long long flags = Int(e, 70, 0);
        const long long degree = Int(e, 71, 3);
        std::vector<double> knots, weights;
        std::vector<V3> ctrl;
        size_t fit = 0;
        for (size_t i = e.begin; i < e.end; ++i) {
            const int c = g[i].code;
            if (c != 10 && c != 20 && c != 30 && c != 40 && c != 41 && c != 11) continue;
            double v = 0;
            if (!Number(g[i], v)) return false;
            if (c == 10)
                ctrl.push_back({v, 0, 0});
            else if (c == 20 && !ctrl.empty())
                ctrl.back().y = v;
            else if (c == 30 && !ctrl.empty())
                ctrl.back().z = v;
            else if (c == 40)
                knots.push_back(v);
            else if (c == 41)
                weights.push_back(v);
            else if (c == 11)
                ++fit;
        }
        if (bad) return false;
        if (ctrl.empty() && fit > 0) return Skip(e, " (fit points only)");
        const int line = e.line;
        if (degree < 1 || degree > kMaxSplineDegree)
            return Fail(line, "a SPLINE of degree " + std::to_string(degree) + " (1 to " +
                                  std::to_string(kMaxSplineDegree) + " are read)");
        const size_t p = static_cast<size_t>(degree);
        if (ctrl.size() < p + 1)
            return Fail(line, "a SPLINE of degree " + std::to_string(p) + " with " +
                                  std::to_string(ctrl.size()) + " control points");
        if (knots.size() != ctrl.size() + p + 1)
            return Fail(line, "a SPLINE with " + std::to_string(knots.size()) + " knots for " +
                                  std::to_string(ctrl.size()) + " control points of degree " +
                                  std::to_string(p));
        for (size_t k = 1; k < knots.size(); ++k)
            if (knots[k] < knots[k - 1]) return Fail(line, "a SPLINE whose knots decrease");
        if (!weights.empty() || (flags & 4)) {
            if (weights.empty()) weights.assign(ctrl.size(), 1.0);
            if (weights.size() != ctrl.size())
                return Fail(line, "a SPLINE with " + std::to_string(weights.size()) +
                                      " weights for " + std::to_string(ctrl.size()) +
                                      " control points");
            for (double w : weights)
                if (!(w >= 1e-100 && w <= 1e100))
                    return Fail(line,
                                "a SPLINE with a weight that is not positive or out of range");
        }
        if (!(knots[ctrl.size()] > knots[p])) return Skip(e, " (no extent)");
        Prim pr;
        pr.kind = Prim::kSpline;
        pr.source = src;
        pr.degree = static_cast<int>(p);
        pr.knots = std::move(knots);
        pr.weights = std::move(weights);
        for (const V3& c : ctrl) pr.ctrl.push_back(Plan(Apply(t, c)));
        return Emit(std::move(pr));
    }

    bool Ellipse(const Entity& e, const Xform& t, const DXF_SOURCE& src) {
        const V3 c = Point(e, 10), major = Point(e, 11), n = Point(e, 210, {0, 0, 1});
        const double ratio = Num(e, 40, 1);
        double t0 = Num(e, 41, 0), t1 = Num(e, 42, 2 * kPi);
        if (bad) return false;
        const V3 side = Cross(n, major);
        const double len = Norm(side), mlen = Norm(major);
        if (!(len > 0) || !(ratio > 0)) return Skip(e, " (no extent)");
        const V3 minor = (ratio * mlen / len) * side;
        t1 = t0 + Sweep(t0, t1);
        return EmitConic(src, t, c, major, minor, t0, t1, nullptr);
    }

    bool Insert(const Entity& e, const Xform& t, std::string_view layer, const std::string& inserts,
                int depth) {
        std::string key(Text(e, 2));
        for (char& c : key)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
        auto it = blocks.find(key);
        if (it == blocks.end()) return Skip(e, " (no such block)");
        if (depth >= r.m_maxDepth) return Skip(e, " (nested too deep)");
        if (std::find(stack.begin(), stack.end(), key) != stack.end())
            return Skip(e, " (a block that inserts itself)");
        const V3 at = Point(e, 10);
        const double sx = Num(e, 41, 1), sy = Num(e, 42, 1), sz = Num(e, 43, 1);
        const double rot = Num(e, 50, 0) * kPi / 180;
        const long long cols = Int(e, 70, 1), rows = Int(e, 71, 1);
        const double dc = Num(e, 44, 0), dr = Num(e, 45, 0);
        if (bad) return false;
        if (cols < 1 || rows < 1 || cols > kMaxArray || rows > kMaxArray || cols * rows > kMaxArray)
            return Skip(e, " (array of columns x rows out of range)");
        Xform ocs;
        if (!OcsFrame(Point(e, 210, {0, 0, 1}), ocs)) return Skip(e, " (no extrusion direction)");
        const Block& b = it->second;
        const std::string_view own = Text(e, 8);
        const std::string_view inherited = own == "0" || own.empty() ? layer : own;
        const std::string handle(Text(e, 5));
        const std::string chain =
            inserts.empty() ? handle : inserts + "/" + (handle.empty() ? "?" : handle);
        const double cr = std::cos(rot), sr = std::sin(rot);
        stack.push_back(key);
        for (long long row = 0; row < rows; ++row) {
            for (long long col = 0; col < cols; ++col) {
                // Blocks of nothing nested deep in arrays add no curves but
                // cost their placements.
                if (++placements > static_cast<size_t>(r.m_maxCurves))
                    return Fail(e.line, "the drawing places blocks more than " +
                                            std::to_string(r.m_maxCurves) + " times");
                const double ox = col * dc, oy = row * dr;
                // at + R(rot) (offset + S (p - base))
                Xform local{{{cr * sx, -sr * sy, 0, 0}, {sr * sx, cr * sy, 0, 0}, {0, 0, sz, 0}}};
                const V3 shift = (-1.0) * V3{sx * b.base.x, sy * b.base.y, sz * b.base.z};
                const V3 off{ox + shift.x, oy + shift.y, shift.z};
                local.m[0][3] = at.x + cr * off.x - sr * off.y;
                local.m[1][3] = at.y + sr * off.x + cr * off.y;
                local.m[2][3] = at.z + off.z;
                const Xform place = Compose(t, Compose(ocs, local));
                for (const Entity& child : b.entities)
                    if (!Expand(child, place, inherited, chain, depth + 1)) return false;
            }
        }
        stack.pop_back();
        return true;
    }

    bool LayerWanted(std::string_view layer) const {
        if (r.m_layers.IsEmpty()) return true;
        for (const zel::CString& l : r.m_layers)
            if (SameNoCase(std::string_view(l), layer)) return true;
        return false;
    }

    bool Expand(const Entity& e, const Xform& t, std::string_view parentLayer,
                const std::string& inserts, int depth) {
        if (bad) return false;
        std::string_view layer = Text(e, 8);
        if (depth > 0 && (layer == "0" || layer.empty())) layer = parentLayer;
        if (Int(e, 67, 0) == 1) return Skip(e, " in paper space");
        if (e.type == "INSERT") return Insert(e, t, layer, inserts, depth);
        const bool known = e.type == "LINE" || e.type == "ARC" || e.type == "CIRCLE" ||
                           e.type == "LWPOLYLINE" || e.type == "POLYLINE" || e.type == "SPLINE" ||
                           e.type == "ELLIPSE";
        if (!known) return Skip(e, "");
        if (!LayerWanted(layer)) return Skip(e, " on another layer");
        const DXF_SOURCE src = Source(e, layer, inserts, -1);
        const size_t before = prims.size();
        const int skipsBefore = skips;
        bool ok = true;
        if (e.type == "LINE") {
            const V3 a = Point(e, 10), b = Point(e, 11);
            if (bad) return false;
            ok = EmitLine(src, t, a, b);
        } else if (e.type == "ARC" || e.type == "CIRCLE") {
            const V3 c = Point(e, 10);
            const double radius = Num(e, 40, 0);
            double a0 = 0, a1 = 2 * kPi;
            if (e.type == "ARC") {
                a0 = Num(e, 50, 0) * kPi / 180;
                a1 = Num(e, 51, 0) * kPi / 180;
                a1 = a0 + Sweep(a0, a1);
            }
            if (bad) return false;
            Xform place;
            if (!Ocs(e, t, place)) return Skip(e, " (no extrusion direction)");
            if (!(radius > 0)) return Skip(e, " (no extent)");
            ok = EmitConic(src, place, c, {radius, 0, 0}, {0, radius, 0}, a0, a1, nullptr);
        } else if (e.type == "LWPOLYLINE" || e.type == "POLYLINE") {
            ok = Polyline(e, t, src);
        } else if (e.type == "SPLINE") {
            ok = Spline(e, t, src);
        } else {
            ok = Ellipse(e, t, src);
        }
        if (!ok || bad) return false;
        if (prims.size() > before)
            ++read[std::string(e.type)];
        else if (skips == skipsBefore)
            Skip(e, " (no extent)");
        return true;
    }

    // ---- chords ----

    static DM_VTEX ConicAt(const Prim& p, double t) {
        return {p.c.x + p.u.x * std::cos(t) + p.v.x * std::sin(t),
                p.c.y + p.u.y * std::cos(t) + p.v.y * std::sin(t)};
    }

    static DM_VTEX SplineAt(const Prim& p, double u) {
        const int deg = p.degree;
        const int n = static_cast<int>(p.ctrl.size());
        // The knot span holding u, within [knots[deg], knots[n]].
        int k = static_cast<int>(std::upper_bound(p.knots.begin(), p.knots.end(), u) -
                                 p.knots.begin()) -
                1;
        k = std::clamp(k, deg, n - 1);
        while (k > deg && p.knots[k] == p.knots[k + 1]) --k;
        double x[kMaxSplineDegree + 1], y[kMaxSplineDegree + 1], w[kMaxSplineDegree + 1];
        for (int j = 0; j <= deg; ++j) {
            const int i = k - deg + j;
            const double wi = p.weights.empty() ? 1.0 : p.weights[i];
            x[j] = p.ctrl[i].x * wi;
            y[j] = p.ctrl[i].y * wi;
            w[j] = wi;
        }
        for (int r = 1; r <= deg; ++r) {
            for (int j = deg; j >= r; --j) {
                const int i = k - deg + j;
                const double den = p.knots[i + deg - r + 1] - p.knots[i];
                const double a = den > 0 ? (u - p.knots[i]) / den : 0;
                x[j] = (1 - a) * x[j - 1] + a * x[j];
                y[j] = (1 - a) * y[j - 1] + a * y[j];
                w[j] = (1 - a) * w[j - 1] + a * w[j];
            }
        }
        return {x[deg] / w[deg], y[deg] / w[deg]};
    }

    static double DistToChord(DM_VTEX p, DM_VTEX a, DM_VTEX b) {
        const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
        double s = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0;
        s = std::clamp(s, 0.0, 1.0);
        return std::hypot(p.x - a.x - s * dx, p.y - a.y - s * dy);
    }

    // Halves [ua, ub] until the curve stays within tol of the chord at its
    // quarter points, appending the points after pa.
    void SplinePiece(const Prim& p, double ua, DM_VTEX pa, double ub, DM_VTEX pb, double tol,
                     int depth, zel::MArray<DM_VTEX>& out) {
        double err = 0;
        DM_VTEX mid{};
        for (int q = 1; q <= 3; ++q) {
            const DM_VTEX at = SplineAt(p, ua + (ub - ua) * q / 4);
            if (q == 2) mid = at;
            err = std::max(err, DistToChord(at, pa, pb));
        }
        if (err <= tol || depth >= kMaxSplineDepth) {
            out.Add(pb);
            return;
        }
        const double um = (ua + ub) / 2;
        SplinePiece(p, ua, pa, um, mid, tol, depth + 1, out);
        SplinePiece(p, um, mid, ub, pb, tol, depth + 1, out);
    }

    bool Chords(double tol) {
        double total = 0;
        for (const Prim& p : prims) {
            if (p.kind != Prim::kConic) continue;
            const double sweep = std::fabs(p.t1 - p.t0);
            const double s = SpectralNorm(p.u, p.v);
            const double step = tol >= s ? kPi / 2 : 2 * std::acos(1 - tol / s);
            total += std::ceil(sweep / std::min(step, kPi / 2)) + 1;
        }
        if (total > kMaxPoints) {
            char t[64];
            std::snprintf(t, sizeof t, "%g", tol);
            return Fail(0, std::string("the chord tolerance ") + t + " asks for more than " +
                               std::to_string(static_cast<long long>(kMaxPoints)) + " points");
        }
        size_t points = 0;
        r.m_curves.SetSize(static_cast<int>(prims.size()));
        for (size_t i = 0; i < prims.size(); ++i) {
            const Prim& p = prims[i];
            DM_CURVE& c = r.m_curves[static_cast<int>(i)];
            c.id = static_cast<uint32_t>(i + 1);
            c.line = p.source.line;
            c.points.RemoveAll();
            if (p.kind == Prim::kLine) {
                c.points.Add(p.p0);
                c.points.Add(p.p1);
            } else if (p.kind == Prim::kConic) {
                const double sweep = p.t1 - p.t0, s = SpectralNorm(p.u, p.v);
                const double step = tol >= s ? kPi / 2 : 2 * std::acos(1 - tol / s);
                const int n = std::max(
                    2, static_cast<int>(std::ceil(std::fabs(sweep) / std::min(step, kPi / 2))));
                for (int k = 0; k <= n; ++k) c.points.Add(ConicAt(p, p.t0 + sweep * k / n));
                if (p.exactEnds) {
                    c.points[0] = p.p0;
                    c.points[n] = p.p1;
                } else if (std::fabs(std::fabs(sweep) - 2 * kPi) < 1e-12) {
                    c.points[n] = c.points[0];  // a whole turn closes exactly
                }
            } else {
                const int n = static_cast<int>(p.ctrl.size());
                double prevU = p.knots[p.degree];
                DM_VTEX prev = SplineAt(p, prevU);
                c.points.Add(prev);
                for (int k = p.degree + 1; k <= n; ++k) {
                    const double u = p.knots[k];
                    if (!(u > prevU)) continue;
                    DM_VTEX at = SplineAt(p, u);
                    SplinePiece(p, prevU, prev, u, at, tol, 0, c.points);
                    prev = at;
                    prevU = u;
                    if (points + c.points.GetCount() > kMaxPoints) {
                        char t[64];
                        std::snprintf(t, sizeof t, "%g", tol);
                        return Fail(
                            0, std::string("the chord tolerance ") + t + " asks for more than " +
                                   std::to_string(static_cast<long long>(kMaxPoints)) + " points");
                    }
                }
                // A closed spline closes exactly.
                const DM_VTEX first = c.points[0];
                DM_VTEX& last = c.points[c.points.GetCount() - 1];
                if (std::fabs(first.x - last.x) <= 1e-12 * (1 + std::fabs(first.x)) &&
                    std::fabs(first.y - last.y) <= 1e-12 * (1 + std::fabs(first.y)))
                    last = first;
                if (c.points.GetCount() == 2 && p.degree > 1) {
                    // Straight between its ends at this tolerance: keep its middle.
                    const DM_VTEX end = c.points[1];
                    c.points[1] = SplineAt(p, (p.knots[p.degree] + p.knots[n]) / 2);
                    c.points.Add(end);
                }
            }
            points += static_cast<size_t>(c.points.GetCount());
            r.m_sources.Add(p.source);
        }
        return true;
    }

    double Extent() const {
        double minx = INFINITY, miny = INFINITY, maxx = -INFINITY, maxy = -INFINITY;
        auto grow = [&](double x, double y) {
            minx = std::min(minx, x), maxx = std::max(maxx, x);
            miny = std::min(miny, y), maxy = std::max(maxy, y);
        };
        for (const Prim& p : prims) {
            if (p.kind == Prim::kLine) {
                grow(p.p0.x, p.p0.y);
                grow(p.p1.x, p.p1.y);
            } else if (p.kind == Prim::kConic) {
                const double hx = std::hypot(p.u.x, p.v.x), hy = std::hypot(p.u.y, p.v.y);
                grow(p.c.x - hx, p.c.y - hy);
                grow(p.c.x + hx, p.c.y + hy);
            } else {
                for (const DM_VTEX& q : p.ctrl) grow(q.x, q.y);
            }
        }
        return prims.empty() ? 0 : std::hypot(maxx - minx, maxy - miny);
    }

    bool Run(std::string_view text) {
        if (!Tokenize(text) || !Read()) return false;
        const Xform id = Identity();
        for (const Entity& e : model)
            if (!Expand(e, id, "0", "", 0)) return false;
        double tol = r.m_tolerance;
        if (!(tol > 0)) {
            const double d = Extent();
            tol = d > 0 && std::isfinite(d) ? d * kRelativeTolerance : 1e-6;
        }
        r.m_usedTolerance = tol;
        if (!Chords(tol)) return false;
        for (const auto& [what, n] : read) r.m_read.Add({zel::CString(what.c_str()), n});
        for (const auto& [what, n] : skipped) r.m_skipped.Add({zel::CString(what.c_str()), n});
        return true;
    }
};

MDxfReader::MDxfReader() = default;

void MDxfReader::AddLayer(const char* name) { m_layers.Add(zel::CString(name ? name : "")); }

void MDxfReader::SetChordTolerance(double tolerance) {
    m_tolerance = std::isfinite(tolerance) && tolerance > 0 ? tolerance : 0;
}

void MDxfReader::SetMaxInsertDepth(int depth) { m_maxDepth = std::max(0, depth); }

void MDxfReader::SetMaxCurves(int count) { m_maxCurves = std::max(0, count); }

void MDxfReader::Clear() {
    m_curves.RemoveAll();
    m_sources.RemoveAll();
    m_read.RemoveAll();
    m_skipped.RemoveAll();
    m_insUnits = -1;
    m_usedTolerance = 0;
    m_error.Empty();
    m_errorLine = 0;
}

int MDxfReader::ReadText(std::string_view text) {
    Clear();
    Impl impl(*this);
    if (impl.Run(text)) return 1;
    const zel::CString error = m_error;
    const int line = m_errorLine;
    Clear();
    m_error = error;
    m_errorLine = line;
    if (m_error.IsEmpty()) m_error = "the drawing cannot be read";
    return 0;
}

int MDxfReader::ReadFile(const char* path) {
    Clear();
    std::string text;
    int why = 0;
    if (!zel::platform::ReadFileBytes(path, text, kMaxDxfFileBytes, &why)) {
        m_error.Format("cannot read '%s': %s", path ? path : "", zel::platform::FileErrorText(why));
        return 0;
    }
    return ReadText(text);
}

const char* MDxfReader::UnitName(int u) {
    static const char* const names[] = {"",   "in",  "ft",  "mi", "mm", "cm", "m",
                                        "km", "uin", "mil", "yd", "A",  "nm", "um",
                                        "dm", "dam", "hm",  "Gm", "AU", "ly", "pc"};
    return u >= 0 && u < static_cast<int>(sizeof names / sizeof names[0]) ? names[u] : "";
}

zel::CString MDxfReader::CurveName(const DXF_SOURCE& s) {
    zel::CString name = s.type;
    if (!s.handle.IsEmpty())
        name += "#" + s.handle;
    else
        name.AppendFormat("@%d", s.line);
    if (s.segment >= 0) name.AppendFormat(":%d", s.segment);
    if (!s.inserts.IsEmpty()) name += "@" + s.inserts;
    return name;
}

}  // namespace zel::lib
