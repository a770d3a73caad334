// The two About boxes: the compact one and the current one with tabs. What they show and do sits
// in the presenters; the dialogs only bind. What reaches outside (links, folders, the clipboard,
// starting the remote-assistance program) goes through IAboutBoxActions.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "shell_ui/VersionInformation.h"

class QWidget;

namespace halyard {

class TModuleVersion;

// The maker's addresses and numbers the boxes show.
inline constexpr const char* kQuandrelWebsite = "https://www.quandrel.example/";
inline constexpr const char* kQuandrelContactPage = "https://www.quandrel.example/contact";
inline constexpr const char* kQuandrelPrivacyPage = "https://www.quandrel.example/privacy";
inline constexpr const char* kQuandrelSupportMail = "mailto:support@quandrel.example";
inline constexpr const char* kRemoteAssistanceDownload =
    "https://www.quandrel.example/download/qdhelp.exe";
inline constexpr const char* kQuandrelPhoneAU = "Australia: 1300 000 000";
inline constexpr const char* kQuandrelPhoneNZ = "New Zealand: 0800 000 000";
// The remote-assistance program, expected in the data folder.
inline constexpr const char* kRemoteAssistanceProgram = "qdhelp.exe";
inline constexpr const char* kRemoteAssistanceCaption = "Remote Assistance";
// The notice never shows a year before this one, whatever the clock says.
inline constexpr int kEarliestNoticeYear = 2020;

// What the boxes do outside themselves.
class IAboutBoxActions {
 public:
  virtual ~IAboutBoxActions() = default;
  // A web or mail address.
  virtual void OpenAddress(const std::string& address) = 0;
  virtual void OpenFolder(const std::string& folder) = 0;
  virtual bool FileExists(const std::string& path) = 0;
  virtual bool DirectoryExists(const std::string& path) = 0;
  // Starts the program with elevated rights; a refusal is ignored.
  virtual void StartElevated(const std::string& path) = 0;
  virtual void CopyText(const std::string& text) = 0;
  virtual int CurrentYear() = 0;
};

// The program's own: ShellOpen, the desktop's file manager, RunElevated, the Qt clipboard.
std::unique_ptr<IAboutBoxActions> MakeDesktopAboutBoxActions();

// Opens the remote-assistance program of the data folder, or its download page when it is not
// there (nothing is started then).
void StartRemoteAssistance(IAboutBoxActions& actions, const std::string& dataFolder);
// The folder of the running program.
std::string ProgramFolder();

// The texts of the compact box.
struct TAboutTexts {
  std::string VersionLink;
  std::string ApplicationDescription;
  std::string Caption;
};
// The running program's version; 0.0.0.0 when its file cannot be read.
TModuleVersion RunningModuleVersion();
// From the running program's version and the application title.
TAboutTexts MakeAboutTexts(const TModuleVersion& version, const std::string& applicationTitle);

// The current box: the version lines, the captions and what its clicks and copy menus do.
class TQDAboutPresenter {
 public:
  TQDAboutPresenter(const TRef<IVersionInformation>& information, IAboutBoxActions& actions,
                    std::string dataFolder);

  // Key and value of each version line, in order.
  const std::vector<std::pair<std::string, std::string>>& Information() const { return FLines; }
  std::string FileDescription() const { return FDescription; }
  std::string Version() const { return FVersion; }
  // "<description> <version> | Quandrel".
  std::string Caption() const;
  std::string NoticeText() const;

  void CopyWebsite() { FActions.CopyText(kQuandrelWebsite); }
  void CopyContact() { FActions.CopyText(kQuandrelContactPage); }
  void CopyPhoneAU() { FActions.CopyText(kQuandrelPhoneAU); }
  void CopyPhoneNZ() { FActions.CopyText(kQuandrelPhoneNZ); }
  void CopyFileDescription() { FActions.CopyText(FDescription + " " + FVersion); }
  void CopyPrivacyURL() { FActions.CopyText(kQuandrelPrivacyPage); }
  // Every version line as "<key>: <value>", one line each.
  void CopyInformation();

  void OpenWebsite() { FActions.OpenAddress(kQuandrelWebsite); }
  void OpenContact() { FActions.OpenAddress(kQuandrelContactPage); }
  void OpenPrivacy() { FActions.OpenAddress(kQuandrelPrivacyPage); }
  void RemoteAssistance() { StartRemoteAssistance(FActions, FDataFolder); }
  void OpenProgramFolder() { FActions.OpenFolder(ProgramFolder()); }
  // The data folder when it exists, else the program's folder.
  void ApplicationImageDoubleClick();

 private:
  IAboutBoxActions& FActions;
  std::string FDataFolder;
  std::vector<std::pair<std::string, std::string>> FLines;
  std::string FDescription;
  std::string FVersion;
};

// Shows the compact box modally (the archetype viewer's About).
void ShowAboutBox(QWidget* parent = nullptr);
// Shows the current box modally (the main window's About).
void ShowQDAboutBox(QWidget* parent = nullptr);

}  // namespace halyard
