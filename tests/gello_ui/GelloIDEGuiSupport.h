// What the development environment's real-window tests share: a shown window over a folder of
// its own with one fixture module opened from that folder and compiled.
#pragma once

#include <QTest>
#include <memory>
#include <string>

#include "gello/Gello_rev2a_norwReduce.h"
#include "gello_ui/ide/FGelloIDE.h"
#include "support/ScopedFolder.h"
#include "ui/UiTestSupport.h"

namespace halyard {

struct TGelloIDEGuiWindow {
  // `fileName` with `text` in the folder, the window shown at 1200 x 800 and the file opened
  // (compiled) from its command line.
  TGelloIDEGuiWindow(const std::string& fileName, const std::string& text) {
    EnsureApplication();
    RegisterGello();
    Module = Folder.Write(fileName, text);
    Ide = std::make_unique<TGELLO_IDE>(Folder.Path());
    Ide->Prompts().AskSave = [](const std::string&, const std::string&) { return TGelloSaveAnswer::No; };
    Ide->resize(1200, 800);
    Ide->show();
    Exposed = QTest::qWaitForWindowExposed(Ide.get());
    Ide->OpenCommandLine({Module});
  }
  ScopedFolder Folder;
  std::string Module;
  std::unique_ptr<TGELLO_IDE> Ide;
  bool Exposed = false;
};

}  // namespace halyard
