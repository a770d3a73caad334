// The editor's items and list offscreen: one item per class with the first caption, the
// one-page editor found whatever the case, the empty list, pages made when first shown (and the
// errors of making them), Cancel only for opened pages, the storage roll-back of a page whose
// save fails half-way, the help addresses, the private one-page lists and their placing, and
// the order recipients' page the request form opens for a new recipient.
#include "config_ui/ebconf.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QGuiApplication>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <functional>
#include <memory>

#include "ConfigTestPages.h"
#include "config_ui/frmOskelConfigEdit.h"
#include "config_ui/frmSingleConfigEdit.h"
#include "core/StringList.h"
#include "core/ebRegistrar.h"
#include "core/ebSecurityIntf.h"
#include "dialogs_ui/orders/AusPathSelectPresenter.h"
#include "store/DISQLite3ThreadsafeIniFile.h"
#include "store/ebStorageAdapters.h"
#include "support/FakeLogin.h"
#include "support/ScopedFolder.h"
#include "support/TestHelpers.h"
#include "ui/placement/ScreenRule.h"

namespace halyard {
namespace {

// Runs the item list and its editor windows against pages that record their calls and stores that
// can be read back afterwards. A modal editor blocks its caller, so each test queues an answer
// with AnswerNextModal before it opens the window, and the answer inspects and closes it. The
// running framework, the static switches of TRecordedPage and the configuration UI's registration
// are shared state, which tests set before the call under test and put back where a later step
// needs it. Two further fixtures swap the storage underneath to test saving: one lets another
// writer in as the write begins, the other uses a real SQLite file.
class ConfigItemListTest : public ::testing::Test, public TConfigEditorFixture {
 protected:
  TRef<TConfigItemList> FList = MakeRef<TConfigItemList>();
};

// Compares the whole caption and answers null when no button has it. Callers click the result at
// once, so the caption must be one the dialog shows.
QPushButton* ButtonOf(QWidget& dialog, const char* caption) {
  for (auto* button : dialog.findChildren<QPushButton*>())
    if (button->text() == caption) return button;
  return nullptr;
}

// A mask names rights of which one is enough: with mask 3 and 7, a user holding 3 sees the page
// and a user holding 4 does not. A page with an empty mask is open to everybody, while one with a
// mask stays hidden when nobody is logged in, even if the level would fit.
TEST_F(ConfigItemListTest, APageAskingForRightsIsShownOnlyToAUserWithOne) {
  struct TCase {
    bool LoggedIn;
    TUserLevel User;
    TUserLevel Mask;
    bool Visible;
  } cases[] = {
      {false, EmptyUserLevel(), EmptyUserLevel(), true},
      {false, SingleCapabilityUserLevel(3), SingleCapabilityUserLevel(3), false},
      {true, SingleCapabilityUserLevel(3), TwoCapabilityUserLevel(3, 7), true},
      {true, SingleCapabilityUserLevel(4), TwoCapabilityUserLevel(3, 7), false},
      {true, EmptyUserLevel(), EmptyUserLevel(), true},
  };
  auto login = MakeRef<TFakeLogin>();
  login->Active = false;
  login->User = "jo";
  // The framework shares this login object, so changing its fields in the loop changes what the
  // next check sees.
  RunningTestFramework().FSecurity = login;
  int index = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(index++);
    login->Active = c.LoggedIn;
    login->Level = c.User;
    TConfigItem item("TTestProxyPage", "Proxy", nullptr, nullptr);
    item.SetMinSecurityLevelMask(c.Mask);
    EXPECT_EQ(UserMaySeeConfigItem(item, Framework()), c.Visible);
  }
  // The main editor leaves such a page out of its list.
  FList->AddEditor("TTestProxyPage", "Proxy", nullptr);
  FList->AddEditor("TTestLoggingPage", "Logging", nullptr);
  FList->GetItems(0).SetMinSecurityLevelMask(SingleCapabilityUserLevel(3));
  login->Active = false;
  // Starts at -1 so that an answer that never ran cannot pass for a counted list.
  int rows = -1;
  AnswerNextModal([&](QWidget& dialog) {
    rows = dialog.findChild<QListWidget*>()->count();
    static_cast<QDialog&>(dialog).reject();
  });
  FList->Edit();
  // Taken out again so that the framework does not keep this login after the test.
  RunningTestFramework().FSecurity = nullptr;
  EXPECT_EQ(rows, 1);
}

// AddEditor compares class names without regard to case and ignores a class it already has, so
// three calls leave two items. Add makes no such check.
TEST_F(ConfigItemListTest, ASecondRegistrationOfAClassKeepsTheFirstCaption) {
  FList->AddEditor("TTestProxyPage", "Proxy", nullptr);
  FList->AddEditor("ttestproxypage", "Proxy again", nullptr);
  FList->AddEditor("TTestLoggingPage", "Logging", nullptr);
  ASSERT_EQ(FList->Count(), 2);
  EXPECT_EQ(FList->GetItems(0).TabName(), "Proxy");
  EXPECT_EQ(FList->IndexOfClass("TTESTLOGGINGPAGE"), 1);
  EXPECT_EQ(FList->IndexOfClass("TNoSuchPage"), -1);
  // Add itself appends whatever is listed.
  EXPECT_EQ(FList->Add("TTestProxyPage", "Twice", nullptr), 2);
  // Three items are listed here, so index 3 is the first one past the end.
  EXPECT_THROW(FList->Delete(3), EAssertionFailed);
  // Deleting the first item moves "Logging" from index 1 to 0.
  FList->Delete(0);
  EXPECT_EQ(FList->GetItems(0).TabName(), "Logging");
  FList->Clear();
  EXPECT_EQ(FList->Count(), 0);
}

TEST_F(ConfigItemListTest, PageClassesJoinTheFrameworksEditorOnce) {
  // The static AddEditor reaches the list through the framework, so the list has to be in place
  // before the first call.
  RunningTestFramework().FConfig = FList;
  TConfigurationFrame::AddEditor("TTestLoggingPage");
  TConfigurationFrame::AddEditor("TTestLoggingPage");
  // The last argument decides whether the page may join; answering false keeps it out although its
  // class is registered.
  RegisterConfigurationFrame(
      "TTestStaysOut", [](QWidget* parent) { return new TTestProxyPage(parent); }, "Out",
      [](const TRef<IFramework>&) { return false; });
  TConfigurationFrame::AddEditor("TTestStaysOut");
  RunningTestFramework().FConfig = nullptr;
  ASSERT_EQ(FList->Count(), 1);
  EXPECT_EQ(FList->GetItems(0).FrameClassName(), "TTestLoggingPage");
  // The caption comes from the class's registration, since AddEditor was given only the class
  // name.
  EXPECT_EQ(FList->GetItems(0).TabName(), "Log & Trace (new)");
}

// The window's title proves that the right item was found, whatever the case of the name. A
// cancelled window answers false, whereas a class that is not listed raises, so callers can tell
// the two apart.
TEST_F(ConfigItemListTest, EditSpecificFindsTheItemInAnyCase) {
  FList->AddEditor("TTestProxyPage", "Proxy", nullptr);
  for (const char* name : {"TTestProxyPage", "ttestproxypage", "TTESTPROXYPAGE"}) {
    SCOPED_TRACE(name);
    std::string caption;
    AnswerNextModal([&](QWidget& dialog) {
      caption = dialog.windowTitle().toStdString();
      static_cast<QDialog&>(dialog).reject();
    });
    EXPECT_FALSE(FList->EditSpecific(name));
    EXPECT_EQ(caption, "Proxy");
  }
  ExpectRaises<EQDException>([&] { FList->EditSpecific("TTestLoggingPage"); },
                             "Cannot find Config Class");
}

// The main editor opens with no rows, but the tabbed editor needs at least one page and raises
// before any window is shown.
TEST_F(ConfigItemListTest, AnEmptyListOpensTheMainEditorButNotTheTabbedOne) {
  int rows = -1;
  AnswerNextModal([&](QWidget& dialog) {
    rows = dialog.findChild<QListWidget*>()->count();
    static_cast<QDialog&>(dialog).reject();
  });
  EXPECT_FALSE(FList->Edit());
  EXPECT_EQ(rows, 0);
  ExpectRaises<EQDException>([&] { FList->EditTabbed(std::nullopt); },
                             "No configuration tabs available");
}

TEST_F(ConfigItemListTest, TheMainEditorIsCaptionedWithServerFrameworkAndProduct) {
  Global->Set("SERVER", "DISPLAYNAME", "Harbour Clinic");
  std::string caption;
  AnswerNextModal([&](QWidget& dialog) {
    caption = dialog.windowTitle().toStdString();
    static_cast<QDialog&>(dialog).reject();
  });
  FList->Edit();
  // Searching backwards from position 0 tests for a prefix. The product's name follows it and is
  // left open; only the closing bracket is checked.
  EXPECT_EQ(caption.rfind("Configuration Editor - Harbour Clinic (Simple ", 0), 0u) << caption;
  EXPECT_EQ(caption.back(), ')');
}

TEST_F(ConfigItemListTest, AnyOtherModalResultIsRefused) {
  FList->AddEditor("TTestProxyPage", "Proxy", nullptr);
  // Qt's own results are 0 for rejected and 1 for accepted, so 7 is neither and must raise instead
  // of counting as a cancel.
  AnswerNextModal([](QWidget& dialog) { static_cast<QDialog&>(dialog).done(7); });
  ExpectRaises<Exception>([&] { FList->Edit(); }, "Unhandled exit strategy in TConfigItemList");
}

// Setup only hands over the parent and the controller. The first Show makes the page, then loads
// it and then tells it that it gets the focus; Hide keeps the page and ReleaseFrame lets it go.
TEST_F(ConfigItemListTest, PagesAreMadeWhenFirstShownAndBoundInOrder) {
  FList->AddEditor("TTestProxyPage", "Proxy", nullptr);
  TConfigItem& item = FList->GetItems(0);
  QWidget host;
  auto controller = std::make_unique<TConfigController>();
  QPushButton apply;
  controller->ApplyButton = &apply;
  // Enabled beforehand, so that the check below proves that showing the page switched it off.
  apply.setEnabled(true);
  item.Setup(&host, controller.get());
  EXPECT_FALSE(item.FrameCreated());
  item.Show();
  ASSERT_TRUE(item.FrameCreated());
  EXPECT_EQ(PageCalls(), (std::vector<std::string>{"TTestProxyPage.Load",
                                                   "TTestProxyPage.BeforeSetFocus"}));
  EXPECT_FALSE(apply.isEnabled()) << "a freshly loaded page leaves Apply disabled";
  EXPECT_TRUE(item.Frame()->isVisibleTo(&host));
  auto* page = dynamic_cast<TTestProxyPage*>(item.Frame());
  ASSERT_TRUE(page);
  EXPECT_EQ(page->Controller(), controller.get());
  EXPECT_EQ(page->FrameFramework().get(), Framework().get());
  item.Hide();
  EXPECT_FALSE(item.Frame()->isVisibleTo(&host));
  // The pointer in page must not be used from here on.
  item.ReleaseFrame();
  EXPECT_FALSE(item.FrameCreated());
  EXPECT_EQ(item.Frame(), nullptr);
}

// Without a parent and a controller there is nothing to bind the page to, so Show asserts and
// leaves no frame behind.
TEST_F(ConfigItemListTest, APageIsMadeOnlyAfterSetup) {
  FList->AddEditor("TTestProxyPage", "Proxy", nullptr);
  EXPECT_THROW(FList->GetItems(0).Show(), EAssertionFailed);
  EXPECT_FALSE(FList->GetItems(0).FrameCreated());
}

TEST_F(ConfigItemListTest, PagesThatCannotBeMadeSayWhy) {
  struct TCase {
    const char* ClassName;
    const char* Message;
  } cases[] = {
      {"TNoSuchPage", "Class TNoSuchPage not found"},
      {"TPlainWidget", "IConfigEditor interface not supported by TPlainWidget"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ClassName);
    // A fresh list for each case keeps the item under test at index 0.
    TConfigItemList list;
    list.Add(c.ClassName, "Page", nullptr);
    QWidget host;
    TConfigController controller;
    list.GetItems(0).Setup(&host, &controller);
    // Both failures surface at Show, not at Add or Setup, and neither leaves a half-made frame.
    ExpectRaises<EQDException>([&] { list.GetItems(0).Show(); }, c.Message);
    EXPECT_FALSE(list.GetItems(0).FrameCreated());
  }
}

// The third class builds a TTestProxyPage as well, so its calls carry that name and two of the
// three expected cancels look alike. They come in the order of the captions, not of registration.
TEST_F(ConfigItemListTest, CancelReachesExactlyTheOpenedPages) {
  RegisterConfigurationFrame(
      "TTestThirdPage", [](QWidget* parent) { return new TTestProxyPage(parent); }, "Third");
  FList->AddEditor("TTestProxyPage", "Proxy", nullptr);
  FList->AddEditor("TTestLoggingPage", "Logging", nullptr);
  FList->AddEditor("TTestThirdPage", "Zebra", nullptr);
  FList->AddEditor("TTestNeverOpened", "Never opened", nullptr);
  AnswerNextModal([](QWidget& dialog) {
    auto& form = static_cast<TOskelConfigEditForm&>(dialog);
    // Logging, Never opened, Proxy, Zebra: open every page but "Never opened".
    for (int row : {0, 2, 3}) {
      // The row is set before the handler is called, so that the handler finds the wanted page as
      // the current one.
      form.ListBox1->setCurrentRow(row);
      form.ListBox1Click();
    }
    ButtonOf(dialog, "Cancel")->click();
  });
  EXPECT_FALSE(FList->Edit());
  std::vector<std::string> cancels, saves;
  for (const std::string& call : PageCalls()) {
    // Load and focus calls are recorded too, so only the calls that end an edit are picked out.
    if (call.ends_with(".Cancel")) cancels.push_back(call);
    if (call.ends_with(".Save")) saves.push_back(call);
  }
  EXPECT_EQ(cancels, (std::vector<std::string>{"TTestLoggingPage.Cancel",
                                               "TTestProxyPage.Cancel",
                                               "TTestProxyPage.Cancel"}));
  EXPECT_TRUE(saves.empty());
  for (int index = 0; index < FList->Count(); ++index)
    EXPECT_FALSE(FList->GetItems(index).FrameCreated()) << "released with the window";
}

// In the editor's window: opens the proxy page, changes both its values and presses OK.
void EditTheProxyPageAndOK(QWidget& dialog) {
  auto& form = static_cast<TOskelConfigEditForm&>(dialog);
  form.ListBox1->setCurrentRow(0);
  form.ListBox1Click();
  auto* page = form.pnlFrame->findChild<TTestProxyPage*>();
  page->edtProxy->setText("proxy.clinic.example");
  page->cbxUseProxy->setChecked(true);
  ButtonOf(dialog, "OK")->click();
}

// The same, then Cancel when a failed save keeps the editor open; what the editor answers.
bool SaveTheProxyPage(TConfigItemList& list) {
  AnswerNextModal([](QWidget& dialog) {
    EditTheProxyPageAndOK(dialog);
    // A successful OK has already closed the window, so Cancel is pressed only when the failure
    // left it open.
    if (dialog.isVisible()) ButtonOf(dialog, "Cancel")->click();
  });
  return list.Edit();
}

// The page writes part of its values and then raises. The editor must take those writes back in
// both stores, report the error once and stay open, so that the user can correct the entry.
TEST_F(ConfigItemListTest, AFailedSaveLeavesTheStoredValuesAsTheyWere) {
  Global->Set("PROXY", "USE", "0");
  FList->AddEditor("TTestProxyPage", "Proxy", nullptr);
  // A copy taken after USE was set, so the comparison covers a key that existed before as well as
  // the added ones.
  const auto before = Global->Values();
  TRecordedPage::FailSaveHalfWay = true;
  TMessageBoxCapture boxes;
  bool stayedOpen = false;
  AnswerNextModal([&](QWidget& dialog) {
    EditTheProxyPageAndOK(dialog);
    // Read before Cancel, which closes the window in any case.
    stayedOpen = dialog.isVisible();
    ButtonOf(dialog, "Cancel")->click();
  });
  EXPECT_FALSE(FList->Edit());
  EXPECT_TRUE(stayedOpen);
  EXPECT_EQ(Global->Values(), before) << "the half-written key is taken back";
  EXPECT_TRUE(User->Values().empty()) << "so is the section the save added";
  TStringList sections;
  // A section may be left behind with no values in it, so the sections are checked apart from the
  // values.
  User->ReadSections(sections);
  EXPECT_EQ(sections.Count(), 0);
  ASSERT_EQ(boxes.Shown().size(), 1u);
  EXPECT_EQ(boxes.Shown()[0].second, "proxy port is not a number");

  // The same save without the failure stores both values.
  TRecordedPage::FailSaveHalfWay = false;
  AnswerNextModal(EditTheProxyPageAndOK);
  EXPECT_TRUE(FList->Edit());
  EXPECT_EQ(Global->ReadString("PROXY", "HOST", ""), "proxy.clinic.example");
  EXPECT_TRUE(Global->ReadBool("PROXY", "USE", false));
  EXPECT_EQ(User->ReadString("PROXY USER", "NAME", ""), "jo");
}

// A storage sync whose write bracket opens only after another writer has changed the store.
class TLateWriteSync : public TebInterfacedObject, public virtual ISync {
 public:
  std::function<void()> OnBeginWrite;
  void BeginRead() override {}
  void BeginWrite() override {
    // No hook is set while the fixture is being built, so a write at that time passes straight
    // through.
    if (OnBeginWrite) OnBeginWrite();
  }
  void EndRead() override {}
  void EndWrite() override {}
};
// A base class of its own, because the fixture's constructor needs the sync. Bases are built in
// the order they are listed and before any member, so a plain member would come too late.
struct TLateWriteSyncHolder {
  TRef<TLateWriteSync> Sync = MakeRef<TLateWriteSync>();
};

class ConfigSaveAfterAnotherWriter : public ::testing::Test,
                                     public TLateWriteSyncHolder,
                                     public TConfigEditorFixture {
 protected:
  ConfigSaveAfterAnotherWriter() : TConfigEditorFixture(nullptr, Sync) {}
  TRef<TConfigItemList> FList = MakeRef<TConfigItemList>();
};

// What a failed save puts back is what the store held once the save had the store to itself.
TEST_F(ConfigSaveAfterAnotherWriter, AFailedSaveTakesBackOnlyItsOwnChanges) {
  FList->AddEditor("TTestProxyPage", "Proxy", nullptr);
  // The foreign key arrives as the editor begins its write. A copy of the store taken any earlier
  // would lack OTHER/KEY, and putting that copy back would wipe out the other writer's change.
  Sync->OnBeginWrite = [this] { Global->WriteString("OTHER", "KEY", "theirs"); };
  TRecordedPage::FailSaveHalfWay = true;
  TMessageBoxCapture boxes;
  EXPECT_FALSE(SaveTheProxyPage(*FList));
  EXPECT_EQ(Global->ReadString("OTHER", "KEY", ""), "theirs") << "another writer's change stays";
  // The fallback "-" shows that HOST is gone, not merely empty.
  EXPECT_EQ(Global->ReadString("PROXY", "HOST", "-"), "-");
}

// The global store as the program has it: the pooled settings file.
struct TSQLiteGlobalStore {
  // Declared first, because the file's path is taken from it and because it is then destroyed
  // last, after the store on that file.
  ScopedFolder Folder{"config-save"};
  std::string File = Folder.File("global.db3");
  TRef<IebStorage> Store =
      MakeRef<TebStorageInterfaceAdapter>(std::make_unique<TDISQLite3ThreadsafeIniFile>(File));
};

class ConfigSaveInOneTransaction : public ::testing::Test,
                                   public TSQLiteGlobalStore,
                                   public TConfigEditorFixture {
 protected:
  // The store exists by now because TSQLiteGlobalStore is listed before the editor fixture among
  // the bases.
  ConfigSaveInOneTransaction() : TConfigEditorFixture(Store) {}
  TRef<TConfigItemList> FList = MakeRef<TConfigItemList>();
};

// Another process reading the settings sees the page wholly as it was until the whole page is
// saved, and after a failed save still as it was.
TEST_F(ConfigSaveInOneTransaction, NoOtherReaderSeesHalfAPageAndAFailedSaveChangesNothing) {
  Store->WriteString("PROXY", "HOST", "old.example");
  FList->AddEditor("TTestProxyPage", "Proxy", nullptr);
  // A second object on the same file plays the other process, so it sees only what has been
  // committed.
  TDISQLite3ThreadsafeIniFile other(File);
  std::vector<std::string> seenMidSave;
  // Runs part-way through each save and notes what the other reader gets at that point.
  TRecordedPage::MidSave = [&] { seenMidSave.push_back(other.ReadString("PROXY", "HOST", "")); };
  TRecordedPage::FailSaveHalfWay = true;
  TMessageBoxCapture boxes;
  EXPECT_FALSE(SaveTheProxyPage(*FList));
  EXPECT_EQ(other.ReadString("PROXY", "HOST", ""), "old.example");
  // USE was never stored, so the failed save must leave no such key, not even a false one.
  EXPECT_FALSE(other.ValueExists("PROXY", "USE"));

  TRecordedPage::FailSaveHalfWay = false;
  EXPECT_TRUE(SaveTheProxyPage(*FList));
  // One reading comes from the failed save and one from the good one; both still show the old
  // host, as nothing is committed before the whole page is saved.
  EXPECT_EQ(seenMidSave, (std::vector<std::string>{"old.example", "old.example"}));
  EXPECT_EQ(other.ReadString("PROXY", "HOST", ""), "proxy.clinic.example");
  EXPECT_TRUE(Store->ReadBool("PROXY", "USE", false));
}

// Spaces become underscores and other characters are dropped. In "Log & Trace (new)" the ampersand
// goes while the spaces on both sides stay, which gives the double underscore in Log__Trace_new.
// Both bytes of an accented letter are dropped. An empty tab name under a subdirectory leaves a
// closing slash.
TEST_F(ConfigItemListTest, HelpAddressesKeepLettersDigitsAndSpaces) {
  struct TCase {
    const char* TabName;
    const char* SubDirName;
    const char* Path;
  } cases[] = {
      {"", "", "Halyard"},
      {"Log & Trace (new)", "", "Halyard/Log__Trace_new"},
      {"Log & Trace (new)", "Configuration", "Halyard/Configuration/Log__Trace_new"},
      {"", "Configuration", "Halyard/Configuration/"},
      {"HTTP 2 Client", "", "Halyard/HTTP_2_Client"},
      {"Caf\xC3\xA9 r\xC3\xA9glages", "", "Halyard/Caf_rglages"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.TabName);
    EXPECT_EQ(TConfigWiki::HelpPath("Halyard", c.TabName, c.SubDirName), c.Path);
  }
}

TEST_F(ConfigItemListTest, HelpOpensTheWikiPageOfTheSetting) {
  const std::string app = TConfigWiki::ApplicationName();
  TConfigWiki::launch("Proxy", "Configuration");
  // Set between the two launches: the first uses the default address, and the second shows that
  // the setting is read anew each time. The configured address has no closing slash, so launch
  // puts one in.
  Global->Set(kConfigWikiSection, kConfigWikiKey, "http://help.clinic.example/index.php");
  TConfigWiki::launch("Proxy", "");
  EXPECT_EQ(Opened, (std::vector<std::string>{
                        std::string(kConfigWikiDefault) + app + "/Configuration/Proxy",
                        "http://help.clinic.example/index.php/" + app + "/Proxy"}));
}

// The origin 200,150 less 30 each way gives 170,120, which is then fitted to the screen. Without
// an origin the caption is the general one and the window chooses its place, so only the caption
// and the tab are checked there.
TEST_F(ConfigItemListTest, PrivateListsOpenAtTheirOriginOrInTheirOwnPlace) {
  struct TCase {
    std::optional<IEditConfig::TPosition> Origin;
    const char* Caption;
  } cases[] = {
      {std::nullopt, "Configuration Editor"},
      {IEditConfig::TPosition{200, 150}, "Edit Property"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Caption);
    std::string caption, tab;
    // Both are filled inside the answer, while the dialog still exists.
    QRect where, expected;
    AnswerNextModal([&](QWidget& dialog) {
      caption = dialog.windowTitle().toStdString();
      tab = dialog.findChild<QTabWidget*>()->tabText(0).toStdString();
      where = dialog.geometry();
      // At the origin less 30 each way, within the screen with the frame's room.
      expected = RectWithinArea(dialog.screen()->availableGeometry(),
                                QRect(QPoint(170, 120), dialog.size()), WindowFrameRoom(dialog),
                                dialog.minimumSize());
      static_cast<QDialog&>(dialog).reject();
    });
    EXPECT_FALSE(EditConfigTabbedAt("TTestProxyPage", "Proxy", nullptr, c.Origin, nullptr));
    EXPECT_EQ(caption, c.Caption);
    EXPECT_EQ(tab, "Proxy");
    if (c.Origin) {
      EXPECT_EQ(where, expected);
    }
  }
  // The page never joins the framework's own editor.
  RunningTestFramework().FConfig = FList;
  // The list stands as the framework's editor during this call, so a page that joined it would
  // show in the count.
  AnswerNextModal([](QWidget& dialog) { static_cast<QDialog&>(dialog).reject(); });
  EditConfigTabbed("TTestProxyPage", "Proxy", nullptr, nullptr);
  RunningTestFramework().FConfig = nullptr;
  EXPECT_EQ(FList->Count(), 0);
}

// The editor is made through the registrar by its interface name, so taking the UI out of the
// registrar makes it unavailable and raises for callers that open a page.
TEST_F(ConfigItemListTest, TheFrameworksEditorIsTheRegisteredList) {
  TRef<IEditConfig> made =
      Supports<IEditConfig>(Registrar().CreateObject("IEditConfig", "ANY", false));
  ASSERT_TRUE(made);
  EXPECT_TRUE(dynamic_cast<TConfigItemList*>(made.get()));
  EXPECT_TRUE(EditConfigListAvailable());
  UnregisterConfigUI();
  EXPECT_FALSE(EditConfigListAvailable());
  ExpectRaises<Exception>([] { EditConfigTabbed("TTestProxyPage", "Proxy", nullptr, nullptr); },
                          "Configuration editor not available");
  // Registered again, because the tests after this one need the editor.
  RegisterConfigUI();
}

// The framework's editor as the request form reaches it: which pages were asked for.
class TRecipientsPageEditor : public TebInterfacedObject, public virtual IEditConfig {
 public:
  bool Edit() override { return false; }
  void AddEditor(const std::string&, const std::string&, const TRef<IInterface>&) override {}
  bool EditSpecific(const std::string& configClassName) override {
    Asked.push_back(configClassName);
    return true;
  }
  bool EditTabbed(std::optional<TPosition>) override { return false; }
  std::vector<std::string> Asked;
};

TEST_F(ConfigItemListTest, TheRequestFormsNewRecipientOpensTheOrderRecipientsPage) {
  const TRef<TRecipientsPageEditor> editor = MakeRef<TRecipientsPageEditor>();
  RunningTestFramework().FConfig = editor;
  EXPECT_TRUE(AddOrderRecipient());
  EXPECT_EQ(editor->Asked, std::vector<std::string>{"TOrderRecipientsConfig"});
  // The framework still holds the editor here, so the false answer and the unchanged count show
  // that the registration is checked before the editor is asked.
  UnregisterConfigUI();
  EXPECT_FALSE(AddOrderRecipient());
  EXPECT_EQ(editor->Asked.size(), 1u);
  RegisterConfigUI();
  RunningTestFramework().FConfig = nullptr;
}

}  // namespace
}  // namespace halyard
