// The page's program: it opens on the saver; leaving the saver shows the start view,
// which offers what a command line offers elsewhere (the saver, the game, the settings
// dialog) and moves the store in and out as a .reg file.

#include <emscripten.h>

#include "forms/Dialogs.h"
#include "forms/Screen.h"
#include "forms/TThread.h"
#include "platform/Registry.h"
#include "savConf.h"
#include "savRun.h"
#include "web/StoreMirror.h"
#include "web/WebForms.h"
#include "web/WebPage.h"

namespace {

// What the start view asks for (web_shell.html posts these numbers).
enum Choice { chNone = 0, chSaver = 1, chGame = 2, chSettings = 3 };

// A page shown in Czech starts the program in Czech until the settings say otherwise.
void FirstLanguage() {
  if (vk_czech_page() == 0) return;
  TRegistry registry;
  if (!registry.OpenKey("Software\\Varnok Puzzle", true)) return;
  try {
    registry.WriteInteger("Language", 1);
  } catch (const ERegistryException&) {
  }
}

// The saver, or at once the game (H), until the saver is left. A page that changes its
// size (full screen on or off) starts the saver again on the new size.
void RunSaver(bool game) {
  bool again = true;
  while (again) {
    again = false;
    bool closed = false;
    TfrmFullScreen form;
    form.OnClose = [&closed] { closed = true; };
    form.FormCreate(Screen().Primary);
    CreateScoreDialogs(&form);
    form.Show();
    if (game) form.FormKeyUp('H', 0);
    WebForms::SetUnclaimedHandler([&](const WebForms::Event& event) {
      if (event.kind == WebForms::evResize && Puzzle.AutoMode && !closed) {
        again = true;
        form.LeaveSaver();
      }
    });
    WebForms::RunUntil([&closed] { return closed; });
    WebForms::SetUnclaimedHandler({});
    TThread::TerminateAndWaitAll();
    DestroyScoreDialogs();
    game = false;
  }
}

void RunSettings() {
  TfrmConfig frmConfig;
  frmConfig.ShowModal();
}

}  // namespace

int main() {
  if (!StoreMirror::Start()) FirstLanguage();
  WebForms::SetAfterEvent(StoreMirror::Sync);
  SetApplicationTitle("Varnok Puzzle");
  int choice = EM_ASM_INT({ return VK.firstChoice(); });
  for (;;) {
    vk_start_view(0);
    switch (choice) {
      case chGame: RunSaver(true); break;
      case chSettings: RunSettings(); break;
      default: RunSaver(false); break;
    }
    StoreMirror::Sync();
    vk_start_view(1);
    choice = chNone;
    WebForms::SetUnclaimedHandler([&choice](const WebForms::Event& event) {
      if (event.kind == WebForms::evStartChoice) choice = event.a;
      if (event.kind != WebForms::evStoreLoaded) return;
      const std::string error = StoreMirror::LoadFile();
      if (!error.empty()) ShowErrorBox(nullptr, error);
      StoreMirror::Reload();
    });
    WebForms::RunUntil([&choice] { return choice != chNone; });
    WebForms::SetUnclaimedHandler({});
  }
}
