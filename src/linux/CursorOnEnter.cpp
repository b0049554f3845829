#include "linux/CursorOnEnter.h"

#include <QCursor>
#include <QEvent>
#include <QWidget>

namespace {

class CursorOnEnter final : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Enter) {
      auto* widget = static_cast<QWidget*>(watched);
      // Qt passes a cursor on only when its shape changes: another one first, then the
      // window's own, both sent before the compositor draws the next frame.
      const QCursor cursor = widget->cursor();
      widget->setCursor(cursor.shape() == Qt::ArrowCursor ? Qt::BlankCursor : Qt::ArrowCursor);
      widget->setCursor(cursor);
    }
    return false;
  }
};

}  // namespace

void KeepCursorOnEnter(QWidget* window) {
  auto* filter = new CursorOnEnter(window);
  window->installEventFilter(filter);
  for (QWidget* child : window->findChildren<QWidget*>()) child->installEventFilter(filter);
}
