/*
 * Builds the settings dialog, fills it from the store and writes the choices back on OK. The
 * constructor creates the controls with design values and English texts, then FormCreate puts the
 * stored settings over them. A change of language sets the captions again and then the name of the
 * speed, which depends on both the bar and the language. Cancel writes nothing, but clearing the
 * top scores acts at once, so a later Cancel does not bring them back.
 */
#include "savConf.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>

#include "forms/Dialogs.h"
#include "platform/Registry.h"
#include "platform/SystemServices.h"
#include "cmdline/savInit.h"
#include "scores/TopScores.h"
#include "settings/Settings.h"

namespace {

constexpr int kClientWidth = 307;
constexpr int kClientHeight = 384;

struct LanguageText {
  const char* English;
  const char* Czech;
};

// Indexed by the position of the speed bar, slowest first, so it needs an entry for each position
// from 0 to 5. Position 4 is "Very fast".
constexpr LanguageText kSpeedNames[6] = {
    {"Extremely slow", "Hrozně pomalu"},
    {"Very slow", "Velmi pomalu"},
    {"Slow", "Pomalu"},
    {"Fast", "Rychle"},
    {"Very fast", "Velmi rychle"},
    {"Extremely fast", "Nejrychleji"},
};

// The texts that follow the language, in the order they are set.
constexpr LanguageText kCaption = {"Settings for Varnok Puzzle", "Nastavení pro Varnok Puzzle"};
constexpr LanguageText kLabel1 = {"Set auto-puzzle speed", "Rychlost auto-skládání"};
constexpr LanguageText kSlow = {"      Slow", "Pomalu"};
constexpr LanguageText kFast = {"Fast", "Rychle"};
constexpr LanguageText kLabel2 = {"Actual selection:", "Aktuální výběr:"};
constexpr LanguageText kRadioGroup1 = {"Set number of rows and columns in puzzle",
                                       "Počet řádků a sloupců"};
constexpr LanguageText kCheckBox1 = {"Sound", "Zvuk"};
constexpr LanguageText kButton1 = {"Clear Top Score", "Vymazat nejlepší časy"};

// Labels size themselves to their text: the width follows every new caption, so a
// longer Czech text is never cut off.
TLabel* MakeLabel(TForm& parent, const std::string& text, int left, int top, int width,
                  int height) {
  auto* label = new TLabel(parent);
  label->SetBounds(left, top, width, height);
  label->SetAutoSize(true);
  label->SetCaption(text);
  return label;
}

TButton* MakeButton(TForm& parent, const std::string& text, int left, int top, int width,
                    int height) {
  auto* button = new TButton(parent);
  button->SetCaption(text);
  button->SetBounds(left, top, width, height);
  return button;
}

// The framework's error box: the message ends with a full stop. The same line goes to
// stderr, for a log when nobody sees the box.
void ShowRegistryError(TForm& owner, const ERegistryException& error) {
  std::string message = error.what();
  if (!message.empty() && message.back() > '.') message += '.';
  std::fprintf(stderr, "varnok-puzzle: %s\n", message.c_str());
  ShowErrorBox(&owner, message);
}

}  // namespace

// CreateControls has to run before the tab order and ActiveControl are set, since they use the
// pointers it fills in. FormCreate comes last because it writes the stored values into those same
// controls.
TfrmConfig::TfrmConfig() {
  Name = "frmConfig";
  SetPosition(TPosition::poScreenCenter);
  SetCaption(kCaption.English);
  SetFont(TFont{"MS Sans Serif", 12, fwNormal, clBlack});
  SetClientSize(kClientWidth, kClientHeight);

  CreateControls();
  SetTabOrder({butOK, butCancel, SpeedBar, RadioGroup1, CheckBox1, RadioGroup2, Button1});
  ActiveControl = butOK;
  SetOwnerWindow(CallerWindow);
  OnClose = [this] { FormClose(); };
  FormCreate();
}

void TfrmConfig::CreateControls() {
  Label1 = MakeLabel(*this, kLabel1.English, 16, 16, 121, 15);
  Slow = MakeLabel(*this, kSlow.English, 22, 40, 45, 15);

  SpeedBar = new TTrackBar(*this);
  SpeedBar->SetBounds(72, 40, 177, 33);
  // This range must match kSpeedNames: a position beyond its six entries would leave the speed
  // label unchanged.
  SpeedBar->SetRange(0, 5);
  SpeedBar->SetLineSize(1);
  SpeedBar->SetPageSize(2);
  SpeedBar->SetFrequency(1);
  SpeedBar->SetPosition(4);

  Fast = MakeLabel(*this, kFast.English, 256, 40, 24, 15);
  Label2 = MakeLabel(*this, "Actual selection: ", 24, 80, 92, 15);
  // This caption only holds the place until FormCreate ends by naming the stored speed.
  labSpeed = MakeLabel(*this, "labSpeed", 120, 80, 53, 15);

  RadioGroup1 = new TRadioGroup(*this);
  RadioGroup1->SetCaption(kRadioGroup1.English);
  RadioGroup1->SetColumns(2);
  RadioGroup1->SetItems({"4", "5"});
  RadioGroup1->SetBounds(16, 120, 273, 49);
  RadioGroup1->SetItemIndex(0);

  CheckBox1 = new TCheckBox(*this);
  CheckBox1->SetAlignment(TAlignment::taLeftJustify);
  CheckBox1->SetCaption(kCheckBox1.English);
  CheckBox1->SetBounds(16, 192, 89, 17);
  CheckBox1->SetChecked(true);

  RadioGroup2 = new TRadioGroup(*this);
  RadioGroup2->SetCaption("Language / Jazyk");
  RadioGroup2->SetColumns(2);
  RadioGroup2->SetItems({"English", "Čeština"});
  RadioGroup2->SetBounds(16, 232, 273, 49);
  RadioGroup2->SetItemIndex(0);

  Button1 = MakeButton(*this, kButton1.English, 81, 296, 145, 25);
  butOK = MakeButton(*this, "OK", 67, 344, 75, 25);
  butOK->SetDefault(true);
  butCancel = MakeButton(*this, "Cancel", 163, 344, 75, 25);
  butCancel->SetCancel(true);

  // Set after the designed values are in place: setting the speed bar from the program
  // never names the speed, while a new language item always sets the texts.
  SpeedBar->OnChange = [this] { SpeedBarChange(); };
  RadioGroup2->OnClick = [this] { RadioGroup2Click(); };
  Button1->OnClick = [this] { Button1Click(); };
  butOK->OnClick = [this] { butOKClick(); };
  butCancel->OnClick = [this] { butCancelClick(); };
}

void TfrmConfig::FormCreate() {
  const ConfigSettings settings = ReadConfigSettings();
  {
    // The handler is taken off while the stored position goes in and is put back afterwards. The
    // speed is therefore not named here, while the language group still holds its design value.
    auto quiet = std::exchange(SpeedBar->OnChange, nullptr);
    SpeedBar->SetPosition(settings.Speed);
    SpeedBar->OnChange = std::move(quiet);
  }
  RadioGroup1->SetItemIndex(settings.Number);
  CheckBox1->SetChecked(settings.Sound);
  RadioGroup2->SetItemIndex(settings.Language);
  // Called directly, once both the speed and the language are in place, so that the label loses
  // its start text even when the stored values equal the design values.
  SpeedBarChange();
}

// Shared by the bar, the language group and FormCreate. A position outside 0 to 5 keeps the old
// name and never reaches the table. Language item 0 gives the English name, and any other index,
// even that of no selection, gives the Czech one.
void TfrmConfig::SpeedBarChange() {
  const int position = SpeedBar->Position();
  if (position < 0 || position > 5) return;
  const LanguageText& name = kSpeedNames[position];
  labSpeed->SetCaption(RadioGroup2->ItemIndex() == 0 ? name.English : name.Czech);
}

// With neither language chosen the captions stay as they are, but the speed is still named again.
// A new text that follows the language needs its own line here besides its pair of constants, or
// it stays in the language it was created with.
void TfrmConfig::RadioGroup2Click() {
  const int item = RadioGroup2->ItemIndex();
  if (item == 0 || item == 1) {
    auto pick = [item](const LanguageText& text) { return item == 0 ? text.English : text.Czech; };
    SetCaption(pick(kCaption));
    Label1->SetCaption(pick(kLabel1));
    Slow->SetCaption(pick(kSlow));
    Fast->SetCaption(pick(kFast));
    Label2->SetCaption(pick(kLabel2));
    RadioGroup1->SetCaption(pick(kRadioGroup1));
    CheckBox1->SetCaption(pick(kCheckBox1));
    Button1->SetCaption(pick(kButton1));
  }
  SpeedBarChange();
}

// A failed write is reported, and the dialog then closes with mrOk all the same. That result tells
// the caller that OK was pressed, not that the settings were stored.
void TfrmConfig::butOKClick() {
  ConfigSettings settings;
  settings.Speed = SpeedBar->Position();
  // This is the index of the item, not the board size: 0 stands for 4 and 1 for 5. FormCreate
  // reads it back the same way, so the order of the items must not change.
  settings.Number = RadioGroup1->ItemIndex();
  settings.Sound = CheckBox1->Checked();
  settings.Language = RadioGroup2->ItemIndex();
  try {
    WriteConfigSettings(settings);
  } catch (const ERegistryException& error) {
    ShowRegistryError(*this, error);
  }
  SetModalResult(mrOk);
}

void TfrmConfig::butCancelClick() { SetModalResult(mrCancel); }

void TfrmConfig::Button1Click() {
  // A store locked by another program is waited for up to a few seconds.
  SetBusyCursor(true);
  try {
    ClearTopScores();
    SetBusyCursor(false);
  } catch (const ERegistryException& error) {
    // The normal cursor returns before the error box opens, so the user does not have to answer it
    // under a busy cursor.
    SetBusyCursor(false);
    ShowRegistryError(*this, error);
  }
}

// Hands the foreground back to the window the dialog was opened for. A CallerWindow of zero means
// there is none, and nothing is done.
void TfrmConfig::FormClose() {
  if (CallerWindow != 0) System().SetForegroundWindow(CallerWindow);
}
