// A main window for the editor pages' tests and figures: a page control and a Messages list,
// answers given from a queue, and a record of what the pages asked for.
#pragma once

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include <QListWidget>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWidget>

#include "gello_ui/ide/GelloIDETabs.h"
#include "rtti/model/RttiPackageManagers.h"

namespace halyard {

class TRecordingTabHost : public IGelloTabHost {
 public:
  TRecordingTabHost() {
    auto* layout = new QVBoxLayout(&Window);
    Pages = new QTabWidget;
    Messages = new QListWidget;
    Messages->setSelectionMode(QAbstractItemView::ExtendedSelection);
    layout->addWidget(Pages);
    layout->addWidget(Messages);
    Window.resize(600, 400);
  }

  QTabWidget* PageControl() override { return Pages; }
  TStringList* ErrorMessages() override { return &Errors; }
  TCompilerStatusEvent StatusHandler() override { return [this](const std::string& s) { Status = s; }; }
  TRef<IRTTIGlobals> BaseGlobals() override { return nullptr; }
  TRef<IRTTIPackageManager> IDEPackageManager() override {
    if (!Manager) Manager = MakeRef<TBasePackageManager>();
    return Manager;
  }
  void DropIDEPackageManager() override {
    Manager = nullptr;
    Record("drop package manager");
  }
  std::string DefaultModelName() override { return {}; }
  void HideMessagesAndOutput() override { Record("hide panels"); }
  void AddDebugFilterEntry(const std::string& id) override { DebugFilter.push_back(id); }
  void RemoveDebugFilterEntry(const std::string& id) override {
    auto at = std::find(DebugFilter.begin(), DebugFilter.end(), id);
    if (at != DebugFilter.end()) DebugFilter.erase(at);
  }
  QListWidget* MessagesList() override { return Messages; }
  void ActivateMemo(bool) override {}
  void CompileCurrent() override { Record("compile"); }
  void CompileEmbedded() override { Record("compile embedded"); }
  void ClearExplorerRoots() override {}
  void RefreshExplorers() override { Record("refresh explorers"); }
  void AddRecentFile(const std::string& fileName, bool append) override {
    Recent.push_back(fileName + (append ? " (appended)" : ""));
  }
  bool EmbeddedMode() override { return false; }
  TGelloSaveAnswer AskSave(const std::string& caption, const std::string& question) override {
    Questions.push_back(caption + ": " + question);
    if (SaveAnswers.empty()) {
      Record("unexpected question " + question);
      return TGelloSaveAnswer::Cancel;
    }
    const TGelloSaveAnswer answer = SaveAnswers.front();
    SaveAnswers.pop_front();
    return answer;
  }
  bool AskSaveFileName(std::string& fileName) override {
    Record("save dialog preset to " + fileName);
    if (SaveName.empty()) return false;
    fileName = SaveName;
    return true;
  }
  bool AskOpenFileName(const std::string& title, std::string& fileName) override {
    Record("open dialog " + title);
    if (OpenName.empty()) return false;
    fileName = OpenName;
    return true;
  }
  void ShowError(const std::string& message) override { Shown.push_back(message); }
  void OpenModule(const std::string& location) override { Record("open module " + location); }

  void Record(const std::string& what) { Calls.push_back(what); }
  int CallCount(const std::string& what) const {
    return static_cast<int>(std::count(Calls.begin(), Calls.end(), what));
  }

  QWidget Window;
  QTabWidget* Pages;
  QListWidget* Messages;
  TStringList Errors;
  std::string Status;
  TRef<IRTTIPackageManager> Manager;
  std::vector<std::string> DebugFilter, Recent, Questions, Shown, Calls;
  std::deque<TGelloSaveAnswer> SaveAnswers;
  std::string SaveName, OpenName;
};

}  // namespace halyard
