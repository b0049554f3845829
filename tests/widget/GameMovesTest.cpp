// The player's clicks on the shown board, as real mouse events through the grid's mapping
// to the cell. (What a click does by the rules, the sounds and the win sequence:
// tests/forms/GameRulesTest.)

#include "GameTestSupport.h"

namespace {

// A real click on the shown window goes through the grid's mapping to the cell.
TEST_F(GameTest, ARealClickOnTheShownBoardSlidesTheTileLeftOfTheHole) {
  Q(&Form())->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Q(&Form())));
  QTest::keyRelease(Q(&Form()), Qt::Key_H);
  ASSERT_FALSE(Puzzle.AutoMode);
  const int tile = Puzzle.Board[4][3];
  const QRect cell = QtRect(Form().DrawGrid1->CellRect(3, 4));
  QTest::mouseClick(Q(Form().DrawGrid1), Qt::LeftButton, {}, cell.center() + QPoint(1, 1));
  EXPECT_EQ(Puzzle.Board[4][4], tile);
  EXPECT_EQ(Puzzle.Board[4][3], 0);
  EXPECT_EQ(sound_.played, (std::vector<std::string>{"PIVO", "POSUN"}));
}

}  // namespace
