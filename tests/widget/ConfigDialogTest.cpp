// The settings dialog on the offscreen platform: its layout and texts, the language
// switch, the speed names, and what OK, Cancel, Esc, the close box and "Clear Top
// Score" leave in the store.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/Registry.h"
#include "platform/SystemServices.h"
#include "qt/QtForms.h"
#include "savConf.h"
#include "cmdline/savInit.h"

namespace {

// The widgets that show the form and its controls.
QDialog& D(const TForm& form) { return *static_cast<QDialog*>(QtWidgetOf(form)); }
// The casts are unchecked, so each overload has to name the very widget class that QtWidgetOf
// returns for its control type. The argument's type picks the overload, and the pointer is
// borrowed, not owned by the caller.
QLabel* N(TLabel* control) { return static_cast<QLabel*>(QtWidgetOf(*control)); }
QPushButton* N(TButton* control) { return static_cast<QPushButton*>(QtWidgetOf(*control)); }
QCheckBox* N(TCheckBox* control) { return static_cast<QCheckBox*>(QtWidgetOf(*control)); }
QSlider* N(TTrackBar* control) { return static_cast<QSlider*>(QtWidgetOf(*control)); }
QGroupBox* N(TRadioGroup* control) { return static_cast<QGroupBox*>(QtWidgetOf(*control)); }
// The index counts from 0 in the order of the group's captions: in RadioGroup1, 0 is "4" and 1 is
// "5".
QRadioButton* Item(TRadioGroup* group, int index) { return QtRadioButtonOf(*group, index); }

// The order is that of LanguageTexts, which is compared with this table element by element. The
// last entry is the name of speed 2, where the bar stands when no speed is stored, so the table
// fits only a dialog whose bar has not been moved. The leading spaces of the third text are part
// of the caption.
const QString kEnglish[] = {
    QStringLiteral("Settings for Varnok Puzzle"), QStringLiteral("Set auto-puzzle speed"),
    QStringLiteral("      Slow"),                 QStringLiteral("Fast"),
    QStringLiteral("Actual selection:"),          QStringLiteral("Set number of rows and columns in puzzle"),
    QStringLiteral("Sound"),                      QStringLiteral("Clear Top Score"),
    QStringLiteral("Slow"),
};
// Same order and same speed position as kEnglish. A text added to one table has to be added to the
// other and to LanguageTexts.
const QString kCzech[] = {
    QStringLiteral("Nastavení pro Varnok Puzzle"), QStringLiteral("Rychlost auto-skládání"),
    QStringLiteral("Pomalu"),                      QStringLiteral("Rychle"),
    QStringLiteral("Aktuální výběr:"),             QStringLiteral("Počet řádků a sloupců"),
    QStringLiteral("Zvuk"),                        QStringLiteral("Vymazat nejlepší časy"),
    QStringLiteral("Pomalu"),
};

// The texts that follow the language, then the speed name.
std::vector<QString> LanguageTexts(const TfrmConfig& dialog) {
  return {D(dialog).windowTitle(),         N(dialog.Label1)->text(),    N(dialog.Slow)->text(),
          N(dialog.Fast)->text(),          N(dialog.Label2)->text(),    N(dialog.RadioGroup1)->title(),
          N(dialog.CheckBox1)->text(),     N(dialog.Button1)->text(),   N(dialog.labSpeed)->text()};
}

// Taking the array by reference to exactly nine elements makes a table of another length a compile
// error instead of a puzzling mismatch.
std::vector<QString> Expected(const QString (&texts)[9]) { return {std::begin(texts), std::end(texts)}; }

// Texts that no language changes.
void ExpectFixedTexts(const TfrmConfig& dialog) {
  // Called both before and after a language switch, so a switch that touches one of these captions
  // fails as well.
  EXPECT_EQ(N(dialog.butOK)->text(), "OK");
  EXPECT_EQ(N(dialog.butCancel)->text(), "Cancel");
  EXPECT_EQ(Item(dialog.RadioGroup1, 0)->text(), "4");
  EXPECT_EQ(Item(dialog.RadioGroup1, 1)->text(), "5");
  EXPECT_EQ(N(dialog.RadioGroup2)->title(), "Language / Jazyk");
  EXPECT_EQ(Item(dialog.RadioGroup2, 0)->text(), "English");
  EXPECT_EQ(Item(dialog.RadioGroup2, 1)->text(), QStringLiteral("Čeština"));
}

// Clicks a button on its indicator (or near the left end of a push button); the check
// box has its indicator at the right.
void Click(QWidget* widget) {
  // A check box of 89 by 17 is clicked at (81, 8), on its indicator; a radio button or push button
  // is clicked at x = 8, half-way down.
  const int x = qobject_cast<QCheckBox*>(widget) ? widget->width() - 8 : 8;
  QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(x, widget->height() / 2));
}

// Stands in for the system so that a test can see which windows were put in the foreground. The
// other methods give fixed, empty answers and touch nothing real.
class RecordingSystem final : public SystemServices {
 public:
  bool IsNtFamily() const override { return true; }
  WindowHandle ForegroundWindow() const override { return 0; }
  // Every call is kept, in order and with repeats, so a test can demand exactly one.
  void SetForegroundWindow(WindowHandle window) override { foreground.push_back(window); }
  std::string SystemDirectory() const override { return {}; }
  std::unique_ptr<PasswordLibrary> LoadPasswordLibrary(const std::string&) override { return nullptr; }
  std::vector<WindowHandle> foreground;
};

// What the error box said, and its icon, when `action` made one (it is then closed).
std::pair<QString, QMessageBox::Icon> BoxShownBy(const std::function<void()>& action) {
  // A modal box runs its own event loop inside `action`, which does not return until the box
  // closes. The timer fires within that loop, copies the box's text and icon and accepts it.
  // Without a box the result is an empty text and NoIcon; with several, the last one is reported.
  QString shown;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QTimer watcher;
  watcher.setInterval(10);
  QObject::connect(&watcher, &QTimer::timeout, [&] {
    // The active modal widget may be something other than an error box; the cast passes over it,
    // and the timer looks again 10 ms later.
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      shown = box->text();
      icon = box->icon();
      box->accept();
    }
  });
  // This has to come before `action`, since nothing after that call runs while a box is open.
  watcher.start();
  action();
  return {shown, icon};
}

// Gives each test a store folder of its own by pointing XDG_CONFIG_HOME into a temporary one, and
// puts the variable back afterwards. A test that needs stored values writes them with WriteStore
// before it calls OpenDialog, then checks the result as raw bytes (StoreBytes) or as single values
// (Stored).
class ConfigDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.isValid());
    // Kept apart from the value because qgetenv gives an empty array both for an unset variable
    // and for one set to nothing, and TearDown has to restore the right one of the two.
    hadConfigHome_ = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    savedConfigHome_ = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", folder_.path().toLocal8Bit());
    // A global shared by the tests in this program; a handle left in it would carry over into the
    // next test.
    CallerWindow = 0;
  }

  void TearDown() override {
    if (hadConfigHome_) qputenv("XDG_CONFIG_HOME", savedConfigHome_);
    else qunsetenv("XDG_CONFIG_HOME");
  }

  QString StoreFolder() const { return folder_.path() + "/varnok-puzzle"; }
  // Has to match the path the program derives from XDG_CONFIG_HOME, or the tests would prepare and
  // inspect a file the dialog never opens.
  QString StoreFile() const { return StoreFolder() + "/registry.reg"; }

  // A store of the settings key with the given value lines.
  void WriteStore(const std::vector<const char*>& lines, const char* header = "REGEDIT4") {
    QByteArray text = QByteArray(header) + "\r\n\r\n[HKEY_CURRENT_USER\\Software\\Varnok Puzzle]\r\n";
    for (const char* line : lines) text += QByteArray(line) + "\r\n";
    text += "\r\n";
    WriteFile(StoreFile(), text);
  }

  // Returns void because the ASSERT macros need it. WriteOnly truncates an existing file, and the
  // QFile closes at the end of the scope, so the bytes are in place before a dialog opens.
  static void WriteFile(const QString& path, const QByteArray& bytes) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }

  QByteArray StoreBytes() const {
    QFile file(StoreFile());
    // A store that cannot be opened gives the same empty array as an empty one. Comparisons before
    // and after a failed write rely on this: where no store could be read before, one that
    // appeared would show up as a difference.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  // A stored setting read back through the registry class; -999 when it is missing.
  int Stored(const char* name) const {
    // The path is given outright instead of being taken from the environment. Both a key that does
    // not open and a value that cannot be read end as -999, a number no test stores.
    TRegistry registry(StoreFile().toStdString());
    if (!registry.OpenKey("Software\\Varnok Puzzle", false)) return -999;
    try {
      return registry.ReadInteger(name);
    } catch (const ERegistryException&) {
      return -999;
    }
  }

  // The dialog is shown, not executed, so control comes back and the test can send clicks and keys
  // itself. Waiting for the window to become active matters because focus and key presses depend
  // on it. The check is an EXPECT since ASSERT cannot be used in a function that returns a value.
  static std::unique_ptr<TfrmConfig> OpenDialog() {
    auto dialog = std::make_unique<TfrmConfig>();
    D(*dialog).show();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&D(*dialog)));
    return dialog;
  }

  // Deletes the folder and all in it when the fixture is destroyed.
  QTemporaryDir folder_;
  bool hadConfigHome_ = false;
  QByteArray savedConfigHome_;
};

TEST_F(ConfigDialogTest, WithoutStoreOpensWithDesignedLayoutAndDefaults) {
  auto dialog = OpenDialog();

  EXPECT_EQ(D(*dialog).size(), QSize(307, 384));
  // Equal minimum and maximum sizes mean that the user cannot resize the dialog.
  EXPECT_EQ(D(*dialog).minimumSize(), D(*dialog).maximumSize());
  EXPECT_EQ(D(*dialog).font().family(), "DejaVu Sans");
  EXPECT_EQ(D(*dialog).font().pixelSize(), 12);

  struct Placed {
    QWidget* control;
    QRect designed;
  };
  for (const Placed& placed : {Placed{N(dialog->SpeedBar), {72, 40, 177, 33}},
                               Placed{N(dialog->RadioGroup1), {16, 120, 273, 49}},
                               Placed{N(dialog->CheckBox1), {16, 192, 89, 17}},
                               Placed{N(dialog->RadioGroup2), {16, 232, 273, 49}},
                               Placed{N(dialog->Button1), {81, 296, 145, 25}},
                               Placed{N(dialog->butOK), {67, 344, 75, 25}},
                               Placed{N(dialog->butCancel), {163, 344, 75, 25}}}) {
    EXPECT_EQ(placed.control->geometry(), placed.designed) << placed.control->metaObject()->className();
  }
  // Labels keep their designed places and grow with their text.
  struct Label {
    QLabel* label;
    QPoint designed;
  };
  // Only the position is fixed here. The width is checked against the text's own advance, so a
  // translated or longer caption must not be cut off.
  for (const Label& label : {Label{N(dialog->Label1), {16, 16}}, Label{N(dialog->Slow), {22, 40}},
                             Label{N(dialog->Fast), {256, 40}}, Label{N(dialog->Label2), {24, 80}},
                             Label{N(dialog->labSpeed), {120, 80}}}) {
    EXPECT_EQ(label.label->pos(), label.designed) << label.label->text().toStdString();
    EXPECT_GE(label.label->width(), label.label->fontMetrics().horizontalAdvance(label.label->text()));
  }
  // Two columns: the second radio button stands right of the first.
  for (TRadioGroup* group : {dialog->RadioGroup1, dialog->RadioGroup2}) {
    EXPECT_EQ(Item(group, 1)->y(), Item(group, 0)->y());
    EXPECT_GT(Item(group, 1)->x(), Item(group, 0)->geometry().right());
  }

  EXPECT_EQ(N(dialog->SpeedBar)->minimum(), 0);
  EXPECT_EQ(N(dialog->SpeedBar)->maximum(), 5);
  EXPECT_EQ(N(dialog->SpeedBar)->tickInterval(), 1);
  EXPECT_EQ(N(dialog->SpeedBar)->tickPosition(), QSlider::TicksBelow);
  EXPECT_EQ(N(dialog->SpeedBar)->value(), 2);
  EXPECT_EQ(dialog->RadioGroup1->ItemIndex(), 1);  // "5": the saver's board with no store
  EXPECT_TRUE(N(dialog->CheckBox1)->isChecked());
  EXPECT_EQ(dialog->RadioGroup2->ItemIndex(), 0);
  EXPECT_TRUE(N(dialog->butOK)->isDefault());

  // A copy, so that the shared table stays as it is for other tests. Entry 4 differs by a trailing
  // space here, while choosing English later yields the caption without it.
  std::vector<QString> english = Expected(kEnglish);
  english[4] = QStringLiteral("Actual selection: ");  // the designed caption, before any switch
  EXPECT_EQ(LanguageTexts(*dialog), english);
  ExpectFixedTexts(*dialog);
  // Opening the dialog must only read: no store file may appear before something is saved.
  EXPECT_FALSE(QFile::exists(StoreFile()));
}

// "Sound" starts at the left margin of the other captions; the box stands after it, at
// the control's right edge, and a click on the text ticks it as well.
TEST_F(ConfigDialogTest, CheckBoxTextStartsAtTheLeftMarginWithTheBoxAfterIt) {
  auto dialog = OpenDialog();
  for (int language : {0, 1}) {
    dialog->RadioGroup2->SetItemIndex(language);
    const QImage image = N(dialog->CheckBox1)->grab().toImage();
    const QColor background = N(dialog->CheckBox1)->palette().color(QPalette::Window);
    // A column counts as inked when one of its pixels is darker than grey level 100 of 255, so the
    // faint edges of smoothed letters are ignored.
    auto inked = [&](int x) {
      for (int y = 0; y < image.height(); ++y)
        if (qGray(image.pixel(x, y)) < 100) return true;
      return false;
    };
    // If nothing is drawn, this runs to the image width and the check for the left margin fails.
    int firstInk = 0;
    while (firstInk < image.width() && !inked(firstInk)) ++firstInk;
    // Ends one past the last inked column of the text. Looking one column ahead bridges single
    // blank columns between letters: with ink in columns 0 to 3 and 5 to 8, column 4 is passed
    // because 5 is inked, and the scan stops at 9 when 9 and 10 are both blank.
    int textEnd = firstInk;
    while (textEnd < image.width() && (inked(textEnd) || inked(textEnd + 1))) ++textEnd;
    EXPECT_LE(firstInk, 1) << "language " << language;
    const int textWidth = N(dialog->CheckBox1)->fontMetrics().horizontalAdvance(N(dialog->CheckBox1)->text());
    EXPECT_LE(textEnd, textWidth + 2) << "language " << language;
    // The box: something other than the background in the last columns.
    bool box = false;
    // Looks down one column near the right edge, x = 83 for a width of 89. Any colour other than
    // the background counts, so the test does not depend on how the style draws the box.
    for (int y = 0; y < image.height(); ++y)
      box = box || image.pixelColor(image.width() - 6, y) != background;
    EXPECT_TRUE(box) << "language " << language;
  }
  // Clicks by hand at x = 4 because Click would aim at the indicator. The box starts ticked, so a
  // click that works leaves it unticked.
  QTest::mouseClick(N(dialog->CheckBox1), Qt::LeftButton, {}, QPoint(4, 8));
  EXPECT_FALSE(N(dialog->CheckBox1)->isChecked());
}

TEST_F(ConfigDialogTest, TabOrderStartsAtOk) {
  auto dialog = OpenDialog();

  // Of each radio group only the selected button takes the focus.
  const std::vector<QWidget*> order = {N(dialog->butOK),         N(dialog->butCancel),
                                       N(dialog->SpeedBar),      Item(dialog->RadioGroup1, 0),
                                       N(dialog->CheckBox1),     Item(dialog->RadioGroup2, 0),
                                       N(dialog->Button1),       N(dialog->butOK)};
  EXPECT_EQ(QApplication::focusWidget(), order[0]);
  // Each Tab goes to whichever widget has the focus at that moment. The last entry repeats the
  // first, which proves that the order wraps round.
  for (std::size_t i = 1; i < order.size(); ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), order[i]) << "step " << i;
  }
}

TEST_F(ConfigDialogTest, StoredCzechOpensWithCzechTexts) {
  // Only the language is stored. The last text of kCzech is the name of speed 2, so this also
  // checks that a missing Speed falls back to its default.
  WriteStore({"\"Language\"=dword:00000001"});
  auto dialog = OpenDialog();

  EXPECT_EQ(dialog->RadioGroup2->ItemIndex(), 1);
  EXPECT_EQ(LanguageTexts(*dialog), Expected(kCzech));
  ExpectFixedTexts(*dialog);
}

TEST_F(ConfigDialogTest, ChoosingTheLanguageSwitchesEveryTextBothWays) {
  auto dialog = OpenDialog();

  Click(Item(dialog->RadioGroup2, 1));
  EXPECT_EQ(dialog->RadioGroup2->ItemIndex(), 1);
  EXPECT_EQ(LanguageTexts(*dialog), Expected(kCzech));
  ExpectFixedTexts(*dialog);

  // The way back is tested on the same dialog, since texts that were replaced once have to be
  // restored and not merely left alone.
  Click(Item(dialog->RadioGroup2, 0));
  EXPECT_EQ(dialog->RadioGroup2->ItemIndex(), 0);
  EXPECT_EQ(LanguageTexts(*dialog), Expected(kEnglish));
  ExpectFixedTexts(*dialog);
}

TEST_F(ConfigDialogTest, MovingTheSpeedBarNamesEachSpeed) {
  const std::vector<std::vector<QString>> names = {
      {"Extremely slow", "Very slow", "Slow", "Fast", "Very fast", "Extremely fast"},
      {QStringLiteral("Hrozně pomalu"), QStringLiteral("Velmi pomalu"), QStringLiteral("Pomalu"),
       QStringLiteral("Rychle"), QStringLiteral("Velmi rychle"), QStringLiteral("Nejrychleji")}};
  for (int language = 0; language < 2; ++language) {
    auto dialog = OpenDialog();
    // The language is chosen before the bar moves, so each name has to be produced in the current
    // language by the move itself.
    Click(Item(dialog->RadioGroup2, language));
    // Home brings the bar from its default 2 to 0, and each Right then adds one, which visits 0 to
    // 5 in turn.
    QTest::keyClick(N(dialog->SpeedBar), Qt::Key_Home);
    for (int position = 0; position <= 5; ++position) {
      if (position > 0) QTest::keyClick(N(dialog->SpeedBar), Qt::Key_Right);
      // Fatal, because a name compared at the wrong position would say nothing.
      ASSERT_EQ(N(dialog->SpeedBar)->value(), position);
      EXPECT_EQ(N(dialog->labSpeed)->text(), names[language][position])
          << "language " << language << ", position " << position;
    }
  }
}

TEST_F(ConfigDialogTest, OkStoresTheFourSettingsAsDwords) {
  auto dialog = OpenDialog();
  // From the defaults, End gives Speed 5, the second radio button Number 1 (an index, not the 5 in
  // its caption), one click unticks Sound to 0, and the second language is 1.
  QTest::keyClick(N(dialog->SpeedBar), Qt::Key_End);
  Click(Item(dialog->RadioGroup1, 1));
  Click(N(dialog->CheckBox1));
  Click(Item(dialog->RadioGroup2, 1));
  Click(N(dialog->butOK));

  EXPECT_FALSE(D(*dialog).isVisible());
  EXPECT_EQ(dialog->ModalResult(), mrOk);
  // The raw text is checked rather than values read back, which pins down the type and the
  // eight-digit form in the file as well.
  const QByteArray text = StoreBytes();
  for (const char* line : {"\"Speed\"=dword:00000005", "\"Number\"=dword:00000001",
                           "\"Sound\"=dword:00000000", "\"Language\"=dword:00000001"}) {
    EXPECT_TRUE(text.contains(line)) << line << " in\n" << text.toStdString();
  }
}

TEST_F(ConfigDialogTest, EnterPressesOkUnlessAnotherButtonHasTheFocus) {
  WriteStore({"\"Score4\"=hex:01"});
  auto dialog = OpenDialog();
  Click(N(dialog->Button1));  // the focus is now on "Clear Top Score"
  QTest::keyClick(N(dialog->Button1), Qt::Key_Return);
  EXPECT_TRUE(D(*dialog).isVisible());
  // Still missing, so Return pressed the focused button and not OK, which would have stored a
  // speed.
  EXPECT_EQ(Stored("Speed"), -999);

  // The bar does not use Return itself, so the key reaches the dialog's default button. What is
  // stored are the untouched defaults 2, 1, 1 and 0.
  N(dialog->SpeedBar)->setFocus();
  QTest::keyClick(N(dialog->SpeedBar), Qt::Key_Return);
  EXPECT_FALSE(D(*dialog).isVisible());
  EXPECT_EQ(dialog->ModalResult(), mrOk);
  EXPECT_EQ(Stored("Speed"), 2);
  EXPECT_EQ(Stored("Number"), 1);
  EXPECT_EQ(Stored("Sound"), 1);
  EXPECT_EQ(Stored("Language"), 0);
}

TEST_F(ConfigDialogTest, CancelEscAndCloseBoxStoreNothing) {
  const std::vector<std::pair<const char*, std::function<void(TfrmConfig&)>>> closers = {
      {"Cancel", [](TfrmConfig& dialog) { Click(N(dialog.butCancel)); }},
      {"Esc", [](TfrmConfig& dialog) { QTest::keyClick(N(dialog.SpeedBar), Qt::Key_Escape); }},
      {"close box", [](TfrmConfig& dialog) { D(dialog).close(); }},
  };
  // Each of these values is changed in the dialog below: Speed 1 to 5, Number 1 to 0, Sound and
  // Language 0 to 1. A closer that saved even one of them would alter the file. As nothing is
  // saved, each round starts from the same store.
  WriteStore({"\"Speed\"=dword:00000001", "\"Number\"=dword:00000001", "\"Sound\"=dword:00000000",
              "\"Language\"=dword:00000000"});
  const QByteArray before = StoreBytes();
  for (const auto& [name, close] : closers) {
    auto dialog = OpenDialog();
    QTest::keyClick(N(dialog->SpeedBar), Qt::Key_End);
    Click(Item(dialog->RadioGroup1, 0));
    Click(N(dialog->CheckBox1));
    Click(Item(dialog->RadioGroup2, 1));
    close(*dialog);
    EXPECT_FALSE(D(*dialog).isVisible()) << name;
    EXPECT_EQ(dialog->ModalResult(), mrCancel) << name;
    EXPECT_EQ(StoreBytes(), before) << name;
  }
}

TEST_F(ConfigDialogTest, ClearTopScoreActsAtOnceAndCancelKeepsTheSettings) {
  WriteStore({"\"Speed\"=dword:00000003", "\"Number\"=dword:00000001", "\"Sound\"=dword:00000000",
              "\"Language\"=dword:00000001", "\"Score4\"=hex:01,00,00,00", "\"Score5\"=hex:02,00,00,00"});
  auto dialog = OpenDialog();

  Click(N(dialog->Button1));
  EXPECT_TRUE(D(*dialog).isVisible());
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);  // no question, no message
  // Gone before OK or Cancel is pressed; the Cancel below neither brings the scores back nor
  // touches the four settings.
  EXPECT_FALSE(StoreBytes().contains("Score4"));
  EXPECT_FALSE(StoreBytes().contains("Score5"));

  Click(N(dialog->butCancel));
  EXPECT_FALSE(StoreBytes().contains("Score"));
  EXPECT_EQ(Stored("Speed"), 3);
  EXPECT_EQ(Stored("Number"), 1);
  EXPECT_EQ(Stored("Sound"), 0);
  EXPECT_EQ(Stored("Language"), 1);
}

TEST_F(ConfigDialogTest, StoredSpeedAboveRangeOpensAtFastestAndOkStoresIt) {
  WriteStore({"\"Speed\"=dword:00000009"});
  auto dialog = OpenDialog();
  // The stored 9 is cut to the bar's maximum of 5, and since OK saves the bar's position, the
  // number in the store becomes 5.
  EXPECT_EQ(N(dialog->SpeedBar)->value(), 5);
  EXPECT_EQ(N(dialog->labSpeed)->text(), "Extremely fast");

  Click(N(dialog->butOK));
  EXPECT_EQ(Stored("Speed"), 5);
}

// Every way a store can refuse a write: OK still closes, and the error box names the value
// that was not stored; nothing is half-written.
TEST_F(ConfigDialogTest, FailedWriteShowsTheErrorAndStillCloses) {
  struct Case {
    const char* what;
    std::function<void()> make;  // from a store holding Speed 1
  };
  // Shared by the first case, which opens it, and the loop, which closes it; -1 means that no lock
  // is held.
  int lockedFolder = -1;
  const Case cases[] = {
      {"another program holds the lock",  // longer than a writer waits: the key opens, writes fail
       [&] {
         // A flock lock belongs to the open file description, so a lock taken here shuts out a
         // writer in this same process that opens the folder for itself.
         lockedFolder = ::open(QFile::encodeName(StoreFolder()).constData(), O_RDONLY | O_DIRECTORY);
         ASSERT_EQ(::flock(lockedFolder, LOCK_EX), 0);
       }},
      {"the folder is a file",
       [&] {
         QDir(StoreFolder()).removeRecursively();
         QFile file(StoreFolder());
         ASSERT_TRUE(file.open(QIODevice::WriteOnly));
       }},
      {"the store is a link loop",
       [&] {
         QFile::remove(StoreFile());
         ASSERT_TRUE(QFile::link(StoreFile(), StoreFile()));
       }},
      {"the store is a dangling link",
       [&] {
         QFile::remove(StoreFile());
         // The folder of the link's target is missing too, so the target cannot simply be created,
         // as it can be when only the file is absent.
         ASSERT_TRUE(QFile::link(folder_.path() + "/gone/registry.reg", StoreFile()));
       }},
      {"the store is over the size limit",
       [&] {
         QFile file(StoreFile());
         ASSERT_TRUE(file.open(QIODevice::Append));
         // Appending the full limit to a file that already has content puts it over the limit
         // whatever that content's length.
         file.write(QByteArray(RegistryFileStore::kMaxFileSize, ';'));
       }},
  };
  for (const Case& c : cases) {
    // Undoes the previous case. The first call removes a real folder with its links and files but
    // does nothing to a plain file of that name; the second removes that file.
    QDir(StoreFolder()).removeRecursively();
    QFile::remove(StoreFolder());
    WriteStore({"\"Speed\"=dword:00000001"});
    c.make();
    // Taken after the damage is done, so it is the state the failed write has to leave: empty for
    // the link cases and for the folder that is a file, the whole oversized text for the last one.
    const QByteArray before = StoreBytes();
    auto dialog = OpenDialog();
    QTest::keyClick(N(dialog->SpeedBar), Qt::Key_End);
    // The lock has to be held throughout the click, until the writer has given up waiting and the
    // box has been answered.
    const auto [shown, icon] = BoxShownBy([&] { Click(N(dialog->butOK)); });
    // Closing the descriptor releases the lock. Resetting it to -1 keeps the later cases from
    // closing the same number again.
    if (lockedFolder >= 0) ::close(lockedFolder);
    lockedFolder = -1;

    EXPECT_EQ(shown.toStdString(), "Failed to set data for 'Speed'") << c.what;
    EXPECT_EQ(icon, QMessageBox::Critical) << c.what;
    EXPECT_FALSE(D(*dialog).isVisible()) << c.what;
    EXPECT_EQ(StoreBytes(), before) << c.what;
  }
}

TEST_F(ConfigDialogTest, ClearTopScoreThatFailsShowsTheError) {
  WriteStore({"\"Speed\"=dword:00000001", "\"Score4\"=hex:01,00,00,00", "\"Score5\"=hex:02,00,00,00"});
  const QByteArray before = StoreBytes();
  const int lockedFolder = ::open(QFile::encodeName(StoreFolder()).constData(), O_RDONLY | O_DIRECTORY);
  ASSERT_EQ(::flock(lockedFolder, LOCK_EX), 0);
  auto dialog = OpenDialog();
  QElapsedTimer clock;
  // Started once the dialog is open, so that only the click and its wait for the lock are
  // measured.
  clock.start();
  const auto [shown, icon] = BoxShownBy([&] { Click(N(dialog->Button1)); });
  ::close(lockedFolder);
  // Both tables are to be cleared, but the box names the first, Score4.
  EXPECT_EQ(shown.toStdString(), "Failed to set data for 'Score4'");
  EXPECT_EQ(icon, QMessageBox::Critical);
  EXPECT_LT(clock.elapsed(), 8000) << "one wait for the lock, not one for each table";
  // Unlike OK, a failed clear leaves the dialog open.
  EXPECT_TRUE(D(*dialog).isVisible());
  EXPECT_EQ(StoreBytes(), before);
}

TEST_F(ConfigDialogTest, ClosingHandsTheForegroundBackToTheCaller) {
  RecordingSystem system;
  // Only a pointer is passed, so the object has to outlive its use; it is detached again below
  // before it goes out of scope.
  SetSystemServices(&system);
  CallerWindow = 4242;
  {
    // The inner scope destroys the dialog while the recorder is still in place, so a call made at
    // destruction would be counted too.
    auto dialog = OpenDialog();
    Click(N(dialog->butCancel));
  }
  CallerWindow = 0;
  SetSystemServices(nullptr);
  // Exactly one call with the caller's handle: handing over twice fails just as not doing it at
  // all.
  EXPECT_EQ(system.foreground, std::vector<WindowHandle>{4242});
}

}  // namespace
