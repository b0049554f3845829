#include "savConf.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFont>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyleOptionButton>
#include <QStyleOptionFocusRect>
#include <QStylePainter>
#include <QWindow>

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "gui/DialogSupport.h"
#include "gui/SignalWatcher.h"
#include "platform/Registry.h"
#include "platform/SystemServices.h"
#include "savInit.h"
#include "scores/TopScores.h"
#include "settings/Settings.h"

namespace {

constexpr int kClientWidth = 307;
constexpr int kClientHeight = 384;

struct LanguageText {
  const char16_t* English;
  const char16_t* Czech;
};

constexpr LanguageText kSpeedNames[6] = {
    {u"Extremely slow", u"Hrozně pomalu"}, {u"Very slow", u"Velmi pomalu"},
    {u"Slow", u"Pomalu"},                  {u"Fast", u"Rychle"},
    {u"Very fast", u"Velmi rychle"},       {u"Extremely fast", u"Nejrychleji"},
};

// The texts that follow the language, in the order they are set.
constexpr LanguageText kCaption = {u"Settings for Varnok Puzzle", u"Nastavení pro Varnok Puzzle"};
constexpr LanguageText kLabel1 = {u"Set auto-puzzle speed", u"Rychlost auto-skládání"};
constexpr LanguageText kSlow = {u"      Slow", u"Pomalu"};
constexpr LanguageText kFast = {u"Fast", u"Rychle"};
constexpr LanguageText kLabel2 = {u"Actual selection:", u"Aktuální výběr:"};
constexpr LanguageText kRadioGroup1 = {u"Set number of rows and columns in puzzle",
                                       u"Počet řádků a sloupců"};
constexpr LanguageText kCheckBox1 = {u"Sound", u"Zvuk"};
constexpr LanguageText kButton1 = {u"Clear Top Score", u"Vymazat nejlepší časy"};

QString Text(const char16_t* text) { return QString::fromUtf16(text); }

// Labels size themselves to their text: the width follows every new caption, so a
// longer Czech text is never cut off.
void SetCaption(QLabel* label, const QString& text) {
  label->setText(text);
  label->resize(std::max(1, label->fontMetrics().horizontalAdvance(text)), label->height());
}

QLabel* MakeLabel(QWidget* parent, const QString& text, int left, int top, int width, int height) {
  auto* label = new QLabel(parent);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label->setGeometry(left, top, width, height);
  SetCaption(label, text);
  return label;
}

QPushButton* MakeButton(QWidget* parent, const QString& text, int left, int top, int width,
                        int height) {
  auto* button = new QPushButton(text, parent);
  button->setGeometry(left, top, width, height);
  return button;
}

// A check box with its text at the left edge, where the other captions start, and the
// box at the right edge. (Qt's right-to-left check box would push the text right,
// against the box.)
class TLeftTextCheckBox final : public QCheckBox {
 public:
  TLeftTextCheckBox(const QString& text, QWidget* parent) : QCheckBox(text, parent) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QRect box = BoxRect(option);

    QStyleOptionButton indicator = option;
    indicator.rect = box;
    painter.drawPrimitive(QStyle::PE_IndicatorCheckBox, indicator);

    QStyleOptionButton label = option;
    label.rect = QRect(0, 0, std::max(0, box.left() - Spacing(option)), height());
    painter.drawControl(QStyle::CE_CheckBoxLabel, label);
    if (option.state & QStyle::State_HasFocus) {
      QStyleOptionFocusRect focus;
      focus.initFrom(this);
      focus.rect = label.rect.intersected(QRect(0, 0, fontMetrics().horizontalAdvance(text()) + 2,
                                               height()));
      painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
  }

  // The whole control takes the click, text and box alike.
  bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }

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

// The framework's error box: the message ends with a full stop. The same line goes to
// stderr, for a log when nobody sees the box.
void ShowRegistryError(QWidget* parent, const ERegistryException& error) {
  QString message = QString::fromUtf8(error.what());
  if (!message.isEmpty() && message.back() > QLatin1Char('.')) message += QLatin1Char('.');
  std::fprintf(stderr, "Varnok Puzzle: %s\n", message.toLocal8Bit().constData());
  QMessageBox::critical(parent, QCoreApplication::applicationName(), message);
}

}  // namespace

// --- TRadioGroup -------------------------------------------------------------------

TRadioGroup::TRadioGroup(const QString& caption, const QStringList& items, int columns,
                         QWidget* parent)
    : QGroupBox(caption, parent), group_(new QButtonGroup(this)), columns_(columns) {
  for (int i = 0; i < items.size(); ++i) group_->addButton(new QRadioButton(items[i], this), i);
  connect(group_, &QButtonGroup::idToggled, this, [this](int, bool checked) {
    if (checked) emit Click();
  });
}

int TRadioGroup::ItemIndex() const { return group_->checkedId(); }

void TRadioGroup::SetItemIndex(int index) {
  if (QAbstractButton* button = group_->button(index)) button->setChecked(true);
}

QRadioButton* TRadioGroup::Item(int index) const {
  return static_cast<QRadioButton*>(group_->button(index));
}

int TRadioGroup::ItemCount() const { return static_cast<int>(group_->buttons().size()); }

void TRadioGroup::resizeEvent(QResizeEvent* event) {
  QGroupBox::resizeEvent(event);
  ArrangeButtons();
}

// The buttons share the box below the caption line in equal cells, filled column by
// column.
void TRadioGroup::ArrangeButtons() {
  const int count = ItemCount();
  if (count == 0) return;
  const int perColumn = (count + columns_ - 1) / columns_;
  const int textHeight = QFontMetrics(font()).height();
  const int buttonWidth = (width() - 10) / columns_;
  const int space = height() - textHeight - 5;
  const int buttonHeight = space / perColumn;
  const int topMargin = textHeight + 1 + (space % perColumn) / 2;
  for (int i = 0; i < count; ++i) {
    Item(i)->setGeometry((i / perColumn) * buttonWidth + 8, (i % perColumn) * buttonHeight + topMargin,
                         buttonWidth, buttonHeight);
  }
}

// --- TfrmConfig --------------------------------------------------------------------

TfrmConfig::TfrmConfig(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint) {
  setObjectName(QStringLiteral("frmConfig"));
  setWindowTitle(Text(kCaption.English));
  // DejaVu Sans renders every Czech letter; its condensed face at 12 pixels matches
  // the text widths the layout was designed for.
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(12);
  font.setStretch(QFont::SemiCondensed);
  setFont(font);
  QPalette palette = this->palette();
  palette.setColor(QPalette::WindowText, Qt::black);
  setPalette(palette);
  setFixedSize(kClientWidth, kClientHeight);

  CreateControls();
  SetTabOrder();
  TakeCallerAsOwner();
  FormCreate();
  // Placed before it is shown: Qt's own placement assumes a window frame and puts the
  // dialog too high where there is none.
  CentreOnScreen(this);
}

TfrmConfig::~TfrmConfig() = default;

void TfrmConfig::CreateControls() {
  Label1 = MakeLabel(this, Text(kLabel1.English), 16, 16, 121, 15);
  Slow = MakeLabel(this, Text(kSlow.English), 22, 40, 45, 15);

  SpeedBar = new QSlider(Qt::Horizontal, this);
  SpeedBar->setGeometry(72, 40, 177, 33);
  SpeedBar->setRange(0, 5);
  SpeedBar->setSingleStep(1);
  SpeedBar->setPageStep(2);
  SpeedBar->setTickInterval(1);
  SpeedBar->setTickPosition(QSlider::TicksBelow);
  SpeedBar->setValue(4);

  Fast = MakeLabel(this, Text(kFast.English), 256, 40, 24, 15);
  Label2 = MakeLabel(this, QStringLiteral("Actual selection: "), 24, 80, 92, 15);
  labSpeed = MakeLabel(this, QStringLiteral("labSpeed"), 120, 80, 53, 15);

  RadioGroup1 = new TRadioGroup(Text(kRadioGroup1.English),
                                {QStringLiteral("4"), QStringLiteral("5")}, 2, this);
  RadioGroup1->setGeometry(16, 120, 273, 49);
  RadioGroup1->SetItemIndex(0);

  CheckBox1 = new TLeftTextCheckBox(Text(kCheckBox1.English), this);
  CheckBox1->setGeometry(16, 192, 89, 17);
  CheckBox1->setChecked(true);

  RadioGroup2 = new TRadioGroup(QStringLiteral("Language / Jazyk"),
                                {QStringLiteral("English"), Text(u"Čeština")}, 2, this);
  RadioGroup2->setGeometry(16, 232, 273, 49);
  RadioGroup2->SetItemIndex(0);

  Button1 = MakeButton(this, Text(kButton1.English), 81, 296, 145, 25);
  butOK = MakeButton(this, QStringLiteral("OK"), 67, 344, 75, 25);
  butOK->setDefault(true);
  butCancel = MakeButton(this, QStringLiteral("Cancel"), 163, 344, 75, 25);

  // Connected after the designed values are in place: setting the speed bar from the
  // program never names the speed, while a new language item always sets the texts.
  connect(SpeedBar, &QSlider::valueChanged, this, &TfrmConfig::SpeedBarChange);
  connect(RadioGroup2, &TRadioGroup::Click, this, &TfrmConfig::RadioGroup2Click);
  connect(Button1, &QPushButton::clicked, this, &TfrmConfig::Button1Click);
  connect(butOK, &QPushButton::clicked, this, &TfrmConfig::butOKClick);
  connect(butCancel, &QPushButton::clicked, this, &TfrmConfig::butCancelClick);
}

void TfrmConfig::SetTabOrder() {
  const QList<QWidget*> order = {butOK,
                                 butCancel,
                                 SpeedBar,
                                 RadioGroup1->Item(0),
                                 RadioGroup1->Item(1),
                                 CheckBox1,
                                 RadioGroup2->Item(0),
                                 RadioGroup2->Item(1),
                                 Button1};
  for (qsizetype i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
  butOK->setFocus();
}

void TfrmConfig::TakeCallerAsOwner() {
  if (CallerWindow == 0) return;
  callerWindow_.reset(QWindow::fromWinId(static_cast<WId>(static_cast<std::uint32_t>(CallerWindow))));
  if (!callerWindow_) return;
  winId();
  windowHandle()->setTransientParent(callerWindow_.get());
  setWindowModality(Qt::WindowModal);
}

void TfrmConfig::FormCreate() {
  const ConfigSettings settings = ReadConfigSettings();
  {
    const QSignalBlocker quiet(SpeedBar);
    SpeedBar->setValue(settings.Speed);
  }
  RadioGroup1->SetItemIndex(settings.Number);
  CheckBox1->setChecked(settings.Sound);
  RadioGroup2->SetItemIndex(settings.Language);
  SpeedBarChange();
}

void TfrmConfig::SpeedBarChange() {
  const int position = SpeedBar->value();
  if (position < 0 || position > 5) return;
  const LanguageText& name = kSpeedNames[position];
  SetCaption(labSpeed, Text(RadioGroup2->ItemIndex() == 0 ? name.English : name.Czech));
}

void TfrmConfig::RadioGroup2Click() {
  const int item = RadioGroup2->ItemIndex();
  if (item == 0 || item == 1) {
    auto pick = [item](const LanguageText& text) { return Text(item == 0 ? text.English : text.Czech); };
    setWindowTitle(pick(kCaption));
    SetCaption(Label1, pick(kLabel1));
    SetCaption(Slow, pick(kSlow));
    SetCaption(Fast, pick(kFast));
    SetCaption(Label2, pick(kLabel2));
    RadioGroup1->setTitle(pick(kRadioGroup1));
    CheckBox1->setText(pick(kCheckBox1));
    Button1->setText(pick(kButton1));
  }
  SpeedBarChange();
}

void TfrmConfig::butOKClick() {
  ConfigSettings settings;
  settings.Speed = SpeedBar->value();
  settings.Number = RadioGroup1->ItemIndex();
  settings.Sound = CheckBox1->isChecked();
  settings.Language = RadioGroup2->ItemIndex();
  try {
    WriteConfigSettings(settings);
  } catch (const ERegistryException& error) {
    ShowRegistryError(this, error);
  }
  accept();
}

void TfrmConfig::butCancelClick() { reject(); }

void TfrmConfig::Button1Click() {
  // A store locked by another program is waited for up to a few seconds.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  try {
    ClearTopScores();
    QApplication::restoreOverrideCursor();
  } catch (const ERegistryException& error) {
    QApplication::restoreOverrideCursor();
    ShowRegistryError(this, error);
  }
}

void TfrmConfig::FormClose() {
  if (CallerWindow != 0) System().SetForegroundWindow(CallerWindow);
}

void TfrmConfig::done(int result) {
  FormClose();
  QDialog::done(result);
}

void TfrmConfig::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  CentreOnScreen(this);  // again, now that a window manager's frame may be known
  // Without a window manager a new window gets no keyboard focus unless it asks.
  activateWindow();
}

void TfrmConfig::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    butCancel->click();
    return;
  }
  QDialog::keyPressEvent(event);
}

int RunConfiguration(QApplication&) {
  TfrmConfig frmConfig;
  // A request to end closes the dialog as Cancel does: nothing is stored. It also ends a
  // message box open over the dialog: every event loop of the run is told to end.
  TSignalWatcher signalWatcher([&frmConfig](int) {
    frmConfig.reject();
    QCoreApplication::exit(0);
  });
  frmConfig.exec();
  return 0;
}
