// TGELLO_IDE's small dialogs: "Compiler &Settings", "Load Gello From DSR", "Server
// Configuration" and "A&bout", with their places in the menus.
#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "core/ebEditConfigIntf.h"
#include "core/ebException.h"
#include "core/ebFrame.h"
#include "gello_ui/dialogs/FAboutTindle.h"
#include "gello_ui/dialogs/FGelloIDESettings.h"
#include "gello_ui/dialogs/FLoadFromDSR.h"
#include "gello_ui/ide/FGelloIDE.h"

namespace halyard {
namespace {

QMenu* IdeDialogsMenu(QMenuBar* bar, const char* title) {
  for (QAction* action : bar->actions())
    if (action->menu() && action->text() == QString::fromLatin1(title)) return action->menu();
  return nullptr;
}

}  // namespace

void TGELLO_IDE::MakeDialogActions() {
  // Qt's event loop carries no exception: a failure (a settings file that cannot be written, a
  // configuration editor that is not there) goes to the error box.
  auto guarded = [this](void (TGELLO_IDE::*command)()) {
    return [this, command] {
      try {
        (this->*command)();
      } catch (const std::exception& e) {
        PassOnOutOfMemory(e);
        FPrompts.ShowError(e.what());
      }
    };
  };
  connect(AddAction("actSettings", "Compiler &Settings", "VM"), &QAction::triggered, this,
          guarded(&TGELLO_IDE::actSettingsExecute));
  connect(AddAction("actLoadGelloFromDSR", "Load Gello From DSR", "File"), &QAction::triggered, this,
          guarded(&TGELLO_IDE::actLoadGelloFromDSRExecute));
  connect(AddAction("actServerConfig", "Server Configuration", "VM"), &QAction::triggered, this,
          guarded(&TGELLO_IDE::actServerConfigExecute));
  connect(AddAction("actAbout", "A&bout", "Help"), &QAction::triggered, this, guarded(&TGELLO_IDE::actAboutExecute));
  if (QMenu* file = IdeDialogsMenu(menuBar(), "&File")) {
    // Before "&Save", with the other ways of opening a text.
    QAction* before = Action("actSave");
    file->insertAction(before, Action("actLoadGelloFromDSR"));
  }
  // "&Tools" holds the model commands only: the compiler's settings go with compiling, the
  // server's with running remotely.
  if (QMenu* build = IdeDialogsMenu(menuBar(), "&Build")) {
    build->addSeparator();
    build->addAction(Action("actSettings"));
  }
  if (QMenu* run = IdeDialogsMenu(menuBar(), "&Run")) {
    QAction* before = Action("actRemoteDebuggerAttach");
    run->insertAction(before, Action("actServerConfig"));
  }
  if (QMenu* help = IdeDialogsMenu(menuBar(), "&Help")) help->addAction(Action("actAbout"));
}

void TGELLO_IDE::actSettingsExecute() {
  TFCompilerSettings form(this);
  form.SetSearchPaths(FSettings.SearchPath());
  form.SetRemoteURL(FSettings.RemoteURL());
  form.SetRemoteURLHistory(FSettings.RemoteURLHistory());
  if (form.exec() != QDialog::Accepted) return;
  const TStringList paths = form.SearchPaths();
  FSettings.SearchPath().Clear();
  for (int index = 0; index < paths.Count(); ++index) FSettings.SearchPath().Add(paths[index]);
  FSettings.SetRemoteURL(form.RemoteURL());
  FSettings.SetRemoteURLHistory(form.RemoteURLHistory());
  // The next remote call makes a new executor for the new URL.
  FRemoteGello = nullptr;
  FSettings.SetModified(true);
  FSettings.Save();
}

void TGELLO_IDE::actLoadGelloFromDSRExecute() {
  // Any content type; the chosen text opens on a page of its own over the current test data.
  EditGelloFromDSR(std::string(), TestData());
}

void TGELLO_IDE::actServerConfigExecute() {
  TRef<IFramework> framework = Framework();
  TRef<IEditConfig> editor = framework ? framework->Config() : nullptr;
  if (!editor) throw EQDException(kNoEditConfigList);
  editor->Edit();
}

void TGELLO_IDE::actAboutExecute() { ShowAboutTindle(this); }

}  // namespace halyard
