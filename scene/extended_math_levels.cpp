// The count of roundings that even the widest precision left undecided: a
// case no argument is known to reach, kept where the tests can assert it.
#include "scene/extended_math_levels.h"

#include <atomic>

namespace selvane {

namespace {

std::atomic<std::uint64_t> Undecided{0};

}  // namespace

void extended_math::CountUndecided() { Undecided.fetch_add(1, std::memory_order_relaxed); }

std::uint64_t ExtendedMathUndecidedCount() { return Undecided.load(std::memory_order_relaxed); }

}  // namespace selvane
