// What Esc, Return, the close box and Close() do to a form, decided by the framework once
// for every back end: on the display-less back end, a table of the form's make-up and the
// answer of its close query against the modal result and whether the form still shows.

#include <gtest/gtest.h>

#include "forms/Forms.h"
#include "null/NullForms.h"

namespace {

enum class Source { Escape, Return, CloseBox, CloseCall };
enum class Frame { Dialog, DialogNoCloseBox, None };

struct Case {
  const char* name;
  Source source;
  Frame frame;
  bool cancelButton;
  bool queryAllows;
  bool modal;
  TModalResult result;  // ModalResult after the request
  bool showing;         // the form still on the screen
  int queries;          // times OnCloseQuery was asked
};

void Ask(TForm& form, Source source) {
  switch (source) {
    case Source::Escape:
      form.EscapePressed();
      break;
    case Source::Return:
      form.ReturnPressed();
      break;
    case Source::CloseBox:
      NullForms::ClickCloseBox(form);
      break;
    case Source::CloseCall:
      form.Close();
      break;
  }
}

class DialogRules : public ::testing::TestWithParam<Case> {};

TEST_P(DialogRules, TheFormAnswersAsItsRulesSay) {
  const Case c = GetParam();
  TForm form;
  form.SetBorderStyle(c.frame == Frame::None ? TBorderStyle::bsNone : TBorderStyle::bsDialog);
  form.SetSystemMenu(c.frame == Frame::Dialog);
  auto* ok = new TButton(form);
  ok->SetDefault(true);
  ok->ModalResult = mrOk;
  if (c.cancelButton) {
    auto* cancel = new TButton(form);
    cancel->SetCancel(true);
    cancel->ModalResult = mrCancel;
  }
  int queries = 0, closes = 0;
  form.OnCloseQuery = [&] {
    ++queries;
    return c.queryAllows;
  };
  form.OnClose = [&] { ++closes; };

  bool showing = false;
  if (c.modal) {
    NullForms::SetModalScript([&](TForm& shown) {
      Ask(shown, c.source);
      showing = NullForms::Showing(shown);
    });
    EXPECT_EQ(form.ShowModal(), c.result);
    NullForms::SetModalScript(nullptr);
  } else {
    form.Show();
    Ask(form, c.source);
    showing = NullForms::Showing(form);
    EXPECT_EQ(form.ModalResult(), c.result);
  }
  EXPECT_EQ(showing, c.showing);
  EXPECT_EQ(queries, c.queries);
  EXPECT_EQ(closes, c.showing ? 0 : 1) << "OnClose runs once for every close";
}

constexpr bool kCancel = true, kNoCancel = false, kAllows = true, kRefuses = false;
constexpr bool kModal = true, kModeless = false, kShows = true, kGone = false;

// A cancel button answers Esc and the close box without asking; without one a form with a
// close box asks OnCloseQuery, and one without ignores them. A frameless window closes as
// OnCloseQuery says, whatever Esc does.
INSTANTIATE_TEST_SUITE_P(
    EveryRequest, DialogRules,
    ::testing::Values(
        Case{"EscPressesCancel", Source::Escape, Frame::Dialog, kCancel, kRefuses, kModal, mrCancel, kGone, 0},
        Case{"EscPressesCancelWithoutCloseBox", Source::Escape, Frame::DialogNoCloseBox, kCancel, kRefuses, kModal, mrCancel, kGone, 0},
        Case{"EscAsksTheQuery", Source::Escape, Frame::Dialog, kNoCancel, kAllows, kModal, mrCancel, kGone, 1},
        Case{"EscRefusedByTheQuery", Source::Escape, Frame::Dialog, kNoCancel, kRefuses, kModal, mrNone, kShows, 1},
        Case{"EscWithoutCloseBoxOrCancel", Source::Escape, Frame::DialogNoCloseBox, kNoCancel, kAllows, kModal, mrNone, kShows, 0},
        Case{"EscClosesAModelessDialog", Source::Escape, Frame::Dialog, kNoCancel, kAllows, kModeless, mrNone, kGone, 1},
        Case{"ReturnPressesTheDefault", Source::Return, Frame::Dialog, kCancel, kRefuses, kModal, mrOk, kGone, 0},
        Case{"ReturnWithoutCloseBox", Source::Return, Frame::DialogNoCloseBox, kNoCancel, kRefuses, kModal, mrOk, kGone, 0},
        Case{"CloseBoxPressesCancel", Source::CloseBox, Frame::Dialog, kCancel, kRefuses, kModal, mrCancel, kGone, 0},
        Case{"CloseBoxAsksTheQuery", Source::CloseBox, Frame::Dialog, kNoCancel, kAllows, kModal, mrCancel, kGone, 1},
        Case{"CloseBoxRefused", Source::CloseBox, Frame::Dialog, kNoCancel, kRefuses, kModal, mrNone, kShows, 1},
        Case{"CloseBoxOfAModelessDialog", Source::CloseBox, Frame::Dialog, kNoCancel, kAllows, kModeless, mrNone, kGone, 1},
        Case{"CloseCallPressesCancel", Source::CloseCall, Frame::Dialog, kCancel, kAllows, kModal, mrCancel, kGone, 0},
        Case{"CloseCallAsksTheQuery", Source::CloseCall, Frame::Dialog, kNoCancel, kAllows, kModal, mrCancel, kGone, 1},
        Case{"CloseCallWithoutCloseBox", Source::CloseCall, Frame::DialogNoCloseBox, kNoCancel, kAllows, kModal, mrNone, kShows, 0},
        Case{"FramelessEscDoesNothing", Source::Escape, Frame::None, kNoCancel, kAllows, kModeless, mrNone, kShows, 0},
        Case{"FramelessCloseBoxAsksTheQuery", Source::CloseBox, Frame::None, kNoCancel, kAllows, kModeless, mrNone, kGone, 1},
        Case{"FramelessCloseRefused", Source::CloseCall, Frame::None, kNoCancel, kRefuses, kModeless, mrNone, kShows, 1},
        Case{"FramelessCloseAllowed", Source::CloseCall, Frame::None, kNoCancel, kAllows, kModeless, mrNone, kGone, 1}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(RadioGroupLayout, ButtonsFillTheColumnsBelowTheCaptionWithTheOddPixelsShared) {
  TForm form;
  auto& group = *new TRadioGroup(form);
  group.SetBounds(8, 8, 130, 60);
  group.SetItems({"4 x 4", "5 x 5", "6 x 6"});
  // One column: 60 - 13 - 5 = 42 pixels for three buttons of 14, no odd pixels.
  EXPECT_EQ(group.ButtonRect(0, 13), (TRect{8, 14, 120, 14}));
  EXPECT_EQ(group.ButtonRect(2, 13), (TRect{8, 42, 120, 14}));
  // Two columns of two rows: 21 pixels a row; the third button heads the second column.
  group.SetColumns(2);
  EXPECT_EQ(group.ButtonRect(1, 13), (TRect{8, 35, 60, 21}));
  EXPECT_EQ(group.ButtonRect(2, 13), (TRect{68, 14, 60, 21}));
  // 43 pixels for three rows of 14: the odd pixel's half rounds down above.
  group.SetColumns(1);
  EXPECT_EQ(group.ButtonRect(0, 12), (TRect{8, 13, 120, 14}));
  EXPECT_EQ(group.ButtonRect(3, 12), (TRect{}));
}

}  // namespace
