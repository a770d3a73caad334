// The About boxes' presenters and the desktop's actions.
#include "shell_ui/AboutBoxes.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QUrl>

#include <ctime>

#include "core/Exception.h"
#include "core/SysUtils.h"
#include "hl7/metadata/ProductIdentity.h"
#include "platform/ModuleVersion.h"
#include "platform/Paths.h"
#include "platform/ebWinExec.h"

namespace halyard {
namespace {

class TDesktopAboutBoxActions : public IAboutBoxActions {
 public:
  void OpenAddress(const std::string& address) override { ShellOpen(address); }
  void OpenFolder(const std::string& folder) override {
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(folder)));
  }
  bool FileExists(const std::string& path) override { return halyard::FileExists(path); }
  bool DirectoryExists(const std::string& path) override {
    return halyard::DirectoryExists(path);
  }
  void StartElevated(const std::string& path) override { (void)RunElevated(path, {}); }
  void CopyText(const std::string& text) override {
    if (QClipboard* clipboard = QGuiApplication::clipboard())
      clipboard->setText(QString::fromStdString(text));
  }
  int CurrentYear() override {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local.tm_year + 1900;
  }
};

}  // namespace

std::unique_ptr<IAboutBoxActions> MakeDesktopAboutBoxActions() {
  return std::make_unique<TDesktopAboutBoxActions>();
}

void StartRemoteAssistance(IAboutBoxActions& actions, const std::string& dataFolder) {
  const std::string path = IncludeTrailingPathDelimiter(dataFolder) + kRemoteAssistanceProgram;
  if (!actions.FileExists(path)) {
    actions.OpenAddress(kRemoteAssistanceDownload);
    return;
  }
  actions.StartElevated(path);
}

TModuleVersion RunningModuleVersion() {
  try {
    return TModuleVersion(ExecutablePath());
  } catch (const Exception&) {
    return TModuleVersion();
  }
}

std::string ProgramFolder() { return FolderOfFile(ExecutablePath()); }

TAboutTexts MakeAboutTexts(const TModuleVersion& version, const std::string& applicationTitle) {
  TAboutTexts texts;
  texts.VersionLink = version.GetDisplayString();
  texts.ApplicationDescription = ProductDisplayName(ProductKindFromExecutable());
  texts.Caption = version.BuildDescription();
  if (texts.Caption.empty()) texts.Caption = "About[" + applicationTitle + "]";
  return texts;
}

TQDAboutPresenter::TQDAboutPresenter(const TRef<IVersionInformation>& information,
                                     IAboutBoxActions& actions, std::string dataFolder)
    : FActions(actions), FDataFolder(std::move(dataFolder)) {
  for (std::int32_t index = 0; index < information->GetCount(); ++index)
    FLines.emplace_back(information->GetName(index), information->GetValue(index));
  FDescription = information->GetDescription();
  FVersion = information->GetVersion();
}

std::string TQDAboutPresenter::Caption() const {
  return Format("%s %s | Quandrel", {FDescription, FVersion});
}

std::string TQDAboutPresenter::NoticeText() const {
  int year = FActions.CurrentYear();
  if (year < kEarliestNoticeYear) year = kEarliestNoticeYear;
  return Format("Copyright \xC2\xA9 %d Quandrel. All rights reserved.", {year});
}

void TQDAboutPresenter::CopyInformation() {
  std::string text;
  for (const auto& [key, value] : FLines) text += Format("%s: %s", {key, value}) + "\n";
  FActions.CopyText(text);
}

void TQDAboutPresenter::ApplicationImageDoubleClick() {
  if (!FDataFolder.empty() && FActions.DirectoryExists(FDataFolder))
    FActions.OpenFolder(FDataFolder);
  else
    FActions.OpenFolder(ProgramFolder());
}

}  // namespace halyard
