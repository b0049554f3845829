/*
 * Runs the full-screen saver window: builds its controls at design coordinates, centres them on
 * the monitor and switches between the self-solving puzzle and the game. The constructor only
 * makes the controls; FormCreate has to follow, since it fills the Puzzle record, makes the tile
 * list and starts the first puzzle. The shared Puzzle record steers the rest: its AutoMode decides
 * layout, cursor, frames and what mouse input does. Input that ends the saver passes through
 * TryLeaveSaver to LeaveSaver, which stops the thread, permits the close and requests it;
 * FormClose then stores the scores.
 */
#include "savRun.h"

#include <string>

#include "WWave.h"
#include "engine/ShuffleBoard.h"
#include "platform/Registry.h"
#include "platform/SystemServices.h"
#include "cmdline/savInit.h"
#include "savScore.h"
#include "savScoreName.h"
#include "scores/TopScores.h"

PuzzleState Puzzle;
TfrmFullScreen* frmFullScreen = nullptr;

namespace {

// Stands in for "MS Sans Serif" on the saver's black: cyan at a pixel height.
TFont SaverFont(int pixelHeight, int weight = fwNormal) {
  return TFont{"MS Sans Serif", pixelHeight, weight, clAqua};
}

TStaticText* MakeStaticText(TForm& parent, int left, int top, int pixelHeight,
                            int weight = fwNormal) {
  auto* text = new TStaticText(parent);
  text->SetFont(SaverFont(pixelHeight, weight));
  // Empty and sized when it gets its text: measuring it now would load the fonts, which
  // the saver never uses.
  text->SetBounds(left, top, 0, 0);
  return text;
}

void MoveBy(TControl* control, int dx, int dy) {
  control->SetBounds(control->Left() + dx, control->Top() + dy, control->Width(),
                     control->Height());
}

void MoveTop(TControl* control, int top) {
  control->SetBounds(control->Left(), top, control->Width(), control->Height());
}

// The two red frames of the game around a control: together a border two pixels wide
// that touches the control's outer edge.
void FrameControl(TCanvas& canvas, const TControl* control) {
  // For the picture at 8, 8 with size 108 x 138, the outer frame starts at 6, 6 and measures 112 x
  // 142, the inner one starts at 7, 7 and measures 110 x 140.
  const TRect& bounds = control->BoundsRect();
  canvas.Brush.Color = clRed;
  canvas.FrameRect({bounds.Left - 2, bounds.Top - 2, bounds.Width + 4, bounds.Height + 4});
  canvas.FrameRect({bounds.Left - 1, bounds.Top - 1, bounds.Width + 2, bounds.Height + 2});
}

}  // namespace

TfrmFullScreen::TfrmFullScreen() {
  frmFullScreen = this;
  BuildControls();
}

TfrmFullScreen::~TfrmFullScreen() {
  // The thread is asked to stop, never waited for; a step it has already handed over
  // finds no window and does nothing.
  if (SaverThread != nullptr) SaverThread->Terminate();
  SaverThread = nullptr;
  // Cleared only while it still names this window, so the end of an older window leaves a newer
  // one published.
  if (frmFullScreen == this) frmFullScreen = nullptr;
}

// The controls at their designed places in the 640 x 480 design area.
void TfrmFullScreen::BuildControls() {
  SetCaption("Varnok Puzzle");
  SetBorderStyle(TBorderStyle::bsNone);
  SetSystemMenu(false);
  SetColor(clBlack);
  SetFont(SaverFont(11));
  OnShow = [this] { FormShow(); };
  OnPaint = [this](TCanvas& canvas) { FormPaint(canvas); };
  OnCloseQuery = [this] { return FormClose(); };
  OnMouseDown = [this](TMouseButton button, TShiftState shift, int x, int y) {
    FormMouseDown(button, shift, x, y);
  };
  OnMouseUp = [this](TMouseButton button, TShiftState shift, int x, int y) {
    FormMouseUp(button, shift, x, y);
  };
  OnMouseMove = [this](TShiftState shift, int x, int y) { FormMouseMove(shift, x, y); };
  OnKeyUp = [this](int key, TShiftState shift) { FormKeyUp(key, shift); };

  timer_ = std::make_unique<TTimer>();
  // A plain alias for the handlers; timer_ owns the object and frees it with the window.
  Timer1 = timer_.get();
  Timer1->SetEnabled(false);  // runs from FormCreate on
  Timer1->SetInterval(1000);
  Timer1->OnTimer = [this] { Timer1Timer(); };

  DrawGrid1 = new TDrawGrid(*this);
  // The bounds are the cell sizes times their number: 5 x 72 = 360 and 5 x 92 = 460. The sizes
  // FormCreate sets for a board of four, 4 x 90 and 4 x 115, give the same products, so the bounds
  // can stay.
  DrawGrid1->SetBounds(140, 10, 360, 460);
  DrawGrid1->SetColCount(5);
  DrawGrid1->SetRowCount(5);
  DrawGrid1->SetFixedCols(4);
  DrawGrid1->SetFixedRows(4);
  DrawGrid1->SetDefaultColWidth(72);
  DrawGrid1->SetDefaultRowHeight(92);
  DrawGrid1->SetGridLineWidth(1);
  DrawGrid1->OnDrawCell = [this](int column, int row, const TRect& rect, TCanvas& canvas) {
    DrawGrid1DrawCell(column, row, rect, canvas);
  };
  DrawGrid1->OnMouseDown = [this](TMouseButton button, TShiftState shift, int x, int y) {
    DrawGrid1MouseDown(button, shift, x, y);
  };

  // The clock has one control for each character: hours in 1 and 2, minutes in 4 and 5, seconds in
  // 7 and 8, colons in 3 and 6. The next control starts 14 pixels after a digit and 6 after a
  // colon.
  StaticText1 = MakeStaticText(*this, 16, 160, 27);
  StaticText2 = MakeStaticText(*this, 30, 160, 27);
  StaticText3 = MakeStaticText(*this, 44, 160, 27);
  StaticText4 = MakeStaticText(*this, 50, 160, 27);
  StaticText5 = MakeStaticText(*this, 64, 160, 27);

  Image1 = new TImage(*this);
  Image1->SetBounds(8, 8, 108, 138);

  wave_ = std::make_unique<TWave>();
  Wave1 = wave_.get();
  Wave1->SetWhereWave(wwInExe);
  Wave1->SetResourceType("WAVE");
  Wave1->SetOptions({woNoDefault});

  StaticText6 = MakeStaticText(*this, 78, 160, 27);
  StaticText7 = MakeStaticText(*this, 84, 160, 27);
  StaticText8 = MakeStaticText(*this, 98, 160, 27);
  StaticText9 = MakeStaticText(*this, 40, 208, 16);
  StaticText10 = MakeStaticText(*this, -2, 264, 12, fwBold);
  // Automatic sizing goes off before the caption is set, so the fixed bounds below hold whatever
  // the text measures. The keys end at x = 23 and the commands start at 30; line n of one column
  // belongs to line n of the other.
  StaticText10->SetAutoSize(false);
  StaticText10->SetAlignment(TAlignment::taRightJustify);
  StaticText10->SetCaption("H\rA\rT\rEsc");
  StaticText10->SetBounds(-2, 264, 25, 57);
  StaticText11 = MakeStaticText(*this, 30, 264, 11, fwBold);
  StaticText11->SetAutoSize(false);
  StaticText11->SetCaption("New Game\rScreen Saver\rTop Score\rQuit");
  StaticText11->SetBounds(30, 264, 108, 57);
}

// Takes 1 to 11, as in the control names, and no other number; the array index is one less.
TStaticText* TfrmFullScreen::StaticText(int number) const {
  TStaticText* const texts[] = {StaticText1, StaticText2, StaticText3, StaticText4,
                                StaticText5, StaticText6, StaticText7, StaticText8,
                                StaticText9, StaticText10, StaticText11};
  return texts[number - 1];
}

// Null brings back the window's own clock source. The pointer is only borrowed, so the source must
// outlive its use here, and it must be set before FormCreate to govern the first shuffle.
void TfrmFullScreen::SetRandomSource(RandomSource* random) {
  random_ = random != nullptr ? random : &clockRandom_;
}

void TfrmFullScreen::FormCreate(const TMonitor& screen) {
  screen_ = screen;
  ScreenBitsPerPixel = screen.BitsPerPixel;

  // Start values of the puzzle record, then the settings and the stored top scores.
  StartSaverPuzzle(Puzzle);

  SetBounds(screen.BoundsRect.Left, screen.BoundsRect.Top, screen.BoundsRect.Width,
            screen.BoundsRect.Height);
  System().SetScreenSaverRunning(true);
  // One mouse movement or button release is forgiven before the saver tries to leave.
  ActivityGrace = 1;

  // Centre the design area; the division drops the remainder toward zero.
  const int dx = (screen.BoundsRect.Width - kDesignWidth) / 2;
  const int dy = (screen.BoundsRect.Height - kDesignHeight) / 2;
  MoveBy(DrawGrid1, dx, dy);
  for (int i = 1; i <= 11; ++i) MoveBy(StaticText(i), dx, dy);
  MoveBy(Image1, dx, dy);

  // Recorded after centring and before NewPuzzle moves anything, because these are the places the
  // game layout returns to. One control stands for its whole row: StaticText1 for the eight clock
  // characters, StaticText10 for both menu columns.
  HomeGridLeft = DrawGrid1->Left();
  HomeGridTop = DrawGrid1->Top();
  HomeDigitsTop = StaticText1->Top();
  HomeLevelTop = StaticText9->Top();
  HomeMenuTop = StaticText10->Top();
  HomeImageTop = Image1->Top();

  if (Puzzle.BoardSize == 4) {
    // The fixed counts go down first so that they stay below the column and row counts at every
    // step; the other order would pass through four fixed columns out of four.
    DrawGrid1->SetFixedCols(3);
    DrawGrid1->SetFixedRows(3);
    DrawGrid1->SetColCount(4);
    DrawGrid1->SetRowCount(4);
    DrawGrid1->SetDefaultColWidth(90);
    DrawGrid1->SetDefaultRowHeight(115);
  }
  KeyPreview = true;

  TileBitmap = TBitmap();
  PreviewPicture = TPicture();
  const TSize tile = DesignTileSize(Puzzle.BoardSize);
  TileImages = std::make_unique<TImageList>(tile.Width, tile.Height);
  TileImages->Masked = false;

  Timer1->SetEnabled(true);
  // Comes last, as it fills TileImages and, for a game, reads the home positions recorded above.
  NewPuzzle();
}

void TfrmFullScreen::SetCursorVisible(bool visible) {
  const TCursor cursor = visible ? TCursor::crDefault : TCursor::crNone;
  SetCursor(cursor);
  DrawGrid1->SetCursor(cursor);
  Image1->SetCursor(cursor);
}

// Callers set AutoMode and PictureIndex beforehand: the first picks the layout, the second the
// tiles to load.
void TfrmFullScreen::NewPuzzle() {
  ShuffleBoard(Puzzle, *random_);
  LoadPictureTiles();
  const int width = screen_.BoundsRect.Width;
  const int height = screen_.BoundsRect.Height;
  if (Puzzle.AutoMode) {
    SetCursorVisible(false);
    PlaceGridAtRandom(*DrawGrid1, *random_, width, height);
    // The texts go below the bottom of a landscape screen (on a portrait one they stay
    // on it, empty); the picture goes below the bottom of any screen.
    for (int i = 1; i <= 11; ++i) MoveTop(StaticText(i), width);
    for (int i = 1; i <= 11; ++i) StaticText(i)->SetCaption("");
    MoveTop(Image1, height);
  } else {
    SetCursorVisible(true);
    // Texts and picture were only moved vertically, so their tops are enough, while the grid needs
    // left and top again. Captions emptied in saver mode are not refilled here; the next tick of
    // the running game clock writes them.
    for (int i = 1; i <= 8; ++i) MoveTop(StaticText(i), HomeDigitsTop);
    MoveTop(StaticText9, HomeLevelTop);
    MoveTop(StaticText10, HomeMenuTop);
    MoveTop(StaticText11, HomeMenuTop);
    DrawGrid1->SetBounds(HomeGridLeft, HomeGridTop, DrawGrid1->Width(), DrawGrid1->Height());
    MoveTop(Image1, HomeImageTop);
  }
  Image1->Invalidate();
  DrawGrid1->Invalidate();
  Invalidate();  // brings or removes the red frames
}

// A picture resource as the scratch bitmap: on an 8-bit display with its own colour
// table, otherwise in the display's format.
void TfrmFullScreen::LoadPictureTiles() {
  const bool ownColours = ScreenBitsPerPixel == 8;
  TileBitmap.LoadFromResourceName(WholePictureName(Puzzle.PictureIndex), ownColours);
  // The preview takes the whole picture before the loop below loads the tiles into the same
  // scratch bitmap.
  PreviewPicture.Assign(TileBitmap);
  Image1->SetPicture(PreviewPicture);

  // Without the clearing, new tiles would land behind the old ones and image k - 1 would no longer
  // be tile k. A board of five adds 25 tiles, tile 1 as image 0.
  TileImages->Clear();
  for (int i = 1; i <= Puzzle.BoardSize * Puzzle.BoardSize; ++i) {
    TileBitmap.LoadFromResourceName(TileName(Puzzle.PictureIndex, Puzzle.BoardSize, i),
                                    ownColours);
    TileImages->Add(TileBitmap);
  }
}

int TfrmFullScreen::ShownPiece(int column, int row) const {
  // The leading :: reaches the free function; without it the name would resolve to this method.
  // Before FormCreate there is no tile list, which counts as 0 images.
  return ::ShownPiece(Puzzle, column, row, TileImages ? TileImages->Count() : 0);
}

void TfrmFullScreen::DrawGrid1DrawCell(int column, int row, const TRect& rect, TCanvas& canvas) {
  if (TileImages) DrawBoardCell(Puzzle, *TileImages, TileBitmap, column, row, rect, canvas);
}

void TfrmFullScreen::FormPaint(TCanvas& canvas) {
  if (Puzzle.AutoMode) return;
  FrameControl(canvas, Image1);
  FrameControl(canvas, DrawGrid1);
}

void TfrmFullScreen::AutoSolveStep() {
  RunSaverStep(Puzzle, *DrawGrid1, [this] { NewPuzzle(); });
}

void TfrmFullScreen::FormShow() {
  // A repeated show must not start a second thread beside the running one. The step below finds
  // the window through the global and captures no pointer, because the window may be gone by the
  // time the step runs.
  if (SaverThread != nullptr) return;
  SaverThread = TSaverThread::Run(this, [] {
    if (frmFullScreen != nullptr) frmFullScreen->AutoSolveStep();
  });
}

// ---- Leaving the saver ----------------------------------------------------------

void TfrmFullScreen::FormMouseMove(TShiftState, int x, int y) {
  if (Puzzle.LastMouseX == kNoMousePosition && Puzzle.LastMouseY == kNoMousePosition) {
    Puzzle.LastMouseX = x;  // the first position seen is not activity
    Puzzle.LastMouseY = y;
    return;
  }
  // A report with an unchanged position is no activity. With a grace of 1 and no position yet, 10,
  // 10 is only stored, 12, 10 uses up the grace and 13, 10 tries to leave. The position is kept up
  // to date during a game too.
  if (x != Puzzle.LastMouseX || y != Puzzle.LastMouseY) {
    Puzzle.LastMouseX = x;
    Puzzle.LastMouseY = y;
    if (Puzzle.AutoMode) NoteActivity();
  }
}

void TfrmFullScreen::FormMouseDown(TMouseButton, TShiftState, int, int) {
  // A press skips the grace that movements and releases get.
  if (Puzzle.AutoMode) TryLeaveSaver();
}

void TfrmFullScreen::FormMouseUp(TMouseButton, TShiftState, int, int) {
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
  // The NT family handles the saver password itself, outside the saver, so nothing is asked here.
  if (system.IsNtFamily()) {
    LeaveSaver();
    return;
  }

  // Windows 95 family: ask for the saver password only when the desktop says one is set.
  bool passwordSet = false;
  {
    TRegistry registry;
    // The false keeps a missing key from being created. A missing key or an unreadable value both
    // count as no password set.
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
    // Tested from left to right: the password is asked only when the library and its function
    // exist; without them the saver leaves unasked.
    if (library == nullptr || !library->HasVerifyScreenSavePwd() ||
        library->VerifyScreenSavePwd(static_cast<WindowHandle>(Handle())))
      LeaveSaver();
  }
  // After a refused password one event is forgiven again, so a stray movement does not bring the
  // question straight back.
  ActivityGrace = 1;
  SetCursorVisible(!Puzzle.AutoMode);
  // QuitCommand cleared this flag before asking; a refusal lets the puzzle run on.
  Puzzle.PuzzleActive = true;
}

void TfrmFullScreen::LeaveSaver() {
  // Must be set before Close, whose query FormClose answers with no while it is false.
  Puzzle.CloseAllowed = true;
  if (SaverThread != nullptr) {
    SaverThread->Terminate();
    // The thread frees itself when it ends, so the pointer must not be used after the stop
    // request.
    SaverThread = nullptr;
  }
  System().SetScreenSaverRunning(false);
  SetCursorVisible(true);
  Close();
}

bool TfrmFullScreen::FormClose() {
  if (!Puzzle.CloseAllowed) return false;
  Hide();  // the screen is back at once, however long the store takes
  SaveTopScores(Puzzle.Unsaved);
  StoreMissingTables();
  return true;
}

void CreateScoreDialogs(TForm* owner) {
  ScoreDlg = new TScoreDlg(owner);
  ScoreName = new TScoreName(owner);
}

void DestroyScoreDialogs() {
  delete ScoreDlg;
  // Nulled because the game tests both globals and skips a dialog that is not there; it also makes
  // a second call harmless.
  ScoreDlg = nullptr;
  delete ScoreName;
  ScoreName = nullptr;
}
