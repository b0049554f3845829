#pragma once
// TForm: a top-level window of the forms framework, shown modelessly or as a modal dialog.

#include <cstdint>
#include <functional>
#include <vector>

#include "forms/Controls.h"

class TFormPeer;

enum class TBorderStyle : std::uint8_t {
  bsNone,    // no frame at all (the full-screen window)
  bsDialog,  // a title bar, not resizable
};

enum class TPosition : std::uint8_t {
  poDesigned,      // where Left and Top put it
  poScreenCenter,  // in the middle of the screen, frame and all, whenever it is shown
};

class TForm : public TControl {
 public:
  // `owner`: the form this one stays above; null for none.
  explicit TForm(TForm* owner = nullptr);
  ~TForm() override;

  TForm* Owner() const { return owner_; }

  TBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TBorderStyle style);
  // Whether the title bar has a close box and system menu.
  bool SystemMenu() const { return systemMenu_; }
  void SetSystemMenu(bool value);
  TPosition Position() const { return position_; }
  void SetPosition(TPosition position);
  // The size inside the frame; a dialog keeps it.
  void SetClientSize(int width, int height);
  // Gets the focus whenever the form is shown.
  TControl* ActiveControl = nullptr;
  // Key events reach the form whatever control has the focus.
  bool KeyPreview = false;

  // Shows the form modally and returns its ModalResult once something set it (a button
  // with a ModalResult, or SetModalResult).
  TModalResult ShowModal();
  TModalResult ModalResult() const { return modalResult_; }
  // Ends a modal showing with `result` (a form shown modelessly closes); mrNone does nothing.
  void SetModalResult(TModalResult result);
  bool Modal() const { return modal_; }

  void Show();
  void Hide();
  // Asks the form to close, as the close box does; OnCloseQuery may refuse.
  void Close();
  // The user asked to close (close box, the window manager): true when it may close.
  std::function<bool()> OnCloseQuery;

  // What the user asked of the form's window, as its back end reports it; the rules of
  // what follows live here, once, for every back end.
  // Esc: presses the cancel button; without one, a form with a close box closes as
  // OnCloseQuery lets it (a modal showing ends with mrCancel); otherwise nothing.
  void EscapePressed();
  // Return: presses the default button, if there is one.
  void ReturnPressed();
  // The close box, the system's own close or Close(): a form without a frame closes as
  // OnCloseQuery says, a dialog as Esc has it. True when the back end is to take the
  // window off the screen now; false when the form stays or has ended itself.
  bool CloseRequested();
  // The first button marked as the default or the cancel button; null for none.
  TButton* DefaultButton() const;
  TButton* CancelButton() const;
  // Runs when the form is shown, after it is on the screen.
  std::function<void()> OnShow;
  // Runs whenever the form closes, whatever closed it.
  std::function<void()> OnClose;

  // The background, painted before OnPaint; the system's dialog face by default.
  TColor Color() const { return color_; }
  void SetColor(TColor color);
  // After the background, on the form's own surface (its controls paint themselves).
  std::function<void(TCanvas& canvas)> OnPaint;
  // The mouse over the form's own background, in the form's pixels; over a control the
  // control's own events come instead (a control without them takes the mouse silently).
  std::function<void(TMouseButton button, TShiftState shift, int x, int y)> OnMouseDown;
  std::function<void(TMouseButton button, TShiftState shift, int x, int y)> OnMouseUp;
  std::function<void(TShiftState shift, int x, int y)> OnMouseMove;
  // A key released: its virtual-key code (forms/Graphics.h). A key held down is released
  // once, when it comes up. With KeyPreview the form has every key first.
  std::function<void(int key, TShiftState shift)> OnKeyUp;

  // The order the Tab key walks, where it differs from the order the controls were made.
  // A radio group stands for its buttons.
  void SetTabOrder(const std::vector<TControl*>& order);
  const std::vector<TControl*>& TabOrder() const { return tabOrder_; }
  // A window of another program that this form stays above and blocks while it is
  // shown modally (the system's handle; 0 for none).
  void SetOwnerWindow(std::intptr_t handle);
  std::intptr_t OwnerWindow() const { return ownerWindow_; }

  // The system's handle of the form's window (0 where there is none).
  std::intptr_t Handle() const;

  TFormPeer& FormPeer() const;

 private:
  TForm* owner_;
  TBorderStyle borderStyle_ = TBorderStyle::bsDialog;
  bool systemMenu_ = true;
  TPosition position_ = TPosition::poDesigned;
  TModalResult modalResult_ = mrNone;
  bool modal_ = false;
  std::vector<TControl*> tabOrder_;
  std::intptr_t ownerWindow_ = 0;
  TColor color_ = clBtnFace;
};
