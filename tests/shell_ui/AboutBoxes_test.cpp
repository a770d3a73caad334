// The About boxes: version lines and their fallbacks, the captions, the notice year, what the
// copy menus put on the clipboard and where remote assistance goes; the dialog shows the lines.
#include <gtest/gtest.h>

#include <QLabel>
#include <QTreeWidget>

#include <map>
#include <string>
#include <vector>

#include "platform/ModuleVersion.h"
#include "shell_ui/AboutBoxes.h"
#include "shell_ui/AboutBoxesView.h"
#include "ui/UiTestSupport.h"

namespace halyard {
namespace {

// Records what the boxes ask of the desktop.
class TRecordingAboutActions : public IAboutBoxActions {
 public:
  std::vector<std::string> Opened;
  std::vector<std::string> Folders;
  std::vector<std::string> Started;
  std::vector<std::string> Copied;
  std::vector<std::string> ExistingFiles;
  std::vector<std::string> ExistingFolders;
  int Year = 2026;

  void OpenAddress(const std::string& address) override { Opened.push_back(address); }
  void OpenFolder(const std::string& folder) override { Folders.push_back(folder); }
  bool FileExists(const std::string& path) override { return Has(ExistingFiles, path); }
  bool DirectoryExists(const std::string& path) override { return Has(ExistingFolders, path); }
  void StartElevated(const std::string& path) override { Started.push_back(path); }
  void CopyText(const std::string& text) override { Copied.push_back(text); }
  int CurrentYear() override { return Year; }

 private:
  static bool Has(const std::vector<std::string>& list, const std::string& item) {
    for (const std::string& entry : list)
      if (entry == item) return true;
    return false;
  }
};

TVersionStringSource StringsOf(std::map<std::string, std::string> values) {
  return [values](const std::string& key) {
    auto found = values.find(key);
    return found == values.end() ? std::string() : found->second;
  };
}

TEST(VersionInformation, DescriptionAndVersionFallBackToProductThenUnknown) {
  struct Case {
    std::map<std::string, std::string> strings;
    const char* description;
    const char* version;
  };
  const Case cases[] = {
      {{{"FileDescription", "Referral Client"}, {"FileVersion", "3.14.3.9"},
        {"ProductName", "Halyard"}, {"ProductVersion", "3.14"}},
       "Referral Client", "3.14.3.9"},
      {{{"ProductName", "Halyard"}, {"ProductVersion", "3.14"}}, "Halyard", "3.14"},
      {{}, "Unknown Product", "Unknown Version"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    TVersionInformation information(StringsOf(c.strings));
    EXPECT_EQ(information.GetDescription(), c.description);
    EXPECT_EQ(information.GetVersion(), c.version);
  }
}

TEST(VersionInformation, ListsKeysWithValuesInKeyOrderWithTheirBlanks) {
  TVersionInformation information(StringsOf({{"SpecialBuild", "nightly"},
                                             {"Comments", ""},
                                             {"CompanyName", "Quandrel"},
                                             {"LegalCopyright", "(c) Quandrel"}}));
  ASSERT_EQ(information.GetCount(), 3);
  EXPECT_EQ(information.GetName(0), "Company Name");
  EXPECT_EQ(information.GetValue(0), "Quandrel");
  EXPECT_EQ(information.GetName(1), "Legal Copyright");
  EXPECT_EQ(information.GetName(2), "Special Build");
  EXPECT_EQ(information.GetValue(2), "nightly");
  EXPECT_EQ(information.GetName(3), "");
}

TEST(VersionInformation, TheRunningProgramNamesItsProductAndVersion) {
  TRef<IVersionInformation> information = GetVersionInformation();
  EXPECT_NE(information->GetDescription(), "Unknown Product");
  EXPECT_NE(information->GetVersion(), "Unknown Version");
  EXPECT_EQ(information->GetVersion(),
            RunningVersionStrings()("FileVersion"));
}

TEST(AboutBoxes, CompactBoxCaptionFallsBackToTheApplicationTitle) {
  const TAboutTexts texts = MakeAboutTexts(TModuleVersion(3, 14, 3, 9, "linux-x64"), "Halyard");
  EXPECT_EQ(texts.VersionLink, "3.14.3 (Build 9) [linux-x64]");
  const std::string description = TModuleVersion().BuildDescription();
  EXPECT_EQ(texts.Caption, description.empty() ? "About[Halyard]" : description);
}

TEST(AboutBoxes, RemoteAssistanceStartsTheProgramOrOpensItsDownloadPage) {
  struct Case {
    bool present;
    std::vector<std::string> opened;
    std::vector<std::string> started;
  };
  const Case cases[] = {
      {false, {kRemoteAssistanceDownload}, {}},
      {true, {}, {"/data/qdhelp.exe"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.present ? "present" : "missing");
    TRecordingAboutActions actions;
    if (c.present) actions.ExistingFiles.push_back("/data/qdhelp.exe");
    StartRemoteAssistance(actions, "/data");
    EXPECT_EQ(actions.Opened, c.opened);
    EXPECT_EQ(actions.Started, c.started);
  }
}

TEST(AboutBoxes, CurrentBoxCaptionNoticeAndCopyMenus) {
  TRecordingAboutActions actions;
  auto information = MakeRef<TVersionInformation>(StringsOf(
      {{"FileDescription", "Referral Client"}, {"FileVersion", "3.1"}, {"CompanyName", "Q"}}));
  TQDAboutPresenter presenter(information, actions, "/data/");
  EXPECT_EQ(presenter.Caption(), "Referral Client 3.1 | Quandrel");
  EXPECT_NE(presenter.NoticeText().find("2026"), std::string::npos);
  actions.Year = 2011;
  EXPECT_NE(presenter.NoticeText().find("2020"), std::string::npos);

  presenter.CopyFileDescription();
  presenter.CopyInformation();
  presenter.CopyPrivacyURL();
  EXPECT_EQ(actions.Copied,
            (std::vector<std::string>{"Referral Client 3.1",
                                      "Company Name: Q\nFile Description: Referral Client\n"
                                      "File Version: 3.1\n",
                                      kQuandrelPrivacyPage}));
}

TEST(AboutBoxes, ApplicationImageOpensTheDataFolderWhenItExists) {
  TRecordingAboutActions actions;
  TQDAboutPresenter presenter(MakeRef<TVersionInformation>(StringsOf({})), actions, "/data/");
  presenter.ApplicationImageDoubleClick();
  actions.ExistingFolders.push_back("/data/");
  presenter.ApplicationImageDoubleClick();
  EXPECT_EQ(actions.Folders, (std::vector<std::string>{ProgramFolder(), "/data/"}));
}

TEST(AboutBoxes, CurrentBoxShowsTheVersionLinesOnItsInformationTab) {
  EnsureApplication();
  TRecordingAboutActions actions;
  auto information = MakeRef<TVersionInformation>(
      StringsOf({{"ProductName", "Halyard"}, {"ProductVersion", "3.2"}}));
  TfrmQDAbout box(nullptr, information, actions, "/data/");
  EXPECT_EQ(box.windowTitle().toStdString(), "Halyard 3.2 | Quandrel");
  ASSERT_EQ(box.lvInformation->topLevelItemCount(), 2);
  EXPECT_EQ(box.lvInformation->topLevelItem(1)->text(0).toStdString(), "Product Version");
  EXPECT_EQ(box.lvInformation->topLevelItem(1)->text(1).toStdString(), "3.2");
  EXPECT_TRUE(box.lblFileDescription->text().contains(QStringLiteral("Halyard")));
}

}  // namespace
}  // namespace halyard
