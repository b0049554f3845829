#include "savRun.h"

#include "savInit.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>

#include "engine/ShuffleBoard.h"
#include "forms/qt/QtDrawGrid.h"
#include "gui/BoardStep.h"
#include "linux/CursorOnEnter.h"
#include "linux/KeyCommands.h"
#include "gui/PictureTiles.h"
#include "linux/SignalWatcher.h"
#include "linux/X11ScreenBlanking.h"
#include "linux/XcbBlackWindow.h"
#include "linux/XcbBoardPainter.h"
#include "platform/Registry.h"
#include "platform/SystemServices.h"
#include "scores/TopScores.h"
#include "settings/Settings.h"
#include "WWave.h"
#include "savScore.h"
#include "savRunScreens.h"
#include "savScoreName.h"

PuzzleState Puzzle;
TfrmFullScreen* frmFullScreen = nullptr;

namespace {

// Stands in for "MS Sans Serif": a sans face with Czech letters, at a pixel height.
QFont SansFont(int pixelHeight, bool bold = false) {
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(pixelHeight);
  font.setBold(bold);
  return font;
}

QLabel* MakeStaticText(QWidget* parent, int left, int top, int pixelHeight, bool bold = false) {
  auto* text = new QLabel(parent);
  text->setFont(SansFont(pixelHeight, bold));
  text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  text->setAttribute(Qt::WA_NoMousePropagation);
  // Empty and sized when it gets its text: measuring it now would load the fonts, which
  // the saver never uses.
  text->setGeometry(left, top, 0, 0);
  return text;
}

void MoveBy(QWidget* control, int dx, int dy) { control->move(control->x() + dx, control->y() + dy); }

void MoveTop(QWidget* control, int top) { control->move(control->x(), top); }

// A one-pixel line just inside the rectangle's edge.
void FrameRect(QPainter& canvas, const QRect& r, const QColor& colour) {
  canvas.fillRect(QRect(r.left(), r.top(), r.width(), 1), colour);
  canvas.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), colour);
  canvas.fillRect(QRect(r.left(), r.top(), 1, r.height()), colour);
  canvas.fillRect(QRect(r.right(), r.top(), 1, r.height()), colour);
}

// The two red frames of the game around a control: together a border two pixels wide
// that touches the control's outer edge.
void FrameControl(QPainter& canvas, const QWidget* control) {
  const QRect bounds = control->geometry();
  FrameRect(canvas, bounds.adjusted(-2, -2, 2, 2), Qt::red);
  FrameRect(canvas, bounds.adjusted(-1, -1, 1, 1), Qt::red);
}

}  // namespace

ScreenMetrics PrimaryScreenMetrics() {
  ScreenMetrics metrics;
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return metrics;
  const QRect geometry = screen->geometry();
  metrics.Left = geometry.left();
  metrics.Top = geometry.top();
  metrics.Width = geometry.width();
  metrics.Height = geometry.height();
  metrics.BitsPerPixel = screen->depth();
  return metrics;
}

TfrmFullScreen::TfrmFullScreen(QWidget* parent) : QWidget(parent, Qt::FramelessWindowHint) {
  frmFullScreen = this;
  BuildControls();
  KeepCursorOnEnter(this);
  EnableDetectableAutoRepeat();  // a held key: one release, when it comes up
}

TfrmFullScreen::~TfrmFullScreen() {
  // The thread is asked to stop, never waited for; a step it has already handed over
  // finds no window and does nothing.
  if (SaverThread != nullptr) SaverThread->Terminate();
  SaverThread = nullptr;
  if (frmFullScreen == this) frmFullScreen = nullptr;
}

// The controls at their designed places in the 640 x 480 design area.
void TfrmFullScreen::BuildControls() {
  QPalette colours = palette();
  colours.setColor(QPalette::Window, Qt::black);
  colours.setColor(QPalette::WindowText, Qt::cyan);
  setPalette(colours);
  setAutoFillBackground(true);
  setFont(SansFont(11));
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);

  Timer1 = new QTimer(this);
  Timer1->setInterval(1000);
  connect(Timer1, &QTimer::timeout, this, &TfrmFullScreen::Timer1Timer);

  DrawGrid1 = new QtDrawGrid(this);
  DrawGrid1->setGeometry(140, 10, 360, 460);
  DrawGrid1->SetColCount(5);
  DrawGrid1->SetRowCount(5);
  DrawGrid1->SetFixedCols(4);
  DrawGrid1->SetFixedRows(4);
  DrawGrid1->SetDefaultColWidth(72);
  DrawGrid1->SetDefaultRowHeight(92);
  DrawGrid1->SetGridLineWidth(1);
  DrawGrid1->OnDrawCell = [this](int column, int row, const QRect& rect, QPainter& canvas) {
    DrawGrid1DrawCell(column, row, rect, canvas);
  };
  DrawGrid1->OnMouseDown = [this](Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
    DrawGrid1MouseDown(button, shift, x, y);
  };

  StaticText1 = MakeStaticText(this, 16, 160, 27);
  StaticText2 = MakeStaticText(this, 30, 160, 27);
  StaticText3 = MakeStaticText(this, 44, 160, 27);
  StaticText4 = MakeStaticText(this, 50, 160, 27);
  StaticText5 = MakeStaticText(this, 64, 160, 27);

  Image1 = new QLabel(this);
  Image1->setGeometry(8, 8, 108, 138);
  Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  Image1->setAttribute(Qt::WA_NoMousePropagation);

  wave_ = std::make_unique<TWave>();
  Wave1 = wave_.get();
  Wave1->SetWhereWave(wwInExe);
  Wave1->SetResourceType("WAVE");
  Wave1->SetOptions({woNoDefault});

  StaticText6 = MakeStaticText(this, 78, 160, 27);
  StaticText7 = MakeStaticText(this, 84, 160, 27);
  StaticText8 = MakeStaticText(this, 98, 160, 27);
  StaticText9 = MakeStaticText(this, 40, 208, 16);
  StaticText10 = MakeStaticText(this, -2, 264, 12, true);
  StaticText10->setAlignment(Qt::AlignRight | Qt::AlignTop);
  StaticText10->setText(QStringLiteral("H\nA\nT\nEsc"));
  StaticText10->resize(25, 57);
  StaticText11 = MakeStaticText(this, 30, 264, 11, true);
  StaticText11->setText(QStringLiteral("New Game\nScreen Saver\nTop Score\nQuit"));
  StaticText11->resize(108, 57);

  // Key preview: no control takes the focus, so every key release reaches the window,
  // and one that a control would get still comes up to it unhandled.
  for (QWidget* control : findChildren<QWidget*>()) control->setFocusPolicy(Qt::NoFocus);
}

QLabel* TfrmFullScreen::StaticText(int number) const {
  QLabel* const texts[] = {StaticText1, StaticText2, StaticText3, StaticText4,
                           StaticText5, StaticText6, StaticText7, StaticText8,
                           StaticText9, StaticText10, StaticText11};
  return texts[number - 1];
}

void TfrmFullScreen::SetRandomSource(RandomSource* random) {
  random_ = random != nullptr ? random : &clockRandom_;
}

void TfrmFullScreen::FormCreate(const ScreenMetrics& screen) {
  screen_ = screen;
  ScreenBitsPerPixel = screen.BitsPerPixel;

  // Start values of the puzzle record, then the settings and the stored top scores.
  Puzzle = PuzzleState{};
  Puzzle.CloseAllowed = false;
  Puzzle.PictureIndex = 0;
  Puzzle.BoardSize = 5;
  Puzzle.LastMouseX = kNoMousePosition;
  Puzzle.LastMouseY = kNoMousePosition;
  ResetScoreTables(Puzzle.CurrentScore, Puzzle.TopScores4, Puzzle.TopScores5);
  Puzzle.StepDelay = 100;
  Puzzle.SoundEnabled = true;
  Puzzle.Language = 0;
  ReadSaverSettings(Puzzle);

  setGeometry(screen.Left, screen.Top, screen.Width, screen.Height);
  ActivityGrace = 1;

  // Centre the design area; the division drops the remainder toward zero.
  const int dx = (screen.Width - kDesignWidth) / 2;
  const int dy = (screen.Height - kDesignHeight) / 2;
  MoveBy(DrawGrid1, dx, dy);
  for (int i = 1; i <= 11; ++i) MoveBy(StaticText(i), dx, dy);
  MoveBy(Image1, dx, dy);

  HomeGridLeft = DrawGrid1->x();
  HomeGridTop = DrawGrid1->y();
  HomeDigitsTop = StaticText1->y();
  HomeLevelTop = StaticText9->y();
  HomeMenuTop = StaticText10->y();
  HomeImageTop = Image1->y();

  if (Puzzle.BoardSize == 4) {
    DrawGrid1->SetFixedCols(3);
    DrawGrid1->SetFixedRows(3);
    DrawGrid1->SetColCount(4);
    DrawGrid1->SetRowCount(4);
    DrawGrid1->SetDefaultColWidth(90);
    DrawGrid1->SetDefaultRowHeight(115);
  }
  KeyPreview = true;

  Puzzle.AutoMode = true;
  Puzzle.ReplayStep = 0;
  Puzzle.SolvedTicks = 0;

  TileBitmap = QPixmap();
  PreviewPicture = QPixmap();
  TileSize = Puzzle.BoardSize == 5 ? QSize(72, 92) : QSize(90, 115);
  TileImages.clear();
  TileImages.reserve(static_cast<size_t>(Puzzle.BoardSize * Puzzle.BoardSize));

  AttachXDrawing();
  Timer1->start();
  NewPuzzle();
}

void TfrmFullScreen::AttachXDrawing() {
  XBoardDrawing drawing = AttachXBoardDrawing(
      *DrawGrid1, *this, [this](int column, int row) { return ShownPiece(column, row); });
  boardPainter_ = std::move(drawing.Painter);
  blackWindow_ = std::move(drawing.BlackWindow);
}

QPaintEngine* TfrmFullScreen::paintEngine() const {
  return testAttribute(Qt::WA_PaintOnScreen) ? nullptr : QWidget::paintEngine();
}

void TfrmFullScreen::SetCursorVisible(bool visible) {
  const QCursor cursor(visible ? Qt::ArrowCursor : Qt::BlankCursor);
  setCursor(cursor);
  DrawGrid1->setCursor(cursor);
  Image1->setCursor(cursor);
}

void TfrmFullScreen::NewPuzzle() {
  ShuffleBoard(Puzzle, *random_);
  LoadPictureTiles();
  if (Puzzle.AutoMode) {
    SetCursorVisible(false);
    PlaceGridAtRandom(*DrawGrid1, *random_, screen_.Width, screen_.Height);
    // The texts go below the bottom of a landscape screen (on a portrait one they stay
    // on it, empty); the picture goes below the bottom of any screen.
    for (int i = 1; i <= 11; ++i) MoveTop(StaticText(i), screen_.Width);
    for (int i = 1; i <= 11; ++i) StaticText(i)->setText(QString());
    MoveTop(Image1, screen_.Height);
  } else {
    SetCursorVisible(true);
    for (int i = 1; i <= 8; ++i) MoveTop(StaticText(i), HomeDigitsTop);
    MoveTop(StaticText9, HomeLevelTop);
    MoveTop(StaticText10, HomeMenuTop);
    MoveTop(StaticText11, HomeMenuTop);
    DrawGrid1->move(HomeGridLeft, HomeGridTop);
    MoveTop(Image1, HomeImageTop);
  }
  if (blackWindow_) blackWindow_->Update();
  Image1->update();
  DrawGrid1->update();
  update();  // brings or removes the red frames
}

// A picture resource as the scratch bitmap. On an 8-bit display the bitmap keeps its own
// colour table; otherwise it is converted to the display's format once here, so drawing
// a tile is a plain copy. Pictures are read as images, never with QPixmap(path): that
// would also keep every picture ever shown in Qt's pixmap cache.
void TfrmFullScreen::LoadTileBitmap(const QImage& image) {
  TileBitmap = ScreenBitsPerPixel == 8 ? QPixmap::fromImage(image, Qt::NoFormatConversion)
                                       : QPixmap::fromImage(image);
}

void TfrmFullScreen::LoadPictureTiles() {
  LoadTileBitmap(LoadWholePicture(Puzzle.PictureIndex));
  PreviewPicture = TileBitmap;
  Image1->setPixmap(PreviewPicture);

  TileImages.clear();
  for (const QImage& tile : LoadPictureTileImages(Puzzle.PictureIndex, Puzzle.BoardSize)) {
    LoadTileBitmap(tile);
    TileImages.push_back(TileBitmap);
  }
  if (boardPainter_) boardPainter_->SetTiles(TileImages);
}

int TfrmFullScreen::ShownPiece(int column, int row) const {
  return ::ShownPiece(Puzzle, column, row, static_cast<int>(TileImages.size()));
}

void TfrmFullScreen::DrawGrid1DrawCell(int column, int row, const QRect& rect, QPainter& canvas) {
  if (const int piece = ShownPiece(column, row); piece != 0) {
    TileBitmap = TileImages[piece - 1];  // shares the image: no copy, no allocation
    canvas.drawPixmap(rect.topLeft(), TileBitmap);
  } else {
    canvas.fillRect(rect, Qt::black);
  }
}

void TfrmFullScreen::FormPaint(QPainter& canvas) {
  if (Puzzle.AutoMode) return;
  FrameControl(canvas, Image1);
  FrameControl(canvas, DrawGrid1);
}

void TfrmFullScreen::AutoSolveStep() {
  RunSaverStep(Puzzle, *DrawGrid1, boardPainter_.get(), [this] { NewPuzzle(); });
}

void TfrmFullScreen::FormShow() {
  if (SaverThread != nullptr) return;
  SaverThread = TSaverThread::Run(this, [] {
    if (frmFullScreen != nullptr) frmFullScreen->AutoSolveStep();
  });
}

// ---- Leaving the saver ----------------------------------------------------------

void TfrmFullScreen::FormMouseMove(Qt::KeyboardModifiers, int x, int y) {
  if (Puzzle.LastMouseX == kNoMousePosition && Puzzle.LastMouseY == kNoMousePosition) {
    Puzzle.LastMouseX = x;  // the first position seen is not activity
    Puzzle.LastMouseY = y;
    return;
  }
  if (x != Puzzle.LastMouseX || y != Puzzle.LastMouseY) {
    Puzzle.LastMouseX = x;
    Puzzle.LastMouseY = y;
    if (Puzzle.AutoMode) NoteActivity();
  }
}

void TfrmFullScreen::FormMouseDown(Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
  if (Puzzle.AutoMode) TryLeaveSaver();
}

void TfrmFullScreen::FormMouseUp(Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
  if (Puzzle.AutoMode) NoteActivity();
}

void TfrmFullScreen::NoteActivity() {
  if (!Puzzle.AutoMode) return;
  if (ActivityGrace > 0) {
    --ActivityGrace;
    return;
  }
  TryLeaveSaver();
}

void TfrmFullScreen::TryLeaveSaver() {
  SystemServices& system = System();
  if (system.IsNtFamily()) {
    LeaveSaver();
    return;
  }

  // Windows 95 family: ask for the saver password only when the desktop says one is set.
  bool passwordSet = false;
  {
    TRegistry registry;
    if (registry.OpenKey("Control Panel\\desktop", false)) {
      try {
        passwordSet = registry.ReadInteger("ScreenSaveUsePassword") != 0;
      } catch (const ERegistryException&) {
        passwordSet = false;
      }
    }
  }
  if (!passwordSet) {
    LeaveSaver();
    return;
  }

  SetCursorVisible(true);
  {
    std::unique_ptr<PasswordLibrary> library =
        system.LoadPasswordLibrary(SystemLibraryPath(system, "PASSWORD.CPL"));
    if (library == nullptr || !library->HasVerifyScreenSavePwd() ||
        library->VerifyScreenSavePwd(static_cast<WindowHandle>(winId())))
      LeaveSaver();
  }
  ActivityGrace = 1;
  SetCursorVisible(!Puzzle.AutoMode);
  Puzzle.PuzzleActive = true;
}

void TfrmFullScreen::LeaveSaver() {
  Puzzle.CloseAllowed = true;
  if (SaverThread != nullptr) {
    SaverThread->Terminate();
    SaverThread = nullptr;
  }
  SetCursorVisible(true);
  close();
}

bool TfrmFullScreen::FormClose() {
  if (!Puzzle.CloseAllowed) return false;
  hide();  // the screen is back at once, however long the store takes
  SaveTopScores(Puzzle.Unsaved);
  StoreMissingTables();
  return true;
}

// ---- Qt events to handlers --------------------------------------------------------

void TfrmFullScreen::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  FormShow();
}

void TfrmFullScreen::paintEvent(QPaintEvent*) {
  if (testAttribute(Qt::WA_PaintOnScreen)) return;  // black from the X window's background
  QPainter canvas(this);  // the black background is already painted
  FormPaint(canvas);
}

void TfrmFullScreen::closeEvent(QCloseEvent* event) {
  if (FormClose())
    event->accept();
  else
    event->ignore();
}

void TfrmFullScreen::mousePressEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  FormMouseDown(event->button(), event->modifiers(), at.x(), at.y());
}

void TfrmFullScreen::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  FormMouseUp(event->button(), event->modifiers(), at.x(), at.y());
}

void TfrmFullScreen::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  FormMouseMove(event->modifiers(), at.x(), at.y());
}

void TfrmFullScreen::keyReleaseEvent(QKeyEvent* event) {
  if (!IsKeyUp(*event)) return;  // a held key gives one release
  FormKeyUp(CommandKey(*event), event->modifiers());
}

// ---- Run mode ---------------------------------------------------------------------

int RunSaver(QApplication& application) {
  QApplication::setApplicationName(QStringLiteral("Varnok Puzzle"));
  {
    TfrmFullScreen form;
    form.setWindowTitle(QStringLiteral("Varnok Puzzle"));
    form.FormCreate(PrimaryScreenMetrics());
    CreateScoreDialogs(&form);

    SuspendX11ScreenBlanking();
    form.showFullScreen();
    form.raise();
    form.activateWindow();
    TBlankScreens otherMonitors(form);
    // A request to end (daemon, logout, Ctrl+C) leaves as the user would: the close saves
    // the top scores. Quitting every loop also ends a dialog that may be open.
    TSignalWatcher signalWatcher([&form](int) {
      form.LeaveSaver();
      QCoreApplication::exit(0);
    });
    application.exec();
    // The saver thread may still sleep or wait for a step: serve it until it has ended.
    TThread::TerminateAndWaitAll();
    DestroyScoreDialogs();
  }
  // Back to the window that was in front when the saver started, where there is one.
  if (CallerWindow != 0) System().SetForegroundWindow(CallerWindow);
  return 0;
}
