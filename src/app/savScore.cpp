/*
 * Shows the five best results for one board size in a modal dialog. The constructor lays out
 * headings, rows and button once; each showing only replaces captions from the chosen table and
 * then waits in ShowModal, so one dialog serves many showings. The overload that takes a
 * PuzzleState unpacks it for the other one.
 */
#include "savScore.h"

#include <string>

#include "scores/Cp1250.h"
#include "scores/TopScores.h"

TScoreDlg* ScoreDlg = nullptr;

namespace {

// Columns and rows of the table.
constexpr int kRankLeft = 16;
constexpr int kLevelLeft = 40;
constexpr int kTimeLeft = 104;
constexpr int kNameLeft = 168;
constexpr int kHeaderTop = 8;
constexpr int kFirstRowTop = 48;
constexpr int kRowPitch = 24;
constexpr int kLabelHeight = 16;

TLabel* MakeLabel(TForm& parent, const std::string& name, int left, int top,
                  const std::string& text) {
  auto* label = new TLabel(parent);
  label->Name = name;
  label->SetLayout(TTextLayout::tlCenter);
  label->SetBounds(left, top, 0, kLabelHeight);
  label->SetAutoSize(true);
  label->SetCaption(text);
  return label;
}

// The level right-aligned in at least three characters, padded with blanks.
std::string LevelText(std::int32_t level) {
  std::string text = std::to_string(level);
  // Level 7 becomes two blanks and a 7, level 1000 stays as it is. The size test is needed because
  // the subtraction is unsigned and would wrap for longer texts.
  if (text.size() < 3) text.insert(0, 3 - text.size(), ' ');
  return text;
}

}  // namespace

TScoreDlg::TScoreDlg(TForm* owner) : TForm(owner) {
  Name = "ScoreDlg";
  SetSystemMenu(false);
  SetPosition(TPosition::poScreenCenter);
  SetFont(DialogFont(13));
  SetClientSize(448, 219);

  Label11 = MakeLabel(*this, "Label11", kLevelLeft, kHeaderTop, "Level");
  Label12 = MakeLabel(*this, "Label12", kTimeLeft, kHeaderTop, "Time");
  Label18 = MakeLabel(*this, "Label18", kNameLeft, kHeaderTop, "Name");

  Panel1 = new TPanel(*this);
  Panel1->Name = "Panel1";
  Panel1->SetBevelOuter(TBevelCut::bvRaised);
  // A thin bar as divider: it spans 33 to 40, between the headings, which end at 24, and the first
  // row at 48.
  Panel1->SetBounds(8, 33, 433, 7);

  // The value captions of the design; every showing overwrites them.
  const char* const levels[5] = {"Level 5", "Level 4", "Level 3", "Level 2", "Level 1"};
  const char* const times[5] = {"55:55:55", "44:44:44", "33:33:33", "22:22:22", "11:11:11"};
  const char* const names[5] = {"WWWWWWWWWWWWWWWWWWWW", "Name2", "Name3", "Name4", "Name5"};
  for (int k = 0; k < 5; ++k) {
    // The rows start at 48, 72, 96, 120 and 144, so the last ends at 160, above the button at 176.
    const int top = kFirstRowTop + kRowPitch * k;
    const std::string row = std::to_string(k + 1);
    // Rank labels are numbered from 2: the first row has Label2 showing "1." beside LabelLevel1.
    RankLabels[k] = MakeLabel(*this, "Label" + std::to_string(k + 2), kRankLeft, top, row + ".");
    LabelLevel[k] = MakeLabel(*this, "LabelLevel" + row, kLevelLeft, top, levels[k]);
    LabelTime[k] = MakeLabel(*this, "LabelTime" + row, kTimeLeft, top, times[k]);
    LabelName[k] = MakeLabel(*this, "LabelName" + row, kNameLeft, top, names[k]);
  }
  LabelName[0]->SetWidth(260);

  Button1 = new TButton(*this);
  Button1->Name = "Button1";
  Button1->SetCaption("OK");
  Button1->SetBounds(187, 176, 73, 25);
  Button1->SetDefault(true);
  Button1->ModalResult = mrOk;

  ActiveControl = Button1;
}

void TScoreDlg::ShowTopScores(std::int32_t language, std::int32_t boardSize,
                              const TopScoreTable& topScores4, const TopScoreTable& topScores5) {
  // Any size other than 4 selects the table for five.
  const TopScoreTable& table = boardSize == 4 ? topScores4 : topScores5;
  for (int k = 0; k < 5; ++k) {
    LabelLevel[k]->SetCaption(LevelText(table[k].Level));
    LabelTime[k]->SetCaption(FormatScoreTime(table[k].Seconds));
    // Names are stored as code page 1250 bytes, while captions here are UTF-8, so accented letters
    // need the conversion.
    LabelName[k]->SetCaption(Cp1250ToUtf8(ScoreNameBytes(table[k])));
  }
  SetCaption("Puzzle" + std::to_string(boardSize) +
             (language == 1 ? " - 5 nejlepších" : " - Top 5"));
  // Only these two headings have a Czech form; the level heading stays the same in both languages.
  if (language == 1) {
    Label12->SetCaption("Čas");
    Label18->SetCaption("Jméno");
  }
  ShowModal();
}

void TScoreDlg::ShowTopScores(const PuzzleState& state) {
  ShowTopScores(state.Language, state.BoardSize, state.TopScores4, state.TopScores5);
}
