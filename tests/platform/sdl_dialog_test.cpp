// The toolkit's own message box on the SDL backend, with SDL's dummy video
// driver: a real window surface to read back, and input that the tests push
// as SDL events from the timer events the backend's nested loop keeps
// handing out while the box is up. Also the box's parts that need no window:
// its error icon and its line breaking.
#include <SDL.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/sdl/error_icon.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/sdl_dialog.h"
#include "platform/sdl/text_wrap.h"
#include "tests/support/sdl_surface.h"

namespace selvane::platform::sdl {
namespace {

using selvane::testing::SurfacePixel;

// 0x00BBGGRR, as the surface reads back.
constexpr TColor Accent = 0x00D77800;      // RGB(0, 120, 215): the focused button's border
constexpr TColor GreyBorder = 0x00ADADAD;  // the other buttons' border

bool IsRed(TColor c) { return RedOf(c) >= 150 && GreenOf(c) < 90 && BlueOf(c) < 90; }
bool IsDark(TColor c) { return RedOf(c) < 80 && GreenOf(c) < 80 && BlueOf(c) < 80; }

SDL_Window* WindowTitled(const std::string& title) {
  for (Uint32 id = 1; id < 256; ++id) {
    SDL_Window* window = SDL_GetWindowFromID(id);
    if (window && title == SDL_GetWindowTitle(window)) return window;
  }
  return nullptr;
}

// Where a button's border of one colour lies: the rows with a long run of
// that colour (its top and bottom edges; text never makes such runs).
SDL_Rect BoundsOf(SDL_Window* window, TColor colour) {
  int width = 0, height = 0;
  SDL_GetWindowSize(window, &width, &height);
  SDL_Rect found{0, 0, 0, 0};
  int top = -1;
  for (int y = 0; y < height; ++y) {
    int run = 0;
    for (int x = 0; x <= width; ++x) {
      if (x < width && SurfacePixel(window, x, y) == colour) {
        ++run;
        continue;
      }
      if (run >= 20) {
        if (top < 0) top = y, found.x = x - run, found.w = run;
        found.y = top, found.h = y - top + 1;
      }
      run = 0;
    }
  }
  return found;
}

// Hands the backend's events to a test's step at every timer event; a quit
// ends the program, as the toolkit answers it.
struct TScriptedSink final : TEventSink {
  std::vector<TEvent> Events;
  std::function<void(int tick)> AtTick;
  int Ticks = 0;

  bool HandleEvent(TEvent& event) override {
    Events.push_back(event);
    if (event.Kind == TEventKind::Timer && AtTick) AtTick(++Ticks);
    return event.Kind != TEventKind::Quit;
  }
};

class SdlDialogTest : public ::testing::Test {
 public:
  static constexpr TTimerId Ticker = 5;

  void SetUp() override {
    Backend = testing::OpenDummyBackend(Sink, "Probe", Owner);
    Backend->ShowWindow(Owner, true);
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    ASSERT_TRUE(Backend->StartTimer(Ticker, 1));
  }

  void TearDown() override { Backend.reset(); }

  TMessageBoxRequest Request(std::vector<std::string> buttons = {"OK", "キャンセル"}) const {
    TMessageBoxRequest request;
    request.Caption = "Probe box";
    request.Text = "ウィンドウに描画できません (surface lost)";
    request.Buttons = std::move(buttons);
    request.FontName = "ＭＳ Ｐゴシック";
    return request;
  }

  static SDL_Window* Box() { return WindowTitled("Probe box"); }

  static void Push(SDL_Event event) {
    if (SDL_Window* box = Box()) event.window.windowID = SDL_GetWindowID(box);
    SDL_PushEvent(&event);
  }

  TScriptedSink Sink;
  std::unique_ptr<TBackend> Backend;
  TWindowHandle Owner = 0;
};

SDL_Event Key(SDL_Keycode key, Uint16 mod = KMOD_NONE, Uint8 repeat = 0) {
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.state = SDL_PRESSED;
  event.key.repeat = repeat;
  event.key.keysym.sym = key;
  event.key.keysym.mod = mod;
  return event;
}

SDL_Event CloseBox() {
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.event = SDL_WINDOWEVENT_CLOSE;
  return event;
}

// A click at the middle of the button with the given border colour, its
// press and its release.
std::vector<SDL_Event> Click(TColor border, bool releaseElsewhere = false) {
  const SDL_Rect button = BoundsOf(WindowTitled("Probe box"), border);
  SDL_Event down{};
  down.type = SDL_MOUSEBUTTONDOWN;
  down.button.button = SDL_BUTTON_LEFT;
  down.button.x = button.x + button.w / 2;
  down.button.y = button.y + button.h / 2;
  SDL_Event up = down;
  up.type = SDL_MOUSEBUTTONUP;
  if (releaseElsewhere) up.button.x = up.button.y = 1;
  return {down, up};
}

// Ways to answer a box with the buttons OK and キャンセル, one input per tick.
struct TAnswer {
  const char* Name;
  std::vector<std::function<std::vector<SDL_Event>()>> Inputs;
  int Result;
};

void PrintTo(const TAnswer& answer, std::ostream* out) { *out << answer.Name; }

auto Keys(SDL_Keycode key, Uint16 mod = KMOD_NONE, Uint8 repeat = 0) {
  return [=] { return std::vector<SDL_Event>{Key(key, mod, repeat)}; };
}

class SdlDialogAnswerTest : public SdlDialogTest, public ::testing::WithParamInterface<TAnswer> {};

TEST_P(SdlDialogAnswerTest, GivesTheButtonWhileTheTimersGoOn) {
  const TAnswer& answer = GetParam();
  std::size_t next = 0;
  int ownerKeys = 0;
  Sink.AtTick = [&](int tick) {
    // Keys for the window behind the box go to the toolkit, which passes
    // them over; the box does not take them.
    if (tick == 2) {
      SDL_Event key = Key(SDLK_RETURN);
      key.key.windowID = Owner;
      SDL_PushEvent(&key);
    }
    if (tick >= 3 && tick % 3 == 0 && next < answer.Inputs.size()) {
      for (const SDL_Event& event : answer.Inputs[next++]()) Push(event);
    }
    if (tick > 500) ADD_FAILURE() << "the box was not answered", Push(Key(SDLK_ESCAPE));
  };
  const int result = Backend->ShowMessageBox(Request());
  for (const TEvent& event : Sink.Events) ownerKeys += event.Kind == TEventKind::KeyDown && event.Window == Owner;
  EXPECT_EQ(result, answer.Result);
  EXPECT_EQ(next, answer.Inputs.size()) << "answered before its last input";
  EXPECT_GE(Sink.Ticks, 3 * static_cast<int>(answer.Inputs.size()));
  EXPECT_EQ(ownerKeys, 1);
  EXPECT_EQ(Box(), nullptr) << "the box is still there";
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, SdlDialogAnswerTest,
    ::testing::Values(TAnswer{"Enter", {Keys(SDLK_RETURN)}, 0}, TAnswer{"KeypadEnter", {Keys(SDLK_KP_ENTER)}, 0},
                      TAnswer{"Space", {Keys(SDLK_SPACE)}, 0}, TAnswer{"Esc", {Keys(SDLK_ESCAPE)}, 1},
                      TAnswer{"CloseBox", {[] { return std::vector<SDL_Event>{CloseBox()}; }}, 1},
                      TAnswer{"AltF4", {Keys(SDLK_F4, KMOD_LALT)}, 1},
                      TAnswer{"TabThenEnter", {Keys(SDLK_TAB), Keys(SDLK_RETURN)}, 1},
                      TAnswer{"ShiftTabThenSpace", {Keys(SDLK_TAB, KMOD_LSHIFT), Keys(SDLK_SPACE)}, 1},
                      // A held key repeating from before the box is no answer.
                      TAnswer{"RepeatedEnterIsNoAnswer", {Keys(SDLK_RETURN, KMOD_NONE, 1), Keys(SDLK_ESCAPE)}, 1},
                      TAnswer{"ClickOnTheSecond", {[] { return Click(GreyBorder); }}, 1},
                      TAnswer{"ClickOnTheFirst", {[] { return Click(Accent); }}, 0},
                      // Pressed on a button, let go elsewhere: nothing.
                      TAnswer{"ClickLetGoElsewhere", {[] { return Click(GreyBorder, true); }, Keys(SDLK_RETURN)}, 1}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(SdlDialogTest, ShowsTheIconTheWrappedTextAndWhichButtonHasTheKeyboard) {
  TMessageBoxRequest request = Request();
  request.Text =
      "timeBeginPeriodでエラー発生しました。この文はボックスの幅に収まらないほど長いので、いくつかの行に折り返されて"
      "表示されます。行の数だけボックスは高くなります。";
  int width = 0, height = 0, red = 0, dark = 0, white = 0;
  SDL_Rect focusBefore{}, focusAfter{}, other{};
  Sink.AtTick = [&](int tick) {
    SDL_Window* box = Box();
    ASSERT_NE(box, nullptr);
    if (tick == 2) {
      SDL_GetWindowSize(box, &width, &height);
      for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
          const TColor c = SurfacePixel(box, x, y);
          // The icon at the left, the text right of it.
          red += x < 60 && IsRed(c);
          dark += x >= 60 && IsDark(c);
          white += c == clWhite;
        }
      }
      focusBefore = BoundsOf(box, Accent);
      other = BoundsOf(box, GreyBorder);
      Push(Key(SDLK_TAB));
    }
    if (tick == 4) {
      focusAfter = BoundsOf(box, Accent);
      Push(Key(SDLK_ESCAPE));
    }
  };
  EXPECT_EQ(Backend->ShowMessageBox(request), 1);
  // Wider than one line of the box allows: it wraps into three lines, and
  // the box grows down (one line, or two beside the icon, give at most 130).
  EXPECT_GT(width, 300);
  EXPECT_LE(width, 560);
  EXPECT_GT(height, 140);
  EXPECT_GE(red, 300) << "no red disc";
  EXPECT_GE(dark, 200) << "no text";
  EXPECT_GE(white, width * height / 3) << "no light background";
  // The keyboard's button is marked, and the mark moves with Tab.
  EXPECT_GT(focusBefore.w, 0);
  EXPECT_LT(focusBefore.x, other.x);
  EXPECT_EQ(focusAfter.x, other.x);
  EXPECT_EQ(focusAfter.w, other.w);
}

// On a desktop of scale 2 the box is laid out at twice every size: its
// text set at twice the size by the font, the icon drawn at 64 pixels, the
// buttons twice as high with borders twice as wide.
TEST_F(SdlDialogTest, AtScaleTwoEveryPartIsTwiceItsSize) {
  struct TLook {
    int Width = 0, Height = 0, Red = 0, Dark = 0;
    SDL_Rect Focused{}, Other{};
    int FocusBorder = 0;  // the focused button's border, pixels across
  };
  const auto look = [&](int scale) {
    TLook seen;
    TSdlDialog dialog(Request(), nullptr, scale);
    EXPECT_TRUE(dialog.Shown());
    SDL_Window* box = Box();
    if (!box) return seen;
    seen.Width = dialog.Width();
    seen.Height = dialog.Height();
    for (int y = 0; y < seen.Height; ++y) {
      for (int x = 0; x < seen.Width; ++x) {
        const TColor c = SurfacePixel(box, x, y);
        seen.Red += IsRed(c);
        seen.Dark += IsDark(c);
      }
    }
    seen.Focused = BoundsOf(box, Accent);
    seen.Other = BoundsOf(box, GreyBorder);
    const int middle = seen.Focused.y + seen.Focused.h / 2;
    while (SurfacePixel(box, seen.Focused.x + seen.FocusBorder, middle) == Accent) ++seen.FocusBorder;
    return seen;
  };
  const TLook one = look(1), two = look(2);
  ASSERT_GT(one.Width, 0);
  ASSERT_GT(two.Width, 0);
  // The text's width follows the font's own metrics at each size: within a
  // few per cent of twice.
  EXPECT_NEAR(two.Width, 2 * one.Width, one.Width / 25);
  EXPECT_NEAR(two.Height, 2 * one.Height, one.Height / 25);
  EXPECT_NEAR(two.Red, 4 * one.Red, one.Red * 4 / 10);
  // Anti-aliased text: its edges do not grow as its strokes do.
  EXPECT_GE(two.Dark, 3 * one.Dark);
  EXPECT_LE(two.Dark, 6 * one.Dark);
  EXPECT_EQ(two.Focused.h, 2 * one.Focused.h);
  EXPECT_EQ(two.Other.h, 2 * one.Other.h);
  EXPECT_NEAR(two.Focused.w, 2 * one.Focused.w, 4);
  EXPECT_EQ(one.FocusBorder, 2);
  EXPECT_EQ(two.FocusBorder, 4);
}

TEST_F(SdlDialogTest, AStopSignalTakesTheBoxDownAtOnce) {
  Sink.AtTick = [&](int tick) {
    if (tick == 3) raise(SIGINT);
    if (tick > 500) ADD_FAILURE() << "the signal did not end the box", Push(Key(SDLK_ESCAPE));
  };
  EXPECT_EQ(Backend->ShowMessageBox(Request()), -1);
  EXPECT_EQ(Box(), nullptr);
  ASSERT_FALSE(Sink.Events.empty());
  EXPECT_EQ(Sink.Events.back().Kind, TEventKind::Quit);
  EXPECT_EQ(Sink.Events.back().Signal, SIGINT);
}

// A font that cannot show every character of the box shows empty boxes for
// them: the report goes to standard error as well, in one line; with the
// usual fonts it does not.
TEST_F(SdlDialogTest, AFontWithoutTheTextsCharactersAlsoWritesTheReportToStandardError) {
  char dir[] = "/tmp/selvane-fonts-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string config = std::string(dir) + "/fonts.conf";
  {
    // DejaVu (fonts-dejavu-core) alone: Latin, Greek, Cyrillic, no Japanese.
    std::ofstream file(config);
    file << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n"
         << "  <dir>/usr/share/fonts/truetype/dejavu</dir>\n  <cachedir>" << dir << "/cache</cachedir>\n</fontconfig>\n";
  }
  const char* before = std::getenv("FONTCONFIG_FILE");
  const std::string saved = before ? before : "";
  for (const bool onlyLatin : {true, false}) {
    if (onlyLatin) {
      setenv("FONTCONFIG_FILE", config.c_str(), 1);
    } else if (before) {
      setenv("FONTCONFIG_FILE", saved.c_str(), 1);
    } else {
      unsetenv("FONTCONFIG_FILE");
    }
    const int first = Sink.Ticks;
    Sink.AtTick = [&](int tick) {
      if (tick == first + 3) Push(Key(SDLK_ESCAPE));
      if (tick > first + 500) ADD_FAILURE() << "the box was not answered", Push(Key(SDLK_ESCAPE));
    };
    TMessageBoxRequest request = Request();
    request.Text = "一行目\n二行目";
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(Backend->ShowMessageBox(request), 1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), onlyLatin ? "Probe box: 一行目 二行目\n" : "") << onlyLatin;
  }
  std::filesystem::remove_all(dir);
}

TEST(SdlDialogWithoutDisplayTest, CaptionAndTextGoToStandardErrorInOneLine) {
  const auto backend = MakeSdlBackend();  // never opened
  TMessageBoxRequest request;
  request.Caption = "エラー";
  request.Text = "一行目\n二行目";
  request.Buttons = {"OK"};
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(backend->ShowMessageBox(request), -1);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "エラー: 一行目 二行目\n");
}

TEST(ErrorIconTest, ARedDiscWithAWhiteCrossAndSoftEdges) {
  for (const int size : {16, 32, 48}) {
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(size) * size);
    PaintErrorIcon(pixels, size);
    auto at = [&](int x, int y) { return pixels[static_cast<std::size_t>(y) * size + x]; };
    auto alpha = [](std::uint32_t argb) { return argb >> 24; };
    auto rgb = [](std::uint32_t argb) { return argb & 0xFFFFFFu; };
    const int c = size / 2;
    EXPECT_EQ(rgb(at(c, c)), 0xFFFFFFu) << size << ": the cross's middle";
    EXPECT_EQ(alpha(at(c, c)), 255u);
    // Halfway out, between the arms: the red face.
    const std::uint32_t face = at(c, size / 5);
    EXPECT_EQ(alpha(face), 255u) << size;
    EXPECT_GE((face >> 16) & 0xFF, 200u) << size;
    EXPECT_LT((face >> 8) & 0xFF, 60u) << size;
    // Outside the disc nothing; on its edge partly covered pixels.
    EXPECT_EQ(at(0, 0), 0u) << size;
    int partial = 0;
    for (int x = 0; x < size; ++x) partial += alpha(at(x, 1)) > 0 && alpha(at(x, 1)) < 255;
    EXPECT_GE(partial, 2) << size;
    // Symmetric about both diagonals, as the cross is.
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) ASSERT_EQ(at(x, y), at(y, x)) << size << " at " << x << "," << y;
  }
}

TEST(TextWrapTest, JapaneseBreaksBetweenCharactersLatinAtSpaces) {
  // Every character is 10 wide, so a line of width 60 holds six.
  auto measure = [](std::string_view text) {
    int characters = 0;
    for (const char byte : text) characters += (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
    return characters * 10;
  };
  struct TCase {
    const char* Text;
    std::vector<std::string> Lines;
  };
  const TCase cases[] = {
      {"短い", {"短い"}},
      {"あいうえおかきくけこ", {"あいうえおか", "きくけこ"}},
      // A closing mark or small kana never starts a line: it goes back with
      // the character before it.
      {"あいうえおか。きく", {"あいうえお", "か。きく"}},
      {"あいうえおかっき", {"あいうえお", "かっき"}},
      // An opening bracket never ends a line.
      {"あいうえお（か）", {"あいうえお", "（か）"}},
      // Latin words stay whole, spaces at a line's end go.
      {"ab cd efgh ij", {"ab cd", "efgh", "ij"}},
      {"timeBeginPeriodでエラー", {"timeBe", "ginPer", "iodでエ", "ラー"}},
      {"描画 (lost)", {"描画", "(lost)"}},
      // A line feed always ends a line.
      {"一\n二", {"一", "二"}},
      {"", {""}},
  };
  for (const TCase& c : cases) EXPECT_EQ(WrapText(c.Text, 60, measure), c.Lines) << c.Text;
}

}  // namespace
}  // namespace selvane::platform::sdl
