// zel::lib::MDxfReader: the curves of a DXF drawing, for the domain maker.
//
// Reads ASCII and binary DXF (R12 to current versions) and turns the model-space
// entities LINE, ARC, CIRCLE, LWPOLYLINE, POLYLINE (2D and 3D, bulges, open
// and closed), SPLINE (by its control points, rational or not) and ELLIPSE,
// and the same entities inside blocks placed by INSERT (position, scale,
// rotation, column and row arrays, nested INSERTs), into curves in the XY
// plane: straight entities and polyline segments as two-point curves, curved
// ones as points along them (for AddCurvedCurvOnce). Entity coordinate
// systems (extrusion directions) are applied and the result projected onto
// XY. Each polyline segment is a curve of its own, so corners are vertices.
//
// Chord tolerance: a curved entity is replaced by chords that stay within the
// tolerance of it. By default the tolerance is 1e-4 of the diagonal of the
// drawing's extent (over every entity read, as drawn: arcs by their own
// extent); SetChordTolerance gives an absolute one in drawing units instead.
//
// Every curve keeps the entity it came from (GetSource): type, handle,
// polyline segment, layer, the INSERTs that placed it and the file line.
// They are held once per entity, not per curve (a curve costs 8 bytes of
// source, an entity about 24), with each layer name and INSERT chain held
// once.
// Entities of other types, paper-space entities, splines given only by fit
// points, entities with no extent, entities with a value that does not read
// or spline data that do not fit, the frame polylines of MTEXT entities and
// dropped polyline segments are skipped and counted by reason, never fatal;
// so are groups between sections. Only a broken structure (a group code that
// is not a number, a file that ends inside a section, a section or block out
// of place) fails with "line N: ..." and leaves no curves.
//
// Binary DXF (the format's 22-byte sentinel, then
// groups with one-byte codes before R13, two-byte codes from R13) is read as
// the ASCII text of the same groups, so it gives what its ASCII form gives.
// A binary file has no lines: where a text file names a line (sources,
// errors) a binary one names the group, counted from 1 ("group N: ...").
// A binary file cut short, with a group code the format does not have or a
// string without its ending zero byte fails with the group and its byte
// offset ("group N (byte B): ...").
//
// A SPLINE without knot values gets uniform ones, a negative radius
// is taken by its size, an INSERT of 0 columns or rows is placed once, and
// arcs and ellipses a whole turn up to 1e-9 rad of rounding are whole.
//
// Units: $INSUNITS is reported (GetInsUnits) and coordinates are left in the
// drawing's units.
//
// Bounds: INSERTs nest at most 16 deep (SetMaxInsertDepth) and a block that
// inserts itself is skipped; a drawing that expands to more than 2,000,000
// curves or block placements (SetMaxCurves), a tolerance that asks for more
// than 20,000,000 points, or a drawing that needs more memory than its
// budget (SetMemoryLimit; counted before an INSERT is expanded and before
// chords are cut), fails. A given chord tolerance finer than 1e-9 of the
// drawing's diagonal is raised to it (GetRaisedChordTolerance).
//
// Thread use: one thread at a time per reader.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "zel/export.h"
#include "zel/frame/MArray.h"
#include "zel/platform/CString.h"
#include "zel/region/curve_file.h"

namespace zel::lib {

// The largest DXF file ReadFile reads (1 GiB): well beyond drawings of
// millions of entities, short of exhausting memory.
inline constexpr size_t kMaxDxfFileBytes = size_t{1} << 30;

// Memory a read may use beyond the file's text (SetMemoryLimit): this many
// bytes per byte of the file, at least the floor (room for about a million
// straight curves, 88 bytes each with their sources, from any file) and never
// more than the ceiling.
inline constexpr size_t kDxfMemoryPerFileByte = 32;
inline constexpr size_t kDxfMemoryFloor = size_t{96} << 20;
inline constexpr size_t kDxfMemoryCeiling = size_t{4} << 30;

// Where a curve read from a drawing came from (MDxfReader::GetSource).
struct DXF_SOURCE {
    zel::CString type;     // LINE, ARC, CIRCLE, LWPOLYLINE, POLYLINE, SPLINE or ELLIPSE
    zel::CString handle;   // the entity's handle (group 5); empty when the file has none
    int segment;           // polyline segment from 0 (vertex i to i + 1); -1 otherwise
    zel::CString layer;    // the layer it is drawn on (an entity on layer 0 in a block
                           // takes the layer of the INSERT that places it)
    zel::CString inserts;  // handles of the INSERTs that placed it, outermost first,
                           // separated by '/'; empty for a model-space entity
    int line;              // file line of the entity's 0 group (in a binary
                           // file its group number)
};

// A number of entities of one kind, read or skipped.
struct DXF_COUNT {
    zel::CString what;
    int count;
};

class ZEL_API MDxfReader {
public:
    MDxfReader();

    // Reads only entities on the given layers (names compared without case);
    // with no layer added, every layer.
    void AddLayer(const char* name);
    // Absolute chord tolerance in drawing units; 0 (the default) for 1e-4 of
    // the drawing's diagonal. Negative or non-finite values are taken as 0.
    void SetChordTolerance(double tolerance);
    void SetMaxInsertDepth(int depth);
    // Most curves a drawing may expand to, and most blocks it may place
    // (default 2,000,000 each); more fails the read.
    void SetMaxCurves(int count);
    // Bytes a read may hold beyond the text itself (curves, their sources
    // and points, block entities, pending curved entities); 0 (the default)
    // for kDxfMemoryPerFileByte times the text's size, at least
    // kDxfMemoryFloor and at most kDxfMemoryCeiling. A drawing that would
    // need more fails before it is expanded or cut into chords.
    void SetMemoryLimit(size_t bytes);

    // 1 when the drawing was read; 0 with the error set and no curves.
    int ReadFile(const char* path);
    int ReadText(std::string_view text);

    // The curves (ids 1, 2, ... in reading order, line = the entity's line,
    // or group in a binary file).
    zel::MArray<DM_CURVE>& GetCurves() { return m_curves; }
    const zel::MArray<DM_CURVE>& GetCurves() const { return m_curves; }
    // Where the curve at a position of the last read's GetCurves came from
    // (0 to GetSourceCount() - 1; the curves may since have been moved out).
    int GetSourceCount() const { return m_curveSources.GetCount(); }
    DXF_SOURCE GetSource(int curve) const;
    // Parts of the same without building the record: the entity's type and
    // layer, valid until the next read.
    const char* GetSourceType(int curve) const;
    const char* GetSourceLayer(int curve) const;
    // CurveName(GetSource(curve)).
    zel::CString GetCurveName(int curve) const;
    // Entities turned into curves, and entities skipped, by kind (sorted).
    const zel::MArray<DXF_COUNT>& GetReadCounts() const { return m_read; }
    const zel::MArray<DXF_COUNT>& GetSkippedCounts() const { return m_skipped; }
    // $INSUNITS of the header, -1 when the header has none.
    int GetInsUnits() const { return m_insUnits; }
    // The chord tolerance used by the last read.
    double GetChordTolerance() const { return m_usedTolerance; }
    // The tolerance given by SetChordTolerance when the last read raised it
    // to the floor for the drawing's size (1e-9 of its diagonal), else 0.
    double GetRaisedChordTolerance() const { return m_askedTolerance; }
    // Rounds of chord points where curves come near that the last read left
    // out: their grid would not fit in the read's budget, or the points
    // crowd into so few cells (a drawing not much larger than the end-point
    // merge distance) that the round would weigh every point against every
    // chord. Curves then keep the chords they were cut into.
    int GetCapRoundsLeftOut() const { return m_capRoundsLeftOut; }
    // "line N: ..." after a failed read, else empty; the line (0 when none).
    // For a binary file "group N: ..." or "group N (byte B): ...", and the
    // group.
    const zel::CString& GetError() const { return m_error; }
    int GetErrorLine() const { return m_errorLine; }

    // Short name of an $INSUNITS code ("mm", "in", ...); "" for unitless or
    // unknown codes.
    static const char* UnitName(int insUnits);
    // "LINE#1F", "LWPOLYLINE#2A:3" (segment 3), "ARC#3C@7A/7B" (placed by the
    // INSERTs 7A then 7B); "LINE@34" (file line) when the entity has no handle.
    static zel::CString CurveName(const DXF_SOURCE& source);

private:
    struct Impl;
    void Clear();
    int Failed();  // 0, with nothing kept but the error

    zel::MArray<zel::CString> m_layers;
    double m_tolerance = 0;
    int m_maxDepth = 16;
    int m_maxCurves = 2000000;
    size_t m_memoryLimit = 0;

    // Sources: a record per entity that gave curves, and per curve its
    // record and polyline segment. Handles in canonical form (upper-case hex
    // without leading zeros, at most 16 digits) are held as numbers, others
    // as texts; layer names and INSERT chains are texts, each held once.
    // Texts are offsets into m_texts (0 the empty text), each ended by a
    // zero byte.
    struct SourceEntity {
        uint64_t handle;   // the number, or the text offset (handleForm 2)
        uint32_t layer;    // text offset
        uint32_t inserts;  // text offset
        int line;
        uint8_t kind;        // index of the entity type's name
        uint8_t handleForm;  // 0 none, 1 a number, 2 a text
    };
    struct CurveSource {
        uint32_t entity;
        int segment;
    };
    const char* Text(uint64_t offset) const { return m_texts.GetData() + offset; }

    zel::MArray<DM_CURVE> m_curves;
    zel::MArray<SourceEntity> m_entities;
    zel::MArray<CurveSource> m_curveSources;
    zel::MArray<char> m_texts;
    zel::MArray<DXF_COUNT> m_read;
    zel::MArray<DXF_COUNT> m_skipped;
    int m_insUnits = -1;
    double m_usedTolerance = 0;
    double m_askedTolerance = 0;
    int m_capRoundsLeftOut = 0;
    zel::CString m_error;
    int m_errorLine = 0;
};

}  // namespace zel::lib
