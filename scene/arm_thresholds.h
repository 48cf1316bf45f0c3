// The arm shader's facts per disc cell, made once at show time for the disc
// orientation, so that a frame can tell which cells change shade without the
// arc tangent and almost always without the cosine.
//
// A cell's level rises with its wave value w, so it lies between its levels at
// w = -1 and w = 1 and changes only where w crosses one of a few thresholds.
// As the phase goes round once, the wave's argument turns once and w crosses
// each threshold twice: the cell's level follows from how far the phase lies
// from the cell's crest (where w = 1), compared with one distance per
// threshold. Within a guard band around each distance the level is worked out
// in full, so the table never decides a shade that rounding could tip.
//
// Phases and distances are held in turns as 32-bit fixed-point fractions
// (units of 2^-32 turn), so that going round the cycle is unsigned wrap-around
// and every comparison is exact.
//
// The crossings of all cells are sorted into buckets by phase, so a frame
// that moves the phase from one value to another need only visit the cells
// whose crossings lie in between.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "scene/arm_shade.h"
#include "scene/color.h"
#include "scene/disc_row.h"

namespace selvane {

using TTurns = std::uint32_t;  // a phase or a distance, in 2^-32 turn

// The turns of a phase, its place within the turn rounded down. The arm wave
// repeats with every whole unit of phase, so only the fraction counts; for a
// phase in [0, 1) it is the phase itself, and below 0 it is rounded to a
// double first, far below one unit.
inline TTurns PhaseTurns(double phase) {
  // Frames keep the phase in [0, 1): no floor to take there.
  const double fraction = phase >= 0 && phase < 1 ? phase : phase - std::floor(phase);
  return static_cast<TTurns>(static_cast<std::uint64_t>(fraction * 0x1p32));
}

// How far a phase lies from a crest, going the shorter way round.
inline TTurns CrestDistance(TTurns crest, TTurns phase) {
  const TTurns d = crest - phase;
  return d > 0x80000000u ? TTurns{0} - d : d;
}

struct TArmThresholds {
  // Cells of all disc spans with the show orientation: 93 rows, 7063 cells.
  static constexpr int CellCapacity = 7063;
  // A cell's levels at w = 1 and w = -1 are about 24(1 - t) and 24(1 - t)^2
  // apart, at most 24/4 = 6, and truncation can add one more threshold; with
  // the show orientation no cell has more than 6, which keeps a cell within
  // one cache line. The cells outside the core runs cross their thresholds at
  // 49,244 phases in all.
  static constexpr int MaxThresholds = 6;
  static constexpr int CrossingCapacity = 49244;
  static constexpr int BucketBits = 12;
  static constexpr int BucketCount = 1 << BucketBits;
  // Half-width of the guard band: 2^-28 turn. A cell's place against its
  // thresholds is known to within 3 units (the rounding of its crest, of a
  // distance and of the phase), and the cosine's own rounding moves a crossing
  // by less than a hundredth of a unit.
  static constexpr TTurns Guard = 16;
  // How far from a crossing a phase may lie and still fall in its band.
  static constexpr TTurns Reach = Guard + 1;

  struct alignas(32) TCell {
    TTurns Crest;             // the phase at which the cell's wave peaks
    std::uint8_t LowLevel;    // the level at w = -1 ...
    std::uint8_t HighLevel;   // ... and at w = 1
    std::int8_t Row, Col;     // the disc spans lie within rows and columns -71..71
    // For LowLevel + 1 up to HighLevel: the distance from the crest within
    // which the cell reaches that level. Decreasing, and 0 after the last.
    TTurns Distances[MaxThresholds];
  };

  bool Ready = false;  // made, and for the orientation below
  double TiltCos = 0, AxisCos = 0, AxisSin = 0;
  TDiscRow Rows[GridSize];         // by row + 200
  std::int32_t RowBase[GridSize];  // index of each row's first span cell
  std::int32_t CellCount = 0;
  TCell Cells[CellCapacity];
  // Cells outside the core runs, once for each phase at which one of their
  // thresholds is crossed, sorted by phase into buckets. Build sorts them;
  // a table Assemble made sorts them when first asked (SortCrossings), as a
  // show's first frame shades every cell and needs none of them.
  bool CrossingsSorted = false;
  std::uint32_t BucketStart[BucketCount + 1];
  std::uint16_t Crossings[CrossingCapacity];

  // What making the table costs correctly rounded arithmetic for: the crest
  // of each cell on the arms (an arc tangent) and, for each squared radius
  // on the arms, its levels and distances (arc cosines and a search). The
  // rest (the spans, which cells lie where, the crossings) is plain
  // arithmetic on top of them. The program's build works the seeds out
  // once, so that show time only puts the table together round them.
  struct TRadial {  // the levels at one squared radius on the arms
    std::uint8_t LowLevel, HighLevel;  // HighLevel - LowLevel distances go with them
  };
  // What each span cell is, in table order: the index of its radial, or one
  // of these two.
  static constexpr std::uint16_t BeyondRim = 0xFFFF, InsideCore = 0xFFFE;
  struct TSeeds {
    double TiltCos, AxisCos, AxisSin;  // the orientation they are for
    const std::uint16_t* Kinds;        // for each span cell
    int KindCount;
    const TTurns* Crests;  // for each cell on the arms, in table order
    int CrestCount;
    const TRadial* Radials;  // for each squared radius on the arms, ascending
    int RadialCount;
    const TTurns* Distances;  // each radial's distances, in the radials' order
    int DistanceCount;
  };

  // Makes the table for a disc orientation. Ready stays false if the spans do
  // not fit the capacities above; the scene then shades every cell in full.
  void Build(double tiltCos, double axisCos, double axisSin);
  // The same table as Build's for the seeds' orientation, made round the
  // seeds its table gave (SeedsOf). Ready stays false if they do not fit.
  void Assemble(const TSeeds& seeds);
  // Sorts the crossings of the cells into their buckets by phase. When they
  // do not fit, the table does not serve (Ready false), and the scene shades
  // every cell in full.
  void SortCrossings();
  // The seeds of a table that Build made, into the four lists.
  void SeedsOf(std::vector<std::uint16_t>& kinds, std::vector<TTurns>& crests, std::vector<TRadial>& radials,
               std::vector<TTurns>& distances) const;

  bool ServesOrientation(double tiltCos, double axisCos, double axisSin) const {
    return Ready && tiltCos == TiltCos && axisCos == AxisCos && axisSin == AxisSin;
  }

  // How far from 0 a phase may lie for the table to decide its levels. The
  // wave's argument a*6 - 2pi*P is rounded in proportion to |P|, and the
  // extended 2pi is not quite the period of the cosine; below this both move
  // a crossing by far less than a unit, so the guard bands still hold.
  static constexpr double PhaseLimit = 0x1p20;
  static bool ServesPhase(double phase) { return phase > -PhaseLimit && phase < PhaseLimit; }

  // The cell of the table at a grid position, or -1 off the disc spans.
  int IndexOf(int row, int col) const {
    const TDiscRow& r = Rows[row - GridMin];
    if (!r.MeetsDisc || col < r.DiscFirst || col > r.DiscLast) return -1;
    return RowBase[row - GridMin] + (col - r.DiscFirst);
  }

  // Whether a cell lies in its row's core run, which frames fill with the
  // core colour.
  bool InCore(int cell) const {
    const TCell& c = Cells[cell];
    const TDiscRow& r = Rows[c.Row - GridMin];
    return r.MeetsCore && c.Col >= r.CoreFirst && c.Col <= r.CoreLast;
  }

  // The cell's level at a phase that ServesPhase: one step up for each distance the
  // phase lies well within. The distances a cell does not use are 0, which
  // it never lies within; they count as near only within Guard of the crest,
  // where the full formula then decides as it would anyway. Counted without
  // branches: which thresholds a phase passes is as good as random.
  std::int32_t LevelAt(int cell, double phase) const {
    const TCell& c = Cells[cell];
    if (c.LowLevel == c.HighLevel) return c.LowLevel;
    const TTurns d = CrestDistance(c.Crest, PhaseTurns(phase));
    int within = 0, near = 0;
    for (int k = 0; k < MaxThresholds; ++k) {
      within += d + Guard < c.Distances[k];
      near += (d + Guard >= c.Distances[k]) & (d <= c.Distances[k] + Guard);
    }
    if (near != 0) return FullLevel(cell, phase);  // too close to call
    return c.LowLevel + within;
  }
  // The level by the full formula, without the table.
  std::int32_t FullLevel(int cell, double phase) const;
  // Whether the phase lies in one of the cell's guard bands, where LevelAt
  // works the level out in full.
  bool InGuardBand(int cell, double phase) const;
  // The phases at which a cell crosses its thresholds, two per threshold;
  // returns how many.
  int CrossingPhases(int cell, TTurns* phases) const;

  // Calls visit(cell) for every cell outside the core runs that may have a
  // different level at one phase than at the other: those with a crossing on
  // the shorter way round between them, or within Reach of it. Returns false,
  // having visited none, when that holds more crossings than there are cells,
  // or the crossings are not sorted.
  template <class Visit>
  bool VisitCrossed(double from, double to, Visit&& visit) const;
};

template <class Visit>
bool TArmThresholds::VisitCrossed(double from, double to, Visit&& visit) const {
  if (!CrossingsSorted) return false;
  const TTurns a = PhaseTurns(from), b = PhaseTurns(to);
  TTurns start = a, length = b - a;  // wraps round the cycle
  if (length > 0x80000000u) {
    start = b;
    length = a - b;
  }
  const TTurns low = start - Reach;
  const std::uint64_t high = std::uint64_t{low} + length + 2 * Reach;
  const std::uint64_t first = low >> (32 - BucketBits), last = high >> (32 - BucketBits);
  if (last - first + 1 >= BucketCount) return false;
  const int b0 = static_cast<int>(first), b1 = static_cast<int>(last % BucketCount);
  const std::uint32_t crossings = b0 <= b1 ? BucketStart[b1 + 1] - BucketStart[b0]
                                           : (BucketStart[BucketCount] - BucketStart[b0]) + BucketStart[b1 + 1];
  if (crossings > static_cast<std::uint32_t>(CellCount)) return false;
  auto visitBuckets = [&](int lo, int hi) {
    const std::uint32_t end = BucketStart[hi + 1];
    for (std::uint32_t e = BucketStart[lo]; e < end; ++e) {
      // The cells come in no useful order: ask for one a few ahead early.
      if (e + 8 < end) __builtin_prefetch(&Cells[Crossings[e + 8]]);
      visit(Crossings[e]);
    }
  };
  if (b0 <= b1) {
    visitBuckets(b0, b1);
  } else {
    visitBuckets(b0, BucketCount - 1);
    visitBuckets(0, b1);
  }
  return true;
}

}  // namespace selvane
