# Which type carries the 80-bit extended format on the target, found by
# compiling small checks (they only compile, so they work when cross
# building too).
#
#   SELVANE_SOFT_REAL   AUTO (default): the software type exactly where the
#                       target's long double is not the x87's; ON forces the
#                       software type (to test it on x86-64); OFF forbids it.
#
# Sets SELVANE_REAL_IS_SOFT, SELVANE_LONG_DOUBLE_IS_X87 and
# SELVANE_HAS_INT128, and SELVANE_REAL_OPTIONS: the compile options every
# user of the scene needs. Stops with a message on a target where neither
# type gives the format's bits.
include(CheckCXXSourceCompiles)
include(CMakePushCheckState)

set(SELVANE_SOFT_REAL AUTO CACHE STRING
  "Carry the 80-bit extended format in software: AUTO (where long double is not the x87's), ON or OFF")
set_property(CACHE SELVANE_SOFT_REAL PROPERTY STRINGS AUTO ON OFF)

# Every rounding stays where the formulas put it: no contraction into fused
# operations. On 32-bit x86, doubles are held and rounded in SSE registers:
# the x87's excess precision would round a double expression twice.
set(SELVANE_REAL_OPTIONS -ffp-contract=off)
check_cxx_source_compiles("
#if !defined(__i386__)
#error not 32-bit x86
#endif
int main() { return 0; }" SELVANE_TARGET_IS_X86_32)
if(SELVANE_TARGET_IS_X86_32)
  list(APPEND SELVANE_REAL_OPTIONS -msse2 -mfpmath=sse)
endif()

cmake_push_check_state(RESET)
string(REPLACE ";" " " CMAKE_REQUIRED_FLAGS "${SELVANE_REAL_OPTIONS}")

check_cxx_source_compiles("
#include <cfloat>
#include <limits>
static_assert(FLT_EVAL_METHOD == 0, \"double expressions are evaluated in a wider type\");
static_assert(std::numeric_limits<double>::is_iec559 && std::numeric_limits<double>::digits == 53);
int main() { return 0; }" SELVANE_DOUBLE_IS_BINARY64)

check_cxx_source_compiles("
#include <limits>
static_assert(std::numeric_limits<long double>::radix == 2);
static_assert(std::numeric_limits<long double>::digits == 64);
static_assert(std::numeric_limits<long double>::min_exponent == -16381);
static_assert(std::numeric_limits<long double>::max_exponent == 16384);
static_assert(std::numeric_limits<long double>::has_denorm == std::denorm_present);
int main() { return 0; }" SELVANE_LONG_DOUBLE_IS_X87)

check_cxx_source_compiles("
#if !defined(__SIZEOF_INT128__)
#error no 128-bit integer
#endif
int main() { unsigned __int128 x = 1; return static_cast<int>(x >> 1); }" SELVANE_HAS_INT128)
cmake_pop_check_state()

if(NOT SELVANE_DOUBLE_IS_BINARY64)
  message(FATAL_ERROR
    "Selvane holds values as IEEE binary64 doubles, each rounded once: this target's double is not "
    "binary64 or is evaluated in a wider type (FLT_EVAL_METHOD is not 0 with ${SELVANE_REAL_OPTIONS}).")
endif()

set(soft_possible ${SELVANE_HAS_INT128})
if(SELVANE_SOFT_REAL STREQUAL "AUTO")
  if(SELVANE_LONG_DOUBLE_IS_X87)
    set(SELVANE_REAL_IS_SOFT OFF)
  elseif(soft_possible)
    set(SELVANE_REAL_IS_SOFT ON)
  else()
    message(FATAL_ERROR
      "Selvane needs the 80-bit extended format: this target's long double is not the x87's, and the "
      "software type needs a 128-bit integer (unsigned __int128), which this compiler lacks.")
  endif()
elseif(SELVANE_SOFT_REAL)
  if(NOT soft_possible)
    message(FATAL_ERROR
      "SELVANE_SOFT_REAL=ON: the software extended type needs a 128-bit integer (unsigned __int128), "
      "which this compiler lacks for this target.")
  endif()
  set(SELVANE_REAL_IS_SOFT ON)
else()
  if(NOT SELVANE_LONG_DOUBLE_IS_X87)
    message(FATAL_ERROR
      "SELVANE_SOFT_REAL=OFF: this target's long double is not the x87 80-bit format; "
      "configure with SELVANE_SOFT_REAL=AUTO or ON.")
  endif()
  set(SELVANE_REAL_IS_SOFT OFF)
endif()

if(SELVANE_REAL_IS_SOFT)
  message(STATUS "Real: the software 80-bit extended type")
else()
  message(STATUS "Real: the x87's long double")
endif()
