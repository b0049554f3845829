#pragma once
// Modal dialogs drawn inside their owner's full-screen window on Wayland. A compositor
// may keep the keyboard on a full-screen window and only mark a new dialog window as
// urgent (sway does, whatever the dialog's parent), so the dialog would show but never
// hear Return, Esc or typing. Inside the full-screen window it has the window's keyboard
// focus: the dialog becomes a child widget over a shield that covers the window, takes
// every click and key the dialog does not use, and draws the dialog's title bar.

class QDialog;
class QWidget;

// Whether a modal dialog owned by `owner` is drawn inside owner's window: on Wayland,
// when that window is full screen.
bool DrawsDialogInside(const QWidget* owner);

// Runs `dialog` modally, centred inside the window of `owner`; the result of exec().
// Afterwards the dialog is a window of its own again, as before.
int ExecInside(QDialog& dialog, QWidget& owner);
