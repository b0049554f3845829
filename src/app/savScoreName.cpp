/*
 * Builds the name dialog once with English captions and then reuses it for every question.
 * AskPlayerName empties the field, puts up the Czech captions where asked, blocks in the modal
 * showing and hands back what the field holds afterwards.
 */
#include "savScoreName.h"

#include "scores/ScoreEntry.h"

TScoreName* ScoreName = nullptr;

TScoreName::TScoreName(TForm* owner) : TForm(owner) {
  Name = "ScoreName";
  SetSystemMenu(false);
  SetPosition(TPosition::poScreenCenter);
  SetCaption("You have top score");
  SetFont(DialogFont(11));
  SetClientSize(413, 84);

  Label1 = new TLabel(*this);
  Label1->Name = "Label1";
  Label1->SetFont(DialogFont(13));
  Label1->SetLayout(TTextLayout::tlCenter);
  Label1->SetBounds(8, 16, 100, 16);
  Label1->SetAutoSize(true);
  Label1->SetCaption("Enter your name:");

  Edit1 = new TEdit(*this);
  Edit1->Name = "Edit1";
  Edit1->SetFont(DialogFont(13));
  Edit1->SetBounds(120, 8, 273, 24);
  Edit1->SetMaxLength(kScoreNameMax);  // characters, so 20 Czech letters fit as well

  Button1 = new TButton(*this);
  Button1->Name = "Button1";
  Button1->SetCaption("OK");
  Button1->SetBounds(42, 48, 113, 25);
  Button1->SetDefault(true);
  Button1->ModalResult = mrOk;

  Button2 = new TButton(*this);
  Button2->Name = "Button2";
  Button2->SetCaption("Cancel");
  Button2->SetBounds(258, 48, 113, 25);
  Button2->ModalResult = mrCancel;

  // The back end gives this control the focus when the form is shown, so typing can start without
  // a click.
  ActiveControl = Edit1;
}

std::string TScoreName::AskPlayerName(std::int32_t language) {
  // The form outlives each question, so the name typed last time would otherwise still stand here.
  Edit1->Clear();
  if (language == 1) {
    SetCaption("Máte nejlepší skóre");
    Label1->SetCaption("Vlož své jméno");
    Button2->SetCaption("Storno");
  }
  ShowModal();
  return Edit1->Text();
}
