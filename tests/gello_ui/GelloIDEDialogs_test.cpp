// The development environment's small dialogs, offscreen: the remote server history and the path
// list's buttons of "Compiler Settings" and what confirming or cancelling it keeps, the
// repository dialog against a fake "DEFAULT" server (cancelled, chosen, and the handler it leaves
// behind), and the About box's caption, lines and links.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <string>
#include <vector>

#include "cds/GelloStartup.h"
#include "cds/repository/ebGelloDSRepository.h"
#include "core/ebEditConfigIntf.h"
#include "core/ebRegistrar.h"
#include "gello/Gello_rev2a_norwReduce.h"
#include "gello_ui/GelloRepositoryFixture.h"
#include "gello_ui/dialogs/FAboutTindle.h"
#include "gello_ui/dialogs/FGelloIDESettings.h"
#include "gello_ui/dialogs/FLoadFromDSR.h"
#include "gello_ui/editor/GelloMemo.h"
#include "gello_ui/ide/FGelloIDE.h"
#include "gello_ui/ide/ebGelloIDETabSheet.h"
#include "gello_ui/repository/fraGelloDSRepository.h"
#include "platform/ModuleVersion.h"
#include "platform/Paths.h"
#include "support/ScopedFolder.h"
#include "ui/UiTestSupport.h"

namespace halyard {
namespace {

// Exercises the dialogs in two ways. Some tests build a form directly and click its widgets;
// others let the environment or a static loader open the dialog modally, and then AnswerNextModal
// must be armed first, because the opening call does not return until the dialog is closed. The
// repository tests also queue their server replies beforehand, in the order in which the dialog
// asks for them. Results are read afterwards from the form, the settings, the returned context or
// the requests counted by the fake server.
std::vector<std::string> DialogsURLs(int count, const std::string& prefix = "http://host") {
  std::vector<std::string> urls;
  // Numbering starts at 1, so DialogsURLs(20) runs from host1 to host20. As a history lists the
  // most recent first, host1 stands for the newest entry and host20 for the oldest.
  for (int index = 1; index <= count; ++index) urls.push_back(prefix + std::to_string(index));
  return urls;
}

TEST(CompilerSettings, TheHistoryKeepsTwentyURLsMostRecentFirstWithoutDuplicates) {
  std::vector<std::string> full = DialogsURLs(20);
  // The list is already full: the new URL goes in front, host20 falls off the end and host19
  // becomes the last.
  UpdateRemoteURLHistory(full, "http://new");
  ASSERT_EQ(full.size(), 20u);
  EXPECT_EQ(full.front(), "http://new");
  EXPECT_EQ(full.back(), "http://host19") << "the oldest dropped";

  std::vector<std::string> again = DialogsURLs(20);
  // host7 is moved rather than added. The length stays at twenty without dropping anything, so
  // host20 keeps its place at the end.
  UpdateRemoteURLHistory(again, "http://host7");
  ASSERT_EQ(again.size(), 20u);
  EXPECT_EQ(again.front(), "http://host7");
  EXPECT_EQ(std::count(again.begin(), again.end(), "http://host7"), 1);
  EXPECT_EQ(again.back(), "http://host20") << "nothing dropped for a URL already listed";

  std::vector<std::string> few = {"http://a"};
  // Below the limit the list simply grows, and the earlier entries keep their order behind the new
  // one.
  UpdateRemoteURLHistory(few, "http://b");
  EXPECT_EQ(few, (std::vector<std::string>{"http://b", "http://a"}));
}

// Works on a settings form of its own, without an environment around it. GoogleTest makes a new
// fixture object for each test, so the path list and the history never carry over from one test to
// the next.
class CompilerSettingsForm : public ::testing::Test {
 protected:
  // Sets the row the path actions look at. For a negative row both calls are needed, since a
  // QListWidget keeps its selection and its current row separately and clearing one leaves the
  // other.
  void Select(int row) {
    if (row < 0) {
      Form.lbPathList->clearSelection();
      Form.lbPathList->setCurrentRow(-1);
    } else {
      Form.lbPathList->setCurrentRow(row);
    }
  }
  // Copies the form's list into a vector, so that a test can compare the whole order in one
  // expectation and see both lists when it fails.
  std::vector<std::string> Paths() const {
    std::vector<std::string> paths;
    const TStringList list = Form.SearchPaths();
    for (int index = 0; index < list.Count(); ++index) paths.push_back(list[index]);
    return paths;
  }
  // The application comes before the form.
  struct TApplicationFirst {
    // Members are constructed in the order of their declaration. Qt aborts when a widget is made
    // without a QApplication, so this member has to stay above Form.
    TApplicationFirst() { EnsureApplication(); }
  } Application;
  TFCompilerSettings Form;
};

TEST_F(CompilerSettingsForm, OKPutsTheTypedURLFirstInTheHistory) {
  // The label texts are gathered mainly for the failure message, which then lists what the form
  // really shows.
  QStringList labels;
  for (const QLabel* label : Form.findChildren<QLabel*>()) labels << label->text();
  EXPECT_TRUE(labels.contains(QStringLiteral("Remote Server"))) << labels.join('|').toStdString();
  Form.SetRemoteURLHistory("http://a;http://b;http://c");
  // Setting the URL alone must not touch the history; the order changes only once OK is clicked.
  // Here b then moves from second to first place: a;b;c becomes b;a;c.
  Form.SetRemoteURL("http://b");
  EXPECT_EQ(Form.RemoteURLHistory(), "http://a;http://b;http://c");
  Form.btnOK->click();
  EXPECT_EQ(Form.result(), QDialog::Accepted);
  EXPECT_EQ(Form.RemoteURLHistory(), "http://b;http://a;http://c");
  EXPECT_EQ(Form.RemoteURL(), "http://b");

  std::string twenty;
  // The separator is left out before the first URL only, which gives host1;host2 and so on up to
  // host20, with no empty entry at either end.
  for (const std::string& url : DialogsURLs(20)) twenty += (twenty.empty() ? "" : ";") + url;
  Form.SetRemoteURLHistory(twenty);
  // The same form is confirmed a second time, now with a full history. The combo box itself has to
  // stay at twenty items, with host20 gone and host19 last.
  Form.SetRemoteURL("https://other");
  Form.btnOK->click();
  EXPECT_EQ(Form.cbxRemoteServer->count(), 20);
  EXPECT_EQ(Form.cbxRemoteServer->itemText(0).toStdString(), "https://other");
  EXPECT_EQ(Form.cbxRemoteServer->itemText(19).toStdString(), "http://host19");
}

TEST_F(CompilerSettingsForm, ThePathButtonsFollowTheSelection) {
  TStringList paths;
  for (const char* path : {"/models/a", "/models/b", "/models/c"}) paths.Add(path);
  Form.SetSearchPaths(paths);
  // What is allowed for three paths: no row allows nothing, the first cannot go up, the last
  // cannot go down, and the middle one can do both. Any selected row can be removed.
  const struct {
    int row;
    bool up, down, remove;
  } cases[] = {{-1, false, false, false}, {0, false, true, true}, {1, true, true, true}, {2, true, false, true}};
  for (const auto& entry : cases) {
    SCOPED_TRACE(entry.row);
    Select(entry.row);
    EXPECT_EQ(Form.actMoveUp->isEnabled(), entry.up);
    EXPECT_EQ(Form.actMoveDown->isEnabled(), entry.down);
    EXPECT_EQ(Form.actRemovePath->isEnabled(), entry.remove);
    EXPECT_EQ(Form.btnRemovePath->isEnabled(), entry.remove) << "the button follows its action";
  }

  // From a, b, c the last line moves up by one, giving a, c, b, and the selection follows it from
  // row 2 to row 1.
  Select(2);
  Form.actMoveUp->trigger();
  EXPECT_EQ(Paths(), (std::vector<std::string>{"/models/a", "/models/c", "/models/b"}));
  EXPECT_EQ(Form.lbPathList->currentRow(), 1) << "the moved line stays selected";
  // The first line moves down, so a, c, b becomes c, a, b. The selection goes along with /models/a
  // to row 1.
  Select(0);
  Form.actMoveDown->trigger();
  EXPECT_EQ(Paths(), (std::vector<std::string>{"/models/c", "/models/a", "/models/b"}));
  // Nothing is selected anew before this. The removal acts on the line that has just been moved,
  // so it is /models/a that disappears and c, b that remain.
  Form.actRemovePath->trigger();
  EXPECT_EQ(Paths(), (std::vector<std::string>{"/models/c", "/models/b"}));

  // ChooseFolder stands in for the folder dialog: it returns false for a cancelled choice, or true
  // after writing the folder through its reference. A chosen folder is added at the end of the
  // list.
  Form.ChooseFolder = [](std::string&) { return false; };
  Form.actAddPath->trigger();
  EXPECT_EQ(Paths().size(), 2u) << "a cancelled folder dialog adds nothing";
  Form.ChooseFolder = [](std::string& folder) {
    folder = "/models/new";
    return true;
  };
  Form.actAddPath->trigger();
  EXPECT_EQ(Paths(), (std::vector<std::string>{"/models/c", "/models/b", "/models/new"}));
}

class GelloIDEDialogsTest : public ::testing::Test {
 protected:
  // The application has to exist before a test makes its window. The environment is created in the
  // test bodies instead, because some tests need the framework set up before it.
  void SetUp() override {
    EnsureApplication();
    RegisterGello();
  }
  // Gives each test an empty settings folder, so an ini file saved by one cannot be found by
  // another. The environments are locals of the test bodies and are gone before the folder is.
  ScopedFolder Folder;
};

// On a 1024 by 768 screen the development environment takes its first size within the
// screen's area, every button it shows inside it.
TEST(GelloIDESmallScreen, TheWindowAndItsButtonsFitInside) {
  // A process has a single QApplication, so the screen size can be chosen only by whoever creates
  // it. This is why the test does not use the fixture above, whose SetUp would already have
  // created the application.
  if (!EnsureApplicationOnScreen(QSize(1024, 768)))
    GTEST_SKIP() << "the application was made on another screen";
  RegisterGello();
  ScopedFolder folder;
  TGELLO_IDE ide(folder.Path());
  ide.show();
  // The window is measured only once it is exposed, as layouts and the window's geometry are not
  // settled before that.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&ide));
  EXPECT_EQ(ButtonOutsideScreen(ide), "");
  ide.close();
}

TEST_F(GelloIDEDialogsTest, CompilerSettingsKeepsWhatOKConfirmsAndNothingOnCancel) {
  TGELLO_IDE ide(Folder.Path());
  ide.Settings().SetRemoteURL("http://before");
  ide.Settings().SetModified(false);
  // Holding this reference keeps the old executor alive. A new one can therefore not be given the
  // same address, and the pointer comparisons below really tell the two apart.
  const TRef<IGelloParserRemote> before = ide.RemoteGello();

  // Armed before the command runs, as actSettingsExecute returns only after the dialog has closed.
  // A failing ASSERT_TRUE in here leaves the lambda, not the test.
  AnswerNextModal([](QWidget& dialog) {
    auto* form = dynamic_cast<TFCompilerSettings*>(&dialog);
    ASSERT_TRUE(form);
    form->SetRemoteURL("http://cancelled");
    form->btnCancel->click();
  });
  ide.actSettingsExecute();
  // Cancelling must leave three things alone: the URL, the executor made for it, and the disk,
  // where no ini file may appear.
  EXPECT_EQ(ide.Settings().RemoteURL(), "http://before");
  EXPECT_EQ(ide.RemoteGello().get(), before.get());
  EXPECT_FALSE(FileExists(Folder.File(kTindleIniFileName)));

  AnswerNextModal([](QWidget& dialog) {
    auto* form = dynamic_cast<TFCompilerSettings*>(&dialog);
    ASSERT_TRUE(form);
    EXPECT_EQ(form->windowTitle().toStdString(), kCompilerSettingsCaption);
    // The environment creates this form itself, so the folder hook can be replaced only here,
    // while the dialog is running.
    form->ChooseFolder = [](std::string& folder) {
      folder = "/models/added";
      return true;
    };
    form->actAddPath->trigger();
    form->SetRemoteURL("http://after");
    form->btnOK->click();
  });
  ide.actSettingsExecute();
  TStringList& paths = ide.Settings().SearchPath();
  // Guards the index below, which would be -1 for an empty list. The added folder is looked for at
  // the end, so paths that were there before do not matter.
  ASSERT_GE(paths.Count(), 1);
  EXPECT_EQ(paths[paths.Count() - 1], "/models/added");
  EXPECT_EQ(ide.Settings().RemoteURL(), "http://after");
  EXPECT_EQ(ide.Settings().RemoteURLHistory(), "http://after");
  EXPECT_NE(ide.RemoteGello().get(), before.get()) << "a new executor for the new URL";
  EXPECT_TRUE(FileExists(Folder.File(kTindleIniFileName))) << "the settings are saved at once";
}

// A configuration editor that counts its openings.
class TRecordingEditConfig : public TebInterfacedObject, public virtual IEditConfig {
 public:
  // The editor is created by the registrar from its class name and the test never holds the
  // instance, so the count has to be static. It is returned by reference so that a test can set it
  // back to zero.
  static int& Edits() {
    static int edits = 0;
    return edits;
  }
  bool Edit() override {
    ++Edits();
    return true;
  }
  void AddEditor(const std::string&, const std::string&, const TRef<IInterface>&) override {}
  bool EditSpecific(const std::string&) override { return false; }
  bool EditTabbed(std::optional<TPosition>) override { return false; }
};

TEST_F(GelloIDEDialogsTest, ServerConfigurationOpensTheFrameworksEditorOrSaysWhyNot) {
  // Shared by both blocks and never cleared: the first adds one message, and the second must leave
  // the count at one.
  std::vector<std::string> errors;
  {
    // Declared before the environment, so that it is destroyed after it and is there for the
    // window's whole life.
    TUiFramework framework;
    TGELLO_IDE ide(Folder.Path());
    ide.Prompts().ShowError = [&](const std::string& message) { errors.push_back(message); };
    ide.Action("actServerConfig")->trigger();
    EXPECT_EQ(errors.size(), 1u) << "no editor is installed: the error box, no crash";
  }
  TRecordingEditConfig::Edits() = 0;
  // The class is made known under its name first, because the framework's callback below refers to
  // it by that name alone.
  RegisterCreatableObject<TRecordingEditConfig>("TRecordingEditConfig");
  {
    TUiFramework framework(
        [] { Registrar().RegisterObject("IEditConfig", "TRecordingEditConfig", "ANY", TBaseClass::bcebObject); });
    TGELLO_IDE ide(Folder.Path());
    ide.Prompts().ShowError = [&](const std::string& message) { errors.push_back(message); };
    ide.Action("actServerConfig")->trigger();
    EXPECT_EQ(TRecordingEditConfig::Edits(), 1);
    EXPECT_EQ(errors.size(), 1u);
  }
  // The registrations are global and outlive this test. They are withdrawn in reverse order, once
  // the framework and the environment are gone, or later tests in the same process would find this
  // editor installed.
  Registrar().UnRegisterObject("IEditConfig", "TRecordingEditConfig", "ANY", TBaseClass::bcebObject);
  UnregisterCreatableClass("TRecordingEditConfig");
}

TEST_F(GelloIDEDialogsTest, TheCommandsAreInTheMenus) {
  TGELLO_IDE ide(Folder.Path());
  // The ampersands are part of the expected text: Qt takes the letter after one as the keyboard
  // mnemonic.
  const struct {
    const char* name;
    const char* caption;
  } commands[] = {{"actSettings", "Compiler &Settings"},
                  {"actLoadGelloFromDSR", "Load Gello From DSR"},
                  {"actServerConfig", "Server Configuration"},
                  {"actAbout", "A&bout"}};
  for (const auto& command : commands) {
    SCOPED_TRACE(command.name);
    QAction* action = ide.Action(command.name);
    ASSERT_TRUE(action);
    EXPECT_EQ(action->text().toStdString(), command.caption);
    EXPECT_TRUE(action->isVisible());
    // An action that exists but was never added to a menu or another widget has no associated
    // objects, so its name and caption alone would not show that a user can reach it.
    EXPECT_FALSE(action->associatedObjects().isEmpty());
  }
}

class LoadGelloFromDSRTest : public TGelloRepositoryTest {
 protected:
  // The replies of a dialog in which a row is chosen: the types, the index, the contents (the
  // second row's text is `chosenText`), the index again.
  void QueueChoice(const std::string& chosenText) {
    // Within a reply, \r ends a row and | separates its fields. The text put into the third reply
    // should therefore contain neither, which holds for both callers.
    Main->QueueReply(DSReply("RDT|GELLOLIB\rRDT|QAP_GELLO\r"));
    Main->QueueReply(GelloRepositoryIndexReply());
    Main->QueueReply(DSReply("RDT|QAP_GELLO|" + chosenText + "|32\rRDT|QAP_GELLO|1|31\r"));
    Main->QueueReply(GelloRepositoryIndexReply());
  }
  // Chooses the second row of the dialog's list once the dialog runs.
  static void ChooseSecondRow() {
    // Must be called before the dialog is opened. Triggering the select action is what ends the
    // modal run, so the loader returns with the second row chosen.
    AnswerNextModal([](QWidget& dialog) {
      auto* form = dynamic_cast<TfrmLoadGelloFromDSR*>(&dialog);
      ASSERT_TRUE(form);
      QTreeWidget* list = form->fraDSGelloList1->vstGelloList;
      // With fewer rows topLevelItem(1) would be null, so the count is asserted before the row is
      // used.
      ASSERT_EQ(list->topLevelItemCount(), 2);
      list->setCurrentItem(list->topLevelItem(1));
      form->fraDSGelloList1->actSelectItem->trigger();
    });
  }
};

TEST_F(LoadGelloFromDSRTest, CancellingGivesFalseAndNoContext) {
  // Two replies are enough here: without a choice neither the contents nor the second index is
  // asked for.
  Main->QueueReply(DSReply("RDT|GELLOLIB\rRDT|QAP_GELLO\r"));
  Main->QueueReply(GelloRepositoryIndexReply());
  AnswerNextModal([](QWidget& dialog) {
    auto* form = dynamic_cast<TfrmLoadGelloFromDSR*>(&dialog);
    ASSERT_TRUE(form);
    EXPECT_EQ(form->windowTitle().toStdString(), kLoadGelloFromDSRCaption);
    EXPECT_EQ(form->fraDSGelloList1->vstGelloList->topLevelItemCount(), 2);
    form->reject();
  });
  // The variable starts with a context in it, so the null found afterwards proves that cancelling
  // clears the out parameter rather than merely leaving it alone.
  TRef<IGelloEditorContext> context = MakeRef<TGelloEditorContext>("stale", nullptr, false);
  EXPECT_FALSE(TfrmLoadGelloFromDSR::LoadGelloFromDSR(std::string(), context));
  EXPECT_FALSE(context);
}

TEST_F(LoadGelloFromDSRTest, AChosenRowGivesItsContextWhoseHandlerNoLongerReachesTheDialog) {
  QueueChoice("second text");
  ChooseSecondRow();
  TRef<IGelloEditorContext> context;
  ASSERT_TRUE(TfrmLoadGelloFromDSR::LoadGelloFromDSR("QAP_GELLO", context));
  ASSERT_TRUE(context);
  EXPECT_EQ(context->GetContextID(), "QAP_GELLO:HBA1C^^LN");
  EXPECT_EQ(context->GetGelloSource()->Text(), "second text\r\n");
  // The four requests match the four queued replies: types, index, contents and the index again.
  EXPECT_EQ(Main->Requests().size(), 4u) << "the list is fetched once more after the choice";
  // The context outlives the dialog. A handler still bound to the dialog would be called on a
  // destroyed object at the next modification.
  EXPECT_FALSE(context->GetOnGelloModified()) << "the dialog's handler went with the dialog";
  const std::size_t asked = Main->Requests().size();
  // EXPECT_FALSE lets the test go on, so a handler that was still set would be called here, and a
  // list fetched by it would show as one more request.
  if (TGelloContextEvent handler = context->GetOnGelloModified()) handler(nullptr);
  EXPECT_EQ(Main->Requests().size(), asked);
  context->CloseGello();
}

TEST_F(LoadGelloFromDSRTest, TheCommandOpensTheChosenTextOnAPageOfItsOwn) {
  ScopedFolder folder;
  TGELLO_IDE ide(folder.Path());
  QueueChoice("2 + 3");
  ChooseSecondRow();
  // The load is modal: the user closing the window ends it.
  QTimer closer;
  // The timer has to run before the command is triggered, since the trigger blocks. It repeats,
  // and hides the window at the first tick that finds it visible, however long the load takes to
  // show it.
  closer.setInterval(10);
  QObject::connect(&closer, &QTimer::timeout, &ide, [&ide] {
    if (ide.isVisible()) ide.hide();
  });
  closer.start();
  ide.Action("actLoadGelloFromDSR")->trigger();
  EXPECT_FALSE(ide.isVisible());
  ASSERT_TRUE(ide.CurrentMemo());
  EXPECT_EQ(ide.CurrentMemo()->EmbeddedID(), "QAP_GELLO:HBA1C^^LN");
  // Trimmed because a loaded text may end in a line break, as the previous test shows for "second
  // text".
  EXPECT_EQ(ide.CurrentMemo()->Memo()->toPlainText().trimmed().toStdString(), "2 + 3");
  ide.CurrentMemo()->EditorContext()->CloseGello();
}

TEST(AboutTindle, CaptionLinesAndTheAddressesItOpens) {
  EnsureApplication();
  EXPECT_EQ(AboutTindleCaption("", "Tindle"), "About[Tindle]");
  // A build description replaces the caption as a whole, application title included.
  EXPECT_EQ(AboutTindleCaption("Release build 7", "Tindle"), "Release build 7");

  // The scheme decides, whatever its case: web and mail addresses open, while local files, bare
  // paths and scripts do not.
  const struct {
    const char* address;
    bool opens;
  } addresses[] = {{"https://support.example/", true}, {"HTTP://support.example/", true},
                   {"mailto:help@support.example", true}, {"file:///etc/passwd", false},
                   {"/usr/bin/xterm", false},            {"javascript:alert(1)", false}, {"", false}};
  for (const auto& entry : addresses) EXPECT_EQ(AboutTindleOpensAddress(entry.address), entry.opens) << entry.address;
  EXPECT_EQ(AboutTindleMailLink("help@support.example"), "mailto:help@support.example");
  // An address that already has the scheme does not get it twice.
  EXPECT_EQ(AboutTindleMailLink("mailto:help@support.example"), "mailto:help@support.example");

  {
    TfrmAboutTindle empty(TAboutTindleContacts{});
    EXPECT_EQ(empty.lblApplicationDescription->text().toStdString(), kAboutTindleDescription);
    // The caption depends on the test program's own version data, so the fallback with the title
    // in brackets can be expected only where there is no build description.
    if (TModuleVersion(ExecutablePath()).BuildDescription().empty()) {
      EXPECT_EQ(empty.windowTitle().toStdString(), "About[" + ApplicationTitle() + "]");
    }
    // isVisibleTo tells whether a widget would appear if the box were shown. The box never is, so
    // isVisible would be false for the remote assistance link as well.
    EXPECT_FALSE(empty.linkWebsite->isVisibleTo(&empty));
    EXPECT_FALSE(empty.linkEmailSupport->isVisibleTo(&empty));
    EXPECT_FALSE(empty.lblTelephone->isVisibleTo(&empty));
    EXPECT_TRUE(empty.linkRemoteAssistance->isVisibleTo(&empty));
  }

  std::vector<std::string> opened;
  TfrmAboutTindle box(TAboutTindleContacts{"https://support.example/", "help@support.example", "1800 000 000"});
  // Records the addresses instead of handing them to the desktop, so no browser or mail program
  // starts.
  box.OpenAddress = [&](const std::string& address) { opened.push_back(address); };
  EXPECT_TRUE(box.linkWebsite->isVisibleTo(&box));
  EXPECT_EQ(box.lblTelephone->text().toStdString(), "1800 000 000");
  // The link's own target is only "#". What gets opened comes from the contacts, with the mail
  // address turned into a mailto link on the way.
  emit box.linkWebsite->linkActivated("#");
  emit box.linkEmailSupport->linkActivated("#");
  EXPECT_EQ(opened, (std::vector<std::string>{"https://support.example/", "mailto:help@support.example"}));

  opened.clear();
  TfrmAboutTindle unsafe(TAboutTindleContacts{"file:///etc/passwd", "", ""});
  unsafe.OpenAddress = [&](const std::string& address) { opened.push_back(address); };
  // The scheme is checked again when the link is clicked: a file address given as the website
  // never reaches OpenAddress.
  emit unsafe.linkWebsite->linkActivated("#");
  EXPECT_TRUE(opened.empty()) << "only web and mail links are handed on";
}

}  // namespace
}  // namespace halyard
