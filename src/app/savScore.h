#pragma once
// The top-five dialog ScoreDlg: the five best results of the current board size. Made
// once at start-up, shown after every win and on T in the game.

#include <array>
#include <cstdint>

#include "engine/PuzzleState.h"
#include "forms/Forms.h"
#include "scores/ScoreEntry.h"

class TScoreDlg : public TForm {
 public:
  explicit TScoreDlg(TForm* owner = nullptr);

  TLabel* Label11;  // "Level"
  TLabel* Label12;  // "Time"
  TLabel* Label18;  // "Name"
  TPanel* Panel1;
  std::array<TLabel*, 5> RankLabels;  // Label2 .. Label6: "1." .. "5."
  std::array<TLabel*, 5> LabelLevel;  // LabelLevel1 .. LabelLevel5
  std::array<TLabel*, 5> LabelTime;   // LabelTime1 .. LabelTime5
  std::array<TLabel*, 5> LabelName;   // LabelName1 .. LabelName5
  TButton* Button1;                   // OK

  // Fills the rows from the table of `boardSize` (TopScores4 for 4, otherwise
  // TopScores5), captions the dialog for `language` and shows it modally until OK. No
  // cancel button: Esc and the window manager's close do nothing.
  void ShowTopScores(std::int32_t language, std::int32_t boardSize, const TopScoreTable& topScores4,
                     const TopScoreTable& topScores5);
  // The same with Language, BoardSize and the two tables of `state`.
  void ShowTopScores(const PuzzleState& state);
};

// The form made at start-up; null before.
extern TScoreDlg* ScoreDlg;
