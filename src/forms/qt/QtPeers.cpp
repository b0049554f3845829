// The Qt back end of the forms framework: every control a Qt widget, every form a QDialog.

#include <QDialog>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>

#include "forms/Backend.h"
#include "forms/qt/QtForms.h"

namespace {

QString ToQt(const std::string& text) { return QString::fromStdString(text); }

// A title bar without close box or system menu.
constexpr Qt::WindowFlags kNoSystemMenuFlags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;

// Puts the window, frame and all, in the middle of its screen.
void CentreOnScreen(QWidget* window) {
  QScreen* screen = window->screen() != nullptr ? window->screen() : QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  const QRect area = screen->geometry();
  const QSize size = window->frameGeometry().size();
  window->move(area.x() + (area.width() - size.width()) / 2,
               area.y() + (area.height() - size.height()) / 2);
}

class QtControlPeer : public TControlPeer {
 public:
  QtControlPeer(TControl& control, QWidget* widget) : control_(control), widget_(widget) {}
  ~QtControlPeer() override { delete widget_.data(); }

  QWidget* Widget() const { return widget_.data(); }

  void Changed(TProperty what) override {
    QWidget* widget = widget_.data();
    if (widget == nullptr) return;
    switch (what) {
      case TProperty::Bounds: {
        const TRect& r = control_.BoundsRect();
        widget->setGeometry(r.Left, r.Top, r.Width, r.Height);
        break;
      }
      case TProperty::Font:
        widget->setFont(QtFont(control_.Font()));
        break;
      case TProperty::Visible:
        widget->setVisible(control_.Visible());
        break;
      case TProperty::Enabled:
        widget->setEnabled(control_.Enabled());
        break;
      case TProperty::Cursor:
        if (control_.Cursor() == TCursor::crNone) widget->setCursor(Qt::BlankCursor);
        else widget->setCursor(Qt::ArrowCursor);
        break;
      case TProperty::Caption:
      case TProperty::Value:
      case TProperty::Style:
        KindChanged(what);
        break;
    }
  }

  int TextWidth(const std::string& text) const override {
    return widget_ ? widget_->fontMetrics().horizontalAdvance(ToQt(text)) : 0;
  }
  void SetFocus() override {
    if (widget_) widget_->setFocus(Qt::ActiveWindowFocusReason);
  }
  void Repaint() override {
    if (widget_) widget_->repaint();
  }

 protected:
  virtual void KindChanged(TProperty) {}

  TControl& control_;
  QPointer<QWidget> widget_;
};

class QtLabelPeer final : public QtControlPeer {
 public:
  QtLabelPeer(TControl& control, QWidget* parent) : QtControlPeer(control, new QLabel(parent)) {}

 protected:
  void KindChanged(TProperty what) override {
    auto* label = static_cast<QLabel*>(widget_.data());
    auto& control = static_cast<TLabel&>(control_);
    if (what == TProperty::Caption) {
      QString text = ToQt(control.Caption());
      text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
      label->setText(text);
    } else if (what == TProperty::Style) {
      Qt::Alignment alignment = Qt::AlignLeft;
      if (control.Kind() == TControl::TKind::StaticText) {
        const TAlignment horizontal = static_cast<TStaticText&>(control).Alignment();
        if (horizontal == TAlignment::taCenter) alignment = Qt::AlignHCenter;
        if (horizontal == TAlignment::taRightJustify) alignment = Qt::AlignRight;
      }
      alignment |= control.Layout() == TTextLayout::tlCenter ? Qt::AlignVCenter : Qt::AlignTop;
      if (label->alignment() != alignment) label->setAlignment(alignment);
    }
  }
};

class QtButtonPeer final : public QtControlPeer {
 public:
  QtButtonPeer(TControl& control, QWidget* parent) : QtControlPeer(control, new QPushButton(parent)) {
    QObject::connect(static_cast<QPushButton*>(widget_.data()), &QPushButton::clicked,
                     [&control] { static_cast<TButton&>(control).Click(); });
  }

 protected:
  void KindChanged(TProperty what) override {
    auto* button = static_cast<QPushButton*>(widget_.data());
    auto& control = static_cast<TButton&>(control_);
    if (what == TProperty::Caption) button->setText(ToQt(control.Caption()));
    if (what == TProperty::Style) button->setDefault(control.Default());
  }
};

class QtEditPeer final : public QtControlPeer {
 public:
  QtEditPeer(TControl& control, QWidget* parent) : QtControlPeer(control, new QLineEdit(parent)) {
    QObject::connect(static_cast<QLineEdit*>(widget_.data()), &QLineEdit::textChanged,
                     [&control](const QString& text) {
                       static_cast<TEdit&>(control).TextEdited(text.toStdString());
                     });
  }

 protected:
  void KindChanged(TProperty what) override {
    auto* edit = static_cast<QLineEdit*>(widget_.data());
    auto& control = static_cast<TEdit&>(control_);
    if (what == TProperty::Value) {
      const QString text = ToQt(control.Text());
      if (edit->text() != text) edit->setText(text);
    }
    if (what == TProperty::Style) {
      if (control.MaxLength() > 0) edit->setMaxLength(control.MaxLength());
    }
  }
};

class QtPanelPeer final : public QtControlPeer {
 public:
  QtPanelPeer(TControl& control, QWidget* parent) : QtControlPeer(control, new QFrame(parent)) {}

 protected:
  void KindChanged(TProperty what) override {
    if (what != TProperty::Style) return;
    auto* frame = static_cast<QFrame*>(widget_.data());
    switch (static_cast<TPanel&>(control_).BevelOuter()) {
      case TBevelCut::bvNone: frame->setFrameStyle(QFrame::NoFrame); break;
      case TBevelCut::bvLowered: frame->setFrameStyle(QFrame::Panel | QFrame::Sunken); break;
      case TBevelCut::bvRaised: frame->setFrameStyle(QFrame::Panel | QFrame::Raised); break;
    }
  }
};

// The form's dialog: the close and show rules of the framework on a QDialog.
class QtDialog final : public QDialog {
 public:
  explicit QtDialog(TForm& form, QWidget* parent) : QDialog(parent), form_(form) {}

  // Esc presses the cancel button; without one it does nothing. The close box and the
  // window manager's close ask the form, where the form has a close box at all.
  void reject() override {
    for (TControl* control : form_.Controls()) {
      if (control->Kind() == TControl::TKind::Button && static_cast<TButton*>(control)->Cancel()) {
        static_cast<TButton*>(control)->Click();
        return;
      }
    }
    if (!form_.SystemMenu()) return;
    if (form_.OnCloseQuery && !form_.OnCloseQuery()) return;
    if (form_.Modal()) form_.SetModalResult(mrCancel);
    else hide();
  }

 protected:
  void showEvent(QShowEvent* event) override {
    QDialog::showEvent(event);
    // Centred again now that the frame is known.
    if (form_.Position() == TPosition::poScreenCenter) CentreOnScreen(this);
    // Without a window manager a new window gets no keyboard focus unless it asks.
    activateWindow();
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

  QDialog* Dialog() const { return dialog_.data(); }

  void Changed(TProperty what) override {
    QDialog* dialog = dialog_.data();
    if (dialog == nullptr) return;
    switch (what) {
      case TProperty::Bounds:
        if (form_.BorderStyle() == TBorderStyle::bsDialog) dialog->setFixedSize(form_.Width(), form_.Height());
        else dialog->setGeometry(form_.Left(), form_.Top(), form_.Width(), form_.Height());
        break;
      case TProperty::Caption:
        dialog->setWindowTitle(ToQt(form_.Caption()));
        break;
      case TProperty::Font:
        dialog->setFont(QtFont(form_.Font()));
        break;
      case TProperty::Style: {
        const Qt::WindowFlags flags = form_.BorderStyle() == TBorderStyle::bsNone
                                          ? Qt::Dialog | Qt::FramelessWindowHint
                                      : form_.SystemMenu() ? Qt::WindowFlags(Qt::Dialog)
                                                           : kNoSystemMenuFlags;
        if (dialog->windowFlags() != flags) dialog->setWindowFlags(flags);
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
    if (dialog_) dialog_->repaint();
  }

  void ShowModal() override {
    if (!dialog_) return;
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
  QPointer<QDialog> dialog_;
};

}  // namespace

QFont QtFont(const TFont& font) {
  // DejaVu Sans has every Czech letter. It runs about an eighth wider than the dialogs'
  // face, "MS Sans Serif": its semi-condensed width gives the texts their designed widths.
  QFont qfont(QStringLiteral("DejaVu Sans"));
  qfont.setPixelSize(font.Height);
  if (font.Name == "MS Sans Serif") qfont.setStretch(QFont::SemiCondensed);
  if (font.Weight != fwNormal) qfont.setWeight(QFont::Weight(font.Weight));
  return qfont;
}

QWidget* QtWidgetOf(const TControl& control) {
  if (control.Kind() == TControl::TKind::Form)
    return static_cast<QtFormPeer*>(control.Peer())->Dialog();
  return static_cast<QtControlPeer*>(control.Peer())->Widget();
}

void SetQtOwner(TForm& form, QWidget* owner) {
  QWidget* dialog = QtWidgetOf(form);
  if (dialog != nullptr) dialog->setParent(owner, dialog->windowFlags());
}

std::unique_ptr<TFormPeer> CreateFormPeer(TForm& form) {
  QWidget* owner = form.Owner() != nullptr ? QtWidgetOf(*form.Owner()) : nullptr;
  return std::make_unique<QtFormPeer>(form, owner);
}

std::unique_ptr<TControlPeer> CreatePeer(TControl& control) {
  QWidget* parent = QtWidgetOf(*control.Parent());
  switch (control.Kind()) {
    case TControl::TKind::Label:
    case TControl::TKind::StaticText:
      return std::make_unique<QtLabelPeer>(control, parent);
    case TControl::TKind::Button:
      return std::make_unique<QtButtonPeer>(control, parent);
    case TControl::TKind::Edit:
      return std::make_unique<QtEditPeer>(control, parent);
    case TControl::TKind::Panel:
      return std::make_unique<QtPanelPeer>(control, parent);
    default:
      return std::make_unique<QtControlPeer>(control, new QWidget(parent));
  }
}
