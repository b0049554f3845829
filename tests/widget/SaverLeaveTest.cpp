// Leaving the saver: the first mouse position, the forgiven event, button press and
// release, moves over the board, the refused close, the scores saved on the way out,
// the Windows 95 password check with a fake system, and leaving while the thread runs.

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

TEST_F(SaverLeaveTest, FirstPositionIsRecordedOneMovementForgivenAndTheNextLeaves) {
  TfrmFullScreen& form = Create();
  form.FormMouseMove(0, 100, 100);
  EXPECT_EQ(Puzzle.LastMouseX, 100);
  EXPECT_EQ(Puzzle.LastMouseY, 100);
  EXPECT_EQ(form.ActivityGrace, 1);
  for (int i = 0; i < 5; ++i) form.FormMouseMove(0, 100, 100);  // the same place never counts
  EXPECT_EQ(form.ActivityGrace, 1);
  form.FormMouseMove(0, 101, 100);
  EXPECT_EQ(form.ActivityGrace, 0);
  form.FormMouseMove(0, 101, 100);
  EXPECT_FALSE(Left());
  form.FormMouseMove(0, 101, 101);
  EXPECT_TRUE(Left());
}

TEST_F(SaverLeaveTest, ButtonReleaseUsesTheGraceButAPressLeavesAtOnce) {
  TfrmFullScreen& form = Create();
  form.FormMouseUp(TMouseButton::mbLeft, 0, 5, 5);
  EXPECT_FALSE(Left());
  form.FormMouseUp(TMouseButton::mbLeft, 0, 5, 5);
  EXPECT_TRUE(Left());

  TfrmFullScreen& second = Create();
  EXPECT_FALSE(Left());
  second.FormMouseDown(TMouseButton::mbRight, 0, 5, 5);
  EXPECT_TRUE(Left());
  second.FormMouseDown(TMouseButton::mbLeft, 0, 5, 5);  // activity while closing: same path, no harm
  EXPECT_TRUE(Left());
}

TEST_F(SaverLeaveTest, TheGameOnlyRecordsMouseActivity) {
  TfrmFullScreen& form = Create();
  Puzzle.AutoMode = false;
  form.FormMouseMove(0, 1, 1);
  form.FormMouseMove(0, 2, 2);
  form.FormMouseMove(0, 3, 3);
  form.FormMouseUp(TMouseButton::mbLeft, 0, 3, 3);
  form.FormMouseDown(TMouseButton::mbLeft, 0, 3, 3);
  EXPECT_FALSE(Left());
  EXPECT_EQ(Puzzle.LastMouseX, 3);
  EXPECT_EQ(form.ActivityGrace, 1);
}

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

// ---- The Windows 95 family: the password library of a fake system ------------------

enum class Library { Missing, WithoutExport, SaysRight, SaysWrong };

class FakeWindows95 final : public SystemServices {
 public:
  Library library = Library::SaysRight;
  std::vector<std::string> loaded;
  int dialogs = 0;
  std::function<void()> duringDialog;

  bool IsNtFamily() const override { return false; }
  WindowHandle ForegroundWindow() const override { return 0; }
  void SetForegroundWindow(WindowHandle) override {}
  std::string SystemDirectory() const override { return "C:\\WINDOWS\\SYSTEM"; }
  std::unique_ptr<PasswordLibrary> LoadPasswordLibrary(const std::string& path) override;
};

class FakePasswordLibrary final : public PasswordLibrary {
 public:
  explicit FakePasswordLibrary(FakeWindows95& system) : system_(system) {}
  bool HasVerifyScreenSavePwd() const override { return system_.library != Library::WithoutExport; }
  bool VerifyScreenSavePwd(WindowHandle) override {
    ++system_.dialogs;
    if (system_.duringDialog) system_.duringDialog();
    return system_.library == Library::SaysRight;
  }
  bool HasPwdChangePassword() const override { return false; }
  void PwdChangePassword(const std::string&, WindowHandle) override {}

 private:
  FakeWindows95& system_;
};

std::unique_ptr<PasswordLibrary> FakeWindows95::LoadPasswordLibrary(const std::string& path) {
  loaded.push_back(path);
  if (library == Library::Missing) return nullptr;
  return std::make_unique<FakePasswordLibrary>(*this);
}

struct PasswordCase {
  const char* Name;
  std::vector<std::string> Desktop;  // lines of "Control Panel\desktop"; empty: no such key
  Library Kind;
  bool Leaves;
  int Dialogs;
};
void PrintTo(const PasswordCase& c, std::ostream* out) { *out << c.Name; }

const std::string kDesktop = "[HKEY_CURRENT_USER\\Control Panel\\desktop]";

class SaverPassword : public SaverLeaveTest, public ::testing::WithParamInterface<PasswordCase> {};

TEST_P(SaverPassword, AsksOnlyWhenAPasswordIsSetAndStaysOnAWrongOne) {
  const PasswordCase c = GetParam();
  std::vector<std::string> lines = {"[HKEY_CURRENT_USER\\Software\\Varnok Puzzle]"};
  lines.insert(lines.end(), c.Desktop.begin(), c.Desktop.end());
  config_.WriteStore(lines);

  FakeWindows95 system;
  system.library = c.Kind;
  SetSystemServices(&system);
  TfrmFullScreen& form = Create();
  Qt::CursorShape duringDialog = Qt::BlankCursor;
  system.duringDialog = [&] { duringDialog = Q(&form)->cursor().shape(); };
  form.ActivityGrace = 0;
  Puzzle.PuzzleActive = false;  // as a key press leaves it

  form.TryLeaveSaver();
  EXPECT_EQ(Left(), c.Leaves) << c.Name;
  EXPECT_EQ(system.dialogs, c.Dialogs) << c.Name;
  if (c.Dialogs > 0) {
    EXPECT_EQ(duringDialog, Qt::ArrowCursor) << c.Name;
  }
  if (!system.loaded.empty()) {
    EXPECT_EQ(system.loaded[0], "C:\\WINDOWS\\SYSTEM\\PASSWORD.CPL") << c.Name;
  }
  if (!c.Leaves) {
    EXPECT_EQ(form.ActivityGrace, 1) << c.Name;
    EXPECT_TRUE(Puzzle.PuzzleActive) << c.Name;
    EXPECT_EQ(Q(&form)->cursor().shape(), Qt::BlankCursor) << c.Name;
    EXPECT_EQ(Q(form.DrawGrid1)->cursor().shape(), Qt::BlankCursor) << c.Name;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Windows95, SaverPassword,
    ::testing::Values(
        PasswordCase{"right-password", {kDesktop, "\"ScreenSaveUsePassword\"=dword:00000001"}, Library::SaysRight, true, 1},
        PasswordCase{"wrong-password-or-cancel", {kDesktop, "\"ScreenSaveUsePassword\"=dword:00000001"}, Library::SaysWrong, false, 1},
        PasswordCase{"no-password-set", {kDesktop, "\"ScreenSaveUsePassword\"=dword:00000000"}, Library::SaysWrong, true, 0},
        PasswordCase{"value-missing", {kDesktop}, Library::SaysWrong, true, 0},
        PasswordCase{"key-missing", {}, Library::SaysWrong, true, 0},
        PasswordCase{"value-not-a-number", {kDesktop, "\"ScreenSaveUsePassword\"=\"1\""}, Library::SaysWrong, true, 0},
        PasswordCase{"library-missing", {kDesktop, "\"ScreenSaveUsePassword\"=dword:00000001"}, Library::Missing, true, 0},
        PasswordCase{"export-missing", {kDesktop, "\"ScreenSaveUsePassword\"=dword:00000001"}, Library::WithoutExport, true, 0}));

TEST_F(SaverLeaveTest, WrongPasswordInTheGameKeepsThePointer) {
  config_.WriteStore({kDesktop, "\"ScreenSaveUsePassword\"=dword:00000001"});
  FakeWindows95 system;
  system.library = Library::SaysWrong;
  SetSystemServices(&system);
  TfrmFullScreen& form = Create();
  Puzzle.AutoMode = false;
  form.NewPuzzle();
  form.TryLeaveSaver();
  EXPECT_FALSE(Left());
  EXPECT_EQ(Q(&form)->cursor().shape(), Qt::ArrowCursor);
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
