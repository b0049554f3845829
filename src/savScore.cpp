/*
 * Shows the five best results for one board size in a modal table. The constructor builds the
 * fixed layout once, and the same dialog is then shown again and again: each ShowTopScores call
 * picks the table, rewrites the value labels and the title, centres the window and blocks in
 * exec() until the OK button calls done(). Stored names are converted from the Central European
 * code page before they reach a label.
 */
#include "savScore.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>

#include "gui/DialogSupport.h"
#include "scores/Cp1250.h"
#include "scores/TopScores.h"

// Set by CreateScoreDialogs and reset to null by DestroyScoreDialogs; the full-screen window tests
// it for null before showing the table.
TScoreDlg* ScoreDlg = nullptr;

namespace {

// Equals QDialog::Accepted. ShowTopScores discards what exec() returns, so the value only ends the
// modal loop.
constexpr int kModalResultOk = 1;

// Columns and rows of the table.
constexpr int kRankLeft = 16;
constexpr int kLevelLeft = 40;
constexpr int kTimeLeft = 104;
constexpr int kNameLeft = 168;
constexpr int kHeaderTop = 8;
constexpr int kFirstRowTop = 48;
constexpr int kRowPitch = 24;
constexpr int kLabelHeight = 16;

// The parent owns the label, so nothing here deletes it.
QLabel* MakeLabel(QWidget* parent, const QString& name, int left, int top, const QString& text) {
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  label->move(left, top);
  SetAutoSizeText(label, text, kLabelHeight);
  return label;
}

// The level right-aligned in at least three characters, padded with blanks.
QString LevelText(std::int32_t level) { return QStringLiteral("%1").arg(level, 3); }

}  // namespace

TScoreDlg::TScoreDlg(QWidget* parent) : QDialog(parent, kDialogWindowFlags) {
  setObjectName(QStringLiteral("ScoreDlg"));
  setFont(DialogFont(13));
  setFixedSize(448, 219);

  Label11 = MakeLabel(this, QStringLiteral("Label11"), kLevelLeft, kHeaderTop,
                      QStringLiteral("Level"));
  Label12 = MakeLabel(this, QStringLiteral("Label12"), kTimeLeft, kHeaderTop,
                      QStringLiteral("Time"));
  Label18 = MakeLabel(this, QStringLiteral("Label18"), kNameLeft, kHeaderTop,
                      QStringLiteral("Name"));

  Panel1 = new QFrame(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
  Panel1->setGeometry(8, 33, 433, 7);

  // The value captions of the design; every showing overwrites them.
  const QString levels[5] = {QStringLiteral("Level 5"), QStringLiteral("Level 4"),
                             QStringLiteral("Level 3"), QStringLiteral("Level 2"),
                             QStringLiteral("Level 1")};
  const QString times[5] = {QStringLiteral("55:55:55"), QStringLiteral("44:44:44"),
                            QStringLiteral("33:33:33"), QStringLiteral("22:22:22"),
                            QStringLiteral("11:11:11")};
  const QString names[5] = {QStringLiteral("WWWWWWWWWWWWWWWWWWWW"), QStringLiteral("Name2"),
                            QStringLiteral("Name3"), QStringLiteral("Name4"),
                            QStringLiteral("Name5")};
  // Captions count from 1 and the arrays from 0: k = 4 gives rank "5.", the object names Label6
  // and LabelLevel5, and top 48 + 24 * 4 = 144. That row ends at 160, above the button at 176.
  for (int k = 0; k < 5; ++k) {
    const int top = kFirstRowTop + kRowPitch * k;
    const QString row = QString::number(k + 1);
    RankLabels[k] = MakeLabel(this, QStringLiteral("Label%1").arg(k + 2), kRankLeft, top,
                              row + QLatin1Char('.'));
    LabelLevel[k] = MakeLabel(this, QStringLiteral("LabelLevel") + row, kLevelLeft, top, levels[k]);
    LabelTime[k] = MakeLabel(this, QStringLiteral("LabelTime") + row, kTimeLeft, top, times[k]);
    LabelName[k] = MakeLabel(this, QStringLiteral("LabelName") + row, kNameLeft, top, names[k]);
  }
  LabelName[0]->resize(260, kLabelHeight);

  Button1 = new QPushButton(QStringLiteral("OK"), this);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setGeometry(187, 176, 73, 25);
  Button1->setDefault(true);
  // Calls done() directly, because reject() is overridden to do nothing.
  connect(Button1, &QPushButton::clicked, this, [this] { done(kModalResultOk); });
}

void TScoreDlg::ShowTopScores(std::int32_t language, std::int32_t boardSize,
                              const TopScoreTable& topScores4,
                              const TopScoreTable& topScores5) {
  // Any size other than 4 selects the second table. The reference avoids a copy and is only read
  // before exec() starts.
  const TopScoreTable& table = boardSize == 4 ? topScores4 : topScores5;
  for (int k = 0; k < 5; ++k) {
    SetAutoSizeText(LabelLevel[k], LevelText(table[k].Level), kLabelHeight);
    SetAutoSizeText(LabelTime[k], QString::fromStdString(FormatScoreTime(table[k].Seconds)),
                    kLabelHeight);
    SetAutoSizeText(LabelName[k],
                    QString::fromStdString(Cp1250ToUtf8(ScoreNameBytes(table[k]))),
                    kLabelHeight);
  }
  // Size 4 gives "Puzzle4 - Top 5", or "Puzzle4 - 5 nejlepších" when the language is 1.
  setWindowTitle(QStringLiteral("Puzzle") + QString::number(boardSize) +
                 (language == 1 ? QStringLiteral(" - 5 nejlepších") : QStringLiteral(" - Top 5")));
  if (language == 1) {
    SetAutoSizeText(Label12, QStringLiteral("Čas"), kLabelHeight);
    SetAutoSizeText(Label18, QStringLiteral("Jméno"), kLabelHeight);
  }
  CentreOnScreen(this);
  // Returns only once the dialog is closed, so RunWinSequence does not set up the next puzzle
  // while the table is open.
  exec();
}

void TScoreDlg::ShowTopScores(const PuzzleState& state) {
  ShowTopScores(state.Language, state.BoardSize, state.TopScores4, state.TopScores5);
}

// QDialog routes Esc and the window's close button through here; with an empty body neither closes
// the table, which leaves OK as the player's way out.
void TScoreDlg::reject() {}

void TScoreDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Centred again now that the frame is known.
  CentreOnScreen(this);
  // Without a window manager a new window gets no keyboard focus unless it asks.
  activateWindow();
  // Repeated at every showing, so the keyboard can press OK at once.
  Button1->setFocus(Qt::ActiveWindowFocusReason);
}
