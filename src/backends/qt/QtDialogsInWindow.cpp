#include "qt/QtDialogsInWindow.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>

namespace {

// Covers the owner's window: clicks and keys that reach it go no further (the game
// under it must not move a tile or take a key typed into the dialog); it paints the
// dialog's frame and title bar, the parts a window would get from the compositor.
class DialogShield final : public QWidget {
 public:
  explicit DialogShield(QWidget& window) : QWidget(&window) {
    setGeometry(window.rect());
    setCursor(Qt::ArrowCursor);
    setFocusPolicy(Qt::NoFocus);
  }

  void Hold(QDialog& dialog) {
    dialog_ = &dialog;
    const int barHeight = TitleHeight();
    const QSize size = dialog.size();
    dialog.move((width() - size.width()) / 2, (height() - size.height() + barHeight) / 2);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (!dialog_) return;
    QPainter painter(this);
    const QRect inner = dialog_->geometry();
    const QRect bar(inner.left() - 1, inner.top() - TitleHeight(), inner.width() + 2, TitleHeight());
    painter.fillRect(bar, palette().color(QPalette::Highlight));
    painter.setPen(palette().color(QPalette::HighlightedText));
    painter.drawText(bar.adjusted(6, 0, -6, 0), Qt::AlignVCenter | Qt::AlignLeft, dialog_->windowTitle());
    painter.setPen(palette().color(QPalette::Shadow));
    painter.drawRect(inner.adjusted(-1, -TitleHeight(), 0, 0));
  }
  void mousePressEvent(QMouseEvent* event) override { event->accept(); }
  void mouseReleaseEvent(QMouseEvent* event) override { event->accept(); }
  void mouseDoubleClickEvent(QMouseEvent* event) override { event->accept(); }
  void mouseMoveEvent(QMouseEvent* event) override { event->accept(); }
  void wheelEvent(QWheelEvent* event) override { event->accept(); }
  void keyPressEvent(QKeyEvent* event) override { event->accept(); }
  void keyReleaseEvent(QKeyEvent* event) override { event->accept(); }

 private:
  int TitleHeight() const { return fontMetrics().height() + 8; }

  QPointer<QDialog> dialog_;
};

}  // namespace

bool DrawsDialogInside(const QWidget* owner) {
  return owner != nullptr && QGuiApplication::platformName() == QLatin1String("wayland") &&
         owner->window()->isFullScreen();
}

int ExecInside(QDialog& dialog, QWidget& owner) {
  QWidget* window = owner.window();
  // The keys go back where they went before: the dialog's controls take the focus.
  const QPointer<QWidget> focused = window->focusWidget();
  DialogShield shield(*window);
  QWidget* const parent = dialog.parentWidget();
  const Qt::WindowFlags flags = dialog.windowFlags();
  const bool filled = dialog.autoFillBackground();
  dialog.setParent(&shield, Qt::Widget);
  dialog.setAutoFillBackground(true);  // a window's background, which a child lacks
  shield.Hold(dialog);
  shield.show();
  shield.raise();
  // Shown here, before exec() shows it, so that the keys go into it: a dialog that is
  // a child widget does not take the focus itself, and the window it lies in would get
  // Esc and Return instead.
  dialog.show();
  if (!dialog.isAncestorOf(QApplication::focusWidget())) {
    QWidget* target = &dialog;
    for (QPushButton* button : dialog.findChildren<QPushButton*>())
      if (button->isDefault() && button->isVisible()) target = button;
    target->setFocus();
  }
  const int result = dialog.exec();
  dialog.setParent(parent, flags);
  dialog.setAutoFillBackground(filled);
  if (focused) focused->setFocus();
  else window->setFocus();
  return result;
}
