// Xvfb, openbox and the X tools for the end-to-end tests.
#include "tests/app/x_session.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

// The test process's own environment, which MergedEnvironment copies for every child it starts.
extern char** environ;

namespace selvane::e2e {

namespace {

// Builds a child's environment: each inherited entry is kept unless its name is among the
// overrides, and then each override with a value is added. An override with an empty value removes
// the variable, so Env's {"WAYLAND_DISPLAY", ""} leaves no WAYLAND_DISPLAY in the child at all.
std::vector<std::string> MergedEnvironment(const std::map<std::string, std::string>& overrides) {
  std::vector<std::string> merged;
  for (char** entry = environ; *entry; ++entry) {
    std::string item(*entry);
    const std::string name = item.substr(0, item.find('='));
    if (!overrides.count(name)) merged.push_back(item);
  }
  for (const auto& [name, value] : overrides) {
    if (!value.empty()) merged.push_back(name + "=" + value);
  }
  return merged;
}

// Xlib's default handler ends the whole test process on an X error; returning 0 lets a query on a
// window that has just gone, such as XGetWindowAttributes, simply fail.
int IgnoreXErrors(::Display*, XErrorEvent*) { return 0; }

::Display* Xdpy(void* connection) { return static_cast<::Display*>(connection); }

// One colour channel of the screen's pixels.
struct TChannel {
  // Where one colour sits in a pixel value. For a mask of 0xff0000 this gives Shift 16, Top 255
  // and Bits 8; for 0xf800 it gives Shift 11, Top 31 and Bits 5.
  unsigned long Mask = 0;
  int Shift = 0;
  unsigned long Top = 0;  // its largest level
  int Bits = 0;

  explicit TChannel(unsigned long mask) : Mask(mask) {
    // A zero mask returns early because the shift loop below would otherwise never end; Top stays
    // 0, so Of gives 0 for every pixel.
    if (!mask) return;
    while (!((mask >> Shift) & 1u)) ++Shift;
    Top = mask >> Shift;
    for (unsigned long m = Top; m; m >>= 1) ++Bits;
  }
  // The level in the pixel, taken to the nearest of 256.
  unsigned long Of(unsigned long pixel) const {
    // Scales a level from 0..Top to 0..255, rounding to the nearest. With Top 31, level 16 gives
    // (4080 + 15) / 31 = 132 and level 31 gives 255.
    return Top ? (((pixel & Mask) >> Shift) * 255 + Top / 2) / Top : 0;
  }
};

}  // namespace

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The probe runs before the deadline is checked, so it runs at least once even with a zero limit.
// After each sleep it runs once more before the time is compared, so the last try can fall just
// past the limit.
bool WaitUntil(const std::function<bool()>& probe, TDuration limit, TDuration step) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (true) {
    if (probe()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(step);
  }
}

// Runs argv[0] from PATH with stdin from /dev/null and stdout and stderr truncated into the given
// files. It returns once exec has succeeded, or throws the exec error.
TProcess TProcess::Start(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
                         const std::string& outPath, const std::string& errPath, int keepFd) {
  // Everything the child needs is made before the fork.
  std::vector<char*> args;
  // execvpe takes char* const[]; the strings in argv and merged stay alive until exec replaces the
  // child.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<std::string> merged = MergedEnvironment(env);
  std::vector<char*> envp;
  for (std::string& e : merged) envp.push_back(e.data());
  envp.push_back(nullptr);
  int report[2];  // closed on exec; carries errno if exec fails
  // Close-on-exec on both ends: a successful exec closes the child's write end with nothing
  // written, and the parent's read then sees end of file.
  if (pipe2(report, O_CLOEXEC) != 0) throw std::runtime_error("cannot make a pipe");

  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("cannot fork");
  if (pid == 0) {
    // A test that crashes must not leave its X server and programs behind.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    sigset_t none;
    sigemptyset(&none);
    // Blocked signals and ignored dispositions survive exec, so anything the test process set is
    // undone; otherwise SIGTERM from Stop might not end the child.
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int sig = 1; sig < NSIG; ++sig) signal(sig, SIG_DFL);
    const int in = open("/dev/null", O_RDONLY);
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(127);
    (void)keepFd;  // inherited as it is: it was made without close-on-exec
    execvpe(args[0], args.data(), envp.data());
    const int error = errno;
    (void)!write(report[1], &error, sizeof error);
    _exit(127);
  }
  // The parent must close its copy of the write end first; otherwise read would never see end of
  // file after a successful exec.
  close(report[1]);
  int error = 0;
  // Only a full errno-sized read means exec failed; 0 bytes means the pipe closed on exec.
  const bool execFailed = read(report[0], &error, sizeof error) == static_cast<ssize_t>(sizeof error);
  close(report[0]);
  TProcess process;
  process.Pid_ = pid;
  if (execFailed) {
    // Reaps the child, which has already called _exit(127), so no zombie is left behind.
    process.Wait(5s);
    throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(error));
  }
  return process;
}

TProcess::TProcess(TProcess&& other) noexcept
    : Pid_(other.Pid_), Status_(other.Status_), TermSignal_(other.TermSignal_) {
  // The moved-from object holds no pid, so its destructor's Stop does nothing.
  other.Pid_ = -1;
}

TProcess& TProcess::operator=(TProcess&& other) noexcept {
  if (this != &other) {
    // Assigning over a running process ends it first: App = Session->Start(...) stops whatever App
    // held.
    Stop();
    Pid_ = other.Pid_;
    Status_ = other.Status_;
    TermSignal_ = other.TermSignal_;
    other.Pid_ = -1;
  }
  return *this;
}

TProcess::~TProcess() { Stop(); }

// Wait(0ms) polls once with WNOHANG; a child that has ended is reaped here and its status kept.
bool TProcess::Running() { return Pid_ > 0 && !Wait(0ms); }

std::optional<int> TProcess::Wait(TDuration limit) {
  // waitpid reports a child only once, so the cached status answers every later call.
  if (Status_) return Status_;
  if (Pid_ <= 0) return std::nullopt;
  const auto end = std::chrono::steady_clock::now() + limit;
  while (true) {
    int status = 0;
    const pid_t done = waitpid(Pid_, &status, WNOHANG);
    if (done == Pid_) {
      // A child killed by a signal reads as 128 plus the signal, as in a shell: SIGTERM (15) gives
      // 143. TermSignal_ keeps the signal itself.
      Status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      TermSignal_ = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
      return Status_;
    }
    if (std::chrono::steady_clock::now() >= end) return std::nullopt;
    std::this_thread::sleep_for(10ms);
  }
}

void TProcess::Signal(int sig) const {
  // No signal is sent once the child is reaped, since its pid may already belong to another
  // process.
  if (Pid_ > 0 && !Status_) kill(Pid_, sig);
}

// Asks politely with SIGTERM, then forces with SIGKILL if the child has not ended after 3 s,
// waiting 3 s more.
void TProcess::Stop() {
  if (Pid_ <= 0 || Status_) return;
  Signal(SIGTERM);
  if (!Wait(3s)) {
    Signal(SIGKILL);
    Wait(3s);
  }
}

TXSession::TXSession(bool withWindowManager, TScreen screen) : Screen_(screen) {
  // mkdtemp rewrites the Xs in place, so the name must be a writable array. The folder holds every
  // child's output and openbox's config, and the destructor removes it.
  char dir[] = "/tmp/selvane-e2e-XXXXXX";
  if (!mkdtemp(dir)) throw std::runtime_error("cannot make a temporary folder");
  Dir_ = dir;

  // Xvfb picks a free display number itself and writes it to this pipe, so
  // tests running side by side never meet.
  int numberPipe[2];
  // Made without close-on-exec so that Xvfb inherits the write end it is named as in -displayfd.
  if (pipe(numberPipe) != 0) throw std::runtime_error("cannot make a pipe");
  try {
    const std::string size = std::to_string(screen.Width) + "x" + std::to_string(screen.Height);
    std::vector<std::string> argv = {"Xvfb",   "-displayfd", std::to_string(numberPipe[1]),
                                     "-screen", "0",          size + "x" + std::to_string(screen.Depth),
                                     "-nolisten", "tcp",      "-noreset"};
    // SharedMemory set to false turns off the MIT-SHM extension in Xvfb.
    if (!screen.SharedMemory) argv.insert(argv.end(), {"-extension", "MIT-SHM"});
    if (!screen.AuthFile.empty()) argv.insert(argv.end(), {"-auth", screen.AuthFile});
    Server_ = TProcess::Start(argv, {}, Dir_ + "/xvfb.out", Dir_ + "/xvfb.err", numberPipe[1]);
  } catch (...) {
    close(numberPipe[0]);
    close(numberPipe[1]);
    throw;
  }
  // With the parent's write end closed, an Xvfb that exits without writing makes read return 0 and
  // ends the loop, rather than the wait running its full 20 s.
  close(numberPipe[1]);
  std::string number;
  pollfd readable{numberPipe[0], POLLIN, 0};
  const auto end = std::chrono::steady_clock::now() + 20s;
  // Collects the output in pieces until a newline, polling every 100 ms for at most 20 s. For
  // example, "12\n" becomes the display ":12".
  while (number.find('\n') == std::string::npos && std::chrono::steady_clock::now() < end) {
    if (poll(&readable, 1, 100) > 0) {
      char chunk[32];
      const ssize_t got = read(numberPipe[0], chunk, sizeof chunk);
      if (got <= 0) break;
      number.append(chunk, static_cast<std::size_t>(got));
    }
  }
  close(numberPipe[0]);
  if (number.empty() || number.find('\n') == std::string::npos) {
    throw std::runtime_error("Xvfb gave no display number: " + ReadFile("xvfb.err"));
  }
  char name[32];
  std::snprintf(name, sizeof name, ":%d", std::stoi(number));
  Display_ = std::string(name);

  Connection_ = XOpenDisplay(Display_.c_str());
  if (!Connection_) throw std::runtime_error("cannot connect to Xvfb on " + Display_);
  // The handler is process-wide and covers every X call below.
  XSetErrorHandler(IgnoreXErrors);

  if (withWindowManager) {
    // openbox gets DISPLAY and the empty Wayland and SDL variables from Env, plus folders of its
    // own.
    auto env = Env();
    // The system's own openbox set-up, not the user's.
    env["XDG_CONFIG_HOME"] = Dir_ + "/config";
    env["XDG_CACHE_HOME"] = Dir_ + "/cache";
    // An rc.xml whose keyboard section is empty, so openbox binds no keys and keys such as Alt+F4
    // reach the focused program.
    if (!screen.WindowManagerKeys) {
      std::filesystem::create_directories(Dir_ + "/config/openbox");
      std::ofstream(Dir_ + "/config/openbox/rc.xml")
          << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
             "<openbox_config xmlns=\"http://openbox.org/3.4/rc\"><keyboard/></openbox_config>\n";
    }
    WindowManager_ = TProcess::Start({"openbox", "--sm-disable"}, env, Dir_ + "/openbox.out", Dir_ + "/openbox.err");
    // wmctrl -m succeeds only once a window manager is answering on the display.
    if (!WaitUntil([&] { return Run({"wmctrl", "-m"}).Code == 0; }, 20s, 100ms)) {
      throw std::runtime_error("openbox did not start: " + ReadFile("openbox.err"));
    }
  }
}

// openbox goes first, then the connection is closed while Xvfb is still up, then Xvfb itself;
// errors while removing the folder are ignored.
TXSession::~TXSession() {
  WindowManager_.Stop();
  if (Connection_) XCloseDisplay(Xdpy(Connection_));
  Server_.Stop();
  std::error_code ignored;
  std::filesystem::remove_all(Dir_, ignored);
}

std::map<std::string, std::string> TXSession::Env() const {
  // The empty values remove these variables from children (see MergedEnvironment), so programs
  // draw through X on this display.
  return {{"DISPLAY", Display_}, {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", ""}};
}

TRun TXSession::Run(const std::vector<std::string>& argv) const {
  // The counter is shared by every session, so each run writes its own files, such as run1.out and
  // run2.out.
  static int serial = 0;
  const std::string base = Dir_ + "/run" + std::to_string(++serial);
  TProcess process = TProcess::Start(argv, Env(), base + ".out", base + ".err");
  TRun run;
  // -1 means the command had not ended within 20 s; the process's destructor then stops it.
  run.Code = process.Wait(20s).value_or(-1);
  run.Out = ReadWholeFile(base + ".out");
  run.Err = ReadWholeFile(base + ".err");
  return run;
}

TProcess TXSession::Start(const std::vector<std::string>& argv, const std::string& name,
                          const std::map<std::string, std::string>& env) const {
  auto merged = Env();
  // The caller's variables win over the session's own.
  for (const auto& [variable, value] : env) merged[variable] = value;
  return TProcess::Start(argv, merged, Dir_ + "/" + name + ".out", Dir_ + "/" + name + ".err");
}

std::string TXSession::ReadFile(const std::string& name) const { return ReadWholeFile(Dir_ + "/" + name); }

// Retries every 200 ms until xdotool names the window as active (through the window manager) or
// focused (directly) and it is viewable. Each try that fails asks again, with windowactivate or
// windowfocus.
bool TXSession::GiveKeyboard(unsigned long window, bool throughWindowManager, TDuration limit) const {
  const std::string id = std::to_string(window);
  return WaitUntil(
      [&] {
        const TRun now = Run({"xdotool", throughWindowManager ? "getactivewindow" : "getwindowfocus"});
        if (now.Code == 0 && now.Out == id + "\n" && Viewable(window)) return true;
        Run({"xdotool", throughWindowManager ? "windowactivate" : "windowfocus", id});
        return false;
      },
      limit, 200ms);
}

std::optional<unsigned long> TXSession::WaitForWindow(const std::string& title, TDuration limit) const {
  std::optional<unsigned long> found;
  WaitUntil(
      [&] {
        // The title goes into xdotool's regular expression as it is, anchored at both ends. When
        // several windows match, stoul reads only the first id in the output.
        TRun run = Run({"xdotool", "search", "--onlyvisible", "--name", "^" + title + "$"});
        if (run.Code != 0 || run.Out.empty()) return false;
        found = std::stoul(run.Out);
        return true;
      },
      limit, 100ms);
  return found;
}

std::vector<unsigned long> TXSession::Windows(const std::string& title) const {
  // The window manager's list, whose titles are UTF-8 (xdotool matches the
  // legacy title, in which Japanese is encoded otherwise). Lines are
  // "<id> <desktop> <host> <title>".
  std::vector<unsigned long> found;
  const TRun run = Run({"wmctrl", "-l"});
  std::istringstream lines(run.Out);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    std::string id, desktop, host, rest;
    fields >> id >> desktop >> host;
    // The title is the rest of the line after the three fields, less one separating space, so
    // titles with spaces stay whole.
    std::getline(fields, rest);
    if (!rest.empty() && rest.front() == ' ') rest.erase(0, 1);
    // wmctrl prints ids such as 0x01c00003; stoul with base 16 accepts the 0x. Windows that are no
    // longer viewable are left out.
    if (rest == title && Viewable(std::stoul(id, nullptr, 16))) found.push_back(std::stoul(id, nullptr, 16));
  }
  return found;
}

std::optional<TXSession::TFrame> TXSession::FrameExtents(unsigned long window) const {
  const TRun run = Run({"xprop", "-id", std::to_string(window), "_NET_FRAME_EXTENTS"});
  TFrame frame;
  const std::size_t at = run.Out.find(" = ");
  // xprop prints "... = left, right, top, bottom", for example " = 1, 1, 23, 4". A window without
  // the property gives no "=" and so nullopt.
  if (run.Code != 0 || at == std::string::npos ||
      std::sscanf(run.Out.c_str() + at, " = %d, %d, %d, %d", &frame.Left, &frame.Right, &frame.Top, &frame.Bottom) !=
          4) {
    return std::nullopt;
  }
  return frame;
}

void TXSession::StopServer() {
  WindowManager_.Stop();
  if (Connection_) XCloseDisplay(Xdpy(Connection_));
  // Cleared so that the destructor does not close the connection a second time; the processes'
  // Stop does nothing once they have ended.
  Connection_ = nullptr;
  Server_.Stop();
}

TXSession::TGeometry TXSession::Geometry(unsigned long window) const {
  ::Display* dpy = Xdpy(Connection_);
  XWindowAttributes attributes{};
  TGeometry g;
  // A window that has gone gives g as it was constructed.
  if (!XGetWindowAttributes(dpy, window, &attributes)) return g;
  Window child;
  // Translating (0, 0) into root coordinates gives the client area's place on the screen, wherever
  // the window manager has reparented it.
  XTranslateCoordinates(dpy, window, DefaultRootWindow(dpy), 0, 0, &g.X, &g.Y, &child);
  g.Width = attributes.width;
  g.Height = attributes.height;
  return g;
}

bool TXSession::Centred(unsigned long window, bool framed, std::string* where, int titleBarSlack) const {
  const TGeometry g = Geometry(window);
  TFrame frame;
  if (framed) {
    const auto extents = FrameExtents(window);
    // A frame with no top yet is taken as not yet framed by the window manager.
    if (!extents || extents->Top == 0) {
      if (where) *where = "client area at " + std::to_string(g.X) + "," + std::to_string(g.Y) + ", not yet framed";
      return false;
    }
    frame = *extents;
  }
  const int width = frame.Left + g.Width + frame.Right;
  const int height = frame.Top + g.Height + frame.Bottom;
  if (where) {
    *where = "client area at " + std::to_string(g.X) + "," + std::to_string(g.Y) + ", " + std::to_string(g.Width) +
             " by " + std::to_string(g.Height) + ", in a frame of " + std::to_string(frame.Left) + ", " +
             std::to_string(frame.Right) + ", " + std::to_string(frame.Top) + ", " + std::to_string(frame.Bottom) +
             " on a screen of " + std::to_string(Screen_.Width) + " by " + std::to_string(Screen_.Height);
  }
  // Twice how much lower than a centred frame would put it the client area
  // stands: what the frame the program centred was taller above than ours.
  const int lower = 2 * (g.Y - frame.Top) + height - Screen_.Height;
  return g.Width > 0 && std::abs(2 * (g.X - frame.Left) + width - Screen_.Width) <= 2 && lower >= -2 &&
         lower <= 2 + titleBarSlack;
}

bool TXSession::Viewable(unsigned long window) const {
  XWindowAttributes attributes{};
  // IsViewable holds only when the window and every one of its ancestors are mapped.
  return XGetWindowAttributes(Xdpy(Connection_), window, &attributes) && attributes.map_state == IsViewable;
}

// Reads from the root window, so whatever covers the area is what is seen. Each pixel becomes
// 0xRRGGBB with each channel scaled to 0..255.
TImage TXSession::Grab(int x, int y, int width, int height) const {
  ::Display* dpy = Xdpy(Connection_);
  TImage image;
  XImage* shot = XGetImage(dpy, DefaultRootWindow(dpy), x, y, static_cast<unsigned>(width),
                           static_cast<unsigned>(height), AllPlanes, ZPixmap);
  // XGetImage fails, for example, for an area reaching past the screen; the image then has no
  // pixels.
  if (!shot) return image;
  image.Width = width;
  image.Height = height;
  image.Pixels.reserve(static_cast<std::size_t>(width) * height);
  const Visual* visual = DefaultVisual(dpy, DefaultScreen(dpy));
  const TChannel red(visual->red_mask), green(visual->green_mask), blue(visual->blue_mask);
  for (int row = 0; row < height; ++row) {
    for (int col = 0; col < width; ++col) {
      const unsigned long p = XGetPixel(shot, col, row);
      image.Pixels.push_back(static_cast<TPixel>(red.Of(p) << 16 | green.Of(p) << 8 | blue.Of(p)));
    }
  }
  XDestroyImage(shot);
  return image;
}

// The fewest bits any channel has: 5 on a 16-bit 565 screen, 8 at depth 24.
int TXSession::ChannelBits() const {
  ::Display* dpy = Xdpy(Connection_);
  const Visual* visual = DefaultVisual(dpy, DefaultScreen(dpy));
  return std::min({TChannel(visual->red_mask).Bits, TChannel(visual->green_mask).Bits,
                   TChannel(visual->blue_mask).Bits});
}

unsigned long TXSession::Cover(int x, int y, int width, int height, bool inputOnly) const {
  ::Display* dpy = Xdpy(Connection_);
  XSetWindowAttributes attributes{};
  // Override-redirect keeps openbox from framing or moving the window, so it sits exactly where
  // asked.
  attributes.override_redirect = True;
  attributes.background_pixel = WhitePixel(dpy, DefaultScreen(dpy));
  // A window of input only has no background, nor a depth of its own.
  const Window cover = XCreateWindow(dpy, DefaultRootWindow(dpy), x, y, static_cast<unsigned>(width),
                                     static_cast<unsigned>(height), 0, inputOnly ? 0 : CopyFromParent,
                                     inputOnly ? InputOnly : InputOutput, CopyFromParent,
                                     inputOnly ? CWOverrideRedirect : CWOverrideRedirect | CWBackPixel, &attributes);
  XMapRaised(dpy, cover);
  // Syncs so that the window is mapped on the server before another program, such as xdotool,
  // looks at the screen.
  XSync(dpy, False);
  return cover;
}

void TXSession::Resize(unsigned long window, int width, int height) const {
  ::Display* dpy = Xdpy(Connection_);
  XResizeWindow(dpy, window, static_cast<unsigned>(width), static_cast<unsigned>(height));
  XSync(dpy, False);
}

void TXSession::Place(unsigned long window, int x, int y, int width, int height) const {
  ::Display* dpy = Xdpy(Connection_);
  XMoveResizeWindow(dpy, window, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height));
  XSync(dpy, False);
}

long TXSession::EventMasks(unsigned long window) const {
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(Xdpy(Connection_), window, &attributes)) return 0;
  // all_event_masks is the union of the event masks every client has selected on the window.
  return attributes.all_event_masks;
}

void TXSession::RemoveCover(unsigned long window) const {
  ::Display* dpy = Xdpy(Connection_);
  XDestroyWindow(dpy, window);
  XSync(dpy, False);
}

}  // namespace selvane::e2e
