#pragma once
// How the full-screen window reads its keys: one command for each press and release of
// a key, however long it is held, and H, A and T found by their place on the keyboard
// when the layout gives the key no Latin letter.

#include <QtGlobal>

class QKeyEvent;

// Asks the X server to report a held key as repeated presses with one release when it
// comes up (XKB's detectable auto-repeat, a flag of this program's connection). Without
// it the server sends a release and a press for every repeat, and Qt does not mark all
// of those releases as auto-repeat. False off X11 or when the server refuses.
bool EnableDetectableAutoRepeat();

// Whether a key release is the end of a physical key press, not a held key's repeat.
bool IsKeyUp(const QKeyEvent& event);

// The key code the commands match: Qt's key code, except that a key for which the layout
// gives no Latin letter reads as Qt::Key_H, Qt::Key_A or Qt::Key_T when it sits where a
// US layout has that letter. `nativeScanCode` is the X key code (0 when unknown).
int CommandKey(int key, quint32 nativeScanCode);
int CommandKey(const QKeyEvent& event);
