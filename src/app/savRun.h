#pragma once
// The saver run mode: the full-screen window with the self-solving puzzle and the game,
// written on the forms framework, and the saver thread that paces the automatic solve.

#include <cstdint>
#include <functional>
#include <memory>

#include "SaverBoard.h"
#include "engine/PuzzleState.h"
#include "engine/RandomSource.h"
#include "forms/Forms.h"
#include "forms/Grids.h"
#include "forms/Screen.h"
#include "forms/TThread.h"
#include "forms/Timers.h"

class TSaverThread;
class TWave;

// The one puzzle record of the program; its fields are read and written by name.
extern PuzzleState Puzzle;

// The design area that FormCreate centres on the screen.
constexpr int kDesignWidth = 640;
constexpr int kDesignHeight = 480;

class TfrmFullScreen : public TForm {
 public:
  TfrmFullScreen();
  ~TfrmFullScreen() override;

  // Controls, in the order of the design.
  TTimer* Timer1;
  TDrawGrid* DrawGrid1;
  TStaticText* StaticText1;
  TStaticText* StaticText2;
  TStaticText* StaticText3;
  TStaticText* StaticText4;
  TStaticText* StaticText5;
  TImage* Image1;
  TWave* Wave1;  // the game's sounds; tests hand it a sound output of their own
  TStaticText* StaticText6;
  TStaticText* StaticText7;
  TStaticText* StaticText8;
  TStaticText* StaticText9;
  TStaticText* StaticText10;
  TStaticText* StaticText11;

  // Activity events still forgiven before the saver reacts.
  std::int32_t ActivityGrace = 0;
  // The running saver thread; none before the first show and after the stop request.
  TSaverThread* SaverThread = nullptr;

  // Display objects, made by FormCreate: the tiles of the current picture (image k - 1
  // holds tile k), the one scratch bitmap, the whole-picture preview, and the layout.
  std::unique_ptr<TImageList> TileImages;
  TBitmap TileBitmap;
  TPicture PreviewPicture;
  std::int32_t ScreenBitsPerPixel = 0;
  std::int32_t HomeGridLeft = 0;
  std::int32_t HomeGridTop = 0;
  std::int32_t HomeDigitsTop = 0;
  std::int32_t HomeLevelTop = 0;
  std::int32_t HomeMenuTop = 0;
  std::int32_t HomeImageTop = 0;

  // Builds the window over `screen` (the primary monitor) and the first puzzle.
  void FormCreate(const TMonitor& screen);
  void FormShow();
  void FormPaint(TCanvas& canvas);
  // Whether the close may go ahead.
  bool FormClose();
  void FormMouseDown(TMouseButton button, TShiftState shift, int x, int y);
  void FormMouseUp(TMouseButton button, TShiftState shift, int x, int y);
  void FormMouseMove(TShiftState shift, int x, int y);
  // `key` is the virtual-key code: 'H', 'A', 'T', vkEscape. Modifiers are not looked at.
  void FormKeyUp(int key, TShiftState shift);
  void Timer1Timer();
  void DrawGrid1DrawCell(int column, int row, const TRect& rect, TCanvas& canvas);
  // The tile number a cell shows, or 0 for a black cell; what DrawGrid1DrawCell draws.
  int ShownPiece(int column, int row) const;
  void DrawGrid1MouseDown(TMouseButton button, TShiftState shift, int x, int y);

  void NewPuzzle();
  void LoadPictureTiles();
  void SetCursorVisible(bool visible);
  // One step of the automatic solve; what the saver thread runs on this thread.
  void AutoSolveStep();

  void NoteActivity();
  void TryLeaveSaver();
  void LeaveSaver();
  // The display is gone and the program must end now, with no window to close: keeps
  // what the user gave, as a close would (the result being named, with the name typed so
  // far, and every result not yet stored). Touches no window.
  void KeepResultsWithoutDisplay();

  // The random source of the shuffle and of the board's place (tests script it).
  void SetRandomSource(RandomSource* random);

 private:
  void BuildControls();
  TStaticText* StaticText(int number) const;

  // The game (savRunGame.cpp).
  void RunGameClock();
  void WriteStatusTexts();
  void PlayWave(const char* name);
  void StartNewGameCommand();
  void BackToSaverCommand();
  void ShowTopScoresCommand();
  void QuitCommand();
  void RunWinSequence();
  void KeepNamedResult(const std::string& typed);
  void ShowCongratulations();
  void ShowTopScores();

  TMonitor screen_;
  ClockRandom clockRandom_;
  RandomSource* random_ = &clockRandom_;
  std::unique_ptr<TTimer> timer_;
  std::unique_ptr<TWave> wave_;
  bool askingName_ = false;  // the name of a new top result is being asked
};

// The window of the saver run mode; set while one exists.
extern TfrmFullScreen* frmFullScreen;

// The saver thread, of the full-screen window and of the hosted one alike: a loop that
// has one Step run on the GUI thread, then sleeps StepDelay milliseconds, until it is
// asked to stop; then Finish runs. Steps run only when a drawing surface was given. The
// thread frees itself when it ends.
class TSaverThread : public TThread {
 public:
  // `step`: what each Step runs (the window's automatic solve). Start() begins the loop.
  explicit TSaverThread(TControl* surface, std::function<void()> step = {});
  // Makes the thread and starts it.
  static TSaverThread* Run(TControl* surface, std::function<void()> step);

 protected:
  void Execute() override;
  virtual void Step();
  virtual void Finish() {}

 private:
  TControl* surface_;
  std::function<void()> step_;
};

// Makes the two top-score dialogs, ScoreDlg then ScoreName, owned by `owner`, and
// publishes them in their globals; they are shown again and again until the owner goes.
void CreateScoreDialogs(TForm* owner);
// Deletes them; before the owner goes.
void DestroyScoreDialogs();
