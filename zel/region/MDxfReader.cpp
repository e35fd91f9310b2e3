// Reading DXF drawings into curves. One pass over the text walks the
// sections: blocks are kept as spans of the text (their entities re-read at
// each placement), model-space entities are turned into curves as they come,
// so no list of every group is ever held. Straight curves are final at once;
// curved ones wait for the chord tolerance, which depends on the drawing's
// extent, and are then cut into chords.
#include "zel/region/MDxfReader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "zel/platform/file.h"
#include "zel/region/MDomainMaker.h"
#include "zel/region/dxf_binary_internal.h"
#include "zel/region/grid_cells.h"
#include "zel/region/field_text.h"

namespace zel::lib {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRelativeTolerance = 1e-4;
// A given chord tolerance is raised to this share of the drawing's diagonal:
// finer chords only multiply points below what the domain maker resolves.
constexpr double kMinRelativeTolerance = 1e-9;
// Sweeps within this of a whole turn (radians) are whole turns: angles
// written with a dozen digits miss 2 pi by rounding, not by intent.
constexpr double kTurnSlack = 1e-9;
constexpr double kMaxPoints = 20000000;
constexpr long long kMaxArray = 100000;  // columns x rows of one INSERT
constexpr int kMaxSplineDegree = 11;
constexpr int kMaxSplineDepth = 16;  // halvings of one knot span
// Rounds of chord points asked for by other curves' points (each round's
// new points may lie in caps of other curves).
constexpr int kCapRounds = 4;
// Pairs of point and chord a round of chord points where curves come near
// weighs at most: this many per point looked at, and this many more. Real
// drawings weigh up to about a hundred per point (dense details in a large
// sheet); points crowding into a few cells weigh thousands.
constexpr double kCapPairsPerPoint = 1024;
constexpr double kCapPairsFree = 1 << 20;
// Cells per point at most in the grid of cells about as wide as the reach,
// and what holding a chord in one cell of it costs, in pairs weighed.
constexpr double kCapFineCells = 16;
constexpr double kCapEntryCost = 8;
// Entities of types that give no curves are counted by type, up to this many
// different types; beyond, together (a file of millions of made-up types
// would otherwise cost a counter each).
constexpr size_t kMaxOtherKinds = 256;
constexpr double kPointBytes = sizeof(DM_VTEX);
// What the heap adds to each block it gives (its header, and rounding).
constexpr double kAllocBytes = 16;

// Group codes the format has.
constexpr int kMinGroupCode = -5, kMaxGroupCode = 1071;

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

std::string Upper(std::string_view s) {
    std::string key(s);
    for (char& c : key)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return key;
}

bool ParseNumber(std::string_view s, double& out) {
    s = Trim(s);
    if (!s.empty() && s[0] == '+') s.remove_prefix(1);
    auto res = std::from_chars(s.data(), s.data() + s.size(), out, std::chars_format::general);
    return !s.empty() && res.ec == std::errc() && res.ptr == s.data() + s.size() &&
           std::isfinite(out);
}

bool ParseInteger(std::string_view s, long long& out) {
    s = Trim(s);
    if (!s.empty() && s[0] == '+') s.remove_prefix(1);
    auto res = std::from_chars(s.data(), s.data() + s.size(), out);
    return !s.empty() && res.ec == std::errc() && res.ptr == s.data() + s.size();
}

std::string Decimal(double v) {
    char t[64];
    std::snprintf(t, sizeof t, "%g", v);
    return t;
}

// The group pairs of a text, one at a time.
struct Cursor {
    std::string_view text;
    size_t pos = 0;
    int line = 0;       // lines read so far
    bool zeros = true;  // the text may hold a zero byte: each line is checked

    bool NextLine(std::string_view& out) {
        if (pos >= text.size()) return false;
        const size_t nl = text.find('\n', pos);
        const size_t end = nl == std::string_view::npos ? text.size() : nl;
        out = std::string_view(text.data() + pos, end - pos);  // pos < end + 1 <= size
        pos = nl == std::string_view::npos ? text.size() : nl + 1;
        ++line;
        if (!out.empty() && out.back() == '\r') out.remove_suffix(1);
        return true;
    }
};

enum class Next { kGroup, kEnd, kError };

// A group code line as written: blanks, an optional minus, at most nine
// digits, blanks. False for anything else, which ReadGroup weighs in full.
bool PlainCode(std::string_view line, int& code) {
    size_t i = 0;
    const size_t n = line.size();
    while (i < n && (line[i] == ' ' || line[i] == '\t')) ++i;
    const bool minus = i < n && line[i] == '-';
    if (minus) ++i;
    const size_t first = i;
    int v = 0;
    while (i < n && i - first < 9 && line[i] >= '0' && line[i] <= '9')
        v = v * 10 + (line[i++] - '0');
    if (i == first) return false;
    while (i < n && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i != n) return false;
    code = minus ? -v : v;
    return true;
}

// The faults of the group stream, out of the way of the groups read.
[[gnu::cold, gnu::noinline]] Next ZeroByte(std::string& error, int& errorLine, int line) {
    errorLine = line;
    error = "contains a zero byte";
    return Next::kError;
}
[[gnu::cold, gnu::noinline]] Next NotACode(std::string& error, int& errorLine, int line,
                                           std::string_view codeLine) {
    errorLine = line;
    error = "'" + QuoteField(codeLine) + "' is not a group code";
    return Next::kError;
}
[[gnu::cold, gnu::noinline]] Next NoValue(std::string& error, int& errorLine, int line, int code) {
    errorLine = line;
    error = "the group code " + std::to_string(code) + " has no value (the file ends)";
    return Next::kError;
}

// The next group (comments skipped). kError with the message and its line.
Next ReadGroup(Cursor& c, Group& g, std::string& error, int& errorLine) {
    std::string_view codeLine, value;
    while (c.NextLine(codeLine)) {
        const int at = c.line;
        if (c.zeros && codeLine.find('\0') != std::string_view::npos)
            return ZeroByte(error, errorLine, at);
        int code = 0;
        bool isCode = PlainCode(codeLine, code);
        if (!isCode) {
            const std::string_view t = Trim(codeLine);
            if (t.empty() && c.pos >= c.text.size()) return Next::kEnd;  // a blank last line
            auto res = std::from_chars(t.data(), t.data() + t.size(), code);
            isCode = !t.empty() && res.ec == std::errc() && res.ptr == t.data() + t.size();
        }
        if (!isCode || code < kMinGroupCode || code > kMaxGroupCode)
            return NotACode(error, errorLine, at, codeLine);
        if (!c.NextLine(value)) return NoValue(error, errorLine, at, code);
        if (c.zeros && value.find('\0') != std::string_view::npos)
            return ZeroByte(error, errorLine, c.line);
        if (code == 999) continue;  // comment
        g = {code, value, at};
        return Next::kGroup;
    }
    return Next::kEnd;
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
// equal angles, and angles a whole turn apart up to rounding, make a whole
// turn.
double Sweep(double a0, double a1) {
    double s = std::fmod(a1 - a0, 2 * kPi);
    if (!std::isfinite(s)) return 2 * kPi;
    if (s < 0) s += 2 * kPi;
    if (s <= kTurnSlack || s >= 2 * kPi - kTurnSlack) return 2 * kPi;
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

// ---- entities ----

enum Kind : uint8_t {
    kLineKind,
    kArcKind,
    kCircleKind,
    kLwPolylineKind,
    kPolylineKind,
    kSplineKind,
    kEllipseKind,
    kInsertKind,
    kOtherKind
};
const char* const kKindNames[] = {"LINE",     "ARC",    "CIRCLE",  "LWPOLYLINE",
                                  "POLYLINE", "SPLINE", "ELLIPSE", "INSERT"};

Kind KindOf(std::string_view type) {
    for (int k = 0; k < kOtherKind; ++k)
        if (type == kKindNames[k]) return static_cast<Kind>(k);
    return kOtherKind;
}

// An entity as where its groups start in the text, after its 0 group; they
// run to the next 0 group (a POLYLINE's run on through its VERTEX entities).
// 12 bytes: a drawing of the shortest entities keeps about 2 bytes for 1 of
// text.
struct Entity {
    uint32_t begin = 0;
    int line = 0;             // line of its 0 group
    uint32_t parts : 28 = 1;  // vertices of a polyline: the curves it may give
    uint32_t kind : 4 = kOtherKind;
};

// Curves and block placements one placement of a block adds.
struct Cost {
    double curves = 0, placements = 0;
};

struct Block {
    V3 base{0, 0, 0};
    bool unreadable = false;  // its base point does not read
    std::deque<Entity> entities;  // grows without copying what it holds
    // Entities of kinds that give no curves, by what they are counted as
    // each time the block is placed.
    std::vector<std::pair<std::string, int>> others;
    int costState = 0;  // 0 not summed, 1 being summed, 2 summed in cost
    Cost cost;
};

// The groups of one entity that are looked up by code: the first of each
// code, so that an entity of millions of groups keeps at most one per code.
struct Fields {
    std::vector<Group> g;
    bool bad = false;  // a value that was asked for does not read

    void Add(const Group& x) {
        const unsigned bit = static_cast<unsigned>(x.code - kMinGroupCode);
        if (seen[bit / 64] >> (bit % 64) & 1) return;
        seen[bit / 64] |= uint64_t{1} << (bit % 64);
        g.push_back(x);
    }
    void Clear() {
        g.clear();
        for (uint64_t& w : seen) w = 0;
    }
    const Group* Find(int code) const {
        for (const Group& x : g)
            if (x.code == code) return &x;
        return nullptr;
    }
    double Num(int code, double def) {
        double v = def;
        if (const Group* x = Find(code))
            if (!ParseNumber(x->value, v)) bad = true, v = def;
        return v;
    }
    long long Int(int code, long long def) {
        long long v = def;
        if (const Group* x = Find(code))
            if (!ParseInteger(x->value, v)) bad = true, v = def;
        return v;
    }
    std::string_view Text(int code) const {
        const Group* x = Find(code);
        return x ? Trim(x->value) : std::string_view();
    }
    V3 Point(int code, V3 def = {0, 0, 0}) {
        return {Num(code, def.x), Num(code + 10, def.y), Num(code + 20, def.z)};
    }

private:
    uint64_t seen[(kMaxGroupCode - kMinGroupCode) / 64 + 1] = {};
};

// A curved curve waiting for the chord tolerance: c + u cos t + v sin t for
// t from t0 to t1, with its ends given exactly when it is a polyline bulge.
struct Conic {
    int curve;
    bool exactEnds;
    DM_VTEX c, u, v, p0, p1;
    double t0, t1;
};

struct SplineCurve {
    int curve;
    int degree;
    std::vector<double> knots, weights;
    std::vector<DM_VTEX> ctrl;
};

// A list that grows by chunks: no element is ever moved, and growing never
// holds old and new storage at once. The first chunk holds 64 KiB, each next
// one twice the one before, up to 32 MiB, from where every chunk is that
// large: large enough that the allocator maps them apart from its heap, so
// freeing them gives the memory back at once, while a small drawing does not
// map (and, under a memory checker, mark) 32 MiB to read a few entities.
// Chunks are constructed as they fill (untouched pages take no memory).
template <class T>
class Chunked {
public:
    Chunked() = default;
    Chunked(const Chunked&) = delete;
    Chunked& operator=(const Chunked&) = delete;
    ~Chunked() { Clear(); }

    size_t size() const { return m_count; }
    T& Add() {
        if (m_count == m_end) {
            const size_t cap =
                m_chunks.empty() ? kFirst : std::min(2 * (m_end - m_start.back()), kChunk);
            m_chunks.push_back(static_cast<T*>(::operator new(cap * sizeof(T))));
            m_start.push_back(m_end);
            m_end += cap;
        }
        T* at = m_chunks.back() + (m_count - m_start.back());
        ::new (static_cast<void*>(at)) T();
        ++m_count;
        return *at;
    }
    T& operator[](size_t i) {
        const auto next = std::upper_bound(m_start.begin(), m_start.end(), i);
        const size_t c = static_cast<size_t>(next - m_start.begin()) - 1;
        return m_chunks[c][i - m_start[c]];
    }
    template <class F>
    void ForEach(F&& f) {
        for (size_t c = 0; c < m_chunks.size(); ++c) {
            const size_t n = Filled(c);
            for (size_t i = 0; i < n; ++i) f(m_chunks[c][i]);
        }
    }
    void Clear() {
        for (size_t c = 0; c < m_chunks.size(); ++c) {
            const size_t n = Filled(c);
            for (size_t i = 0; i < n; ++i) m_chunks[c][i].~T();
            ::operator delete(m_chunks[c]);
        }
        m_chunks.clear();
        m_start.clear();
        m_count = m_end = 0;
    }

private:
    // Elements in use in chunk c.
    size_t Filled(size_t c) const {
        const size_t end = c + 1 < m_start.size() ? m_start[c + 1] : m_end;
        return std::min(end, m_count) - m_start[c];
    }

    static constexpr size_t kChunk = (size_t{32} << 20) / sizeof(T) + 1;
    static constexpr size_t kFirst = std::min(kChunk, (size_t{64} << 10) / sizeof(T) + 1);
    std::vector<T*> m_chunks;
    std::vector<size_t> m_start;  // index of each chunk's first element
    size_t m_count = 0, m_end = 0;
};

// Outcome of adding one curve.
enum class Emitted { kYes, kNoExtent, kOutOfRange, kFailed };

}  // namespace

struct MDxfReader::Impl {
    // What one curve of the result costs: its record, its source and its
    // point list (two points, or the room counted when its chords are cut).
    static constexpr double kCurveBytes =
        sizeof(DM_CURVE) + sizeof(CurveSource) + 2 * kPointBytes + kAllocBytes;

    // The entity being turned into curves, for its source record, which is
    // made with its first curve.
    struct Origin {
        Kind kind = kOtherKind;
        std::string_view handle, layer;
        uint32_t inserts = 0;  // text of its INSERT chain (offset in r.m_texts)
        int line = 0;
        int segment = -1;
        int64_t entity = -1;  // its record, once made
    };
    // The INSERTs that placed an entity: "7A/7B", and the same as a text of
    // the sources.
    struct Chain {
        std::string text;
        uint32_t ref = 0;
    };

    MDxfReader& r;
    std::string_view text;
    Cursor cur;
    Group g{};
    bool have = false;                              // g holds a group
    size_t groupAt = 0;                             // offset of g's code line
    int lastLine = 0;                               // line of the last group code read
    std::unordered_map<std::string, Block> blocks;  // by upper-case name
    Chunked<Entity> model;                          // model-space entities that may give curves
    std::unordered_set<std::string> frames;         // handles of MTEXT frames (upper case)
    std::unordered_set<std::string> otherKinds;     // what Other has counted entities as
    size_t ncurves = 0;  // curves made (the result lists may be sized beyond)
    Chunked<Conic> conics;
    std::vector<SplineCurve> splines;
    std::map<std::string, int> read, skipped;
    std::vector<std::string> stack;  // blocks being expanded
    std::unordered_map<std::string, uint32_t> texts;  // layer names and chains held
    uint32_t lastText = 0;                            // the text Intern gave last
    bool bad = false;
    bool binary = false;  // the text is the text form of a binary file
    // The entity ReadEntities passed last has a group Other reads (67, 1000).
    bool otherGroups = false;
    int skips = 0;          // entities and segments skipped so far
    size_t placements = 0;  // blocks placed by INSERTs so far
    double budget = 0;      // bytes the read may hold beyond the text
    double used = 0;        // bytes counted against it
    double minx = INFINITY, miny = INFINITY, maxx = -INFINITY, maxy = -INFINITY;

    explicit Impl(MDxfReader& reader) : r(reader) {}

    // A line of the text as the reader shows it: in the text form of a
    // binary file, group n's code is on line 2n - 1 and its value on 2n, and
    // the group is shown.
    int Shown(int line) const { return binary ? (line + 1) / 2 : line; }

    bool Fail(int line, const std::string& msg) {
        if (!bad) {
            bad = true;
            r.m_errorLine = Shown(line);
            if (line > 0)
                r.m_error.Format(binary ? "group %d: %s" : "line %d: %s", Shown(line), msg.c_str());
            else
                r.m_error = msg.c_str();
        }
        return false;
    }

    // Replaces a binary file's bytes by the text of its groups, which is
    // then read as any text is.
    bool TextForm(std::string_view bytes, std::string& text) {
        BinaryDxfFault fault;
        if (!BinaryDxfText(bytes, kMaxDxfFileBytes, text, fault)) {
            std::string().swap(text);
            bad = true;
            r.m_errorLine = fault.group;
            if (fault.group > 0)
                r.m_error.Format("group %d (byte %zu): %s", fault.group, fault.byte,
                                 fault.what.c_str());
            else
                r.m_error = fault.what.c_str();
            return false;
        }
        binary = true;
        return true;
    }

    std::string BudgetText() const {
        char t[64];
        std::snprintf(t, sizeof t, "%.0f MB", budget / 1e6);
        return t;
    }

    // Counts bytes the read is about to hold; false (failed) beyond the
    // budget.
    bool Spend(double bytes, int line, const char* what) {
        used += bytes;
        if (used <= budget) return true;
        return Fail(line, std::string(what) + " needs more than the " + BudgetText() +
                              " this drawing may use");
    }

    // ---- the group stream ----

    bool Advance() {
        groupAt = cur.pos;
        std::string error;
        int line = 0;
        switch (ReadGroup(cur, g, error, line)) {
            case Next::kGroup:
                have = true, lastLine = g.line;
                return true;
            case Next::kEnd:
                have = false;
                return true;
            case Next::kError:
                have = false;
                return Fail(line, error);
        }
        return false;
    }
    bool IsZero(std::string_view what) const {
        return have && g.code == 0 && Trim(g.value) == what;
    }
    // Moves to the next 0 group (or the end), counting code-10 groups and
    // noting a group Other looks at (67 paper space, 1000 extended text).
    bool SkipToZero(uint32_t* tens = nullptr, bool* forOther = nullptr) {
        do {
            if (!Advance()) return false;
            if (tens && have && g.code == 10) ++*tens;
            if (forOther && have && (g.code == 67 || g.code == 1000)) *forOther = true;
        } while (have && g.code != 0);
        return true;
    }
    int EndLine() const { return lastLine + 1; }

    // Calls f for each group of an entity's span, in order.
    template <class F>
    void EachGroup(const Entity& e, F&& f) const {
        Cursor c{text, e.begin, e.line + 1, cur.zeros};
        Group x{};
        std::string error;
        int line = 0;
        while (ReadGroup(c, x, error, line) == Next::kGroup) {
            if (x.code == 0 && !(e.kind == kPolylineKind && Trim(x.value) == "VERTEX")) return;
            f(x);
        }
    }

    // ---- structure ----

    // Entities from the current 0 group up to the 0 group named end; VERTEX
    // entities belong to the POLYLINE before them, ATTRIB and SEQEND to the
    // INSERT or POLYLINE before them.
    template <class Sink>
    bool ReadEntities(std::string_view end, Sink&& sink) {
        while (true) {
            if (!have) return Fail(EndLine(), "the file ends before " + std::string(end));
            if (g.code != 0)
                return Fail(g.line, "expected an entity (group code 0), found group code " +
                                        std::to_string(g.code));
            const std::string_view type = Trim(g.value);
            if (type == end) return true;
            if (type == "ENDSEC" || type == "EOF" || type == "SECTION")
                return Fail(g.line, "'" + QuoteField(type) + "' before " + std::string(end));
            Entity e;
            e.kind = KindOf(type);
            e.line = g.line;
            e.begin = static_cast<uint32_t>(cur.pos);
            uint32_t parts = 0;
            otherGroups = false;
            if (!SkipToZero(e.kind == kLwPolylineKind ? &parts : nullptr,
                            e.kind == kOtherKind ? &otherGroups : nullptr))
                return false;
            if (e.kind == kPolylineKind) {
                while (IsZero("VERTEX")) {
                    ++parts;
                    if (!SkipToZero()) return false;
                }
            }
            e.parts = std::clamp<uint32_t>(parts, 1, (1u << 28) - 1);
            if (type == "VERTEX") {
                ++skipped["VERTEX outside a POLYLINE"];
                ++skips;
            } else if (type != "SEQEND" && type != "ATTRIB") {
                if (!sink(e, type)) return false;
            }
        }
    }

    // What an entity of a kind that gives no curves is counted as; an MTEXT
    // also names the polylines that draw its frame.
    // Called for the entity ReadEntities has just passed: its groups are
    // read again only when otherGroups says one of them matters here.
    std::string Other(const Entity& e, std::string_view type) {
        bool paper = false, borders = false;
        const bool mtext = type == "MTEXT";
        if (otherGroups) {
            EachGroup(e, [&](const Group& x) {
                if (x.code == 67) {
                    long long v = 0;
                    paper = ParseInteger(x.value, v) && v == 1;
                } else if (mtext && x.code == 1000) {
                    const std::string_view v = Trim(x.value);
                    if (v == "ACAD_MTEXT_TEXT_BORDERS_BEGIN") borders = true;
                    if (v == "ACAD_MTEXT_TEXT_BORDERS_END") borders = false;
                } else if (borders && x.code == 1005) {
                    const std::string handle = Upper(Trim(x.value));
                    if (!frames.count(handle) &&
                        Spend(static_cast<double>(handle.size() + 64), x.line, "the drawing"))
                        frames.insert(handle);
                }
            });
        }
        std::string what = std::string(type) + (paper ? " in paper space" : "");
        if (!otherKinds.count(what)) {
            if (otherKinds.size() >= kMaxOtherKinds) return "entities of further types";
            otherKinds.insert(what);
        }
        return what;
    }

    bool ModelEntity(const Entity& e, std::string_view type) {
        if (e.kind == kOtherKind) {
            ++skipped[Other(e, type)];
            ++skips;
            return !bad;
        }
        if (!Spend(sizeof(Entity), e.line, "the drawing")) return false;
        model.Add() = e;
        return true;
    }

    bool ReadBlocks() {
        while (IsZero("BLOCK")) {
            const int at = g.line;
            Fields head;
            while (true) {
                if (!Advance()) return false;
                if (!have || g.code == 0) break;
                head.Add(g);
            }
            Block blk;
            blk.base = head.Point(10);
            blk.unreadable = head.bad;
            const std::string key = Upper(head.Text(2));
            bool ok = ReadEntities("ENDBLK", [&](const Entity& e, std::string_view type) {
                if (e.kind == kOtherKind) {
                    const std::string what = Other(e, type);
                    auto it = std::find_if(blk.others.begin(), blk.others.end(),
                                           [&](const auto& o) { return o.first == what; });
                    if (it == blk.others.end())
                        blk.others.push_back({what, 1});
                    else
                        ++it->second;
                    return !bad;
                }
                if (!Spend(sizeof(Entity), e.line, "the drawing's blocks")) return false;
                blk.entities.push_back(e);
                return true;
            });
            if (!ok || !SkipToZero()) return false;  // ENDBLK
            (void)at;
            if (!key.empty() && !blocks.count(key) &&
                !Spend(static_cast<double>(sizeof(Block) + 2 * key.size() + 64), at,
                       "the drawing's blocks"))
                return false;
            if (!key.empty()) blocks[key] = std::move(blk);
        }
        if (have && !IsZero("ENDSEC"))
            return Fail(g.line, "expected BLOCK or ENDSEC, found '" + QuoteField(g.value) + "'");
        return true;
    }

    bool Read() {
        // Lines are checked for a zero byte only when the text holds one.
        cur = Cursor{text, 0, 0, text.find('\0') != std::string_view::npos};
        if (text.substr(0, 3) == "\xEF\xBB\xBF") cur.pos = 3;  // a UTF-8 byte-order mark
        if (!Advance()) return false;
        if (!have) return Fail(1, "no DXF groups (an empty file)");
        int stray = 0;
        while (have) {
            // Whatever follows the end (blank lines, an end-of-file byte of
            // old systems) is not read.
            if (IsZero("EOF")) break;
            if (!IsZero("SECTION")) {
                // Groups between sections (header variables some writers
                // leave after the header's end) belong to nothing.
                ++stray;
                if (!Advance()) return false;
                continue;
            }
            const int at = g.line;
            if (!Advance()) return false;
            if (!have || g.code != 2) return Fail(at, "a SECTION without its name (group code 2)");
            const std::string name(Trim(g.value));
            if (!Advance()) return false;
            if (name == "HEADER") {
                while (have && !IsZero("ENDSEC")) {
                    if (g.code == 0)
                        return Fail(g.line, "'" + QuoteField(g.value) + "' in the HEADER");
                    const bool units = g.code == 9 && Trim(g.value) == "$INSUNITS";
                    if (!Advance()) return false;
                    if (units && have && g.code == 70) {
                        long long u = 0;
                        if (!ParseInteger(g.value, u))
                            return Fail(g.line + 1, "'" + QuoteField(g.value) +
                                                        "' is not a whole number (group code 70)");
                        r.m_insUnits = static_cast<int>(std::clamp(u, -1LL, 1000LL));
                    }
                }
            } else if (name == "BLOCKS") {
                if (have && g.code != 0 && !SkipToZero()) return false;
                if (!ReadBlocks()) return false;
            } else if (name == "ENTITIES") {
                if (have && g.code != 0 && !SkipToZero()) return false;
                if (!ReadEntities("ENDSEC", [&](const Entity& e, std::string_view type) {
                        return ModelEntity(e, type);
                    }))
                    return false;
            } else {
                while (have && !IsZero("ENDSEC"))
                    if (!Advance()) return false;
            }
            if (!have)
                return Fail(EndLine(), "the file ends inside the section " + QuoteField(name));
            if (!Advance()) return false;  // ENDSEC
        }
        if (stray > 0) {
            skipped["groups outside a section"] += stray;
            skips += stray;
        }
        return !bad;
    }

    // ---- curves ----

    bool Skip(std::string what) {
        ++skipped[std::move(what)];
        ++skips;
        return true;
    }

    void Grow(DM_VTEX p) {
        minx = std::min(minx, p.x), maxx = std::max(maxx, p.x);
        miny = std::min(miny, p.y), maxy = std::max(maxy, p.y);
    }

    // The offset of a text of the sources, held once.
    bool Intern(std::string_view text, uint32_t& ref, int line) {
        if (text.empty()) return ref = 0, true;
        // Entities in a row mostly share their layer: the last text first.
        if (lastText > 0 && text == r.Text(lastText)) return ref = lastText, true;
        auto it = texts.find(std::string(text));
        if (it != texts.end()) return ref = lastText = it->second, true;
        // The text, its entry in the map (node, key and bucket) and what the
        // list of texts may grow by.
        if (!Spend(static_cast<double>(2 * text.size() + 96), line, "the drawing")) return false;
        if (r.m_texts.GetCount() + text.size() + 1 > UINT32_MAX)
            return Fail(line, "the drawing's names need more than 4 GB");
        ref = static_cast<uint32_t>(r.m_texts.GetCount());
        for (char c : text) r.m_texts.Add(c);
        r.m_texts.Add('\0');
        texts.emplace(std::string(text), ref);
        lastText = ref;
        return true;
    }

    // A handle as a number when it reads back as the same text.
    static bool HandleNumber(std::string_view h, uint64_t& value) {
        if (h.empty() || h.size() > 16 || (h.size() > 1 && h[0] == '0')) return false;
        value = 0;
        for (char c : h) {
            const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
            if (d < 0) return false;
            value = value << 4 | static_cast<uint64_t>(d);
        }
        return true;
    }

    // The source record of the entity, made once.
    bool Record(Origin& src) {
        if (src.entity >= 0) return true;
        SourceEntity rec{};
        rec.kind = src.kind;
        rec.line = Shown(src.line);
        rec.inserts = src.inserts;
        if (!Intern(src.layer, rec.layer, src.line)) return false;
        if (!src.handle.empty()) {
            uint32_t ref = 0;
            if (HandleNumber(src.handle, rec.handle)) {
                rec.handleForm = 1;
            } else {
                // A handle of its own as a text, not shared: added directly.
                if (!Spend(static_cast<double>(2 * src.handle.size() + 2), src.line,
                           "the drawing"))
                    return false;
                if (r.m_texts.GetCount() + src.handle.size() + 1 > UINT32_MAX)
                    return Fail(src.line, "the drawing's names need more than 4 GB");
                ref = static_cast<uint32_t>(r.m_texts.GetCount());
                for (char c : src.handle) r.m_texts.Add(c);
                r.m_texts.Add('\0');
                rec.handle = ref;
                rec.handleForm = 2;
            }
        }
        // The record, and what the list of records grows by when the room
        // reserved for it is full.
        const bool room = r.m_entities.GetCount() < r.m_entities.GetCapacity();
        if (!Spend((room ? 1.0 : 2.0) * sizeof(SourceEntity), src.line, "the drawing"))
            return false;
        src.entity = r.m_entities.GetCount();
        r.m_entities.Add(rec);
        return true;
    }

    // A new curve of the result, its points still empty.
    bool NewCurve(Origin& src, int& index) {
        if (ncurves >= static_cast<size_t>(r.m_maxCurves))
            return Fail(src.line, "the drawing expands to more than " +
                                      std::to_string(r.m_maxCurves) + " curves");
        if (!Spend(kCurveBytes, src.line, "the drawing") || !Record(src)) return false;
        index = static_cast<int>(ncurves++);
        if (index >= r.m_curves.GetCount()) {  // beyond the estimate
            r.m_curves.SetSize(index + 1);
            r.m_curveSources.SetSize(index + 1);
        }
        DM_CURVE& c = r.m_curves[index];
        c.id = static_cast<uint32_t>(index + 1);
        c.line = Shown(src.line);
        r.m_curveSources[index] = {static_cast<uint32_t>(src.entity), src.segment};
        return true;
    }

    Emitted EmitLine(Origin& src, const Xform& t, V3 a, V3 b) {
        const DM_VTEX p0 = Plan(Apply(t, a)), p1 = Plan(Apply(t, b));
        if (!Usable(p0) || !Usable(p1)) return Emitted::kOutOfRange;
        if (p0.x == p1.x && p0.y == p1.y) return Emitted::kNoExtent;
        int i = 0;
        if (!NewCurve(src, i)) return Emitted::kFailed;
        zel::MArray<DM_VTEX>& pts = r.m_curves[i].points;
        pts.SetSize(2);
        pts[0] = p0;
        pts[1] = p1;
        Grow(p0);
        Grow(p1);
        return Emitted::kYes;
    }

    static DM_VTEX ConicAt(const Conic& k, double t) {
        return {k.c.x + k.u.x * std::cos(t) + k.v.x * std::sin(t),
                k.c.y + k.u.y * std::cos(t) + k.v.y * std::sin(t)};
    }

    // The extent of a conic as drawn (x0, y0, x1, y1): its ends and the
    // turning points of x and y within its sweep.
    static void ConicBounds(const Conic& k, double box[4]) {
        const double lo = std::min(k.t0, k.t1), hi = std::max(k.t0, k.t1);
        box[0] = box[1] = INFINITY;
        box[2] = box[3] = -INFINITY;
        auto grow = [&](DM_VTEX p) {
            box[0] = std::min(box[0], p.x), box[1] = std::min(box[1], p.y);
            box[2] = std::max(box[2], p.x), box[3] = std::max(box[3], p.y);
        };
        grow(ConicAt(k, lo));
        grow(ConicAt(k, hi));
        for (const double turn : {std::atan2(k.v.x, k.u.x), std::atan2(k.v.y, k.u.y)}) {
            for (const double base : {turn, turn + kPi}) {
                const double at = base + 2 * kPi * std::ceil((lo - base) / (2 * kPi));
                if (at <= hi) grow(ConicAt(k, at));
            }
        }
    }

    void GrowConic(const Conic& k) {
        double box[4];
        ConicBounds(k, box);
        Grow({box[0], box[1]});
        Grow({box[2], box[3]});
    }

    // A conic c + u cos t + v sin t (local) for t from t0 to t1, placed by t.
    Emitted EmitConic(Origin& src, const Xform& t, V3 c, V3 u, V3 v, double t0, double t1,
                      const V3* ends) {
        Conic k{};
        k.c = Plan(Apply(t, c));
        k.u = Plan(ApplyVec(t, u));
        k.v = Plan(ApplyVec(t, v));
        k.t0 = t0;
        k.t1 = t1;
        if (ends) {
            k.p0 = Plan(Apply(t, ends[0]));
            k.p1 = Plan(Apply(t, ends[1]));
            k.exactEnds = true;
        }
        if (!Usable(k.c) || !Usable(k.u) || !Usable(k.v) || !Usable(k.p0) || !Usable(k.p1))
            return Emitted::kOutOfRange;
        if (!(SpectralNorm(k.u, k.v) > 0)) return Emitted::kNoExtent;
        if (!NewCurve(src, k.curve) || !Spend(sizeof(Conic), src.line, "the drawing"))
            return Emitted::kFailed;
        GrowConic(k);
        conics.Add() = k;
        return Emitted::kYes;
    }

    // One polyline segment from a to b (local, in the entity's system) with
    // its bulge: tan(included angle / 4), positive counter-clockwise.
    Emitted EmitSegment(Origin& src, const Xform& t, V3 a, V3 b, double bulge) {
        const double dx = b.x - a.x, dy = b.y - a.y, chord = std::hypot(dx, dy);
        // A bulge below 1e-12 rises less than 1e-12 of the chord: straight.
        if (std::fabs(bulge) < 1e-12 || !(chord > 0)) return EmitLine(src, t, a, b);
        // Written without the square of the bulge, which overflows for
        // large ones.
        const double d = chord / 4 * (1 / bulge - bulge);
        const double radius = chord / 4 * (1 / std::fabs(bulge) + std::fabs(bulge));
        const V3 c{(a.x + b.x) / 2 - dy / chord * d, (a.y + b.y) / 2 + dx / chord * d, a.z};
        const double start = std::atan2(a.y - c.y, a.x - c.x);
        const V3 ends[2] = {a, b};
        return EmitConic(src, t, c, {radius, 0, 0}, {0, radius, 0}, start,
                         start + 4 * std::atan(bulge), ends);
    }

    static Origin Source(const Entity& e, const Fields& f, std::string_view layer,
                         const Chain& inserts) {
        Origin s;
        s.kind = static_cast<Kind>(e.kind);
        s.handle = f.Text(5);
        s.layer = layer;
        s.inserts = inserts.ref;
        s.line = e.line;
        return s;
    }

    // The entity's coordinate system placed by t; false when its extrusion
    // direction has no length.
    static bool Ocs(Fields& f, const Xform& t, Xform& out) {
        Xform frame;
        if (!OcsFrame(f.Point(210, {0, 0, 1}), frame)) return false;
        out = Compose(t, frame);
        return true;
    }

    bool LayerWanted(std::string_view layer) const {
        if (r.m_layers.IsEmpty()) return true;
        for (const zel::CString& l : r.m_layers)
            if (SameNoCase(std::string_view(l), layer)) return true;
        return false;
    }

    // ---- entities ----

    struct Vx {
        V3 p;
        double bulge;
    };

    // The groups of an entity: lists of vertices, control points and knots
    // apart, the rest in f.
    struct Parsed {
        Fields f;
        std::vector<Vx> vx;     // POLYLINE vertices (z: elevation or 3D z)
        size_t lwVertices = 0;  // LWPOLYLINE vertices (read as segments are made)
        std::vector<V3> ctrl;
        std::vector<double> knots, weights;
        size_t fit = 0;
        double spent = 0;  // bytes counted for these lists
    };

    bool Parse(const Entity& e, Parsed& out) {
        Fields& f = out.f;
        auto num = [&](const Group& x) {
            double v = 0;
            if (!ParseNumber(x.value, v)) f.bad = true;
            return v;
        };
        if (e.kind == kLwPolylineKind) {
            // Vertices are only checked and counted here; Polyline reads
            // them again as it makes the segments, so a polyline of millions
            // of vertices keeps none.
            EachGroup(e, [&](const Group& x) {
                if (x.code == 10) {
                    num(x);
                    ++out.lwVertices;
                } else if (x.code == 20 || x.code == 42) {
                    num(x);
                } else if (x.code != 40 && x.code != 41 && x.code != 91) {
                    f.Add(x);
                }
            });
        } else if (e.kind == kPolylineKind) {
            if (!Spend(e.parts * sizeof(Vx), e.line, "a polyline")) return false;
            out.vx.reserve(e.parts);
            Fields vf;
            bool inVertex = false;
            auto finish = [&]() {
                if (!inVertex) return;
                // A spline frame point is not on the curve.
                if (!(vf.Int(70, 0) & 16)) out.vx.push_back({vf.Point(10), vf.Num(42, 0)});
                f.bad = f.bad || vf.bad;
                vf.Clear();
            };
            EachGroup(e, [&](const Group& x) {
                if (x.code == 0) {
                    finish();
                    inVertex = true;
                } else {
                    (inVertex ? vf : f).Add(x);
                }
            });
            finish();
        } else if (e.kind == kSplineKind) {
            // Counted before they are held: a spline of millions of control
            // points is refused at its budget.
            size_t ctrl = 0, knots = 0, weights = 0;
            EachGroup(e, [&](const Group& x) {
                ctrl += x.code == 10, knots += x.code == 40, weights += x.code == 41;
            });
            out.spent = static_cast<double>(ctrl * (sizeof(V3) + sizeof(DM_VTEX)) +
                                            (knots + weights) * sizeof(double));
            if (!Spend(out.spent, e.line, "a spline")) return false;
            out.ctrl.reserve(ctrl);
            out.knots.reserve(knots);
            out.weights.reserve(weights);
            EachGroup(e, [&](const Group& x) {
                const int c = x.code;
                if (c == 10)
                    out.ctrl.push_back({num(x), 0, 0});
                else if (c == 20 && !out.ctrl.empty())
                    out.ctrl.back().y = num(x);
                else if (c == 30 && !out.ctrl.empty())
                    out.ctrl.back().z = num(x);
                else if (c == 40)
                    out.knots.push_back(num(x));
                else if (c == 41)
                    out.weights.push_back(num(x));
                else if (c == 11)
                    ++out.fit;
                else if (c != 20 && c != 30 && c != 21 && c != 31)
                    f.Add(x);
            });
        } else {
            EachGroup(e, [&](const Group& x) { f.Add(x); });
        }
        return true;
    }

    bool Expand(const Entity& e, const Xform& t, std::string_view parentLayer,
                const Chain& inserts, int depth) {
        if (bad) return false;
        Parsed p;
        if (!Parse(e, p)) return false;
        // The parsed lists go with p, whichever way this returns.
        struct Refund {
            double& used;
            const double& spent;
            ~Refund() { used -= spent; }
        } refund{used, p.spent};
        Fields& f = p.f;
        const std::string type = kKindNames[e.kind];
        std::string_view layer = f.Text(8);
        if (depth > 0 && (layer == "0" || layer.empty())) layer = parentLayer;
        if (f.Int(67, 0) == 1) return Skip(type + " in paper space");
        if (e.kind == kInsertKind) return Insert(e, f, t, layer, inserts, depth);
        if (!LayerWanted(layer)) return Skip(type + " on another layer");
        if (!frames.empty() && frames.count(Upper(f.Text(5))))
            return Skip(type + " (frame of an MTEXT)");
        Origin src = Source(e, f, layer, inserts);
        const size_t before = ncurves;
        const int skipsBefore = skips;
        Emitted em = Emitted::kNoExtent;
        if (e.kind == kLineKind) {
            const V3 a = f.Point(10), b = f.Point(11);
            if (f.bad) return Skip(type + " (a value that does not read)");
            em = EmitLine(src, t, a, b);
        } else if (e.kind == kArcKind || e.kind == kCircleKind) {
            const V3 c = f.Point(10);
            // A negative radius is taken by its size.
            const double radius = std::fabs(f.Num(40, 0));
            double a0 = 0, a1 = 2 * kPi;
            if (e.kind == kArcKind) {
                a0 = f.Num(50, 0) * kPi / 180;
                a1 = f.Num(51, 0) * kPi / 180;
                a1 = a0 + Sweep(a0, a1);
            }
            Xform place;
            const bool frame = Ocs(f, t, place);
            if (f.bad) return Skip(type + " (a value that does not read)");
            if (!frame) return Skip(type + " (no extrusion direction)");
            if (radius > 0)
                em = EmitConic(src, place, c, {radius, 0, 0}, {0, radius, 0}, a0, a1, nullptr);
        } else if (e.kind == kLwPolylineKind || e.kind == kPolylineKind) {
            if (!Polyline(e, p, t, src)) return false;
        } else if (e.kind == kSplineKind) {
            if (!Spline(e, p, t, src)) return false;
        } else {
            em = Ellipse(f, t, src);
            if (f.bad) return Skip(type + " (a value that does not read)");
        }
        if (em == Emitted::kFailed || bad) return false;
        if (em == Emitted::kOutOfRange) return Skip(type + " (coordinates out of range)");
        if (ncurves > before)
            ++read[type];
        else if (skips == skipsBefore)
            Skip(type + " (no extent)");
        return true;
    }

    bool Polyline(const Entity& e, Parsed& p, const Xform& t, Origin& src) {
        Fields& f = p.f;
        const std::string type = kKindNames[e.kind];
        const bool lw = e.kind == kLwPolylineKind;
        const long long flags = f.Int(70, 0);
        if (!lw && (flags & (16 | 64))) return Skip(type + " (mesh)");
        const bool threeD = !lw && (flags & 8);
        const double elevation = lw ? f.Num(38, 0) : f.Num(30, 0);
        if (!threeD)
            for (Vx& v : p.vx) v.p.z = elevation;
        if (threeD)
            for (Vx& v : p.vx) v.bulge = 0;
        Xform place = t;
        const bool frame = threeD || Ocs(f, t, place);
        if (f.bad) return Skip(type + " (a value that does not read)");
        if (!frame) return Skip(type + " (no extrusion direction)");
        const size_t n = lw ? p.lwVertices : p.vx.size();
        const bool closed = flags & 1;
        const size_t segments = n < 2 ? 0 : closed ? n : n - 1;
        if (segments == 0) return Skip(type + " (fewer than two vertices)");
        const size_t before = ncurves;
        int noLength = 0, outOfRange = 0;
        bool failed = false;
        size_t s = 0;
        auto segment = [&](const Vx& a, const Vx& b) {
            if (failed) return;
            src.segment = static_cast<int>(s++);
            const Emitted em = EmitSegment(src, place, a.p, b.p, a.bulge);
            failed = em == Emitted::kFailed;
            if (em == Emitted::kNoExtent) ++noLength;
            if (em == Emitted::kOutOfRange) ++outOfRange;
        };
        if (lw) {
            // Each vertex is whole when the next begins (its bulge follows
            // its coordinates).
            Vx first{}, prev{}, cur{};
            bool open = false;
            size_t k = 0;
            auto whole = [&]() {
                cur.p.z = elevation;
                if (k == 0)
                    first = cur;
                else
                    segment(prev, cur);
                prev = cur;
                ++k;
            };
            EachGroup(e, [&](const Group& x) {
                if (x.code != 10 && x.code != 20 && x.code != 42) return;
                double v = 0;
                ParseNumber(x.value, v);
                if (x.code == 10) {
                    if (open) whole();
                    cur = {{v, 0, 0}, 0};
                    open = true;
                } else if (open) {
                    (x.code == 20 ? cur.p.y : cur.bulge) = v;
                }
            });
            if (open) whole();
            if (closed) segment(prev, first);
        } else {
            for (size_t k = 0; k < segments; ++k) segment(p.vx[k], p.vx[(k + 1) % n]);
        }
        if (failed) return false;
        if (!lw) used -= static_cast<double>(e.parts * sizeof(Vx));  // the vertex list goes
        if (ncurves == before)
            return Skip(type + (outOfRange ? " (coordinates out of range)" : " (no extent)"));
        if (noLength) skipped[type + " segment of no length"] += noLength, skips += noLength;
        if (outOfRange)
            skipped[type + " segment (coordinates out of range)"] += outOfRange,
                skips += outOfRange;
        return true;
    }

    bool Spline(const Entity& e, Parsed& p, const Xform& t, Origin& src) {
        Fields& f = p.f;
        const std::string type = kKindNames[e.kind];
        const long long flags = f.Int(70, 0);
        const long long degree = f.Int(71, 3);
        if (f.bad) return Skip(type + " (a value that does not read)");
        if (p.ctrl.empty() && p.fit > 0) return Skip(type + " (fit points only)");
        if (degree < 1 || degree > kMaxSplineDegree) return Skip(type + " (degree out of range)");
        const size_t deg = static_cast<size_t>(degree);
        std::vector<V3>& ctrl = p.ctrl;
        std::vector<double>& knots = p.knots;
        if (ctrl.size() < deg + 1) return Skip(type + " (too few control points)");
        if (knots.empty()) {
            // No knots given: uniform ones. A closed spline whose control
            // points do not come back to the first is periodic (its first
            // points repeated at the end, knots evenly spaced throughout);
            // any other is clamped (ends on its end control points).
            const bool periodic =
                (flags & 1) && (ctrl.front().x != ctrl.back().x ||
                                ctrl.front().y != ctrl.back().y || ctrl.front().z != ctrl.back().z);
            if (periodic) {
                for (size_t k = 0; k < deg; ++k) ctrl.push_back(ctrl[k]);
                if (!p.weights.empty() && p.weights.size() + deg == ctrl.size())
                    for (size_t k = 0; k < deg; ++k) p.weights.push_back(p.weights[k]);
                for (size_t k = 0; k < ctrl.size() + deg + 1; ++k)
                    knots.push_back(static_cast<double>(k));
            } else {
                const size_t inner = ctrl.size() - deg;
                for (size_t k = 0; k < ctrl.size() + deg + 1; ++k)
                    knots.push_back(static_cast<double>(std::clamp(k, deg, ctrl.size()) - deg) /
                                    static_cast<double>(inner));
            }
        }
        if (knots.size() != ctrl.size() + deg + 1)
            return Skip(type + " (knots that do not fit its control points)");
        for (size_t k = 1; k < knots.size(); ++k)
            if (knots[k] < knots[k - 1]) return Skip(type + " (knots that decrease)");
        std::vector<double>& weights = p.weights;
        if (!weights.empty() || (flags & 4)) {
            if (weights.empty()) weights.assign(ctrl.size(), 1.0);
            if (weights.size() != ctrl.size())
                return Skip(type + " (weights that do not fit its control points)");
            for (double w : weights)
                if (!(w >= 1e-100 && w <= 1e100))
                    return Skip(type + " (a weight that is not positive or out of range)");
        }
        if (!(knots[ctrl.size()] > knots[deg])) return Skip(type + " (no extent)");
        SplineCurve sc;
        sc.degree = static_cast<int>(deg);
        for (const V3& c : ctrl) {
            const DM_VTEX q = Plan(Apply(t, c));
            if (!Usable(q)) return Skip(type + " (coordinates out of range)");
            sc.ctrl.push_back(q);
        }
        if (!NewCurve(src, sc.curve) ||
            !Spend(static_cast<double>(sizeof(SplineCurve) + sc.ctrl.size() * sizeof(DM_VTEX) +
                                       (knots.size() + weights.size()) * sizeof(double)),
                   e.line, "a spline"))
            return false;
        for (const DM_VTEX& q : sc.ctrl) Grow(q);
        sc.knots = std::move(knots);
        sc.weights = std::move(weights);
        splines.push_back(std::move(sc));
        return true;
    }

    Emitted Ellipse(Fields& f, const Xform& t, Origin& src) {
        const V3 c = f.Point(10), major = f.Point(11), n = f.Point(210, {0, 0, 1});
        const double ratio = f.Num(40, 1);
        double t0 = f.Num(41, 0), t1 = f.Num(42, 2 * kPi);
        if (f.bad) return Emitted::kNoExtent;
        const V3 side = Cross(n, major);
        const double len = Norm(side), mlen = Norm(major);
        if (!(len > 0) || !(ratio > 0)) return Emitted::kNoExtent;
        const V3 minor = (ratio * mlen / len) * side;
        t1 = t0 + Sweep(t0, t1);
        return EmitConic(src, t, c, major, minor, t0, t1, nullptr);
    }

    // Curves and placements one placement of a block adds, over its nested
    // INSERTs (an estimate: every layer, polylines by their vertices).
    // The same for an INSERT entity at a depth: its placements times its
    // block's.
    Cost InsertCost(const Entity& c, int depth) {
        Fields f;
        EachGroup(c, [&](const Group& x) {
            if (x.code == 2 || x.code == 70 || x.code == 71) f.Add(x);
        });
        auto it = blocks.find(Upper(f.Text(2)));
        if (it == blocks.end()) return {};
        const double cols = static_cast<double>(std::max(1LL, f.Int(70, 1)));
        const double rows = static_cast<double>(std::max(1LL, f.Int(71, 1)));
        if (cols * rows > kMaxArray) return {};
        const Cost child = BlockCost(it->second, depth + 1);
        return {cols * rows * child.curves, cols * rows * (1 + child.placements)};
    }

    Cost BlockCost(Block& b, int depth) {
        if (b.costState == 2) return b.cost;
        if (b.costState == 1 || depth > r.m_maxDepth) return {};  // a cycle, or too deep
        b.costState = 1;
        Cost sum;
        for (const Entity& c : b.entities) {
            if (c.kind != kInsertKind) {
                sum.curves += c.parts;
                continue;
            }
            const Cost one = InsertCost(c, depth);
            sum.curves += one.curves;
            sum.placements += one.placements;
        }
        b.cost = {std::min(sum.curves, 1e18), std::min(sum.placements, 1e18)};
        b.costState = 2;
        return b.cost;
    }

    bool Insert(const Entity& e, Fields& f, const Xform& t, std::string_view layer,
                const Chain& inserts, int depth) {
        const std::string key = Upper(f.Text(2));
        auto it = blocks.find(key);
        if (it == blocks.end()) return Skip("INSERT (no such block)");
        if (depth >= r.m_maxDepth) return Skip("INSERT (nested too deep)");
        if (std::find(stack.begin(), stack.end(), key) != stack.end())
            return Skip("INSERT (a block that inserts itself)");
        Block& b = it->second;
        const V3 at = f.Point(10);
        const double sx = f.Num(41, 1), sy = f.Num(42, 1), sz = f.Num(43, 1);
        const double rot = f.Num(50, 0) * kPi / 180;
        // No columns or rows (0, or negative) place the block once.
        const long long cols = std::max(1LL, f.Int(70, 1)), rows = std::max(1LL, f.Int(71, 1));
        const double dc = f.Num(44, 0), dr = f.Num(45, 0);
        Xform ocs;
        const bool frame = OcsFrame(f.Point(210, {0, 0, 1}), ocs);
        if (f.bad || b.unreadable) return Skip("INSERT (a value that does not read)");
        if (cols > kMaxArray || rows > kMaxArray || cols * rows > kMaxArray)
            return Skip("INSERT (array of columns x rows out of range)");
        if (!frame) return Skip("INSERT (no extrusion direction)");
        // What the placements will add, counted before any is made.
        const Cost one = BlockCost(b, depth + 1);
        const double times = static_cast<double>(cols * rows);
        if (static_cast<double>(placements) + times * (1 + one.placements) > r.m_maxCurves)
            return Fail(e.line, "the drawing places blocks more than " +
                                    std::to_string(r.m_maxCurves) + " times");
        if (used + times * one.curves * kCurveBytes > budget)
            return Fail(e.line, "the INSERT of " + QuoteField(key) + " expands to about " +
                                    Decimal(times * one.curves) + " curves, more than the " +
                                    BudgetText() + " this drawing may use");
        const std::string handle(f.Text(5));
        Chain chain;
        chain.text = inserts.text.empty() ? handle
                                          : inserts.text + "/" + (handle.empty() ? "?" : handle);
        if (!Intern(chain.text, chain.ref, e.line)) return false;
        const double cr = std::cos(rot), sr = std::sin(rot);
        stack.push_back(key);
        for (long long row = 0; row < rows; ++row) {
            for (long long col = 0; col < cols; ++col) {
                // Blocks of nothing nested deep in arrays add no curves but
                // cost their placements.
                if (++placements > static_cast<size_t>(r.m_maxCurves))
                    return Fail(e.line, "the drawing places blocks more than " +
                                            std::to_string(r.m_maxCurves) + " times");
                const double ox = static_cast<double>(col) * dc, oy = static_cast<double>(row) * dr;
                // at + R(rot) (offset + S (p - base))
                Xform local{{{cr * sx, -sr * sy, 0, 0}, {sr * sx, cr * sy, 0, 0}, {0, 0, sz, 0}}};
                const V3 shift = (-1.0) * V3{sx * b.base.x, sy * b.base.y, sz * b.base.z};
                const V3 off{ox + shift.x, oy + shift.y, shift.z};
                local.m[0][3] = at.x + cr * off.x - sr * off.y;
                local.m[1][3] = at.y + sr * off.x + cr * off.y;
                local.m[2][3] = at.z + off.z;
                const Xform place = Compose(t, Compose(ocs, local));
                for (const Entity& child : b.entities)
                    if (!Expand(child, place, layer, chain, depth + 1)) return false;
                for (const auto& [what, n] : b.others) {
                    skipped[what] += n;
                    skips += n;
                }
            }
        }
        stack.pop_back();
        return true;
    }

    // ---- chords ----

    // The point at u. span, when given, is a knot span [knots[span],
    // knots[span + 1]) of nonzero length (deg <= span < n) where u is likely
    // to lie: it is taken without a search when u lies in it.
    static DM_VTEX SplineAt(const SplineCurve& p, double u, int span = -1) {
        const int deg = p.degree;
        const int n = static_cast<int>(p.ctrl.size());
        // The knot span holding u, within [knots[deg], knots[n]].
        int k = span;
        if (span < 0 || !(p.knots[span] <= u && u < p.knots[span + 1])) {
            k = static_cast<int>(std::upper_bound(p.knots.begin(), p.knots.end(), u) -
                                 p.knots.begin()) -
                1;
            k = std::clamp(k, deg, n - 1);
            while (k > deg && p.knots[k] == p.knots[k + 1]) --k;
        }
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

    // A point of the curve already worked out, at parameter u.
    struct KnownAt {
        double u;
        DM_VTEX at;
    };

    // Halves [ua, ub] until the curve stays within tol of the chord at its
    // quarter points, appending the points after pa and their parameters.
    // known, when given, is a point of the curve near the middle of the span
    // (the halved span's quarter point): it stands for the middle point when
    // its parameter is the middle's to the bit, so that a halving works out
    // two new points instead of three.
    // span: the knot span the piece lies in (SplineAt).
    void SplinePiece(const SplineCurve& p, int span, double ua, DM_VTEX pa, double ub, DM_VTEX pb,
                     double tol, int depth, zel::MArray<DM_VTEX>& out, std::vector<double>& params,
                     const KnownAt* known = nullptr) {
        double err = 0;
        KnownAt at[3];
        for (int q = 1; q <= 3; ++q) {
            KnownAt& a = at[q - 1];
            a.u = ua + (ub - ua) * q / 4;
            const bool same = q == 2 && known &&
                              std::bit_cast<uint64_t>(known->u) == std::bit_cast<uint64_t>(a.u);
            a.at = same ? known->at : SplineAt(p, a.u, span);
            err = std::max(err, DistToChord(a.at, pa, pb));
        }
        if (err <= tol || depth >= kMaxSplineDepth) {
            out.Add(pb);
            params.push_back(ub);
            return;
        }
        const double um = (ua + ub) / 2;
        const DM_VTEX mid = at[1].at;
        SplinePiece(p, span, ua, pa, um, mid, tol, depth + 1, out, params, &at[0]);
        SplinePiece(p, span, um, mid, ub, pb, tol, depth + 1, out, params, &at[2]);
    }

    // Chords of a conic within tol: at least two, at most a quarter turn each.
    static int ConicChords(const Conic& k, double tol) {
        const double s = SpectralNorm(k.u, k.v);
        const double step = tol >= s ? kPi / 2 : 2 * std::acos(1 - tol / s);
        const double n = std::ceil(std::fabs(k.t1 - k.t0) / std::min(step, kPi / 2));
        return static_cast<int>(std::clamp(n, 2.0, 2 * kMaxPoints));
    }

    bool TooManyPoints(double tol) {
        return Fail(0, "the chord tolerance " + Decimal(tol) + " asks for more than " +
                           std::to_string(static_cast<long long>(kMaxPoints)) + " points");
    }

    // Chord vertices where straight curves end just inside a circular arc.
    // Chords are inscribed, so a straight curve that ends within the chord
    // tolerance inside an arc, short of it, could cross a chord that the arc
    // itself never reaches; a chord vertex on the arc at the point nearest
    // that end keeps every chord clear of it. An end that lies on the arc
    // up to rounding is that chord vertex itself, so the two meet at one
    // point rather than a rounding error apart. Found through a grid of the
    // straight curves' ends that each arc visits along its length.
    std::vector<std::pair<size_t, double>> pins;         // conic, parameter (sorted)
    std::map<std::pair<size_t, double>, DM_VTEX> onArc;  // pins whose end is on the arc

    void PinNearEnds(double tol, double diagonal) {
        const size_t nconics = conics.size();
        if (nconics == 0 || !(diagonal > 0)) return;
        std::vector<uint32_t> ends;  // curve index times 2, plus 1 for its last point
        for (size_t i = 0; i < ncurves; ++i) {
            if (r.m_curves[static_cast<int>(i)].points.GetCount() != 2) continue;
            ends.push_back(static_cast<uint32_t>(2 * i));
            ends.push_back(static_cast<uint32_t>(2 * i + 1));
        }
        if (ends.empty()) return;
        auto point = [&](uint32_t ref) {
            return r.m_curves[static_cast<int>(ref / 2)].points[static_cast<int>(ref % 2)];
        };
        const double h = std::max(4 * tol, diagonal / std::sqrt(static_cast<double>(ends.size())));
        auto cell = [&](double x, double y) {
            const double ix = std::clamp(std::floor((x - minx) / h), 0.0, 2e9);
            const double iy = std::clamp(std::floor((y - miny) / h), 0.0, 2e9);
            return (static_cast<uint64_t>(ix) << 32) | static_cast<uint64_t>(iy);
        };
        // Samples along every circular arc at most h apart; nothing when
        // that would be more work than the drawing is worth.
        auto circular = [](const Conic& k) {
            const double uu = k.u.x * k.u.x + k.u.y * k.u.y, vv = k.v.x * k.v.x + k.v.y * k.v.y;
            return std::fabs(uu - vv) <= 1e-12 * uu &&
                   std::fabs(k.u.x * k.v.x + k.u.y * k.v.y) <= 1e-12 * uu;
        };
        double samples = 0;
        for (size_t i = 0; i < nconics; ++i) {
            const Conic& k = conics[i];
            if (circular(k)) samples += std::fabs(k.t1 - k.t0) * std::hypot(k.u.x, k.u.y) / h + 2;
        }
        if (samples > 8.0 * static_cast<double>(ends.size() + nconics) + 1e6) return;
        std::vector<std::pair<uint64_t, uint32_t>> grid;
        grid.reserve(ends.size());
        for (const uint32_t e : ends) {
            const DM_VTEX p = point(e);
            grid.push_back({cell(p.x, p.y), e});
        }
        std::vector<uint32_t>().swap(ends);
        std::sort(grid.begin(), grid.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        for (size_t i = 0; i < nconics; ++i) {
            const Conic& k = conics[i];
            if (!circular(k)) continue;
            const double radius = std::hypot(k.u.x, k.u.y);
            // Angle of the point at t: the angle of u plus t, or minus t
            // when the map mirrors.
            const double sign = k.u.x * k.v.y - k.u.y * k.v.x > 0 ? 1 : -1;
            const double base = std::atan2(k.u.y, k.u.x);
            const double lo = std::min(k.t0, k.t1), hi = std::max(k.t0, k.t1);
            auto visit = [&](uint64_t first, uint64_t last) {  // cells of one column
                auto it =
                    std::lower_bound(grid.begin(), grid.end(), first,
                                     [](const auto& g, uint64_t key) { return g.first < key; });
                for (; it != grid.end() && it->first <= last; ++it) {
                    const DM_VTEX p = point(it->second);
                    const double d = std::hypot(p.x - k.c.x, p.y - k.c.y);
                    if (!(d >= radius - tol && d <= radius * (1 + 1e-12))) continue;
                    double t = sign * (std::atan2(p.y - k.c.y, p.x - k.c.x) - base);
                    t += 2 * kPi * std::ceil((lo - t) / (2 * kPi));
                    if (!(t > lo + 1e-9 && t < hi - 1e-9)) continue;
                    pins.push_back({i, t});
                    const double rounding = 1e-12 * (radius + std::fabs(k.c.x) + std::fabs(k.c.y));
                    if (std::fabs(d - radius) <= rounding) onArc[{i, t}] = p;
                }
            };
            double box[4];
            ConicBounds(k, box);
            const uint64_t c0 = cell(box[0] - tol, box[1] - tol),
                           c1 = cell(box[2] + tol, box[3] + tol);
            if ((c1 >> 32) - (c0 >> 32) <= 3) {
                // A small arc: the columns of cells its box covers.
                for (uint64_t col = c0 >> 32; col <= c1 >> 32; ++col)
                    visit(col << 32 | (c0 & 0xFFFFFFFFu), col << 32 | (c1 & 0xFFFFFFFFu));
                continue;
            }
            // A large one: the cells around points along it.
            const int n = static_cast<int>(std::ceil((hi - lo) * radius / h)) + 1;
            for (int j = 0; j <= n; ++j) {
                const DM_VTEX at = ConicAt(k, lo + (hi - lo) * j / n);
                for (int dx = -1; dx <= 1; ++dx) {
                    const uint64_t a = cell(at.x + dx * h, at.y - h),
                                   b = cell(at.x + dx * h, at.y + h);
                    visit(a, b);
                }
            }
        }
        std::sort(pins.begin(), pins.end());
        pins.erase(std::unique(pins.begin(), pins.end(),
                               [](const auto& a, const auto& b) {
                                   return a.first == b.first && b.second - a.second < 1e-12;
                               }),
                   pins.end());
    }

    // The parameters of a conic's chord points, from t0 to t1, each piece
    // between pinned points divided evenly within tol.
    static void ChordParams(const Conic& k, double tol, const std::pair<size_t, double>* pin,
                            size_t npins, std::vector<double>& out) {
        out.clear();
        if (npins == 0) {
            const int n = ConicChords(k, tol);
            for (int i = 0; i <= n; ++i) out.push_back(k.t0 + (k.t1 - k.t0) * i / n);
            return;
        }
        const double s = SpectralNorm(k.u, k.v);
        const double step = std::min(tol >= s ? kPi / 2 : 2 * std::acos(1 - tol / s), kPi / 2);
        std::vector<double> breaks{k.t0};
        for (size_t i = 0; i < npins; ++i) breaks.push_back(pin[i].second);
        breaks.push_back(k.t1);
        if (k.t1 < k.t0) std::sort(breaks.begin() + 1, breaks.end() - 1, std::greater<>());
        out.push_back(k.t0);
        for (size_t b = 0; b + 1 < breaks.size(); ++b) {
            const double a = breaks[b], z = breaks[b + 1];
            const int n = std::max(1, static_cast<int>(std::ceil(std::fabs(z - a) / step)));
            for (int i = 1; i <= n; ++i) out.push_back(i == n ? z : a + (z - a) * i / n);
        }
    }

    // ---- chord points asked for by other curves ----
    //
    // Chord points lie on the curve, so each chord runs on the inner side of
    // its piece of curve, cutting off a cap between the two. A point of
    // another curve inside a cap is where a chord may cross what the curve
    // itself only comes near: an end just short of the curve, a curve nearly
    // tangent to it on its inner side (a circle inside another, a line or an
    // arc along an ellipse or a spline). Each such point gives the curve a
    // chord point: the point itself when it lies on the curve within the
    // end-point merge distance, so that the two meet exactly, else the point
    // of the piece nearest it, which leaves it on the inner side of both new
    // chords (a point the caps of a convex piece hold is never in the caps
    // of its parts). The points are found through a grid of cells over the
    // caps; points added this way are looked at again, as they may lie in
    // caps of other curves in turn.

    // A curved curve as flattened: what it is and its chord points'
    // parameters (none kept for a conic divided evenly from t0 to t1).
    struct Flat {
        int curve;
        const Conic* conic;  // or else
        const SplineCurve* spline;
        std::vector<double> t;
    };
    std::vector<Flat> flats;
    // The flattened curve each one stands for: itself, or the first earlier
    // one with the same geometry and the same chord points. Copies ask for
    // and get exactly the chord points their first does, so only the first
    // is looked at, and what it gets is copied to the others: n copies of a
    // curve cost what one does, not n squared.
    std::vector<uint32_t> flatFirst;

    static bool SamePoint(DM_VTEX a, DM_VTEX b) {
        return std::bit_cast<uint64_t>(a.x) == std::bit_cast<uint64_t>(b.x) &&
               std::bit_cast<uint64_t>(a.y) == std::bit_cast<uint64_t>(b.y);
    }

    bool SameFlat(const Flat& a, const Flat& b) const {
        const zel::MArray<DM_VTEX>& pa = r.m_curves[a.curve].points;
        const zel::MArray<DM_VTEX>& pb = r.m_curves[b.curve].points;
        if (pa.GetCount() != pb.GetCount() || a.t != b.t) return false;
        for (int j = 0; j < pa.GetCount(); ++j)
            if (!SamePoint(pa[j], pb[j])) return false;
        if (a.conic && b.conic) {
            const Conic &x = *a.conic, &y = *b.conic;
            return x.exactEnds == y.exactEnds && SamePoint(x.c, y.c) && SamePoint(x.u, y.u) &&
                   SamePoint(x.v, y.v) && SamePoint(x.p0, y.p0) && SamePoint(x.p1, y.p1) &&
                   std::bit_cast<uint64_t>(x.t0) == std::bit_cast<uint64_t>(y.t0) &&
                   std::bit_cast<uint64_t>(x.t1) == std::bit_cast<uint64_t>(y.t1);
        }
        if (a.spline && b.spline) {
            const SplineCurve &x = *a.spline, &y = *b.spline;
            auto same = [](const std::vector<double>& u, const std::vector<double>& v) {
                return u.size() == v.size() &&
                       (u.empty() || std::memcmp(u.data(), v.data(), u.size() * sizeof(double)) == 0);
            };
            if (x.degree != y.degree || !same(x.knots, y.knots) || !same(x.weights, y.weights) ||
                x.ctrl.size() != y.ctrl.size())
                return false;
            for (size_t j = 0; j < x.ctrl.size(); ++j)
                if (!SamePoint(x.ctrl[j], y.ctrl[j])) return false;
            return true;
        }
        return false;
    }

    // Fills flatFirst: flats hashed by their chord points, each compared
    // with the firsts of its hash.
    void GroupSameFlats() {
        const size_t n = flats.size();
        std::vector<std::pair<uint64_t, uint32_t>> keys(n);
        for (size_t fi = 0; fi < n; ++fi) {
            const zel::MArray<DM_VTEX>& pts = r.m_curves[flats[fi].curve].points;
            uint64_t h = 1469598103934665603ull ^ static_cast<uint64_t>(pts.GetCount());
            for (const DM_VTEX& p : pts) h = HashPointBits(h, p.x, p.y);
            keys[fi] = {h, static_cast<uint32_t>(fi)};
        }
        std::sort(keys.begin(), keys.end());
        flatFirst.resize(n);
        std::vector<uint32_t> firsts;
        for (size_t at = 0; at < n;) {
            size_t end = at;
            while (end < n && keys[end].first == keys[at].first) ++end;
            firsts.clear();
            for (size_t k = at; k < end; ++k) {  // flat indexes increase within a hash
                const uint32_t fi = keys[k].second;
                flatFirst[fi] = fi;
                for (const uint32_t f : firsts)
                    if (SameFlat(flats[f], flats[fi])) {
                        flatFirst[fi] = f;
                        break;
                    }
                if (flatFirst[fi] == fi) firsts.push_back(fi);
            }
            at = end;
        }
    }

    double ParamOf(const Flat& f, size_t j) const {
        if (!f.t.empty()) return f.t[j];
        const double n = r.m_curves[f.curve].points.GetCount() - 1;
        return f.conic->t0 + (f.conic->t1 - f.conic->t0) * static_cast<double>(j) / n;
    }

    static DM_VTEX FlatAt(const Flat& f, double t) {
        return f.conic ? ConicAt(*f.conic, t) : SplineAt(*f.spline, t);
    }

    // The parameter from ta to tb of the point of the curve nearest p: the
    // nearest of a few samples, then golden-section search on each side of
    // it (the pieces are short, within the chord tolerance of their chord).
    // settled(x, lo, hi) is asked now and then whether the answer, which
    // lies from lo to hi, no longer matters to the caller; false when it
    // said so and the search stopped.
    template <class Settled>
    static bool NearestParam(const Flat& f, double ta, double tb, DM_VTEX p, Settled&& settled,
                             double& t) {
        constexpr int kSamples = 8;
        constexpr int kSettledEvery = 4;
        auto dist2 = [&](double x) {
            const DM_VTEX q = FlatAt(f, x);
            return (q.x - p.x) * (q.x - p.x) + (q.y - p.y) * (q.y - p.y);
        };
        if (settled((ta + tb) / 2, ta, tb)) return false;
        int best = 0;
        double bestD = INFINITY;
        for (int i = 0; i <= kSamples; ++i) {
            const double d = dist2(ta + (tb - ta) * i / kSamples);
            if (d < bestD) bestD = d, best = i;
        }
        double lo = ta + (tb - ta) * std::max(best - 1, 0) / kSamples;
        double hi = ta + (tb - ta) * std::min(best + 1, kSamples) / kSamples;
        if (settled(ta + (tb - ta) * best / kSamples, lo, hi)) return false;
        const double g = (3 - std::sqrt(5.0)) / 2;
        double x1 = lo + g * (hi - lo), x2 = hi - g * (hi - lo);
        double f1 = dist2(x1), f2 = dist2(x2);
        for (int it = 0; it < 80; ++it) {
            if (f1 < f2) {
                hi = x2, x2 = x1, f2 = f1;
                x1 = lo + g * (hi - lo), f1 = dist2(x1);
            } else {
                lo = x1, x1 = x2, f1 = f2;
                x2 = hi - g * (hi - lo), f2 = dist2(x2);
            }
            if (it % kSettledEvery == kSettledEvery - 1 && settled(x1, lo, hi)) return false;
        }
        t = f1 < f2 ? x1 : x2;
        return true;
    }

    // Whether no point of conic k with a parameter from lo to hi (either
    // order; x among them) can give chord a-b a chord point for p, whose
    // height above the chord is hp: every such point lies at least the merge
    // distance from p, and none rises beyond p on p's side of the chord.
    // The points are bounded by the conic's point and tangent at x and its
    // largest second derivative (the spectral norm of u and v), with a
    // margin far above rounding: true only when the outcome is certain.
    static bool CapMissed(const Conic& k, double x, double lo, double hi, DM_VTEX p, DM_VTEX a,
                          DM_VTEX b, double hp) {
        const double merge = MDomainMaker::kEndPointMerge;
        const double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
        const double nx = -dy / len, ny = dx / len;  // unit normal, heights along it
        const double c = std::cos(x), s = std::sin(x);
        const DM_VTEX q{k.c.x + k.u.x * c + k.v.x * s, k.c.y + k.u.y * c + k.v.y * s};
        const DM_VTEX d{k.v.x * c - k.u.x * s, k.v.y * c - k.u.y * s};
        const double ulen = std::hypot(k.u.x, k.u.y), vlen = std::hypot(k.v.x, k.v.y);
        const double margin =
            1e-12 * (std::fabs(p.x) + std::fabs(p.y) + std::fabs(a.x) + std::fabs(a.y) +
                     std::fabs(k.c.x) + std::fabs(k.c.y) + ulen + vlen);
        const double slack = 1e-12 * (std::fabs(lo) + std::fabs(hi) + 1);
        const double w0 = std::min(lo, hi) - x - slack, w1 = std::max(lo, hi) - x + slack;
        const double w = std::max(-w0, w1);
        const double bend = SpectralNorm(k.u, k.v) * (1 + 1e-6) * w * w / 2 + margin;
        const double hq = nx * (q.x - a.x) + ny * (q.y - a.y), hd = nx * d.x + ny * d.y;
        const double hmax = hq + std::max(hd * w0, hd * w1) + bend;
        const double hmin = hq + std::min(hd * w0, hd * w1) - bend;
        const bool notBeyond = hp > 0 ? hmax <= hp : hp < 0 ? hmin >= hp : true;
        const bool far = hmax <= hp - merge || hmin >= hp + merge ||
                         DistToChord(p, {q.x + d.x * w0, q.y + d.y * w0},
                                     {q.x + d.x * w1, q.y + d.y * w1}) - bend >= merge;
        return notBeyond && far;
    }

    // A chord point chord j of f needs for p: its parameter and the point
    // (p itself when p lies on the curve within the merge distance).
    struct CapPin {
        uint32_t flat, chord;
        double key;  // the parameter, increasing along the curve's points
        double t;
        DM_VTEX q;
    };

    // Whether p asks chord j of f for a chord point; reach bounds how far a
    // cap rises from its chord.
    bool InCap(uint32_t fi, uint32_t j, DM_VTEX p, double reach, CapPin& pin) const {
        const Flat& f = flats[fi];
        const zel::MArray<DM_VTEX>& pts = r.m_curves[f.curve].points;
        const DM_VTEX a = pts[static_cast<int>(j)], b = pts[static_cast<int>(j) + 1];
        if ((p.x == a.x && p.y == a.y) || (p.x == b.x && p.y == b.y)) return false;
        const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
        // A chord no longer than twice the end-point merge distance is not
        // cut: any point on it is within that distance of an end, which the
        // domain maker takes as meeting it there already. On a curve smaller
        // than the distance every point is that near every chord, and each
        // round would otherwise pin them all again.
        const double merge = MDomainMaker::kEndPointMerge;
        if (!(len2 > 4 * merge * merge)) return false;
        const double s = ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2;
        if (!(s > 0 && s < 1)) return false;
        const double len = std::sqrt(len2);
        const double hp = (dx * (p.y - a.y) - dy * (p.x - a.x)) / len;
        if (!(std::fabs(hp) <= reach)) return false;
        const double ta = ParamOf(f, j), tb = ParamOf(f, j + 1);
        auto settled = [&](double x, double lo, double hi) {
            return f.conic && CapMissed(*f.conic, x, lo, hi, p, a, b, hp);
        };
        double t = 0;
        if (!NearestParam(f, ta, tb, p, settled, t)) return false;
        const DM_VTEX at = FlatAt(f, t);
        const double hf = (dx * (at.y - a.y) - dy * (at.x - a.x)) / len;
        if (std::hypot(p.x - at.x, p.y - at.y) < merge) {
            pin.q = p;
        } else if ((hp > 0 && hf > hp) || (hp < 0 && hf < hp)) {
            pin.q = at;
        } else {
            return false;
        }
        if ((pin.q.x == a.x && pin.q.y == a.y) || (pin.q.x == b.x && pin.q.y == b.y)) return false;
        pin.flat = fi;
        pin.chord = j;
        pin.t = t;
        pin.key = tb > ta ? t : -t;
        return true;
    }

    bool Afford(double bytes) const { return used + bytes <= budget; }

    // A chord as a look weighs it: its start, unit direction and length,
    // and its flattened curve and number.
    struct CapLine {
        double ax, ay, ux, uy, len;
        uint32_t flat, chord;
    };

    // A grid of square cells h wide over the drawing's extent, for finding
    // the chords within reach of a point; coordinates beyond the extent go
    // to its edge cells. Each chord is held in the cells of its box grown by
    // the reach when they are few; else in those around points along it, or
    // (swept) column by column, row by row for a steep chord, in just the
    // cells it comes within reach of.
    struct CapGrid {
        double minx, miny, h, reach, slack;
        size_t cols, rows;
        bool swept;

        CapGrid(const Impl& m, double width, double reachOf, bool sweep)
            : minx(m.minx), miny(m.miny), h(width), reach(reachOf), swept(sweep) {
            cols = static_cast<size_t>(std::floor((m.maxx - m.minx) / h)) + 1;
            rows = static_cast<size_t>(std::floor((m.maxy - m.miny) / h)) + 1;
            // Far above the rounding of a cell's edges and of a chord's
            // points between its ends.
            slack = 1e-9 * (h + std::fabs(m.minx) + std::fabs(m.miny) + std::fabs(m.maxx) +
                            std::fabs(m.maxy));
        }
        double Cells() const { return static_cast<double>(cols) * static_cast<double>(rows); }
        size_t Col(double x) const {
            return static_cast<size_t>(
                std::clamp(std::floor((x - minx) / h), 0.0, static_cast<double>(cols - 1)));
        }
        size_t Row(double y) const {
            return static_cast<size_t>(
                std::clamp(std::floor((y - miny) / h), 0.0, static_cast<double>(rows - 1)));
        }
        size_t Cell(double x, double y) const { return Col(x) * rows + Row(y); }

        template <class Add>
        void EachCell(DM_VTEX a, DM_VTEX b, std::vector<size_t>& along, Add&& add) const {
            const size_t i0 = Col(std::min(a.x, b.x) - reach), i1 = Col(std::max(a.x, b.x) + reach);
            const size_t k0 = Row(std::min(a.y, b.y) - reach), k1 = Row(std::max(a.y, b.y) + reach);
            if ((i1 - i0 + 1) * (k1 - k0 + 1) <= 9) {
                for (size_t i = i0; i <= i1; ++i)
                    for (size_t k = k0; k <= k1; ++k) add(i * rows + k);
                return;
            }
            if (swept) {
                Sweep(a, b, add);
                return;
            }
            const int n = static_cast<int>(std::ceil(std::hypot(b.x - a.x, b.y - a.y) / h));
            along.clear();
            for (int s = 0; s <= n; ++s) {
                const double x = a.x + (b.x - a.x) * s / n, y = a.y + (b.y - a.y) * s / n;
                for (int dx = -1; dx <= 1; ++dx)
                    for (int dy = -1; dy <= 1; ++dy) along.push_back(Cell(x + dx * h, y + dy * h));
            }
            std::sort(along.begin(), along.end());
            along.erase(std::unique(along.begin(), along.end()), along.end());
            for (const size_t c : along) add(c);
        }

        // Along the chord's longer direction u, band by band of cells: the
        // part of the chord within reach of the band in u, and the cells
        // across (v) within reach of that part. A point within reach of the
        // chord is within reach in u of a chord point, so in a band's part.
        template <class Add>
        void Sweep(DM_VTEX a, DM_VTEX b, Add&& add) const {
            const bool steep = std::fabs(b.y - a.y) > std::fabs(b.x - a.x);
            const double au = steep ? a.y : a.x, av = steep ? a.x : a.y;
            const double bu = steep ? b.y : b.x, bv = steep ? b.x : b.y;
            const double start = steep ? miny : minx;
            const size_t bands = steep ? rows : cols;
            const double r = reach + slack;
            auto band = [&](double u) { return steep ? Row(u) : Col(u); };
            auto across = [&](double v) { return steep ? Col(v) : Row(v); };
            auto vAt = [&](double u) {
                return bu == au ? av : av + (bv - av) * ((u - au) / (bu - au));
            };
            const double ulo = std::min(au, bu), uhi = std::max(au, bu);
            const size_t c1 = band(uhi + r);
            for (size_t i = band(ulo - r); i <= c1; ++i) {
                double lo = i == 0 ? ulo : std::max(ulo, start + static_cast<double>(i) * h - r);
                double hi = i + 1 == bands
                                ? uhi
                                : std::min(uhi, start + static_cast<double>(i + 1) * h + r);
                if (!(lo <= hi)) lo = ulo, hi = uhi;
                const double v0 = vAt(lo), v1 = vAt(hi);
                const size_t k1 = across(std::max(v0, v1) + r);
                for (size_t k = across(std::min(v0, v1) - r); k <= k1; ++k)
                    add(steep ? k * rows + i : i * rows + k);
            }
        }
    };

    // One look at points of the drawing for the caps holding them (all of
    // them, or those of `fresh`: curve, point), the chord points they ask
    // for added, and the points added listed in `fresh` for the next look:
    // how many, or -1 when the read failed. Nothing when the grid would not
    // fit in the read's budget.
    long long PinCaps(double tol, double diagonal, std::vector<std::pair<int, int>>& fresh) {
        if (flats.empty() || !(diagonal > 0)) return 0;
        // The flattened curve each curve is, to leave a chord's own ends out
        // and copies of a curve out.
        std::vector<int> flatOf(ncurves, -1);
        for (uint32_t fi = 0; fi < flats.size(); ++fi)
            flatOf[flats[fi].curve] = static_cast<int>(fi);
        auto isCopy = [&](size_t fi) { return flatFirst[fi] != fi; };
        double chords = 0, length = 0, points = 0, allChords = 0;
        for (size_t fi = 0; fi < flats.size(); ++fi) {
            const zel::MArray<DM_VTEX>& pts = r.m_curves[flats[fi].curve].points;
            allChords += pts.GetCount() - 1;
            if (isCopy(fi)) continue;
            chords += pts.GetCount() - 1;
            for (int j = 0; j + 1 < pts.GetCount(); ++j)
                length += std::hypot(pts[j + 1].x - pts[j].x, pts[j + 1].y - pts[j].y);
        }
        for (size_t i = 0; i < ncurves; ++i)
            if (flatOf[i] < 0 || !isCopy(static_cast<size_t>(flatOf[i])))
                points += r.m_curves[static_cast<int>(i)].points.GetCount();
        if (!(chords > 0) || !(points > 0)) return 0;
        const double merge = MDomainMaker::kEndPointMerge;
        const double reach = 2 * tol + merge;
        // Cells about one point each, at least as wide as a cap is high and
        // as a chord is long on average, so that a chord meets a few cells.
        // This grid also judges whether the round is worth its time and
        // memory.
        const CapGrid coarse(*this,
                             std::max({4 * reach, diagonal / std::sqrt(points), length / chords}),
                             reach, false);
        auto eachChord = [&](auto&& visit) {
            for (size_t fi = 0; fi < flats.size(); ++fi) {
                if (isCopy(fi)) continue;
                const zel::MArray<DM_VTEX>& pts = r.m_curves[flats[fi].curve].points;
                for (int j = 0; j + 1 < pts.GetCount(); ++j) visit(pts[j], pts[j + 1]);
            }
        };
        std::vector<size_t> along;
        double entries = 0;
        eachChord([&](DM_VTEX a, DM_VTEX b) {
            coarse.EachCell(a, b, along, [&](size_t) { ++entries; });
        });
        // The chords of each cell (counted, then placed), and each chord's
        // box grown by the reach, to pass over far points without looking
        // the chord up. The chords of flattened curve i are numbered from
        // base[i] on.
        auto gridBytes = [&](const CapGrid& g, double n) {
            return (n + g.Cells() + chords * 4) * sizeof(uint32_t) +
                   static_cast<double>(flats.size() + ncurves) * sizeof(uint32_t);
        };
        double bytes = gridBytes(coarse, entries);
        if (!Afford(bytes) || entries >= 4e9 || coarse.Cells() > 4 * points + 16) {
            ++r.m_capRoundsLeftOut;
            return 0;
        }
        used += bytes;
        // Chords counted in each cell, then the start of each cell's list;
        // false, with the lists left unsummed, when they would hold 4e9
        // chords or more.
        auto countCells = [&](const CapGrid& g, std::vector<uint32_t>& start) {
            start.assign(static_cast<size_t>(g.Cells()) + 1, 0);
            double n = 0;
            eachChord([&](DM_VTEX a, DM_VTEX b) {
                g.EachCell(a, b, along, [&](size_t c) { ++start[c + 1], ++n; });
            });
            if (!(n < 4e9)) return false;
            for (size_t c = 0; c + 1 < start.size(); ++c) start[c + 1] += start[c];
            return true;
        };
        std::vector<uint32_t> start;
        countCells(coarse, start);
        auto eachLooked = [&](auto&& visit) {
            if (fresh.empty()) {
                for (size_t ci = 0; ci < ncurves; ++ci) {
                    if (flatOf[ci] >= 0 && isCopy(static_cast<size_t>(flatOf[ci]))) continue;
                    for (int v = 0; v < r.m_curves[static_cast<int>(ci)].points.GetCount(); ++v)
                        visit(static_cast<int>(ci), v);
                }
            } else {
                for (const auto& [ci, v] : fresh) visit(ci, v);
            }
        };
        // The pairs of point and chord to weigh: a few per point where the
        // points spread over the cells, as in any drawing, but all points
        // times all chords where they crowd into cells of the least width
        // (four times the reach), as a drawing not much larger than the
        // end-point merge distance does. Such a round is left out rather
        // than spend time on the square of its points.
        double looked = 0;
        auto pairsOf = [&](const CapGrid& g, const std::vector<uint32_t>& st) {
            double pairs = 0;
            looked = 0;
            eachLooked([&](int ci, int v) {
                const DM_VTEX p = r.m_curves[ci].points[v];
                const size_t c = g.Cell(p.x, p.y);
                pairs += st[c + 1] - st[c];
                ++looked;
            });
            return pairs;
        };
        const double pairs = pairsOf(coarse, start);
        if (!(pairs <= kCapPairsPerPoint * looked + kCapPairsFree)) {
            ++r.m_capRoundsLeftOut;
            used -= bytes;
            fresh.clear();
            return 0;
        }
        // Where curves lie closer together than a chord is long, as nested
        // circles do, a cell as long as a chord holds the chords of many
        // curves and every point weighs them all; narrower cells, holding
        // each chord only where it comes within reach (swept), weigh fewer
        // pairs but hold more entries, each dearer than a pair weighed
        // (placed and counted apart, and far from the last in memory). The
        // width is the one a model of both costs finds cheapest: pairs
        // growing with the width plus the reach on either side, entries
        // with a chord's length over the width. That grid does the look
        // when its counted entries and pairs cost less than this one's.
        // Either finds every chord within reach of a point, and the chord
        // itself decides.
        const double least = std::max(4 * reach, diagonal / std::sqrt(kCapFineCells * points));
        auto modelCost = [&](double w) {
            return pairs * (w + 2 * reach) / (coarse.h + 2 * reach) +
                   kCapEntryCost * chords * (1 + 1.5 * length / chords / w);
        };
        double width = coarse.h;
        for (double w = coarse.h / 1.5; w >= least; w /= 1.5)
            if (modelCost(w) < modelCost(width)) width = w;
        const CapGrid fine(*this, width, reach, true);
        const double coarseCost = pairs + kCapEntryCost * entries;
        const CapGrid* use = &coarse;
        if (fine.h < coarse.h && Afford(sizeof(uint32_t) * (fine.Cells() + 1))) {
            std::vector<uint32_t> fineStart;
            const double fineEntries = countCells(fine, fineStart) ? fineStart.back() : INFINITY;
            const double fineBytes = gridBytes(fine, fineEntries);
            if (kCapEntryCost * fineEntries < coarseCost &&
                Afford(fineBytes - bytes + sizeof(uint32_t) * start.size())) {
                const double finePairs = pairsOf(fine, fineStart);
                if (finePairs + kCapEntryCost * fineEntries < coarseCost) {
                    used += fineBytes - bytes;
                    bytes = fineBytes;
                    start.swap(fineStart);
                    use = &fine;
                }
            }
        }
        const CapGrid& g = *use;
        std::vector<uint32_t> base(flats.size() + 1, 0);
        std::vector<std::array<float, 4>> boxes;
        boxes.reserve(static_cast<size_t>(chords));
        // Each chord's line, where the read can afford it, to pass over
        // points clearly beside the chord or beyond its ends (by far more
        // than rounding) before the exact test, and to find its curve.
        const double lineBytes = chords * sizeof(CapLine);
        const bool lined = Afford(lineBytes);
        std::vector<CapLine> lines;
        if (lined) {
            used += lineBytes;
            lines.reserve(static_cast<size_t>(chords));
        }
        std::vector<uint32_t> grid(start.back());
        for (size_t fi = 0; fi < flats.size(); ++fi) {
            const zel::MArray<DM_VTEX>& pts = r.m_curves[flats[fi].curve].points;
            // A copy's chords are left out: its range of chord numbers is
            // empty, so a chord number finds the first of its copies.
            base[fi] = static_cast<uint32_t>(boxes.size());
            for (int j = 0; !isCopy(fi) && j + 1 < pts.GetCount(); ++j) {
                const DM_VTEX a = pts[j], b = pts[j + 1];
                const uint32_t id = static_cast<uint32_t>(boxes.size());
                boxes.push_back(
                    {std::nextafter(static_cast<float>(std::min(a.x, b.x) - reach), -INFINITY),
                     std::nextafter(static_cast<float>(std::min(a.y, b.y) - reach), -INFINITY),
                     std::nextafter(static_cast<float>(std::max(a.x, b.x) + reach), INFINITY),
                     std::nextafter(static_cast<float>(std::max(a.y, b.y) + reach), INFINITY)});
                if (lined) {
                    const double len = std::hypot(b.x - a.x, b.y - a.y);
                    lines.push_back({a.x, a.y, (b.x - a.x) / len, (b.y - a.y) / len, len,
                                     static_cast<uint32_t>(fi), static_cast<uint32_t>(j)});
                }
                g.EachCell(a, b, along, [&](size_t c) { grid[start[c]++] = id; });
            }
        }
        base[flats.size()] = static_cast<uint32_t>(boxes.size());
        // Placing moved each cell's start to the next cell's: back by one.
        for (size_t c = start.size() - 1; c > 0; --c) start[c] = start[c - 1];
        start[0] = 0;
        std::vector<CapPin> found;
        auto look = [&](int ci, int v) {
            const DM_VTEX p = r.m_curves[ci].points[v];
            const size_t c = g.Cell(p.x, p.y);
            for (uint32_t e = start[c]; e < start[c + 1]; ++e) {
                const uint32_t id = grid[e];
                const std::array<float, 4>& box = boxes[id];
                if (p.x < box[0] || p.y < box[1] || p.x > box[2] || p.y > box[3]) continue;
                uint32_t fi, j;
                if (lined) {
                    const CapLine& l = lines[id];
                    const double px = p.x - l.ax, py = p.y - l.ay;
                    const double at = px * l.ux + py * l.uy, off = l.ux * py - l.uy * px;
                    const double slack = 1e-9 * (std::fabs(p.x) + std::fabs(p.y) + std::fabs(l.ax) +
                                                 std::fabs(l.ay) + l.len);
                    if (at <= -slack || at >= l.len + slack || std::fabs(off) > reach + slack)
                        continue;
                    fi = l.flat, j = l.chord;
                } else {
                    fi = static_cast<uint32_t>(std::upper_bound(base.begin(), base.end(), id) -
                                               base.begin() - 1);
                    j = id - base[fi];
                }
                if (flatOf[ci] == static_cast<int>(fi) &&
                    (static_cast<uint32_t>(v) == j || static_cast<uint32_t>(v) == j + 1))
                    continue;
                CapPin pin{};
                if (InCap(fi, j, p, reach, pin)) found.push_back(pin);
            }
        };
        eachLooked(look);
        used -= bytes;
        if (lined) used -= lineBytes;
        std::vector<CapLine>().swap(lines);
        std::vector<uint32_t>().swap(grid);
        std::vector<uint32_t>().swap(start);
        std::vector<std::array<float, 4>>().swap(boxes);
        fresh.clear();
        if (found.empty()) return 0;
        std::sort(found.begin(), found.end(), [](const CapPin& x, const CapPin& y) {
            if (x.flat != y.flat) return x.flat < y.flat;
            if (x.chord != y.chord) return x.chord < y.chord;
            return x.key < y.key ||
                   (x.key == y.key && (x.q.x < y.q.x || (x.q.x == y.q.x && x.q.y < y.q.y)));
        });
        long long added = 0;
        for (size_t at = 0; at < found.size();) {
            Flat& f = flats[found[at].flat];
            size_t end = at;
            while (end < found.size() && found[end].flat == found[at].flat) ++end;
            zel::MArray<DM_VTEX>& pts = r.m_curves[f.curve].points;
            std::vector<DM_VTEX> np;
            std::vector<double> nt;
            size_t k = at;
            for (int j = 0; j < pts.GetCount(); ++j) {
                np.push_back(pts[j]);
                nt.push_back(ParamOf(f, static_cast<size_t>(j)));
                if (j + 1 == pts.GetCount()) break;
                const DM_VTEX next = pts[j + 1];
                for (; k < end && found[k].chord == static_cast<uint32_t>(j); ++k) {
                    const DM_VTEX q = found[k].q;
                    if ((q.x == np.back().x && q.y == np.back().y) ||
                        (q.x == next.x && q.y == next.y))
                        continue;
                    fresh.push_back({f.curve, static_cast<int>(np.size())});
                    np.push_back(q);
                    nt.push_back(found[k].t);
                    ++added;
                }
            }
            pts.SetSize(static_cast<int>(np.size()));
            for (size_t j = 0; j < np.size(); ++j) pts[static_cast<int>(j)] = np[j];
            f.t = std::move(nt);
            at = end;
        }
        // Copies get what their firsts got.
        for (size_t fi = 0; fi < flats.size(); ++fi) {
            const Flat& first = flats[flatFirst[fi]];
            const zel::MArray<DM_VTEX>& from = r.m_curves[first.curve].points;
            zel::MArray<DM_VTEX>& pts = r.m_curves[flats[fi].curve].points;
            if (!isCopy(fi) || pts.GetCount() == from.GetCount()) continue;
            added += from.GetCount() - pts.GetCount();
            pts.SetSize(from.GetCount());
            for (int j = 0; j < from.GetCount(); ++j) pts[j] = from[j];
            flats[fi].t = first.t;
        }
        if (allChords + static_cast<double>(flats.size() + added) > kMaxPoints)
            return TooManyPoints(tol), -1;
        if (!Spend(static_cast<double>(added) * (kPointBytes + sizeof(double)), 0,
                   "chord points where curves come near"))
            return -1;
        return added;
    }

    bool Chords(double tol, double diagonal) {
        double total = 0;
        std::vector<double> params;
        size_t at = 0;  // first pin of the conic
        auto pinsOf = [&](size_t i, size_t& count) {
            while (at < pins.size() && pins[at].first < i) ++at;
            count = 0;
            while (at + count < pins.size() && pins[at + count].first == i) ++count;
            return pins.data() + at;
        };
        for (size_t i = 0; i < conics.size(); ++i) {
            size_t count = 0;
            const auto* pin = pinsOf(i, count);
            total += count == 0 ? ConicChords(conics[i], tol) + 1
                                : (ChordParams(conics[i], tol, pin, count, params),
                                   static_cast<double>(params.size()));
        }
        if (total > kMaxPoints) return TooManyPoints(tol);
        const std::string what = "the chord tolerance " + Decimal(tol);
        // Two points of each were counted with its curve.
        const double nconics = static_cast<double>(conics.size());
        if (!Spend((total - 2 * nconics) * kPointBytes, 0, what.c_str())) return false;
        // The curves as flattened are kept for the chord points other
        // curves ask for, when the budget allows them.
        const bool refine = Afford(static_cast<double>(conics.size() * sizeof(Flat)) * 2);
        if (refine) used += static_cast<double>(conics.size() * sizeof(Flat));
        at = 0;
        for (size_t i = 0; i < conics.size(); ++i) {
            const Conic& k = conics[i];
            size_t count = 0;
            const auto* pin = pinsOf(i, count);
            ChordParams(k, tol, pin, count, params);
            if (refine)
                flats.push_back({k.curve, &k, nullptr, count > 0 ? params : std::vector<double>()});
            zel::MArray<DM_VTEX>& pts = r.m_curves[k.curve].points;
            const int n = static_cast<int>(params.size()) - 1;
            const double sweep = k.t1 - k.t0;
            pts.SetSize(n + 1);
            for (int j = 0; j <= n; ++j) pts[j] = ConicAt(k, params[static_cast<size_t>(j)]);
            for (size_t j = 1; count > 0 && j < static_cast<size_t>(n); ++j) {
                const auto end = onArc.find({i, params[j]});
                if (end != onArc.end()) pts[static_cast<int>(j)] = end->second;
            }
            if (k.exactEnds) {
                pts[0] = k.p0;
                pts[n] = k.p1;
            } else if (std::fabs(std::fabs(sweep) - 2 * kPi) < 1e-12) {
                pts[n] = pts[0];  // a whole turn closes exactly
            }
        }
        std::vector<std::pair<size_t, double>>().swap(pins);
        onArc.clear();
        for (const SplineCurve& p : splines) {
            zel::MArray<DM_VTEX>& pts = r.m_curves[p.curve].points;
            const int n = static_cast<int>(p.ctrl.size());
            double prevU = p.knots[p.degree];
            DM_VTEX prev = SplineAt(p, prevU);
            pts.Add(prev);
            params.assign(1, prevU);
            for (int k = p.degree + 1; k <= n; ++k) {
                const double u = p.knots[k];
                if (!(u > prevU)) continue;
                const DM_VTEX at = SplineAt(p, u);
                const int had = pts.GetCount();
                // prevU and u are knots k - 1 (the last of its value) and
                // k, with prevU < u: the span between them.
                SplinePiece(p, k - 1, prevU, prev, u, at, tol, 0, pts, params);
                prev = at;
                prevU = u;
                total += pts.GetCount() - had;
                if (total > kMaxPoints) return TooManyPoints(tol);
                if (!Spend((pts.GetCount() - had) * kPointBytes, 0, what.c_str())) return false;
            }
            // A closed spline closes exactly.
            const DM_VTEX first = pts[0];
            DM_VTEX& last = pts[pts.GetCount() - 1];
            if (std::fabs(first.x - last.x) <= 1e-12 * (1 + std::fabs(first.x)) &&
                std::fabs(first.y - last.y) <= 1e-12 * (1 + std::fabs(first.y)))
                last = first;
            if (pts.GetCount() == 2 && p.degree > 1) {
                // Straight between its ends at this tolerance: keep its middle.
                const DM_VTEX end = pts[1];
                const double mid = (p.knots[p.degree] + p.knots[n]) / 2;
                pts[1] = SplineAt(p, mid);
                pts.Add(end);
                params.insert(params.begin() + 1, mid);
            }
            if (refine) {
                if (!Spend(static_cast<double>(params.size() * sizeof(double)), 0, what.c_str()))
                    return false;
                flats.push_back({p.curve, nullptr, &p, params});
            }
        }
        // Every point at first, then the points the last round added.
        std::vector<std::pair<int, int>> fresh;
        if (refine) GroupSameFlats();
        for (int round = 0; refine && round < kCapRounds; ++round) {
            const long long added = PinCaps(tol, diagonal, fresh);
            if (added < 0) return false;
            if (added == 0) break;
        }
        if (refine) used -= nconics * sizeof(Flat);
        std::vector<Flat>().swap(flats);
        used -= nconics * sizeof(Conic);
        conics.Clear();
        return true;
    }

    // Reads the drawing's text into curves, the curved ones still waiting
    // for their chords (Finish); the text is not needed after.
    bool Gather(std::string_view all) {
        text = all;
        if (r.m_memoryLimit > 0) {
            budget = static_cast<double>(r.m_memoryLimit);
        } else {
            budget = std::clamp(static_cast<double>(text.size()) * kDxfMemoryPerFileByte,
                                static_cast<double>(kDxfMemoryFloor),
                                static_cast<double>(kDxfMemoryCeiling));
        }
        r.m_texts.Add('\0');  // offset 0: the empty text
        if (text.size() > kMaxDxfFileBytes)
            return Fail(
                0, "the drawing is larger than " + std::to_string(kMaxDxfFileBytes >> 20) + " MB");
        if (!Read()) return false;
        // The result lists are sized once, for the curves the drawing may
        // give at most, so that they never grow by copying.
        double most = 0;
        model.ForEach([&](const Entity& e) {
            most += e.kind == kInsertKind ? InsertCost(e, 0).curves : e.parts;
        });
        // A drawing whose estimate does not fit its budget grows its lists as
        // it goes, and is refused at the INSERT that does not fit.
        const bool fits = most * kCurveBytes <= budget - used && most <= r.m_maxCurves;
        r.m_curves.SetSize(fits ? static_cast<int>(most) : 0);
        r.m_curveSources.SetSize(r.m_curves.GetCount());
        // Every entity record comes with a curve: room for them is reserved
        // (untouched room takes no memory), so the list never grows by
        // copying.
        r.m_entities.SetCapacity(r.m_curves.GetCount());
        static const Xform id = Identity();
        const Chain none;
        for (size_t i = 0; i < model.size(); ++i)
            if (!Expand(model[i], id, "0", none, 0)) return false;
        used -= static_cast<double>(model.size() * sizeof(Entity));
        model.Clear();
        std::unordered_map<std::string, uint32_t>().swap(texts);
        r.m_curves.SetSize(static_cast<int>(ncurves));
        r.m_curveSources.SetSize(static_cast<int>(ncurves));
        text = {};
        return true;
    }

    // Cuts the curved curves into chords.
    bool Finish() {
        const double diagonal = ncurves == 0 ? 0 : std::hypot(maxx - minx, maxy - miny);
        // A drawing so small that a share of its diagonal would fall below
        // the normal doubles (subnormal coordinates, about 2e-299 across)
        // has no size to scale a tolerance by, as one of no extent: a
        // tolerance taken from it would round to nothing.
        const bool sized = std::isfinite(diagonal) &&
                           diagonal * kMinRelativeTolerance >= std::numeric_limits<double>::min();
        double tol = r.m_tolerance;
        if (!(tol > 0)) {
            tol = sized ? diagonal * kRelativeTolerance : 1e-6;
        } else if (sized && tol < diagonal * kMinRelativeTolerance) {
            r.m_askedTolerance = tol;
            tol = diagonal * kMinRelativeTolerance;
        }
        r.m_usedTolerance = tol;
        PinNearEnds(tol, diagonal);
        if (!Chords(tol, diagonal)) return false;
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

void MDxfReader::SetMemoryLimit(size_t bytes) { m_memoryLimit = bytes; }

void MDxfReader::Clear() {
    m_curves.RemoveAll();
    m_entities.RemoveAll();
    m_curveSources.RemoveAll();
    m_texts.RemoveAll();
    m_read.RemoveAll();
    m_skipped.RemoveAll();
    m_insUnits = -1;
    m_usedTolerance = 0;
    m_askedTolerance = 0;
    m_capRoundsLeftOut = 0;
    m_error.Empty();
    m_errorLine = 0;
}

int MDxfReader::ReadText(std::string_view text) {
    Clear();
    Impl impl(*this);
    std::string form;
    if (LooksBinaryDxf(text)) {
        if (!impl.TextForm(text, form)) return Failed();
        text = form;
    }
    if (impl.Gather(text) && impl.Finish()) return 1;
    return Failed();
}

int MDxfReader::Failed() {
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
    Impl impl(*this);
    if (LooksBinaryDxf(text)) {
        std::string form;
        if (!impl.TextForm(text, form)) return Failed();
        text.swap(form);  // the bytes go as soon as their text is made
    }
    // The text goes before the chords are cut: it is the largest thing a
    // read holds, and chords are what it adds last.
    if (!impl.Gather(text)) return Failed();
    std::string().swap(text);
    return impl.Finish() ? 1 : Failed();
}

const char* MDxfReader::UnitName(int u) {
    static const char* const names[] = {"",   "in",  "ft",  "mi", "mm", "cm", "m",
                                        "km", "uin", "mil", "yd", "A",  "nm", "um",
                                        "dm", "dam", "hm",  "Gm", "AU", "ly", "pc"};
    return u >= 0 && u < static_cast<int>(sizeof names / sizeof names[0]) ? names[u] : "";
}

DXF_SOURCE MDxfReader::GetSource(int curve) const {
    const CurveSource& c = m_curveSources[curve];
    const SourceEntity& e = m_entities[static_cast<int>(c.entity)];
    DXF_SOURCE s;
    s.type = zel::CString(kKindNames[e.kind]);
    if (e.handleForm == 1)
        s.handle.Format("%llX", static_cast<unsigned long long>(e.handle));
    else if (e.handleForm == 2)
        s.handle = zel::CString(Text(e.handle));
    s.segment = c.segment;
    s.layer = zel::CString(Text(e.layer));
    s.inserts = zel::CString(Text(e.inserts));
    s.line = e.line;
    return s;
}

const char* MDxfReader::GetSourceType(int curve) const {
    return kKindNames[m_entities[static_cast<int>(m_curveSources[curve].entity)].kind];
}

const char* MDxfReader::GetSourceLayer(int curve) const {
    return Text(m_entities[static_cast<int>(m_curveSources[curve].entity)].layer);
}

zel::CString MDxfReader::GetCurveName(int curve) const { return CurveName(GetSource(curve)); }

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
