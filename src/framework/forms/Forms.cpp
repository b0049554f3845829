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
  modalResult_ = mrNone;
  modal_ = true;
  FormPeer().ShowModal();
  modal_ = false;
  return modalResult_;
}

void TForm::SetModalResult(TModalResult result) {
  modalResult_ = result;
  // Ends a modal showing; a form shown modelessly closes.
  if (result != mrNone) FormPeer().EndModal();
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
