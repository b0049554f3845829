// The full-screen window: layout on several screen sizes, the grid for both board
// sizes, the pictures, the painting of cells and frames, the repaint of only the cells
// a step changed, and the solve cycle of steps and timer ticks.

#include <gtest/gtest.h>

#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QTimer>

#include <memory>
#include <string>

#include "SaverTestSupport.h"
#include "engine/AutoSolve.h"
#include "qt/QtDrawGrid.h"
#include "savRun.h"

namespace {

// Draws for the board's place go to the far end of their range; the shuffle's direction
// draws cycle, so every shuffle ends.
class FarRandom final : public RandomSource {
 public:
  void Reseed() override {}
  int Random(int bound) override {
    if (bound <= 0) return 0;
    return bound > 4 ? bound - 1 : (next_++) % bound;
  }

 private:
  int next_ = 0;
};

QImage Rgb(const QPixmap& pixmap) { return pixmap.toImage().convertToFormat(QImage::Format_RGB32); }
QImage Rgb(const QImage& image) { return image.convertToFormat(QImage::Format_RGB32); }

QImage Resource(const QString& name) { return Rgb(QImage(QStringLiteral(":/pictures/") + name)); }

bool AllBlack(const QImage& image) {
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if ((image.pixel(x, y) & 0xFFFFFF) != 0) return false;
  return true;
}

class SaverWindowTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(Resource("A00").isNull()) << "pictures are not compiled in"; }
  void TearDown() override {
    form_.reset();
    TThread::TerminateAndWaitAll();
  }

  // A window for a screen of w x h (board size from the store), its timer stopped so
  // the test drives the ticks.
  TfrmFullScreen& Create(int w, int h, int number = 1, RandomSource* random = nullptr) {
    config_.WriteStore({"[HKEY_CURRENT_USER\\Software\\Varnok Puzzle]",
                        "\"Number\"=dword:0000000" + std::to_string(number)});
    form_ = std::make_unique<TfrmFullScreen>();
    form_->SetRandomSource(random);
    form_->FormCreate(TMonitor{{0, 0, w, h}, 24});
    form_->Timer1->SetEnabled(false);
    return *form_;
  }

  // Shows the window and stops its saver thread, so only the test changes the board.
  void ShowQuiet(TfrmFullScreen& form) {
    Q(&form)->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Q(&form)));
    form.SaverThread->Terminate();
    form.SaverThread = nullptr;
    TThread::TerminateAndWaitAll();
    QTest::qWait(20);
  }

  // What the window shows right now, as Qt's backing store holds it.
  QImage OnScreen(TfrmFullScreen& form) {
    return Rgb(Q(&form)->screen()->grabWindow(Q(&form)->winId(), 0, 0, Q(&form)->width(), Q(&form)->height()));
  }

  TempConfigHome config_;
  std::unique_ptr<TfrmFullScreen> form_;
};

struct LayoutCase {
  int Width, Height, Dx, Dy;
};
void PrintTo(const LayoutCase& c, std::ostream* out) { *out << c.Width << "x" << c.Height; }

class SaverLayout : public SaverWindowTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(SaverLayout, CentresTheDesignAreaAndKeepsTheHomePositions) {
  const LayoutCase c = GetParam();
  FarRandom random;
  TfrmFullScreen& form = Create(c.Width, c.Height, 1, &random);
  EXPECT_EQ(Q(&form)->geometry(), QRect(0, 0, c.Width, c.Height));
  EXPECT_EQ(form.HomeGridLeft, 140 + c.Dx);
  EXPECT_EQ(form.HomeGridTop, 10 + c.Dy);
  EXPECT_EQ(form.HomeImageTop, 8 + c.Dy);
  EXPECT_EQ(form.HomeDigitsTop, 160 + c.Dy);
  EXPECT_EQ(form.HomeLevelTop, 208 + c.Dy);
  EXPECT_EQ(form.HomeMenuTop, 264 + c.Dy);
  EXPECT_EQ(Q(form.Image1)->x(), 8 + c.Dx);
  EXPECT_EQ(Q(form.StaticText1)->x(), 16 + c.Dx);
  EXPECT_EQ(Q(form.StaticText8)->x(), 98 + c.Dx);
  EXPECT_EQ(Q(form.StaticText10)->x(), -2 + c.Dx);
  EXPECT_EQ(Q(form.StaticText11)->x(), 30 + c.Dx);

  // The saver: the board at the far end of its random range (at 0 where the screen is
  // not larger), the texts and the picture emptied and below the screen.
  EXPECT_EQ(Q(form.DrawGrid1)->size(), QSize(360, 460));
  EXPECT_EQ(Q(form.DrawGrid1)->x(), c.Width > 360 ? c.Width - 361 : 0);
  EXPECT_EQ(Q(form.DrawGrid1)->y(), c.Height > 460 ? c.Height - 461 : 0);
  EXPECT_EQ(Q(form.Image1)->y(), c.Height);
  EXPECT_FALSE(Q(&form)->rect().intersects(Q(form.Image1)->geometry())) << "the picture is on the screen";
  for (QLabel* text : {Q(form.StaticText1), Q(form.StaticText9), Q(form.StaticText10), Q(form.StaticText11)}) {
    EXPECT_EQ(text->y(), c.Width);
    EXPECT_TRUE(text->text().isEmpty());
  }

  // The game puts everything back at home.
  Puzzle.AutoMode = false;
  form.NewPuzzle();
  EXPECT_EQ(Q(form.DrawGrid1)->pos(), QPoint(140 + c.Dx, 10 + c.Dy));
  EXPECT_EQ(Q(form.Image1)->pos(), QPoint(8 + c.Dx, 8 + c.Dy));
  EXPECT_EQ(Q(form.StaticText5)->pos(), QPoint(64 + c.Dx, 160 + c.Dy));
  EXPECT_EQ(Q(form.StaticText9)->pos(), QPoint(40 + c.Dx, 208 + c.Dy));
  EXPECT_EQ(Q(form.StaticText11)->pos(), QPoint(30 + c.Dx, 264 + c.Dy));
  EXPECT_EQ(Puzzle.Board[4][4], 0);
  EXPECT_EQ(Q(&form)->cursor().shape(), Qt::ArrowCursor);
}

INSTANTIATE_TEST_SUITE_P(Screens, SaverLayout,
                         ::testing::Values(LayoutCase{640, 480, 0, 0}, LayoutCase{1024, 768, 192, 144},
                                           LayoutCase{1023, 767, 191, 143}, LayoutCase{637, 477, -1, -1},
                                           LayoutCase{600, 400, -20, -40},
                                           LayoutCase{768, 1024, 64, 272}));

TEST_F(SaverWindowTest, StartsTheSaverOnTheFirstPictureWithThePointerHidden) {
  TfrmFullScreen& form = Create(1024, 768);
  EXPECT_TRUE(Puzzle.AutoMode);
  EXPECT_TRUE(Puzzle.PuzzleActive);
  EXPECT_EQ(Puzzle.PictureIndex, 1);
  EXPECT_EQ(Puzzle.ReplayStep, 0);
  EXPECT_EQ(Puzzle.LastMouseX, kNoMousePosition);
  EXPECT_EQ(form.ActivityGrace, 1);
  EXPECT_EQ(form.SaverThread, nullptr);  // not before the first show
  for (QWidget* control : {Q(&form), static_cast<QWidget*>(Q(form.DrawGrid1)),
                           static_cast<QWidget*>(Q(form.Image1))})
    EXPECT_EQ(control->cursor().shape(), Qt::BlankCursor);
}

struct BoardCase {
  int Number, Size, CellWidth, CellHeight;
};
void PrintTo(const BoardCase& c, std::ostream* out) { *out << c.Size << "x" << c.Size; }

class SaverBoards : public SaverWindowTest, public ::testing::WithParamInterface<BoardCase> {};

TEST_P(SaverBoards, GridAndTilesFollowTheBoardSize) {
  const BoardCase c = GetParam();
  TfrmFullScreen& form = Create(1024, 768, c.Number);
  EXPECT_EQ(Puzzle.BoardSize, c.Size);
  const TDrawGrid& grid = *form.DrawGrid1;
  EXPECT_EQ(grid.ColCount(), c.Size);
  EXPECT_EQ(grid.RowCount(), c.Size);
  EXPECT_EQ(grid.FixedCols(), c.Size - 1);
  EXPECT_EQ(grid.FixedRows(), c.Size - 1);
  EXPECT_EQ(grid.DefaultColWidth(), c.CellWidth);
  EXPECT_EQ(grid.DefaultRowHeight(), c.CellHeight);
  EXPECT_EQ(grid.ClientRect(), (TRect{1, 1, 358, 458}));
  int column, row;
  ASSERT_TRUE(grid.MouseToCell(c.CellWidth, c.CellHeight + 1, column, row));
  EXPECT_EQ(QPoint(column, row), QPoint(0, 1));

  // Picture A: the preview and every tile, piece k in image k - 1.
  ASSERT_EQ(form.TileImages->Count(), c.Size * c.Size);
  EXPECT_EQ(Rgb(Q(form.Image1)->pixmap()), Resource("A00"));
  const QString prefix = QStringLiteral("A%1_").arg(c.Size);
  for (int k = 1; k <= c.Size * c.Size; ++k) {
    const QString name = prefix + QStringLiteral("%1").arg(k, 2, 10, QLatin1Char('0'));
    EXPECT_EQ(QtPixmapOf((*form.TileImages)[k - 1]).size(), QSize(c.CellWidth, c.CellHeight))
        << name.toStdString();
    EXPECT_EQ(Rgb(QtPixmapOf((*form.TileImages)[k - 1])), Resource(name)) << name.toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(BothBoards, SaverBoards,
                         ::testing::Values(BoardCase{1, 5, 72, 92}, BoardCase{0, 4, 90, 115}));

TEST_F(SaverWindowTest, EightBitDisplayKeepsTheColourTable) {
  config_.WriteStore({});
  TfrmFullScreen form;
  form.FormCreate(TMonitor{{0, 0, 1024, 768}, 8});
  form.Timer1->SetEnabled(false);
  const QImage tile = QtPixmapOf((*form.TileImages)[0]).toImage();
  EXPECT_EQ(tile.format(), QImage::Format_Indexed8);
  EXPECT_EQ(Rgb(tile), Resource("A5_01"));
}

TEST_F(SaverWindowTest, PaintsTilesFromTheBoardTheHoleBlackAndNoFramesInTheSaver) {
  TfrmFullScreen& form = Create(1024, 768);
  ShowQuiet(form);
  // A solved board but for the hole in the top-left cell, which holds tile 25 instead.
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c < 5; ++c) Puzzle.Board[r][c] = r * 5 + c + 1;
  Puzzle.Board[0][0] = 0;
  Puzzle.Board[2][3] = 25;
  const QImage shot = Rgb(Q(&form)->grab());
  const QPoint origin = Q(form.DrawGrid1)->pos() + QPoint(1, 1);
  auto cell = [&](int c, int r) { return shot.copy(QRect(origin + QPoint(c * 73, r * 93), QSize(72, 92))); };
  EXPECT_TRUE(AllBlack(cell(0, 0)));
  EXPECT_EQ(cell(1, 0), Resource("A5_02"));
  EXPECT_EQ(cell(3, 2), Resource("A5_25"));
  EXPECT_EQ(cell(3, 3), Resource("A5_19"));
  EXPECT_EQ(shot.pixel(origin.x() + 72, origin.y() + 10) & 0xFFFFFF, 0u);  // separator
  // No red anywhere around the board in the saver (the board may stand at the screen's edge).
  const QRect around = Q(form.DrawGrid1)->geometry().adjusted(-2, -2, 2, 2).intersected(shot.rect());
  EXPECT_EQ(shot.pixel(around.topLeft()) & 0xFFFFFF, 0u);
  EXPECT_EQ(shot.pixel(around.bottomRight()) & 0xFFFFFF, 0u);
}

TEST_F(SaverWindowTest, GameLayoutFramesThePictureAndTheBoardInRed) {
  TfrmFullScreen& form = Create(1024, 768);
  ShowQuiet(form);
  Puzzle.AutoMode = false;
  form.NewPuzzle();
  const QImage shot = Rgb(Q(&form)->grab());
  const QRgb red = qRgb(255, 0, 0);
  for (QWidget* control : {static_cast<QWidget*>(Q(form.Image1)), static_cast<QWidget*>(Q(form.DrawGrid1))}) {
    const QRect bounds = control->geometry();
    for (const QPoint& p : {bounds.topLeft() - QPoint(1, 1), bounds.topLeft() - QPoint(2, 2),
                            bounds.bottomRight() + QPoint(1, 1), bounds.bottomRight() + QPoint(2, 2),
                            QPoint(bounds.center().x(), bounds.top() - 2)})
      EXPECT_EQ(shot.pixel(p), red) << p.x() << "," << p.y();
    EXPECT_EQ(shot.pixel(bounds.topLeft() - QPoint(3, 3)) & 0xFFFFFF, 0u);
  }
  EXPECT_EQ(Rgb(shot.copy(Q(form.Image1)->geometry())), Resource("A00"));
}

TEST_F(SaverWindowTest, ReplayStepsRepaintOnlyTheirCellsAndGiveTheFullPicture) {
  TfrmFullScreen& form = Create(1024, 768);
  ShowQuiet(form);
  int formPaints = 0;
  int cellsDrawn = 0;
  struct PaintCounter : QObject {
    int& count;
    explicit PaintCounter(int& c) : count(c) {}
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::Paint) ++count;
      return false;
    }
  } counter(formPaints);
  Q(&form)->installEventFilter(&counter);
  form.DrawGrid1->OnDrawCell = [&](int column, int row, const TRect& rect, TCanvas& canvas) {
    ++cellsDrawn;
    form.DrawGrid1DrawCell(column, row, rect, canvas);
  };

  constexpr int kSteps = 60;
  for (int i = 0; i < kSteps; ++i) {
    form.AutoSolveStep();
    QCoreApplication::processEvents();
  }
  QTest::qWait(20);
  EXPECT_EQ(formPaints, 0);
  EXPECT_GT(cellsDrawn, 0);
  EXPECT_LE(cellsDrawn, 2 * kSteps);
  // What the partial repaints left on the screen equals a repaint of everything.
  EXPECT_EQ(OnScreen(form), Rgb(Q(&form)->grab()));
}

TEST_F(SaverWindowTest, SolveCycleCompletesThePicturePausesFourTicksThenStartsTheNextPicture) {
  TfrmFullScreen& form = Create(1024, 768);
  for (int i = 0; i < 300; ++i) {
    form.AutoSolveStep();
    if (i % 50 == 0) form.Timer1Timer();  // ticks during the replay count nothing
  }
  EXPECT_EQ(Puzzle.SolvedTicks, 0);
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c < 5; ++c) EXPECT_EQ(Puzzle.Board[r][c], r == 4 && c == 4 ? 0 : r * 5 + c + 1);
  form.AutoSolveStep();  // step 301
  EXPECT_EQ(Puzzle.Board[4][4], 25);

  for (int tick = 1; tick <= 3; ++tick) form.Timer1Timer();
  form.AutoSolveStep();
  EXPECT_EQ(Puzzle.PictureIndex, 1);
  EXPECT_EQ(Puzzle.ReplayStep, 300);

  form.Timer1Timer();
  form.AutoSolveStep();
  EXPECT_EQ(Puzzle.PictureIndex, 2);
  EXPECT_EQ(Puzzle.ReplayStep, 0);
  EXPECT_EQ(Puzzle.SolvedTicks, 0);
  EXPECT_EQ(Rgb(QtPixmapOf((*form.TileImages)[0])), Resource("B5_01"));
  EXPECT_EQ(Rgb(Q(form.Image1)->pixmap()), Resource("B00"));
}

}  // namespace
