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
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "present/client_area.h"
#include "tests/app/fitted_picture.h"
#include "tests/app/held_frame.h"
#include "tests/app/proc_status.h"
#include "tests/app/test_user.h"
#include "tests/app/x_session.h"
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
  // the hack's command (its program, by path or by name, and its
  // arguments), its clock held on request; hackPath, if given, goes before
  // the daemon's PATH.
  void StartDaemon(const std::string& command, const std::string& hackPath = "") {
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
                                           << command << " \\n\n";
    ASSERT_EQ(chown((Home + "/.xscreensaver").c_str(), User.Uid, User.Gid), 0);
    std::map<std::string, std::string> env = {{"HOME", Home}, {"TMPDIR", Temp}, {"LD_PRELOAD", ""}};
    if (!hackPath.empty()) {
      const char* path = std::getenv("PATH");
      env["PATH"] = hackPath + ":" + (path ? path : "/usr/bin:/bin");
    }
    Daemon = Session->Start(User.Wrap({"xscreensaver", "--no-splash"}), "xscreensaver", env);
    ASSERT_TRUE(WaitUntil([&] { return Session->Run({"xscreensaver-command", "-time"}).Code == 0; }, 30s, 200ms))
        << "the daemon did not start: " << Session->ReadFile("xscreensaver.err");
  }

  // The hack this test's daemon runs, the program at that path, once it
  // runs (other tests may run selvane meanwhile).
  std::optional<pid_t> WaitForHack(const std::string& program = SELVANE_BINARY) const {
    std::optional<pid_t> hack;
    WaitUntil(
        [&] {
          const std::set<pid_t> ours = Descendants(Daemon.Pid());
          for (const TProc& p : Processes()) {
            if (p.Exe == program && p.State != 'Z' && ours.count(p.Pid)) hack = p.Pid;
          }
          return hack.has_value();
        },
        30s, 100ms);
    return hack;
  }

  std::string ClockLog() const { return ClockDir + "/readings"; }

  // Once the hack's picture runs over the screen, holds its clock: the
  // screen shows exactly the frame of its readings, scaled and centred.
  void ExpectTheHeldFrame(pid_t hack) const {
    ASSERT_TRUE(AnimationRuns(*Session, 240, 112, 800, 800)) << Session->ReadFile("xscreensaver.err");
    const auto frame = HoldAndReplay(hack, ClockLog());
    ASSERT_TRUE(frame) << "the held clock wrote no readings";
    EXPECT_TRUE(Shows(*Session, FittedPicture(*frame, ScreenW, ScreenH), 0, 0));
  }

  // Deactivated, the daemon tells the hack to end; on a busy machine that
  // may take a while.
  void ExpectDeactivatingEnds(pid_t hack) const {
    ASSERT_EQ(Session->Run({"xscreensaver-command", "-deactivate"}).Code, 0);
    EXPECT_TRUE(WaitUntil([&] { return Ended(hack); }, 30s)) << "selvane still ran 30 seconds after";
  }

  TTestUser User;
  std::string Dir, Home, Temp, ClockDir;
  std::unique_ptr<TXSession> Session;
  TProcess Daemon;
};

TEST_F(XscreensaverTest, ActivatedItShowsTheHeldFrameScaledAndCentredAndDeactivatedItLeavesNothing) {
  ASSERT_NO_FATAL_FAILURE(StartDaemon(std::string(SELVANE_BINARY) + " --root"));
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

  ASSERT_NO_FATAL_FAILURE(ExpectTheHeldFrame(*hack));
  ASSERT_NO_FATAL_FAILURE(ExpectDeactivatingEnds(*hack));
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

// A hack's settings file, as xscreensaver's settings read it to make the
// hack's command: its name, and the arguments of its <command>.
std::string HackCommand(const std::string& settingsFile) {
  std::ifstream in(settingsFile);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto attribute = [&](const std::string& element, const std::string& name) -> std::string {
    const std::size_t at = text.find("<" + element + " ");
    if (at == std::string::npos) return {};
    const std::size_t end = text.find('>', at);
    const std::size_t value = text.find(" " + name + "=\"", at);
    if (value == std::string::npos || value > end) return {};
    const std::size_t from = value + name.size() + 3;
    return text.substr(from, text.find('"', from) - from);
  };
  const std::string name = attribute("screensaver", "name");
  const std::string args = attribute("command", "arg");
  return name.empty() ? std::string() : name + (args.empty() ? "" : " " + args);
}

// What the Debian package installs, as the daemon meets it: the package made
// from this build as the package tests make it (tests/install/package_build.sh)
// and unpacked into the test's folder; the command that xscreensaver's
// settings make from the package's selvane.xml; the daemon finding the hack
// by that name on its PATH, in the package's folder of hacks, as it finds
// Debian's own hacks in theirs.
TEST_F(XscreensaverTest, TheDaemonRunsTheHackThePackageInstallsAsItsSettingsFileSays) {
  const std::string packages = Dir + "/deb", root = Dir + "/root";
  const auto slurp = [](const std::string& path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  // (cpack stages the whole install: minutes on a busy machine.)
  TProcess making = TProcess::Start({"bash", SELVANE_PACKAGE_BUILD, SELVANE_CPACK, SELVANE_BUILD_DIR, packages}, {},
                                    Dir + "/package.out", Dir + "/package.err");
  const auto made = making.Wait(600s);
  ASSERT_TRUE(made && *made == 0) << "the package was not made: " << slurp(Dir + "/package.out")
                                  << slurp(Dir + "/package.err");
  std::string deb;
  for (const auto& entry : fs::directory_iterator(packages)) {
    if (entry.path().extension() == ".deb") deb = entry.path();
  }
  ASSERT_FALSE(deb.empty()) << "no package made: " << slurp(Dir + "/package.out");
  TProcess unpacking = TProcess::Start({"dpkg-deb", "-x", deb, root}, {}, Dir + "/unpack.out", Dir + "/unpack.err");
  ASSERT_EQ(unpacking.Wait(120s), 0) << slurp(Dir + "/unpack.err");
  chmod(root.c_str(), 0755);

  const std::string hackDir = root + "/usr/libexec/xscreensaver";
  const std::string command = HackCommand(root + "/usr/share/xscreensaver/config/selvane.xml");
  ASSERT_EQ(command, "selvane --root") << "the package's settings file makes another command";
  ASSERT_TRUE(fs::exists(hackDir + "/selvane")) << "the package puts no hack selvane in " << hackDir;
  ASSERT_FALSE(fs::exists("/usr/libexec/xscreensaver/selvane"))
      << "this system has a selvane hack installed, which the daemon would run instead";
  ASSERT_NO_FATAL_FAILURE(StartDaemon(command, hackDir));

  ASSERT_EQ(Session->Run({"xscreensaver-command", "-activate"}).Code, 0);
  // The package's program, through the package's hack.
  const std::string program = fs::canonical(hackDir + "/selvane").string();
  EXPECT_EQ(program, fs::canonical(root + "/usr/bin/selvane").string());
  const auto hack = WaitForHack(program);
  ASSERT_TRUE(hack) << "the daemon ran no selvane of the package: " << Session->ReadFile("xscreensaver.err");
  ASSERT_NO_FATAL_FAILURE(ExpectTheHeldFrame(*hack));
  ASSERT_NO_FATAL_FAILURE(ExpectDeactivatingEnds(*hack));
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

  // selvane with these arguments, its clock held on request, and no window
  // of the daemon's in its environment.
  void StartWith(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {SELVANE_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    App = Session->Start(argv, "selvane",
                         {{"LD_PRELOAD", SELVANE_HELD_CLOCK},
                          {"SELVANE_CLOCK_LOG", Dir + "/readings"},
                          {"XSCREENSAVER_WINDOW", ""}});
  }

  void StartOn(unsigned long window) { StartWith({"--window-id", std::to_string(window)}); }

  std::string Stderr() const { return Session->ReadFile("selvane.err"); }

  std::string Dir;
  std::unique_ptr<TXSession> Session;
  TProcess App;
};

TEST_F(WindowIdTest, APreviewSizedWindowShowsTheHeldFrameAveragedAndSigtermEndsItCleanly) {
  // xscreensaver-settings' preview is about this size, and it starts the
  // hack as the programs: line says, with its own --window-id after it.
  const unsigned long window = Session->Cover(100, 100, 320, 240);
  StartWith({"--root", "--window-id", std::to_string(window)});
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
  EXPECT_TRUE(Shows(*Session, FittedPicture(*frame, 320, 240), 100, 100));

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
  EXPECT_TRUE(Shows(*Session, FittedPicture(*frame, 320, 240), 20, 10));

  struct TSize {
    int Width, Height;
  };
  // Larger (scale 2, then the exact size), and smaller again, in either
  // direction.
  for (const TSize size : {TSize{900, 850}, TSize{400, 400}, TSize{500, 300}, TSize{240, 700}}) {
    SCOPED_TRACE(testing::Message() << size.Width << " x " << size.Height);
    Session->Resize(window, size.Width, size.Height);
    EXPECT_TRUE(Shows(*Session, FittedPicture(*frame, size.Width, size.Height), 20, 10));
  }
  EXPECT_TRUE(App.Running()) << Stderr();

  Session->RemoveCover(window);
  const auto code = App.Wait(10s);
  ASSERT_TRUE(code) << "the window's end did not end it";
  EXPECT_EQ(*code, 0);
  EXPECT_EQ(Stderr(), "");
}

// Its owner may destroy the window at any moment while the program takes
// it: before SDL has it, or before the program has asked to hear of its
// end. Either way the window's end ends the program, quietly.
TEST_F(WindowIdTest, AWindowDestroyedWhileItIsTakenEndsItQuietlyWithStatusZero) {
  for (const char* moment : {"take", "watch"}) {
    SCOPED_TRACE(moment);
    const unsigned long window = Session->Cover(20, 10, 320, 240);
    App = Session->Start({SELVANE_BINARY, "--window-id", std::to_string(window)}, "selvane",
                         {{"LD_PRELOAD", SELVANE_WINDOW_THIEF}, {"SELVANE_DESTROY_GIVEN_AT", moment}});
    const auto code = App.Wait(20s);
    ASSERT_TRUE(code) << "it kept running after the window was gone";
    EXPECT_EQ(*code, 0) << Stderr();
    EXPECT_EQ(Stderr(), "");
  }
}

// A window of the largest size X allows, 4 GB of pixels, is drawn without
// holding them: the part on the screen (about the picture's centre) shows
// the held frame exactly, and the program's memory stays what a small
// window's is. Made small again, it is drawn from its own pixels again.
TEST_F(WindowIdTest, AWindowOfTheLargestSizeShowsThePictureWithoutHoldingItsPixels) {
  constexpr int Side = 32767, At = -16000;
  const unsigned long window = Session->Cover(At, At, Side, Side);
  StartOn(window);
  ASSERT_TRUE(AnimationRuns(*Session, 0, 0, ScreenW, ScreenH)) << Stderr();
  const auto frame = HoldAndReplay(App.Pid(), Dir + "/readings");
  ASSERT_TRUE(frame);
  const int k = Side / ClientWidth, margin = (Side - k * ClientWidth) / 2;
  TImage expected;
  expected.Width = ScreenW;
  expected.Height = ScreenH;
  for (int y = 0; y < ScreenH; ++y) {
    for (int x = 0; x < ScreenW; ++x) {
      expected.Pixels.push_back(ScreenPixel(frame->Pixel((x - At - margin) / k, (y - At - margin) / k)));
    }
  }
  EXPECT_TRUE(Shows(*Session, expected, 0, 0));
  // Its pixels alone would be 4 GB; an 8K screen's, which it may hold, 127 MB.
  const auto peak = StatusKilobytes(App.Pid(), "VmHWM");
  ASSERT_TRUE(peak);
  EXPECT_LT(*peak, 100 * 1024) << "kB at most";

  Session->Place(window, 100, 100, 320, 240);
  EXPECT_TRUE(Shows(*Session, FittedPicture(*frame, 320, 240), 100, 100));
  EXPECT_TRUE(App.Running()) << Stderr();
}

// A window of input only has no pixels to draw on: one line, as for a
// display the picture cannot be shown on, and status 1.
TEST_F(WindowIdTest, AnInputOnlyWindowIsRefusedInOneLine) {
  const unsigned long window = Session->Cover(20, 10, 320, 240, /*inputOnly=*/true);
  StartOn(window);
  const auto code = App.Wait(20s);
  ASSERT_TRUE(code) << "it kept running on a window of input only";
  EXPECT_EQ(*code, 1);
  const std::string err = Stderr();
  EXPECT_EQ(err.rfind("selvane: ", 0), 0u) << err;
  EXPECT_NE(err.find("input only"), std::string::npos) << err;
  EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
}

// --root run by hand, or by a daemon that names no window of its own: the
// root window itself shows the picture fitted to the whole screen, scaled
// and centred on black, and a stop signal ends it.
TEST_F(WindowIdTest, RootWithoutTheDaemonsWindowShowsTheFittedPictureOnTheRootWindowItself) {
  StartWith({"--root"});
  ASSERT_TRUE(AnimationRuns(*Session, 240, 112, 800, 800)) << Stderr();
  const auto frame = HoldAndReplay(App.Pid(), Dir + "/readings");
  ASSERT_TRUE(frame);
  EXPECT_TRUE(Shows(*Session, FittedPicture(*frame, ScreenW, ScreenH), 0, 0));
  // On the root window: it made no window of its own.
  const TRun windows = Session->Run({"xwininfo", "-root", "-children"});
  EXPECT_NE(windows.Out.find("0 children"), std::string::npos) << windows.Out;

  App.Signal(SIGTERM);
  const auto code = App.Wait(10s);
  ASSERT_TRUE(code) << "SIGTERM did not end it";
  EXPECT_EQ(App.TermSignal(), SIGTERM) << "exit code " << *code;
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
