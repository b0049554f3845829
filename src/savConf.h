#pragma once
// The settings run modes: the settings dialog TfrmConfig, which shows and stores the
// speed of the automatic solve, the board size, the sound and the language, and
// deletes the stored top scores on request. Its texts follow the language chosen in
// the dialog itself, English or Czech.

#include <QDialog>
#include <QGroupBox>
#include <QStringList>

#include <memory>

class QApplication;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSlider;
class QWindow;

// A group box with one column of radio buttons per item column, of which exactly one
// is selected. Click is emitted whenever the selection moves to another item, whether
// the user or the program moved it.
class TRadioGroup : public QGroupBox {
  Q_OBJECT

 public:
  TRadioGroup(const QString& caption, const QStringList& items, int columns, QWidget* parent);

  int ItemIndex() const;
  void SetItemIndex(int index);
  QRadioButton* Item(int index) const;
  int ItemCount() const;

 signals:
  void Click();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void ArrangeButtons();

  QButtonGroup* group_;
  int columns_;
};

class TfrmConfig : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmConfig(QWidget* parent = nullptr);
  ~TfrmConfig() override;

  // Controls, under their designed names.
  QLabel* Label1;
  QLabel* Slow;
  QSlider* SpeedBar;
  QLabel* Fast;
  QLabel* Label2;
  QLabel* labSpeed;
  TRadioGroup* RadioGroup1;
  QCheckBox* CheckBox1;
  TRadioGroup* RadioGroup2;
  QPushButton* Button1;
  QPushButton* butOK;
  QPushButton* butCancel;

  // Event handlers.
  void FormCreate();
  void SpeedBarChange();
  void RadioGroup2Click();
  void butOKClick();
  void butCancelClick();
  void Button1Click();
  void FormClose();

  // Every way of closing (OK, Cancel, Esc, the close box) ends here.
  void done(int result) override;

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void CreateControls();
  void SetTabOrder();
  void TakeCallerAsOwner();

  std::unique_ptr<QWindow> callerWindow_;
};

// Shows the settings dialog (owned by CallerWindow where the platform has one), runs
// the message loop until it closes, and returns the exit code.
int RunConfiguration(QApplication& application);
