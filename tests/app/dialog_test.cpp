// The toolkit's message box as a user meets it: the real program (built with
// the faults a test asks for, see selvane_faults.cpp) on a private Xvfb
// display with openbox. The box is centred on the screen, shows the red error
// icon and dark text on its light background, and Enter dismisses it; the
// start-up box ends the program with exit code 0 afterwards, or by a stop
// signal that comes while it is up; behind the box of a fill that failed
// mid-run the animation goes on, and afterwards the window shows exactly the
// frame that the scene makes from the same clock readings.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/app/fault_log.h"
#include "tests/app/picture.h"
#include "tests/app/x_session.h"

namespace selvane::e2e {
namespace {

constexpr int ScreenWidth = 1280;
constexpr int ScreenHeight = 1024;

bool IsRed(TPixel p) { return (p >> 16 & 0xFF) >= 150 && (p >> 8 & 0xFF) < 90 && (p & 0xFF) < 90; }
bool IsDark(TPixel p) { return (p >> 16 & 0xFF) < 80 && (p >> 8 & 0xFF) < 80 && (p & 0xFF) < 80; }
bool IsLight(TPixel p) { return (p >> 16 & 0xFF) >= 220 && (p >> 8 & 0xFF) >= 220 && (p & 0xFF) >= 220; }

class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override { Session = std::make_unique<TXSession>(true); }

  void TearDown() override {
    App.Stop();
    Session.reset();
  }

  void Start(const std::map<std::string, std::string>& faults) {
    auto env = Session->Env();
    for (const auto& [name, value] : faults) env[name] = value;
    App = TProcess::Start({SELVANE_FAULTS_BINARY}, env, Session->Dir() + "/selvane.out",
                          Session->Dir() + "/selvane.err");
  }

  std::string Stderr() const { return Session->ReadFile("selvane.err"); }

  // The box: the window with the title that is not the main window, once
  // the window manager has framed it and it stands where the program asks,
  // centred on the screen (ExpectAProperBox says where it stands if it
  // never does).
  std::optional<unsigned long> WaitForBox(const std::string& title, unsigned long other = 0) const {
    std::optional<unsigned long> box;
    WaitUntil(
        [&] {
          for (unsigned long id : Session->Windows(title)) {
            if (id != other) box = id;
          }
          return box.has_value();
        },
        30s, 100ms);
    if (box) WaitUntil([&] { return Session->Centred(*box, true); }, 30s);
    return box;
  }

  // The box is centred on the screen within 2 px, frame and title bar
  // included, and shows the red icon and dark text on a light background.
  void ExpectAProperBox(unsigned long box) const {
    const auto frame = Session->FrameExtents(box);
    ASSERT_TRUE(frame) << "the window manager put no frame around the box";
    const auto g = Session->Geometry(box);
    const int width = frame->Left + g.Width + frame->Right;
    const int height = frame->Top + g.Height + frame->Bottom;
    EXPECT_LE(std::abs(2 * (g.X - frame->Left) + width - ScreenWidth), 2 * 2)
        << "client area at " << g.X << "," << g.Y << ", " << g.Width << " by " << g.Height;
    EXPECT_LE(std::abs(2 * (g.Y - frame->Top) + height - ScreenHeight), 2 * 2)
        << "client area at " << g.X << "," << g.Y << ", " << g.Width << " by " << g.Height;

    const TImage shot = Session->Grab(g.X, g.Y, g.Width, g.Height);
    ASSERT_EQ(shot.Width, g.Width) << "the box could not be read off the screen";
    int red = 0, dark = 0, light = 0;
    for (const TPixel p : shot.Pixels) red += IsRed(p), dark += IsDark(p), light += IsLight(p);
    EXPECT_GE(red, 300) << "no error icon";
    EXPECT_GE(dark, 60) << "no text";
    EXPECT_GE(light, static_cast<int>(shot.Pixels.size()) / 2) << "no light background";
  }

  // Gives the box the keyboard and presses a key there.
  void PressIn(unsigned long window, const std::string& key) const {
    ASSERT_TRUE(Session->GiveKeyboard(window)) << "the window did not get the keyboard";
    ASSERT_EQ(Session->Run({"xdotool", "key", key}).Code, 0);
  }

  std::unique_ptr<TXSession> Session;
  TProcess App;
};

TEST_F(DialogTest, TheStartUpBoxIsCentredShowsIconAndTextAndEnterEndsTheProgramWithZero) {
  Start({{"SELVANE_FAULT_RESOLUTION", "1"}});
  const auto box = WaitForBox("エラー");
  ASSERT_TRUE(box) << "no box titled エラー appeared; stderr: " << Stderr();
  ASSERT_NO_FATAL_FAILURE(ExpectAProperBox(*box));
  // The program's window never appears.
  EXPECT_TRUE(Session->Windows("Selvane").empty());

  ASSERT_NO_FATAL_FAILURE(PressIn(*box, "Return"));
  const auto code = App.Wait(10s);
  ASSERT_TRUE(code) << "Enter did not end the program";
  EXPECT_EQ(*code, 0);
  EXPECT_EQ(App.TermSignal(), 0);
  EXPECT_EQ(Stderr(), "");
}

TEST_F(DialogTest, AStopSignalWhileTheBoxIsUpEndsTheProgramBySignal) {
  Start({{"SELVANE_FAULT_RESOLUTION", "1"}});
  ASSERT_TRUE(WaitForBox("エラー")) << Stderr();
  App.Signal(SIGTERM);
  const auto code = App.Wait(10s);
  ASSERT_TRUE(code) << "the signal did not end the program";
  EXPECT_EQ(App.TermSignal(), SIGTERM);
  EXPECT_TRUE(Session->Windows("エラー").empty());
}

// The dark pixels of a box's text: their bounding box, and the darkness of
// each pixel in it (255 for black on the box's white).
struct TTextInk {
  int Left = 0, Top = 0, Width = 0, Height = 0;
  std::vector<int> Darkness;
  int At(int x, int y) const { return Darkness[static_cast<std::size_t>(y) * Width + x]; }
};

// The text right of the icon, above the buttons' band: everything dark
// there, from its first dark pixel to its last.
TTextInk TextInk(const TImage& box, int scale) {
  const int left = scale * 60, bottom = box.Height - scale * 52;
  TTextInk ink;
  int minX = box.Width, minY = box.Height, maxX = -1, maxY = -1;
  for (int y = 0; y < bottom; ++y) {
    for (int x = left; x < box.Width; ++x) {
      if (!IsDark(box.At(x, y))) continue;
      minX = std::min(minX, x), maxX = std::max(maxX, x);
      minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
  }
  if (maxX < 0) return ink;
  ink.Left = minX, ink.Top = minY, ink.Width = maxX - minX + 1, ink.Height = maxY - minY + 1;
  for (int y = minY; y <= maxY; ++y) {
    for (int x = minX; x <= maxX; ++x) {
      const TPixel p = box.At(x, y);
      ink.Darkness.push_back(255 - static_cast<int>(((p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF)) / 3));
    }
  }
  return ink;
}

// A picture of darkness, width by height, row by row.
struct TDarkness {
  int Width = 0, Height = 0;
  std::vector<double> Values;
  double At(int x, int y) const { return Values[static_cast<std::size_t>(y) * Width + x]; }
};

// Each pixel the mean of the 3 by 3 about it (those inside): strokes that
// two sizes of a font place a pixel apart still meet.
TDarkness Blurred(const TDarkness& in) {
  TDarkness out{in.Width, in.Height, {}};
  for (int y = 0; y < in.Height; ++y) {
    for (int x = 0; x < in.Width; ++x) {
      double sum = 0;
      int count = 0;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
          if (x + dx >= 0 && x + dx < in.Width && y + dy >= 0 && y + dy < in.Height) sum += in.At(x + dx, y + dy), ++count;
      out.Values.push_back(sum / count);
    }
  }
  return out;
}

// How alike the text at scale 1 and the text at scale 2 are: the second
// taken down to the size of the first (each 2 by 2 block averaged, from
// whichever corner matches best), both blurred a little, then the
// correlation of their darkness, 1 for the same picture. The same
// characters set at twice the size by the font come close to 1; the same
// text two pixels out of place, or other characters, come nowhere near.
double Likeness(const TTextInk& one, const TTextInk& two) {
  TDarkness small{one.Width, one.Height, {}};
  for (const int d : one.Darkness) small.Values.push_back(d);
  small = Blurred(small);
  double best = -1;
  for (int oy = 0; oy <= 1; ++oy) {
    for (int ox = 0; ox <= 1; ++ox) {
      const int width = std::min(one.Width, (two.Width - ox) / 2), height = std::min(one.Height, (two.Height - oy) / 2);
      TDarkness large{width, height, {}};
      for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
          const int X = ox + 2 * x, Y = oy + 2 * y;
          large.Values.push_back((two.At(X, Y) + two.At(X + 1, Y) + two.At(X, Y + 1) + two.At(X + 1, Y + 1)) / 4.0);
        }
      }
      large = Blurred(large);
      double n = 0, sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
      for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
          const double a = small.At(x, y), b = large.At(x, y);
          n += 1, sa += a, sb += b, saa += a * a, sbb += b * b, sab += a * b;
        }
      }
      const double spread = std::sqrt((n * saa - sa * sa) * (n * sbb - sb * sb));
      if (spread > 0) best = std::max(best, (n * sab - sa * sb) / spread);
    }
  }
  return best;
}

// Of the 2 by 2 blocks of the text area that hold ink, the share that are
// not of one colour, at the alignment where that share is least: a picture
// blown up to twice its size is all whole blocks at one alignment; text set
// at that size has its own edges everywhere.
double MixedBlocks(const TImage& box) {
  const int left = 2 * 60, bottom = box.Height - 2 * 52;
  double least = 1;
  for (int oy = 0; oy <= 1; ++oy) {
    for (int ox = 0; ox <= 1; ++ox) {
      int inked = 0, mixed = 0;
      for (int y = oy; y + 1 < bottom; y += 2) {
        for (int x = left + ox; x + 1 < box.Width; x += 2) {
          const TPixel block[4] = {box.At(x, y), box.At(x + 1, y), box.At(x, y + 1), box.At(x + 1, y + 1)};
          if (std::none_of(std::begin(block), std::end(block), [](TPixel p) { return !IsLight(p); })) continue;
          ++inked;
          mixed += !(block[0] == block[1] && block[0] == block[2] && block[0] == block[3]);
        }
      }
      if (inked > 0) least = std::min(least, static_cast<double>(mixed) / inked);
    }
  }
  return least;
}

// On a desktop of scale 2 (Xft.dpi 192) the box is twice its size, centred,
// with its icon, and its text is the same characters at twice the size.
TEST_F(DialogTest, OnADesktopOfScaleTwoTheBoxIsTwiceItsSizeAndItsTextReadsTheSame) {
  TImage shots[2];
  for (const int scale : {1, 2}) {
    if (scale == 2) {
      App.Stop();
      Session = std::make_unique<TXSession>(true);
      ASSERT_EQ(Session->Run({"xprop", "-root", "-f", "RESOURCE_MANAGER", "8s", "-set", "RESOURCE_MANAGER",
                              "Xft.dpi:\t192\n"})
                    .Code,
                0);
    }
    Start({{"SELVANE_FAULT_RESOLUTION", "1"}});
    const auto box = WaitForBox("エラー");
    ASSERT_TRUE(box) << "no box titled エラー at scale " << scale << "; stderr: " << Stderr();
    if (scale == 2) {
      ASSERT_NO_FATAL_FAILURE(ExpectAProperBox(*box));
    }
    const auto g = Session->Geometry(*box);
    ASSERT_TRUE(WaitUntil(
        [&] {
          shots[scale - 1] = Session->Grab(g.X, g.Y, g.Width, g.Height);
          return shots[scale - 1].Width == g.Width && TextInk(shots[scale - 1], scale).Width > 0;
        },
        10s))
        << "the box's text could not be read off the screen at scale " << scale;
  }
  const TImage& one = shots[0];
  const TImage& two = shots[1];
  EXPECT_NEAR(two.Width, 2 * one.Width, one.Width / 25) << one.Width << " by " << one.Height;
  EXPECT_NEAR(two.Height, 2 * one.Height, one.Height / 25) << one.Width << " by " << one.Height;
  int redOne = 0, redTwo = 0;
  for (const TPixel p : one.Pixels) redOne += IsRed(p);
  for (const TPixel p : two.Pixels) redTwo += IsRed(p);
  EXPECT_NEAR(redTwo, 4 * redOne, redOne * 4 / 10) << "the icon is not twice its size";

  const TTextInk inkOne = TextInk(one, 1), inkTwo = TextInk(two, 2);
  EXPECT_NEAR(inkTwo.Width, 2 * inkOne.Width, 4 + inkOne.Width / 25) << "text " << inkOne.Width << " wide";
  EXPECT_NEAR(inkTwo.Height, 2 * inkOne.Height, 4) << "text " << inkOne.Height << " high";
  EXPECT_GE(Likeness(inkOne, inkTwo), 0.85) << "the text at scale 2 is not the text at scale 1 made larger";
  EXPECT_GE(MixedBlocks(two), 0.5) << "the text at scale 2 is the text at scale 1 blown up, not set at its size";
}

// The last count of the hand-overs of the window's picture to the display
// that the preloaded frame counter wrote, from its lines
// "<ms> <hand-overs> <frames>".
long long UpdatesSoFar(const std::string& text) {
  std::istringstream lines(text);
  std::string line;
  long long last = 0;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    long long ms = 0, handOvers = 0;
    if (fields >> ms >> handOvers) last = handOvers;
  }
  return last;
}

TEST_F(DialogTest, BehindTheBoxOfAFailedFillTheAnimationGoesOnAndAfterItTheWindowShowsTheFrame) {
  const std::string counts = Session->Dir() + "/updates";
  const std::string faultLog = Session->Dir() + "/faults";
  Start({{"SELVANE_FAULT_FILL_AT_MS", "1500"},
         {"SELVANE_FAULT_LOG", faultLog},
         {"LD_PRELOAD", SELVANE_FRAME_COUNTER},
         {"SELVANE_FRAME_COUNT_FILE", counts}});
  const auto main = Session->WaitForWindow("Selvane", 30s);
  ASSERT_TRUE(main) << Stderr();
  const auto box = WaitForBox("Selvane", *main);
  ASSERT_TRUE(box) << "no box came for the failed fill; stderr: " << Stderr();
  ASSERT_NO_FATAL_FAILURE(ExpectAProperBox(*box));

  // Frames keep reaching the window while the box is up.
  const long long before = UpdatesSoFar(Session->ReadFile("updates"));
  long long during = before;
  EXPECT_TRUE(WaitUntil(
      [&] {
        during = UpdatesSoFar(Session->ReadFile("updates"));
        return during - before >= 20;
      },
      20s, 100ms))
      << "the animation stood still behind the box: " << during - before << " pictures";
  ASSERT_FALSE(Session->Windows("Selvane").size() < 2) << "the box went away by itself";

  ASSERT_NO_FATAL_FAILURE(PressIn(*box, "Return"));
  ASSERT_TRUE(WaitUntil([&] { return Session->Windows("Selvane").size() == 1; }, 10s)) << "Enter left the box up";

  // From the dismissal on the program's clock stands still, so the frame of
  // its readings so far is the one the window comes to show, and keeps.
  const auto g = Session->Geometry(*main);
  TImage shown;
  TDifference difference;
  ASSERT_TRUE(WaitUntil(
      [&] {
        const TFaultLog log = ReadFaultLog(Session->ReadFile("faults"));
        if (log.Dismissals.empty()) return false;
        shown = Session->Grab(g.X, g.Y, 400, 400);
        if (shown.Pixels.empty()) return false;
        difference = CompareWithFrame(shown, ReplayedFrame(log));
        return difference.Pixels == 0;
      },
      30s, 100ms))
      << "the window did not come to show the frame of the program's readings: " << difference.Pixels
      << " pixels differ, the first at " << difference.First;
  EXPECT_TRUE(ShowsTheGalaxy(Examine(shown)));

  ASSERT_NO_FATAL_FAILURE(PressIn(*main, "Escape"));
  const auto code = App.Wait(10s);
  ASSERT_TRUE(code) << "Esc did not end the program";
  EXPECT_EQ(*code, 0);
  EXPECT_EQ(Stderr(), "");

  // Every reading the program took, to its end, makes that same frame.
  const TFaultLog log = ReadFaultLog(Session->ReadFile("faults"));
  ASSERT_GE(log.FailedReading, 1) << "no fill failed";
  ASSERT_FALSE(log.Dismissals.empty());
  difference = CompareWithFrame(shown, ReplayedFrame(log));
  EXPECT_EQ(difference.Pixels, 0) << "pixels differ from the frame of all the program's readings, the first at "
                                  << difference.First;
}

}  // namespace
}  // namespace selvane::e2e
