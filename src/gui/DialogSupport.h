#pragma once
// What the small modal dialogs share: their font, their window frame, their place.

#include <QFont>
#include <QString>

class QLabel;
class QWidget;

// Stands in for "MS Sans Serif": DejaVu Sans, which has every Czech letter, semi-
// condensed, at a height in pixels.
QFont DialogFont(int pixelHeight);

// A title bar without close box or system menu.
constexpr Qt::WindowFlags kDialogWindowFlags =
    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;

// Puts the window, frame and all, in the middle of its screen.
void CentreOnScreen(QWidget* window);

// Sets the cursor of `window` and its children again each time the pointer enters
// one of them. Qt 6.4 on Wayland leaves the pointer as it was when it enters a window
// whose cursor was set before (a blank cursor stays an arrow) and applies a cursor only
// when it changes.
void KeepCursorOnEnter(QWidget* window);

// A label that sizes itself to its text: left and top stay, the height is `height`.
void SetAutoSizeText(QLabel* label, const QString& text, int height = 16);
