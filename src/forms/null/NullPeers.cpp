/*
 * Implements the framework's peer, dialog, resource and sound entry points without a display,
 * keeping just enough state in memory for tests to observe. The peers hold a reference to their
 * control, so the control must outlive its peer. A modal showing marks the form as showing, runs
 * the script at once on the caller's stack and then returns, so there is no event loop to wait on.
 * Focus, title, error boxes and script are file-wide variables without a lock; the resource cache
 * is guarded by its own mutex.
 */
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "forms/Backend.h"
#include "forms/Dialogs.h"
#include "forms/Resources.h"
#include "forms/null/NullForms.h"
#include "sound/DefaultSoundOutput.h"

namespace {

std::function<void(TForm&)> modalScript;
TControl* focused = nullptr;
std::string applicationTitle;
std::vector<std::string> errorBoxes;

// Counts characters by skipping UTF-8 continuation bytes, those of the form 10xxxxxx: "č" is 0xC4
// 0x8D, counts once and so measures 7 pixels.
std::size_t Utf8Length(const std::string& text) {
  std::size_t count = 0;
  for (const char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

class NullControlPeer : public TControlPeer {
 public:
  explicit NullControlPeer(TControl& control) : control_(control) {}
  ~NullControlPeer() override {
    // Clearing the pointer here keeps FocusedControl from returning a control whose peer is gone.
    if (focused == &control_) focused = nullptr;
  }
  void Changed(TProperty) override {}
  int TextWidth(const std::string& text) const override {
    return NullForms::kCharWidth * static_cast<int>(Utf8Length(text));
  }
  void SetFocus() override { focused = &control_; }
  void Repaint() override {}

 private:
  TControl& control_;
};

class NullFormPeer final : public TFormPeer {
 public:
  explicit NullFormPeer(TForm& form) : form_(form), control_(form) {}

  bool showing = false;

  void Changed(TProperty what) override { control_.Changed(what); }
  int TextWidth(const std::string& text) const override { return control_.TextWidth(text); }
  void SetFocus() override { control_.SetFocus(); }
  void Repaint() override {}

  void ShowModal() override {
    // The earlier state is put back, not false, so a modal run on a form already shown by Show
    // leaves it showing, even though EndModal cleared the flag meanwhile.
    const bool wasShowing = showing;
    Show();
    if (modalScript) modalScript(form_);
    showing = wasShowing;
  }
  void EndModal() override {
    showing = false;
    if (form_.OnClose) form_.OnClose();
  }
  void Show() override {
    showing = true;
    // Focus moves before OnShow runs, so a handler that focuses another control has the last word.
    if (form_.ActiveControl != nullptr) form_.ActiveControl->SetFocus();
    if (form_.OnShow) form_.OnShow();
  }
  void Hide() override { showing = false; }
  void Close() override {
    if (form_.OnCloseQuery && !form_.OnCloseQuery()) return;
    showing = false;
    if (form_.OnClose) form_.OnClose();
  }

 private:
  TForm& form_;
  NullControlPeer control_;
};

}  // namespace

namespace NullForms {

void SetModalScript(std::function<void(TForm&)> script) { modalScript = std::move(script); }
TControl* FocusedControl() { return focused; }
bool Showing(const TForm& form) {
  return static_cast<const NullFormPeer&>(form.FormPeer()).showing;
}
std::vector<std::string> TakeErrorBoxes() { return std::exchange(errorBoxes, {}); }

}  // namespace NullForms

const std::string& ApplicationTitle() { return applicationTitle; }
void SetApplicationTitle(const std::string& title) { applicationTitle = title; }
void SetBusyCursor(bool) {}
void ShowErrorBox(TForm*, const std::string& message) { errorBoxes.push_back(message); }

std::unique_ptr<TFormPeer> CreateFormPeer(TForm& form) {
  return std::make_unique<NullFormPeer>(form);
}

std::unique_ptr<TControlPeer> CreatePeer(TControl& control) {
  return std::make_unique<NullControlPeer>(control);
}

#ifndef VARNOK_RESOURCES_DIR
#define VARNOK_RESOURCES_DIR "resources"
#endif

// The resources straight from the source tree's files: resources/<folder>/<name>.<kind>.
std::span<const std::uint8_t> ResourceBytes(std::string_view folder, std::string_view name) {
  static std::mutex mutex;
  // Entries are not erased or changed once added, and map nodes stay put on insertion, so a
  // returned span stays valid while others load.
  static std::map<std::string, std::vector<std::uint8_t>> loaded;
  const std::lock_guard lock(mutex);
  const std::string key = std::string(folder) + "/" + std::string(name);
  auto found = loaded.find(key);
  if (found == loaded.end()) {
    std::vector<std::uint8_t> bytes;
    for (const char* extension : {".wav", ".bmp"}) {
      std::ifstream file(std::filesystem::path(VARNOK_RESOURCES_DIR) / (key + extension),
                         std::ios::binary);
      if (file) {
        bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        break;
      }
    }
    // A name with neither file is stored as empty bytes too, so later calls return an empty span
    // without looking on disk again.
    found = loaded.emplace(key, std::move(bytes)).first;
  }
  return found->second;
}

// No audio here: no device, and nothing plays.
SoundOutput& DefaultSoundOutput() {
  class Silence final : public SoundOutput {
   public:
    bool HasDevice() override { return false; }
    bool Play(std::span<const std::uint8_t>, std::uint16_t) override { return false; }
    void Stop() override {}
  };
  static Silence silence;
  return silence;
}
