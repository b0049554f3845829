// Leaving the saver on the Windows 95 family, on the display-less back end: the saver
// password is asked through the system's password library only when the desktop says one
// is set, and a wrong one keeps the saver running.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FullScreenWindow.h"
#include "platform/SystemServices.h"

namespace {

// The four ways the password library can turn out: no library to load, a library without the
// verify export, and one whose check accepts or refuses. The system fake holds the choice and the
// library fake reads it on each call, so one field steers loading, the export test and the answer.
enum class Library { Missing, WithoutExport, SaysRight, SaysWrong };

class FakeWindows95 final : public SystemServices {
 public:
  Library library = Library::SaysRight;
  // Records a path even when the load then fails, because the push comes before the test for
  // Missing.
  std::vector<std::string> loaded;
  int dialogs = 0;
  // Runs inside the verify call, so a test can look at the form while the password dialog would be
  // up. An empty function is skipped.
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
  // The count goes up before the answer is worked out, so a refused password is counted too. With
  // WithoutExport a call would count a dialog and return false, which makes a caller that skips
  // the export test fail both expectations of that row.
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

// Defined here because make_unique needs the complete FakePasswordLibrary, whose own methods need
// the complete FakeWindows95.
std::unique_ptr<PasswordLibrary> FakeWindows95::LoadPasswordLibrary(const std::string& path) {
  loaded.push_back(path);
  if (library == Library::Missing) return nullptr;
  return std::make_unique<FakePasswordLibrary>(*this);
}

// The desktop's key, after the program's, with the given value lines; "" for no such key.
std::string Desktop(const std::string& values) {
  return "\r\n[HKEY_CURRENT_USER\\Control Panel\\desktop]\r\n" + values;
}
const std::string kPasswordOn = Desktop("\"ScreenSaveUsePassword\"=dword:00000001\r\n");

class SaverPasswordRules : public FullScreenWindowTest {
 protected:
  void TearDown() override {
    FullScreenWindowTest::TearDown();
    SetSystemServices(nullptr);
  }
  static bool Left() { return Puzzle.CloseAllowed; }
};

// The rows that must not ask for a password use SaysWrong where they can: if the dialog came up by
// mistake, the saver would stay and the dialog count would be 1, so the row would fail twice.
TEST_F(SaverPasswordRules, AskedOnlyWhenAPasswordIsSetAndAWrongOneStays) {
  struct Case {
    const char* What;
    std::string Store;  // after the program's key
    Library Kind;
    bool Leaves;
    int Dialogs;
  };
  const Case cases[] = {
      {"right password", kPasswordOn, Library::SaysRight, true, 1},
      {"wrong password or Cancel", kPasswordOn, Library::SaysWrong, false, 1},
      {"no password set", Desktop("\"ScreenSaveUsePassword\"=dword:00000000\r\n"), Library::SaysWrong, true, 0},
      {"value missing", Desktop(""), Library::SaysWrong, true, 0},
      {"key missing", "", Library::SaysWrong, true, 0},
      {"value not a number", Desktop("\"ScreenSaveUsePassword\"=\"1\"\r\n"), Library::SaysWrong, true, 0},
      {"library missing", kPasswordOn, Library::Missing, true, 0},
      {"export missing", kPasswordOn, Library::WithoutExport, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    CloseWindow();
    FakeWindows95 system;
    system.library = c.Kind;
    // The fake must be in place before the window opens, so that the window works with this row's
    // system from its start.
    SetSystemServices(&system);
    OpenWindow(c.Store);
    // Starts as crNone so that a dialog hook that never ran cannot pass the crDefault check below.
    TCursor duringDialog = TCursor::crNone;
    system.duringDialog = [&] { duringDialog = form_->Cursor(); };
    // Zero here makes the 1 expected after a refusal a value that the refusal itself must have
    // set.
    form_->ActivityGrace = 0;
    Puzzle.PuzzleActive = false;  // as a key press leaves it

    form_->TryLeaveSaver();
    EXPECT_EQ(Left(), c.Leaves);
    EXPECT_EQ(system.dialogs, c.Dialogs);
    if (c.Dialogs > 0) {
      EXPECT_EQ(duringDialog, TCursor::crDefault) << "the pointer shows for the password";
    }
    // The system directory has no trailing backslash, so the form has to add one before the file
    // name. Rows that never ask for the library leave the list empty.
    if (!system.loaded.empty()) {
      EXPECT_EQ(system.loaded[0], "C:\\WINDOWS\\SYSTEM\\PASSWORD.CPL");
    }
    // A refusal must undo the attempt to leave: one movement is forgiven again, the puzzle runs,
    // and the pointer is hidden on the form and on the grid, which has a cursor of its own.
    if (!c.Leaves) {
      EXPECT_EQ(form_->ActivityGrace, 1);
      EXPECT_TRUE(Puzzle.PuzzleActive);
      EXPECT_EQ(form_->Cursor(), TCursor::crNone);
      EXPECT_EQ(form_->DrawGrid1->Cursor(), TCursor::crNone);
    }
    // The fake lives only for this pass, so the window is closed and the services are reset before
    // it goes out of scope.
    CloseWindow();
    SetSystemServices(nullptr);
  }
}

// The counterpart of the saver rows above: with AutoMode off, a refusal must leave the pointer
// visible instead of hiding it.
TEST_F(SaverPasswordRules, AWrongPasswordInTheGameKeepsThePointer) {
  FakeWindows95 system;
  system.library = Library::SaysWrong;
  SetSystemServices(&system);
  OpenWindow(kPasswordOn);
  Puzzle.AutoMode = false;
  form_->NewPuzzle();
  form_->TryLeaveSaver();
  EXPECT_FALSE(Left());
  EXPECT_EQ(form_->Cursor(), TCursor::crDefault);
}

}  // namespace
