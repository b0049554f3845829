#pragma once
// The saver run mode: the full-screen window with the self-solving puzzle and the game,
// and the saver thread that paces the automatic solve.

#include <QRect>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

#include "engine/PuzzleState.h"
#include "engine/RandomSource.h"
#include "forms/TThread.h"

class QApplication;
class QLabel;
class QPainter;
class QTimer;
class QtDrawGrid;
class TSaverThread;
class TWave;
class XcbBlackWindow;
class XcbBoardPainter;

// The one puzzle record of the program; its fields are read and written by name.
extern PuzzleState Puzzle;

// What the window needs to know about the screen it covers.
struct ScreenMetrics {
  int Left = 0;
  int Top = 0;
  int Width = 640;
  int Height = 480;
  int BitsPerPixel = 0;  // colour depth, or 0 when it could not be determined
};

// The primary screen's size and colour depth.
ScreenMetrics PrimaryScreenMetrics();

// The design area that FormCreate centres on the screen.
constexpr int kDesignWidth = 640;
constexpr int kDesignHeight = 480;

class TfrmFullScreen : public QWidget {
  Q_OBJECT

 public:
  explicit TfrmFullScreen(QWidget* parent = nullptr);
  ~TfrmFullScreen() override;

  // Controls, in the order of the design.
  QTimer* Timer1;
  QtDrawGrid* DrawGrid1;
  QLabel* StaticText1;
  QLabel* StaticText2;
  QLabel* StaticText3;
  QLabel* StaticText4;
  QLabel* StaticText5;
  QLabel* Image1;
  TWave* Wave1;  // the game's sounds; tests hand it a sound output of their own
  QLabel* StaticText6;
  QLabel* StaticText7;
  QLabel* StaticText8;
  QLabel* StaticText9;
  QLabel* StaticText10;
  QLabel* StaticText11;

  // Activity events still forgiven before the saver reacts.
  std::int32_t ActivityGrace = 0;
  // The running saver thread; none before the first show and after the stop request.
  TSaverThread* SaverThread = nullptr;
  // Key releases reach the window whatever control has the focus.
  bool KeyPreview = false;

  // Display objects: the tiles of the current picture (image k - 1 holds tile k), the
  // one scratch bitmap, the whole-picture preview, and the layout FormCreate computed.
  std::vector<QPixmap> TileImages;
  QPixmap TileBitmap;
  QPixmap PreviewPicture;
  QSize TileSize;
  std::int32_t ScreenBitsPerPixel = 0;
  std::int32_t HomeGridLeft = 0;
  std::int32_t HomeGridTop = 0;
  std::int32_t HomeDigitsTop = 0;
  std::int32_t HomeLevelTop = 0;
  std::int32_t HomeMenuTop = 0;
  std::int32_t HomeImageTop = 0;

  // Builds the window for a screen of the given metrics and the first puzzle.
  void FormCreate(const ScreenMetrics& screen);
  void FormShow();
  void FormPaint(QPainter& canvas);
  // Whether the close may go ahead.
  bool FormClose();
  void FormMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
  void FormMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
  void FormMouseMove(Qt::KeyboardModifiers shift, int x, int y);
  // `key` is Qt's key code: for letters it equals the virtual-key code (H is 72);
  // Esc is Qt::Key_Escape. Modifiers are not looked at.
  void FormKeyUp(int key, Qt::KeyboardModifiers shift);
  void Timer1Timer();
  void DrawGrid1DrawCell(int column, int row, const QRect& rect, QPainter& canvas);
  // The tile number a cell shows, or 0 for a black cell; what DrawGrid1DrawCell draws.
  int ShownPiece(int column, int row) const;
  void DrawGrid1MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);

  void NewPuzzle();
  void LoadPictureTiles();
  void SetCursorVisible(bool visible);
  // One step of the automatic solve; what the saver thread runs on this thread.
  void AutoSolveStep();

  void NoteActivity();
  void TryLeaveSaver();
  void LeaveSaver();

  // The random source of the shuffle and of the board's place (tests script it).
  void SetRandomSource(RandomSource* random);


 protected:
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  // None while the saver shows only black from the X window's background (XcbBlackWindow).
  QPaintEngine* paintEngine() const override;

 private:
  void BuildControls();
  // On X11: the board drawn by the X server, black from the window's background.
  void AttachXDrawing();
  void LoadTileBitmap(const QImage& image);
  QLabel* StaticText(int number) const;

  // The game (savRunGame.cpp).
  void RunGameClock();
  void WriteStatusTexts();
  void PlayWave(const char* name);
  void StartNewGameCommand();
  void BackToSaverCommand();
  void ShowTopScoresCommand();
  void QuitCommand();
  void RunWinSequence();
  void ShowCongratulations();
  void ShowTopScores();

  ScreenMetrics screen_;
  ClockRandom clockRandom_;
  RandomSource* random_ = &clockRandom_;
  std::unique_ptr<XcbBoardPainter> boardPainter_;  // null: Qt paints the board
  std::unique_ptr<XcbBlackWindow> blackWindow_;
  std::unique_ptr<TWave> wave_;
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
  explicit TSaverThread(QWidget* surface, std::function<void()> step = {});
  // Makes the thread and starts it.
  static TSaverThread* Run(QWidget* surface, std::function<void()> step);

 protected:
  void Execute() override;
  virtual void Step();
  virtual void Finish() {}

 private:
  QWidget* surface_;
  std::function<void()> step_;
};

// Makes the two top-score dialogs, ScoreDlg then ScoreName, owned by `owner`, and
// publishes them in their globals; they are shown again and again until the owner goes.
void CreateScoreDialogs(QWidget* owner);
// Deletes them; before the owner goes.
void DestroyScoreDialogs();

// Creates the full-screen window, runs the message loop until the window closes, and
// returns the exit code.
int RunSaver(QApplication& application);
