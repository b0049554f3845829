#pragma once
// The display-less back end of the forms framework, for tests of the forms' rules: no
// toolkit, no window. Controls keep their properties in the framework objects as always;
// a modal showing hands the form to a test's script, which answers as the user would.
// Text is measured with fixed metrics: every character 7 pixels wide.

#include <functional>
#include <string>
#include <vector>

#include "forms/Forms.h"
#include "forms/Screen.h"

namespace NullForms {

inline constexpr int kCharWidth = 7;

// Runs for every modal showing, while the form counts as shown; it should end the
// showing (a button's Click, SetModalResult). Without one, ShowModal returns mrNone.
void SetModalScript(std::function<void(TForm&)> script);

// The control that was given the focus last; null before any.
TControl* FocusedControl();

// The user clicks the form's close box (the system's close).
void ClickCloseBox(TForm& form);

// Whether the form is on the screen now.
bool Showing(const TForm& form);

// The messages of the error boxes shown since the last call.
std::vector<std::string> TakeErrorBoxes();
// The texts of the information boxes shown since the last call (each closed at once).
std::vector<std::string> TakeInformationBoxes();
// Runs while each information box shows, with its text, before the box closes.
void SetInformationBoxScript(std::function<void(const std::string&)> script);

// What Screen() answers; at first one monitor of 1024 x 768 at 24 bits per pixel.
void SetScreen(const TScreen& screen);

// Ticks every enabled timer once, in the order they were made.
void TickTimers();

// Repaints asked for on the control (Repaint, RepaintRect, Invalidate) since it was made.
int RepaintCount(const TControl& control);

// Paints the control as its window would be painted and returns the drawing, one line a
// call: "fill L,T,W,H #BBGGRR", "frame L,T,W,H #BBGGRR", "draw X,Y NAME" (the bitmap's
// resource name). A grid paints its client area, a form its background and OnPaint, an
// image its picture.
std::vector<std::string> Paint(TControl& control);

}  // namespace NullForms
