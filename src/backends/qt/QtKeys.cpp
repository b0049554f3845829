// Qt's key events as the framework's virtual-key codes.

#include <QKeyEvent>

#include "qt/QtForms.h"

namespace {

// A key of no code the forms know: it matches none of their commands.
constexpr int kOtherKey = 0xFF;

// X key codes of the keys that a US layout labels H, A and T: the evdev codes plus 8,
// the key codes of every current X server.
struct KeyPlace {
  quint32 X11KeyCode;
  int Letter;
};
constexpr KeyPlace kCommandKeyPlaces[] = {
    {43, Qt::Key_H},
    {38, Qt::Key_A},
    {28, Qt::Key_T},
};

bool IsLatinLetter(int key) { return key >= Qt::Key_A && key <= Qt::Key_Z; }

// The key code the commands match: Qt's key code, except that a key for which the layout
// gives no Latin letter reads as Qt::Key_H, Qt::Key_A or Qt::Key_T when it sits where a
// US layout has that letter (the native scan code is the X key code, 0 when unknown).
int CommandKey(const QKeyEvent& event) {
  const int key = event.key();
  const quint32 nativeScanCode = event.nativeScanCode();
  if (IsLatinLetter(key) || nativeScanCode == 0) return key;
  for (const KeyPlace& place : kCommandKeyPlaces)
    if (place.X11KeyCode == nativeScanCode) return place.Letter;
  return key;
}

}  // namespace

int QtVirtualKey(const QKeyEvent& event) {
  const int key = CommandKey(event);
  // Qt's codes of letters, digits and the space are the virtual-key codes.
  if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9) ||
      key == Qt::Key_Space)
    return key;
  switch (key) {
    case Qt::Key_Escape:
      return vkEscape;
    case Qt::Key_Shift:
      return vkShift;
    case Qt::Key_Control:
      return vkControl;
    case Qt::Key_Alt:
      return vkMenu;
    default:
      return kOtherKey;
  }
}

bool QtIsKeyUp(const QKeyEvent& event) { return !event.isAutoRepeat(); }
