#include "gui/DialogSupport.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QWidget>

QFont DialogFont(int pixelHeight) {
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(pixelHeight);
  // DejaVu Sans runs about an eighth wider than the face the dialogs were laid out
  // for; its semi-condensed width gives the texts their designed widths.
  font.setStretch(QFont::SemiCondensed);
  return font;
}

void CentreOnScreen(QWidget* window) {
  QScreen* screen = window->screen() != nullptr ? window->screen() : QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  const QRect area = screen->geometry();
  const QSize size = window->frameGeometry().size();
  window->move(area.x() + (area.width() - size.width()) / 2,
               area.y() + (area.height() - size.height()) / 2);
}

void SetAutoSizeText(QLabel* label, const QString& text, int height) {
  label->setText(text);
  label->setGeometry(label->x(), label->y(), label->fontMetrics().horizontalAdvance(text),
                     height);
}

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
