// The main window offscreen: pasted RTF shown locked under the banner and sent as copied until
// "Enable Editing", plain text editable, closing only hides, the tray menu in the menu bar
// without a notification area, and the status client's glyph events on the panes.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

#include "Halyard/FHalyardMain.h"
#include "Halyard/HalyardDesktopEntries.h"
#include "PKI/PKIGlobal.h"
#include "config/NetworkSecretsConfigGen.h"
#include "config/RegisterConfig.h"
#include "config/StaticServers.h"
#include "config_ui/ClientConfigFrames.h"
#include "controls_ui/HL7DateEdit.h"
#include "core/StrCase.h"
#include "core/UserMessages.h"
#include "core/ebEditConfigIntf.h"
#include "core/ebFrame.h"
#include "core/ebRegistrar.h"
#include "core/ebStatusIntf.h"
#include "dialogs_ui/providers/HL7EditXCN.h"
#include "editing/HL7EditingModel.h"
#include "editing/RegisterEditing.h"
#include "hl7/RegisterHL7.h"
#include "hl7/types/HL7DTTextConversions.h"
#include "hl7client/lookups/HL7Finders.h"
#include "hl7client/registrar/HL7Registrar.h"
#include "logging/ebStatusManager.h"
#include "parsers/DateEditParser.h"
#include "platform/InstallServices.h"
#include "platform/KeyStore.h"
#include "platform/ebWinExec.h"
#include "shell_ui/RecordingNotifications.h"
#include "support/ScopedEnv.h"
#include "support/ScopedFolder.h"
#include "support/TestHelpers.h"
#include "ui/UiTestSupport.h"
#include "ui/ebMainThreadDispatcher.h"
#include "upgrade/UAutoUpgrade.h"
#include "upgrade_ui/UpgradeManager.h"

namespace halyard {
namespace {

const char kPastedLetter[] =
    "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Dear Dr Smith,\\par {\\b Re: John Citizen}\\par}";

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override { EnsureApplication(); }
  // The window reads the PKI configuration, which keeps this test's framework alive until the
  // PKI globals are released; the next test could not start its own framework otherwise.
  void TearDown() override { ReleasePKIGlobals(); }
  TMainWindowHost Host(bool trayAvailable) {
    TMainWindowHost host;
    host.TrayAvailable = trayAvailable;
    host.ClearExtracting = [this] { ++FCleared; };
    return host;
  }
  static void CopyRTF(const std::string& rtf, const QString& text) {
    auto* data = new QMimeData;
    data->setData(QStringLiteral("text/rtf"), QByteArray::fromStdString(rtf));
    if (!text.isEmpty()) data->setText(text);
    QGuiApplication::clipboard()->setMimeData(data);
  }

  // The document's editing model reads the held configuration, which the configuration's
  // shut-down procedure drops.
  // The provider control asks the security service, which reads the registrar, what its menu
  // offers.
  // "Date of Birth" reads typed dates with the date grammar.
  TUiFramework FFramework{[] {
    RegisterDateEditParser();
    RegisterConfig();
    RegisterHL7();
    RegisterHL7Registrar();
  }};
  int FCleared = 0;
};

TEST_F(MainWindowTest, PastedRTFIsLockedAndSentAsCopiedUntilEditingIsEnabled) {
  TfrmHalyard window(Host(true));
  CopyRTF(kPastedLetter, QStringLiteral("Dear Dr Smith,\nRe: John Citizen"));
  window.Capture();
  QApplication::processEvents();
  EXPECT_TRUE(window.isVisible());
  EXPECT_TRUE(window.WPRichText1->toPlainText().contains(QStringLiteral("Re: John Citizen")));
  EXPECT_TRUE(window.WPRichText1->isReadOnly());
  EXPECT_FALSE(window.pnlBlockEditing->isHidden());
  EXPECT_EQ(window.DocumentRTF(), kPastedLetter);

  QTest::mouseClick(window.btnEnableEditing, Qt::LeftButton);
  EXPECT_FALSE(window.WPRichText1->isReadOnly());
  EXPECT_TRUE(window.pnlBlockEditing->isHidden());
  window.WPRichText1->moveCursor(QTextCursor::End);
  window.WPRichText1->insertPlainText(QStringLiteral("Kind regards"));
  EXPECT_NE(window.DocumentRTF().find("Kind regards"), std::string::npos);
}

TEST_F(MainWindowTest, PlainTextIsEditableAndRTFTheLayerRefusesShowsItsText) {
  TfrmHalyard window(Host(true));
  QGuiApplication::clipboard()->setText(QStringLiteral("Re: plain letter"));
  window.Capture();
  QApplication::processEvents();
  EXPECT_EQ(window.WPRichText1->toPlainText(), QStringLiteral("Re: plain letter"));
  EXPECT_FALSE(window.WPRichText1->isReadOnly());

  // Nesting past the reader's limit is refused: the plain text stands in, still restricted.
  std::string deep = "{\\rtf1 ";
  for (int level = 0; level < 1100; ++level) deep += "{";
  deep += "x";
  CopyRTF(deep, QStringLiteral("Re: deep letter"));
  window.Capture();
  QApplication::processEvents();
  EXPECT_EQ(window.WPRichText1->toPlainText(), QStringLiteral("Re: deep letter"));
  EXPECT_TRUE(window.WPRichText1->isReadOnly());
  EXPECT_EQ(window.DocumentRTF(), deep);
}

// A window whose send road stops at its first step and counts how often it was started.
class TSendCountingWindow : public TfrmHalyard {
 public:
  using TfrmHalyard::TfrmHalyard;
  void SetupEnvironment() override { ++Sends; }
  TRef<IComposedDocument> ComposeDocument() override { return nullptr; }
  int Sends = 0;
};

// Everything of a letter but its addressee.
void FillLetter(TfrmHalyard& window) {
  window.WPRichText1->setPlainText(QStringLiteral("Dear Dr Specialist, please see Jane."));
  window.edSurname->setText(QStringLiteral("Citizen"));
  window.edGivenname->setText(QStringLiteral("Jane"));
  window.edDOB->setText(QStringLiteral("01/01/1970"));
}

// "Date of Birth" is typed as a person writes it, key by key, and reaches the letter's patient as
// the HL7 date; what cannot be read is no date (the send's checks then name it), and clearing the
// window empties it.
TEST_F(MainWindowTest, TheDateOfBirthTakesADateAsTyped) {
  struct Case {
    const char* typed;
    std::string dob;
  };
  const Case cases[] = {{"01/01/1970", "19700101"}, {"31/12/2001", "20011231"},
                        {"1/2/1970", "19700201"},   {"", ""},
                        {"32/01/1970", ""},         {"not a date", ""}};
  RegisterEditing();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    TfrmHalyard window(Host(true));
    window.edDOB->setFocus();
    QTest::keyClicks(window.edDOB, QString::fromLatin1(c.typed));
    EXPECT_EQ(window.edDOB->HL7DateTime(), c.dob);
    TRef<IComposedDocument> document = window.ComposeDocument();
    ASSERT_TRUE(document);
    EXPECT_EQ(document->Patient()->GetDate_Of_Birth(), c.dob);
    window.ClearControls();
    EXPECT_TRUE(window.edDOB->text().isEmpty());
  }
}

// A provider the user types, chooses in the look-up or takes from the control's menu is the
// addressee and nothing more: "Send Referral" sends, never the choice itself (a prefix of a
// number typed key by key can already name another provider). Only an addressee given with the
// letter starts the automatic send, once per document.
TEST_F(MainWindowTest, OnlySendReferralSendsAProviderTheUserChose) {
  TSendCountingWindow window(Host(true));
  FillLetter(window);
  QTest::keyClicks(window.edReferTo, QStringLiteral("0412345B^Specialist^Sam"));
  QFocusEvent left(QEvent::FocusOut, Qt::TabFocusReason);
  QApplication::sendEvent(window.edReferTo, &left);
  EXPECT_TRUE(window.edReferTo->isValidXCN()) << "the typed provider is the addressee";
  EXPECT_EQ(window.Sends, 0) << "typed, field left";
  window.edReferTo->SetXCN(TextToXCN("0498765C^Other^Olga"));  // as the look-up chooses
  EXPECT_EQ(window.Sends, 0) << "chosen in the look-up";
  for (int send = 1; send <= 2; ++send) {
    window.ActionByName("ActSend")->trigger();
    EXPECT_EQ(window.Sends, send) << "Send Referral sends, every time";
  }

  TSendCountingWindow given(Host(true));
  FillLetter(given);
  given.SetReferTo("0412345B^Specialist^Sam");
  EXPECT_EQ(given.Sends, 1) << "given with the letter";
  given.SetReferTo("0498765C^Other^Olga");
  EXPECT_EQ(given.Sends, 1) << "once per document";
}

// A window whose send stops at its checks: it counts the sends, keeps the failed rules each
// showed, and, as the checks' box does when it opens, takes the keyboard from "Referral to"
// (the box's window becoming active, or a move of the focus).
class TCheckingWindow : public TfrmHalyard {
 public:
  using TfrmHalyard::TfrmHalyard;
  void SetupEnvironment() override { ++Sends; }
  bool CanProceed(const std::vector<std::string>& errors) override {
    Shown.push_back(errors);
    for (Qt::FocusReason reason : {Qt::ActiveWindowFocusReason, Qt::TabFocusReason}) {
      QFocusEvent left(QEvent::FocusOut, reason);
      QApplication::sendEvent(edReferTo, &left);
    }
    return false;
  }
  int Sends = 0;
  std::vector<std::vector<std::string>> Shown;
};

// With the cursor still in "Referral to", one click on "Send Referral" is one send: the typed
// provider is the addressee of that send (no "No one to send to!"), and the focus its box takes
// starts no automatic send beside it, now or once the first has ended.
TEST_F(MainWindowTest, OneClickWithTheCursorInReferralToIsOneSend) {
  RegisterEditing();
  TCheckingWindow window(Host(true));
  FillLetter(window);
  window.show();
  window.activateWindow();
  window.edReferTo->setFocus();
  QTest::keyClicks(window.edReferTo, QStringLiteral("0412345B^Specialist^Sam"));
  window.ActionByName("ActSend")->trigger();
  EXPECT_EQ(window.Sends, 1);
  ASSERT_EQ(window.Shown.size(), 1u);
  EXPECT_TRUE(window.Shown[0].empty()) << window.Shown[0].front();
  EXPECT_TRUE(window.edReferTo->isValidXCN());
  QFocusEvent left(QEvent::FocusOut, Qt::TabFocusReason);
  QApplication::sendEvent(window.edReferTo, &left);
  EXPECT_EQ(window.Sends, 1) << "the document was sent by hand: no automatic send follows";

  // Focus that goes from the field to the send action's own button is that send.
  TCheckingWindow second(Host(true));
  FillLetter(second);
  second.show();
  second.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&second));
  second.edReferTo->setFocus();
  QTest::keyClicks(second.edReferTo, QStringLiteral("0412345B^Specialist^Sam"));
  QWidget* sendButton = nullptr;
  for (QToolBar* bar : second.findChildren<QToolBar*>())
    if (QWidget* widget = bar->widgetForAction(second.ActionByName("ActSend"))) sendButton = widget;
  ASSERT_NE(sendButton, nullptr);
  sendButton->setFocus(Qt::MouseFocusReason);
  QFocusEvent toButton(QEvent::FocusOut, Qt::MouseFocusReason);
  QApplication::sendEvent(second.edReferTo, &toButton);
  EXPECT_EQ(second.Sends, 0) << "leaving for the send button starts no send of its own";
  second.ActionByName("ActSend")->trigger();
  EXPECT_EQ(second.Sends, 1);
}

// A provider number typed alone into "Referral to" is asked of the staff server when the field
// is left and becomes that provider, as the look-up would give it; a number the server does not
// know is said by number and stays as typed, and its send is refused with the same words.
// Names, providers in HL7 form and blank text are never asked for.
TEST_F(MainWindowTest, AProviderNumberTypedIsLookedUp) {
  RegisterEditing();
  const struct {
    const char* Name;
    const char* Typed;
    const char* Asked;    // "" when nothing is asked
    const char* Family;   // the addressee's family name; "" when there is none
    const char* Said;     // the message box; "" when none
  } cases[] = {
      {"a known number", "0412345B", "0412345B", "Specialist", ""},
      {"a known number with blanks around it", "  0412345B ", "0412345B", "Specialist", ""},
      {"a known number in lower case", "0412345b", "0412345b", "Specialist", ""},
      {"an unknown number", "0400000X", "0400000X", "", "No provider with number 0400000X"},
      {"a name is search text", "Specialist", "", "", ""},
      {"a name and a number", "Sam 0412345B", "", "", ""},
      {"a provider in HL7 form", "0498765C^Other^Olga", "", "Other", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    std::vector<std::string> asked;
    TMainWindowHost host = Host(true);
    host.ProviderByNumber = [&](const std::string& number) -> TRef<IHL7XCN> {
      asked.push_back(number);
      if (UpperCase(number) != "0412345B") return nullptr;
      return TextToXCN("0412345B^Specialist^Sam^^^Dr");
    };
    TSendCountingWindow window(std::move(host));
    FillLetter(window);
    TMessageBoxCapture boxes;
    QTest::keyClicks(window.edReferTo, QString::fromLatin1(c.Typed));
    EXPECT_TRUE(asked.empty()) << "nothing asked while typing";
    QFocusEvent left(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(window.edReferTo, &left);
    EXPECT_EQ(asked, *c.Asked ? std::vector<std::string>{c.Asked} : std::vector<std::string>{});
    EXPECT_EQ(window.edReferTo->isValidXCN(), *c.Family != '\0');
    if (*c.Family) {
      EXPECT_EQ(window.edReferTo->XCN()->GetFamilyName(), c.Family);
    } else {
      EXPECT_EQ(window.edReferTo->toPlainText(), QString::fromLatin1(c.Typed)) << "kept as typed";
    }
    ASSERT_EQ(boxes.Shown().size(), *c.Said ? 1u : 0u);
    if (*c.Said) { EXPECT_EQ(boxes.Shown()[0].second, c.Said); }
    EXPECT_EQ(window.Sends, 0) << "leaving the field sends nothing";
  }

  // The send of an unknown number: its checks name it, and no box of the field's beside them.
  TMainWindowHost host = Host(true);
  host.ProviderByNumber = [](const std::string&) -> TRef<IHL7XCN> { return nullptr; };
  TCheckingWindow window(std::move(host));
  FillLetter(window);
  TMessageBoxCapture boxes;
  QTest::keyClicks(window.edReferTo, QStringLiteral("0400000X"));
  window.ActionByName("ActSend")->trigger();
  ASSERT_EQ(window.Shown.size(), 1u);
  EXPECT_EQ(window.Shown[0], std::vector<std::string>{"No provider with number 0400000X"});
  EXPECT_TRUE(boxes.Shown().empty());
}

// The keyboard reaches the tool bar: Shift+Tab from the surname goes back along "Logout", "Exit"
// and "Send Referral" (the bar above the fields), and Tab from "Send Referral" comes round to the
// surname again through the bar.
TEST_F(MainWindowTest, TheTabChainReachesTheToolBar) {
  TfrmHalyard window(Host(true));
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  window.edSurname->setFocus();
  const auto actionOfFocus = [] {
    const auto* button = qobject_cast<const QToolButton*>(QApplication::focusWidget());
    return button && button->defaultAction() ? button->defaultAction()->text().toStdString()
                                              : std::string();
  };
  // A disabled button (Logout before a log-in) is passed over, as every disabled control is.
  std::vector<std::string> expected;
  for (const char* name : {"actLogout", "actExit", "ActSend"})
    if (window.ActionByName(name)->isEnabled())
      expected.push_back(window.ActionByName(name)->text().toStdString());
  ASSERT_FALSE(expected.empty());
  std::vector<std::string> back;
  for (std::size_t step = 0; step < expected.size(); ++step) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    back.push_back(actionOfFocus());
  }
  EXPECT_EQ(back, expected);
  for (std::size_t step = 0; step < expected.size(); ++step)
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(window.edSurname));
}

// The editor's calls, in order.
class TRecordingEditConfig : public TebInterfacedObject, public virtual IEditConfig {
 public:
  std::vector<std::string> Calls;
  bool Edit() override {
    Calls.push_back("Edit");
    return true;
  }
  bool EditAt(const std::string& configClassName) override {
    Calls.push_back("EditAt " + configClassName);
    return true;
  }
  void AddEditor(const std::string&, const std::string&, const TRef<IInterface>&) override {}
  bool EditSpecific(const std::string& configClassName) override {
    Calls.push_back("EditSpecific " + configClassName);
    return true;
  }
  bool EditTabbed(std::optional<TPosition>) override { return false; }
};

// An upgrade client that counts the checks it is asked for and answers nothing.
class TCountingUpgradeClient : public TebInterfacedObject, public virtual IAutoUpgradeClient {
 public:
  std::string LocalUpgradeTarget() override { return {}; }
  void DownloadAsynch() override {}
  std::string LocalUpgradeTempFile() override { return {}; }
  TUpgradeNotify OnDownloadComplete() override { return nullptr; }
  THL7MessageType UseServerType() override { return ServerType; }
  void InitiateChangeoverAndTerminateApplication() override {}
  bool IsNewVersionAvailable() override { return false; }
  void SetLocalUpgradeTarget(const std::string&) override {}
  void SetLocalUpgradeTempFile(const std::string&) override {}
  void SetOnDownloadComplete(TUpgradeNotify) override {}
  void SetUseServerType(THL7MessageType value) override { ServerType = value; }
  void StartBackgroundVersionCheck() override { ++Checks; }
  std::string LastCheckFailure() override { return {}; }
  void SetLastCheckFailure(const std::string&) override {}
  int Checks = 0;
  THL7MessageType ServerType = THL7MessageType::mtORU_R;
};

// The menu items that once ended in "not served yet": the editor, one page, the upgrade check
// and the file manager's verb; and the notification of a start with no server to find.
TEST_F(MainWindowTest, TheMenuItemsReachWhatTheyName) {
  ScopedFolder folder("menu-items");
  ScopedEnv data("XDG_DATA_HOME", folder.Path());
  SetKeyStoreFiles(folder.File("user-registry"), folder.File("machine-registry"));
  auto editor = MakeRef<TRecordingEditConfig>();
  IInterface* editorObject = static_cast<IInterface*>(editor.get());
  RegisterCreatableClass("TRecordingEditConfig", [editorObject] { return TRef<IInterface>(editorObject); });
  Registrar().RegisterObject("IEditConfig", "TRecordingEditConfig", "ANY", TBaseClass::bcebObject);
  auto notifications = MakeRef<TRecordingNotifications>();
  std::vector<std::string> boxes;
  SetMessageBoxPresenter([&](TMsgDlgType, const std::string& text) { boxes.push_back(text); });
  TMainWindowHost host = Host(true);
  int edited = 0;
  host.ConfigurationEdited = [&] { ++edited; };
  host.Notifications = [&] { return TRef<INotificationManager>(notifications); };
  {
    TfrmHalyard window(host);
    window.ActionByName("actEditConfig")->trigger();
    window.ActionByName("actIgnoreProviders")->trigger();
    EXPECT_EQ(editor->Calls,
              (std::vector<std::string>{"EditAt TfraMessagingServers",
                                        "EditSpecific TIgnoreProviderIDs"}))
      << "\"Edit Configuration\" opens at \"Messaging Servers\"";
    EXPECT_EQ(edited, 1) << "the search string is taken again after the editor";

    // "Check for Upgrade" asks the upgrade manager for a check now, on the messaging server, and
    // is not offered again while that check runs.
    InstallQtMainThreadDispatcher();
    RegisterStatusManagerClasses();
    auto client = MakeRef<TCountingUpgradeClient>();
    window.UpgradeManager().SetClientFactory(
        [&](const std::string&) { return TRef<IAutoUpgradeClient>(client); });
    window.ActionByName("actCheckUpgrade")->trigger();
    EXPECT_EQ(client->Checks, 1);
    EXPECT_EQ(client->ServerType, THL7MessageType::mtORU_W);
    EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? std::string() : boxes.front());
    window.RefreshActions();
    EXPECT_FALSE(window.ActionByName("actCheckUpgrade")->isEnabled());
    window.ActionByName("actCheckUpgrade")->trigger();
    EXPECT_EQ(client->Checks, 1);
    window.UpgradeManager().SetActive(false);

    boxes.clear();
    window.RefreshActions();
    EXPECT_EQ(window.ActionByName("actExplorerContextMenu")->text(),
              QString::fromLatin1(kAddFileManagerVerbCaption));
    window.ActionByName("actExplorerContextMenu")->trigger();
    EXPECT_TRUE(ExplorerContextMenuInstalled());
    window.RefreshActions();
    EXPECT_EQ(window.ActionByName("actExplorerContextMenu")->text(),
              QString::fromLatin1(kRemoveFileManagerVerbCaption));
    window.ActionByName("actExplorerContextMenu")->trigger();
    EXPECT_FALSE(ExplorerContextMenuInstalled());

    editor->Calls.clear();
    window.NotifyWhenNoServerConfigured();
    ASSERT_EQ(notifications->Shown,
              std::vector<std::string>{std::string(kNoMessagingServerNotification) + ": " +
                                       kNoMessagingServerText});
    notifications->Click();
    EXPECT_EQ(editor->Calls, std::vector<std::string>{"EditSpecific TfraMessagingServers"});
    WriteStaticServers(krCurrentUser, {{"Main", "127.0.0.1", 5610, "HTTP"}});
    window.NotifyWhenNoServerConfigured();
    EXPECT_EQ(notifications->Shown.size(), 1u) << "a configured server: no notification";
  }
  SetMessageBoxPresenter(nullptr);
  SetKeyStoreFiles("", "");
}

TEST_F(MainWindowTest, ClosingHidesAndClearsTheTrayFormsExtracting) {
  TfrmHalyard window(Host(true));
  window.ShowWindow(false);
  EXPECT_FALSE(window.close());
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(FCleared, 1);
}

TEST_F(MainWindowTest, WithoutATrayHostTheTrayMenuJoinsTheMenuBar) {
  struct Case {
    bool trayAvailable;
    int menus;
  };
  for (const Case& c : {Case{true, 1}, Case{false, 2}}) {
    SCOPED_TRACE(c.trayAvailable);
    TfrmHalyard window(Host(c.trayAvailable));
    EXPECT_EQ(window.menuBar()->actions().size(), c.menus);
    EXPECT_EQ(window.menuBar()->actions().first()->text(), QStringLiteral("&Utility"));
  }
}

TEST_F(MainWindowTest, GlyphEventForTheBackgroundPaneChangesItsCaption) {
  RegisterStatusManagerClasses();
  TfrmHalyard window(Host(true));
  Framework()->StatusManager()->SetStatusGylph("Update Data Repository", 2, 5);
  EXPECT_TRUE(QTest::qWaitFor([&] {
    return window.RzGlyphStatus->text().contains(QStringLiteral("Update Data Repository"));
  }, 2000));
  EXPECT_FALSE(window.Presenter().Animating());
}

// A send refused with a server's words: the status line shows them as typed (tags and all) and
// reads no picture they name; a pane's caption framed by the window's own disc is escaped.
TEST_F(MainWindowTest, TheStatusLineShowsAServersTextAsText) {
  RegisterStatusManagerClasses();
  TfrmHalyard window(Host(true));
  window.show();
  const std::string refused =
      "Message not sent: <b>Licence expired</b> refused <img src=\"/dev/zero\">";
  Framework()->StatusManager()->SetStatusText(refused, 1);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return window.OtherStatusPane->text() == QString::fromStdString(refused); }, 2000));
  EXPECT_EQ(window.OtherStatusPane->textFormat(), Qt::PlainText);
  EXPECT_FALSE(window.grab().isNull());

  Framework()->StatusManager()->SetStatusGylph("<b>x</b>", 2, 5);
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return window.RzGlyphStatus->text().contains(QStringLiteral("&lt;b&gt;x&lt;/b&gt;")); },
      2000));
}

// The status line tells the last message's outcome until another message starts: a blank one
// and one from the clipboard start with it empty (the PDF message's road is its own test).
TEST_F(MainWindowTest, TheStatusLineClearsForANewMessage) {
  RegisterStatusManagerClasses();
  TfrmHalyard window(Host(true));
  window.show();
  const QString sent = QStringLiteral("Message sent successfully");
  for (const char* start : {"blank", "clipboard"}) {
    SCOPED_TRACE(start);
    Framework()->StatusManager()->SetStatusText(sent.toStdString(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.OtherStatusPane->text() == sent; }, 2000));
    if (std::string(start) == "blank") {
      window.ActionByName("actNewMessage")->trigger();
    } else {
      QGuiApplication::clipboard()->setText(QStringLiteral("Re: Jane Citizen"));
      window.StartMessageFromClipboard();
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.OtherStatusPane->text().isEmpty(); }, 2000))
        << window.OtherStatusPane->text().toStdString();
  }
}

// The caption names the logged-in provider after events of other kinds (an upgrade check's
// outcome, the monitor's traffic): only the security level's event changes it.
TEST_F(MainWindowTest, TheCaptionKeepsTheUserThroughOtherStatusEvents) {
  RegisterStatusManagerClasses();
  TfrmHalyard window(Host(true));
  const QString caption = QStringLiteral("Halyard - Quandrel Referral Client  - BAYVIEW as Dr A");
  window.CaptionChanged(caption.toStdString());
  for (int type : {4, 43}) Framework()->StatusManager()->TriggerStatusEvent(type, "x", 2, nullptr);
  Framework()->StatusManager()->SetStatusGylph("Update Data Repository", 2, 5);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return window.RzGlyphStatus->text().contains(QStringLiteral("Update Data Repository"));
      },
      2000));
  EXPECT_EQ(window.windowTitle(), caption);
}

// Hands each event `watched` receives while this lives to `seen`.
class TEventWatch : public QObject {
 public:
  TEventWatch(QObject& watched, std::function<void(QEvent&)> seen)
      : FWatched(watched), FSeen(std::move(seen)) {
    FWatched.installEventFilter(this);
  }
  ~TEventWatch() override { FWatched.removeEventFilter(this); }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == &FWatched) FSeen(*event);
    return false;
  }

 private:
  QObject& FWatched;
  std::function<void(QEvent&)> FSeen;
};

// A send's outcome brings the window back where it was, whether it was shown on top (a letter
// from the hot key) or not, and after it was hidden meanwhile. A letter handed in while the window
// is shown keeps it on top as it is, and a send's outcome takes that off the same way: the same
// native window, never hidden (a native window made anew hides the window first), so that keys
// typed into it meanwhile reach it.
TEST_F(MainWindowTest, TheWindowComesBackWhereItWas) {
  TfrmHalyard window(Host(true));
  window.ShowWindow(false);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  window.move(300, 240);
  QTest::qWait(50);
  const QPoint where = window.pos();
  {
    int hidden = 0;
    const TEventWatch hides(window, [&](QEvent& event) {
      if (event.type() == QEvent::Hide) ++hidden;
    });
    const WId native = window.windowHandle()->winId();
    for (bool onTop : {true, false}) {
      SCOPED_TRACE(onTop);
      window.ShowWindow(onTop);
      EXPECT_TRUE(window.isVisible());
      EXPECT_EQ(hidden, 0) << "never hidden";
      EXPECT_EQ(window.windowHandle()->winId(), native) << "the same native window";
      EXPECT_EQ(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint), onTop);
      EXPECT_EQ(window.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint), onTop)
          << "the platform window carries the hint";
      EXPECT_EQ(window.pos(), where);
    }
  }
  for (bool onTop : {true, false, true}) {
    SCOPED_TRACE(onTop);
    window.hide();
    window.ShowWindow(onTop);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(window.pos(), where);
    EXPECT_EQ(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint), onTop);
  }
  window.ShowWindowForOutcome();
  EXPECT_EQ(window.pos(), where);
}

// The delivery report goes to the desktop's opener; one that cannot start, or finds no browser
// (it ends with a failure), is said in a box that shows the address to open by hand.
TEST_F(MainWindowTest, TheDeliveryReportWithoutABrowserSaysSoAndShowsTheAddress) {
  TfrmHalyard window(Host(true));
  const std::string address = "http://127.0.0.1:5610/hl7/admin?METHOD=STATS";
  struct Case {
    const char* name;
    std::vector<std::string> opener;
    bool said;
  };
  const Case cases[] = {{"a browser opens it", {"true"}, false},
                        {"no browser set up", {"false"}, true},
                        {"no opener installed", {"/nonexistent/halyard-opener"}, true}};
  const TShellCommands kept = ShellCommands();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TShellCommands commands;
    commands.Opener = c.opener;
    SetShellCommands(commands);
    std::string shown;
    AnswerNextModal([&](QWidget& dialog) {
      if (auto* box = qobject_cast<QMessageBox*>(&dialog)) shown = box->text().toStdString();
      dialog.close();
    });
    window.OpenDeliveryReport(address);
    QTest::qWait(c.said ? 0 : 500);
    if (c.said) {
      EXPECT_TRUE(QTest::qWaitFor([&] { return !shown.empty(); }, 5000));
    }
    EXPECT_EQ(!shown.empty(), c.said) << shown;
    if (c.said) {
      EXPECT_NE(shown.find(address), std::string::npos) << shown;
    }
    if (c.said) {
      EXPECT_NE(shown.find("No web browser is set up"), std::string::npos) << shown;
    }
  }
  SetShellCommands(kept);
}

TEST_F(MainWindowTest, BackgroundWorkKeepsTheEventLoopAnsweringAndRaisesItsFailure) {
  TfrmHalyard window(Host(true));
  QElapsedTimer clock;
  qint64 last = 0;
  qint64 longestGap = 0;
  int ticks = 0;
  QTimer probe;
  probe.setInterval(5);
  QObject::connect(&probe, &QTimer::timeout, [&] {
    const qint64 now = clock.elapsed();
    longestGap = std::max(longestGap, now - last);
    last = now;
    ++ticks;
  });
  clock.start();
  probe.start();
  std::thread::id workThread;
  window.RunInBackground([&] {
    workThread = std::this_thread::get_id();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  });
  probe.stop();
  longestGap = std::max(longestGap, clock.elapsed() - last);
  EXPECT_NE(workThread, std::this_thread::get_id());
  EXPECT_GT(ticks, 10);
  // Work run on the main thread would hold the loop for the whole 300 ms; a loaded machine may
  // delay single timer ticks, so the bound leaves room for that.
  EXPECT_LT(longestGap, 200);

  ExpectRaises<Exception>([&] { window.RunInBackground([] { throw Exception("no server"); }); },
                          "no server");
}

TEST_F(MainWindowTest, TheDocumentsPatientFinderFollowsTheServerAndLogout) {
  RegisterHL7();
  RegisterHL7Registrar();
  RegisterEditing();
  TfrmHalyard window(Host(true));
  EXPECT_EQ(window.HL7Model(), nullptr);
  window.ComposeDocument();
  ASSERT_NE(window.HL7Model(), nullptr);
  EXPECT_FALSE(window.HL7Model()->HL7PatientFinder().Enabled()) << "no server chosen yet";
  window.ServerConnected(nullptr);
  EXPECT_TRUE(window.HL7Model()->HL7PatientFinder().Enabled());
  window.ClearControls();
  window.ComposeDocument();
  EXPECT_TRUE(window.HL7Model()->HL7PatientFinder().Enabled()) << "a new document keeps it";
  window.ActionByName("actLogout")->setEnabled(true);
  window.ActionByName("actLogout")->trigger();
  QApplication::processEvents();
  EXPECT_FALSE(window.HL7Model()->HL7PatientFinder().Enabled());
  window.ClearControls();
  window.ComposeDocument();
  EXPECT_FALSE(window.HL7Model()->HL7PatientFinder().Enabled());
  SetComposedDocumentFactory(nullptr);
}

TEST_F(MainWindowTest, WithoutATokenThePasswordPaneShowsItsErrorAndTheTokenActionsAreOff) {
  TfrmHalyard window(Host(true));
  window.RefreshActions();
  for (const char* action : {"actSTFEdit", "actSTFAdd", "actPassword"}) {
    SCOPED_TRACE(action);
    EXPECT_FALSE(window.ActionByName(action)->isEnabled());
  }
  TMessageBoxCapture boxes;
  QTest::mouseDClick(window.GlSecurity, Qt::LeftButton);
  ASSERT_EQ(boxes.Shown().size(), 1u);
  EXPECT_EQ(boxes.Shown()[0].first, TMsgDlgType::mtError);
  EXPECT_EQ(boxes.Shown()[0].second,
            "Unable to locate a PKI token to change the password on. Please insert your "
            "smartcard or token and try again.");
}

}  // namespace
}  // namespace halyard
