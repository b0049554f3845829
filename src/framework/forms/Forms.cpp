/*
 * Applies the rules for showing, ending and closing a form, while its peer does the window work.
 * ShowModal waits in the peer until SetModalResult calls EndModal; a button's click or Esc can
 * lead there. The close box of a framed form goes through EscapePressed, so the cancel button or
 * OnCloseQuery decides.
 */
#include "forms/Forms.h"

#include "forms/Backend.h"

TForm::TForm(TForm* owner) : TControl(TKind::Form, nullptr), owner_(owner) {
  peer_ = CreateFormPeer(*this);
}

TForm::~TForm() = default;

TFormPeer& TForm::FormPeer() const { return static_cast<TFormPeer&>(*Peer()); }

void TForm::SetBorderStyle(TBorderStyle style) {
  borderStyle_ = style;
  Changed(TProperty::Style);
}

void TForm::SetSystemMenu(bool value) {
  systemMenu_ = value;
  Changed(TProperty::Style);
}

void TForm::SetPosition(TPosition position) {
  position_ = position;
  Changed(TProperty::Style);
}

void TForm::SetClientSize(int width, int height) { SetBounds(Left(), Top(), width, height); }

TModalResult TForm::ShowModal() {
  // Clears the result of an earlier showing, which would otherwise be returned if this one ended
  // without setting its own.
  modalResult_ = mrNone;
  modal_ = true;
  FormPeer().ShowModal();
  modal_ = false;
  return modalResult_;
}

void TForm::SetModalResult(TModalResult result) {
  modalResult_ = result;
  if (result == mrNone) return;
  // Ends a modal showing; a form shown modelessly closes.
  if (OnClose) OnClose();
  FormPeer().EndModal();
}

namespace {
// Looks at direct children only, in the order made: a button inside a panel is not found.
TButton* FirstButton(const TControl& parent, bool (TButton::*marked)() const) {
  for (TControl* control : parent.Controls()) {
    if (control->Kind() != TControl::TKind::Button) continue;
    auto* button = static_cast<TButton*>(control);
    if ((button->*marked)()) return button;
  }
  return nullptr;
}
}  // namespace

TButton* TForm::DefaultButton() const { return FirstButton(*this, &TButton::Default); }
TButton* TForm::CancelButton() const { return FirstButton(*this, &TButton::Cancel); }

void TForm::EscapePressed() {
  if (TButton* cancel = CancelButton()) {
    cancel->Click();
    return;
  }
  if (!systemMenu_) return;
  if (OnCloseQuery && !OnCloseQuery()) return;
  // SetModalResult runs OnClose itself, so this path returns before the call below would run it a
  // second time.
  if (modal_) {
    SetModalResult(mrCancel);
    return;
  }
  if (OnClose) OnClose();
  Hide();
}

void TForm::ReturnPressed() {
  if (TButton* button = DefaultButton()) button->Click();
}

bool TForm::CloseRequested() {
  if (borderStyle_ != TBorderStyle::bsNone) {
    EscapePressed();
    // Whether Esc closed the form or was refused, the back end has nothing left to take down.
    return false;
  }
  if (OnCloseQuery && !OnCloseQuery()) return false;
  if (OnClose) OnClose();
  return true;
}

std::intptr_t TForm::Handle() const { return FormPeer().Handle(); }

void TForm::Show() { FormPeer().Show(); }
void TForm::Hide() { FormPeer().Hide(); }
void TForm::Close() { FormPeer().Close(); }

void TForm::SetTabOrder(const std::vector<TControl*>& order) {
  tabOrder_ = order;
  Changed(TProperty::Style);
}

void TForm::SetOwnerWindow(std::intptr_t handle) {
  ownerWindow_ = handle;
  Changed(TProperty::Style);
}

void TForm::SetColor(TColor color) {
  if (color == color_) return;
  color_ = color;
  Changed(TProperty::Color);
}
