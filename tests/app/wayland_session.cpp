// sway, swaymsg, grim and wtype for the tests of the program on Wayland.
#include "tests/app/wayland_session.h"

#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

namespace selvane::e2e {

namespace {

namespace fs = std::filesystem;

// The user sway runs as when the tests run as root.
constexpr const char* WaylandUserName = "selvane-wayland";

// The first file in the folder whose name starts so and does not end so.
std::string FileNamed(const std::string& dir, const std::string& prefix, const std::string& notSuffix) {
  // The error_code overload leaves a missing or unreadable folder as an empty walk instead of an
  // exception, so the caller gets an empty name and just polls again.
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(dir, error)) {
    const std::string name = entry.path().filename();
    // rfind at position 0 only tests the prefix; "wayland-1.lock" passes here and is dropped by
    // the suffix test below.
    if (name.rfind(prefix, 0) != 0) continue;
    // The size check comes first so the offset below cannot wrap when the name is shorter than the
    // suffix.
    if (name.size() >= notSuffix.size() &&
        name.compare(name.size() - notSuffix.size(), notSuffix.size(), notSuffix) == 0) {
      continue;
    }
    return name;
  }
  return {};
}

// A binary picture (P6) as grim writes it; empty when it is not one.
TImage ReadPpm(const std::string& bytes) {
  TImage image;
  std::istringstream in(bytes);
  std::string magic;
  int width = 0, height = 0, top = 0;
  // A header such as "P6 640 480 255" gives width 640 and height 480; any other magic, any other
  // maximum or a non-positive side leaves the picture empty.
  if (!(in >> magic >> width >> height >> top) || magic != "P6" || top != 255 || width <= 0 || height <= 0) {
    return image;
  }
  in.get();  // the one white-space character before the pixels
  // For the header "P6\n2 1\n255\n" the newline after 255 sits at offset 10, so the pixels start
  // at 11.
  const std::size_t start = static_cast<std::size_t>(in.tellg());
  const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  // Output cut short also leaves the picture empty (Width 0), which callers take as unreadable.
  if (bytes.size() < start + 3 * count) return image;
  image.Width = width;
  image.Height = height;
  image.Pixels.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + start + 3 * i);
    // Packs each pixel as 0xRRGGBB: bytes 0x12 0x34 0x56 give 0x123456.
    image.Pixels[i] = static_cast<TPixel>(p[0]) << 16 | static_cast<TPixel>(p[1]) << 8 | p[2];
  }
  return image;
}

// Walks sway's tree depth first, taking nodes that carry a "shell" key and the exact title; a
// match is floating when its parent listed it under floating_nodes, since the flag comes from the
// list the node was reached through.
void CollectViews(const nlohmann::json& node, const std::string& title, bool floating, std::vector<TView>& out) {
  if (node.contains("shell") && node.value("name", "") == title) {
    TView view;
    view.Name = title;
    view.Shell = node.value("shell", "");
    const auto& rect = node["rect"];
    const auto& content = node["window_rect"];
    // rect places the container on the output and window_rect places the content inside it: rect x
    // 438 with window_rect x 2 gives X 440.
    view.X = rect.value("x", 0) + content.value("x", 0);
    view.Y = rect.value("y", 0) + content.value("y", 0);
    view.Width = content.value("width", 0);
    view.Height = content.value("height", 0);
    view.TitleHeight = node["deco_rect"].value("height", 0);
    view.Floating = floating;
    view.Focused = node.value("focused", false);
    // The 0L default makes value() read the pid as a long.
    view.Pid = node.value("pid", 0L);
    out.push_back(view);
  }
  for (const char* list : {"nodes", "floating_nodes"}) {
    if (!node.contains(list)) continue;
    for (const auto& child : node[list]) CollectViews(child, title, std::string(list) == "floating_nodes", out);
  }
}

// Removes the session's folder, again while something of the session's
// (Xwayland, which sway starts apart from itself) still changes it as it
// goes.
void RemoveFolder(const std::string& dir) {
  // Errors are ignored; it retries every 100 ms for up to 10 s until the folder is gone.
  WaitUntil(
      [&] {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
        return !fs::exists(dir, ignored);
      },
      10s, 100ms);
}

}  // namespace

// The user is set up first, then the folder, the config and sway, and then it waits for sway to
// answer; a failure at any step throws, and once sway has started a failure also stops it and
// removes the folder.
TWaylandSession::TWaylandSession(TWaylandOutput output) : Output_(output) {
  std::string why;
  const auto user = TestUser(WaylandUserName, "Selvane's Wayland tests", why);
  if (!user) throw std::runtime_error(why);
  User_ = *user;
  // mkdtemp replaces the X's in place, so dir then names the folder it made, with mode 0700.
  char dir[] = "/tmp/selvane-wayland-XXXXXX";
  if (!mkdtemp(dir)) throw std::runtime_error("cannot make a temporary folder");
  Dir_ = OwnedFolder(dir, User_);
  // mkdtemp's 0700 would keep out every other user; 0755 lets them enter the folder and read it.
  chmod(Dir_.c_str(), 0755);
  // The runtime folder the compositor's sockets go in: the user's alone.
  Runtime_ = OwnedFolder(Dir_ + "/run", User_, /*isPrivate=*/true);
  OwnedFolder(Dir_ + "/home", User_);

  // With the defaults this writes "output HEADLESS-1 resolution 1280x1024 scale 1".
  std::ofstream config(Dir_ + "/sway.conf");
  config << "output HEADLESS-1 resolution " << Output_.Width << "x" << Output_.Height << " scale " << Output_.Scale
         << "\n";
  // The display is written to display.part and then renamed within the same folder, so a reader
  // sees either no file or the whole name.
  if (Output_.Xwayland) {
    // sway gives the programs it starts Xwayland's display.
    config << "xwayland enable\n"
           << "exec sh -c 'printf %s \"$DISPLAY\" >" << Runtime_ << "/display.part && mv " << Runtime_
           << "/display.part " << Runtime_ << "/display'\n";
  } else {
    config << "xwayland disable\n";
  }
  // Closing flushes the file before sway reads it.
  config.close();

  // The caller's DISPLAY, WAYLAND_DISPLAY, SWAYSOCK and LD_PRELOAD are given empty values so none
  // of the caller's own session reaches sway.
  Compositor_ = TProcess::Start(User_.Wrap({"sway", "-c", Dir_ + "/sway.conf"}),
                                {{"HOME", Dir_ + "/home"},
                                 {"XDG_RUNTIME_DIR", Runtime_},
                                 {"XDG_CONFIG_HOME", Dir_ + "/home"},
                                 {"WLR_BACKENDS", "headless"},
                                 {"WLR_RENDERER", "pixman"},
                                 {"WLR_LIBINPUT_NO_DEVICES", "1"},
                                 {"DISPLAY", ""},
                                 {"WAYLAND_DISPLAY", ""},
                                 {"SWAYSOCK", ""},
                                 {"LD_PRELOAD", ""}},
                                Dir_ + "/sway.out", Dir_ + "/sway.err");
  // SwaySocket_ must be set before swaymsg runs, because Run takes SWAYSOCK from Env(); the lock
  // file and the .part files are skipped because they are not sockets.
  const bool ready = WaitUntil(
      [&] {
        Socket_ = FileNamed(Runtime_, "wayland-", ".lock");
        const std::string ipc = FileNamed(Runtime_, "sway-ipc.", ".part");
        if (Socket_.empty() || ipc.empty()) return false;
        SwaySocket_ = Runtime_ + "/" + ipc;
        if (Output_.Xwayland) {
          XDisplay_ = ReadWholeFile(Runtime_ + "/display");
          if (XDisplay_.empty()) return false;
        }
        return Run({"swaymsg", "-t", "get_version"}).Code == 0;
      },
      30s, 100ms);
  if (!ready) {
    Compositor_.Stop();
    // The log is read before the folder that holds it is removed.
    const std::string log = ReadFile("sway.err");
    RemoveFolder(Dir_);
    throw std::runtime_error("sway did not start: " + log);
  }
}

TWaylandSession::~TWaylandSession() {
  Compositor_.Stop();
  RemoveFolder(Dir_);
}

std::map<std::string, std::string> TWaylandSession::Env() const {
  return {{"XDG_RUNTIME_DIR", Runtime_},
          {"WAYLAND_DISPLAY", Socket_},
          {"SWAYSOCK", SwaySocket_},
          {"HOME", Dir_ + "/home"},
          {"DISPLAY", ""},
          {"SDL_VIDEODRIVER", ""}};
}

TProcess TWaylandSession::Start(const std::vector<std::string>& argv, const std::string& name,
                                const std::map<std::string, std::string>& env) const {
  auto merged = Env();
  // The caller's variables override Env()'s, so DISPLAY can be set back for an X client.
  for (const auto& [variable, value] : env) merged[variable] = value;
  return TProcess::Start(User_.Wrap(argv), merged, Dir_ + "/" + name + ".out", Dir_ + "/" + name + ".err");
}

TRun TWaylandSession::Run(const std::vector<std::string>& argv) const {
  // The counter is shared by every session in the process, so output names run1, run2 and so on
  // never repeat.
  static int serial = 0;
  const std::string name = "run" + std::to_string(++serial);
  TProcess process = Start(argv, name);
  TRun run;
  // A run that does not end within 20 s reports -1.
  run.Code = process.Wait(20s).value_or(-1);
  run.Out = ReadFile(name + ".out");
  run.Err = ReadFile(name + ".err");
  std::error_code ignored;
  // Each run's files are removed so the folder does not grow with every poll.
  fs::remove(Dir_ + "/" + name + ".out", ignored);
  fs::remove(Dir_ + "/" + name + ".err", ignored);
  return run;
}

std::string TWaylandSession::ReadFile(const std::string& name) const { return ReadWholeFile(Dir_ + "/" + name); }

std::vector<TView> TWaylandSession::Views(const std::string& title) const {
  std::vector<TView> views;
  const TRun tree = Run({"swaymsg", "-r", "-t", "get_tree"});
  if (tree.Code != 0) return views;
  // Output that does not parse gives a discarded value and so no views.
  const auto json = nlohmann::json::parse(tree.Out, nullptr, /*allow_exceptions=*/false);
  if (!json.is_discarded()) CollectViews(json, title, false, views);
  return views;
}

std::optional<TView> TWaylandSession::WaitForView(const std::string& title, TDuration limit) const {
  std::optional<TView> found;
  int still = 0;
  WaitUntil(
      [&] {
        const std::vector<TView> views = Views(title);
        if (views.empty()) {
          still = 0;
          return false;
        }
        const TView& now = views.front();
        // Only the first match is followed; X, Y and Width must read the same three times in a
        // row, 100 ms apart, and any change or absence starts the count again.
        still = found && found->X == now.X && found->Y == now.Y && found->Width == now.Width ? still + 1 : 0;
        found = now;
        return still >= 2;
      },
      limit, 100ms);
  // The count, not WaitUntil's result, decides whether the window settled.
  if (still < 2) return std::nullopt;
  return found;
}

bool TWaylandSession::Command(const std::string& command) const { return Run({"swaymsg", command}).Code == 0; }

bool TWaylandSession::SetScale(int scale) {
  // Output_ changes only once sway accepts the scale, so Output().Scale always matches what Grab
  // reads.
  if (!Command("output HEADLESS-1 scale " + std::to_string(scale))) return false;
  Output_.Scale = scale;
  return true;
}

TImage TWaylandSession::Grab(int x, int y, int width, int height) const {
  char geometry[64];
  // Gives grim's geometry form, for example "440,312 400x400".
  std::snprintf(geometry, sizeof geometry, "%d,%d %dx%d", x, y, width, height);
  // "-" sends the picture to stdout, which Run gathers into Out.
  const TRun shot = Run({"grim", "-t", "ppm", "-g", geometry, "-"});
  if (shot.Code != 0) return {};
  return ReadPpm(shot.Out);
}

bool TWaylandSession::Keys(const std::vector<std::string>& keys) const {
  std::vector<std::string> argv = {"wtype", "-s", "300"};
  argv.insert(argv.end(), keys.begin(), keys.end());
  return Run(argv).Code == 0;
}

void TWaylandSession::KillCompositor() {
  // SIGKILL ends sway without any cleanup; the wait reaps it.
  Compositor_.Signal(SIGKILL);
  Compositor_.Wait(10s);
}

}  // namespace selvane::e2e
