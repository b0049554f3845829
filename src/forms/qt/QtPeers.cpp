// The Qt back end of the forms framework: every control a Qt widget, every form a QDialog.

#include <QApplication>
#include <QCloseEvent>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyleOptionButton>
#include <QStyleOptionFocusRect>
#include <QStylePainter>
#include <QWindow>

#include <algorithm>

#include "forms/Backend.h"
#include "forms/Dialogs.h"
#include "forms/Grids.h"
#include "forms/qt/QtDialogsInWindow.h"
#include "forms/qt/QtDrawGrid.h"
#include "forms/qt/QtForms.h"

namespace {

QString ToQt(const std::string& text) { return QString::fromStdString(text); }

// A title bar without close box or system menu.
constexpr Qt::WindowFlags kNoSystemMenuFlags =
    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
// A title bar with a close box and system menu, and a size that does not change.
constexpr Qt::WindowFlags kSystemMenuFlags = kNoSystemMenuFlags | Qt::WindowSystemMenuHint |
                                             Qt::WindowCloseButtonHint |
                                             Qt::MSWindowsFixedSizeDialogHint;

// A font colour other than the system's text colour goes into the palette.
void ApplyFontColour(QWidget* widget, const TFont& font) {
  if (font.Color == clWindowText) return;
  QPalette palette = widget->palette();
  // The colour holds red in its lowest byte, then green, then blue: 0x0000FF becomes QColor(255,
  // 0, 0), pure red.
  palette.setColor(QPalette::WindowText,
                   QColor(font.Color & 0xFF, (font.Color >> 8) & 0xFF, (font.Color >> 16) & 0xFF));
  widget->setPalette(palette);
}

// Puts the window, frame and all, in the middle of its screen.
void CentreOnScreen(QWidget* window) {
  QScreen* screen =
      window->screen() != nullptr ? window->screen() : QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  const QRect area = screen->geometry();
  // The frame's size is used, title bar included, since move() places the frame's corner. On a
  // screen 1920 pixels wide a frame of 420 lands at x = (1920 - 420) / 2 = 750.
  const QSize size = window->frameGeometry().size();
  window->move(area.x() + (area.width() - size.width()) / 2,
               area.y() + (area.height() - size.height()) / 2);
}

// Ties one framework control to one Qt widget. Changes made in the program come in through
// Changed, which reads the new value from the control; what the user does goes out through signals
// that the derived classes connect to the control's methods. The control is held by reference and
// must outlive the peer.
class QtControlPeer : public TControlPeer {
 public:
  QtControlPeer(TControl& control, QWidget* widget) : control_(control), widget_(widget) {}
  // The widget may be gone already, since Qt deletes children with their parent; the QPointer is
  // null then and the delete does nothing, so nothing is freed twice.
  ~QtControlPeer() override { delete widget_.data(); }

  QWidget* Widget() const { return widget_.data(); }

  void Changed(TProperty what) override {
    QWidget* widget = widget_.data();
    // KindChanged is reached past this test alone, so the overrides may cast widget_ and use it
    // without a test of their own.
    if (widget == nullptr) return;
    switch (what) {
      case TProperty::Bounds: {
        const TRect& r = control_.BoundsRect();
        widget->setGeometry(r.Left, r.Top, r.Width, r.Height);
        break;
      }
      case TProperty::Font:
        widget->setFont(QtFont(control_.Font()));
        ApplyFontColour(widget, control_.Font());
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
      case TProperty::Color:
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
    // repaint() paints before it returns, while the update() in Invalidate just queues a paint
    // event that Qt may merge with others.
    if (widget_) widget_->repaint();
  }
  void RepaintRect(const TRect& area) override {
    if (widget_) widget_->repaint(QtRect(area));
  }
  void Invalidate() override {
    if (widget_) widget_->update();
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
      // A carriage return in a caption stands for a line break, and QLabel breaks lines at a
      // newline. Captions need the bare character: a pair of both would turn into two breaks.
      text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
      label->setText(text);
    } else if (what == TProperty::Style) {
      const Qt::Alignment alignment =
          Qt::AlignLeft |
          (control.Layout() == TTextLayout::tlCenter ? Qt::AlignVCenter : Qt::AlignTop);
      if (label->alignment() != alignment) label->setAlignment(alignment);
    }
  }
};

class QtButtonPeer final : public QtControlPeer {
 public:
  QtButtonPeer(TControl& control, QWidget* parent)
      : QtControlPeer(control, new QPushButton(parent)) {
    // clicked comes from the mouse, the keyboard and Enter on the default button alike, so they
    // all end in TButton::Click. The lambda refers to the control without owning it, and the
    // connection ends with the button, which the peer deletes.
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
      // setText would move the cursor to the end and drop the undo history, so a text the edit
      // already shows is left alone; otherwise a Value change reported while the user types in the
      // middle would throw the cursor out of place.
      if (edit->text() != text) edit->setText(text);
    }
    if (what == TProperty::Style) {
      // A limit of 0 or less is not passed on, since QLineEdit would take 0 as room for no text at
      // all.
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
      case TBevelCut::bvNone:
        frame->setFrameStyle(QFrame::NoFrame);
        break;
      case TBevelCut::bvLowered:
        frame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        break;
      case TBevelCut::bvRaised:
        frame->setFrameStyle(QFrame::Panel | QFrame::Raised);
        break;
    }
  }
};

// A check box with its text at the left edge, where the other captions start, and the
// box at the right edge. (Qt's right-to-left check box would push the text right,
// against the box.)
class QtLeftTextCheckBox final : public QCheckBox {
 public:
  explicit QtLeftTextCheckBox(QWidget* parent) : QCheckBox(parent) {}
  bool textLeft = false;

 protected:
  void paintEvent(QPaintEvent* event) override {
    // With the text on the right Qt's own painting does; otherwise the box and the label are drawn
    // as two separate style elements, each with its own rectangle, because the style's combined
    // check box would place the indicator itself.
    if (!textLeft) {
      QCheckBox::paintEvent(event);
      return;
    }
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QRect box = BoxRect(option);

    QStyleOptionButton indicator = option;
    indicator.rect = box;
    painter.drawPrimitive(QStyle::PE_IndicatorCheckBox, indicator);

    QStyleOptionButton label = option;
    // The label ends one spacing before the box: at width 200 with a 16 pixel box and a spacing of
    // 6 it is 200 - 16 - 6 = 178 wide. The lower bound of 0 covers a control narrower than its
    // box.
    label.rect = QRect(0, 0, std::max(0, box.left() - Spacing(option)), height());
    painter.drawControl(QStyle::CE_CheckBoxLabel, label);
    if (option.state & QStyle::State_HasFocus) {
      QStyleOptionFocusRect focus;
      focus.initFrom(this);
      focus.rect = label.rect.intersected(
          QRect(0, 0, fontMetrics().horizontalAdvance(text()) + 2, height()));
      painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
  }

  // The whole control takes the click, text and box alike.
  bool hitButton(const QPoint& pos) const override {
    // The style's hit area follows its usual layout with the box beside the text on the left, so
    // it would not match what paintEvent draws here.
    return textLeft ? rect().contains(pos) : QCheckBox::hitButton(pos);
  }

 private:
  QRect BoxRect(const QStyleOptionButton& option) const {
    const int w = style()->pixelMetric(QStyle::PM_IndicatorWidth, &option, this);
    const int h = style()->pixelMetric(QStyle::PM_IndicatorHeight, &option, this);
    return QRect(width() - w, (height() - h) / 2, w, h);
  }
  int Spacing(const QStyleOptionButton& option) const {
    return style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, &option, this);
  }
};

class QtCheckBoxPeer final : public QtControlPeer {
 public:
  QtCheckBoxPeer(TControl& control, QWidget* parent)
      : QtControlPeer(control, new QtLeftTextCheckBox(parent)) {
    // toggled fires on setChecked too, but just when the state really changes, so a Value change
    // sent back by the control finds the box already set and ends there.
    QObject::connect(
        static_cast<QCheckBox*>(widget_.data()), &QCheckBox::toggled,
        [&control](bool checked) { static_cast<TCheckBox&>(control).Toggled(checked); });
  }

 protected:
  void KindChanged(TProperty what) override {
    auto* box = static_cast<QtLeftTextCheckBox*>(widget_.data());
    auto& control = static_cast<TCheckBox&>(control_);
    if (what == TProperty::Caption) box->setText(ToQt(control.Caption()));
    if (what == TProperty::Value) box->setChecked(control.Checked());
    if (what == TProperty::Style) {
      box->textLeft = control.Alignment() == TAlignment::taLeftJustify;
      box->update();
    }
  }
};

// A group box with one column of radio buttons per item column; the buttons share the
// box below the caption line in equal cells, filled column by column.
class QtRadioGroup final : public QGroupBox {
 public:
  QtRadioGroup(TRadioGroup& control, QWidget* parent)
      : QGroupBox(parent), control_(control), group_(new QButtonGroup(this)) {
    // Moving the choice reports two toggles, one button going off and another coming on, and just
    // the latter carries the new index. Going from item 0 to item 2 gives (0, false) and (2,
    // true), so SetItemIndex(2) is called once.
    connect(group_, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
      if (checked) control_.SetItemIndex(id);
    });
  }

  QRadioButton* Item(int index) const { return static_cast<QRadioButton*>(group_->button(index)); }

  void SetItems(const std::vector<std::string>& items) {
    // Deleting a button takes it out of the group, so the loop must run over the list that
    // buttons() returns, which is a copy. The new ids count from 0 and equal the item indexes, on
    // which Item, ShowItemIndex and the toggle handler rely.
    for (QAbstractButton* button : group_->buttons()) delete button;
    for (int i = 0; i < static_cast<int>(items.size()); ++i) {
      auto* button = new QRadioButton(ToQt(items[i]), this);
      group_->addButton(button, i);
      // A child created after its parent was shown stays hidden until it is shown itself; before
      // that, showing the group shows its buttons.
      if (isVisible()) button->show();
    }
    ArrangeButtons();
  }
  void ShowItemIndex(int index) {
    if (QAbstractButton* button = group_->button(index)) button->setChecked(true);
  }

  void ArrangeButtons() {
    const int count = static_cast<int>(group_->buttons().size());
    if (count == 0) return;
    const int columns = control_.Columns();
    // Rounded up, so the last column may be shorter: 5 items in 2 columns give (5 + 2 - 1) / 2 = 3
    // per column, items 0 to 2 in the first and 3 and 4 in the second. Columns must be at least 1,
    // being a divisor here and below.
    const int perColumn = (count + columns - 1) / columns;
    const int textHeight = QFontMetrics(font()).height();
    const int buttonWidth = (width() - 10) / columns;
    const int space = height() - textHeight - 5;
    const int buttonHeight = space / perColumn;
    // The rows share the space evenly and half the remainder goes above them: with a height of 100
    // and a text height of 15 the space is 80, 3 rows get 26 pixels each, 2 remain and the first
    // row starts at 15 + 1 + 1 = 17.
    const int topMargin = textHeight + 1 + (space % perColumn) / 2;
    for (int i = 0; i < count; ++i) {
      Item(i)->setGeometry((i / perColumn) * buttonWidth + 8,
                           (i % perColumn) * buttonHeight + topMargin, buttonWidth, buttonHeight);
    }
  }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QGroupBox::resizeEvent(event);
    ArrangeButtons();
  }

 private:
  TRadioGroup& control_;
  QButtonGroup* group_;
};

class QtRadioGroupPeer final : public QtControlPeer {
 public:
  QtRadioGroupPeer(TControl& control, QWidget* parent)
      : QtControlPeer(control, new QtRadioGroup(static_cast<TRadioGroup&>(control), parent)) {}

 protected:
  void KindChanged(TProperty what) override {
    auto* group = static_cast<QtRadioGroup*>(widget_.data());
    auto& control = static_cast<TRadioGroup&>(control_);
    if (what == TProperty::Caption) group->setTitle(ToQt(control.Caption()));
    if (what == TProperty::Style) group->SetItems(control.Items());
    if (what == TProperty::Value) group->ShowItemIndex(control.ItemIndex());
  }
};

class QtTrackBarPeer final : public QtControlPeer {
 public:
  QtTrackBarPeer(TControl& control, QWidget* parent)
      : QtControlPeer(control, new QSlider(Qt::Horizontal, parent)) {
    auto* slider = static_cast<QSlider*>(widget_.data());
    slider->setTickPosition(QSlider::TicksBelow);
    // The slider hands on the values the user drags or steps to; KindChanged blocks this signal
    // while it writes, so the program's own changes do not come back as user input.
    QObject::connect(slider, &QSlider::valueChanged, [&control](int value) {
      static_cast<TTrackBar&>(control).SetPosition(value);
    });
  }

 protected:
  void KindChanged(TProperty what) override {
    auto* slider = static_cast<QSlider*>(widget_.data());
    auto& control = static_cast<TTrackBar&>(control_);
    if (what == TProperty::Style) {
      const QSignalBlocker quiet(slider);  // the control clamps and reports its own position
      slider->setRange(control.Min(), control.Max());
      slider->setSingleStep(control.LineSize());
      slider->setPageStep(control.PageSize());
      slider->setTickInterval(control.Frequency());
    }
    if (what == TProperty::Value) {
      const QSignalBlocker quiet(slider);
      slider->setValue(control.Position());
    }
  }
};

// A static text: the design's faces at their pixel heights, uncondensed (the texts size
// themselves or have room to spare), and no mouse handling of its own: a click on it
// is taken silently, not passed to the window behind.
class QtStaticTextPeer final : public QtControlPeer {
 public:
  QtStaticTextPeer(TControl& control, QWidget* parent)
      : QtControlPeer(control, new QLabel(parent)) {
    widget_->setAttribute(Qt::WA_NoMousePropagation);
    widget_->setFocusPolicy(Qt::NoFocus);
    static_cast<QLabel*>(widget_.data())->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  }

  void Changed(TProperty what) override {
    // Fonts take their own path because QtFont would condense the face. Stretch and weight are set
    // explicitly, since a widget takes whatever its font leaves unset from its parent, here a form
    // that may use the condensed width. The other properties go to the base class.
    if (what == TProperty::Font && widget_) {
      const TFont& wanted = control_.Font();
      QFont font(QStringLiteral("DejaVu Sans"));
      font.setPixelSize(wanted.Height);
      font.setWeight(QFont::Weight(wanted.Weight));
      font.setStretch(QFont::AnyStretch);  // not the form's condensed face
      widget_->setFont(font);
      ApplyFontColour(widget_.data(), control_.Font());
      return;
    }
    QtControlPeer::Changed(what);
  }
  // The size QLabel asks for: what adjustSize() would give it.
  TSize CaptionExtent() const override {
    if (!widget_) return {};
    // The size hint depends on the font and the text set so far, so both must have reached the
    // label before the extent is asked for.
    const QSize size = widget_->sizeHint();
    return {size.width(), size.height()};
  }

 protected:
  void KindChanged(TProperty what) override {
    auto* label = static_cast<QLabel*>(widget_.data());
    auto& control = static_cast<TStaticText&>(control_);
    if (what == TProperty::Caption) {
      QString text = ToQt(control.Caption());
      text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
      label->setText(text);
    } else if (what == TProperty::Style) {
      Qt::Alignment horizontal = Qt::AlignLeft;
      if (control.Alignment() == TAlignment::taRightJustify) horizontal = Qt::AlignRight;
      if (control.Alignment() == TAlignment::taCenter) horizontal = Qt::AlignHCenter;
      label->setAlignment(horizontal | Qt::AlignTop);
    }
  }
};

// The picture at the top-left, unscaled; the mouse over it is taken silently.
class QtImagePeer final : public QtControlPeer {
 public:
  QtImagePeer(TControl& control, QWidget* parent) : QtControlPeer(control, new QLabel(parent)) {
    auto* label = static_cast<QLabel*>(widget_.data());
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setAttribute(Qt::WA_NoMousePropagation);
    label->setFocusPolicy(Qt::NoFocus);
  }

 protected:
  void KindChanged(TProperty what) override {
    if (what != TProperty::Value) return;
    static_cast<QLabel*>(widget_.data())
        ->setPixmap(QtPixmapOf(static_cast<TImage&>(control_).Picture().Bitmap));
  }
};

// The grid's widget paints from the grid's own geometry; a change of it repaints.
class QtDrawGridPeer final : public QtControlPeer {
 public:
  QtDrawGridPeer(TControl& control, QWidget* parent)
      : QtControlPeer(control, new QtDrawGrid(static_cast<TDrawGrid&>(control), parent)) {}

  void RepaintRect(const TRect& area) override {
    if (auto* grid = static_cast<QtDrawGrid*>(widget_.data())) grid->RepaintNow(QtRect(area));
  }

 protected:
  void KindChanged(TProperty what) override {
    if (what == TProperty::Style && widget_) widget_->update();
  }
};

// The form's dialog: the close and show rules of the framework on a QDialog.
class QtDialog final : public QDialog {
 public:
  explicit QtDialog(TForm& form, QWidget* parent) : QDialog(parent), form_(form) {
    setMouseTracking(true);  // OnMouseMove without a button held
  }

  // Runs before every repaint the form asks for: what a Linux extra drawing the window
  // itself needs to know (XcbBlackWindow).
  std::function<void()> beforeRepaint;

  // None while the window shows only what the X server paints (XcbBlackWindow).
  QPaintEngine* paintEngine() const override {
    return testAttribute(Qt::WA_PaintOnScreen) ? nullptr : QDialog::paintEngine();
  }

  // Esc presses the cancel button; without one it does nothing. The close box and the
  // window manager's close ask the form, where the form has a close box at all.
  void reject() override {
    // QDialog sends Esc here, and its closeEvent calls this too. The first button marked as cancel
    // gets the click and decides what happens, ahead of the SystemMenu and OnCloseQuery tests,
    // which are then skipped.
    for (TControl* control : form_.Controls()) {
      if (control->Kind() == TControl::TKind::Button && static_cast<TButton*>(control)->Cancel()) {
        static_cast<TButton*>(control)->Click();
        return;
      }
    }
    if (!form_.SystemMenu()) return;
    if (form_.OnCloseQuery && !form_.OnCloseQuery()) return;
    // A modal form ends through its result, and EndModal then calls done; a form shown with Show
    // has nothing waiting for a result and is finished directly.
    if (form_.Modal()) form_.SetModalResult(mrCancel);
    else done(mrCancel);
  }

  void done(int result) override {
    // OnClose runs while the dialog is still visible and before exec() returns. Both reject and
    // EndModal come through here, so a framed form reports its closing from this one place.
    if (form_.OnClose) form_.OnClose();
    QDialog::done(result);
  }

 protected:
  // A window without a frame closes as OnCloseQuery says; a dialog as its buttons do.
  void closeEvent(QCloseEvent* event) override {
    // QDialog::closeEvent calls reject, with its cancel button and close box rules. A frameless
    // form skips that and asks OnCloseQuery directly; OnClose is called here because done does not
    // run on this path.
    if (form_.BorderStyle() != TBorderStyle::bsNone) {
      QDialog::closeEvent(event);
      return;
    }
    if (form_.OnCloseQuery && !form_.OnCloseQuery()) {
      event->ignore();
      return;
    }
    if (form_.OnClose) form_.OnClose();
    event->accept();
  }
  void paintEvent(QPaintEvent* event) override {
    if (testAttribute(Qt::WA_PaintOnScreen)) return;  // black from the X window's background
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
    // The focus is set after activation is asked for and before OnShow, so a handler there may
    // still move it elsewhere.
    if (form_.ActiveControl != nullptr) form_.ActiveControl->SetFocus();
    if (form_.OnShow) form_.OnShow();
  }

 private:
  TForm& form_;
};

// The form's counterpart of QtControlPeer, with a QtDialog as its widget. It is no QtControlPeer
// itself, so QtWidgetOf must look at the kind before casting. The dialog may be a child of its
// owner's dialog and be deleted with it; hence the QPointer and the null tests.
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
        // A dialog has a fixed size and its position is left to the centring or the window
        // manager; other border styles take the full rectangle, position included.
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
        // setWindowFlags hides the window and sets it up anew, so it runs just when the flags
        // really differ; a Style change on a visible form with the same flags leaves it on screen.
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
        // clBtnFace stands for the desktop's own window colour, so it is looked up in the
        // application's palette instead of being converted to a fixed colour.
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
    if (dialog_->beforeRepaint) dialog_->beforeRepaint();
    dialog_->repaint();
  }
  void RepaintRect(const TRect& area) override {
    if (!dialog_) return;
    if (dialog_->beforeRepaint) dialog_->beforeRepaint();
    dialog_->repaint(QtRect(area));
  }
  void Invalidate() override {
    if (!dialog_) return;
    if (dialog_->beforeRepaint) dialog_->beforeRepaint();
    dialog_->update();
  }
  std::intptr_t Handle() const override {
    // winId() creates the native window if the dialog has none yet, so the handle can be asked for
    // before the first showing.
    return dialog_ ? static_cast<std::intptr_t>(dialog_->winId()) : 0;
  }

  // Builds the keyboard order as a flat list and links neighbours. A radio group is replaced by
  // its buttons, since they take the focus: an edit, a group of 2 items and a button make 4
  // entries and 3 links. The radio buttons must exist by then, so the groups' items have to be set
  // first.
  void ApplyTabOrder() {
    std::vector<QWidget*> order;
    for (TControl* control : form_.TabOrder()) {
      QWidget* widget = QtWidgetOf(*control);
      if (widget == nullptr) continue;
      if (control->Kind() == TControl::TKind::RadioGroup) {
        auto* group = static_cast<QtRadioGroup*>(widget);
        const int count = static_cast<int>(static_cast<TRadioGroup*>(control)->Items().size());
        for (int i = 0; i < count; ++i) order.push_back(group->Item(i));
      } else {
        order.push_back(widget);
      }
    }
    for (std::size_t i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
  }

  // The owner is another program's window: this one stays above it and blocks it.
  void TakeOwnerWindow() {
    if (form_.OwnerWindow() == 0 || ownerWindow_ != nullptr) return;
    // Going through 32 bits keeps a handle held as a negative number from being sign-extended into
    // a wider WId; X window ids have no more than 32 bits.
    ownerWindow_.reset(
        QWindow::fromWinId(static_cast<WId>(static_cast<std::uint32_t>(form_.OwnerWindow()))));
    if (!ownerWindow_) return;
    // Called for its effect: it creates the native window, without which windowHandle() is null
    // before the first showing.
    dialog_->winId();
    dialog_->windowHandle()->setTransientParent(ownerWindow_.get());
    dialog_->setWindowModality(Qt::WindowModal);
  }

  void ShowModal() override {
    if (!dialog_) return;
    QWidget* owner = dialog_->parentWidget();
    // An owner that draws dialogs inside itself runs the form there, without the centring on the
    // screen. Otherwise exec() runs a nested event loop until done is called; its return value is
    // dropped because the form keeps its own ModalResult.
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
    // close() sends a close event, so the program's Close and the user's close box follow the same
    // rules in closeEvent.
    if (dialog_) dialog_->close();
  }

 private:
  TForm& form_;
  QPointer<QtDialog> dialog_;
  // Wraps the foreign window without owning it. The destructor deletes the dialog before this
  // member goes, so the transient parent lasts as long as the dialog needs it.
  std::unique_ptr<QWindow> ownerWindow_;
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
  // The casts are unchecked and hold because CreateFormPeer and CreatePeer make just these two
  // families of peers; the control must have its peer already.
  if (control.Kind() == TControl::TKind::Form)
    return static_cast<QtFormPeer*>(control.Peer())->Dialog();
  return static_cast<QtControlPeer*>(control.Peer())->Widget();
}

void SetQtOwner(TForm& form, QWidget* owner) {
  QWidget* dialog = QtWidgetOf(form);
  // The flags are passed again because setParent without them turns the dialog into an embedded
  // child. The call hides a visible window, so it belongs before the showing.
  if (dialog != nullptr) dialog->setParent(owner, dialog->windowFlags());
}

std::unique_ptr<TFormPeer> CreateFormPeer(TForm& form) {
  // The owner's dialog becomes the Qt parent, which keeps this one above it and deletes it along
  // with itself; the owner needs its peer before this form gets one.
  QWidget* owner = form.Owner() != nullptr ? QtWidgetOf(*form.Owner()) : nullptr;
  return std::make_unique<QtFormPeer>(form, owner);
}

std::unique_ptr<TControlPeer> CreatePeer(TControl& control) {
  // The parent must exist and have its peer already, so peers are made from the form inwards.
  QWidget* parent = QtWidgetOf(*control.Parent());
  switch (control.Kind()) {
    case TControl::TKind::Label:
      return std::make_unique<QtLabelPeer>(control, parent);
    case TControl::TKind::Button:
      return std::make_unique<QtButtonPeer>(control, parent);
    case TControl::TKind::Edit:
      return std::make_unique<QtEditPeer>(control, parent);
    case TControl::TKind::Panel:
      return std::make_unique<QtPanelPeer>(control, parent);
    case TControl::TKind::CheckBox:
      return std::make_unique<QtCheckBoxPeer>(control, parent);
    case TControl::TKind::RadioGroup:
      return std::make_unique<QtRadioGroupPeer>(control, parent);
    case TControl::TKind::TrackBar:
      return std::make_unique<QtTrackBarPeer>(control, parent);
    case TControl::TKind::StaticText:
      return std::make_unique<QtStaticTextPeer>(control, parent);
    case TControl::TKind::Image:
      return std::make_unique<QtImagePeer>(control, parent);
    case TControl::TKind::DrawGrid:
      return std::make_unique<QtDrawGridPeer>(control, parent);
    default:
      return std::make_unique<QtControlPeer>(control, new QWidget(parent));
  }
}

QRadioButton* QtRadioButtonOf(const TRadioGroup& group, int index) {
  auto* widget = static_cast<QtRadioGroup*>(QtWidgetOf(group));
  return widget != nullptr ? widget->Item(index) : nullptr;
}

const std::string& ApplicationTitle() {
  // Static because a reference is returned. The next call overwrites it, so a caller that needs
  // the old title keeps a copy.
  static std::string title;
  title = QCoreApplication::applicationName().toStdString();
  return title;
}

void SetApplicationTitle(const std::string& title) {
  QCoreApplication::setApplicationName(ToQt(title));
}

void SetBusyCursor(bool busy) {
  // Qt stacks override cursors, so each true needs its own false: after two true and one false the
  // wait cursor still shows.
  if (busy) QApplication::setOverrideCursor(Qt::WaitCursor);
  else QApplication::restoreOverrideCursor();
}

namespace {

// The information box. Without a window manager a new window gets no keyboard focus
// unless it asks for it, and then Enter would not reach its OK button.
class QtInformationBox final : public QMessageBox {
 public:
  QtInformationBox(const QString& text, QWidget* parent)
      : QMessageBox(QMessageBox::Information, QCoreApplication::applicationName(), text,
                    QMessageBox::Ok, parent) {}

 protected:
  void showEvent(QShowEvent* event) override {
    QMessageBox::showEvent(event);
    activateWindow();
  }
};

}  // namespace

void ShowInformationBox(TForm* owner, const std::string& text) {
  QString lines = ToQt(text);
  lines.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  QWidget* ownerWidget = owner != nullptr ? QtWidgetOf(*owner) : nullptr;
  QtInformationBox box(lines, ownerWidget);
  if (DrawsDialogInside(ownerWidget)) ExecInside(box, *ownerWidget);
  else box.exec();
}

void SetQtBeforeRepaint(TForm& form, std::function<void()> hook) {
  // Replaces the former hook; an empty function turns it off, since the repaint methods test it
  // before calling.
  if (QtDialog* dialog = static_cast<QtFormPeer&>(form.FormPeer()).Dialog())
    dialog->beforeRepaint = std::move(hook);
}

void ShowErrorBox(TForm* owner, const std::string& message) {
  QMessageBox::critical(owner != nullptr ? QtWidgetOf(*owner) : nullptr,
                        QCoreApplication::applicationName(), ToQt(message));
}
