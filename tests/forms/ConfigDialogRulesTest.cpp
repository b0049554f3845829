// The settings dialog's rules on the display-less back end: the texts each language and
// speed give, the settings it opens on, and what each way of closing leaves in the store.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../unit/TempStore.h"
#include "null/NullForms.h"
#include "savConf.h"
#include "cmdline/savInit.h"
#include "engine/PuzzleState.h"
#include "settings/Settings.h"

namespace {

// Drives TfrmConfig with no user and checks it against a settings store kept in a file. Settings
// go in through WriteKey and show in the controls once the form is built; a modal script, set
// before ShowModal, then edits the controls and presses a button. The outcome is read back as file
// text or through ReadSaverSettings, the reader that fills the saver's PuzzleState. CallerWindow
// and the modal script outlive a single form, so the fixture resets them around each test.
class ConfigDialogRules : public TempStoreTest {
 protected:
  void SetUp() override {
    TempStoreTest::SetUp();
    CallerWindow = 0;
  }
  // The scripts capture a test's locals by reference, so the script is emptied before a later test
  // could run it.
  void TearDown() override {
    NullForms::SetModalScript({});
    TempStoreTest::TearDown();
  }
};

// Counts UTF-8 characters by skipping continuation bytes, those of the form 10xxxxxx: "Hrozně" is
// 7 bytes but 6 letters, as ě takes two. A byte count would make the expected width of a Czech
// label too large.
int Letters(const std::string& utf8) {
  int count = 0;
  for (const char c : utf8) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

// The order is that of the expected lists below. The speed name stands last, so that a test can
// append it to the eight fixed texts.
std::vector<std::string> LanguageTexts(const TfrmConfig& form) {
  return {form.Caption(),
          form.Label1->Caption(),
          form.Slow->Caption(),
          form.Fast->Caption(),
          form.Label2->Caption(),
          form.RadioGroup1->Caption(),
          form.CheckBox1->Caption(),
          form.Button1->Caption(),
          form.labSpeed->Caption()};
}

TEST_F(ConfigDialogRules, TheLanguageAndTheSpeedNameEveryText) {
  const std::vector<std::string> english = {"Settings for Varnok Puzzle",
                                            "Set auto-puzzle speed",
                                            "      Slow",
                                            "Fast",
                                            "Actual selection:",
                                            "Set number of rows and columns in puzzle",
                                            "Sound",
                                            "Clear Top Score"};
  const std::vector<std::string> czech = {"Nastavení pro Varnok Puzzle",
                                          "Rychlost auto-skládání",
                                          "Pomalu",
                                          "Rychle",
                                          "Aktuální výběr:",
                                          "Počet řádků a sloupců",
                                          "Zvuk",
                                          "Vymazat nejlepší časy"};
  // Indexed by language, then by slider position: speeds[1][2] is "Pomalu".
  const std::vector<std::string> speeds[2] = {
      {"Extremely slow", "Very slow", "Slow", "Fast", "Very fast", "Extremely fast"},
      {"Hrozně pomalu", "Velmi pomalu", "Pomalu", "Rychle", "Velmi rychle", "Nejrychleji"}};
  // One form serves all three passes, so a text that one switch fails to replace shows up as a
  // leftover of the other language.
  TfrmConfig form;
  // Czech, back to English, Czech again: every text follows each switch.
  for (int language : {1, 0, 1}) {
    form.RadioGroup2->SetItemIndex(language);
    for (int position = 0; position <= 5; ++position) {
      SCOPED_TRACE("language " + std::to_string(language) + ", speed " + std::to_string(position));
      form.SpeedBar->SetPosition(position);
      std::vector<std::string> want = language == 0 ? english : czech;
      want.push_back(speeds[language][position]);
      EXPECT_EQ(LanguageTexts(form), want);
      // Sized to its text.
      EXPECT_EQ(form.labSpeed->Width(), NullForms::kCharWidth * Letters(want.back()));
    }
  }
}

TEST_F(ConfigDialogRules, EachWayOfClosingLeavesTheStoreAsItShould) {
  struct Case {
    const char* What;
    std::function<void(TfrmConfig&)> Close;
    bool Stored;
    TModalResult Result;
  };
  const Case cases[] = {
      {"OK", [](TfrmConfig& form) { form.butOK->Click(); }, true, mrOk},
      {"Enter (the default button)",
       [](TfrmConfig& form) {
         // No key is sent: the click stands for Enter once the button is known to be the default
         // one. A failed ASSERT leaves only this lambda, not the test.
         ASSERT_TRUE(form.butOK->Default());
         form.butOK->Click();
       },
       true, mrOk},
      {"Cancel", [](TfrmConfig& form) { form.butCancel->Click(); }, false, mrCancel},
      {"Esc and the close box (the cancel button)",
       [](TfrmConfig& form) {
         ASSERT_TRUE(form.butCancel->Cancel());
         form.butCancel->Click();
       },
       false, mrCancel},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    // Written anew for each case, since an OK case leaves its edits in the store. Each value
    // differs from what the script sets below (1 to 5, 0 to 1, 1 to 0, 0 to 1), so a setting that
    // was not saved cannot pass unnoticed.
    WriteKey(
        "\"Speed\"=dword:00000001\r\n\"Number\"=dword:00000000\r\n\"Sound\"=dword:00000001\r\n"
        "\"Language\"=dword:00000000\r\n\r\n");
    // Taken before the form exists, so a write while it is built would also fail the Cancel cases.
    const std::string before = ReadFile(StoreFile());
    TfrmConfig form;
    EXPECT_EQ(form.SpeedBar->Position(), 1);
    EXPECT_EQ(form.labSpeed->Caption(), "Very slow");
    // Runs inside ShowModal while the form shows. The edits come first and the closing last, so OK
    // and Cancel are judged on the same changed controls.
    NullForms::SetModalScript([&](TForm&) {
      EXPECT_EQ(NullForms::FocusedControl(), form.butOK);
      form.SpeedBar->SetPosition(5);
      form.RadioGroup1->SetItemIndex(1);
      form.CheckBox1->Toggled(false);
      form.RadioGroup2->SetItemIndex(1);
      c.Close(form);
    });
    EXPECT_EQ(form.ShowModal(), c.Result);
    const std::string after = ReadFile(StoreFile());
    if (!c.Stored) {
      // The whole file must match, not just the four values.
      EXPECT_EQ(after, before);
      continue;
    }
    for (const char* line : {"\"Speed\"=dword:00000005", "\"Number\"=dword:00000001",
                             "\"Sound\"=dword:00000000", "\"Language\"=dword:00000001"}) {
      EXPECT_NE(after.find(line), std::string::npos) << line << " in\n" << after;
    }
    EXPECT_TRUE(NullForms::TakeErrorBoxes().empty());
  }
}

// The dialog opens on the settings the saver runs with, and OK without a change keeps
// them in force.
TEST_F(ConfigDialogRules, OpensOnTheSettingsInForce) {
  struct Case {
    const char* Stored;  // value lines under the key; nullptr: no key at all
    int BoardItem;       // RadioGroup1: 0 = "4", 1 = "5"
    int LanguageItem;    // RadioGroup2: 0 English, 1 Czech
    const char* SpeedName;
  };
  // A missing Number, or one stored as a string, gives the five board; of the dwords here only 1
  // does, while 0, 2, 7 and ffffffff give four. Language is Czech for 1 and English for 2 and
  // ffffffff. Speed 9 lies past the slider's end and shows the last name, that of position 5.
  const Case cases[] = {
      {nullptr, 1, 0, "Slow"},
      {"", 1, 0, "Slow"},
      {"\"Number\"=dword:00000000\r\n", 0, 0, "Slow"},
      {"\"Number\"=dword:00000001\r\n", 1, 0, "Slow"},
      {"\"Number\"=dword:00000002\r\n", 0, 0, "Slow"},
      {"\"Number\"=dword:ffffffff\r\n", 0, 0, "Slow"},
      {"\"Number\"=\"1\"\r\n", 1, 0, "Slow"},
      {"\"Language\"=dword:00000001\r\n", 1, 1, "Pomalu"},
      {"\"Language\"=dword:00000002\r\n", 1, 0, "Slow"},
      {"\"Language\"=dword:ffffffff\r\n", 1, 0, "Slow"},
      {"\"Speed\"=dword:00000009\r\n\"Number\"=dword:00000007\r\n\"Language\"=dword:00000001\r\n",
       0, 1, "Nejrychleji"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Stored ? c.Stored : "(no key)");
    if (c.Stored) WriteKey(c.Stored);
    else RemoveProgramKey();
    PuzzleState saver;
    ReadSaverSettings(saver);
    // Checks the table against the saver's reader before the dialog is opened, so a wrong row
    // stops here and is not taken for a fault of the dialog.
    ASSERT_EQ(saver.BoardSize, c.BoardItem == 1 ? 5 : 4);
    ASSERT_EQ(saver.Language, c.LanguageItem);

    TfrmConfig form;
    EXPECT_EQ(form.RadioGroup1->ItemIndex(), c.BoardItem);
    EXPECT_EQ(form.RadioGroup2->ItemIndex(), c.LanguageItem);
    EXPECT_EQ(form.Label1->Caption(), c.LanguageItem == 1 ? "Rychlost auto-skládání" : "Set auto-puzzle speed");
    EXPECT_EQ(form.labSpeed->Caption(), c.SpeedName);

    NullForms::SetModalScript([&](TForm&) { form.butOK->Click(); });
    EXPECT_EQ(form.ShowModal(), mrOk);
    PuzzleState after;
    ReadSaverSettings(after);
    // Compares the settings as the saver reads them, not the file text: OK may store other
    // numbers, say for Speed 9, as long as they mean the same.
    EXPECT_EQ(after.BoardSize, saver.BoardSize);
    EXPECT_EQ(after.Language, saver.Language);
    EXPECT_EQ(after.StepDelay, saver.StepDelay);
    EXPECT_EQ(after.SoundEnabled, saver.SoundEnabled);
  }
}

TEST_F(ConfigDialogRules, ClearTopScoreActsAtOnce) {
  WriteKey("\"Score4\"=hex:01,00,00,00\r\n\"Score5\"=hex:02,00,00,00\r\n\r\n");
  TfrmConfig form;
  form.Button1->Click();
  // Searching for "Score" covers Score4 and Score5 at once. The form was never shown or closed, so
  // the click alone must have removed them.
  EXPECT_EQ(ReadFile(StoreFile()).find("Score"), std::string::npos);
  EXPECT_EQ(form.ModalResult(), mrNone) << "the dialog stays";
  EXPECT_TRUE(NullForms::TakeErrorBoxes().empty()) << "no question, no message";
}

}  // namespace
