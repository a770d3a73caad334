// The file finder and its search form: which folders are walked, what is found, and when the
// user is asked to pick.
#include "core/ebRegistrar.h"
#include "ui/ebfilefinder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "UiTestSupport.h"
#include "core/Exception.h"
#include "core/StringList.h"
#include "core/ebFrame.h"
#include "core/ebPopupIntf.h"
#include "ui/ebfilefind.h"

namespace halyard {

namespace {

namespace fs = std::filesystem;

// An ofstream creates no folders and fails without throwing, so the parent folders are made first;
// otherwise the file would silently be absent.
void Touch(const fs::path& file) {
  fs::create_directories(file.parent_path());
  std::ofstream(file) << "x";
}

// A pick list that answers with a set index and remembers what it was shown.
class TScriptedPopup : public TebInterfacedObject, public virtual IebPopup {
 public:
  // The tests register this class but never hold an instance of it, so the answer goes in and the
  // record comes out through static fields.
  static int Answer;
  static std::vector<std::string> Shown;
  static std::string Caption;
  static int DefaultIndex;
  int SelectFromTStrings(const TStringList* input, const std::string& dialogCaption,
                         int defaultIndex) override {
    Shown.assign(input->begin(), input->end());
    Caption = dialogCaption;
    DefaultIndex = defaultIndex;
    return Answer;
  }
};
int TScriptedPopup::Answer = -1;
std::vector<std::string> TScriptedPopup::Shown;
std::string TScriptedPopup::Caption;
// The start value 99 differs from the -1 a call is expected to pass, so a value never written
// cannot satisfy that check.
int TScriptedPopup::DefaultIndex = 99;

class FileFinderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureApplication();
    FBase = MakeTestFolder("find");
  }
  void TearDown() override {
    // Owner rights come back before the removal, because remove_all throws when it may not list or
    // empty a folder. Only the base folder itself gets them, not its contents.
    fs::permissions(FBase, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(FBase);
  }
  std::string Path(const char* relative) const { return (FBase / relative).string(); }
  fs::path FBase;
};

TEST_F(FileFinderTest, WalksVisibleFoldersDepthFirstWithoutFollowingLinks) {
  fs::create_directories(FBase / "b" / "d");
  fs::create_directories(FBase / "a" / "c");
  fs::create_directories(FBase / ".cache" / "deep");
  // The link points back at the base folder, so a walk that followed it would list a and b again
  // beneath loop, level after level.
  fs::create_directory_symlink(FBase, FBase / "loop");
  TfrmSearch form;
  std::vector<std::string> folders = form.CollectFolders(FBase.string());
  // Each folder is followed by its own subfolders, and a precedes b although b was created first.
  // The base folder itself is not in this list.
  EXPECT_EQ(folders, (std::vector<std::string>{Path("a"), Path("a/c"), Path("b"), Path("b/d")}));
}

TEST_F(FileFinderTest, DirectorySearchFindsEveryCopyUnderTheBaseFolder) {
  Touch(FBase / "target.cfg");
  Touch(FBase / "a" / "target.cfg");
  Touch(FBase / "a" / "c" / "target.cfg");
  Touch(FBase / "b" / "other.cfg");
  Touch(FBase / ".hidden" / "target.cfg");
  fs::create_directories(FBase / "b" / "target.cfg");  // a folder of that name is no match
  // A copy in the current folder does not stand in for the folders searched.
  const fs::path elsewhere = MakeTestFolder("cwd");
  Touch(elsewhere / "target.cfg");
  const fs::path previous = fs::current_path();
  fs::current_path(elsewhere);
  TfrmSearch form;
  form.SetFilename("target.cfg");
  form.ExecuteDirectorySearch(FBase.string());
  // The old current folder is restored before the temporary one is removed; otherwise the process
  // would be left standing in a deleted folder.
  fs::current_path(previous);
  fs::remove_all(elsewhere);
  // Matches keep the order of the walk, with the base folder's own file last. They are not sorted
  // by path, which would put a/c/target.cfg before a/target.cfg.
  EXPECT_EQ(form.Filelist().Text(), Path("a/target.cfg") + "\r\n" + Path("a/c/target.cfg") +
                                        "\r\n" + Path("target.cfg") + "\r\n");
  EXPECT_EQ(form.windowTitle().toStdString(), "Searching for: target.cfg");
}

TEST_F(FileFinderTest, SearchWithoutBaseFolderWalksTheUsersHomeAndDataFolders) {
  const fs::path home = FBase / "home";
  const fs::path data = FBase / "data";
  fs::create_directories(home);
  fs::create_directories(data);
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_DATA_HOME", data.c_str(), 1);
  EXPECT_EQ(DefaultSearchRoots(), (std::vector<std::string>{home.string(), data.string()}));

  Touch(home / "Documents" / "referral.xml");
  Touch(data / "Quandrel" / "referral.xml");
  Touch(FBase / "elsewhere" / "referral.xml");
  TfrmSearch form;
  // The missing root is passed over without ending the search, so the data folder after it still
  // gives its match. The copy under elsewhere lies outside the roots, which keeps the count at 2.
  form.SetRoots({home.string(), (FBase / "missing").string(), data.string()});
  form.SetFilename("referral.xml");
  form.ExecuteSearch();
  EXPECT_EQ(form.result(), mrOk);
  EXPECT_EQ(form.Filelist().Count(), 2);
  EXPECT_EQ(form.Filelist()[0], (home / "Documents" / "referral.xml").string());
  EXPECT_EQ(form.Filelist()[1], (data / "Quandrel" / "referral.xml").string());
}

TEST_F(FileFinderTest, ExecuteSelectsOneMatchAndAsksOnlyWhenSeveralMatch) {
  TUiFramework framework;
  RegisterCreatableObject<TScriptedPopup>("TScriptedPopup");
  // The scripted class is bound to IebPopup for the mode TEST, and that mode is then set, so the
  // finder's request for a pick list reaches the scripted one.
  Registrar().RegisterObject("IebPopup", "TScriptedPopup", "TEST", TBaseClass::bcebObject);
  Framework()->SetMode("TEST");

  Touch(FBase / "one" / "single.dat");
  Touch(FBase / "two" / "x" / "pair.dat");
  Touch(FBase / "two" / "y" / "pair.dat");

  struct Case {
    const char* name;
    const char* file;
    const char* folder;
    bool askUser;
    int answer;
    bool result;
    const char* selected;
    int matches;
    bool asked;
  };
  // With two matches and no asking, Execute succeeds but SelectedFile stays empty, so a caller has
  // to read FileMatches. Answer 1 takes the second path shown, two/y/pair.dat. Answer -1 makes
  // Execute return false, yet both matches stay listed and Found stays true.
  const Case cases[] = {
      {"one match is taken without asking", "single.dat", "one", true, 0, true, "one/single.dat", 1,
       false},
      {"no match", "none.dat", "", true, 0, false, "", 0, false},
      {"two matches, not asking", "pair.dat", "two", false, 0, true, "", 2, false},
      {"two matches, user picks the second", "pair.dat", "two", true, 1, true, "two/y/pair.dat", 2,
       true},
      {"two matches, user cancels", "pair.dat", "two", true, -1, false, "", 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TScriptedPopup::Answer = c.answer;
    // Shown outlives each case, and a non-empty list is the sign that the user was asked, so it is
    // emptied before every run.
    TScriptedPopup::Shown.clear();
    TRef<IebFileFinder> finder = MakeRef<Tebfilefinder>();
    finder->SetFilename(c.file);
    finder->SetAskUser(c.askUser);
    // An empty folder name in the table means the whole base folder, as in the case without a
    // match.
    const std::string folder = *c.folder ? Path(c.folder) : FBase.string();
    EXPECT_EQ(finder->Execute(folder), c.result);
    EXPECT_EQ(finder->SelectedFile(), *c.selected ? Path(c.selected) : "");
    EXPECT_EQ(finder->FileMatches().Count(), c.matches);
    EXPECT_EQ(finder->Found(), c.matches > 0);
    EXPECT_EQ(!TScriptedPopup::Shown.empty(), c.asked);
    if (c.asked) {
      EXPECT_EQ(TScriptedPopup::Shown,
                (std::vector<std::string>{Path("two/x/pair.dat"), Path("two/y/pair.dat")}));
      EXPECT_EQ(TScriptedPopup::Caption, "Select File you wish to use");
      EXPECT_EQ(TScriptedPopup::DefaultIndex, -1);
    }
  }
}

TEST_F(FileFinderTest, AFileNameIsRequired) {
  TRef<IebFileFinder> finder = MakeRef<Tebfilefinder>();
  // A new finder asks the user unless told otherwise.
  EXPECT_TRUE(finder->AskUser());
  try {
    finder->Execute(FBase.string());
    // FAIL returns from the test and is no Exception, so the handler below cannot swallow it.
    FAIL() << "expected an exception";
  } catch (const Exception& e) {
    // The handler would also take a derived class, so the name is compared to pin the exact one.
    EXPECT_EQ(e.ClassName(), "Exception");
    EXPECT_EQ(e.Message(), "Filename for search not specified");
  }
}

}  // namespace
}  // namespace halyard
