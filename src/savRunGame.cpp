// The game in the full-screen window: the clock and status texts, the keyboard
// commands, the player's clicks on the board with the win sequence, and the sounds.

#include <QLabel>
#include <QMessageBox>
#include <QShowEvent>

#include <string>

#include "WWave.h"
#include "engine/AutoSolve.h"
#include "engine/PlayerMoves.h"
#include "engine/ShuffleBoard.h"
#include "forms/qt/QtDrawGrid.h"
#include "savRun.h"
#include "savScore.h"
#include "savScoreName.h"
#include "forms/qt/QtForms.h"
#include "scores/Cp1250.h"
#include "scores/TopScores.h"

namespace {

// A number in two characters: one digit gets a "0" in front; of a longer number only
// the first two characters show (100 hours read "10").
void WriteTwoCharacters(std::int32_t value, QLabel* first, QLabel* second) {
  QString text = QString::number(value);
  if (text.size() == 1) text.prepend(QLatin1Char('0'));
  first->setText(text.mid(0, 1));
  second->setText(text.mid(1, 1));
  first->adjustSize();
  second->adjustSize();
}

void WriteAutoSized(QLabel* label, const QString& text) {
  label->setText(text);
  label->adjustSize();
}

// The message box of the win. Without a window manager a new window gets no keyboard
// focus unless it asks for it, and then Enter would not reach its OK button.
class TInformationBox final : public QMessageBox {
 public:
  TInformationBox(const QString& text, QWidget* parent)
      : QMessageBox(QMessageBox::Information, QStringLiteral("Varnok Puzzle"), text,
                    QMessageBox::Ok, parent) {
    setObjectName(QStringLiteral("CongratulationBox"));
  }

 protected:
  void showEvent(QShowEvent* event) override {
    QMessageBox::showEvent(event);
    activateWindow();
  }
};

}  // namespace

void CreateScoreDialogs(QWidget* owner) {
  ScoreDlg = new TScoreDlg();
  SetQtOwner(*ScoreDlg, owner);
  ScoreName = new TScoreName();
  SetQtOwner(*ScoreName, owner);
}

void DestroyScoreDialogs() {
  delete ScoreDlg;
  ScoreDlg = nullptr;
  delete ScoreName;
  ScoreName = nullptr;
}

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
  const QString colon = QStringLiteral(":");
  WriteTwoCharacters(Puzzle.ClockHours, StaticText1, StaticText2);
  WriteAutoSized(StaticText3, colon);
  WriteTwoCharacters(Puzzle.ClockMinutes, StaticText4, StaticText5);
  WriteAutoSized(StaticText6, colon);
  WriteTwoCharacters(Puzzle.ClockSeconds, StaticText7, StaticText8);
  WriteAutoSized(StaticText9, QStringLiteral("Level ") + QString::number(Puzzle.SolvedCount + 1));
  // The menu columns keep their fixed size.
  StaticText10->setText(QStringLiteral("H\nA\nT\nEsc"));
  StaticText11->setText(Puzzle.Language == 0
                            ? QStringLiteral("New Game\nScreen Saver\nTop Score\nQuit")
                            : QStringLiteral("Nová hra\nSpořič obrazovky\nNejlepší časy\nKonec"));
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

void TfrmFullScreen::FormKeyUp(int key, Qt::KeyboardModifiers) {
  if (key == Qt::Key_H)
    StartNewGameCommand();
  else if (key == Qt::Key_A && !Puzzle.AutoMode)
    BackToSaverCommand();
  else if (key == Qt::Key_T && !Puzzle.AutoMode)
    ShowTopScoresCommand();
  else if (key == Qt::Key_Escape || Puzzle.AutoMode)
    QuitCommand();
  // Any other key in the game does nothing.
}

// A new game from the saver or from a running game: level 1, picture 1, the clock at 0.
// No password is asked.
void TfrmFullScreen::StartNewGameCommand() {
  PlayWave("PIVO");
  StartNewGame(Puzzle);
  NewPuzzle();
  DrawGrid1->update();
}

// The clock and the level stay as they are, out of sight; only H starts a game again.
void TfrmFullScreen::BackToSaverCommand() {
  Puzzle.PuzzleActive = false;
  Puzzle.AutoMode = true;
  NewPuzzle();
  DrawGrid1->update();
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
  activateWindow();  // the keys come back here, also without a window manager
}

// ---- The player's clicks ----------------------------------------------------------

void TfrmFullScreen::DrawGrid1MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers, int x,
                                        int y) {
  if (Puzzle.AutoMode) {
    TryLeaveSaver();
    return;
  }
  if (Puzzle.GameSolved) {
    // A click that still reaches a solved board turns the game back into the saver.
    Puzzle.PuzzleActive = false;
    Puzzle.AutoMode = true;
    NewPuzzle();
    DrawGrid1->update();
    return;
  }
  SetCursorVisible(true);
  int column = 0;
  int row = 0;
  const bool onCell = DrawGrid1->MouseToCell(x, y, column, row);
  if (button != Qt::LeftButton) {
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
    DrawGrid1->update();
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
  DrawGrid1->update();
  ShowCongratulations();

  TopScoreTable& table = RecordGameResult(Puzzle);
  if (IsTopScore(table, Puzzle.CurrentScore)) {
    const std::string typed = ScoreName != nullptr ? ScoreName->AskPlayerName(Puzzle.Language)
                                                   : std::string();
    activateWindow();
    // Stored in the Central European code page, one byte a letter, at most 20 of them.
    const std::string name = Utf8ToCp1250(typed);
    SetCurrentScoreName(Puzzle, name.data(), static_cast<int>(name.size()));
    // An empty name declines; a name is stored whichever button closed the dialog.
    if (!name.empty()) {
      InsertTopScore(table, Puzzle.CurrentScore);
      // Stored at once: a kill or a lost display later must not take the result along.
      NoteNewTopScore(Puzzle.Unsaved, Puzzle.BoardSize, Puzzle.CurrentScore);
      SaveTopScores(Puzzle.Unsaved);
    }
  }
  ShowTopScores();

  Puzzle.PictureIndex = NextPictureIndex(Puzzle.PictureIndex);
  NewPuzzle();
  DrawGrid1->update();
}

void TfrmFullScreen::ShowCongratulations() {
  const QString text = Puzzle.Language == 1
                           ? QStringLiteral("Blahopřeji! !\nSložil jste puzzle")
                           : QStringLiteral("Congratulations! !\nYou solved puzzle!");
  TInformationBox box(text, this);
  box.exec();
  activateWindow();
}
