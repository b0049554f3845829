// Leaving the saver: moves over the board as real mouse events, the refused close, the
// scores saved on the way out, and leaving while the thread runs. (The first mouse
// position, the forgiven event, button press and release: tests/forms/SaverRulesTest;
// the Windows 95 password check: tests/forms/SaverPasswordRulesTest.)

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTimer>

#include <memory>
#include <string>
#include <vector>

#include "SaverTestSupport.h"
#include "qt/QtDrawGrid.h"
#include "platform/Registry.h"
#include "platform/SystemServices.h"
#include "savRun.h"
#include "scores/TopScores.h"
#include "settings/Settings.h"

namespace {

class SaverLeaveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QApplication::setQuitOnLastWindowClosed(false);
    config_.WriteStore({"[HKEY_CURRENT_USER\\Software\\Varnok Puzzle]", "\"Speed\"=dword:00000005"});
  }
  void TearDown() override {
    form_.reset();
    TThread::TerminateAndWaitAll();
    SetSystemServices(nullptr);
    QApplication::setQuitOnLastWindowClosed(true);
  }

  TfrmFullScreen& Create() {
    form_ = std::make_unique<TfrmFullScreen>();
    form_->FormCreate(TMonitor{{0, 0, 1024, 768}, 24});
    form_->Timer1->SetEnabled(false);
    return *form_;
  }

  TfrmFullScreen& CreateShown() {
    TfrmFullScreen& form = Create();
    Q(&form)->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(Q(&form)));
    return form;
  }

  static bool Left() { return Puzzle.CloseAllowed; }

  TempConfigHome config_;
  std::unique_ptr<TfrmFullScreen> form_;
};

TEST_F(SaverLeaveTest, MovesOverTheBoardOrThePictureNeverReachTheWindowButABoardClickLeaves) {
  TfrmFullScreen& form = CreateShown();
  for (int i = 1; i <= 4; ++i) QTest::mouseMove(Q(form.DrawGrid1), QPoint(10 * i, 10 * i));
  QTest::mouseMove(Q(form.Image1), QPoint(3, 3));
  EXPECT_EQ(Puzzle.LastMouseX, kNoMousePosition);

  const QRect board = Q(form.DrawGrid1)->geometry();
  const int x = board.right() + 5 < Q(&form)->width() ? board.right() + 5 : board.left() - 5;
  QTest::mouseMove(Q(&form), QPoint(x, 7));
  EXPECT_EQ(Puzzle.LastMouseX, x);
  EXPECT_EQ(Puzzle.LastMouseY, 7);
  EXPECT_FALSE(Left());

  QTest::mousePress(Q(form.DrawGrid1), Qt::LeftButton, {}, QPoint(20, 20));
  EXPECT_TRUE(Left());
  EXPECT_FALSE(Q(&form)->isVisible());
}

TEST_F(SaverLeaveTest, CloseIsRefusedUnlessLeavingAndLeavingSavesTheScores) {
  TfrmFullScreen& form = CreateShown();
  EXPECT_FALSE(Q(&form)->close());
  EXPECT_TRUE(Q(&form)->isVisible());
  EXPECT_TRUE(config_.ReadStore().indexOf(QStringLiteral("Score4")) < 0);

  ScoreEntry won4, won5;  // results of this run the win sequence could not store
  won4.Level = 3;
  won5.Level = 1;
  won5.Seconds = 77;
  NoteNewTopScore(Puzzle.Unsaved, 4, won4);
  NoteNewTopScore(Puzzle.Unsaved, 5, won5);
  form.LeaveSaver();
  EXPECT_FALSE(Q(&form)->isVisible());
  EXPECT_EQ(form.SaverThread, nullptr);
  EXPECT_EQ(Q(&form)->cursor().shape(), Qt::ArrowCursor);

  TRegistry registry;
  ASSERT_TRUE(registry.OpenKey(kSettingsKey, false));
  TopScoreTable scores4{}, scores5{};
  EXPECT_EQ(registry.ReadBinaryData("Score4", &scores4, sizeof scores4), 160);
  EXPECT_EQ(registry.ReadBinaryData("Score5", &scores5, sizeof scores5), 160);
  EXPECT_EQ(scores4[0].Level, 3);
  EXPECT_EQ(scores5[0].Seconds, 77);
}

// The close's save may wait for a store another program holds: the window is gone
// before it starts, with the result still unsaved.
TEST_F(SaverLeaveTest, TheWindowHidesBeforeTheCloseSaves) {
  TfrmFullScreen& form = CreateShown();
  ScoreEntry won;  // a result the win sequence could not store
  won.Level = 2;
  NoteNewTopScore(Puzzle.Unsaved, 5, won);

  struct HideWatch : QObject {
    bool hidUnsaved = false;
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::Hide) hidUnsaved = !Puzzle.Unsaved.Empty();
      return false;
    }
  } watch;
  Q(&form)->installEventFilter(&watch);
  form.LeaveSaver();
  EXPECT_FALSE(Q(&form)->isVisible());
  EXPECT_TRUE(watch.hidUnsaved);
  EXPECT_TRUE(Puzzle.Unsaved.Empty()) << "stored after hiding";
  EXPECT_GE(config_.ReadStore().indexOf(QStringLiteral("Score5")), 0);
}

// ---- Leaving while the saver thread runs (also under ThreadSanitizer) ------------------

using SaverLeaveExit = SaverLeaveTest;

TEST_F(SaverLeaveExit, LeavingWhileTheThreadStepsEndsItCleanly) {
  TfrmFullScreen& form = CreateShown();
  ASSERT_NE(form.SaverThread, nullptr);
  ASSERT_TRUE(WaitUntil([] { return Puzzle.ReplayStep >= 5; }));
  form.LeaveSaver();
  EXPECT_EQ(form.SaverThread, nullptr);
  TThread::TerminateAndWaitAll();
  EXPECT_EQ(TThread::LiveCount(), 0);
  const int step = Puzzle.ReplayStep;
  QTest::qWait(20);
  EXPECT_EQ(Puzzle.ReplayStep, step);
}

}  // namespace
