#pragma once
// The Win32 back end's own view of the forms framework: the window behind a control, for
// the Windows main block and for tests. Declares the handle type as <windows.h> does, so
// that this header need not include it.

#include "forms/Controls.h"

class TForm;

struct HWND__;
typedef HWND__* HWND;

// The window that shows `control` (a form's top-level window, a control's child window).
HWND Win32WindowOf(const TControl& control);

// The form's window answers the system's command to start a screen saver (WM_SYSCOMMAND
// with SC_SCREENSAVE) with 1, so that no second saver starts over it.
void Win32AnswerScreenSave(const TForm& form);

// The button of a radio group's item; null for no such item.
HWND Win32RadioButtonOf(const TRadioGroup& group, int index);
