// The Qt back end's controls: every control a Qt widget, made by CreatePeer.

#include <QButtonGroup>
#include <QCheckBox>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyleOptionButton>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

#include <algorithm>

#include "forms/Backend.h"
#include "forms/Grids.h"
#include "qt/QtDrawGrid.h"
#include "qt/QtForms.h"

namespace {

// Joins one control to the widget that shows it. Changes in the control arrive through Changed,
// which handles the properties common to all widgets and leaves caption, value and style to
// KindChanged in the derived peers. The user's actions go the other way, through signals that the
// derived constructors connect to the control.
class QtControlPeer : public TControlPeer {
 public:
  QtControlPeer(TControl& control, QWidget* widget) : control_(control), widget_(widget) {}
  // Qt deletes child widgets with their parent, so the widget may already be gone. The guarded
  // pointer is null then and the delete does nothing, where a plain pointer would free it twice.
  ~QtControlPeer() override { delete widget_.data(); }

  QWidget* Widget() const { return widget_.data(); }

  void Changed(TProperty what) override {
    QWidget* widget = widget_.data();
    // The control can outlast its widget; changes that come after that are dropped.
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
      // What these three mean differs from kind to kind, so the derived peer applies them.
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
    // Measured in the font the widget has now, so a new font must have reached the widget before
    // the text is measured. Zero once the widget is gone.
    return widget_ ? widget_->fontMetrics().horizontalAdvance(ToQt(text)) : 0;
  }
  void SetFocus() override {
    if (widget_) widget_->setFocus(Qt::ActiveWindowFocusReason);
  }
  // This and RepaintRect paint before they return. Invalidate only marks the widget, and Qt joins
  // several such marks into one later paint.
  void Repaint() override {
    if (widget_) widget_->repaint();
  }
  void RepaintRect(const TRect& area) override {
    if (widget_) widget_->repaint(QtRect(area));
  }
  void Invalidate() override {
    if (widget_) widget_->update();
  }

 protected:
  // Does nothing here, which is enough for the plain widget CreatePeer makes for kinds without a
  // peer of their own.
  virtual void KindChanged(TProperty) {}

  TControl& control_;
  // Turns null by itself when Qt destroys the widget, hence the checks before its use.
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
      // Captions separate their lines with \r, while QLabel breaks them at \n.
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
    // The lambda holds a reference to the control, not to the peer. The connection ends with the
    // button, so the control has to live at least as long as the widget.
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
    // textChanged is sent for setText as well as for typing, so a text set by the program also
    // comes back through TextEdited.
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
      // setText moves the cursor to the end and drops the undo history even if the text is the
      // same. If the user types b into the middle of "ac" and the control answers with a Value
      // change, both sides already hold "abc" and the cursor stays where it is.
      if (edit->text() != text) edit->setText(text);
    }
    if (what == TProperty::Style) {
      // Zero or less sets no limit, and the field keeps the one it has.
      if (control.MaxLength() > 0) edit->setMaxLength(control.MaxLength());
    }
  }
};

class QtPanelPeer final : public QtControlPeer {
 public:
  QtPanelPeer(TControl& control, QWidget* parent) : QtControlPeer(control, new QFrame(parent)) {}

 protected:
  void KindChanged(TProperty what) override {
    // The bevel is all that is taken from a panel here; its caption and value do not reach the
    // frame.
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
  // Set by the peer from the control's alignment. While false, both painting and clicking are
  // those of an ordinary QCheckBox.
  bool textLeft = false;

 protected:
  void paintEvent(QPaintEvent* event) override {
    if (!textLeft) {
      QCheckBox::paintEvent(event);
      return;
    }
    QStylePainter painter(this);
    QStyleOptionButton option;
    // Box and text are both drawn from this one option, so they agree on checked, disabled and
    // focused states.
    initStyleOption(&option);
    const QRect box = BoxRect(option);

    QStyleOptionButton indicator = option;
    indicator.rect = box;
    painter.drawPrimitive(QStyle::PE_IndicatorCheckBox, indicator);

    QStyleOptionButton label = option;
    // The text gets what lies left of the box, less the style's gap. In a control 100 wide with a
    // 16-pixel box and a gap of 6, the box starts at 84 and the text has 78. The lower bound of
    // zero keeps a very narrow control from asking for a negative width.
    label.rect = QRect(0, 0, std::max(0, box.left() - Spacing(option)), height());
    painter.drawControl(QStyle::CE_CheckBoxLabel, label);
    if (option.state & QStyle::State_HasFocus) {
      QStyleOptionFocusRect focus;
      focus.initFrom(this);
      // The focus frame fits the text plus two pixels, but is cut at the label's edge so that a
      // long text does not push it over the box.
      focus.rect = label.rect.intersected(
          QRect(0, 0, fontMetrics().horizontalAdvance(text()) + 2, height()));
      painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
  }

  // The whole control takes the click, text and box alike.
  bool hitButton(const QPoint& pos) const override {
    // The base class tests the places of its own layout, with the box on the left, which do not
    // match what is painted here.
    return textLeft ? rect().contains(pos) : QCheckBox::hitButton(pos);
  }

 private:
  QRect BoxRect(const QStyleOptionButton& option) const {
    const int w = style()->pixelMetric(QStyle::PM_IndicatorWidth, &option, this);
    const int h = style()->pixelMetric(QStyle::PM_IndicatorHeight, &option, this);
    // Against the right edge and centred in height: a 16 by 16 box in a control of 100 by 24 lies
    // at 84,4.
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
    // Sent for a click and for setChecked alike, so a state set by the program is reported to the
    // control too. setChecked sends nothing when the state is unchanged, which stops the two sides
    // from answering each other endlessly.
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
      // textLeft is a plain field that Qt knows nothing about, so the new layout would not appear
      // until some other repaint.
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
    // Moving the choice from item 0 to item 2 sends two signals, one for 0 turning off and one for
    // 2 turning on. Only the second is passed on, so the control sees a single change to 2.
    connect(group_, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
      if (checked) control_.SetItemIndex(id);
    });
  }

  // The ids are the item indexes given in SetItems; an index without a button gives null.
  QRadioButton* Item(int index) const { return static_cast<QRadioButton*>(group_->button(index)); }

  void SetItems(const std::vector<std::string>& items) {
    // Deleting a button also takes it out of the group. The loop is not disturbed, because
    // buttons() returns a list of its own.
    for (QAbstractButton* button : group_->buttons()) delete button;
    for (int i = 0; i < static_cast<int>(items.size()); ++i) {
      auto* button = new QRadioButton(ToQt(items[i]), this);
      // The index serves as the id, and the signal handler, Item and ShowItemIndex all depend on
      // that. New buttons start unchecked; ShowItemIndex marks the chosen one.
      group_->addButton(button, i);
      // Qt does not show a child added to a parent that is already visible. Before the first
      // showing this is not needed, as the children appear with the box.
      if (isVisible()) button->show();
    }
    ArrangeButtons();
  }
  void ShowItemIndex(int index) {
    // An index that has no button, such as -1, leaves the buttons as they are.
    if (QAbstractButton* button = group_->button(index)) button->setChecked(true);
  }

  // The control works out the cells and this only applies them. It counts from 0 to the number of
  // buttons and uses each Item unchecked, so the ids must have no gaps.
  void ArrangeButtons() {
    const int textHeight = QFontMetrics(font()).height();
    for (int i = 0; i < static_cast<int>(group_->buttons().size()); ++i)
      Item(i)->setGeometry(QtRect(control_.ButtonRect(i, textHeight)));
  }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QGroupBox::resizeEvent(event);
    // The cells are shares of the box, so a new size moves every button.
    ArrangeButtons();
  }

 private:
  TRadioGroup& control_;
  // A child of this widget and freed with it. It groups the buttons but does not own them; they
  // are children of the box.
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
    // Each move of the slider goes straight to the control.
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
      // Without the block the slider would report the value just received from the control back to
      // it as a new position.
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
    // QLabel centres its text vertically by default; this puts it at the top even before the first
    // Style change arrives.
    static_cast<QLabel*>(widget_.data())->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  }

  void Changed(TProperty what) override {
    // Only the font is treated differently from the base class; other changes pass on to it below.
    if (what == TProperty::Font && widget_) {
      const TFont& wanted = control_.Font();
      QFont font(QStringLiteral("DejaVu Sans"));
      // A size in pixels does not vary with the screen's resolution setting, as one in points
      // would.
      font.setPixelSize(wanted.Height);
      font.setWeight(QFont::Weight(wanted.Weight));
      font.setStretch(QFont::AnyStretch);  // not the form's condensed face
      widget_->setFont(font);
      ApplyFontColour(widget_.data(), control_.Font());
      // Going on to the base class would replace this font with the one from QtFont.
      return;
    }
    QtControlPeer::Changed(what);
  }
  // The size QLabel asks for: what adjustSize() would give it.
  TSize CaptionExtent() const override {
    if (!widget_) return {};
    // The hint follows the label's present text and font, so both must have reached the widget
    // before the extent is asked for.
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
      // Left is the starting value and stays for any alignment other than right or centre. The
      // text keeps to the top in all three cases.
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
    // A new picture arrives as a Value change; the other kinds of change have no effect on the
    // label.
    if (what != TProperty::Value) return;
    auto* label = static_cast<QLabel*>(widget_.data());
    label->setPixmap(QtPixmapOf(static_cast<TImage&>(control_).Picture().Bitmap,
                                label->devicePixelRatioF()));
  }
};

// The grid's widget paints from the grid's own geometry; a change of it repaints.
class QtDrawGridPeer final : public QtControlPeer {
 public:
  QtDrawGridPeer(TControl& control, QWidget* parent)
      : QtControlPeer(control, new QtDrawGrid(static_cast<TDrawGrid&>(control), parent)) {}

  // Replaces the base class's plain repaint with the grid widget's own RepaintNow. The cast of a
  // null pointer stays null, so a widget already gone is skipped.
  void RepaintRect(const TRect& area) override {
    if (auto* grid = static_cast<QtDrawGrid*>(widget_.data())) grid->RepaintNow(QtRect(area));
  }

 protected:
  void KindChanged(TProperty what) override {
    // Only schedules the painting, so several geometry changes in a row cost one repaint.
    if (what == TProperty::Style && widget_) widget_->update();
  }
};

}  // namespace

// The control must already have its peer, as the pointer is used unchecked. The result is null if
// Qt has destroyed the widget since.
QWidget* QtControlWidget(const TControl& control) {
  return static_cast<QtControlPeer*>(control.Peer())->Widget();
}

std::unique_ptr<TControlPeer> CreatePeer(TControl& control) {
  // The new widget becomes a child of the parent's widget, so the control needs a parent, and the
  // parent's widget has to be made first.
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
      // Other kinds get a bare widget, which follows bounds, font, visibility, enabling and cursor
      // but shows no content.
      return std::make_unique<QtControlPeer>(control, new QWidget(parent));
  }
}

// For code that needs the actual button of an item. Null comes back both when the group has no
// widget and when the index matches no item.
QRadioButton* QtRadioButtonOf(const TRadioGroup& group, int index) {
  auto* widget = static_cast<QtRadioGroup*>(QtWidgetOf(group));
  return widget != nullptr ? widget->Item(index) : nullptr;
}
