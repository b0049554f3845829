#pragma once
// The Win32 back end's own view of the forms framework: the window behind a control, for
// the Windows main block and for tests. Declares the handle type as <windows.h> does, so
// that this header need not include it.

#include <cstdint>
#include <vector>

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

// The DPI that the control's form lays out at: that of the monitor the form's window is
// on. The forms' pixels are logical ones (1/96 inch); Win32Scale (win32/Win32Dpi.h) maps
// them to the window's device pixels and back.
unsigned Win32DpiOf(const TControl& control);

// A mouse message's button (from its message number) and the keys and buttons held (from
// its wParam), for windows beside the forms that pass the mouse on to a form.
TMouseButton Win32MouseButton(unsigned message);
TShiftState Win32ShiftState(std::uintptr_t keys);

// ---- Between the back end's own files --------------------------------------------------

// The window classes of our own: the forms' and panels', and that of the controls that
// paint themselves through the framework's canvas (image and grid).
inline constexpr wchar_t kFormClass[] = L"VarnokForm";
inline constexpr wchar_t kPaintedClass[] = L"VarnokPainted";
// Registers the classes above, once, after the common controls' own.
void RegisterFormClass();

// A rectangle of a painted control's (image's, grid's) logical pixels in its window's
// device pixels, laid out as its paint lays them out: exactly the pixels the paint draws
// there.
TRect Win32PaintedDeviceRect(const TControl& control, const TRect& area);

// The window behind a control's peer (not a form's: Win32WindowOf takes both).
HWND Win32ControlWindow(const TControl& control);
// A WM_COMMAND or WM_HSCROLL that `control`'s window `from` sent its parent.
void Win32ControlCommand(TControl& control, HWND from, int code);
// The control's font, and that of the controls inside it that take their parent's.
void Win32ApplyFont(TControl& control);
// The form's DPI changed: every control's font and place anew.
void Win32ApplyDpi(TControl& control);
// The control's windows in Tab order.
std::vector<HWND> Win32TabWindows(const TControl& control);
// A radio group's frame in its parent's client pixels: the parent paints it.
TRect Win32RadioFrame(const TControl& group);

// Whether the busy cursor shows (SetBusyCursor).
bool Win32Busy();
// A cursor setting takes effect at once where the pointer rests over one of our windows:
// the system asks for the cursor only when the pointer moves.
void RefreshCursor();
