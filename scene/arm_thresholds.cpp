// Making the arm table, and reading a cell's level from it.
#include "scene/arm_thresholds.h"

#include "scene/bit_cast.h"
#include "scene/extended_math.h"

#include <cstdint>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace selvane {

namespace {

// Doubles as integers in the same order, so that neighbouring doubles are
// neighbouring integers and a search can halve a range of them.
std::int64_t OrderKey(double w) {
  const auto bits = BitCast<std::int64_t>(w);
  return bits < 0 ? -(bits & std::numeric_limits<std::int64_t>::max()) : bits;
}
double FromOrderKey(std::int64_t key) {
  return key < 0 ? BitCast<double>(-key | std::numeric_limits<std::int64_t>::min())
                 : BitCast<double>(key);
}

// For each level, the smallest brightness that reaches it: b * 24 is exact in
// the extended format, so its truncation is at least the level exactly when
// b is at least this.
struct TLevelFloors {
  double Least[TopLevel + 1];
  TLevelFloors() {
    for (int level = 0; level <= TopLevel; ++level) {
      double b = HoldDouble(static_cast<Real>(level) / 24);
      while (BrightnessLevel(b) < level) b = std::nextafter(b, 2.0);
      while (level > 0 && BrightnessLevel(std::nextafter(b, -1.0)) >= level) b = std::nextafter(b, -1.0);
      Least[level] = b;
    }
  }
};

// The smallest wave value w in (-1, 1] at which a cell with these t and m
// reaches the brightness least, given that w = -1 stays below it and w = 1
// reaches it. Starts from the value that unrounded arithmetic would give
// (aiming at halfway between least and the double below it, where the
// rounding to a double turns), then widens a bracket around it in steps of
// doubles and halves it down to one step; the start is nearly always right.
double WaveThreshold(double t, double m, double least) {
  const Real half = static_cast<Real>(t) * Real(0.5);
  const Real turn = (static_cast<Real>(std::nextafter(least, -1.0)) + static_cast<Real>(least)) / 2;
  Real guess = (turn / static_cast<Real>(m) - (1 - half)) / half;
  if (!(guess > -1)) guess = -1;
  if (guess > 1) guess = 1;
  auto reaches = [&](std::int64_t key) { return ArmBrightness(t, m, FromOrderKey(key)) >= least; };
  const std::int64_t bottom = OrderKey(-1.0), top = OrderKey(1.0);
  std::int64_t lo, hi;  // reaches(lo) is false, reaches(hi) true
  const std::int64_t g = OrderKey(HoldDouble(guess));
  std::int64_t step = 1;
  if (reaches(g)) {
    hi = g;
    lo = bottom;
    while (hi - step > bottom) {
      if (!reaches(hi - step)) {
        lo = hi - step;
        break;
      }
      hi -= step;
      step *= 2;
    }
  } else {
    lo = g;
    hi = top;
    while (lo + step < top) {
      if (reaches(lo + step)) {
        hi = lo + step;
        break;
      }
      lo += step;
      step *= 2;
    }
  }
  while (hi - lo > 1) {
    const std::int64_t mid = lo + (hi - lo) / 2;
    (reaches(mid) ? hi : lo) = mid;
  }
  return FromOrderKey(hi);
}

// Turns from a real fraction of a turn in [0, 1], rounded to the nearest unit;
// a full turn wraps to 0.
TTurns ToTurns(Real turns) {
  return static_cast<TTurns>(static_cast<std::uint64_t>(RoundEven64(turns * ExtendedValue(1, 32))));
}

// The phase in [0, 1) a real number of turns stands for.
Real TurnFraction(Real turns) { return turns - Floor(turns); }

}  // namespace

namespace {

// The squared radii a cell can have on the arms: at most the rim's.
constexpr int RadialLimit = 6400;

// Whether a cell's shade follows the arm wave: within the rim and outside the
// core. The others keep one shade at every phase.
bool OnArms(const TArmPoint& p) { return p.Q <= RadialLimit && p.T >= 0; }

// Lays out the disc spans of the table's orientation: the rows and, in
// table order, each span cell with its place, which place(cell, row, col)
// then gives the rest. False when the spans do not fit the capacities, or
// place says a cell does not fit.
template <class Place>
bool LaySpans(TArmThresholds& table, Place&& place) {
  table.CellCount = 0;
  for (int y = GridMin; y <= GridMax; ++y) {
    const TDiscRow row = DiscRowAt(table.AxisCos, table.AxisSin, table.TiltCos, y);
    table.Rows[y - GridMin] = row;
    table.RowBase[y - GridMin] = table.CellCount;
    if (!row.MeetsDisc) continue;
    if (row.DiscFirst < GridMin || row.DiscLast > GridMax ||
        table.CellCount + (row.DiscLast - row.DiscFirst + 1) > TArmThresholds::CellCapacity)
      return false;
    if (y < INT8_MIN || y > INT8_MAX || row.DiscFirst < INT8_MIN || row.DiscLast > INT8_MAX) return false;
    for (int x = row.DiscFirst; x <= row.DiscLast; ++x) {
      TArmThresholds::TCell& cell = table.Cells[table.CellCount++];
      cell = TArmThresholds::TCell{};
      cell.Row = static_cast<std::int8_t>(y);
      cell.Col = static_cast<std::int8_t>(x);
      if (!place(cell, y, x)) return false;
    }
  }
  return true;
}

}  // namespace

void TArmThresholds::SortCrossings() {
  // Counted per bucket, then placed.
  constexpr int shift = 32 - BucketBits;
  std::memset(BucketStart, 0, sizeof BucketStart);
  TTurns phases[2 * MaxThresholds];
  for (int i = 0; i < CellCount; ++i) {
    if (InCore(i)) continue;
    const int n = CrossingPhases(i, phases);
    for (int e = 0; e < n; ++e) ++BucketStart[(phases[e] >> shift) + 1];
  }
  for (int b = 0; b < BucketCount; ++b) BucketStart[b + 1] += BucketStart[b];
  if (BucketStart[BucketCount] > CrossingCapacity) {
    Ready = false;
    return;
  }
  std::uint32_t fill[BucketCount];
  std::memcpy(fill, BucketStart, sizeof fill);
  for (int i = 0; i < CellCount; ++i) {
    if (InCore(i)) continue;
    const int n = CrossingPhases(i, phases);
    for (int e = 0; e < n; ++e) Crossings[fill[phases[e] >> shift]++] = static_cast<std::uint16_t>(i);
  }
  CrossingsSorted = true;
}

void TArmThresholds::Build(double tiltCos, double axisCos, double axisSin) {
  Ready = CrossingsSorted = false;
  TiltCos = tiltCos;
  AxisCos = axisCos;
  AxisSin = axisSin;
  const TLevelFloors floors;
  // A cell's levels and distances follow from its radial parameter alone,
  // which its squared radius fixes: cells at the same radius share them, and
  // each is worked out once.
  struct TRadialWork {
    bool Known;
    std::uint8_t LowLevel, HighLevel;
    TTurns Distances[MaxThresholds];
  };
  std::vector<TRadialWork> radials(RadialLimit + 1, TRadialWork{});

  const bool laid = LaySpans(*this, [&](TCell& cell, int y, int x) {
    const TArmPoint p = ArmPointAt(axisCos, axisSin, tiltCos, y, x);
    if (!OnArms(p)) {  // the same shade at every phase
      cell.LowLevel = cell.HighLevel = static_cast<std::uint8_t>(ShadeLevel(p, 0));
      return true;
    }
    TRadialWork& radial = radials[static_cast<std::size_t>(p.Q)];
    if (!radial.Known) {
      const int low = ArmLevel(p.T, p.M, -1.0), high = ArmLevel(p.T, p.M, 1.0);
      if (high - low > MaxThresholds) return false;
      radial.Known = true;
      radial.LowLevel = static_cast<std::uint8_t>(low);
      radial.HighLevel = static_cast<std::uint8_t>(high);
      for (int level = low + 1; level <= high; ++level) {
        const double w = WaveThreshold(p.T, p.M, floors.Least[level]);
        // w is taken by every cosine from halfway between it and the double
        // below it upwards: that halfway value is the cosine the crossing
        // has.
        const Real between = (static_cast<Real>(std::nextafter(w, -2.0)) + static_cast<Real>(w)) / 2;
        radial.Distances[level - low - 1] = ToTurns(Acos(between) / FullTurn);
      }
    }
    cell.LowLevel = radial.LowLevel;
    cell.HighLevel = radial.HighLevel;
    std::memcpy(cell.Distances, radial.Distances, sizeof cell.Distances);
    // The wave's argument is a*6 - 2pi*P: it peaks where P is a*6/2pi in
    // turns, and a level is reached while P lies within the threshold's
    // distance of that crest.
    cell.Crest = ToTurns(TurnFraction(static_cast<Real>(p.A) * 6 / FullTurn));
    return true;
  });
  Ready = laid;
  if (Ready) SortCrossings();
}

void TArmThresholds::Assemble(const TSeeds& seeds) {
  Ready = CrossingsSorted = false;
  // Where each radial's distances start.
  std::vector<std::int32_t> firstDistance(static_cast<std::size_t>(seeds.RadialCount) + 1);
  for (int r = 0; r < seeds.RadialCount; ++r) {
    const TRadial& radial = seeds.Radials[r];
    const int thresholds = radial.HighLevel - radial.LowLevel;
    if (thresholds < 0 || thresholds > MaxThresholds) return;
    firstDistance[static_cast<std::size_t>(r) + 1] = firstDistance[static_cast<std::size_t>(r)] + thresholds;
  }
  if (firstDistance.back() != seeds.DistanceCount) return;

  TiltCos = seeds.TiltCos;
  AxisCos = seeds.AxisCos;
  AxisSin = seeds.AxisSin;
  int crests = 0;
  const bool laid = LaySpans(*this, [&](TCell& cell, int, int) {
    if (CellCount > seeds.KindCount) return false;
    const std::uint16_t kind = seeds.Kinds[CellCount - 1];
    if (kind == BeyondRim || kind == InsideCore) {
      // The shades ShadeLevel gives there: black, and the core colour.
      cell.LowLevel = cell.HighLevel = static_cast<std::uint8_t>(kind == BeyondRim ? 0 : TopLevel);
      return true;
    }
    if (kind >= seeds.RadialCount || crests == seeds.CrestCount) return false;
    const TRadial& radial = seeds.Radials[kind];
    cell.LowLevel = radial.LowLevel;
    cell.HighLevel = radial.HighLevel;
    const TTurns* distances = seeds.Distances + firstDistance[kind];
    for (int k = 0; k < radial.HighLevel - radial.LowLevel; ++k) cell.Distances[k] = distances[k];
    cell.Crest = seeds.Crests[crests++];
    return true;
  });
  Ready = laid && CellCount == seeds.KindCount && crests == seeds.CrestCount;
}

void TArmThresholds::SeedsOf(std::vector<std::uint16_t>& kinds, std::vector<TTurns>& crests,
                             std::vector<TRadial>& radials, std::vector<TTurns>& distances) const {
  kinds.clear();
  crests.clear();
  radials.clear();
  distances.clear();
  // The radials in order of squared radius, each from its first cell.
  std::vector<std::int32_t> firstCell(RadialLimit + 1, -1), radialOf(RadialLimit + 1, -1);
  // Each cell's squared radius on the arms, or the kind it is off them.
  std::vector<std::int32_t> placeOf(static_cast<std::size_t>(CellCount));
  for (int i = 0; i < CellCount; ++i) {
    const TArmPoint p = ArmPointAt(AxisCos, AxisSin, TiltCos, Cells[i].Row, Cells[i].Col);
    placeOf[static_cast<std::size_t>(i)] = OnArms(p) ? p.Q : p.Q > RadialLimit ? BeyondRim : InsideCore;
    if (OnArms(p) && firstCell[static_cast<std::size_t>(p.Q)] < 0) firstCell[static_cast<std::size_t>(p.Q)] = i;
  }
  for (int q = 0; q <= RadialLimit; ++q) {
    const int first = firstCell[static_cast<std::size_t>(q)];
    if (first < 0) continue;
    const TCell& cell = Cells[first];
    radialOf[static_cast<std::size_t>(q)] = static_cast<std::int32_t>(radials.size());
    radials.push_back({cell.LowLevel, cell.HighLevel});
    distances.insert(distances.end(), cell.Distances, cell.Distances + (cell.HighLevel - cell.LowLevel));
  }
  for (int i = 0; i < CellCount; ++i) {
    const std::int32_t q = placeOf[static_cast<std::size_t>(i)];
    if (q == BeyondRim || q == InsideCore) {
      kinds.push_back(static_cast<std::uint16_t>(q));
    } else {
      kinds.push_back(static_cast<std::uint16_t>(radialOf[static_cast<std::size_t>(q)]));
      crests.push_back(Cells[i].Crest);
    }
  }
}

int TArmThresholds::CrossingPhases(int i, TTurns* phases) const {
  const TCell& wave = Cells[i];
  int n = 0;
  for (int k = 0; k < wave.HighLevel - wave.LowLevel; ++k) {
    const TTurns distance = wave.Distances[k];
    phases[n++] = wave.Crest - distance;
    phases[n++] = wave.Crest + distance;
  }
  return n;
}

std::int32_t TArmThresholds::FullLevel(int i, double phase) const {
  return ShadeLevel(ArmPointAt(AxisCos, AxisSin, TiltCos, Cells[i].Row, Cells[i].Col), phase);
}

bool TArmThresholds::InGuardBand(int i, double phase) const {
  const TCell& wave = Cells[i];
  const TTurns d = CrestDistance(wave.Crest, PhaseTurns(phase));
  for (int k = 0; k < wave.HighLevel - wave.LowLevel; ++k) {
    const TTurns distance = wave.Distances[k];
    if (d + Guard >= distance && d <= distance + Guard) return true;
  }
  return false;
}

}  // namespace selvane
