// zel::lib::MCurveNoder: makes the curves of a drawing meet where they touch,
// before they go to the domain maker.
//
// The maker joins curves only at end points within 1e-8 of each other, and
// curves that cross are unrelated to it. Drawings are seldom that tidy; this
// step prepares them, in this order:
// 1. Snapping (when a snap tolerance is set): curve end points closer than
//    the tolerance become one point. End points are taken in curve order;
//    each joins the first kept point within the tolerance (the nearest when
//    several are), else is kept itself, so no end point moves further than
//    the tolerance. Then every curve whose inside passes closer than the
//    tolerance to a kept point is bent through that point and split there;
//    the point does not move, and curves drawn twice a little apart take the
//    same points, so their pieces become duplicates. An inner point of a
//    curve closer than the tolerance to kept points of other curves moves
//    onto the nearest and the curve is split there.
// 2. Noding (when on, the default): curves that cross or touch the inside of
//    another curve (T-junctions, overlapping collinear pieces), or of
//    themselves, are split at those points, so that they meet at end points.
//    Every curve through such a point is split there, also at a point of its
//    own (a chord point of a curved curve on another curve). Whether two
//    segments cross or touch is decided by exact orientation signs.
// 3. Pieces of no length are dropped, and of pieces with the same points
//    (in the same or the reverse order) only the first is kept.
// A curved curve (one with mid points) is noded as the polyline of its
// chords; its pieces keep the mid points between their ends. Crossing points
// are computed once and shared by both curves, so the pieces meet exactly;
// they are not iterated to a fixed point (pieces cut at a rounded crossing
// are not tested again for crossings and touches), except that pieces of
// two curves within a rounding error of collinear that come to lie one upon
// the other are cut at each other's ends. Curves with a coordinate that is
// not finite are dropped.
//
// Each output curve gets a new id (1, 2, ... in order of the input curves and
// along each) and keeps the input curve it is a piece of and its piece number
// along it, so results can name what was drawn.
//
// Thread use: one thread at a time per noder.
#pragma once

#include "zel/export.h"
#include "zel/frame/MArray.h"
#include "zel/region/curve_file.h"

namespace zel::lib {

// Where a curve out of the noder came from.
struct NODED_PIECE {
    int parent;  // position of the input curve
    int piece;   // piece number along it, from 0
    int pieces;  // how many pieces of that curve were kept
};

class ZEL_API MCurveNoder {
public:
    // End points closer than this become one (0, the default: none).
    // Negative or non-finite values are taken as 0.
    void SetSnapTolerance(double tolerance);
    // Split curves where they cross or touch (default on).
    void SetNode(bool on) { m_node = on; }
    // Test every pair of segments whose boxes overlap in one sweep, also the
    // neighbours along a curve and the segments of one monotone stretch of
    // a curve (default off: those are left out when they surely meet only
    // at their shared point). The results are the same either way; this is
    // the reference the faster search is checked against.
    void SetPlainSearch(bool on) { m_plain = on; }
    // Where that faster search gives up, find the pairs to test by a sweep
    // that keeps the segments in their order along x, whatever the drawing
    // (default off: only where the segments' boxes overlap many others', as
    // in nested rings, and while few segments meet others). The results are
    // the same either way.
    void SetSweepSearch(bool on) { m_sweep = on; }

    // Replaces out with the prepared curves and pieces with their sources (at
    // the same positions).
    void Run(const zel::MArray<DM_CURVE>& in, zel::MArray<DM_CURVE>& out,
             zel::MArray<NODED_PIECE>& pieces);

    // What the last run did: end points moved by snapping, split points
    // added by noding and snapping onto curves, pieces dropped as duplicates
    // or for having no length.
    int GetSnapped() const { return m_snapped; }
    int GetSplits() const { return m_splits; }
    int GetDuplicates() const { return m_duplicates; }
    int GetDegenerate() const { return m_degenerate; }

private:
    double m_snap = 0;
    bool m_node = true;
    bool m_plain = false;
    bool m_sweep = false;
    int m_snapped = 0, m_splits = 0, m_duplicates = 0, m_degenerate = 0;
};

}  // namespace zel::lib
