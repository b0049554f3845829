// The full-screen window's rules on the display-less back end: sequences of keys, mouse
// events, timer ticks and board clicks, against the state, the texts shown, the dialogs
// and boxes that came up and the sounds asked for.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "FullScreenWindow.h"
#include "engine/AutoSolve.h"
#include "platform/SystemServices.h"
#include "savScore.h"
#include "savScoreName.h"

namespace {

// One thing that happens to the window.
struct Event {
  // Press and RightPress go to the window itself, Click and RightClick to the board grid inside
  // it. NearlySolve is no input at all: it rewrites the board directly.
  enum Kind { Key, Tick, Move, Press, RightPress, Release, Click, RightClick, NearlySolve } kind;
  int a = 0;  // the key; x; the cell's row
  int b = 0;  // y; the cell's column
};
Event KeyUp(int key) { return {Event::Key, key}; }
Event Tick() { return {Event::Tick}; }
Event MoveTo(int x, int y) { return {Event::Move, x, y}; }
Event PressAt(int x, int y) { return {Event::Press, x, y}; }
Event RightPressAt(int x, int y) { return {Event::RightPress, x, y}; }
Event ReleaseAt(int x, int y) { return {Event::Release, x, y}; }
Event ClickCell(int row, int column) { return {Event::Click, row, column}; }
Event RightClickCell(int row, int column) { return {Event::RightClick, row, column}; }
// Every tile home but the last: the hole left of the bottom-right cell. A click on
// cell (N - 1, N - 1) then solves the board.
Event NearlySolve() { return {Event::NearlySolve}; }

// The expected state is compared once, after the whole sequence has run, while the sounds and
// dialogs are compared as complete lists, so an extra or missing one fails the row. The members
// with defaults come last so that a row can stop before them.
struct Case {
  const char* What;
  std::vector<Event> Events;
  bool Left;
  bool AutoMode;
  std::string Clock;                 // the eight clock texts read together
  std::string Level;                 // the level text
  std::vector<std::string> Sounds;
  std::vector<std::string> Dialogs;  // "box:", "name:", "top5:" and the text or caption
  // Where needed: the mouse position last recorded and the movements still forgiven.
  int MouseX = kUnchecked, MouseY = 0, Grace = kUnchecked;
  // A marker that lies outside the positions and grace counts the rows use. MouseX decides for
  // MouseY as well: a row that leaves MouseX unchecked has neither coordinate compared.
  static constexpr int kUnchecked = -12345;
};

class SaverRules : public FullScreenWindowTest {
 protected:
  void SetUp() override {
    FullScreenWindowTest::SetUp();
    Start();
  }

  // The window with the board of five, and a script that answers the dialogs: the name
  // "Eva", then OK.
  void Start() {
    OpenWindow("\"Number\"=dword:00000001\r\n");
    // The script runs while a dialog is modal, inside the call that opened it. One click that wins
    // the game therefore passes through here twice, for the name and for the top five, before Run
    // gets control back.
    NullForms::SetModalScript([this](TForm& form) {
      TakeBoxes();  // in the order they came up
      if (&form == ScoreName) {
        dialogs_.push_back("name:" + form.Caption());
        ScoreName->Edit1->TextEdited("Eva");
        ScoreName->Button1->Click();
      } else if (&form == ScoreDlg) {
        dialogs_.push_back("top5:" + form.Caption());
        ScoreDlg->Button1->Click();
      }
    });
    // Drops whatever opening the window produced, so that the lists hold only what the test's own
    // events cause.
    NullForms::TakeInformationBoxes();
    sound_.played.clear();
    dialogs_.clear();
  }
  void Stop() { CloseWindow(); }

  // Calls the form's and the grid's handlers directly. The boxes are collected after each event
  // too, because a box that no dialog follows would not be picked up by the modal script.
  void Run(const Event& event) {
    TfrmFullScreen& form = *form_;
    // CellRect takes the column first, while the event holds the row in a and the column in b,
    // hence the swapped arguments. Only the two click kinds use the result.
    const TRect cell = form.DrawGrid1->CellRect(event.b, event.a);
    switch (event.kind) {
      case Event::Key:
        form.OnKeyUp(event.a, 0);
        break;
      case Event::Tick:
        NullForms::TickTimers();
        break;
      case Event::Move:
        form.OnMouseMove(0, event.a, event.b);
        break;
      case Event::Press:
      case Event::RightPress:
        form.OnMouseDown(event.kind == Event::Press ? TMouseButton::mbLeft : TMouseButton::mbRight,
                         0, event.a, event.b);
        break;
      case Event::Release:
        form.OnMouseUp(TMouseButton::mbLeft, 0, event.a, event.b);
        break;
      case Event::Click:
      case Event::RightClick:
        // Aims at the middle of the cell, clear of the lines between cells.
        form.DrawGrid1->OnMouseDown(
            event.kind == Event::Click ? TMouseButton::mbLeft : TMouseButton::mbRight, 0,
            cell.Left + cell.Width / 2, cell.Top + cell.Height / 2);
        break;
      case Event::NearlySolve: {
        // With n = 5 the loops write 1 to 25 in reading order. The hole then replaces 24 at
        // [4][3], and 24 replaces 25 at [4][4], so sliding that tile one cell left puts it home.
        const int n = Puzzle.BoardSize;
        for (int r = 0; r < n; ++r)
          for (int c = 0; c < n; ++c) Puzzle.Board[r][c] = r * n + c + 1;
        Puzzle.Board[n - 1][n - 2] = 0;
        Puzzle.Board[n - 1][n - 1] = n * n - 1;
        break;
      }
    }
    TakeBoxes();
  }

  // Appends the boxes shown since the last call. Called from the modal script as well as from Run,
  // it keeps a box ahead of the dialog that came after it, as in the winning row: box, name, top
  // five.
  void TakeBoxes() {
    for (const std::string& text : NullForms::TakeInformationBoxes()) dialogs_.push_back("box:" + text);
  }

  std::vector<std::string> dialogs_;
};

TEST_F(SaverRules, SequencesOfInput) {
  const int x = 1000;  // the window's background, right of the board's home
  // The mouse rows start with a grace of 1. Moving to x only records the position, x + 1 spends
  // the grace and leaves 0, and x + 2 leaves the saver; an event at the recorded position costs
  // nothing, so six equal ones still leave 1. In the winning row one tick comes before the win and
  // one after it, so the clock reads 00:00:02 at level 2: it is not reset between levels.
  const Case cases[] = {
      {"the first position is recorded, and the same place again never counts",
       {MoveTo(x, 5), MoveTo(x, 5), MoveTo(x, 5), MoveTo(x, 5), MoveTo(x, 5), MoveTo(x, 5)},
       false, true, "", "", {}, {}, x, 5, 1},
      {"the first position is recorded, one movement forgiven, the next leaves",
       {MoveTo(x, 5), MoveTo(x, 5), MoveTo(x, 5), MoveTo(x + 1, 5), MoveTo(x + 1, 5)},
       false, true, "", "", {}, {}, x + 1, 5, 0},
      {"... and the movement after that leaves",
       {MoveTo(x, 5), MoveTo(x + 1, 5), MoveTo(x + 2, 5)}, true, true, "", "", {}, {}},
      {"a button release uses the grace", {ReleaseAt(x, 5)}, false, true, "", "", {}, {},
       Case::kUnchecked, 0, 0},
      {"... and a second one leaves", {ReleaseAt(x, 5), ReleaseAt(x, 5)}, true, true, "", "", {}, {}},
      {"a press on the background leaves at once", {PressAt(x, 5)}, true, true, "", "", {}, {}},
      {"so does a right press, and more activity while leaving does no harm",
       {RightPressAt(x, 5), PressAt(x, 5), ReleaseAt(x, 5)}, true, true, "", "", {}, {}},
      {"a click on the board in the saver leaves", {ClickCell(0, 0)}, true, true, "", "", {}, {}},
      {"A in the saver leaves", {KeyUp('A')}, true, true, "", "", {}, {}},
      {"T in the saver leaves", {KeyUp('T')}, true, true, "", "", {}, {}},
      {"Shift alone in the saver leaves", {KeyUp(vkShift)}, true, true, "", "", {}, {}},
      {"ticks in the saver write nothing", {Tick(), Tick()}, false, true, "", "", {}, {}},
      {"H starts the game; the texts wait for the first tick",
       {KeyUp('H')}, false, false, "", "", {"PIVO"}, {}},
      {"the first tick of a game shows 00:00:01 and level 1",
       {KeyUp('H'), Tick()}, false, false, "00:00:01", "Level 1", {"PIVO"}, {}},
      {"H again starts afresh",
       {KeyUp('H'), Tick(), Tick(), KeyUp('H'), Tick()}, false, false, "00:00:01", "Level 1",
       {"PIVO", "PIVO"}, {}},
      {"other keys in the game do nothing",
       {KeyUp('H'), KeyUp('X'), KeyUp(vkShift), Tick()}, false, false, "00:00:01", "Level 1",
       {"PIVO"}, {}},
      {"T shows the top five and the clock runs on after it",
       {KeyUp('H'), Tick(), KeyUp('T'), Tick()}, false, false, "00:00:02", "Level 1", {"PIVO"},
       {"top5:Puzzle5 - Top 5"}},
      {"A goes back to the saver and empties the texts",
       {KeyUp('H'), Tick(), KeyUp('A'), Tick()}, false, true, "", "", {"PIVO"}, {}},
      {"Esc in the game leaves", {KeyUp('H'), KeyUp(vkEscape)}, true, false, "", "", {"PIVO"}, {}},
      {"the game only records the mouse",
       {KeyUp('H'), MoveTo(x, 5), MoveTo(x + 1, 5), MoveTo(x + 2, 5), PressAt(x, 5),
        ReleaseAt(x, 5)},
       false, false, "", "", {"PIVO"}, {}, x + 2, 5, 1},
      {"the tile left of the hole slides", {KeyUp('H'), ClickCell(4, 3)}, false, false, "", "",
       {"PIVO", "POSUN"}, {}},
      {"a tile away from the hole is refused", {KeyUp('H'), ClickCell(0, 0)}, false, false, "",
       "", {"PIVO", "BLBE"}, {}},
      {"the hole itself is refused", {KeyUp('H'), ClickCell(4, 4)}, false, false, "", "",
       {"PIVO", "BLBE"}, {}},
      {"a right click in the game leaves, silently", {KeyUp('H'), RightClickCell(4, 3)}, true,
       false, "", "", {"PIVO"}, {}},
      {"the win: congratulation, name, top five, then level 2",
       {KeyUp('H'), Tick(), NearlySolve(), ClickCell(4, 4), Tick()},
       false, false, "00:00:02", "Level 2", {"PIVO", "POSUN"},
       {"box:Congratulations! !\rYou solved puzzle!", "name:You have top score", "top5:Puzzle5 - Top 5"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    // Each row gets a new window and empty lists, so no row depends on the one before it. The
    // first Stop closes the window that SetUp opened.
    Stop();
    Start();
    for (const Event& event : c.Events) Run(event);
    // CloseAllowed stands for having left: it is the flag that leaving sets, and it stays readable
    // in the shared Puzzle state whatever has become of the window.
    EXPECT_EQ(Puzzle.CloseAllowed, c.Left);
    EXPECT_EQ(Puzzle.AutoMode, c.AutoMode);
    EXPECT_EQ(ClockText(), c.Clock);
    EXPECT_EQ(form_->StaticText9->Caption(), c.Level);
    EXPECT_EQ(sound_.played, c.Sounds);
    EXPECT_EQ(dialogs_, c.Dialogs);
    // In the game rows the last position comes from MoveTo(x + 2, 5); the press and release at x
    // that follow must not overwrite it.
    if (c.MouseX != Case::kUnchecked) {
      EXPECT_EQ(Puzzle.LastMouseX, c.MouseX);
      EXPECT_EQ(Puzzle.LastMouseY, c.MouseY);
    }
    if (c.Grace != Case::kUnchecked) {
      EXPECT_EQ(form_->ActivityGrace, c.Grace);
    }
  }
}

// Checks the change in both directions on one window, since the two layouts move the same
// controls.
TEST_F(SaverRules, TheGameLayoutAndTheSaverLayout) {
  Run(KeyUp('H'));
  // The rectangle is left, top, width and height. The frame expected below lies two pixels outside
  // it: 332 - 2 = 330 and 154 - 2 = 152, with 360 + 4 = 364 and 460 + 4 = 464.
  EXPECT_EQ(form_->DrawGrid1->BoundsRect(), (TRect{332, 154, 360, 460}));
  EXPECT_EQ(form_->Image1->Top(), 152);
  EXPECT_EQ(form_->StaticText1->Top(), 304);
  EXPECT_EQ(form_->StaticText9->Top(), 352);
  EXPECT_EQ(form_->StaticText10->Top(), 408);
  EXPECT_EQ(form_->Cursor(), TCursor::crDefault);
  // The key texts are filled by the first tick of the game, so they can be checked only after it.
  // The two captions are read side by side: line for line, H belongs to New Game and Esc to Quit.
  Run(Tick());
  EXPECT_EQ(form_->StaticText10->Caption(), "H\rA\rT\rEsc");
  EXPECT_EQ(form_->StaticText11->Caption(), "New Game\rScreen Saver\rTop Score\rQuit");
  // The red frames: two one-pixel rectangles around the picture and around the board.
  const std::vector<std::string> drawing = NullForms::Paint(*form_);
  // Searched for anywhere in the drawing, so the order of painting is free. The VCL keeps colours
  // as blue, green, red, which is why red reads #0000FF.
  EXPECT_NE(std::find(drawing.begin(), drawing.end(), "frame 330,152,364,464 #0000FF"),
            drawing.end());
  EXPECT_NE(std::find(drawing.begin(), drawing.end(), "frame 199,151,110,140 #0000FF"),
            drawing.end());

  // Back in the saver the clock text goes from top 304 to 1024 and the picture from 152 to 768,
  // and the pointer must vanish on the form and the grid alike.
  Run(KeyUp('A'));
  EXPECT_EQ(form_->StaticText1->Top(), 1024);
  EXPECT_EQ(form_->Image1->Top(), 768);
  EXPECT_EQ(form_->Cursor(), TCursor::crNone);
  EXPECT_EQ(form_->DrawGrid1->Cursor(), TCursor::crNone);
  EXPECT_EQ(NullForms::Paint(*form_).size(), 1u) << "the saver paints no frames";
}

// The drawing lists the cells row by row, so entry r * 5 + c belongs to cell (r, c). Entry 0 is
// the hole, filled instead of drawn. Entry 1 holds tile 2 at x = 73, and entry 24 holds tile 25 at
// 4 * 73 = 292 and 4 * 93 = 372; the picture's number is the tile's value.
TEST_F(SaverRules, TheBoardDrawsItsTilesAndTheHoleBlack) {
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c < 5; ++c) Puzzle.Board[r][c] = r * 5 + c + 1;
  Puzzle.Board[0][0] = 0;
  const std::vector<std::string> drawing = NullForms::Paint(*form_->DrawGrid1);
  EXPECT_EQ(drawing[0], "fill 0,0,72,92 #000000");
  EXPECT_EQ(drawing[1], "draw 73,0 A5_02");
  EXPECT_EQ(drawing[24], "draw 292,372 A5_25");
}

// Walks one full cycle by hand: the replay of the history, the pause on the solved picture, then
// the next picture. Steps and ticks are separate inputs, and the pause is measured in ticks only.
TEST_F(SaverRules, TheSolveCycleStepsTicksAndTheNextPicture) {
  for (int i = 0; i < kHistoryLength; ++i) {
    form_->AutoSolveStep();
    // Ticks at steps 0, 50, 100 and so on. Had any of them counted, SolvedTicks would not be 0
    // after the loop and the pause would end early.
    if (i % 50 == 0) Run(Tick());  // ticks during the replay count nothing
  }
  EXPECT_EQ(Puzzle.SolvedTicks, 0);
  // One step beyond the history finds the board solved, with tile 25 in the last cell. Only from
  // here on do ticks count towards the pause.
  form_->AutoSolveStep();
  EXPECT_EQ(Puzzle.Board[4][4], 25);
  // Stops one tick short of the pause, so the step that follows must still keep picture 1. The
  // single tick after it completes the pause, and the next step moves to picture 2 and rewinds the
  // replay.
  for (int tick = 0; tick < kPauseTicks - 1; ++tick) Run(Tick());
  form_->AutoSolveStep();
  EXPECT_EQ(Puzzle.PictureIndex, 1);
  Run(Tick());
  form_->AutoSolveStep();
  EXPECT_EQ(Puzzle.PictureIndex, 2);
  EXPECT_EQ(Puzzle.ReplayStep, 0);
  EXPECT_EQ(NullForms::Paint(*form_->DrawGrid1).size() > 0, true);
}

// Sound off asks for no sound; without an output device every sound is the silent abort.
// Either way the game goes on.
TEST_F(SaverRules, WithSoundOffOrNoDeviceNothingPlaysAndTheGameGoesOn) {
  for (const bool noDevice : {false, true}) {
    SCOPED_TRACE(noDevice ? "no output device" : "sound off");
    Stop();
    Start();
    // Keeps the two causes apart: the first pass has a device but the sound switched off, the
    // second has the sound on but no device.
    Puzzle.SoundEnabled = noDevice;
    sound_.hasDevice = !noDevice;
    if (noDevice) {
      // Proves first that playing really throws here; otherwise the game steps below would say
      // nothing about surviving the abort.
      form_->Wave1->SetWaveName("PIVO");
      EXPECT_THROW(form_->Wave1->Play(), EAbort);
    }
    Run(KeyUp('H'));
    EXPECT_FALSE(Puzzle.AutoMode);
    // Read before the click, because the slide moves this tile into the hole at [4][4].
    const int tile = Puzzle.Board[4][3];
    Run(ClickCell(4, 3));
    EXPECT_EQ(Puzzle.Board[4][4], tile) << "the tile slides";
    // The hole is now at [4][3], so this click is refused. That covers the sound of a refused move
    // as well as that of a slide.
    Run(ClickCell(0, 0));
    EXPECT_FALSE(Puzzle.CloseAllowed);
    EXPECT_TRUE(sound_.played.empty());
  }
}

// Show starts the saver's thread and LeaveSaver must end it. A plain Close in between is turned
// down, so the form has to be still showing after it.
TEST_F(SaverRules, TheCloseIsRefusedUntilTheSaverLeaves) {
  form_->Show();
  EXPECT_NE(form_->SaverThread, nullptr);
  form_->Close();
  EXPECT_TRUE(NullForms::Showing(*form_));
  form_->LeaveSaver();
  EXPECT_FALSE(NullForms::Showing(*form_));
  EXPECT_EQ(form_->SaverThread, nullptr);
}

// An NT-family system that records what the saver tells it of its running.
class RecordingSystem final : public SystemServices {
 public:
  bool IsNtFamily() const override { return true; }
  WindowHandle ForegroundWindow() const override { return 0; }
  void SetForegroundWindow(WindowHandle) override {}
  std::string SystemDirectory() const override { return {}; }
  std::unique_ptr<PasswordLibrary> LoadPasswordLibrary(const std::string&) override { return nullptr; }
  // Keeps every call in order, so that a repeated or missing message shows up as a different list.
  void SetScreenSaverRunning(bool running) override { told.push_back(running); }
  std::vector<bool> told;
};

// The system hears of the saver when the window is made and again when it is left, so
// that it starts no second saver meanwhile; a refused close tells it nothing.
TEST_F(SaverRules, TheSystemIsToldTheSaverRunsUntilItIsLeft) {
  // SetUp has already opened a window without this fake. It is closed first, so that the window
  // opened by Start is the one that reports to the fake.
  Stop();
  RecordingSystem system;
  SetSystemServices(&system);
  Start();
  EXPECT_EQ(system.told, std::vector<bool>{true});
  form_->Show();
  form_->Close();
  EXPECT_EQ(system.told, std::vector<bool>{true});
  form_->LeaveSaver();
  EXPECT_EQ(system.told, (std::vector<bool>{true, false}));
  // The fake is a local, so the window goes first and the services are reset before the test
  // returns.
  Stop();
  SetSystemServices(nullptr);
}

}  // namespace
