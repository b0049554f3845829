// The Qt back end's form: a QDialog that shows the form and reports what the user asks of
// it (Esc, Return, the close box) to the framework's rules.

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QRadioButton>
#include <QScreen>
#include <QShowEvent>
#include <QWindow>

#include "forms/Backend.h"
#include "qt/QtDialogsInWindow.h"
#include "qt/QtForms.h"

namespace {

// A title bar without close box or system menu.
constexpr Qt::WindowFlags kNoSystemMenuFlags =
    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
// A title bar with a close box and system menu, and a size that does not change.
constexpr Qt::WindowFlags kSystemMenuFlags = kNoSystemMenuFlags | Qt::WindowSystemMenuHint |
                                             Qt::WindowCloseButtonHint |
                                             Qt::MSWindowsFixedSizeDialogHint;

// Puts the window, frame and all, in the middle of its screen.
void CentreOnScreen(QWidget* window) {
  QScreen* screen =
      window->screen() != nullptr ? window->screen() : QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  const QRect area = screen->geometry();
  const QSize size = window->frameGeometry().size();
  window->move(area.x() + (area.width() - size.width()) / 2,
               area.y() + (area.height() - size.height()) / 2);
}

// The form's dialog: the close and show rules of the framework on a QDialog.
class QtDialog final : public QDialog {
 public:
  explicit QtDialog(TForm& form, QWidget* parent) : QDialog(parent), form_(form) {
    setMouseTracking(true);  // OnMouseMove without a button held
  }

  // Told before every repaint the form asks for; null for none.
  QtWindowPainter* windowPainter = nullptr;
  void BeforeRepaint() const {
    if (windowPainter != nullptr) windowPainter->BeforeRepaint();
  }

  // None while another painter draws the whole window (QtWindowPainter).
  QPaintEngine* paintEngine() const override {
    return testAttribute(Qt::WA_PaintOnScreen) ? nullptr : QDialog::paintEngine();
  }

  // Esc and the close box as the form's rules say (QDialog's closeEvent calls this for a
  // dialog); a modal showing ends through done().
  void reject() override { form_.EscapePressed(); }

 protected:
  // Return and Esc reach the dialog where the control with the focus does not take them
  // (a focused push button presses itself on Return, as the system's buttons do).
  void keyPressEvent(QKeyEvent* event) override {
    const bool plain = event->modifiers() == Qt::NoModifier ||
                       (event->modifiers() == Qt::KeypadModifier && event->key() == Qt::Key_Enter);
    if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
      form_.ReturnPressed();
      return;
    }
    if (plain && event->key() == Qt::Key_Escape) {
      form_.EscapePressed();
      return;
    }
    QDialog::keyPressEvent(event);
  }
  void closeEvent(QCloseEvent* event) override {
    const bool closes = form_.CloseRequested();
    // Accepted when the window leaves the screen, so that Qt counts it as closed.
    event->setAccepted(closes || !isVisible());
  }
  void paintEvent(QPaintEvent* event) override {
    if (testAttribute(Qt::WA_PaintOnScreen)) return;  // another painter draws it all
    if (!form_.OnPaint) {
      QDialog::paintEvent(event);
      return;
    }
    QPainter painter(this);  // the background is already painted
    QtCanvas canvas(painter);
    form_.OnPaint(canvas);
  }
  void mousePressEvent(QMouseEvent* event) override {
    if (!form_.OnMouseDown) return QDialog::mousePressEvent(event);
    const QPoint at = event->position().toPoint();
    form_.OnMouseDown(QtMouseButton(event->button()),
                      QtShiftState(event->modifiers(), event->buttons()), at.x(), at.y());
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (!form_.OnMouseUp) return QDialog::mouseReleaseEvent(event);
    const QPoint at = event->position().toPoint();
    form_.OnMouseUp(QtMouseButton(event->button()),
                    QtShiftState(event->modifiers(), event->buttons()), at.x(), at.y());
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    if (!form_.OnMouseMove) return QDialog::mouseMoveEvent(event);
    const QPoint at = event->position().toPoint();
    form_.OnMouseMove(QtShiftState(event->modifiers(), event->buttons()), at.x(), at.y());
  }
  void keyReleaseEvent(QKeyEvent* event) override {
    if (!form_.OnKeyUp) return QDialog::keyReleaseEvent(event);
    if (!QtIsKeyUp(*event)) return;  // a held key is released once, when it comes up
    form_.OnKeyUp(QtVirtualKey(*event), QtShiftState(event->modifiers(), Qt::NoButton));
  }

  void showEvent(QShowEvent* event) override {
    QDialog::showEvent(event);
    // Centred again now that the frame is known.
    if (form_.Position() == TPosition::poScreenCenter) CentreOnScreen(this);
    // Without a window manager a new window gets no keyboard focus unless it asks (a
    // window that takes no input does not).
    if (!windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus)) activateWindow();
    if (form_.ActiveControl != nullptr) form_.ActiveControl->SetFocus();
    if (form_.OnShow) form_.OnShow();
  }

 private:
  TForm& form_;
};

class QtFormPeer final : public TFormPeer {
 public:
  QtFormPeer(TForm& form, QWidget* parent) : form_(form), dialog_(new QtDialog(form, parent)) {}
  ~QtFormPeer() override { delete dialog_.data(); }

  QtDialog* Dialog() const { return dialog_.data(); }

  void Changed(TProperty what) override {
    QDialog* dialog = dialog_.data();
    if (dialog == nullptr) return;
    switch (what) {
      case TProperty::Bounds:
        if (form_.BorderStyle() == TBorderStyle::bsDialog)
          dialog->setFixedSize(form_.Width(), form_.Height());
        else dialog->setGeometry(form_.Left(), form_.Top(), form_.Width(), form_.Height());
        break;
      case TProperty::Caption:
        dialog->setWindowTitle(ToQt(form_.Caption()));
        break;
      case TProperty::Font:
        dialog->setFont(QtFont(form_.Font()));
        ApplyFontColour(dialog, form_.Font());
        break;
      case TProperty::Style: {
        const Qt::WindowFlags flags = form_.BorderStyle() == TBorderStyle::bsNone
                                          ? Qt::Window | Qt::FramelessWindowHint
                                      : form_.SystemMenu() ? kSystemMenuFlags
                                                           : kNoSystemMenuFlags;
        if (dialog->windowFlags() != flags) dialog->setWindowFlags(flags);
        ApplyTabOrder();
        TakeOwnerWindow();
        break;
      }
      case TProperty::Cursor:
        dialog->setCursor(form_.Cursor() == TCursor::crNone ? Qt::BlankCursor : Qt::ArrowCursor);
        break;
      case TProperty::Color: {
        QPalette palette = dialog->palette();
        palette.setColor(QPalette::Window, form_.Color() == clBtnFace
                                               ? QApplication::palette().color(QPalette::Window)
                                               : QtColour(form_.Color()));
        dialog->setPalette(palette);
        dialog->setAutoFillBackground(true);
        break;
      }
      default:
        break;
    }
  }
  int TextWidth(const std::string& text) const override {
    return dialog_ ? dialog_->fontMetrics().horizontalAdvance(ToQt(text)) : 0;
  }
  void SetFocus() override {
    if (dialog_) dialog_->activateWindow();
  }
  void Repaint() override {
    if (!dialog_) return;
    dialog_->BeforeRepaint();
    dialog_->repaint();
  }
  void RepaintRect(const TRect& area) override {
    if (!dialog_) return;
    dialog_->BeforeRepaint();
    dialog_->repaint(QtRect(area));
  }
  void Invalidate() override {
    if (!dialog_) return;
    dialog_->BeforeRepaint();
    dialog_->update();
  }
  std::intptr_t Handle() const override {
    return dialog_ ? static_cast<std::intptr_t>(dialog_->winId()) : 0;
  }

  void ApplyTabOrder() {
    std::vector<QWidget*> order;
    for (TControl* control : form_.TabOrder()) {
      QWidget* widget = QtWidgetOf(*control);
      if (widget == nullptr) continue;
      if (control->Kind() == TControl::TKind::RadioGroup) {
        const auto& group = static_cast<const TRadioGroup&>(*control);
        const int count = static_cast<int>(group.Items().size());
        for (int i = 0; i < count; ++i) order.push_back(QtRadioButtonOf(group, i));
      } else {
        order.push_back(widget);
      }
    }
    for (std::size_t i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
  }

  // The owner is another program's window: this one stays above it and blocks it.
  void TakeOwnerWindow() {
    if (form_.OwnerWindow() == 0 || ownerWindow_ != nullptr) return;
    ownerWindow_.reset(
        QWindow::fromWinId(static_cast<WId>(static_cast<std::uint32_t>(form_.OwnerWindow()))));
    if (!ownerWindow_) return;
    dialog_->winId();
    dialog_->windowHandle()->setTransientParent(ownerWindow_.get());
    dialog_->setWindowModality(Qt::WindowModal);
  }

  void ShowModal() override {
    if (!dialog_) return;
    QWidget* owner = dialog_->parentWidget();
    if (DrawsDialogInside(owner)) {
      ExecInside(*dialog_, *owner);
      return;
    }
    if (form_.Position() == TPosition::poScreenCenter) CentreOnScreen(dialog_.data());
    dialog_->exec();
  }
  void EndModal() override {
    if (dialog_) dialog_->done(form_.ModalResult());
  }
  void Show() override {
    if (dialog_) dialog_->show();
  }
  void Hide() override {
    if (dialog_) dialog_->hide();
  }
  void Close() override {
    if (dialog_) dialog_->close();
  }

 private:
  TForm& form_;
  QPointer<QtDialog> dialog_;
  std::unique_ptr<QWindow> ownerWindow_;
};

}  // namespace

QWidget* QtWidgetOf(const TControl& control) {
  if (control.Kind() == TControl::TKind::Form)
    return static_cast<QtFormPeer*>(control.Peer())->Dialog();
  return QtControlWidget(control);
}

void SetQtOwner(TForm& form, QWidget* owner) {
  QWidget* dialog = QtWidgetOf(form);
  if (dialog != nullptr) dialog->setParent(owner, dialog->windowFlags());
}

void SetQtWindowPainter(TForm& form, QtWindowPainter* painter) {
  if (QtDialog* dialog = static_cast<QtFormPeer&>(form.FormPeer()).Dialog())
    dialog->windowPainter = painter;
}

std::unique_ptr<TFormPeer> CreateFormPeer(TForm& form) {
  QWidget* owner = form.Owner() != nullptr ? QtWidgetOf(*form.Owner()) : nullptr;
  return std::make_unique<QtFormPeer>(form, owner);
}
