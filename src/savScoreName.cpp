/*
 * Builds and runs a fixed-size modal dialog that asks for a player's name. The constructor makes
 * the widgets once; each AskPlayerName call then empties the field, sets the captions where needed
 * and blocks in exec() until a button calls done(). showEvent places the window and gives the
 * field the focus at every showing.
 */
#include "savScoreName.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

#include "gui/DialogSupport.h"
#include "scores/ScoreEntry.h"

TScoreName* ScoreName = nullptr;

namespace {

constexpr int kModalResultOk = 1;
constexpr int kModalResultCancel = 2;

}  // namespace

TScoreName::TScoreName(QWidget* parent) : QDialog(parent, kDialogWindowFlags) {
  setObjectName(QStringLiteral("ScoreName"));
  setWindowTitle(QStringLiteral("You have top score"));
  setFont(DialogFont(11));
  setFixedSize(413, 84);

  Label1 = new QLabel(this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setFont(DialogFont(13));
  Label1->setGeometry(8, 16, 100, 16);
  SetAutoSizeText(Label1, QStringLiteral("Enter your name:"));

  Edit1 = new QLineEdit(this);
  Edit1->setObjectName(QStringLiteral("Edit1"));
  Edit1->setFont(DialogFont(13));
  Edit1->setGeometry(120, 8, 273, 24);
  Edit1->setMaxLength(kScoreNameMax);  // characters, so 20 Czech letters fit as well

  Button1 = new QPushButton(QStringLiteral("OK"), this);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setGeometry(42, 48, 113, 25);
  Button1->setDefault(true);
  connect(Button1, &QPushButton::clicked, this, [this] { done(kModalResultOk); });

  Button2 = new QPushButton(QStringLiteral("Cancel"), this);
  Button2->setObjectName(QStringLiteral("Button2"));
  Button2->setGeometry(258, 48, 113, 25);
  // done() ends the dialog directly. A Cancel button wired to reject() would leave it open,
  // because that override does nothing.
  connect(Button2, &QPushButton::clicked, this, [this] { done(kModalResultCancel); });

  setTabOrder(Edit1, Button1);
  setTabOrder(Button1, Button2);
}

std::string TScoreName::AskPlayerName(std::int32_t language) {
  Edit1->clear();
  if (language == 1) {
    setWindowTitle(QStringLiteral("Máte nejlepší skóre"));
    SetAutoSizeText(Label1, QStringLiteral("Vlož své jméno"));
    Button2->setText(QStringLiteral("Storno"));
  }
  CentreOnScreen(this);
  // The result code is not read, since the text is returned for either button.
  exec();
  return Edit1->text().toStdString();
}

// QDialog routes both Esc and a close request through this virtual, so the empty body keeps the
// dialog up until a button is pressed.
void TScoreName::reject() {}

void TScoreName::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Centred again now that the frame is known.
  CentreOnScreen(this);
  // Without a window manager a new window gets no keyboard focus unless it asks.
  activateWindow();
  Edit1->setFocus(Qt::ActiveWindowFocusReason);
}
