#pragma once
// The full-screen window for its rule tests on the display-less back end: a window of
// 1024 x 768 as the saver starts it, with the score dialogs, a private store and a sound
// output that records which sound was asked for.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "../unit/TempStore.h"
#include "WWave.h"
#include "forms/Resources.h"
#include "null/NullForms.h"
#include "platform/SoundOutput.h"
#include "savRun.h"

// Records each sound by its resource name ("?" for bytes of no known sound) and the
// flags of the last.
class RecordingOutput final : public SoundOutput {
 public:
  bool HasDevice() override { return hasDevice; }
  bool Play(std::span<const std::uint8_t> wave, std::uint16_t flags) override {
    std::string name = "?";
    for (const char* known : {"POSUN", "BLBE", "PIVO"}) {
      const std::span<const std::uint8_t> bytes = ResourceBytes("sounds", known);
      if (bytes.data() == wave.data() && bytes.size() == wave.size()) name = known;
    }
    played.push_back(name);
    lastFlags = flags;
    return true;
  }
  void Stop() override {}

  bool hasDevice = true;
  std::vector<std::string> played;
  std::uint16_t lastFlags = 0;
};

class FullScreenWindowTest : public TempStoreTest {
 protected:
  void TearDown() override {
    CloseWindow();
    TempStoreTest::TearDown();
  }

  // The window from a store of speed 5 and the given value lines
  // ("\"Number\"=dword:00000001\r\n").
  void OpenWindow(const std::string& values) {
    WriteKey("\"Speed\"=dword:00000005\r\n" + values);
    form_ = std::make_unique<TfrmFullScreen>();
    form_->FormCreate(TMonitor{{0, 0, 1024, 768}, 24});
    form_->Wave1->SetOutput(&sound_);
    CreateScoreDialogs(form_.get());
  }

  void CloseWindow() {
    NullForms::SetModalScript({});
    NullForms::SetInformationBoxScript({});
    DestroyScoreDialogs();
    form_.reset();
    TThread::TerminateAndWaitAll();
  }

  // The eight clock texts read together.
  std::string ClockText() const {
    std::string text;
    for (const TStaticText* t : {form_->StaticText1, form_->StaticText2, form_->StaticText3,
                                 form_->StaticText4, form_->StaticText5, form_->StaticText6,
                                 form_->StaticText7, form_->StaticText8})
      text += t->Caption();
    return text;
  }

  RecordingOutput sound_;
  std::unique_ptr<TfrmFullScreen> form_;
};
