// The keyboard commands in the saver and in the game, delivered as real key releases
// (modifiers, auto-repeat, a control with focus, layouts without Latin letters). (The
// clock and the status texts: tests/forms/GameRulesTest.)

#include <QKeyEvent>

#include <cstring>

#include "GameTestSupport.h"

namespace {

// ---- Keys ---------------------------------------------------------------------------

enum class Outcome { NewGame, Saver, TopScores, Leaves, Nothing };

struct KeyCase {
  const char* name;
  bool inGame;
  int key;
  Qt::KeyboardModifiers modifiers;
  Outcome outcome;
};

class GameKeys : public GameTest, public ::testing::WithParamInterface<KeyCase> {};

// The game at level 3, 00:05:00, picture 2, when the key is released.
TEST_P(GameKeys, ReleaseActsByKeyAlone) {
  const KeyCase& c = GetParam();
  if (c.inGame) {
    StartGame();
    Puzzle.SolvedCount = 2;
    Puzzle.PictureIndex = 2;
    SetClock(0, 5, 0);
    Form().Timer1Timer();
    SetClock(0, 5, 0);
  }
  const PuzzleState before = Puzzle;

  bool openWhileShown = true;
  ModalScript dialogs({ModalScript::Then([&] {
    openWhileShown = Puzzle.PuzzleActive;
    Form().Timer1Timer();  // the clock stands while the table is open
  })});
  // One release with the modifiers held (QTest would release the modifier keys as well).
  QKeyEvent release(QEvent::KeyRelease, c.key, c.modifiers);
  QApplication::sendEvent(Q(&Form()), &release);

  switch (c.outcome) {
    case Outcome::NewGame:
      EXPECT_FALSE(Puzzle.AutoMode);
      EXPECT_TRUE(Puzzle.PuzzleActive);
      EXPECT_EQ(Puzzle.PictureIndex, 1);
      EXPECT_EQ(Puzzle.SolvedCount, 0);
      EXPECT_EQ(Puzzle.ClockHours + Puzzle.ClockMinutes + Puzzle.ClockSeconds, 0);
      EXPECT_EQ(Q(Form().DrawGrid1)->pos(), QPoint(332, 154));
      EXPECT_EQ(Q(Form().Image1)->pos(), QPoint(200, 152));
      EXPECT_EQ(Puzzle.Board[4][4], 0);
      EXPECT_EQ(sound_.played, std::vector<std::string>{"PIVO"});
      Form().Timer1Timer();
      EXPECT_EQ(ClockText(), "00:00:01");
      EXPECT_EQ(Q(Form().StaticText9)->text().toStdString(), "Level 1");
      break;
    case Outcome::Saver:
      EXPECT_TRUE(Puzzle.AutoMode);
      EXPECT_EQ(Puzzle.PictureIndex, 3);
      EXPECT_EQ(Puzzle.SolvedCount, 2);
      EXPECT_EQ(Puzzle.ClockMinutes, 5);
      EXPECT_EQ(Q(Form().StaticText1)->y(), 1024);
      EXPECT_EQ(Q(Form().StaticText9)->text(), QString());
      EXPECT_TRUE(sound_.played.empty());
      break;
    case Outcome::TopScores:
      EXPECT_EQ(dialogs.seen, std::vector<std::string>{"top5:Puzzle5 - Top 5"});
      EXPECT_FALSE(openWhileShown);
      EXPECT_EQ(Puzzle.ClockSeconds, 0);
      EXPECT_TRUE(Puzzle.PuzzleActive);
      Form().Timer1Timer();
      EXPECT_EQ(ClockText(), "00:05:01");
      break;
    case Outcome::Leaves:
      EXPECT_TRUE(Left());
      EXPECT_FALSE(Puzzle.PuzzleActive);
      break;
    case Outcome::Nothing:
      EXPECT_EQ(std::memcmp(before.Board, Puzzle.Board, sizeof(Puzzle.Board)), 0);
      EXPECT_EQ(Puzzle.AutoMode, before.AutoMode);
      EXPECT_EQ(Puzzle.PuzzleActive, before.PuzzleActive);
      EXPECT_EQ(Puzzle.PictureIndex, before.PictureIndex);
      EXPECT_EQ(Puzzle.SolvedCount, before.SolvedCount);
      EXPECT_EQ(Puzzle.ClockMinutes, before.ClockMinutes);
      EXPECT_TRUE(sound_.played.empty());
      break;
  }
  if (c.outcome != Outcome::Leaves) {
    EXPECT_FALSE(Left());
  }
  if (c.outcome != Outcome::TopScores) {
    EXPECT_TRUE(dialogs.seen.empty());
  }
}

constexpr Qt::KeyboardModifiers kNone = Qt::NoModifier;

INSTANTIATE_TEST_SUITE_P(
    Table, GameKeys,
    ::testing::Values(
        KeyCase{"SaverH", false, Qt::Key_H, kNone, Outcome::NewGame},
        KeyCase{"SaverShiftH", false, Qt::Key_H, Qt::ShiftModifier, Outcome::NewGame},
        KeyCase{"SaverA", false, Qt::Key_A, kNone, Outcome::Leaves},
        KeyCase{"SaverT", false, Qt::Key_T, kNone, Outcome::Leaves},
        KeyCase{"SaverEsc", false, Qt::Key_Escape, kNone, Outcome::Leaves},
        KeyCase{"SaverShiftAlone", false, Qt::Key_Shift, Qt::ShiftModifier, Outcome::Leaves},
        KeyCase{"SaverControlAlone", false, Qt::Key_Control, kNone, Outcome::Leaves},
        KeyCase{"SaverX", false, Qt::Key_X, kNone, Outcome::Leaves},
        KeyCase{"GameH", true, Qt::Key_H, kNone, Outcome::NewGame},
        KeyCase{"GameCtrlAltH", true, Qt::Key_H, Qt::ControlModifier | Qt::AltModifier, Outcome::NewGame},
        KeyCase{"GameA", true, Qt::Key_A, kNone, Outcome::Saver},
        KeyCase{"GameShiftA", true, Qt::Key_A, Qt::ShiftModifier, Outcome::Saver},
        KeyCase{"GameT", true, Qt::Key_T, kNone, Outcome::TopScores},
        KeyCase{"GameAltT", true, Qt::Key_T, Qt::AltModifier, Outcome::TopScores},
        KeyCase{"GameEsc", true, Qt::Key_Escape, kNone, Outcome::Leaves},
        KeyCase{"GameShiftEsc", true, Qt::Key_Escape, Qt::ShiftModifier, Outcome::Leaves},
        KeyCase{"GameX", true, Qt::Key_X, kNone, Outcome::Nothing},
        KeyCase{"GameShiftAlone", true, Qt::Key_Shift, Qt::ShiftModifier, Outcome::Nothing},
        KeyCase{"GameReturn", true, Qt::Key_Return, kNone, Outcome::Nothing}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

// A release as the X server reports it: Qt's key code and the X key code of the key.
void ReleaseKey(QWidget* window, int key, quint32 x11KeyCode) {
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, x11KeyCode, 0, 0);
  QApplication::sendEvent(window, &release);
}

// Qt's key codes for the Cyrillic letters on the keys a US layout labels H, T and A.
constexpr int kCyrillicEr = 0x0420;
constexpr int kCyrillicIe = 0x0415;
constexpr int kCyrillicEf = 0x0424;

// Where the layout gives a key no Latin letter, the keys in the places of H, A and T
// (X key codes 43, 38 and 28) are those commands; a Latin letter is itself wherever
// it sits (the French layout's Q is in the place of the US A).
TEST_F(GameTest, KeysWithoutALatinLetterActByTheirPlace) {
  ReleaseKey(Q(&Form()), kCyrillicEr, 43);
  EXPECT_FALSE(Puzzle.AutoMode);
  EXPECT_EQ(sound_.played, std::vector<std::string>{"PIVO"});

  ReleaseKey(Q(&Form()), Qt::Key_Q, 38);
  EXPECT_FALSE(Puzzle.AutoMode);
  ReleaseKey(Q(&Form()), 0x0419 /* the Cyrillic short I, in the place of Q */, 24);
  EXPECT_FALSE(Puzzle.AutoMode);

  ModalScript dialogs({ModalScript::Ok()});
  ReleaseKey(Q(&Form()), kCyrillicIe, 28);
  EXPECT_EQ(dialogs.seen, std::vector<std::string>{"top5:Puzzle5 - Top 5"});

  ReleaseKey(Q(&Form()), kCyrillicEf, 38);
  EXPECT_TRUE(Puzzle.AutoMode);
  EXPECT_FALSE(Left());
  ReleaseKey(Q(&Form()), Qt::Key_A, 0);  // A in the saver quits, as any key but H
  EXPECT_TRUE(Left());
}

// A control that holds the focus still lets the window see the release, once; releases
// of a held key's auto-repeat are not commands.
TEST_F(GameTest, EveryReleaseReachesTheWindowOnceAndAutoRepeatIsNoCommand) {
  StartGame();
  Q(Form().DrawGrid1)->setFocusPolicy(Qt::StrongFocus);
  Q(Form().DrawGrid1)->setFocus();
  QTest::keyRelease(Q(Form().DrawGrid1), Qt::Key_H);
  EXPECT_EQ(sound_.played, std::vector<std::string>{"PIVO"});

  QKeyEvent repeated(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier, QString(), true);
  QApplication::sendEvent(Q(&Form()), &repeated);
  EXPECT_FALSE(Left());
  QKeyEvent last(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier, QString(), false);
  QApplication::sendEvent(Q(&Form()), &last);
  EXPECT_TRUE(Left());
}

}  // namespace
