// Draws the same saver run twice on a real X server, once with the board drawn by the X
// server (XcbBoardPainter) and once painted by Qt (VARNOK_QT_PAINTING=1), and compares
// the screen after every step: the whole solve of one picture, the finished picture,
// the next puzzle at its new place, and cells uncovered by a window that goes away.
// Run by board_paths.sh on Xvfb: board_paths OUT_FOLDER
// Exit codes: 0 same pixels, 1 a difference (both screens saved in OUT_FOLDER), 2 usage
// or set-up (no X drawing path where one was expected, a backing store in use).

#include <QApplication>
#include <QBackingStore>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <random>
#include <vector>

#include "engine/AutoSolve.h"
#include "forms/Screen.h"
#include "qt/QtDrawGrid.h"
#include "qt/QtForms.h"
#include "linux/XBoardDrawing.h"
#include "savRun.h"
#include "BoardRun.h"

namespace {


QImage GrabScreen() {
  QCoreApplication::processEvents();
  // The grab is a request answered after everything sent before it has been drawn.
  return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
}

struct Shot {
  QString what;
  QByteArray pixels;  // compressed: a run keeps some 320 screens
};

struct Run {
  std::vector<Shot> shots;
  bool drawnByX = false;
  bool backingStoreUsed = false;
  const char* setUpFault = nullptr;  // what did not come about in time, if anything
};

// Counts the exposes the X server sends to windows other than `ignored`.
class ExposeCounter final : public QObject {
 public:
  explicit ExposeCounter(const QWindow* ignored) : ignored_(ignored) { qApp->installEventFilter(this); }
  ~ExposeCounter() override { qApp->removeEventFilter(this); }
  int Count() const { return count_; }

 protected:
  bool eventFilter(QObject* target, QEvent* event) override {
    if (event->type() == QEvent::Expose && target != ignored_ && qobject_cast<QWindow*>(target) != nullptr) ++count_;
    return false;
  }

 private:
  const QWindow* ignored_;
  int count_ = 0;
};

bool Exposed(const QWidget& widget) { return widget.windowHandle() != nullptr && widget.windowHandle()->isExposed(); }

void Keep(Run& run, const QString& what) {
  const QImage screen = GrabScreen();
  run.shots.push_back({what, qCompress(QByteArray(reinterpret_cast<const char*>(screen.constBits()),
                                                  static_cast<int>(screen.sizeInBytes())), 1)});
}

Run DrawSaverRun(bool byX) {
  if (byX)
    qunsetenv("VARNOK_QT_PAINTING");
  else
    qputenv("VARNOK_QT_PAINTING", "1");
  FixedRandom random;
  Run run;
  {
    TfrmFullScreen form;
    form.SetRandomSource(&random);
    form.FormCreate(Screen().Primary);
    form.Timer1->SetEnabled(false);  // the pause ticks are given by hand, at the same steps in both runs
    const XBoardDrawing drawing(form, *form.DrawGrid1);  // as the saver attaches it
    QWidget* window = QtWidgetOf(form);
    Puzzle.PuzzleActive = false;  // the saver thread's steps change nothing: this test steps
    window->show();
    TThread::TerminateAndWaitAll();
    form.SaverThread = nullptr;
    Puzzle.PuzzleActive = true;
    run.drawnByX = static_cast<QtDrawGrid*>(QtWidgetOf(*form.DrawGrid1))->NativePainting();
    // Shown, the board's own window too, however slow the machine; then its paints.
    if (!SettleUntil([&] { return Exposed(*window) && Exposed(*QtWidgetOf(*form.DrawGrid1)); })) {
      run.setUpFault = "the saver's window was not shown in 30 s";
      return run;
    }
    Settle();
    Keep(run, QStringLiteral("first board"));

    int step = 0;
    for (; Puzzle.ReplayStep < kHistoryLength; ++step) {
      form.AutoSolveStep();
      Keep(run, QStringLiteral("step %1").arg(step + 1));
    }
    form.AutoSolveStep();  // the last tile
    Keep(run, QStringLiteral("finished picture"));
    for (int tick = 0; tick < kPauseTicks; ++tick) form.Timer1Timer();
    form.AutoSolveStep();  // the next puzzle, at a new place
    Settle();
    Keep(run, QStringLiteral("next puzzle"));
    for (int i = 0; i < 5; ++i) {
      form.AutoSolveStep();
      Keep(run, QStringLiteral("next puzzle, step %1").arg(i + 1));
    }

    // A window over the board goes away: the server exposes what it covered.
    const QRect board = QtWidgetOf(*form.DrawGrid1)->geometry();
    QWidget cover(nullptr, Qt::X11BypassWindowManagerHint | Qt::FramelessWindowHint);
    cover.setGeometry(board.x() + 50, board.y() + 70, 200, 250);
    QPalette white;
    white.setColor(QPalette::Window, Qt::white);
    cover.setPalette(white);
    cover.setAutoFillBackground(true);
    cover.show();
    if (!SettleUntil([&] { return Exposed(cover); })) {
      run.setUpFault = "the covering window was not shown in 30 s";
      return run;
    }
    Settle();
    {
      // What it covered comes back with the exposes the server sends once it has gone.
      const ExposeCounter exposes(cover.windowHandle());
      cover.hide();
      if (!SettleUntil([&] { return exposes.Count() > 0; })) {
        run.setUpFault = "nothing was exposed in 30 s when the covering window went";
        return run;
      }
      Settle();
    }
    Keep(run, QStringLiteral("uncovered"));

    const QBackingStore* store = window->backingStore();
    run.backingStoreUsed = store != nullptr && !store->size().isEmpty();
    window->hide();
  }
  return run;
}

void Save(const QByteArray& compressed, const QString& path) {
  const QByteArray pixels = qUncompress(compressed);
  const QSize size = QGuiApplication::primaryScreen()->geometry().size();
  QImage image(reinterpret_cast<const uchar*>(pixels.constData()), size.width(), size.height(),
               QImage::Format_RGB32);
  image.save(path);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: board_paths OUT_FOLDER\n");
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "xcb");
  QApplication application(argc, argv);
  const QString out = QString::fromLocal8Bit(argv[1]);

  const Run byX = DrawSaverRun(true);
  const Run byQt = byX.setUpFault == nullptr ? DrawSaverRun(false) : Run{};
  for (const Run* run : {&byX, &byQt}) {
    if (run->setUpFault == nullptr) continue;
    std::fprintf(stderr, "%s\n", run->setUpFault);
    return 2;
  }
  if (!byX.drawnByX || byQt.drawnByX) {
    std::fprintf(stderr, "the X drawing path was %s\n", byX.drawnByX ? "used in the Qt run" : "not used");
    return 2;
  }
  if (byX.backingStoreUsed || !byQt.backingStoreUsed) {
    std::fprintf(stderr, "backing store: %s in the X run, %s in the Qt run\n", byX.backingStoreUsed ? "used" : "unused",
                 byQt.backingStoreUsed ? "used" : "unused");
    return 2;
  }
  if (byX.shots.size() != byQt.shots.size()) {
    std::fprintf(stderr, "runs of %zu and %zu screens\n", byX.shots.size(), byQt.shots.size());
    return 1;
  }
  for (size_t i = 0; i < byX.shots.size(); ++i) {
    if (qUncompress(byX.shots[i].pixels) == qUncompress(byQt.shots[i].pixels)) continue;
    const QString name = byX.shots[i].what;
    std::fprintf(stderr, "screens differ at \"%s\"\n", qPrintable(name));
    Save(byX.shots[i].pixels, out + QStringLiteral("/x.png"));
    Save(byQt.shots[i].pixels, out + QStringLiteral("/qt.png"));
    return 1;
  }
  Save(byX.shots.front().pixels, out + QStringLiteral("/first.png"));
  Save(byX.shots.back().pixels, out + QStringLiteral("/uncovered.png"));
  std::printf("%zu screens alike\n", byX.shots.size());
  return 0;
}
