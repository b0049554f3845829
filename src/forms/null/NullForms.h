#pragma once
// The display-less back end of the forms framework, for tests of the forms' rules: no
// toolkit, no window. Controls keep their properties in the framework objects as always;
// a modal showing hands the form to a test's script, which answers as the user would.
// Text is measured with fixed metrics: every character 7 pixels wide.

#include <functional>
#include <string>
#include <vector>

#include "forms/Forms.h"

namespace NullForms {

inline constexpr int kCharWidth = 7;

// Runs for every modal showing, while the form counts as shown; it should end the
// showing (a button's Click, SetModalResult). Without one, ShowModal returns mrNone.
void SetModalScript(std::function<void(TForm&)> script);

// The control that was given the focus last; null before any.
TControl* FocusedControl();

// Whether the form is on the screen now.
bool Showing(const TForm& form);

// The messages of the error boxes shown since the last call.
std::vector<std::string> TakeErrorBoxes();

}  // namespace NullForms
