#pragma once
// The saver windows' pointer on Wayland.

class QWidget;

// Sets the cursor of `window` and its children again each time the pointer enters
// one of them. Qt 6.4 on Wayland leaves the pointer as it was when it enters a window
// whose cursor was set before (a blank cursor stays an arrow) and applies a cursor only
// when it changes.
void KeepCursorOnEnter(QWidget* window);
