// Qt's key events as the framework's virtual-key codes.

#include <QKeyEvent>

#include "forms/qt/QtForms.h"
#include "linux/KeyCommands.h"

namespace {
// A key of no code the forms know: it matches none of their commands.
constexpr int kOtherKey = 0xFF;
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

bool QtIsKeyUp(const QKeyEvent& event) { return IsKeyUp(event); }
