// The toolkit showing its main form in a window it is given, as a screen
// saver does: the window asked of the backend, the picture fitted to the
// window's areas again after every exposure, and no box at all: what a box
// would say goes to standard error, and a box that asks to be answered
// makes the exit code 1.
#include <gtest/gtest.h>

#include <string>

#include "tests/platform/toolkit_fixture.h"

namespace selvane::platform::testing {
namespace {

class GivenWindowTest : public ToolkitTest {
 public:
  void SetUp() override {
    ToolkitTest::SetUp();
    Application->ShowMainFormIn(TWindowKind::Given, 0x2E00003);
  }
};

TEST_F(GivenWindowTest, TheMainFormDrawsInTheGivenWindowItsPictureFittedAgainAfterEveryExposure) {
  Backend.GivenWidth = 1000;
  Backend.GivenHeight = 900;
  Backend.GivenAreas = {TRect{0, 0, 1000, 900}};
  Form->Show();
  const TFakeBackend::TWindow& window = Window();
  EXPECT_EQ(window.Params.Kind, TWindowKind::Given);
  EXPECT_EQ(window.Params.Given, 0x2E00003u);
  EXPECT_TRUE(window.Visible);

  // Scale 2, centred: client pixel (10, 20) is the block at (100 + 20, 50 + 40).
  Form->Canvas.SetBrushColor(0x00E0FFFF);
  Form->Canvas.FillRect(TRect{10, 20, 11, 21});
  EXPECT_EQ(Backend.Fills.back().Rect, (TRect{120, 90, 122, 92}));

  // The window has grown: the next exposure lays the picture out for it.
  Backend.GivenAreas = {TRect{0, 0, 1300, 1300}};
  PushWindowEvent(TEventKind::Exposure);
  Application->HandleMessages(0);
  Form->Canvas.FillRect(TRect{10, 20, 11, 21});
  EXPECT_EQ(Backend.Fills.back().Rect, (TRect{50 + 30, 50 + 60, 50 + 33, 50 + 63}));
}

TEST_F(GivenWindowTest, AMessageBoxGoesToStandardErrorInOneLineAndMakesTheExitCodeOne) {
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(Application->MessageDlg("timeBeginPeriodでエラー発生", mtError, mbOK, 0), mrNone);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(Backend.Boxes.empty()) << "a box was shown";
  EXPECT_EQ(err, "エラー: timeBeginPeriodでエラー発生\n");
  EXPECT_EQ(Application->ExitCode(), 1);
}

TEST_F(GivenWindowTest, ErrorReportsGoToStandardErrorOneLineEachWithoutStoppingTheProgram) {
  Form->Show();
  ::testing::internal::CaptureStderr();
  Application->ShowException("ウィンドウに描画できません");
  // Within the pause after the first, reports are held and counted, as
  // behind a box: a failure on every frame writes no more than a line a
  // pause.
  Application->ShowException("ウィンドウに描画できません");
  Application->ShowException("ウィンドウに描画できません");
  Backend.Clock += ReportPauseMs;
  Application->HandleMessages(0);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(Backend.Boxes.empty()) << "a box was shown";
  EXPECT_EQ(err,
            "Probe: ウィンドウに描画できません.\n"
            "Probe: ウィンドウに描画できません. （前のメッセージ以降に 2 回発生しました）\n");
  EXPECT_FALSE(Application->Terminated());
  EXPECT_EQ(Application->ExitCode(), 0);
}

TEST(OwnWindowTest, TheMainFormsOwnWindowIsAsEverAndItsBoxesAreShown) {
  TFakeBackend backend;
  TApplication application(backend);
  application.Initialize();
  TForm* form = application.CreateForm<TForm>();
  form->ClientWidth = 400;
  form->ClientHeight = 400;
  form->Show();
  EXPECT_EQ(backend.Window(form->Handle()).Params.Kind, TWindowKind::Own);
  form->Canvas.SetBrushColor(0x00E0FFFF);
  form->Canvas.FillRect(TRect{10, 20, 13, 21});
  EXPECT_EQ(backend.Fills.back().Rect, (TRect{10, 20, 13, 21}));
  application.MessageDlg("本文", mtError, mbOK, 0);
  EXPECT_EQ(backend.Boxes.size(), 1u);
  EXPECT_EQ(application.ExitCode(), 0);
}

// On a scaled desktop the main form's own window is made at its client size
// and shows it k times as large, in whole blocks; when the scale changes (the
// window moved to another monitor) the exposure that follows lays the
// picture out again, back to pixel for pixel at scale 1.
TEST(OwnWindowTest, OnAScaledDesktopThePictureGoesInWholeBlocksAndFollowsTheScale) {
  TFakeBackend backend;
  backend.Scale = 2;
  TApplication application(backend);
  application.Initialize();
  TForm* form = application.CreateForm<TForm>();
  form->ClientWidth = 400;
  form->ClientHeight = 400;
  form->Color = 0x00112233;
  form->Show();
  TFakeBackend::TWindow& window = backend.Window(form->Handle());
  EXPECT_EQ(window.Params.ClientWidth, 400);
  EXPECT_EQ(window.PixelWidth(), 800);
  form->Canvas.SetBrushColor(0x00E0FFFF);
  form->Canvas.FillRect(TRect{10, 20, 13, 21});
  EXPECT_EQ(backend.Fills.back().Rect, (TRect{20, 40, 26, 42}));
  // What lies beyond the client area (the grid's last row) is left out.
  const std::size_t fills = backend.Fills.size();
  form->Canvas.FillRect(TRect{0, 400, 401, 401});
  EXPECT_EQ(backend.Fills.size(), fills);

  // Exposed: the whole window goes to the form's colour before the picture.
  backend.PushWindowEvent(TEventKind::Exposure, form->Handle());
  application.HandleMessages(0);
  EXPECT_EQ(window.At(799, 799), 0x00112233u);

  window.Scale = 1;
  backend.PushWindowEvent(TEventKind::Exposure, form->Handle());
  application.HandleMessages(0);
  form->Canvas.FillRect(TRect{10, 20, 13, 21});
  EXPECT_EQ(backend.Fills.back().Rect, (TRect{10, 20, 13, 21}));
}

// The settings' box of the screen saver belongs to the window that asked.
TEST(BoxOwnerTest, TheBoxCarriesItsOwnerAndItsKind) {
  TFakeBackend backend;
  TApplication application(backend);
  application.Initialize();
  application.BoxOwner = 5678;
  application.MessageDlg("設定はありません。", mtInformation, mbOK, 0);
  ASSERT_EQ(backend.Boxes.size(), 1u);
  EXPECT_EQ(backend.Boxes[0].Owner, 5678u);
  EXPECT_EQ(backend.Boxes[0].Type, mtInformation);
  EXPECT_EQ(backend.Boxes[0].Caption, "情報");
}

}  // namespace
}  // namespace selvane::platform::testing
