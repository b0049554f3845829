// The game in the full-screen window: the clock and status texts, the keyboard
// commands, the player's clicks on the board with the win sequence, and the sounds.

#include <string>

#include "WWave.h"
#include "engine/AutoSolve.h"
#include "engine/PlayerMoves.h"
#include "engine/ShuffleBoard.h"
#include "forms/Dialogs.h"
#include "savRun.h"
#include "savScore.h"
#include "savScoreName.h"
#include "scores/Cp1250.h"
#include "scores/TopScores.h"

namespace {

// A number in two characters: one digit gets a "0" in front; of a longer number only
// the first two characters show (100 hours read "10").
void WriteTwoCharacters(std::int32_t value, TStaticText* first, TStaticText* second) {
  std::string text = std::to_string(value);
  if (text.size() == 1) text.insert(0, "0");
  first->SetCaption(text.substr(0, 1));
  second->SetCaption(text.substr(1, 1));
}

}  // namespace

// ---- Clock and status texts -------------------------------------------------------

void TfrmFullScreen::Timer1Timer() {
  CountPauseTick(Puzzle);
  RunGameClock();
}

// The clock runs only in an active, unsolved game; the texts are written only on a tick
// that advanced it.
void TfrmFullScreen::RunGameClock() {
  if (Puzzle.AutoMode || !Puzzle.PuzzleActive || Puzzle.GameSolved) return;
  ++Puzzle.ClockSeconds;
  if (Puzzle.ClockSeconds == 60) {
    Puzzle.ClockSeconds = 0;
    ++Puzzle.ClockMinutes;
  }
  if (Puzzle.ClockMinutes == 60) {
    Puzzle.ClockMinutes = 0;
    ++Puzzle.ClockHours;
  }
  WriteStatusTexts();
}

void TfrmFullScreen::WriteStatusTexts() {
  WriteTwoCharacters(Puzzle.ClockHours, StaticText1, StaticText2);
  StaticText3->SetCaption(":");
  WriteTwoCharacters(Puzzle.ClockMinutes, StaticText4, StaticText5);
  StaticText6->SetCaption(":");
  WriteTwoCharacters(Puzzle.ClockSeconds, StaticText7, StaticText8);
  StaticText9->SetCaption("Level " + std::to_string(Puzzle.SolvedCount + 1));
  // The menu columns keep their fixed size.
  StaticText10->SetCaption("H\rA\rT\rEsc");
  StaticText11->SetCaption(Puzzle.Language == 0 ? "New Game\rScreen Saver\rTop Score\rQuit"
                                                : "Nová hra\rSpořič obrazovky\rNejlepší časy\rKonec");
}

// ---- Sounds -----------------------------------------------------------------------

// Sounds are optional: with sound off nothing is asked for, and no failure of the
// player (no output device, a missing sound) stops the command that asked for it.
void TfrmFullScreen::PlayWave(const char* name) {
  if (!Puzzle.SoundEnabled) return;
  try {
    Wave1->SetWaveName(name);
    Wave1->Play();
  } catch (...) {
  }
}

// ---- Keyboard commands ------------------------------------------------------------

void TfrmFullScreen::FormKeyUp(int key, TShiftState) {
  if (key == 'H')
    StartNewGameCommand();
  else if (key == 'A' && !Puzzle.AutoMode)
    BackToSaverCommand();
  else if (key == 'T' && !Puzzle.AutoMode)
    ShowTopScoresCommand();
  else if (key == vkEscape || Puzzle.AutoMode)
    QuitCommand();
  // Any other key in the game does nothing.
}

// A new game from the saver or from a running game: level 1, picture 1, the clock at 0.
// No password is asked.
void TfrmFullScreen::StartNewGameCommand() {
  PlayWave("PIVO");
  StartNewGame(Puzzle);
  NewPuzzle();
  DrawGrid1->Invalidate();
}

// The clock and the level stay as they are, out of sight; only H starts a game again.
void TfrmFullScreen::BackToSaverCommand() {
  Puzzle.PuzzleActive = false;
  Puzzle.AutoMode = true;
  NewPuzzle();
  DrawGrid1->Invalidate();
}

// The clock stands while the table is open.
void TfrmFullScreen::ShowTopScoresCommand() {
  Puzzle.PuzzleActive = false;
  ShowTopScores();
  Puzzle.PuzzleActive = true;
}

// The saver or the clock stands while the password may be asked.
void TfrmFullScreen::QuitCommand() {
  Puzzle.PuzzleActive = false;
  TryLeaveSaver();
}

void TfrmFullScreen::ShowTopScores() {
  if (ScoreDlg == nullptr) return;
  ScoreDlg->ShowTopScores(Puzzle);
  SetFocus();  // the keys come back here, also without a window manager
}

// ---- The player's clicks ----------------------------------------------------------

void TfrmFullScreen::DrawGrid1MouseDown(TMouseButton button, TShiftState, int x, int y) {
  if (Puzzle.AutoMode) {
    TryLeaveSaver();
    return;
  }
  if (Puzzle.GameSolved) {
    // A click that still reaches a solved board turns the game back into the saver.
    Puzzle.PuzzleActive = false;
    Puzzle.AutoMode = true;
    NewPuzzle();
    DrawGrid1->Invalidate();
    return;
  }
  SetCursorVisible(true);
  int column = 0;
  int row = 0;
  const bool onCell = DrawGrid1->MouseToCell(x, y, column, row);
  if (button != TMouseButton::mbLeft) {
    TryLeaveSaver();
    return;
  }
  // Every point of the board lies in a cell; one that does not is ignored.
  if (!onCell || row >= Puzzle.BoardSize || column >= Puzzle.BoardSize) return;

  bool moved = false;
  bool solved = false;
  if (Puzzle.Board[row][column] != 0) {
    moved = SlideTile(Puzzle, row, column);
    if (moved) PlayWave("POSUN");
    DrawGrid1->Invalidate();
    // Tested after every click on a tile, also one that moved nothing.
    solved = IsBoardSolved(Puzzle);
    if (solved && !Puzzle.GameSolved) RunWinSequence();
  }
  if (!moved && !solved) PlayWave("BLBE");
}

// The level is won: the whole picture, the congratulation, the result ranked and maybe
// named, the top five, then the next level with the next picture. The clock stands
// throughout and runs on from where it stood.
void TfrmFullScreen::RunWinSequence() {
  CompleteSolvedGame(Puzzle);
  DrawGrid1->Invalidate();
  ShowCongratulations();

  TopScoreTable& table = RecordGameResult(Puzzle);
  if (IsTopScore(table, Puzzle.CurrentScore)) {
    askingName_ = ScoreName != nullptr;
    const std::string typed = askingName_ ? ScoreName->AskPlayerName(Puzzle.Language) : std::string();
    SetFocus();
    if (askingName_) KeepNamedResult(typed);
  }
  ShowTopScores();

  Puzzle.PictureIndex = NextPictureIndex(Puzzle.PictureIndex);
  NewPuzzle();
  DrawGrid1->Invalidate();
}

// The result of the level won, named `typed`, into its table and the store.
void TfrmFullScreen::KeepNamedResult(const std::string& typed) {
  askingName_ = false;
  // Stored in the Central European code page, one byte a letter, at most 20 of them.
  const std::string name = Utf8ToCp1250(typed);
  SetCurrentScoreName(Puzzle, name.data(), static_cast<int>(name.size()));
  // An empty name declines; a name is stored whichever button closed the dialog.
  if (!name.empty()) {
    InsertTopScore(Puzzle.BoardSize == 4 ? Puzzle.TopScores4 : Puzzle.TopScores5, Puzzle.CurrentScore);
    // Stored at once: a kill or a lost display later must not take the result along.
    NoteNewTopScore(Puzzle.Unsaved, Puzzle.BoardSize, Puzzle.CurrentScore);
    SaveTopScores(Puzzle.Unsaved);
  }
}

void TfrmFullScreen::KeepResultsWithoutDisplay() {
  if (askingName_ && ScoreName != nullptr) KeepNamedResult(ScoreName->Edit1->Text());
  SaveTopScores(Puzzle.Unsaved);
  StoreMissingTables();
}

void TfrmFullScreen::ShowCongratulations() {
  ShowInformationBox(this, Puzzle.Language == 1 ? "Blahopřeji! !\rSložil jste puzzle"
                                                : "Congratulations! !\rYou solved puzzle!");
  SetFocus();
}
