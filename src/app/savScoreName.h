#pragma once
// The name dialog ScoreName: asks for the player's name after a result that enters the
// top five. Made once at start-up and shown again for every such result.

#include <cstdint>
#include <string>

#include "forms/Forms.h"

class TScoreName : public TForm {
 public:
  explicit TScoreName(TForm* owner = nullptr);

  TLabel* Label1;
  TEdit* Edit1;
  TButton* Button1;  // OK, the default button: Enter presses it
  TButton* Button2;  // Cancel; Esc does not press it

  // Empties the name field, puts up the Czech captions for `language` 1, shows the
  // dialog modally and returns the text typed (UTF-8, at most 20 characters), whichever
  // button closed it. Esc and the window manager's close do nothing.
  std::string AskPlayerName(std::int32_t language);
};

// The form made at start-up; null before.
extern TScoreName* ScoreName;
