#pragma once
// The name dialog ScoreName: asks for the player's name after a result that enters the
// top five. Made once at start-up and shown again for every such result.

#include <QDialog>

#include <cstdint>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

class TScoreName : public QDialog {
  Q_OBJECT

 public:
  explicit TScoreName(QWidget* parent = nullptr);

  QLabel* Label1;
  QLineEdit* Edit1;
  QPushButton* Button1;  // OK, the default button: Enter presses it
  QPushButton* Button2;  // Cancel; Esc does not press it

  // Empties the name field, puts up the Czech captions for `language` 1, shows the
  // dialog modally and returns the text typed (UTF-8, at most 20 characters), whichever
  // button closed it.
  std::string AskPlayerName(std::int32_t language);

 public slots:
  // The dialog has no cancel button: Esc and the window manager's close do nothing.
  void reject() override;

 protected:
  void showEvent(QShowEvent* event) override;
};

// The form made at start-up; null before.
extern TScoreName* ScoreName;
