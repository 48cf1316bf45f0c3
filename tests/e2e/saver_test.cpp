// selvane as an xscreensaver hack, with real programs: Debian's xscreensaver
// daemon on a private Xvfb runs it from its `programs:` list, as an
// unprivileged user (the daemon will not run as root); and selvane drawing
// on plain windows it is given with --window-id, one of preview size (the
// picture shrunk by averaging) and one resized while it runs. The program's
// clock is held by the preloaded held_clock.cpp, so each picture is checked
// pixel for pixel against the frame the test works out itself.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "present/client_area.h"
#include "tests/e2e/held_frame.h"
#include "tests/e2e/test_user.h"
#include "tests/e2e/x_session.h"
#include "tools/pixel_canvas.h"

// The X event masks, last: X.h's names are macros.
#include <X11/X.h>

namespace selvane::e2e {
namespace {

namespace fs = std::filesystem;

// The user the daemon runs as when the tests run as root.
constexpr const char* SaverUserName = "selvane-saver";

// The screen of these tests: the picture at scale 2, 800 by 800 at
// (240, 112).
constexpr int ScreenW = 1280;
constexpr int ScreenH = 1024;

TPixel ScreenPixel(TColor c) {
  return static_cast<TPixel>(RedOf(c)) << 16 | static_cast<TPixel>(GreenOf(c)) << 8 | static_cast<TPixel>(BlueOf(c));
}

// What a window of the given size shows of a frame, worked out here from the
// rules: at 400 by 400 or more the frame scaled by the largest whole k that
// fits, centred; smaller, the frame shrunk to the largest square that fits,
// centred, each pixel the average of the frame's pixels it covers, weighted
// by the area of each inside it, to the nearest level; black all round.
TImage ExpectedPicture(const TPixelCanvas& frame, int width, int height) {
  TImage out;
  out.Width = width;
  out.Height = height;
  out.Pixels.assign(static_cast<std::size_t>(width) * height, 0);
  const int side = std::min(width, height);
  if (side >= ClientWidth) {
    const int k = side / ClientWidth;
    const int left = (width - k * ClientWidth) / 2, top = (height - k * ClientHeight) / 2;
    for (int y = 0; y < k * ClientHeight; ++y)
      for (int x = 0; x < k * ClientWidth; ++x)
        out.Pixels[static_cast<std::size_t>(top + y) * width + left + x] = ScreenPixel(frame.Pixel(x / k, y / k));
    return out;
  }
  // A frame pixel spans side / 400 of a window pixel: in units of 1 / 400
  // of a window pixel, frame pixel i covers [i * side, (i + 1) * side) and
  // window pixel I covers [I * 400, (I + 1) * 400).
  const int left = (width - side) / 2, top = (height - side) / 2;
  for (int Y = 0; Y < side; ++Y) {
    for (int X = 0; X < side; ++X) {
      long long sums[3] = {0, 0, 0};
      for (int y = Y * ClientHeight / side; y < ClientHeight && y * side < (Y + 1) * ClientHeight; ++y) {
        const long long dy = std::min((y + 1) * side, (Y + 1) * ClientHeight) - std::max(y * side, Y * ClientHeight);
        for (int x = X * ClientWidth / side; x < ClientWidth && x * side < (X + 1) * ClientWidth; ++x) {
          const long long dx = std::min((x + 1) * side, (X + 1) * ClientWidth) - std::max(x * side, X * ClientWidth);
          const TColor c = frame.Pixel(x, y);
          sums[0] += RedOf(c) * dx * dy;
          sums[1] += GreenOf(c) * dx * dy;
          sums[2] += BlueOf(c) * dx * dy;
        }
      }
      const long long whole = static_cast<long long>(ClientWidth) * ClientHeight;
      TPixel pixel = 0;
      for (int channel = 0; channel < 3; ++channel) {
        pixel = pixel << 8 | static_cast<TPixel>((2 * sums[channel] + whole) / (2 * whole));
      }
      out.Pixels[static_cast<std::size_t>(top + Y) * width + left + X] = pixel;
    }
  }
  return out;
}

// Whether the screen shows the picture at (x, y), every pixel exactly; waits
// up to the limit for it.
::testing::AssertionResult Shows(const TXSession& session, const TImage& expected, int x, int y,
                                 TDuration limit = 10s) {
  int wrong = 0;
  std::ostringstream first;
  const bool shown = WaitUntil(
      [&] {
        const TImage seen = session.Grab(x, y, expected.Width, expected.Height);
        if (seen.Pixels.size() != expected.Pixels.size()) return false;
        wrong = 0;
        first.str("");
        for (int row = 0; row < expected.Height; ++row) {
          for (int col = 0; col < expected.Width; ++col) {
            if (seen.At(col, row) == expected.At(col, row)) continue;
            if (wrong++ == 0) {
              first << " first at " << col << "," << row << ": screen 0x" << std::hex << seen.At(col, row)
                    << ", expected 0x" << expected.At(col, row) << std::dec;
            }
          }
        }
        return wrong == 0;
      },
      limit, 100ms);
  if (shown) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << wrong << " pixels differ;" << first.str();
}

int LitPixels(const TImage& image) {
  return static_cast<int>(std::count_if(image.Pixels.begin(), image.Pixels.end(), [](TPixel p) { return p != 0; }));
}

// Waits until the screen shows the animation going on at (x, y): lit, then
// changed since, so the clock is held in the middle of it.
bool AnimationRuns(const TXSession& session, int x, int y, int width, int height) {
  TImage first;
  if (!WaitUntil(
          [&] {
            first = session.Grab(x, y, width, height);
            return LitPixels(first) >= width * height / 100;
          },
          20s)) {
    return false;
  }
  return WaitUntil([&] { return session.Grab(x, y, width, height).Pixels != first.Pixels; }, 20s);
}

// A process as /proc tells it.
struct TProc {
  pid_t Pid = 0;
  pid_t Parent = 0;
  uid_t Uid = 0;
  char State = '?';
  std::string Exe;
};

std::vector<TProc> Processes() {
  std::vector<TProc> all;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename();
    if (name.empty() || !std::all_of(name.begin(), name.end(), ::isdigit)) continue;
    TProc p;
    p.Pid = static_cast<pid_t>(std::stol(name));
    std::ifstream status(entry.path() / "status");
    std::string line;
    bool read = false;
    while (std::getline(status, line)) {
      read = true;
      std::istringstream fields(line);
      std::string key;
      fields >> key;
      if (key == "State:") fields >> p.State;
      if (key == "PPid:") fields >> p.Parent;
      if (key == "Uid:") fields >> p.Uid;
    }
    if (!read) continue;  // gone meanwhile
    std::error_code ignored;
    p.Exe = fs::read_symlink(entry.path() / "exe", ignored).string();
    all.push_back(p);
  }
  return all;
}

// Whether the process has ended: no longer there, or a zombie that its
// parent (perhaps the system's first process, which need not reap here) has
// not yet reaped.
bool Ended(pid_t pid) {
  for (const TProc& p : Processes()) {
    if (p.Pid == pid) return p.State == 'Z';
  }
  return true;
}

// The processes that descend from root, root excluded, still running.
std::set<pid_t> Descendants(pid_t root) {
  const std::vector<TProc> all = Processes();
  std::set<pid_t> found;
  bool grew = true;
  while (grew) {
    grew = false;
    for (const TProc& p : all) {
      if (p.State == 'Z' || found.count(p.Pid)) continue;
      if (p.Parent == root || found.count(p.Parent)) {
        found.insert(p.Pid);
        grew = true;
      }
    }
  }
  return found;
}

std::string EnvironmentOf(pid_t pid, const std::string& name) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/environ", std::ios::binary);
  std::string entry;
  while (std::getline(in, entry, '\0')) {
    if (entry.rfind(name + "=", 0) == 0) return entry.substr(name.size() + 1);
  }
  return {};
}

// Shared memory segments (System V) that the process made and left.
int SegmentsMadeBy(pid_t pid) {
  std::ifstream in("/proc/sysvipc/shm");
  std::string line;
  std::getline(in, line);  // the heading
  int count = 0;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    long key = 0, id = 0, perms = 0, size = 0, creator = 0;
    if (fields >> key >> id >> perms >> size >> creator && creator == pid) ++count;
  }
  return count;
}

// Every file under a folder, by its path.
std::set<std::string> FilesUnder(const std::string& dir) {
  std::set<std::string> files;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(dir, error); !error && it != fs::recursive_directory_iterator();
       it.increment(error)) {
    files.insert(it->path().string());
  }
  return files;
}

class XscreensaverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    auto user = TestUser(SaverUserName, "Selvane's screen saver tests", why);
    ASSERT_TRUE(user) << why;
    User = *user;
    char dir[] = "/tmp/selvane-saver-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    Dir = dir;
    chmod(Dir.c_str(), 0755);
    Home = OwnedFolder(Dir + "/home", User);
    Temp = OwnedFolder(Dir + "/tmp", User);
    ClockDir = OwnedFolder(Dir + "/clock", User);
    TScreen screen;
    screen.Width = ScreenW;
    screen.Height = ScreenH;
    Session = std::make_unique<TXSession>(false, screen);
  }

  void TearDown() override {
    // The daemon, and whatever of its is left, by their process IDs.
    std::set<pid_t> left;
    if (Daemon.Pid() > 0) left = Descendants(Daemon.Pid());
    Daemon.Stop();
    WaitUntil([&] { return std::all_of(left.begin(), left.end(), Ended); }, 5s);
    for (const pid_t pid : left) {
      if (!Ended(pid)) kill(pid, SIGKILL);
    }
    Session.reset();
    std::error_code ignored;
    fs::remove_all(Dir, ignored);
  }

  // The daemon as the test user, with a settings file whose one program is
  // the hack under test, its clock held on request.
  void StartDaemon() {
    std::ofstream(Home + "/.xscreensaver") << "mode: one\n"
                                              "selected: 0\n"
                                              "timeout: 8:00:00\n"
                                              "cycle: 0:00:00\n"
                                              "lock: False\n"
                                              "fade: False\n"
                                              "unfade: False\n"
                                              "splash: False\n"
                                              "dpmsEnabled: False\n"
                                              "programs: LD_PRELOAD="
                                           << SELVANE_HELD_CLOCK << " SELVANE_CLOCK_LOG=" << ClockLog() << " "
                                           << SELVANE_BINARY << " --root \\n\n";
    ASSERT_EQ(chown((Home + "/.xscreensaver").c_str(), User.Uid, User.Gid), 0);
    Daemon = Session->Start(User.Wrap({"xscreensaver", "--no-splash"}), "xscreensaver",
                            {{"HOME", Home}, {"TMPDIR", Temp}, {"LD_PRELOAD", ""}});
    ASSERT_TRUE(WaitUntil([&] { return Session->Run({"xscreensaver-command", "-time"}).Code == 0; }, 30s, 200ms))
        << "the daemon did not start: " << Session->ReadFile("xscreensaver.err");
  }

  // The hack this test's daemon runs, once it runs (other tests may run
  // selvane meanwhile).
  std::optional<pid_t> WaitForHack() const {
    std::optional<pid_t> hack;
    WaitUntil(
        [&] {
          const std::set<pid_t> ours = Descendants(Daemon.Pid());
          for (const TProc& p : Processes()) {
            if (p.Exe == SELVANE_BINARY && p.State != 'Z' && ours.count(p.Pid)) hack = p.Pid;
          }
          return hack.has_value();
        },
        30s, 100ms);
    return hack;
  }

  std::string ClockLog() const { return ClockDir + "/readings"; }

  TTestUser User;
  std::string Dir, Home, Temp, ClockDir;
  std::unique_ptr<TXSession> Session;
  TProcess Daemon;
};

TEST_F(XscreensaverTest, ActivatedItShowsTheHeldFrameScaledAndCentredAndDeactivatedItLeavesNothing) {
  ASSERT_NO_FATAL_FAILURE(StartDaemon());
  const std::set<pid_t> before = Descendants(Daemon.Pid());
  const std::set<std::string> files = FilesUnder(Dir);

  ASSERT_EQ(Session->Run({"xscreensaver-command", "-activate"}).Code, 0);
  const auto hack = WaitForHack();
  ASSERT_TRUE(hack) << "the daemon ran no selvane: " << Session->ReadFile("xscreensaver.err");
  // It draws on the daemon's window, which covers the screen.
  const std::string window = EnvironmentOf(*hack, "XSCREENSAVER_WINDOW");
  ASSERT_FALSE(window.empty());
  const auto g = Session->Geometry(std::stoul(window, nullptr, 0));
  EXPECT_EQ(g.Width, ScreenW);
  EXPECT_EQ(g.Height, ScreenH);

  ASSERT_TRUE(AnimationRuns(*Session, 240, 112, 800, 800)) << Session->ReadFile("xscreensaver.err");
  const auto frame = HoldAndReplay(*hack, ClockLog());
  ASSERT_TRUE(frame) << "the held clock wrote no readings";
  EXPECT_TRUE(Shows(*Session, ExpectedPicture(*frame, ScreenW, ScreenH), 0, 0));

  ASSERT_EQ(Session->Run({"xscreensaver-command", "-deactivate"}).Code, 0);
  EXPECT_TRUE(WaitUntil([&] { return Ended(*hack); }, 2s, 10ms)) << "selvane still ran two seconds after";
  // The daemon's own helpers end too; nothing of the hack is left.
  EXPECT_TRUE(WaitUntil(
      [&] {
        const std::set<pid_t> now = Descendants(Daemon.Pid());
        return std::includes(before.begin(), before.end(), now.begin(), now.end());
      },
      10s))
      << "processes were left behind";
  // A segment goes once the X server has let go of it too, when it has
  // handled the hack's going, which a busy server may do a little later.
  EXPECT_TRUE(WaitUntil([&] { return SegmentsMadeBy(*hack) == 0; }, 10s))
      << "shared memory was left behind: " << SegmentsMadeBy(*hack) << " segments";
  std::set<std::string> after = FilesUnder(Dir);
  after.erase(ClockLog());
  EXPECT_EQ(after, files) << "files were left behind";
  // The daemon goes on, ready for the next time.
  EXPECT_TRUE(Daemon.Running()) << Session->ReadFile("xscreensaver.err");
}

// selvane on plain windows of the test's own.
class WindowIdTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char dir[] = "/tmp/selvane-given-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    Dir = dir;
    Session = std::make_unique<TXSession>(false);
  }

  void TearDown() override {
    App.Stop();
    Session.reset();
    std::error_code ignored;
    fs::remove_all(Dir, ignored);
  }

  void StartOn(unsigned long window) {
    App = Session->Start({SELVANE_BINARY, "--window-id", std::to_string(window)}, "selvane",
                         {{"LD_PRELOAD", SELVANE_HELD_CLOCK}, {"SELVANE_CLOCK_LOG", Dir + "/readings"}});
  }

  std::string Stderr() const { return Session->ReadFile("selvane.err"); }

  std::string Dir;
  std::unique_ptr<TXSession> Session;
  TProcess App;
};

TEST_F(WindowIdTest, APreviewSizedWindowShowsTheHeldFrameAveragedAndSigtermEndsItCleanly) {
  // xscreensaver-settings' preview is about this size.
  const unsigned long window = Session->Cover(100, 100, 320, 240);
  StartOn(window);
  ASSERT_TRUE(AnimationRuns(*Session, 140, 100, 240, 240)) << Stderr();
  // Keys and the pointer stay the window owner's: the program asks the
  // server for none of them (the test made the window asking for nothing).
  const long input = KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                     ButtonMotionMask | EnterWindowMask | LeaveWindowMask | FocusChangeMask;
  EXPECT_EQ(Session->EventMasks(window) & input, 0) << "events asked for: 0x" << std::hex << Session->EventMasks(window);
  // But it follows the window's exposures and changes.
  EXPECT_EQ(Session->EventMasks(window) & (ExposureMask | StructureNotifyMask), ExposureMask | StructureNotifyMask);
  const auto frame = HoldAndReplay(App.Pid(), Dir + "/readings");
  ASSERT_TRUE(frame);
  // The white of the window is gone: black beside the square.
  EXPECT_TRUE(Shows(*Session, ExpectedPicture(*frame, 320, 240), 100, 100));

  App.Signal(SIGTERM);
  const auto code = App.Wait(10s);
  ASSERT_TRUE(code) << "SIGTERM did not end it";
  EXPECT_EQ(App.TermSignal(), SIGTERM) << "exit code " << *code;
  EXPECT_EQ(Stderr(), "");
  // The window is its owner's and stays.
  EXPECT_TRUE(Session->Viewable(window));
}

TEST_F(WindowIdTest, AWindowResizedWhileItRunsIsFilledAtEachSizeAndItsEndEndsTheProgramQuietly) {
  const unsigned long window = Session->Cover(20, 10, 320, 240);
  StartOn(window);
  ASSERT_TRUE(AnimationRuns(*Session, 60, 10, 240, 240)) << Stderr();
  const auto frame = HoldAndReplay(App.Pid(), Dir + "/readings");
  ASSERT_TRUE(frame);
  EXPECT_TRUE(Shows(*Session, ExpectedPicture(*frame, 320, 240), 20, 10));

  struct TSize {
    int Width, Height;
  };
  // Larger (scale 2, then the exact size), and smaller again, in either
  // direction.
  for (const TSize size : {TSize{900, 850}, TSize{400, 400}, TSize{500, 300}, TSize{240, 700}}) {
    SCOPED_TRACE(testing::Message() << size.Width << " x " << size.Height);
    Session->Resize(window, size.Width, size.Height);
    EXPECT_TRUE(Shows(*Session, ExpectedPicture(*frame, size.Width, size.Height), 20, 10));
  }
  EXPECT_TRUE(App.Running()) << Stderr();

  Session->RemoveCover(window);
  const auto code = App.Wait(10s);
  ASSERT_TRUE(code) << "the window's end did not end it";
  EXPECT_EQ(*code, 0);
  EXPECT_EQ(Stderr(), "");
}

struct TRefusal {
  const char* Name;
  std::vector<std::string> Args;
  int Code;
  const char* Says;
};

void PrintTo(const TRefusal& r, std::ostream* out) { *out << r.Name; }

class HackRefusalTest : public ::testing::TestWithParam<TRefusal> {};

// What it cannot do it says in one line, and ends at once.
TEST_P(HackRefusalTest, OneLineAndTheExitCode) {
  TXSession session(false);
  std::vector<std::string> argv = {SELVANE_BINARY};
  argv.insert(argv.end(), GetParam().Args.begin(), GetParam().Args.end());
  TProcess app = session.Start(argv, "selvane");
  const auto code = app.Wait(20s);
  ASSERT_TRUE(code) << "it kept running";
  EXPECT_EQ(*code, GetParam().Code);
  const std::string err = session.ReadFile("selvane.err");
  EXPECT_EQ(err.rfind("selvane: ", 0), 0u) << err;
  EXPECT_NE(err.find(GetParam().Says), std::string::npos) << err;
  EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HackRefusalTest,
    ::testing::Values(TRefusal{"AnotherArgument", {"--fullscreen"}, 2, "\"--fullscreen\""},
                      TRefusal{"NoWindowId", {"--window-id"}, 2, "--window-id"},
                      TRefusal{"NotAWindowId", {"--window-id", "0xWINDOW"}, 2, "0xWINDOW"},
                      TRefusal{"NoSuchWindow", {"--window-id", "0x7ffffff0"}, 1, "no window 0x7ffffff0"}),
    [](const auto& info) { return std::string(info.param.Name); });

// The refused timer resolution, in a window given: no box, since nobody may
// be there to answer it; its text on standard error, and exit code 1.
TEST(WindowIdFaultTest, ARefusedTimerResolutionIsOneLineOnStandardErrorAndExitCodeOne) {
  TXSession session(false);
  const unsigned long window = session.Cover(0, 0, 640, 480);
  TProcess app = session.Start({SELVANE_FAULTS_BINARY, "--window-id", std::to_string(window)}, "selvane",
                               {{"SELVANE_FAULT_RESOLUTION", "1"}});
  const auto code = app.Wait(20s);
  ASSERT_TRUE(code) << "it kept running";
  EXPECT_EQ(*code, 1);
  EXPECT_EQ(session.ReadFile("selvane.err"), "エラー: timeBeginPeriodでエラー発生\n");
  // No window of the program's own came up: no box, no window.
  EXPECT_NE(session.Run({"xdotool", "search", "--name", "."}).Code, 0)
      << session.Run({"xdotool", "search", "--name", "."}).Out;
}

}  // namespace
}  // namespace selvane::e2e
