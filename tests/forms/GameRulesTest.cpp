// The game's rules on the display-less back end: the clock and the status texts, the
// player's clicks on the board (slides, refusals, the other buttons and the sounds they
// ask for), and the win sequence through its dialogs over several levels, in English and
// in Czech.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "FullScreenWindow.h"
#include "platform/Registry.h"
#include "savScore.h"
#include "savScoreName.h"
#include "scores/Cp1250.h"
#include "scores/TopScores.h"

namespace {

// Answers the dialogs in the order they come up, each while it shows, and records a
// line for each: "box:" and the text, "name:" or "top5:" and the caption. An answer
// must close its dialog (an information box closes by itself). A dialog beyond the
// answers fails the test.
class DialogScript {
 public:
  using Answer = std::function<void(TForm*)>;  // no form for an information box

  explicit DialogScript(std::vector<Answer> answers) : answers_(std::move(answers)) {
    NullForms::SetInformationBoxScript([this](const std::string& text) { Respond("box:" + text, nullptr); });
    NullForms::SetModalScript([this](TForm& form) { Respond(Describe(form), &form); });
  }
  ~DialogScript() {
    NullForms::SetInformationBoxScript({});
    NullForms::SetModalScript({});
  }
  DialogScript(const DialogScript&) = delete;
  DialogScript& operator=(const DialogScript&) = delete;

  std::vector<std::string> seen;

  // Presses the dialog's OK button.
  static Answer Ok() {
    return [](TForm* form) {
      if (form == ScoreDlg) ScoreDlg->Button1->Click();
      else if (form == ScoreName) ScoreName->Button1->Click();
    };
  }
  // Types `name` into the name dialog, then presses OK or Cancel.
  static Answer Name(const std::string& name, bool cancel) {
    return [name, cancel](TForm* form) {
      if (form != ScoreName) return;
      ScoreName->Edit1->TextEdited(name);
      (cancel ? ScoreName->Button2 : ScoreName->Button1)->Click();
    };
  }
  // Runs `check` first, then presses OK.
  static Answer Then(std::function<void()> check) {
    return [check](TForm* form) {
      check();
      Ok()(form);
    };
  }

 private:
  void Respond(const std::string& line, TForm* form) {
    seen.push_back(line);
    if (next_ >= answers_.size()) {
      ADD_FAILURE() << "unexpected dialog " << line;
      if (form != nullptr) form->SetModalResult(mrCancel);
      return;
    }
    answers_[next_++](form);
    if (form != nullptr && NullForms::Showing(*form)) {
      ADD_FAILURE() << "the answer left " << line << " open";
      form->SetModalResult(mrCancel);
    }
  }

  static std::string Describe(const TForm& form) {
    if (&form == ScoreName) return "name:" + form.Caption();
    if (&form == ScoreDlg) return "top5:" + form.Caption();
    return "other:" + form.Caption();
  }

  std::vector<Answer> answers_;
  std::size_t next_ = 0;
};

// The window from a store with the board size left to its default (five).
class GameRules : public FullScreenWindowTest {
 protected:
  void SetUp() override {
    FullScreenWindowTest::SetUp();
    Open("");
  }

  void Open(const std::string& values) {
    CloseWindow();
    OpenWindow(values);
  }

  // H in the saver; the sounds asked for so far are forgotten.
  void StartGame() {
    form_->FormKeyUp('H', {});
    sound_.played.clear();
  }

  // Every tile home but the last: the hole left of the bottom-right cell, which holds
  // tile N*N - 1. A click there solves the board.
  static void SetNearlySolved() {
    const int n = Puzzle.BoardSize;
    for (int r = 0; r < kMaxBoardSize; ++r)
      for (int c = 0; c < kMaxBoardSize; ++c)
        Puzzle.Board[r][c] = r < n && c < n ? CellNumber(n, r, c) : 0;
    Puzzle.Board[n - 1][n - 2] = 0;
    Puzzle.Board[n - 1][n - 1] = n * n - 1;
  }

  // A mouse-down in the middle of cell (row, column), in the grid's client pixels.
  void Click(int row, int column, TMouseButton button = TMouseButton::mbLeft) {
    const TRect cell = form_->DrawGrid1->CellRect(column, row);
    form_->DrawGrid1MouseDown(button, 0, cell.Left + cell.Width / 2, cell.Top + cell.Height / 2);
  }

  static void SetClock(int hours, int minutes, int seconds) {
    Puzzle.ClockHours = hours;
    Puzzle.ClockMinutes = minutes;
    Puzzle.ClockSeconds = seconds;
  }

  static bool Left() { return Puzzle.CloseAllowed; }
};

// ---- Clock and texts ----------------------------------------------------------------

struct ClockCase {
  const char* name;
  int hours, minutes, seconds;  // before the tick
  const char* shown;            // after it
  int afterHours, afterMinutes, afterSeconds;
};

class GameClock : public GameRules, public ::testing::WithParamInterface<ClockCase> {};

TEST_P(GameClock, OneTickAdvancesAndShowsTheClock) {
  const ClockCase& c = GetParam();
  StartGame();
  SetClock(c.hours, c.minutes, c.seconds);
  form_->Timer1Timer();
  EXPECT_EQ(ClockText(), c.shown);
  EXPECT_EQ(Puzzle.ClockHours, c.afterHours);
  EXPECT_EQ(Puzzle.ClockMinutes, c.afterMinutes);
  EXPECT_EQ(Puzzle.ClockSeconds, c.afterSeconds);
}

INSTANTIATE_TEST_SUITE_P(
    Ticks, GameClock,
    ::testing::Values(ClockCase{"FirstTick", 0, 0, 0, "00:00:01", 0, 0, 1},
                      ClockCase{"MinuteRollsOver", 0, 0, 59, "00:01:00", 0, 1, 0},
                      ClockCase{"HourRollsOver", 0, 59, 59, "01:00:00", 1, 0, 0},
                      ClockCase{"NineHours", 8, 59, 59, "09:00:00", 9, 0, 0},
                      ClockCase{"TenHours", 9, 59, 59, "10:00:00", 10, 0, 0},
                      ClockCase{"HundredHoursShowTheFirstTwoDigits", 99, 59, 59, "10:00:00", 100, 0, 0},
                      ClockCase{"LongGame", 123, 4, 5, "12:04:06", 123, 4, 6}),
    [](const ::testing::TestParamInfo<ClockCase>& info) { return std::string(info.param.name); });

TEST_F(GameRules, LevelAndMenuTextsInBothLanguages) {
  struct Case {
    int language;
    const char* commands;
  };
  for (const Case& c : {Case{0, "New Game\rScreen Saver\rTop Score\rQuit"},
                        Case{1, "Nová hra\rSpořič obrazovky\rNejlepší časy\rKonec"}}) {
    SCOPED_TRACE(c.language);
    StartGame();
    Puzzle.Language = c.language;
    Puzzle.SolvedCount = 4;
    form_->Timer1Timer();
    EXPECT_EQ(form_->StaticText9->Caption(), "Level 5");
    EXPECT_EQ(form_->StaticText10->Caption(), "H\rA\rT\rEsc");
    EXPECT_EQ(form_->StaticText11->Caption(), c.commands);
    EXPECT_EQ(form_->StaticText10->Width(), 25);
    EXPECT_EQ(form_->StaticText10->Height(), 57);
    EXPECT_EQ(form_->StaticText11->Width(), 108);
    EXPECT_EQ(form_->StaticText11->Height(), 57);
    EXPECT_GT(form_->StaticText9->Width(), 30);  // sized to its text
  }
}

TEST_F(GameRules, TheClockStandsInTheSaverWhenSolvedAndWhenInactive) {
  SetClock(0, 5, 0);
  form_->Timer1Timer();  // saver: nothing written, whatever the counters hold
  EXPECT_EQ(ClockText(), "");
  EXPECT_EQ(Puzzle.ClockMinutes, 5);

  StartGame();
  form_->Timer1Timer();
  Puzzle.GameSolved = true;
  form_->Timer1Timer();
  Puzzle.GameSolved = false;
  Puzzle.PuzzleActive = false;
  form_->Timer1Timer();
  EXPECT_EQ(ClockText(), "00:00:01");
}

// ---- Clicks and sounds --------------------------------------------------------------

// The board of these cases: every tile home except that tile 13 lies bottom right and
// the hole is its cell (2, 2). Not solved, and no click here solves it.
void SetHoleInTheMiddle() {
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c < 5; ++c) Puzzle.Board[r][c] = CellNumber(5, r, c);
  Puzzle.Board[2][2] = 0;
  Puzzle.Board[4][4] = 13;
}

struct ClickCase {
  const char* name;
  int row, column;
  TMouseButton button;
  bool sound;
  bool moves;  // the tile slides into the hole at (2, 2)
  std::vector<std::string> sounds;
  bool leaves;
};

class GameClicks : public GameRules, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(GameClicks, SlideOrRefuseOrLeave) {
  const ClickCase& c = GetParam();
  StartGame();
  SetHoleInTheMiddle();
  Puzzle.SoundEnabled = c.sound;
  const int tile = Puzzle.Board[c.row][c.column];

  Click(c.row, c.column, c.button);

  if (c.moves) {
    EXPECT_EQ(Puzzle.Board[2][2], tile);
    EXPECT_EQ(Puzzle.Board[c.row][c.column], 0);
  } else {
    EXPECT_EQ(Puzzle.Board[2][2], 0);
    EXPECT_EQ(Puzzle.Board[c.row][c.column], tile);
  }
  EXPECT_EQ(sound_.played, c.sounds);
  EXPECT_EQ(Left(), c.leaves);
  EXPECT_FALSE(Puzzle.GameSolved);
  if (!c.sounds.empty()) {  // asynchronous, from memory, no stand-in; a new sound cuts the last
    EXPECT_EQ(sound_.lastFlags, SoundFlag::Async | SoundFlag::NoDefault | SoundFlag::Memory);
  }
}

const std::vector<std::string> kNoSound;
constexpr TMouseButton kLeft = TMouseButton::mbLeft;

INSTANTIATE_TEST_SUITE_P(
    Table, GameClicks,
    ::testing::Values(
        ClickCase{"HoleOnTheRight", 2, 1, kLeft, true, true, {"POSUN"}, false},
        ClickCase{"HoleOnTheLeft", 2, 3, kLeft, true, true, {"POSUN"}, false},
        ClickCase{"HoleBelow", 1, 2, kLeft, true, true, {"POSUN"}, false},
        ClickCase{"HoleAbove", 3, 2, kLeft, true, true, {"POSUN"}, false},
        ClickCase{"Diagonal", 1, 1, kLeft, true, false, {"BLBE"}, false},
        ClickCase{"FarAway", 0, 4, kLeft, true, false, {"BLBE"}, false},
        ClickCase{"TheHoleItself", 2, 2, kLeft, true, false, {"BLBE"}, false},
        ClickCase{"RightButtonLeaves", 2, 1, TMouseButton::mbRight, true, false, kNoSound, true},
        ClickCase{"MiddleButtonLeaves", 2, 1, TMouseButton::mbMiddle, true, false, kNoSound, true},
        ClickCase{"SoundOffSlide", 2, 1, kLeft, false, true, kNoSound, false},
        ClickCase{"SoundOffRefusal", 1, 1, kLeft, false, false, kNoSound, false}),
    [](const ::testing::TestParamInfo<ClickCase>& info) { return std::string(info.param.name); });

// A click that arrives while the win is still open, on the solved board: back to the
// saver, silently, without leaving.
TEST_F(GameRules, AClickOnASolvedBoardReturnsToTheSaver) {
  StartGame();
  SetNearlySolved();
  Puzzle.GameSolved = true;
  Puzzle.PuzzleActive = false;
  Click(4, 4);
  EXPECT_TRUE(Puzzle.AutoMode);
  EXPECT_FALSE(Left());
  EXPECT_TRUE(sound_.played.empty());
  EXPECT_EQ(form_->Image1->Top(), 768);
}

// ---- Winning ------------------------------------------------------------------------

TEST_F(GameRules, ThreeLevelsWonThroughTheirDialogs) {
  StartGame();
  const std::string congratulation = "box:Congratulations! !\rYou solved puzzle!";

  // Level 1 with picture 3, won at 00:02:00; a name typed, then Cancel: it is stored.
  Puzzle.PictureIndex = 3;
  SetNearlySolved();
  SetClock(0, 2, 0);
  {
    DialogScript dialogs({DialogScript::Then([&] {
                            EXPECT_EQ(Puzzle.Board[4][4], 25);  // the whole picture shows
                            EXPECT_TRUE(Puzzle.GameSolved);
                            form_->Timer1Timer();  // the clock stands through the win
                            EXPECT_EQ(Puzzle.ClockSeconds, 0);
                          }),
                          DialogScript::Name("Jiří", true), DialogScript::Ok()});
    Click(4, 4);
    EXPECT_EQ(dialogs.seen, (std::vector<std::string>{congratulation, "name:You have top score",
                                                      "top5:Puzzle5 - Top 5"}));
  }
  EXPECT_EQ(sound_.played, std::vector<std::string>{"POSUN"});  // the only sound of a win
  EXPECT_EQ(Puzzle.TopScores5[0].Level, 1);
  EXPECT_EQ(Puzzle.TopScores5[0].Seconds, 120);
  EXPECT_EQ(ScoreNameBytes(Puzzle.TopScores5[0]), Utf8ToCp1250("Jiří"));
  EXPECT_EQ(ScoreNameBytes(Puzzle.TopScores5[0]).size(), 4u);
  {  // stored at once, long before the close: a kill from here on loses nothing
    TRegistry registry;
    TopScoreTable stored{};
    ASSERT_TRUE(registry.OpenKey("Software\\Varnok Puzzle", false));
    EXPECT_EQ(registry.ReadBinaryData("Score5", stored.data(), sizeof stored), 160);
    EXPECT_EQ(std::memcmp(&stored, &Puzzle.TopScores5, sizeof stored), 0);
  }
  // The next level: picture 1, a fresh board with the hole bottom right, the clock on.
  EXPECT_EQ(Puzzle.PictureIndex, 1);
  EXPECT_EQ(NullForms::Paint(*form_->Image1), std::vector<std::string>{"draw 0,0 A00"});
  EXPECT_EQ(Puzzle.Board[4][4], 0);
  EXPECT_FALSE(Puzzle.GameSolved);
  EXPECT_FALSE(Puzzle.AutoMode);
  form_->Timer1Timer();
  EXPECT_EQ(ClockText(), "00:02:01");
  EXPECT_EQ(form_->StaticText9->Caption(), "Level 2");

  // Level 2, won at 00:05:30, named with OK.
  SetNearlySolved();
  SetClock(0, 5, 30);
  {
    DialogScript dialogs({DialogScript::Ok(), DialogScript::Name("Eva", false), DialogScript::Ok()});
    Click(4, 4);
    EXPECT_EQ(dialogs.seen.size(), 3u);
  }
  EXPECT_EQ(Puzzle.TopScores5[0].Level, 2);
  EXPECT_EQ(Puzzle.TopScores5[0].Seconds, 330);
  EXPECT_EQ(ScoreNameBytes(Puzzle.TopScores5[0]), "Eva");
  EXPECT_EQ(Puzzle.TopScores5[1].Seconds, 120);
  EXPECT_EQ(Puzzle.PictureIndex, 2);

  // Level 3: OK on the empty name stores nothing; the top five still shows.
  SetNearlySolved();
  {
    DialogScript dialogs({DialogScript::Ok(), DialogScript::Name("", false), DialogScript::Ok()});
    Click(4, 4);
    EXPECT_EQ(dialogs.seen.back(), "top5:Puzzle5 - Top 5");
  }
  EXPECT_EQ(Puzzle.SolvedCount, 3);
  EXPECT_EQ(Puzzle.CurrentScore.Level, 3);
  EXPECT_EQ(Puzzle.TopScores5[2].Level, 0);
  EXPECT_EQ(Puzzle.PictureIndex, 3);
}

// Czech, a 4 x 4 board already in the solved arrangement: a click on a tile that cannot
// move wins. A result below every row asks for no name; a long name keeps 20 letters.
TEST_F(GameRules, CzechWinOnTheSmallBoardWithoutAMove) {
  Open("\"Number\"=dword:00000000\r\n\"Language\"=dword:00000001\r\n");
  StartGame();
  ASSERT_EQ(Puzzle.BoardSize, 4);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) Puzzle.Board[r][c] = CellNumber(4, r, c);
  Puzzle.Board[3][3] = 0;
  SetClock(1, 0, 0);
  const std::string longName = "Žluťoučký kůň úpěl ďábelské ódy";
  {
    DialogScript dialogs(
        {DialogScript::Ok(), DialogScript::Name(longName, false), DialogScript::Ok()});
    Click(0, 0);
    EXPECT_EQ(dialogs.seen, (std::vector<std::string>{"box:Blahopřeji! !\rSložil jste puzzle",
                                                      "name:Máte nejlepší skóre",
                                                      "top5:Puzzle4 - 5 nejlepších"}));
  }
  EXPECT_TRUE(sound_.played.empty());  // nothing moved, but no refusal either
  EXPECT_EQ(ScoreNameBytes(Puzzle.TopScores4[0]), Utf8ToCp1250("Žluťoučký kůň úpěl ď"));
  EXPECT_EQ(Puzzle.TopScores4[0].Seconds, 3600);
  EXPECT_EQ(Puzzle.TopScores5[0].Level, 0);

  // Level 2 below every row of a full table: no name is asked, the top five still shows.
  for (ScoreEntry& row : Puzzle.TopScores4) row.Level = 9;
  SetNearlySolved();
  {
    DialogScript dialogs({DialogScript::Ok(), DialogScript::Ok()});
    Click(3, 3);
    EXPECT_EQ(dialogs.seen.size(), 2u);
    EXPECT_EQ(dialogs.seen.back(), "top5:Puzzle4 - 5 nejlepších");
  }
  EXPECT_EQ(Puzzle.SolvedCount, 2);
}

}  // namespace
