/*
 * Holds the fixed tables of unit names, factors and quantity codes, and turns one chosen unit per
 * quantity into conversion factors and display labels. FillNameFact builds the per-quantity
 * catalogue of names and factors, taking length factors from the neutral length table. Callers
 * then pick one index per quantity with DefaultUnitIndex or PresetUnitIndex and can check the
 * choice with IsValidIndex. ComputeFactors evaluates every formula for that choice into a cache
 * indexed by formula, and GetFormula maps a quantity code to its slot there. BuildLabel and
 * BuildLegendLabel expand a code's text template with the chosen unit names, picking a
 * heat-over-time variant from the heat and time names.
 */
#include "zel/unit/MUnitCatalog.h"

#include <array>
#include <cmath>
#include <cstring>

namespace zel::lib {

namespace {

// Conversion formulas; the enumerator is the formula's entry in
// T_UNIT_FACTORCACHE. L, F, M, H and T are the factors of the chosen length,
// force, mass, heat and time units.
enum Formula : int {
    // Enumerator values are cache slot indexes and are stored in s_formulaOfCode, so inserting or
    // reordering an entry moves every later slot; the static_asserts below pin the count and the
    // first five slots.
    kOne, kL, kF, kM, kH, kT,
    kL_T2, kL2, kL3, kL4, kL6,
    kFL, kFL_L, kF_L, kF_L2, kF_L3,
    kL_T, kML2, kM_L, kM_L2, kInvT,
    kF_T, kFL_T, kH_M, kL3_T, kH_L2,
    kH_LT, kH_L3, kL2_F, kInvL, kM_L3,
    kInvT2, kSixty, kL2_T, kFT_L, kFLT,
    kGal, kFL2, kF2, kInvL2, kML,
    kH_L2T, kH_L3T, kH_T, kFL_L3, kL2_T2,
    kL3_F, kM_LT, kT2_L2, kM_T3, kL_T3,
    kFormulaCount
};
// The cache must have exactly one slot per formula, because ComputeFactors writes slots 0 to
// kFormulaCount - 1 by enumerator value.
static_assert(kFormulaCount == T_UNIT_FACTORCACHE::kCount);

// The factor of the single chosen unit for each base quantity, as read from the catalogue by
// BaseOf.
struct Base {
    double L, F, M, H, T;
};

// Squares are products, higher powers go through pow.
double Eval(int formula, const Base& b) {
    const double L = b.L, F = b.F, M = b.M, H = b.H, T = b.T;
    // kOne and any value outside the enumeration fall to the default and give 1.0.
    switch (formula) {
        case kL: return L;
        case kF: return F;
        case kM: return M;
        case kH: return H;
        case kT: return T;
        // For example, with length cm under a metre neutral unit (L = 0.01) and time min (T = 60),
        // this gives 0.01 / 3600, about 2.78e-6.
        case kL_T2: return L / (T * T);
        case kL2: return L * L;
        case kL3: return std::pow(L, 3.0);
        case kL4: return std::pow(L, 4.0);
        case kL6: return std::pow(L, 6.0);
        case kFL: return F * L;
        case kFL_L: return F * L / L;
        case kF_L: return F / L;
        case kF_L2: return F / (L * L);
        case kF_L3: return F / std::pow(L, 3.0);
        case kL_T: return L / T;
        case kML2: return M * (L * L);
        case kM_L: return M / L;
        case kM_L2: return M / (L * L);
        case kInvT: return 1.0 / T;
        case kF_T: return F / T;
        case kFL_T: return F * L / T;
        case kH_M: return H / M;
        case kL3_T: return std::pow(L, 3.0) / T;
        case kH_L2: return H / (L * L);
        case kH_LT: return H / (L * T);
        case kH_L3: return H / std::pow(L, 3.0);
        case kL2_F: return L * L / F;
        case kInvL: return 1.0 / L;
        case kM_L3: return M / std::pow(L, 3.0);
        case kInvT2: return 1.0 / (T * T);
        case kSixty: return 60.0;
        case kL2_T: return L * L / T;
        case kFT_L: return F * T / L;
        case kFLT: return F * L * T;
        case kGal: return 0.01 * L;
        case kFL2: return F * (L * L);
        case kF2: return F * F;
        case kInvL2: return 1.0 / (L * L);
        case kML: return M * L;
        case kH_L2T: return H / (L * L * T);
        case kH_L3T: return H / (std::pow(L, 3.0) * T);
        case kH_T: return H / T;
        case kFL_L3: return F * L / std::pow(L, 3.0);
        case kL2_T2: return L * L / (T * T);
        case kL3_F: return std::pow(L, 3.0) / F;
        case kM_LT: return M / (L * T);
        case kT2_L2: return T * T / (L * L);
        case kM_T3: return M / std::pow(T, 3.0);
        case kL_T3: return L / std::pow(T, 3.0);
        default: return 1.0;
    }
}

// One quantity code. A label template copies every character except the
// placeholders {L} {F} {M} {H} {T} (the chosen unit names) and {x} {2} {3}
// {4} {6} (the multiplication and power marks). Heat-over-time codes have
// three templates: heat J with time sec, heat kJ with time sec, otherwise.
struct CodeInfo {
    // Formula whose cached factor the code converts with; GetFormula answers it through
    // s_formulaOfCode.
    Formula current;
    // Formula that TargetFactor evaluates directly for an explicit set of unit indexes; for some
    // codes it drops the time part of the current formula, e.g. code 22 has current L/T and target
    // L.
    Formula target;
    // When null, HasLabel is false and BuildLabel answers an empty string; an empty template still
    // counts as a label.
    const char* label;  // null: no label slot
    // Used only when labelOther is also set, since BuildLabel checks labelOther alone before
    // choosing a variant.
    const char* labelKJ = nullptr;
    const char* labelOther = nullptr;
};

// clang-format off
constexpr CodeInfo kCodes[MUnitCatalog::kCodeCount] = {
    /*  0 */ {kOne, kOne, nullptr},
    /*  1 */ {kL, kL, "{L}"},
    /*  2 */ {kF, kF, "{F}"},
    /*  3 */ {kL_T2, kL, "{L}/{T}{2}"},
    /*  4 */ {kOne, kOne, "[deg]"},
    /*  5 */ {kOne, kOne, "[rad]"},
    /*  6 */ {kOne, kOne, "[T]"},
    /*  7 */ {kOne, kOne, nullptr},
    /*  8 */ {kOne, kOne, nullptr},
    /*  9 */ {kL2, kL2, "{L}{2}"},
    /* 10 */ {kL3, kL3, "{L}{3}"},
    /* 11 */ {kL4, kL4, "{L}{4}"},
    /* 12 */ {kFL, kFL, "{F}{x}{L}"},
    /* 13 */ {kFL_L, kFL_L, "{F}{x}{L}/{L}"},
    /* 14 */ {kF_L, kF_L, "{F}/{L}"},
    /* 15 */ {kFL, kFL, "{F}{x}{L}/[rad]"},
    /* 16 */ {kF, kF, "{F}/[rad]"},
    /* 17 */ {kF_L2, kF_L2, "{F}/{L}{2}"},
    /* 18 */ {kF_L3, kF_L3, "{F}/{L}{3}"},
    /* 19 */ {kOne, kOne, "1/[T]"},
    /* 20 */ {kT, kOne, "{T}"},
    /* 21 */ {kL, kL, "{L}/sec{2}"},
    /* 22 */ {kL_T, kL, "{L}/{T}"},
    /* 23 */ {kM, kM, "{M}"},
    /* 24 */ {kML2, kML2, "{M}{x}{L}{2}"},
    /* 25 */ {kM_L, kM_L, "{M}/{L}"},
    /* 26 */ {kM_L2, kM_L2, "{M}/{L}{2}"},
    /* 27 */ {kOne, kOne, "[cps]"},
    /* 28 */ {kInvT, kOne, "1/{T}"},
    /* 29 */ {kF_T, kF, "{F}/{T}"},
    /* 30 */ {kFL_T, kFL, "{F}{x}{L}/{T}"},
    /* 31 */ {kL_T, kL, "{L}/sec{2}/{T}"},
    /* 32 */ {kInvT, kOne, "[rad]/{T}"},
    /* 33 */ {kL6, kL6, "{L}{6}"},
    /* 34 */ {kOne, kOne, "hr"},
    /* 35 */ {kOne, kOne, "day"},
    /* 36 */ {kH, kH, "{H}"},
    /* 37 */ {kH_M, kH_M, "{H}/({M}{x}[T])"},
    /* 38 */ {kL3_T, kL3, "{L}{3}/{T}"},
    /* 39 */ {kH_L2, kH_L2, "W/({L}{2}{x}[T])", "kW/({L}{2}{x}[T])", "{H}/({L}{2}{x}{T}{x}[T])"},
    /* 40 */ {kH_LT, kH_LT, "W/({L}{x}[T])", "kW/({L}{x}[T])", "{H}/({L}{x}{T}{x}[T])"},
    /* 41 */ {kH_L3, kH_L3, "W/{L}{3}", "kW/{L}{3}", "{H}/({L}{3}{x}{T})"},
    /* 42 */ {kL2_F, kL2_F, "{L}{2}/{F}"},
    /* 43 */ {kL2_F, kL2_F, "{L}/{L}/{F}/{L}{2}"},
    /* 44 */ {kInvL, kInvL, "1/{L}"},
    /* 45 */ {kF_L, kF_L, "{F}{x}{T}/{L}"},
    /* 46 */ {kFL, kFL, "{F}{x}{L}{x}{T}/[rad]"},
    /* 47 */ {kInvL, kInvL, "{T}/{L}"},
    /* 48 */ {kM_L3, kM_L3, "{M}/{L}{3}"},
    /* 49 */ {kInvT2, kOne, "[rad]/{T}{2}"},
    /* 50 */ {kSixty, kOne, "min"},
    /* 51 */ {kL, kL, "{L}{3}/{T}/{L}{2}"},
    /* 52 */ {kL2, kL2, "{L}{3}/{T}/{L}"},
    /* 53 */ {kL2_T, kL2, "{L}{2}/{T}"},
    /* 54 */ {kL_T, kL, "{L}/{T}"},
    /* 55 */ {kInvT, kOne, "1/{T}"},
    /* 56 */ {kFT_L, kFT_L, "{F}{x}{T}/{L}"},
    /* 57 */ {kFLT, kFLT, "{F}{x}{L}{x}{T}/[rad]"},
    /* 58 */ {kT, kOne, "{T}"},
    /* 59 */ {kGal, kGal, "Gal"},
    /* 60 */ {kOne, kOne, "Hz"},
    /* 61 */ {kOne, kOne, "MB"},
    /* 62 */ {kFL2, kFL2, "{F}{x}{L}{2}"},
    /* 63 */ {kF2, kF2, "{F}{2}"},
    /* 64 */ {kInvT, kOne, nullptr},  // label put together from codes 5 and 20
    /* 65 */ {kInvT2, kOne, nullptr}, // label put together from codes 21 and 49
    /* 66 */ {kF_L2, kF_L2, "{F}{x}{T}/{L}{2}"},
    /* 67 */ {kF_L3, kF_L3, "{F}{x}{T}/{L}{3}"},
    /* 68 */ {kL3, kL3, "{L}{3}/hr"},
    /* 69 */ {kInvL2, kInvL2, "1/{L}{2}"},
    /* 70 */ {kF_L3, kF_L3, "{F}{x}{T}/{L}{3}"},
    /* 71 */ {kML, kML, "{M}{x}{L}"},
    /* 72 */ {kInvT, kOne, "[rev]/{T}"},
    /* 73 */ {kInvT2, kOne, "[rev]/{T}{2}"},
    /* 74 */ {kH, kH, "{H}/hr"},
    /* 75 */ {kH_L2, kH_L2, "{H}/hr/{L}{2}"},
    /* 76 */ {kH, kH, "W/[T]", "kW/[T]", "{H}/{T}{x}[T]"},
    /* 77 */ {kH_L2T, kH_L2T, "W/{L}{2}", "kW/{L}{2}", "{H}/({T}{x}{L}{2})"},
    /* 78 */ {kH_L3T, kH_L3T, "W/{L}{3}", "kW/{L}{3}", "{H}/({T}{x}{L}{3})"},
    /* 79 */ {kOne, kOne, "W/({L}{2}{x}[T]{4})", "kW/({L}{2}{x}[T]{4})", "{H}/({T}{x}{L}{2}{x}[T]{4})"},
    /* 80 */ {kH_L3, kH_L3, "{H}/{L}{3}"},
    /* 81 */ {kH_T, kH_T, "W", "kW", "{H}/{T}"},
    /* 82 */ {kOne, kOne, "[{T}]"},
    /* 83 */ {kH_L2T, kH_L2T, "W/({L}{2}{x}[T])", "kW/({L}{2}{x}[T])", "{H}/({T}{x}{L}{2}{x}[T])"},
    /* 84 */ {kFL_L3, kFL_L3, "{F}{x}{L}/({L}{3}{x}[t])"},
    /* 85 */ {kFL_L, kFL_L, "{F}{x}{L}/{L}/[t]"},
    /* 86 */ {kOne, kOne, "Cycle/{T}"},
    /* 87 */ {kL2_T2, kL2, "{L}{2}/{T}{2}"},
    /* 88 */ {kL3_F, kL3_F, "{L}{3}/{F}"},
    /* 89 */ {kInvL, kInvL, "[T]/{L}"},
    /* 90 */ {kM_L, kM_L, "{M}/{L}"},
    /* 91 */ {kM_LT, kM_LT, "{M}/({L}{x}{T})"},
    /* 92 */ {kT2_L2, kT2_L2, "{T}{2}/{L}{2}"},
    /* 93 */ {kM_T3, kM_T3, ""},
    /* 94 */ {kL_T3, kL_T3, ""},
    /* 95 */ {kL2, kL2, "{L}{2}/{L}"},
};

// Legend labels: plain marks only. Two templates: heat J with time sec, and
// otherwise (null when the same).
struct LegendInfo {
    // Looked up by linear search in BuildLegendLabel; the first entry with a matching code wins.
    int code;
    const char* label;
    // Chosen for every variant other than heat J with time sec, so heat kJ with sec also takes it.
    const char* labelOther;
};
// These templates use no {x} or power placeholders, since BuildLegendLabel expands them without
// marks.
const LegendInfo kLegends[] = {
    {1, "{L}", nullptr},           {2, "{F}", nullptr},
    {3, "{L}/{T}^2", nullptr},     {5, "[rad]", nullptr},
    {6, "[T]", nullptr},           {12, "{F}*{L}", nullptr},
    {13, "{F}*{L}/{L}", nullptr},  {14, "{F}/{L}", nullptr},
    {17, "{F}/{L}^2", nullptr},    {22, "{L}/{T}", nullptr},
    {32, "[rad]/{T}", nullptr},    {64, "[rad]/{T}", nullptr},
    {36, "{H}", nullptr},          {38, "{L}^3/{T}", nullptr},
    {40, "{H}/({L}*hr*[T])", nullptr},
    {44, "1/{L}", nullptr},        {89, "1/{L}", nullptr},
    {49, "[rad]/{T}^2", nullptr},  {65, "[rad]/{T}^2", nullptr},
    {66, "{F}*{T}/{L}^2", nullptr}, {68, "{L}^3/hr", nullptr},
    {74, "{H}/hr", nullptr},       {75, "{H}/hr/{L}^2", nullptr},
    {77, "W/{L}^2", "{H}/{T}/{L}^2"},
    {87, "{L}^2/{T}^2", nullptr},  {94, "{L}/{T}^2/{T}", nullptr},
};
// clang-format on

const char* const kNames[5][6] = {
    {"mm", "cm", "m", "in", "ft", nullptr},
    {"kgf", "tonf", "N", "kN", "lbf", "kips"},
    {"kg", "ton", "kg", "ton", "lbm", "kip"},
    {"cal", "kcal", "J", "Btu", "kJ", nullptr},
    {"sec", "min", "hr", nullptr, nullptr, nullptr},
};
// Number of used names in each kNames row; entries past this count are never read by FillNameFact.
const int kCounts[5] = {5, 6, 6, 5, 3};
// Length factors come from the neutral length table.
const double kFactors[5][6] = {
    {0, 0, 0, 0, 0, 0},
    {9.80665, 9806.65, 1.0, 1000.0, 4.448223, 4448.223},
    {1.0, 1000.0, 1.0, 1000.0, 0.45359237, 453.59237},
    {4.186, 4186.0, 1.0, 1055.0, 1000.0, 0},
    {1.0, 60.0, 3600.0, 0, 0, 0},
};
// Each entry equals the matching kNeutralM entry times 1000, so the two tables give the same units
// relative to a millimetre or a metre.
const double kNeutralMm[6] = {1.0, 10.0, 1000.0, 25.4, 304.8, 0.001};
const double kNeutralM[6] = {0.001, 0.01, 1.0, 0.0254, 0.3048, 1e-6};

// Presets by type, as force, length, mass, time, heat.
const T_UNIT_INDEX kPresets[MUnitCatalog::kSystemTypeCount] = {
    {2, 0, 0, 0, 2}, {2, 2, 0, 0, 2}, {2, 0, 1, 0, 2}, {4, 4, 4, 0, 3}, {0, 1, 0, 0, 2}, {4, 3, 4, 0, 3},
};

// Unit indexes the code uses by meaning.
enum : int { kForceKgf = 0, kForceTonf = 1, kForceN = 2, kForceKN = 3, kForceLbf = 4, kForceKips = 5 };
enum : int { kLenMm = 0, kLenCm = 1, kLenM = 2, kLenIn = 3, kLenFt = 4 };

// Guards every kCodes and s_formulaOfCode lookup; codes outside [0, kCodeCount) are treated as
// having formula kOne and no label.
bool InCode(int code) { return code >= 0 && code < MUnitCatalog::kCodeCount; }

// Reads the catalogue without bounds checks, so every index must lie inside its quantity's count,
// as IsValidIndex tests.
Base BaseOf(const T_UNIT_NAMEFACT& cat, int force, int length, int mass, int heat, int time) {
    return {cat.factors[MUnitCatalog::kLength][length], cat.factors[MUnitCatalog::kForce][force],
            cat.factors[MUnitCatalog::kMass][mass], cat.factors[MUnitCatalog::kHeat][heat],
            cat.factors[MUnitCatalog::kTime][time]};
}

// Any quantity other than the four named cases is treated as time.
const CString& NameOf(const T_UNIT_NAMEFACT& cat, const T_UNIT_INDEX& idx, int quantity) {
    switch (quantity) {
        case MUnitCatalog::kLength: return cat.names[quantity][idx.length];
        case MUnitCatalog::kForce: return cat.names[quantity][idx.force];
        case MUnitCatalog::kMass: return cat.names[quantity][idx.mass];
        case MUnitCatalog::kHeat: return cat.names[quantity][idx.heat];
        default: return cat.names[MUnitCatalog::kTime][idx.time];
    }
}

// Which template variant applies: 0 heat J with time sec, 1 heat kJ with
// time sec, 2 otherwise.
int HeatTimeVariant(const T_UNIT_NAMEFACT& cat, const T_UNIT_INDEX& idx) {
    // A time unit other than sec always selects the generic template, whatever the heat unit.
    if (!(NameOf(cat, idx, MUnitCatalog::kTime) == "sec")) return 2;
    const CString& heat = NameOf(cat, idx, MUnitCatalog::kHeat);
    if (heat == "J") return 0;
    if (heat == "kJ") return 1;
    return 2;
}

// A placeholder is exactly three characters; a brace pair whose inner letter is unknown gets no
// substitute, so its characters are copied one by one. With marks null, code 17 "{F}/{L}{2}" under
// force N and length mm gives "N/mm^2"; with marks, marks[1] replaces {2}.
CString Expand(const char* tmpl, const T_UNIT_NAMEFACT& cat, const T_UNIT_INDEX& idx, const CString* marks) {
    std::string out;
    for (const char* p = tmpl; *p; ++p) {
        // p[1] is tested before p[2] is read, so a '{' at the very end of the template stops at
        // the terminator instead of reading past it.
        if (*p == '{' && p[1] && p[2] == '}') {
            const char* sub = nullptr;
            switch (p[1]) {
                case 'L': sub = NameOf(cat, idx, MUnitCatalog::kLength); break;
                case 'F': sub = NameOf(cat, idx, MUnitCatalog::kForce); break;
                case 'M': sub = NameOf(cat, idx, MUnitCatalog::kMass); break;
                case 'H': sub = NameOf(cat, idx, MUnitCatalog::kHeat); break;
                case 'T': sub = NameOf(cat, idx, MUnitCatalog::kTime); break;
                case 'x': sub = marks ? marks[0].GetString() : "*"; break;
                case '2': sub = marks ? marks[1].GetString() : "^2"; break;
                case '3': sub = marks ? marks[2].GetString() : "^3"; break;
                case '4': sub = marks ? marks[3].GetString() : "^4"; break;
                case '6': sub = marks ? marks[4].GetString() : "^6"; break;
                default: break;
            }
            if (sub) {
                out += sub;
                // Skips the letter and the closing brace; the loop's ++p then moves past the
                // placeholder.
                p += 2;
                continue;
            }
        }
        out += *p;
    }
    return CString(std::move(out));
}

// Evaluated at compile time so GetFormula is a single table read, with no search through kCodes at
// run time.
constexpr auto FormulaOfCode() {
    std::array<unsigned char, MUnitCatalog::kCodeCount> out{};
    for (int c = 0; c < MUnitCatalog::kCodeCount; ++c) out[c] = static_cast<unsigned char>(kCodes[c].current);
    return out;
}
// The five single-quantity formulas must sit in the catalogue's fixed entry slots so callers can
// read a base factor straight from the cache.
static_assert(kL == MUnitCatalog::kEntryLength && kF == MUnitCatalog::kEntryForce && kM == MUnitCatalog::kEntryMass &&
              kH == MUnitCatalog::kEntryHeat && kT == MUnitCatalog::kEntryTime);
// Codes 1, 2, 23, 36 and 20 must convert with the bare base formulas, which ties those codes to
// the fixed entry slots.
static_assert(kCodes[1].current == kL && kCodes[2].current == kF && kCodes[23].current == kM &&
              kCodes[36].current == kH && kCodes[20].current == kT);

}  // namespace

// constinit makes the table part of static initialisation, so other static initialisers can call
// GetFormula safely.
constinit const std::array<unsigned char, MUnitCatalog::kCodeCount> MUnitCatalog::s_formulaOfCode = FormulaOfCode();

MUnitCatalog::~MUnitCatalog() = default;

// Fills all ten slots of each of the five quantities; unused slots get an empty name and factor 0.
// The length row's factors come from NeutralLengthFactor, so the zero length row of kFactors is
// never read.
void MUnitCatalog::FillNameFact(int neutralUnit, T_UNIT_NAMEFACT& out) {
    for (int q = 0; q < 5; ++q) {
        out.counts[q] = kCounts[q];
        for (int i = 0; i < 10; ++i) {
            const bool used = i < kCounts[q];
            out.names[q][i] = used ? kNames[q][i] : "";
            out.factors[q][i] = !used ? 0.0 : q == kLength ? NeutralLengthFactor(neutralUnit, i) : kFactors[q][i];
        }
    }
}

double MUnitCatalog::NeutralLengthFactor(int neutralUnit, int i) {
    // An index outside 0..5 gives 1.0 instead of reading past either table.
    if (i < 0 || i > 5) return 1.0;
    // Any neutral unit other than kNeutralMetre uses the millimetre table.
    return neutralUnit == kNeutralMetre ? kNeutralM[i] : kNeutralMm[i];
}

void MUnitCatalog::DefaultUnitIndex(int neutralUnit, T_UNIT_INDEX& out) {
    // Force N, length m under a metre neutral unit and mm otherwise; the other three indexes are
    // fixed.
    out = {kForceN, neutralUnit == kNeutralMetre ? kLenM : kLenMm, 0, 0, 2};
}

void MUnitCatalog::PresetUnitIndex(int type, T_UNIT_INDEX& out) {
    // A type outside [0, kSystemTypeCount) falls back to preset 0.
    out = kPresets[type >= 0 && type < kSystemTypeCount ? type : 0];
}

bool MUnitCatalog::IsValidIndex(const T_UNIT_NAMEFACT& cat, int force, int length, int mass, int heat, int time) {
    // The cap of 10 matches the slot count that FillNameFact fills for each quantity.
    auto ok = [&](int q, int i) { return i >= 0 && i < cat.counts[q] && i < 10; };
    return ok(kForce, force) && ok(kLength, length) && ok(kMass, mass) && ok(kHeat, heat) && ok(kTime, time);
}

int MUnitCatalog::GetFormula(int code) { return InCode(code) ? s_formulaOfCode[code] : static_cast<int>(kOne); }

// Recompute whenever the catalogue or the chosen indexes change, since every slot depends on all
// five base factors.
void MUnitCatalog::ComputeFactors(const T_UNIT_NAMEFACT& cat, const T_UNIT_INDEX& index, T_UNIT_FACTORCACHE& out) {
    const Base b = BaseOf(cat, index.force, index.length, index.mass, index.heat, index.time);
    for (int f = 0; f < kFormulaCount; ++f) out.f[f] = Eval(f, b);
}

double MUnitCatalog::TargetFactor(const T_UNIT_NAMEFACT& cat, int force, int length, int mass, int heat, int time,
                                  int code) {
    // An unknown code gives factor 1.0, the same result as kOne.
    if (!InCode(code)) return 1.0;
    return Eval(kCodes[code].target, BaseOf(cat, force, length, mass, heat, time));
}

bool MUnitCatalog::HasLabel(int code) { return InCode(code) && kCodes[code].label != nullptr; }

CString MUnitCatalog::BuildLabel(int code, const T_UNIT_NAMEFACT& cat, const T_UNIT_INDEX& index,
                                 const CString marks[5]) {
    if (!HasLabel(code)) return CString();
    const CodeInfo& c = kCodes[code];
    const char* tmpl = c.label;
    // Only codes with a generic variant switch templates; others always use label.
    if (c.labelOther) {
        const int variant = HeatTimeVariant(cat, index);
        // For code 81, heat kJ with time sec gives "kW", while heat J with time min gives variant
        // 2 and "{H}/{T}", expanded to "J/min".
        tmpl = variant == 0 ? c.label : variant == 1 ? c.labelKJ : c.labelOther;
    }
    return Expand(tmpl, cat, index, marks);
}

CString MUnitCatalog::BuildLegendLabel(int code, const T_UNIT_NAMEFACT& cat, const T_UNIT_INDEX& index,
                                       const CString& label80) {
    // Code 80 has no legend entry and returns the caller's text unchanged.
    if (code == 80) return label80;
    for (const LegendInfo& l : kLegends) {
        if (l.code != code) continue;
        const char* tmpl = l.labelOther && HeatTimeVariant(cat, index) != 0 ? l.labelOther : l.label;
        return Expand(tmpl, cat, index, nullptr);
    }
    // Codes without a legend entry get the literal "None", not an empty string.
    return CString("None");
}

double MUnitCatalog::MassWeightFactor(int force, int length) {
    // Only N and kN, and lbf and kips, change the factor; lbf and kips use a different value when
    // length is inches. Every other force gives 1.0.
    switch (force) {
        case kForceN:
        case kForceKN: return 9.80665;
        case kForceLbf:
        case kForceKips: return length == kLenIn ? 386.0886 : 32.17405;
        default: return 1.0;
    }
}

double MUnitCatalog::NewtonUnfoldFactor(int force, int length) {
    // Only N and kN forces unfold; for these, mm gives 1000, cm 100, and m or any unlisted length
    // gives 1.0.
    if (force != kForceN && force != kForceKN) return 1.0;
    switch (length) {
        case kLenMm: return 1000.0;
        case kLenCm: return 100.0;
        case kLenIn: return 39.370079;
        case kLenFt: return 3.28084;
        default: return 1.0;
    }
}

}  // namespace zel::lib
