/*
 * Works out one frame of the scene in the 80-bit format, rounding to double only where a value is
 * held. The disc is shaded into the work grid, stars are moved and plotted over it, and changed
 * cells are sent to the canvas as runs. FrameTick keeps that order and sets LastTime only after
 * presenting, so a present that throws leaves the next tick measuring from the earlier reading.
 */
#include "tests/support/literal_frame.h"

#include <algorithm>
#include <cstdlib>

#include "scene/exact.h"
#include "scene/extended_math.h"

namespace selvane::literal {

namespace {

// The 80-bit extended format, whatever carries it on this machine; a double
// variable is each value's one rounding.
using X = Real;

int Nearest(X v) { return RoundEven(v); }

// Turns grid cell (x, y) into disc point (u, v) by rotating it and dividing by the tilt cosine;
// points past radius 80 are black. Brightness b is 1 where t is negative and otherwise falls with
// t, waved by the phase. It becomes one of 24 levels, so a b of 1 gives RGB(255, 255, 224).
TColor Shade(const TScene& sc, int y, int x) {
  const X c = sc.AxisCos, s = sc.AxisSin, k = sc.TiltCos, P = sc.Phase;
  int u = Nearest(X(x) * c - X(y) * s);
  int v = Nearest((X(x) * s + X(y) * c) / k);
  int q = u * u + v * v;
  if (q > 6400) return 0;
  double t = HoldDouble((Sqrt(X(q)) / X(80) - Point3) / Point7);
  double b;
  if (t < 0) {
    b = 1;
  } else {
    double m = HoldDouble(X(1) - X(t));
    X theta = Atan2(X(v), X(u));
    double a = HoldDouble(theta + (OnePoint2 * Pi) * X(t));
    double w = HoldDouble(Cos(X(a) * X(6) - (X(2) * Pi) * X(P)));
    b = HoldDouble(((X(t) * X(0.5)) * X(w) + (X(1) - X(t) * X(0.5))) * X(m));
  }
  int level = TruncZero(X(b) * X(24));
  return RGB(level * 255 / 24, level * 255 / 24, level * 224 / 24);
}

}  // namespace

// Each row solves the quadratic for where it meets the tilted disc edge of radius 80, giving the
// span lo to hi. It solves again for radius 24, whose span gets the flat core colour. Cells
// outside the outer span are cleared and the rest are shaded.
void DrawGalaxy(TScene& sc) {
  const X c = sc.AxisCos, s = sc.AxisSin, k = sc.TiltCos;
  for (int y = -200; y <= 200; ++y) {
    double alpha = HoldDouble((c * c) + (s * s) / (k * k));
    double beta = HoldDouble(((-c) * s + (s * c) / (k * k)) * X(y));
    double gamma = HoldDouble((s * s + (c * c) / (k * k)) * X(y * y) - X(6400));
    double delta = HoldDouble((X(beta) * X(beta)) - (X(alpha) * X(gamma)));
    if (delta < 0) {
      for (int x = -200; x <= 200; ++x) sc.WorkGrid(y, x) = 0;
      continue;
    }
    double sigma = HoldDouble(Sqrt(X(delta)));
    int lo = FloorInt(((-X(beta)) - X(sigma)) / X(alpha));
    int hi = CeilInt(((-X(beta)) + X(sigma)) / X(alpha));
    for (int x = -200; x <= 200; ++x)
      if (x < lo || x > hi) sc.WorkGrid(y, x) = 0;
    double gamma2 = HoldDouble((s * s + (c * c) / (k * k)) * X(y * y) - X(576));
    double delta2 = HoldDouble((X(beta) * X(beta)) - (X(alpha) * X(gamma2)));
    if (delta2 < 0) {
      for (int x = lo; x <= hi; ++x) sc.WorkGrid(y, x) = Shade(sc, y, x);
      continue;
    }
    double sigma2 = HoldDouble(Sqrt(X(delta2)));
    int lo2 = FloorInt(((-X(beta)) - X(sigma2)) / X(alpha));
    int hi2 = CeilInt(((-X(beta)) + X(sigma2)) / X(alpha));
    for (int x = lo2; x <= hi2; ++x) sc.WorkGrid(y, x) = RGB(255, 255, 224);
    for (int x = lo; x <= lo2 - 1; ++x) sc.WorkGrid(y, x) = Shade(sc, y, x);
    for (int x = hi2 + 1; x <= hi; ++x) sc.WorkGrid(y, x) = Shade(sc, y, x);
  }
}

void MoveStars(TScene& sc) {
  int dt = static_cast<int>(static_cast<std::uint32_t>(sc.NowTime) - static_cast<std::uint32_t>(sc.LastTime));
  // Depth falls by a hundredth per millisecond, rounded: 160 ms gives a step of 2.
  int step = Nearest(X(dt) / X(1000) * X(10));
  for (int i = 1; i <= 2000; ++i) {
    TStar& st = sc.Stars[i];
    int d = st.Z - step;
    while (d <= 0) d += st.Range;
    int px = (st.X * 1000) / d;
    int py = (st.Y * 1000) / d;
    // Keeps the brighter value of each channel, so a star never darkens the disc; stars at depth
    // 80 or less cover a 2 by 2 block.
    auto plot = [&](int row, int col) {
      TColor cell = sc.WorkGrid(row, col);
      int r = std::max(cell & 0xFF, st.Color & 0xFF);
      int g = std::max((cell >> 8) & 0xFF, (st.Color >> 8) & 0xFF);
      int b = std::max((cell >> 16) & 0xFF, (st.Color >> 16) & 0xFF);
      sc.WorkGrid(row, col) = RGB(r, g, b);
    };
    if (std::abs(px) < 200 && std::abs(py) < 200) {
      plot(py, px);
      if (d <= 80) {
        plot(py + 1, px);
        plot(py, px + 1);
        plot(py + 1, px + 1);
      }
    }
    st.Z = d;
  }
}

// Each run starts at a cell that differs from the shown grid and goes on over the following cells
// of the same colour, changed or not. The run is copied to the shown grid and filled as one
// rectangle, shifted by 200 so that grid columns -200 to 200 land on 0 to 400.
std::int32_t PresentFrame(TScene& sc, TPaintCanvas& canvas) {
  std::int32_t runs = 0;
  for (int i = -200; i <= 200; ++i) {
    int j = -200;
    while (true) {
      while (j <= 200 && sc.WorkGrid(i, j) == sc.ShownGrid(i, j)) ++j;
      if (j > 200) break;
      int s = j;
      TColor c = sc.WorkGrid(i, s);
      sc.ShownGrid(i, s) = c;
      j = s + 1;
      while (j <= 200 && sc.WorkGrid(i, j) == c) {
        sc.ShownGrid(i, j) = c;
        ++j;
      }
      try {
        canvas.SetBrushColor(c);
        canvas.FillRect(TRect{s + 200, i + 200, j + 200, i + 201});
      } catch (...) {
        // A run the window refused was not drawn: it stays stale.
        for (int k = s; k < j; ++k) sc.ShownGrid(i, k) = StaleColor;
        throw;
      }
      ++runs;
      if (j > 200) break;
    }
  }
  return runs;
}

TFrameReport FrameTick(TScene& sc, TPaintCanvas& canvas, std::uint32_t clockReading) {
  sc.NowTime = static_cast<std::int32_t>(clockReading);
  int elapsed = static_cast<int>(static_cast<std::uint32_t>(sc.NowTime) - static_cast<std::uint32_t>(sc.LastTime));
  sc.Phase = HoldDouble(X(sc.Phase) + (X(elapsed) / X(1000)) * Point2);
  while (sc.Phase >= 1) sc.Phase = sc.Phase - 1;
  DrawGalaxy(sc);
  MoveStars(sc);
  std::int32_t runs = PresentFrame(sc, canvas);
  sc.LastTime = sc.NowTime;
  return {sc.NowTime, elapsed, sc.Phase, runs};
}

}  // namespace selvane::literal
