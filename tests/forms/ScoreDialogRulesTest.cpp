// The rules of the two top-score dialogs on the display-less back end: what they show for
// each table and language, and what the name dialog hands back for what was typed and
// which button closed it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScoreRow.h"
#include "null/NullForms.h"
#include "savScore.h"
#include "savScoreName.h"
#include "scores/Cp1250.h"

namespace {

// Plays the user's part in the dialogs. A test installs a modal script, which runs while the
// dialog is up, checks what it shows and clicks a button to close it; what the dialog hands back
// is checked after the call returns. The scripts capture the test's locals by reference, so
// teardown replaces the last one with an empty script before another test can run into it.
class ScoreDialogRules : public ::testing::Test {
 protected:
  void TearDown() override { NullForms::SetModalScript({}); }
};

TEST_F(ScoreDialogRules, TheNameDialogReturnsWhatWasTypedCutToTwentyLetters) {
  struct Case {
    const char* What;
    std::vector<std::string> Typed;  // the field's text after each edit
    bool Cancel;
    std::int32_t Language;
    std::string Returned;
  };
  // Each ř takes two bytes in UTF-8, so the text is 50 bytes long and the expected substr(0, 40)
  // is exactly twenty letters. A limit that counted bytes would return only ten.
  const std::string twentyFiveR = [] {
    std::string text;
    for (int i = 0; i < 25; ++i) text += "ř";
    return text;
  }();
  const Case cases[] = {
      {"nothing typed", {}, false, 0, ""},
      {"OK", {"E", "Ev", "Eva"}, false, 0, "Eva"},
      {"Cancel returns the name too", {"Jiří"}, true, 1, "Jiří"},
      {"twenty Czech letters and no more", {twentyFiveR}, false, 1, twentyFiveR.substr(0, 40)},
      {"a correction", {"Evq", "Ev", "Eva"}, false, 0, "Eva"},
  };
  // One dialog serves all the rows, so the check for an empty field also proves that the name
  // typed in the row before is gone.
  TScoreName dialog;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    int shown = 0;
    NullForms::SetModalScript([&](TForm& form) {
      ++shown;
      ASSERT_EQ(&form, &dialog);
      EXPECT_EQ(NullForms::FocusedControl(), dialog.Edit1);
      EXPECT_EQ(dialog.Edit1->Text(), "") << "the field was not emptied";
      // Each entry is the whole text of the field after an edit, not an addition to it, so "Evq",
      // "Ev", "Eva" is a typing error put right.
      for (const std::string& text : c.Typed) dialog.Edit1->TextEdited(text);
      (c.Cancel ? dialog.Button2 : dialog.Button1)->Click();
    });
    // The name comes back whichever button was pressed, so only ModalResult tells OK from Cancel.
    EXPECT_EQ(dialog.AskPlayerName(c.Language), c.Returned);
    EXPECT_EQ(dialog.ModalResult(), c.Cancel ? mrCancel : mrOk);
    EXPECT_EQ(shown, 1);
  }
}

TEST_F(ScoreDialogRules, TheNameDialogsCaptionsFollowTheLanguage) {
  // The English captions are checked without showing the dialog, so they must be there from
  // construction on. The Czech ones are checked inside the script, because the language arrives
  // only with AskPlayerName.
  TScoreName english;
  EXPECT_EQ(english.Caption(), "You have top score");
  EXPECT_EQ(english.Label1->Caption(), "Enter your name:");
  EXPECT_EQ(english.Button2->Caption(), "Cancel");
  EXPECT_EQ(english.Edit1->MaxLength(), 20);
  EXPECT_TRUE(english.Button1->Default());
  EXPECT_FALSE(english.Button2->Cancel()) << "Esc must not press Cancel";
  EXPECT_FALSE(english.SystemMenu());

  TScoreName czech;
  NullForms::SetModalScript([&](TForm&) {
    EXPECT_EQ(czech.Caption(), "Máte nejlepší skóre");
    EXPECT_EQ(czech.Label1->Caption(), "Vlož své jméno");
    EXPECT_EQ(czech.Button1->Caption(), "OK");
    EXPECT_EQ(czech.Button2->Caption(), "Storno");
    // Auto-sized, and clear of the edit.
    EXPECT_EQ(czech.Label1->Width(), NullForms::kCharWidth * 14);
    // The width expected above counts the 14 letters of "Vlož své jméno", not its 17 bytes in
    // UTF-8.
    EXPECT_LT(czech.Label1->BoundsRect().Right(), czech.Edit1->Left());
    czech.Button1->Click();
  });
  czech.AskPlayerName(1);
}

TEST_F(ScoreDialogRules, TheTopFiveShowsTheTableOfTheBoardSize) {
  struct Case {
    const char* What;
    std::int32_t Language;
    std::int32_t BoardSize;
    const char* Title;
    const char* TimeHeader;
    const char* NameHeader;
    std::vector<std::string> Levels, Times, Names;
  };
  // The tables hold names in code page 1250 while the captions are compared as UTF-8, so the
  // dialog has to convert them. Levels are padded to three places but never cut, as 1234 shows.
  // Times are in seconds and the hours do not wrap at a day: 360000 gives 100:00:00, and 3725 =
  // 3600 + 2 * 60 + 5 gives 01:02:05.
  TopScoreTable four{};
  four = {Row(1234, 360000, Utf8ToCp1250("Žluťoučký kůň")), Row(12, 86400, "Eva"),
          Row(7, 86399, std::string(20, 'W')), Row(1, 3725, "Ann"), Row(0, 0, "")};
  // Only the first row is filled; the other four must still appear, as level 0, time 00:00:00 and
  // no name.
  TopScoreTable five{};
  five[0] = Row(3, 125, Utf8ToCp1250("Jiří"));
  const Case cases[] = {
      {"four, English",
       0,
       4,
       "Puzzle4 - Top 5",
       "Time",
       "Name",
       {"1234", " 12", "  7", "  1", "  0"},
       {"100:00:00", "24:00:00", "23:59:59", "01:02:05", "00:00:00"},
       {"Žluťoučký kůň", "Eva", std::string(20, 'W'), "Ann", ""}},
      {"five, Czech",
       1,
       5,
       "Puzzle5 - 5 nejlepších",
       "Čas",
       "Jméno",
       {"  3", "  0", "  0", "  0", "  0"},
       {"00:02:05", "00:00:00", "00:00:00", "00:00:00", "00:00:00"},
       {"Jiří", "", "", "", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    TScoreDlg dialog;
    NullForms::SetModalScript([&](TForm&) {
      EXPECT_EQ(dialog.Caption(), c.Title);
      EXPECT_EQ(dialog.Label11->Caption(), "Level");
      EXPECT_EQ(dialog.Label12->Caption(), c.TimeHeader);
      EXPECT_EQ(dialog.Label18->Caption(), c.NameHeader);
      EXPECT_EQ(NullForms::FocusedControl(), dialog.Button1);
      for (int k = 0; k < 5; ++k) {
        SCOPED_TRACE(k + 1);
        EXPECT_EQ(dialog.RankLabels[k]->Caption(), std::to_string(k + 1) + ".");
        EXPECT_EQ(dialog.LabelLevel[k]->Caption(), c.Levels[k]);
        EXPECT_EQ(dialog.LabelTime[k]->Caption(), c.Times[k]);
        EXPECT_EQ(dialog.LabelName[k]->Caption(), c.Names[k]);
        // Rows are 24 pixels apart, so the fifth starts at 48 + 24 * 4 = 144. The width follows
        // the text: nine characters for 100:00:00, eight for the other times.
        EXPECT_EQ(dialog.LabelTime[k]->BoundsRect(),
                  (TRect{104, 48 + 24 * k,
                         NullForms::kCharWidth * static_cast<int>(c.Times[k].size()), 16}));
      }
      dialog.Button1->Click();
    });
    // Both tables are passed every time and the board size picks one. Their contents differ, so a
    // wrong choice fails on the first row.
    dialog.ShowTopScores(c.Language, c.BoardSize, four, five);
    EXPECT_EQ(dialog.ModalResult(), mrOk);
    EXPECT_FALSE(NullForms::Showing(dialog));
  }
}

}  // namespace
