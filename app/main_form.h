// The main window: its stored description, and the handlers that start the
// animation, draw a frame per timer event, and close on Esc.
//
// The names are the toolkit's own, as its form descriptions write them, and
// stay as they are: the description binds its components and handlers by
// name. A form's class is T and the form's name (TForm1 for Form1), a
// component is its kind and a number (Timer1), and a handler is the name of
// the form or component it serves and its event (FormShow, Timer1Timer).
// The toolkit's constants carry a prefix of their kind: mb a box's button
// (mbOK), mt a box's type (mtError), mr a box's answer, vk a key (vkEscape),
// cl a colour (clBlack), bs a frame, po a position, ca a close action.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "platform/application.h"
#include "platform/form.h"
#include "present/animation.h"

namespace selvane {

// The one message of the program's own.
inline constexpr std::string_view TimerResolutionErrorText = "timeBeginPeriodでエラー発生";

class TForm1 : public platform::TForm {
 public:
  explicit TForm1(platform::TApplication& Owner);

  static const platform::TFormDescription& Description();
  static std::span<const platform::TPublished<TForm1>> PublishedMembers();

  // Published: bound by name from the description.
  platform::TTimer* Timer1 = nullptr;
  void FormShow(platform::TObject* Sender);
  void FormClose(platform::TObject* Sender, platform::TCloseAction& Action);
  void FormKeyDown(platform::TObject* Sender, std::uint16_t& Key, platform::TShiftState Shift);
  void Timer1Timer(platform::TObject* Sender);
  void FormPaint(platform::TObject* Sender);

  TScene& Scene() { return Animation_->Scene; }

 private:
  // Zero-filled, made once with the form, alive as long as it.
  std::unique_ptr<TAnimation> Animation_ = MakeAnimation();
};

}  // namespace selvane
