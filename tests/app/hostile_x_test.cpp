// The program (built with the faults a test asks for, see selvane_faults.cpp)
// on X displays that make things hard: no window manager to give the
// keyboard back after a box, a font configuration without Japanese, X tools
// that read the legacy title, a server that turns the program away, and a
// screen smaller than the box.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/app/x_session.h"

namespace selvane::e2e {
namespace {

// The start-up box's text and caption (the refused timer resolution).
constexpr char StartUpLine[] = "エラー: timeBeginPeriodでエラー発生\n";

class HostileXTest : public ::testing::Test {
 protected:
  void TearDown() override {
    App.Stop();
    Session.reset();
  }

  void Start(bool withWindowManager, const std::map<std::string, std::string>& env, TScreen screen = {}) {
    Session = std::make_unique<TXSession>(withWindowManager, screen);
    StartProgram(env);
  }

  void StartProgram(const std::map<std::string, std::string>& env) {
    App = Session->Start({SELVANE_FAULTS_BINARY}, "selvane", env);
  }

  std::string Stderr() const { return Session->ReadFile("selvane.err"); }

  // The mapped top-level windows whose legacy title is exactly this, as
  // xdotool finds them.
  std::vector<unsigned long> Named(const std::string& title) const {
    std::vector<unsigned long> found;
    const TRun run = Session->Run({"xdotool", "search", "--onlyvisible", "--name", "^" + title + "$"});
    std::istringstream ids(run.Out);
    for (unsigned long id = 0; ids >> id;) found.push_back(id);
    return found;
  }

  // The first window with the title other than the one given, once there.
  std::optional<unsigned long> WaitForNamed(const std::string& title, unsigned long other = 0) const {
    std::optional<unsigned long> found;
    WaitUntil(
        [&] {
          for (const unsigned long id : Named(title)) {
            if (id != other) found = id;
          }
          return found.has_value();
        },
        30s, 100ms);
    return found;
  }

  // The start-up box, found whatever its legacy title holds: by the window
  // manager's list, or on a bare server as the one window mapped.
  std::optional<unsigned long> WaitForStartUpBox(bool withWindowManager) const {
    std::optional<unsigned long> found;
    WaitUntil(
        [&] {
          const std::vector<unsigned long> windows = withWindowManager ? Session->Windows("エラー") : Named(".*");
          if (windows.size() == 1) found = windows.front();
          return found.has_value();
        },
        30s, 100ms);
    return found;
  }

  std::optional<unsigned long> KeyboardWindow() const {
    const TRun run = Session->Run({"xdotool", "getwindowfocus"});
    if (run.Code != 0) return std::nullopt;
    return std::stoul(run.Out);
  }

  std::unique_ptr<TXSession> Session;
  TProcess App;
};

// On a bare X server the focus went to no window when the box went, and Esc
// reached nothing: the box gives it back to the program's window.
TEST_F(HostileXTest, WithoutAWindowManagerEscEndsTheProgramAfterABox) {
  ASSERT_NO_FATAL_FAILURE(Start(false, {{"SELVANE_FAULT_FILL_AT_MS", "1000"}}));
  const auto main = WaitForNamed("Selvane");
  ASSERT_TRUE(main) << Stderr();
  const auto box = WaitForNamed("Selvane", *main);
  ASSERT_TRUE(box) << "no box came for the failed fill; stderr: " << Stderr();

  // The box has the keyboard (given again should it not have it yet).
  ASSERT_TRUE(WaitUntil(
      [&] {
        if (KeyboardWindow() == box) return true;
        Session->Run({"xdotool", "windowfocus", std::to_string(*box)});
        return false;
      },
      15s, 200ms))
      << "the box never had the keyboard";
  ASSERT_EQ(Session->Run({"xdotool", "key", "Return"}).Code, 0);
  ASSERT_TRUE(WaitUntil([&] { return !Session->Viewable(*box); }, 10s)) << "Enter left the box up";

  // Nothing but the program gives the keyboard back.
  EXPECT_TRUE(WaitUntil([&] { return KeyboardWindow() == main; }, 10s))
      << "the keyboard went to " << KeyboardWindow().value_or(0) << ", not to the program's window";
  ASSERT_EQ(Session->Run({"xdotool", "key", "Escape"}).Code, 0);
  const auto code = App.Wait(10s);
  ASSERT_TRUE(code) << "Esc did not end the program";
  EXPECT_EQ(*code, 0);
  EXPECT_EQ(Stderr(), "");
}

// The box's text in a font that has none of its Japanese shows empty boxes:
// the report goes to standard error as well, once; with the usual fonts it
// does not.
struct TFontCase {
  const char* Name;
  bool OnlyLatin;
  const char* Line;
};

void PrintTo(const TFontCase& c, std::ostream* out) { *out << c.Name; }

class HostileFontTest : public HostileXTest, public ::testing::WithParamInterface<TFontCase> {};

TEST_P(HostileFontTest, TheReportAlsoGoesToStandardErrorWhereTheFontLacksItsCharacters) {
  Session = std::make_unique<TXSession>(true);
  std::map<std::string, std::string> env = {{"SELVANE_FAULT_RESOLUTION", "1"}};
  if (GetParam().OnlyLatin) {
    // DejaVu (fonts-dejavu-core) alone: Latin, Greek, Cyrillic, no Japanese.
    const std::string config = Session->Dir() + "/fonts.conf";
    std::ofstream(config) << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n"
                          << "  <dir>/usr/share/fonts/truetype/dejavu</dir>\n"
                          << "  <cachedir>" << Session->Dir() << "/fontcache</cachedir>\n</fontconfig>\n";
    env["FONTCONFIG_FILE"] = config;
  }
  StartProgram(env);
  const auto box = WaitForStartUpBox(true);
  ASSERT_TRUE(box) << "no box titled エラー appeared; stderr: " << Stderr();
  // Written when the box came, before anyone answers it.
  EXPECT_TRUE(WaitUntil([&] { return Stderr() == GetParam().Line; }, 10s)) << Stderr();
  ASSERT_TRUE(WaitUntil(
      [&] {
        if (Session->Run({"xdotool", "getactivewindow"}).Out == std::to_string(*box) + "\n") return true;
        Session->Run({"xdotool", "windowactivate", std::to_string(*box)});
        return false;
      },
      15s, 200ms));
  ASSERT_EQ(Session->Run({"xdotool", "key", "Return"}).Code, 0);
  const auto code = App.Wait(10s);
  ASSERT_TRUE(code) << "Enter did not end the program";
  EXPECT_EQ(*code, 0);
  EXPECT_EQ(Stderr(), GetParam().Line);
}

INSTANTIATE_TEST_SUITE_P(Fonts, HostileFontTest,
                         ::testing::Values(TFontCase{"WithoutJapanese", true, StartUpLine},
                                           TFontCase{"TheUsualFonts", false, ""}),
                         [](const auto& info) { return std::string(info.param.Name); });

// The legacy title (WM_NAME) is what older X tools read: Japanese goes there
// as COMPOUND_TEXT, Latin-1 as STRING, and xdotool finds the box by it.
TEST_F(HostileXTest, TheBoxsLegacyTitleIsReadableByTheXTools) {
  ASSERT_NO_FATAL_FAILURE(Start(true, {{"SELVANE_FAULT_RESOLUTION", "1"}}));
  // By the legacy title, which xdotool reads (WaitForNamed).
  const auto box = WaitForNamed("エラー");
  ASSERT_TRUE(box) << "xdotool found no window by the name エラー; stderr: " << Stderr();
  const TRun name = Session->Run({"xprop", "-id", std::to_string(*box), "WM_NAME"});
  EXPECT_EQ(name.Out.rfind("WM_NAME(COMPOUND_TEXT) = ", 0), 0u) << name.Out;
  // The window manager's list reads the UTF-8 title.
  EXPECT_EQ(Session->Windows("エラー"), std::vector<unsigned long>{*box});
}

// A server that turns the program away: Xlib would write the server's
// reason and an empty line; only the program's own line comes.
TEST_F(HostileXTest, ADisplayThatRefusesTheProgramGivesOnlyItsOwnLine) {
  // An authority file whose one cookie serves any display of this machine.
  char dir[] = "/tmp/selvane-auth-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string good = std::string(dir) + "/good";
  {
    std::ofstream file(good, std::ios::binary);
    auto counted = [&file](const std::string& data) {
      file.put(static_cast<char>(data.size() >> 8)).put(static_cast<char>(data.size() & 0xFF)) << data;
    };
    file.put('\xFF').put('\xFF');  // FamilyWild
    counted("");                   // any address
    counted("");                   // any display number
    counted("MIT-MAGIC-COOKIE-1");
    counted("0123456789abcdef");
  }
  // The test and the X tools it runs take the cookie too, until the end.
  struct TAuthority {
    std::optional<std::string> Before;
    explicit TAuthority(const std::string& file) {
      if (const char* before = std::getenv("XAUTHORITY")) Before = before;
      setenv("XAUTHORITY", file.c_str(), 1);
    }
    ~TAuthority() {
      if (Before) {
        setenv("XAUTHORITY", Before->c_str(), 1);
      } else {
        unsetenv("XAUTHORITY");
      }
    }
  } authority(good);
  TScreen screen;
  screen.AuthFile = good;
  Session = std::make_unique<TXSession>(false, screen);
  StartProgram({{"XAUTHORITY", std::string(dir) + "/none"}});
  const auto code = App.Wait(20s);
  ASSERT_TRUE(code) << "the program did not end";
  EXPECT_EQ(*code, 1);
  EXPECT_EQ(Stderr(), "selvane: cannot open the display " + Session->Display() + "\n");
  // With the cookie the same server lets it in.
  StartProgram({{"XAUTHORITY", good}});
  EXPECT_TRUE(WaitForNamed("Selvane")) << Stderr();
  App.Stop();
  Session.reset();
  std::remove(good.c_str());
  rmdir(dir);
}

// On a screen smaller than the box would be (the box of a failed fill, whose
// text alone is wider than the screen), the box, frame included, stays on
// the screen and its button with it; with a window manager and without.
class SmallScreenTest : public HostileXTest, public ::testing::WithParamInterface<bool> {};

TEST_P(SmallScreenTest, TheBoxAndItsButtonStayOnTheScreen) {
  TScreen screen;
  screen.Width = 320;
  screen.Height = 240;
  ASSERT_NO_FATAL_FAILURE(Start(GetParam(), {{"SELVANE_FAULT_FILL_AT_MS", "500"}}, screen));
  const auto main = WaitForNamed("Selvane");
  ASSERT_TRUE(main) << Stderr();
  const auto box = WaitForNamed("Selvane", *main);
  ASSERT_TRUE(box) << "no box came for the failed fill; stderr: " << Stderr();
  // Once the window manager has placed it.
  TXSession::TGeometry g;
  TXSession::TFrame frame;
  const bool onScreen = WaitUntil(
      [&] {
        g = Session->Geometry(*box);
        frame = GetParam() ? Session->FrameExtents(*box).value_or(TXSession::TFrame{}) : TXSession::TFrame{};
        return g.Width > 0 && g.X - frame.Left >= 0 && g.Y - frame.Top >= 0 &&
               g.X + g.Width + frame.Right <= screen.Width && g.Y + g.Height + frame.Bottom <= screen.Height;
      },
      10s, 100ms);
  EXPECT_TRUE(onScreen) << "client area at " << g.X << "," << g.Y << ", " << g.Width << " by " << g.Height
                        << " in a frame of " << frame.Left << ", " << frame.Right << ", " << frame.Top << ", "
                        << frame.Bottom;

  // The OK button, by its accent border (RGB 0, 120, 215): whole, within the
  // box, and so on the screen, once the box is drawn.
  int left = 0, right = -1, top = 0, bottom = -1;
  const bool drawn = WaitUntil(
      [&] {
        const TImage shot = Session->Grab(0, 0, screen.Width, screen.Height);
        left = screen.Width, right = -1, top = screen.Height, bottom = -1;
        for (int y = 0; y < shot.Height; ++y) {
          for (int x = 0; x < shot.Width; ++x) {
            if (shot.At(x, y) != 0x0078D7) continue;
            left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
          }
        }
        return right - left + 1 >= 40 && bottom - top + 1 >= 20;
      },
      10s, 100ms);
  EXPECT_TRUE(drawn) << "no whole button on the screen: " << left << "," << top << " to " << right << "," << bottom;
  EXPECT_GT(left, g.X);
  EXPECT_LT(right, g.X + g.Width - 1);
  EXPECT_LT(bottom, g.Y + g.Height - 1);

  // And it answers as ever.
  ASSERT_TRUE(WaitUntil(
      [&] {
        if (KeyboardWindow() == box) return true;
        Session->Run({"xdotool", GetParam() ? "windowactivate" : "windowfocus", std::to_string(*box)});
        return false;
      },
      15s, 200ms));
  ASSERT_EQ(Session->Run({"xdotool", "key", "Return"}).Code, 0);
  EXPECT_TRUE(WaitUntil([&] { return !Session->Viewable(*box); }, 10s)) << "Enter left the box up";
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, SmallScreenTest, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "Openbox" : "None"); });

}  // namespace
}  // namespace selvane::e2e
