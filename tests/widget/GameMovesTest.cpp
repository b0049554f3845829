// The player's clicks on the board: slides, refusals, the other buttons, the sounds they
// ask for, and the win sequence through its dialogs over several levels, in English and
// in Czech.

#include <QImage>
#include <QPixmap>

#include <cstring>

#include "GameTestSupport.h"
#include "scores/Cp1250.h"
#include "platform/Registry.h"
#include "scores/TopScores.h"

namespace {

// ---- Clicks and sounds --------------------------------------------------------------

// The board of these cases: every tile home except that tile 13 lies bottom right and
// the hole is its cell (2, 2). Not solved, and no click here solves it.
void SetHoleInTheMiddle() {
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c < 5; ++c) Puzzle.Board[r][c] = CellNumber(5, r, c);
  Puzzle.Board[2][2] = 0;
  Puzzle.Board[4][4] = 13;
}

struct ClickCase {
  const char* name;
  int row, column;
  Qt::MouseButton button;
  bool sound;
  bool moves;  // the tile slides into the hole at (2, 2)
  std::vector<std::string> sounds;
  bool leaves;
};

class GameClicks : public GameTest, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(GameClicks, SlideOrRefuseOrLeave) {
  const ClickCase& c = GetParam();
  StartGame();
  SetHoleInTheMiddle();
  Puzzle.SoundEnabled = c.sound;
  const int tile = Puzzle.Board[c.row][c.column];

  Click(c.row, c.column, c.button);

  if (c.moves) {
    EXPECT_EQ(Puzzle.Board[2][2], tile);
    EXPECT_EQ(Puzzle.Board[c.row][c.column], 0);
  } else {
    EXPECT_EQ(Puzzle.Board[2][2], 0);
    EXPECT_EQ(Puzzle.Board[c.row][c.column], tile);
  }
  EXPECT_EQ(sound_.played, c.sounds);
  EXPECT_EQ(Left(), c.leaves);
  EXPECT_FALSE(Puzzle.GameSolved);
  if (!c.sounds.empty()) {  // asynchronous, from memory, no stand-in; a new sound cuts the last
    EXPECT_EQ(sound_.lastFlags, SoundFlag::Async | SoundFlag::NoDefault | SoundFlag::Memory);
  }
}

const std::vector<std::string> kNoSound;

INSTANTIATE_TEST_SUITE_P(
    Table, GameClicks,
    ::testing::Values(
        ClickCase{"HoleOnTheRight", 2, 1, Qt::LeftButton, true, true, {"POSUN"}, false},
        ClickCase{"HoleOnTheLeft", 2, 3, Qt::LeftButton, true, true, {"POSUN"}, false},
        ClickCase{"HoleBelow", 1, 2, Qt::LeftButton, true, true, {"POSUN"}, false},
        ClickCase{"HoleAbove", 3, 2, Qt::LeftButton, true, true, {"POSUN"}, false},
        ClickCase{"Diagonal", 1, 1, Qt::LeftButton, true, false, {"BLBE"}, false},
        ClickCase{"FarAway", 0, 4, Qt::LeftButton, true, false, {"BLBE"}, false},
        ClickCase{"TheHoleItself", 2, 2, Qt::LeftButton, true, false, {"BLBE"}, false},
        ClickCase{"RightButtonLeaves", 2, 1, Qt::RightButton, true, false, kNoSound, true},
        ClickCase{"MiddleButtonLeaves", 2, 1, Qt::MiddleButton, true, false, kNoSound, true},
        ClickCase{"SoundOffSlide", 2, 1, Qt::LeftButton, false, true, kNoSound, false},
        ClickCase{"SoundOffRefusal", 1, 1, Qt::LeftButton, false, false, kNoSound, false}),
    [](const ::testing::TestParamInfo<ClickCase>& info) { return std::string(info.param.name); });

TEST_F(GameTest, SoundOffAsksForNoSoundAndNoDeviceIsSilentWhileTheGameGoesOn) {
  Puzzle.SoundEnabled = false;
  Form().FormKeyUp('H', {});
  EXPECT_FALSE(Puzzle.AutoMode);
  EXPECT_TRUE(sound_.played.empty());

  Create({});
  sound_.hasDevice = false;
  Form().Wave1->SetWaveName("PIVO");
  EXPECT_THROW(Form().Wave1->Play(), EAbort);
  Form().FormKeyUp('H', {});  // the silent abort stops nothing
  EXPECT_FALSE(Puzzle.AutoMode);
  SetHoleInTheMiddle();
  Click(2, 1);
  EXPECT_EQ(Puzzle.Board[2][2], 12);
  Click(0, 0);
  EXPECT_TRUE(sound_.played.empty());
}

TEST_F(GameTest, ClicksOnTheBoardInTheSaverLeaveAndOnASolvedBoardReturnToTheSaver) {
  Click(0, 0);
  EXPECT_TRUE(Left());

  Create({});
  StartGame();
  SetNearlySolved();
  Puzzle.GameSolved = true;  // a click that arrives while the win is still open
  Puzzle.PuzzleActive = false;
  Click(4, 4);
  EXPECT_TRUE(Puzzle.AutoMode);
  EXPECT_FALSE(Left());
  EXPECT_TRUE(sound_.played.empty());
  EXPECT_EQ(Q(Form().Image1)->y(), 768);
}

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

// ---- Winning ------------------------------------------------------------------------

QImage Rgb(const QImage& image) { return image.convertToFormat(QImage::Format_RGB32); }

TEST_F(GameTest, ThreeLevelsWonThroughTheirDialogs) {
  StartGame();
  const std::string congratulation = "box:Congratulations! !\nYou solved puzzle!";

  // Level 1 with picture 3, won at 00:02:00; a name typed, then Cancel: it is stored.
  Puzzle.PictureIndex = 3;
  SetNearlySolved();
  SetClock(0, 2, 0);
  {
    ModalScript dialogs({ModalScript::Then([&] {
                           EXPECT_EQ(Puzzle.Board[4][4], 25);  // the whole picture shows
                           EXPECT_TRUE(Puzzle.GameSolved);
                           Form().Timer1Timer();  // the clock stands through the win
                           EXPECT_EQ(Puzzle.ClockSeconds, 0);
                         }),
                         ModalScript::Name(QStringLiteral("Jiří"), true), ModalScript::Ok()});
    Click(4, 4);
    EXPECT_EQ(dialogs.seen, (std::vector<std::string>{congratulation, "name:You have top score",
                                                      "top5:Puzzle5 - Top 5"}));
  }
  EXPECT_EQ(sound_.played, std::vector<std::string>{"POSUN"});  // the only sound of a win
  EXPECT_EQ(Puzzle.TopScores5[0].Level, 1);
  EXPECT_EQ(Puzzle.TopScores5[0].Seconds, 120);
  EXPECT_EQ(ScoreNameBytes(Puzzle.TopScores5[0]), Utf8ToCp1250("Jiří"));
  EXPECT_EQ(ScoreNameBytes(Puzzle.TopScores5[0]).size(), 4u);
  {  // stored at once, long before the close: a kill from here on loses nothing
    TRegistry registry;
    TopScoreTable stored{};
    ASSERT_TRUE(registry.OpenKey("Software\\Varnok Puzzle", false));
    EXPECT_EQ(registry.ReadBinaryData("Score5", stored.data(), sizeof stored), 160);
    EXPECT_EQ(std::memcmp(&stored, &Puzzle.TopScores5, sizeof stored), 0);
  }
  // The next level: picture 1, a fresh board with the hole bottom right, the clock on.
  EXPECT_EQ(Puzzle.PictureIndex, 1);
  EXPECT_EQ(Rgb(Q(Form().Image1)->pixmap().toImage()), Rgb(QImage(QStringLiteral(":/pictures/A00"))));
  EXPECT_EQ(Puzzle.Board[4][4], 0);
  EXPECT_FALSE(Puzzle.GameSolved);
  EXPECT_FALSE(Puzzle.AutoMode);
  Form().Timer1Timer();
  EXPECT_EQ(ClockText(), "00:02:01");
  EXPECT_EQ(Q(Form().StaticText9)->text().toStdString(), "Level 2");

  // Level 2, won at 00:05:30, named with OK.
  SetNearlySolved();
  SetClock(0, 5, 30);
  {
    ModalScript dialogs({ModalScript::Ok(), ModalScript::Name(QStringLiteral("Eva"), false),
                         ModalScript::Ok()});
    Click(4, 4);
    EXPECT_EQ(dialogs.seen.size(), 3u);
  }
  EXPECT_EQ(Puzzle.TopScores5[0].Level, 2);
  EXPECT_EQ(Puzzle.TopScores5[0].Seconds, 330);
  EXPECT_EQ(ScoreNameBytes(Puzzle.TopScores5[0]), "Eva");
  EXPECT_EQ(Puzzle.TopScores5[1].Seconds, 120);
  EXPECT_EQ(Puzzle.PictureIndex, 2);

  // Level 3: OK on the empty name stores nothing; the top five still shows.
  SetNearlySolved();
  {
    ModalScript dialogs({ModalScript::Ok(), ModalScript::Name(QString(), false), ModalScript::Ok()});
    Click(4, 4);
    EXPECT_EQ(dialogs.seen.back(), "top5:Puzzle5 - Top 5");
  }
  EXPECT_EQ(Puzzle.SolvedCount, 3);
  EXPECT_EQ(Puzzle.CurrentScore.Level, 3);
  EXPECT_EQ(Puzzle.TopScores5[2].Level, 0);
  EXPECT_EQ(Puzzle.PictureIndex, 3);
}

// Czech, a 4 x 4 board already in the solved arrangement: a click on a tile that cannot
// move wins. A result below every row asks for no name; a long name keeps 20 letters.
TEST_F(GameTest, CzechWinOnTheSmallBoardWithoutAMove) {
  Create({"\"Number\"=dword:00000000", "\"Language\"=dword:00000001"});
  StartGame();
  ASSERT_EQ(Puzzle.BoardSize, 4);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) Puzzle.Board[r][c] = CellNumber(4, r, c);
  Puzzle.Board[3][3] = 0;
  SetClock(1, 0, 0);
  const QString longName = QStringLiteral("Žluťoučký kůň úpěl ďábelské ódy");
  {
    ModalScript dialogs({ModalScript::Ok(), ModalScript::Name(longName, false), ModalScript::Ok()});
    Click(0, 0);
    EXPECT_EQ(dialogs.seen, (std::vector<std::string>{"box:Blahopřeji! !\nSložil jste puzzle",
                                                      "name:Máte nejlepší skóre",
                                                      "top5:Puzzle4 - 5 nejlepších"}));
  }
  EXPECT_TRUE(sound_.played.empty());  // nothing moved, but no refusal either
  EXPECT_EQ(ScoreNameBytes(Puzzle.TopScores4[0]),
            Utf8ToCp1250(longName.left(20).toStdString()));
  EXPECT_EQ(Puzzle.TopScores4[0].Seconds, 3600);
  EXPECT_EQ(Puzzle.TopScores5[0].Level, 0);

  // Level 2 below every row of a full table: no name is asked, the top five still shows.
  for (ScoreEntry& row : Puzzle.TopScores4) row.Level = 9;
  SetNearlySolved();
  {
    ModalScript dialogs({ModalScript::Ok(), ModalScript::Ok()});
    Click(3, 3);
    EXPECT_EQ(dialogs.seen.size(), 2u);
    EXPECT_EQ(dialogs.seen.back(), "top5:Puzzle4 - 5 nejlepších");
  }
  EXPECT_EQ(Puzzle.SolvedCount, 2);
}

}  // namespace
