#pragma once
// What the game tests share: a sound output that records which sound was asked for, a
// game window with its two score dialogs, and a script that answers modal dialogs.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QResource>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "SaverTestSupport.h"
#include "WWave.h"
#include "qt/QtDrawGrid.h"
#include "platform/SoundOutput.h"
#include "savRun.h"
#include "savScore.h"
#include "savScoreName.h"
#include "qt/QtForms.h"

// Records each sound by its resource name ("?" for bytes of no known sound).
class RecordingSoundOutput final : public SoundOutput {
 public:
  bool HasDevice() override { return true; }
  bool Play(std::span<const std::uint8_t> wave, std::uint16_t) override {
    played.push_back(NameOf(wave));
    return true;
  }
  void Stop() override {}

  static std::string NameOf(std::span<const std::uint8_t> wave) {
    for (const char* name : {"POSUN", "BLBE", "PIVO"}) {
      const QResource resource(QStringLiteral(":/sounds/") + QLatin1String(name));
      if (resource.isValid() && static_cast<qint64>(wave.size()) == resource.size() &&
          std::equal(wave.begin(), wave.end(), reinterpret_cast<const std::uint8_t*>(resource.data())))
        return name;
    }
    return "?";
  }

  std::vector<std::string> played;
};

// Answers the modal dialogs in the order they come up: each answer gets the dialog and
// must close it. Records a line for every dialog seen: "box:" and the message text,
// "name:" or "top5:" and the window title. A dialog beyond the answers, or one an
// answer left open, fails the test and is closed.
class ModalScript {
 public:
  using Answer = std::function<void(QDialog*)>;

  explicit ModalScript(std::vector<Answer> answers) : answers_(std::move(answers)) {
    QObject::connect(&poll_, &QTimer::timeout, [this] { Poll(); });
    poll_.start(5);
  }

  std::vector<std::string> seen;

  static bool IsForm(QDialog* dialog, TForm* form) {
    return form != nullptr && QtWidgetOf(*form) == dialog;
  }

  // Presses the dialog's OK button.
  static Answer Ok() {
    return [](QDialog* dialog) {
      if (auto* box = qobject_cast<QMessageBox*>(dialog)) box->button(QMessageBox::Ok)->click();
      else if (IsForm(dialog, ScoreDlg)) ScoreDlg->Button1->Click();
      else if (IsForm(dialog, ScoreName)) ScoreName->Button1->Click();
    };
  }
  // Runs `check` first, then presses OK.
  static Answer Then(std::function<void()> check) {
    return [check](QDialog* dialog) {
      check();
      Ok()(dialog);
    };
  }

 private:
  void Poll() {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr || !dialog->isVisible()) return;
    seen.push_back(Describe(dialog));
    if (next_ >= answers_.size()) {
      ADD_FAILURE() << "unexpected dialog " << seen.back();
      dialog->done(0);
      return;
    }
    answers_[next_++](dialog);
    if (dialog->isVisible()) {
      ADD_FAILURE() << "the answer left " << seen.back() << " open";
      dialog->done(0);
    }
  }

  static std::string Describe(QDialog* dialog) {
    if (auto* box = qobject_cast<QMessageBox*>(dialog)) return "box:" + box->text().toStdString();
    if (IsForm(dialog, ScoreName)) return "name:" + dialog->windowTitle().toStdString();
    if (IsForm(dialog, ScoreDlg)) return "top5:" + dialog->windowTitle().toStdString();
    return "other:" + dialog->windowTitle().toStdString();
  }

  std::vector<Answer> answers_;
  std::size_t next_ = 0;
  QTimer poll_;
};

// A full-screen window of 1024 x 768 as the saver starts it, with the score dialogs and
// a recording sound output; its timer is stopped so the test drives the ticks.
class GameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QApplication::setQuitOnLastWindowClosed(false);
    Create({});
  }
  void TearDown() override {
    Destroy();
    QApplication::setQuitOnLastWindowClosed(true);
  }

  // Extra value lines for the store, e.g. "\"Number\"=dword:00000000".
  void Create(const std::vector<std::string>& values) {
    Destroy();
    std::vector<std::string> lines = {"[HKEY_CURRENT_USER\\Software\\Varnok Puzzle]",
                                      "\"Speed\"=dword:00000005"};
    lines.insert(lines.end(), values.begin(), values.end());
    config_.WriteStore(lines);
    form_ = std::make_unique<TfrmFullScreen>();
    form_->FormCreate(TMonitor{{0, 0, 1024, 768}, 24});
    form_->Timer1->SetEnabled(false);
    form_->Wave1->SetOutput(&sound_);
    CreateScoreDialogs(form_.get());
  }

  void Destroy() {
    DestroyScoreDialogs();
    form_.reset();
    TThread::TerminateAndWaitAll();
  }

  TfrmFullScreen& Form() { return *form_; }

  // H in the saver; the sounds asked for so far are forgotten.
  void StartGame() {
    form_->FormKeyUp('H', {});
    sound_.played.clear();
  }

  static void SetClock(int hours, int minutes, int seconds) {
    Puzzle.ClockHours = hours;
    Puzzle.ClockMinutes = minutes;
    Puzzle.ClockSeconds = seconds;
  }

  // The eight clock texts read together.
  std::string ClockText() const {
    std::string text;
    for (TStaticText* label : {form_->StaticText1, form_->StaticText2, form_->StaticText3,
                          form_->StaticText4, form_->StaticText5, form_->StaticText6,
                          form_->StaticText7, form_->StaticText8})
      text += Q(label)->text().toStdString();
    return text;
  }

  static bool Left() { return Puzzle.CloseAllowed; }

  TempConfigHome config_;
  RecordingSoundOutput sound_;
  std::unique_ptr<TfrmFullScreen> form_;
};
