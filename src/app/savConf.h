#pragma once
// The settings run modes: the settings dialog TfrmConfig, which shows and stores the
// speed of the automatic solve, the board size, the sound and the language, and
// deletes the stored top scores on request. Its texts follow the language chosen in
// the dialog itself, English or Czech.

#include "forms/Forms.h"

class TfrmConfig : public TForm {
 public:
  TfrmConfig();

  // Controls, under their designed names.
  TLabel* Label1;
  TLabel* Slow;
  TTrackBar* SpeedBar;
  TLabel* Fast;
  TLabel* Label2;
  TLabel* labSpeed;
  TRadioGroup* RadioGroup1;
  TCheckBox* CheckBox1;
  TRadioGroup* RadioGroup2;
  TButton* Button1;
  TButton* butOK;
  TButton* butCancel;  // also pressed by Esc and the close box

  // Event handlers.
  void FormCreate();
  void SpeedBarChange();
  void RadioGroup2Click();
  void butOKClick();
  void butCancelClick();
  void Button1Click();
  // Every way of closing (OK, Cancel, Esc, the close box) ends here.
  void FormClose();

 private:
  void CreateControls();
};
