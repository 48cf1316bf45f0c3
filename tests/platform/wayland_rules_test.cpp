// The SDL backend's rules for Wayland that need no compositor: where the
// compositor's socket is looked for, and the whole scale a window is drawn
// at for the scales its outputs tell.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/sdl/wayland_display.h"
#include "platform/sdl/wayland_scale.h"

namespace selvane::platform::sdl {
namespace {

// A nullptr stands for an unset variable, which is a different case from an empty string; Path is
// nullopt when no socket path can be made.
struct TSocketCase {
  const char* Name;
  const char* WaylandDisplay;
  const char* RuntimeDir;
  std::optional<std::string> Path;
};

// This lets gtest print a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const TSocketCase& c, std::ostream* out) { *out << c.Name; }

class SocketPathTest : public ::testing::TestWithParam<TSocketCase> {};

TEST_P(SocketPathTest, IsWhereLibwaylandConnects) {
  EXPECT_EQ(WaylandSocketPath(GetParam().WaylandDisplay, GetParam().RuntimeDir), GetParam().Path);
}

// Unset or empty WAYLAND_DISPLAY means wayland-0, a relative name needs a non-empty runtime
// folder, and an absolute name is used even without one; the lambda turns each case's Name into
// its test name.
INSTANTIATE_TEST_SUITE_P(
    Environments, SocketPathTest,
    ::testing::Values(TSocketCase{"UnsetIsWayland0", nullptr, "/run/user/1000", "/run/user/1000/wayland-0"},
                      TSocketCase{"EmptyIsWayland0", "", "/run/user/1000", "/run/user/1000/wayland-0"},
                      TSocketCase{"NamedInTheRuntimeFolder", "wayland-1", "/run/user/1000", "/run/user/1000/wayland-1"},
                      TSocketCase{"AnAbsolutePathAsItStands", "/tmp/compositor", nullptr, "/tmp/compositor"},
                      TSocketCase{"NoRuntimeFolder", "wayland-1", nullptr, std::nullopt},
                      TSocketCase{"EmptyRuntimeFolder", nullptr, "", std::nullopt}),
    [](const auto& info) { return std::string(info.param.Name); });

// WaylandReachable in a runtime folder of the test's own, with a listening
// socket, a plain file and nothing under the names asked for.
class ReachableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X characters in place, so the template must be a writable array rather
    // than a string literal.
    char dir[] = "/tmp/selvane-reachable-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    Dir = dir;
    Listener = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(Listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = Dir + "/wayland-5";
    // At most sun_path minus one bytes are copied into the zeroed address, so the path always
    // stays null-terminated.
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    ASSERT_EQ(bind(Listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(Listener, 1), 0);
    // A regular file under a name that is asked for checks that only a socket counts.
    std::ofstream(Dir + "/not-a-socket") << "x";
    // The caller's Wayland variables are saved and cleared so that a real session cannot decide
    // these tests.
    for (const char* name : {"WAYLAND_DISPLAY", "WAYLAND_SOCKET", "XDG_RUNTIME_DIR"}) {
      if (const char* value = getenv(name)) Saved.emplace_back(name, value);
      unsetenv(name);
    }
    setenv("XDG_RUNTIME_DIR", Dir.c_str(), 1);
  }

  void TearDown() override {
    close(Listener);
    std::error_code ignored;
    std::filesystem::remove_all(Dir, ignored);
    // Every variable is unset first, so one that was absent before the test is absent again
    // afterwards.
    for (const char* name : {"WAYLAND_DISPLAY", "WAYLAND_SOCKET", "XDG_RUNTIME_DIR"}) unsetenv(name);
    for (const auto& [name, value] : Saved) setenv(name.c_str(), value.c_str(), 1);
  }

  std::string Dir;
  int Listener = -1;
  std::vector<std::pair<std::string, std::string>> Saved;
};

TEST_F(ReachableTest, TheSocketWaylandDisplayNamesOtherThanWayland0) {
  // A relative name is looked up in XDG_RUNTIME_DIR, and an absolute one is used as it stands;
  // WaylandDisplayName returns the value exactly as set.
  setenv("WAYLAND_DISPLAY", "wayland-5", 1);
  EXPECT_TRUE(WaylandReachable());
  setenv("WAYLAND_DISPLAY", (Dir + "/wayland-5").c_str(), 1);
  EXPECT_TRUE(WaylandReachable());
  EXPECT_EQ(WaylandDisplayName(), Dir + "/wayland-5");
}

TEST_F(ReachableTest, NotANameWithoutASocket) {
  // wayland-0, looked for when WAYLAND_DISPLAY is not set, is not there.
  EXPECT_FALSE(WaylandReachable());
  EXPECT_EQ(WaylandDisplayName(), "wayland-0");
  // wayland-6 names nothing in the folder, and not-a-socket names the regular file, so both count
  // as unreachable.
  setenv("WAYLAND_DISPLAY", "wayland-6", 1);
  EXPECT_FALSE(WaylandReachable());
  setenv("WAYLAND_DISPLAY", "not-a-socket", 1);
  EXPECT_FALSE(WaylandReachable());
}

TEST_F(ReachableTest, ASocketHandedOverInWaylandSocket) {
  // A descriptor handed over in WAYLAND_SOCKET counts as reachable even though no wayland-0 socket
  // exists in the folder.
  setenv("WAYLAND_SOCKET", "3", 1);
  EXPECT_TRUE(WaylandReachable());
}

struct TScaleCase {
  double DesktopScale;
  int Whole;
};

class WholeScaleTest : public ::testing::TestWithParam<TScaleCase> {};

// Halves round up, not to even, so 2.5 gives 3; anything under 1.5, including 0 and NaN, gives 1.
TEST_P(WholeScaleTest, IsTheNearestWholeNumberAHalfRoundingUpAtLeastOne) {
  EXPECT_EQ(WholeScale(GetParam().DesktopScale), GetParam().Whole) << GetParam().DesktopScale;
}

INSTANTIATE_TEST_SUITE_P(Scales, WholeScaleTest,
                         ::testing::Values(TScaleCase{0, 1}, TScaleCase{0.5, 1}, TScaleCase{1, 1}, TScaleCase{1.25, 1},
                                           TScaleCase{1.49, 1}, TScaleCase{1.5, 2}, TScaleCase{1.75, 2},
                                           TScaleCase{2, 2}, TScaleCase{2.5, 3}, TScaleCase{3, 3},
                                           TScaleCase{std::nan(""), 1}));

// If the first list is not empty, its largest scale wins even when the second list holds a larger
// one; otherwise the largest of all outputs is used, and 1 when both lists are empty.
TEST(WaylandWindowScaleTest, TheFinestOfTheOutputsTheWindowIsOnElseOfAll) {
  const std::vector<int> none, one{1}, two{2}, mixed{1, 2};
  EXPECT_EQ(WaylandWindowScale(none, none), 1);
  EXPECT_EQ(WaylandWindowScale(none, mixed), 2);
  EXPECT_EQ(WaylandWindowScale(one, mixed), 1);
  EXPECT_EQ(WaylandWindowScale(two, mixed), 2);
  EXPECT_EQ(WaylandWindowScale(mixed, one), 2);
}

}  // namespace
}  // namespace selvane::platform::sdl
