// The two top-score dialogs: layout and captions in both languages, the table's
// texts, and how they close (Enter, the buttons, never Esc or the window's close).

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <functional>
#include <string>

#include "../forms/ScoreRow.h"
#include "qt/QtForms.h"
#include "savScore.h"
#include "savScoreName.h"
#include "scores/Cp1250.h"

namespace {

// The widgets that show the forms and controls.
QDialog& D(TForm& form) { return *static_cast<QDialog*>(QtWidgetOf(form)); }
// The static casts are unchecked, so each overload must name the class of the widget that really
// stands behind its control. The control type picks the overload, and the checks then work on
// plain Qt widgets.
QLabel* N(TLabel* control) { return static_cast<QLabel*>(QtWidgetOf(*control)); }
QLineEdit* N(TEdit* control) { return static_cast<QLineEdit*>(QtWidgetOf(*control)); }
QPushButton* N(TButton* control) { return static_cast<QPushButton*>(QtWidgetOf(*control)); }
QFrame* N(TPanel* control) { return static_cast<QFrame*>(QtWidgetOf(*control)); }

// Runs `action` on the modal dialog once it is up (and has had its show event). If the
// dialog is still open five seconds later, the test fails and the dialog is closed.
void WhenModal(std::function<void(QDialog*)> action) {
  // Both live on the heap because this function returns before the dialog opens; the ticks come
  // later, inside the dialog's own event loop. The handler frees them on each of its two ways out.
  auto* poll = new QTimer;
  auto* started = new int(0);
  QObject::connect(poll, &QTimer::timeout, [poll, started, action] {
    // Null while no modal widget is up, and also when the modal widget is not a QDialog; both
    // count as still waiting.
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    // Wait for the activation too (it may come a little after the show), so the focus
    // checks see the state the user sees; a dialog that never activates still runs.
    const bool settled = dialog != nullptr && (dialog->isActiveWindow() || *started > 100);
    if (dialog != nullptr && dialog->isVisible() && settled) {
      // Stopping comes first: the action may run events itself, and another tick would read the
      // freed counter and start the action twice. The timer is in the middle of its own signal
      // here, so it is deleted only once control is back in the event loop.
      poll->stop();
      poll->deleteLater();
      delete started;
      action(dialog);
      return;
    }
    // At 10 ms a tick, the 501st tick without a visible dialog gives up after about five seconds.
    // The counter also serves the activation wait above, which ends after about one second.
    if (++*started > 500) {
      poll->stop();
      poll->deleteLater();
      delete started;
      ADD_FAILURE() << "no modal dialog came up";
    }
  });
  poll->start(10);
}

// Fails and closes the dialog when `action` left it open.
void EnsureClosed(QDialog* dialog, const char* why) {
  // Returns at once; the check runs 200 ms later. With the dialog as context, the call is dropped
  // if the dialog is destroyed first. The message is kept as a bare pointer, so it must outlive
  // the wait, as a string literal does.
  QTimer::singleShot(200, dialog, [dialog, why] {
    if (dialog->isVisible()) {
      ADD_FAILURE() << why;
      // Ends the modal loop so a failed test does not hang. The 0 differs from the results 1 and 2
      // that the buttons give.
      dialog->done(0);
    }
  });
}

void ExpectGeometry(const QWidget* control, int left, int top, int width, int height) {
  SCOPED_TRACE(control->objectName().toStdString());
  EXPECT_EQ(control->geometry(), QRect(left, top, width, height));
}

// For labels only: the cast result is used without a null check.
void ExpectPlace(const QWidget* control, int left, int top) {
  SCOPED_TRACE(control->objectName().toStdString());
  EXPECT_EQ(control->pos(), QPoint(left, top));
  EXPECT_EQ(control->height(), 16);
  // Sized to its text, and the text fits in the dialog.
  const auto* label = qobject_cast<const QLabel*>(control);
  EXPECT_GE(control->width(), label->fontMetrics().horizontalAdvance(label->text()));
  EXPECT_LE(control->geometry().right(), control->parentWidget()->width());
}

void ExpectNoCloseBox(const QDialog& dialog) {
  const Qt::WindowFlags flags = dialog.windowFlags();
  EXPECT_TRUE(flags & Qt::WindowTitleHint);
  // Without this hint Qt adds its default title bar buttons, so the two absent flags below depend
  // on it.
  EXPECT_TRUE(flags & Qt::CustomizeWindowHint);
  EXPECT_FALSE(flags & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(flags & Qt::WindowSystemMenuHint);
}

void ExpectCentred(const QDialog& dialog) {
  // One pixel of slack covers rounding. A frame 413 wide on a 1024 wide screen leaves 611, an odd
  // rest, so it may start at 305 or 306; its centre is then 511 or 512 against the screen's 511.
  const QRect screen = dialog.screen()->geometry();
  EXPECT_LE(std::abs(dialog.frameGeometry().center().x() - screen.center().x()), 1);
  EXPECT_LE(std::abs(dialog.frameGeometry().center().y() - screen.center().y()), 1);
}

// Types text the way a keyboard would, letters outside ASCII too.
void Type(QWidget* widget, const QString& text) {
  // The letter travels in the event's text and the key code stays unknown, so no key has to exist
  // for it. The loop goes by UTF-16 unit, which is one whole letter for the Czech ones used here.
  for (const QChar letter : text) {
    QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, QString(letter), Qt::NoModifier);
    QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, QString(letter), Qt::NoModifier);
  }
}

std::string Cp1250(const char* utf8) { return Utf8ToCp1250(utf8); }

// --- ScoreName ---------------------------------------------------------------------

TEST(ScoreNameTest, HasTheDesignedLayoutInBothLanguages) {
  // The first half checks the form as constructed, never shown and still in English. The second
  // half runs inside AskPlayerName, which has put in the Czech texts by then.
  TScoreName form;
  QDialog& dialog = D(form);
  EXPECT_EQ(dialog.size(), QSize(413, 84));
  EXPECT_EQ(dialog.windowTitle(), "You have top score");
  ExpectNoCloseBox(dialog);
  ExpectGeometry(N(form.Edit1), 120, 8, 273, 24);
  ExpectGeometry(N(form.Button1), 42, 48, 113, 25);
  ExpectGeometry(N(form.Button2), 258, 48, 113, 25);
  EXPECT_EQ(N(form.Label1)->text(), "Enter your name:");
  EXPECT_EQ(N(form.Button1)->text(), "OK");
  EXPECT_EQ(N(form.Button2)->text(), "Cancel");
  EXPECT_EQ(N(form.Edit1)->maxLength(), 20);
  EXPECT_TRUE(N(form.Button1)->isDefault());
  // A font sized in points reports -1 here, so these checks also require sizes set in pixels.
  EXPECT_EQ(dialog.font().pixelSize(), 11);
  EXPECT_EQ(N(form.Button1)->font().pixelSize(), 11);
  EXPECT_EQ(N(form.Label1)->font().pixelSize(), 13);
  EXPECT_EQ(N(form.Edit1)->font().pixelSize(), 13);
  EXPECT_EQ(N(form.Edit1)->nextInFocusChain(), N(form.Button1));
  EXPECT_EQ(N(form.Button1)->nextInFocusChain(), N(form.Button2));
  // The label sizes itself to its text and stays clear of the edit.
  ExpectPlace(N(form.Label1), 8, 16);
  // The label starts at 8 and the edit at 120, so the text may be at most 112 pixels wide. The
  // Czech text is held to the same limit below.
  EXPECT_LT(N(form.Label1)->geometry().right(), N(form.Edit1)->x());

  // Must be set up before AskPlayerName, which blocks until the dialog closes. Capturing by
  // reference works because the form outlives that call.
  WhenModal([&](QDialog* shown) {
    EXPECT_EQ(shown, &dialog);
    EXPECT_EQ(QApplication::focusWidget(), N(form.Edit1));
    ExpectCentred(dialog);
    EXPECT_EQ(dialog.windowTitle(), "Máte nejlepší skóre");
    EXPECT_EQ(N(form.Label1)->text(), "Vlož své jméno");
    EXPECT_EQ(N(form.Button1)->text(), "OK");
    EXPECT_EQ(N(form.Button2)->text(), "Storno");
    ExpectPlace(N(form.Label1), 8, 16);
    EXPECT_LT(N(form.Label1)->geometry().right(), N(form.Edit1)->x());
    N(form.Button1)->click();
  });
  form.AskPlayerName(1);
}

TEST(ScoreNameTest, EnterPressesOkAndTheTypedNameComesBack) {
  TScoreName form;
  QDialog& dialog = D(form);
  WhenModal([&](QDialog*) {
    QTest::keyClicks(N(form.Edit1), "Eva");
    // The key goes to the edit, not to a button: Enter has to reach OK through its being the
    // default button.
    QTest::keyClick(N(form.Edit1), Qt::Key_Return);
    EnsureClosed(&dialog, "Enter did not close the dialog");
  });
  EXPECT_EQ(form.AskPlayerName(0), "Eva");
  // Also proves that OK closed the dialog, since the fallback in EnsureClosed would leave 0.
  EXPECT_EQ(dialog.result(), 1);
}

TEST(ScoreNameTest, EscAndTheWindowsCloseDoNothingCancelReturnsTheName) {
  TScoreName form;
  QDialog& dialog = D(form);
  WhenModal([&](QDialog*) {
    Type(N(form.Edit1), "Jiří");
    QTest::keyClick(N(form.Edit1), Qt::Key_Escape);
    EXPECT_TRUE(dialog.isVisible()) << "Esc closed the name dialog";
    dialog.close();
    EXPECT_TRUE(dialog.isVisible()) << "the window's close closed the name dialog";
    N(form.Button2)->click();
  });
  // Cancel still hands back the typed text; only the result, 2 instead of 1, tells the two buttons
  // apart.
  EXPECT_EQ(form.AskPlayerName(0), "Jiří");
  EXPECT_EQ(dialog.result(), 2);
}

TEST(ScoreNameTest, TheFieldIsEmptiedBeforeEveryShowing) {
  TScoreName form;
  WhenModal([&](QDialog*) {
    QTest::keyClicks(N(form.Edit1), "Old name");
    N(form.Button1)->click();
  });
  // An assertion, because the second showing proves nothing unless the first really left text in
  // the field.
  ASSERT_EQ(form.AskPlayerName(0), "Old name");
  WhenModal([&](QDialog*) {
    EXPECT_EQ(N(form.Edit1)->text(), "");
    N(form.Button1)->click();
  });
  EXPECT_EQ(form.AskPlayerName(0), "");
}

TEST(ScoreNameTest, TwentyCzechLettersFitAndNoMore) {
  TScoreName form;
  WhenModal([&](QDialog*) {
    // Five letters more than the field's limit of 20; the surplus is dropped.
    Type(N(form.Edit1), QString(25, QChar(u'ř')));
    N(form.Button1)->click();
  });
  const std::string name = form.AskPlayerName(1);
  EXPECT_EQ(QString::fromStdString(name), QString(20, QChar(u'ř')));
  // The name comes back as UTF-8, where each of these letters takes two bytes, 40 in all. In
  // CP1250 each takes one, so the full name needs 20 bytes.
  EXPECT_EQ(Utf8ToCp1250(name).size(), 20u);
}

// --- ScoreDlg ----------------------------------------------------------------------

TEST(ScoreDlgTest, HasTheDesignedLayout) {
  TScoreDlg form;
  QDialog& dialog = D(form);
  EXPECT_EQ(dialog.size(), QSize(448, 219));
  ExpectNoCloseBox(dialog);
  EXPECT_EQ(dialog.font().pixelSize(), 13);
  ExpectPlace(N(form.Label11), 40, 8);
  ExpectPlace(N(form.Label12), 104, 8);
  ExpectPlace(N(form.Label18), 168, 8);
  EXPECT_EQ(N(form.Label11)->text(), "Level");
  EXPECT_EQ(N(form.Label12)->text(), "Time");
  EXPECT_EQ(N(form.Label18)->text(), "Name");
  ExpectGeometry(N(form.Panel1), 8, 33, 433, 7);
  ExpectGeometry(N(form.Button1), 187, 176, 73, 25);
  EXPECT_EQ(N(form.Button1)->text(), "OK");
  EXPECT_EQ(N(form.LabelName[0])->text(), "WWWWWWWWWWWWWWWWWWWW");
  ExpectGeometry(N(form.LabelName[0]), 168, 48, 260, 16);
  // Rows are 24 pixels apart, with tops at 48, 72, 96, 120 and 144; the last ends at 160, above
  // the button at 176.
  for (int k = 0; k < 5; ++k) {
    const int top = 48 + 24 * k;
    ExpectPlace(N(form.RankLabels[k]), 16, top);
    EXPECT_EQ(N(form.RankLabels[k])->text(), QString::number(k + 1) + ".");
    ExpectPlace(N(form.LabelLevel[k]), 40, top);
    ExpectPlace(N(form.LabelTime[k]), 104, top);
    EXPECT_EQ(N(form.LabelName[k])->pos(), QPoint(168, top));
  }
}

TEST(ScoreDlgTest, ShowsTheTableOfTheBoardSizeWithPaddedLevelsAndTimes) {
  PuzzleState state;
  state.BoardSize = 4;
  state.Language = 0;
  // The times sit on the edges of the format: 360000 s is 100 hours and needs a third hour digit,
  // 86400 s must show as 24 hours and not wrap to zero, and 3725 s is 1 h 2 min 5 s. Names go in
  // as CP1250 bytes.
  state.TopScores4 = {Row(1234, 360000, Cp1250("Žluťoučký kůň")), Row(12, 86400, "Eva"),
                      Row(7, 86399, std::string(20, 'W')), Row(1, 3725, "Ann"), Row(0, 0, "")};
  // A decoy: if the dialog took the table of the other board size, this row would show up in the
  // checks.
  state.TopScores5[0] = Row(99, 99, "Five");

  TScoreDlg form;
  QDialog& dialog = D(form);
  WhenModal([&](QDialog*) {
    ExpectCentred(dialog);
    EXPECT_EQ(dialog.windowTitle(), "Puzzle4 - Top 5");
    // Levels are padded with spaces to three characters, so 12 gains one space, while 1234 is
    // wider and stays whole.
    const char* levels[] = {"1234", " 12", "  7", "  1", "  0"};
    const char* times[] = {"100:00:00", "24:00:00", "23:59:59", "01:02:05", "00:00:00"};
    const QString names[] = {"Žluťoučký kůň", "Eva", QString(20, 'W'), "Ann", ""};
    for (int k = 0; k < 5; ++k) {
      SCOPED_TRACE(k + 1);
      EXPECT_EQ(N(form.LabelLevel[k])->text(), levels[k]);
      EXPECT_EQ(N(form.LabelTime[k])->text(), times[k]);
      EXPECT_EQ(N(form.LabelName[k])->text(), names[k]);
      ExpectPlace(N(form.LabelLevel[k]), 40, 48 + 24 * k);
      ExpectPlace(N(form.LabelTime[k]), 104, 48 + 24 * k);
      ExpectPlace(N(form.LabelName[k]), 168, 48 + 24 * k);
    }
    EXPECT_EQ(N(form.Label12)->text(), "Time");
    EXPECT_EQ(N(form.Label18)->text(), "Name");
    N(form.Button1)->click();
  });
  form.ShowTopScores(state);
  EXPECT_EQ(dialog.result(), 1);
}

TEST(ScoreDlgTest, CzechCaptionsForTheFiveByFiveTable) {
  TopScoreTable four{};
  TopScoreTable five{};
  // The decoy is now in the 4x4 table; the board size 5 passed below must select the other one.
  four[0] = Row(50, 50, "Four");
  five[0] = Row(3, 125, Cp1250("Jiří"));
  TScoreDlg form;
  QDialog& dialog = D(form);
  WhenModal([&](QDialog*) {
    EXPECT_EQ(dialog.windowTitle(), "Puzzle5 - 5 nejlepších");
    EXPECT_EQ(N(form.Label11)->text(), "Level");
    EXPECT_EQ(N(form.Label12)->text(), "Čas");
    EXPECT_EQ(N(form.Label18)->text(), "Jméno");
    EXPECT_EQ(N(form.Button1)->text(), "OK");
    EXPECT_EQ(N(form.LabelLevel[0])->text(), "  3");
    EXPECT_EQ(N(form.LabelTime[0])->text(), "00:02:05");
    EXPECT_EQ(N(form.LabelName[0])->text(), "Jiří");
    // Rows never filled in are zeroed by the braces above and must show an empty name.
    EXPECT_EQ(N(form.LabelName[1])->text(), "");
    N(form.Button1)->click();
  });
  form.ShowTopScores(1, 5, four, five);
}

TEST(ScoreDlgTest, OnlyOkClosesIt) {
  TScoreDlg form;
  QDialog& dialog = D(form);
  TopScoreTable empty{};
  WhenModal([&](QDialog*) {
    // OK has the focus from the start, so Enter works without a click or Tab.
    EXPECT_EQ(QApplication::focusWidget(), N(form.Button1));
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_TRUE(dialog.isVisible()) << "Esc closed the top five";
    dialog.close();
    EXPECT_TRUE(dialog.isVisible()) << "the window's close closed the top five";
    QTest::keyClick(N(form.Button1), Qt::Key_Return);
    EnsureClosed(&dialog, "Enter on OK did not close the top five");
  });
  form.ShowTopScores(0, 4, empty, empty);
  // Esc and the window's close were ignored, so the 1 can only come from OK.
  EXPECT_EQ(dialog.result(), 1);
}

}  // namespace
