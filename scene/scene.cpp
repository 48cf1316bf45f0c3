// Show-time preparation of the scene and the time arithmetic of a frame.
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include "exact.h"
#include "scene.h"

namespace selvane {

namespace {

constexpr std::size_t LargePage = std::size_t{2} << 20;

std::size_t WholePages(std::size_t size) { return (size + LargePage - 1) / LargePage * LargePage; }

}  // namespace

void* TScene::operator new(std::size_t size) {
  const std::size_t whole = WholePages(size);
  void* p = ::operator new(whole, std::align_val_t{LargePage});
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  madvise(p, whole, MADV_HUGEPAGE);  // only advice: without large pages nothing changes
#endif
  return p;
}

void TScene::operator delete(void* p) noexcept { ::operator delete(p, std::align_val_t{LargePage}); }

void TScene::SetOrientation() {
  // Degrees to radians and the cosine or sine all in extended precision, each
  // result rounded once when held: plain double arithmetic lands one unit in
  // the last place off.
  const Real perDegree = Pi / 180;
  TiltCos = HoldDouble(std::cos(70 * perDegree));
  AxisCos = HoldDouble(std::cos(30 * perDegree));
  AxisSin = HoldDouble(std::sin(30 * perDegree));
}

void TScene::Prepare() {
  SetOrientation();
  Phase = 0;
  InitStars();
  Arms.Build(TiltCos, AxisCos, AxisSin);
  ForgetGrids();
}

std::int32_t StarStep(std::int32_t elapsedMs) {
  return RoundEven(static_cast<Real>(elapsedMs) / 1000 * 10);
}

double AdvancePhase(double phase, std::int32_t elapsedMs) {
  double p = HoldDouble(static_cast<Real>(phase) + static_cast<Real>(elapsedMs) / 1000 * 0.2L);
  // Each subtraction is exact, so a non-negative phase keeps exactly its
  // fractional part. A negative one is left alone.
  while (p >= 1) p = p - 1;
  return p;
}

}  // namespace selvane
