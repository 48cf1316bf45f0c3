// A window that cannot be drawn on partway through a frame, through the whole
// toolkit on SDL's dummy video driver: the frame ends at the failing fill, the
// error is reported once and the timer goes on, the next frame measures its
// time from the last completed one, and after it the window's pixels are the
// frame exactly.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "present/animation.h"
#include "tests/support/forwarding_backend.h"
#include "app/main_form.h"
#include "platform/application.h"
#include "platform/errors.h"
#include "platform/sdl/sdl_backend.h"
#include "tests/support/sdl_surface.h"

namespace selvane {
namespace {

using platform::TMessageBoxRequest;

constexpr int ClientSize = 400;
// The first readings: the show, a first frame, the frame that fails, the one
// after it and one more.
constexpr std::uint32_t ShowReading = 250000;
constexpr std::uint32_t Readings[] = {ShowReading, ShowReading + 16, ShowReading + 300, ShowReading + 400,
                                      ShowReading + 416};
// As the window's surface fails: the message ends in a character that sorts
// before the full stop, so the report shows it as it stands.
constexpr const char* FailureMessage = "ウィンドウに描画できません (surface lost)";

using TPicture = std::vector<TColor>;  // the client area, row by row, 0x00BBGGRR

TPicture ClientPicture(platform::TWindowHandle window) {
  return selvane::testing::SurfacePicture(SDL_GetWindowFromID(window), ClientSize, ClientSize);
}

// The client area of a frame: cell (i, j) is pixel (j + 200, i + 200).
TPicture PictureOf(const TColorGrid& frame) {
  TPicture picture;
  picture.reserve(ClientSize * ClientSize);
  for (int y = 0; y < ClientSize; ++y)
    for (int x = 0; x < ClientSize; ++x) picture.push_back(frame(y + GridMin, x + GridMin));
  return picture;
}

// How many pixels differ, and where the first one is.
std::string Differences(const TPicture& shown, const TPicture& expected) {
  if (shown.size() != expected.size()) return "the window's surface could not be read";
  long count = 0;
  std::size_t first = 0;
  for (std::size_t k = 0; k < shown.size(); ++k) {
    if (shown[k] != expected[k] && count++ == 0) first = k;
  }
  if (count == 0) return "";
  return std::to_string(count) + " pixels differ, the first at x " + std::to_string(first % ClientSize) + ", y " +
         std::to_string(first / ClientSize);
}

// Runs of the failing frame, from a scene of its own given the same readings.
std::int32_t RunsOfTheFailingFrame() {
  class TCountingCanvas final : public TPaintCanvas {
   public:
    void SetBrushColor(TColor) override {}
    void FillRect(const TRect&) override {}
  } canvas;
  auto animation = MakeAnimation();
  ShowTime(*animation, [] { return Readings[0]; });
  FrameTick(*animation, canvas, Readings[1]);
  return FrameTick(*animation, canvas, Readings[2]).Runs;
}

// Which fill of the failing frame fails, given how many it has.
struct TFailurePoint {
  const char* Name;
  long (*FillOf)(long runs);
};

void PrintTo(const TFailurePoint& point, std::ostream* out) { *out << point.Name; }

class FaultMidFrameTest : public ::testing::TestWithParam<TFailurePoint> {};

TEST_P(FaultMidFrameTest, TheNextFrameCoversTheTimeAndBringsTheWholePictureBack) {
  const std::int32_t runs = RunsOfTheFailingFrame();
  const long failAt = GetParam().FillOf(runs);
  ASSERT_GE(failAt, 0);
  ASSERT_LT(failAt, runs) << "the frame has too few fills for this case";

  // Named explicitly: with no display SDL could pick another driver.
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  int reads = 0;
  std::vector<TMessageBoxRequest> boxes;
  std::function<void(int)> atReading;
  // The window's fills pass through the forwarding backend, which fails the
  // chosen one as a window fails when it has nothing to draw on.
  const auto sdl = platform::sdl::MakeSdlBackend();
  platform::testing::TForwardingBackend window(*sdl);
  window.FailureMessage = FailureMessage;
  window.RequestResolution = [](std::uint32_t) { return 0u; };
  window.Clock = [&] {
    ++reads;
    atReading(reads);
    return reads <= 5 ? Readings[reads - 1] : Readings[4] + 16u * static_cast<std::uint32_t>(reads - 5);
  };
  window.MessageBox = [&](const TMessageBoxRequest& box) {
    boxes.push_back(box);
    return 0;
  };

  platform::TApplication Application(window);
  Application.Initialize();
  Application.Title = "Selvane";
  TForm1* Form1 = Application.CreateForm<TForm1>();

  const TScene& scene = Form1->Scene();
  std::unique_ptr<TColorGrid> frame1, frame2, frame3;
  TPicture afterFirst, afterFailure, afterNext;
  std::int32_t lastTimeAfterFailure = 0, lastTimeAfterNext = 0;
  double phaseAfterNext = -1;
  std::size_t boxesAfterFailure = 0;
  long fillsOfTheNextFrame = 0;
  atReading = [&](int n) {
    // Reading n + 1 starts the n-th frame, after the (n - 1)-th is on the
    // window.
    const platform::TWindowHandle id = Form1->Handle();
    switch (n) {
      case 3:
        frame1 = std::make_unique<TColorGrid>(scene.WorkGrid);
        afterFirst = ClientPicture(id);
        window.FailAt = window.Fills + failAt;
        break;
      case 4:
        frame2 = std::make_unique<TColorGrid>(scene.WorkGrid);
        afterFailure = ClientPicture(id);
        lastTimeAfterFailure = scene.LastTime;
        boxesAfterFailure = boxes.size();
        fillsOfTheNextFrame = window.Fills;
        break;
      case 5: {
        frame3 = std::make_unique<TColorGrid>(scene.WorkGrid);
        afterNext = ClientPicture(id);
        lastTimeAfterNext = scene.LastTime;
        phaseAfterNext = scene.Phase;
        fillsOfTheNextFrame = window.Fills - fillsOfTheNextFrame;
        SDL_Event esc{};
        esc.type = SDL_KEYDOWN;
        esc.key.windowID = id;
        esc.key.keysym.sym = SDLK_ESCAPE;
        SDL_PushEvent(&esc);
        break;
      }
      default:
        // Esc ends the loop after the fourth frame; this is only a way out.
        if (n > 50) Application.Terminate();
        break;
    }
  };
  Application.Run();

  ASSERT_EQ(reads, 5) << "the loop did not end at Esc";
  ASSERT_TRUE(frame1 && frame2 && frame3);
  ASSERT_TRUE(window.Failed) << "no fill failed";
  const TRect failed = *window.Failed;

  EXPECT_EQ(Differences(afterFirst, PictureOf(*frame1)), "") << "the first frame";

  // The failing frame ended at its failing fill: what lies before the failed
  // run shows the new frame, the failed run and all after it the old one.
  TPicture expected(ClientSize * ClientSize);
  for (int y = 0; y < ClientSize; ++y) {
    for (int x = 0; x < ClientSize; ++x) {
      const bool before = y < failed.Top || (y == failed.Top && x < failed.Left);
      expected[y * ClientSize + x] = (before ? *frame2 : *frame1)(y + GridMin, x + GridMin);
    }
  }
  EXPECT_EQ(Differences(afterFailure, expected), "") << "after the failure";
  EXPECT_EQ(lastTimeAfterFailure, static_cast<std::int32_t>(Readings[1]));

  // Reported at once, once, as the standard error report; the timer went on.
  EXPECT_EQ(boxesAfterFailure, 1u);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].Caption, "Selvane");
  EXPECT_EQ(boxes[0].Text, FailureMessage);
  EXPECT_EQ(boxes[0].Type, platform::mtError);
  EXPECT_EQ(boxes[0].Buttons, std::vector<std::string>{"OK"});

  // The next frame took its time from the last completed one: the 284 ms of
  // the failed frame once more, and 100 ms since.
  EXPECT_EQ(lastTimeAfterNext, static_cast<std::int32_t>(Readings[3]));
  EXPECT_EQ(phaseAfterNext, AdvancePhase(AdvancePhase(AdvancePhase(0.0, 16), 284), 384));
  EXPECT_GT(fillsOfTheNextFrame, 0);
  // And it left the window showing exactly its frame.
  EXPECT_EQ(Differences(afterNext, PictureOf(*frame3)), "") << "after the next frame";
}

INSTANTIATE_TEST_SUITE_P(
    FailingFills, FaultMidFrameTest,
    ::testing::Values(TFailurePoint{"First", [](long) { return 0L; }},
                      TFailurePoint{"Second", [](long) { return 1L; }},
                      TFailurePoint{"Middle", [](long runs) { return runs / 2; }},
                      TFailurePoint{"Last", [](long runs) { return runs - 1; }}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace selvane
