// The client's pages offscreen over in-memory stores: the registration order and captions, the
// load-edit-save pattern every page follows, and each page's own rules and refusals.
#include "config_ui/ClientConfigFrames.h"

#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>

#include "ConfigTestPages.h"
#include "FakeDataRepository.h"
#include "PKI_ui/PKIConfigFrames.h"
#include "collections/HDValue.h"
#include "config/ConfigObjects.h"
#include "config/DataRepositoryConfig.h"
#include "config/EditingModelConfig.h"
#include "config/GeneralConfig.h"
#include "config/HL7Identity.h"
#include "config/OrderConfig.h"
#include "config_ui/fraClientLogging.h"
#include "config_ui/fraDataRepository.h"
#include "config_ui/fraHalyardCapture.h"
#include "config_ui/fraHalyardPIDIdentifyFacilityHD.h"
#include "config_ui/fraHttpClientConfig.h"
#include "config_ui/fraIgnoreProviderIDs.h"
#include "config_ui/fraMessagingServers.h"
#include "config/NetworkSecretsConfigGen.h"
#include "platform/KeyStore.h"
#include "platform/MachineSecretKey.h"
#include "support/ScopedFolder.h"
#include <QTableWidget>
#include "config_ui/fraOrderConfigClient.h"
#include "config_ui/fraRecipientConfig.h"
#include "config_ui/fraSnomedConfig.h"
#include "core/DateUtils.h"
#include "core/StringList.h"
#include "hl7/HL7RegistrarFake.h"
#include "hl7/types/HL7Contrns.h"
#include <QTest>
#include "support/LinesLog.h"
#include "support/TestHelpers.h"
#include "ui/ClientErrDlg.h"
#include "ui/ClientErrHnd.h"

namespace halyard {
namespace {

// Opens the client's configuration pages offscreen, drives their widgets, saves, and compares the
// raw stored keys with what was expected. The fixture fills the pages' static hooks with
// recorders, Open creates a loaded page by its class name, and Controller tracks which pages are
// edited. Most tests then follow one path: store, open, edit, Save, read back with Stored. The
// hooks are static and outlast a test, so the destructor has to clear them. The data repository
// tests extend the fixture with a fake repository and scripted answers to the input and
// confirmation boxes.
class ClientPagesTest : public ::testing::Test, public TConfigEditorFixture {
 protected:
  ClientPagesTest() {
    // The messaging servers page reads the user's and the machine's key stores.
    SetKeyStoreFiles(FKeys.File("user-registry"), FKeys.File("machine-registry"));
    Global->FileName = FKeys.File("Halyard.db3");
    // The mail sender's default address is made from the practice's identity.
    RunningTestFramework().FHL7Registrar = MakeRef<TFakeHL7Registrar>();
    // Pages are created by class name, so their classes must be registered before the first Open.
    RegisterPKIConfigFrames();
    RegisterClientFrameClasses();
    // Exactly two names are offered. The proxy certificate test counts the combo's items against
    // this list, so adding a name here changes its result.
    TfraHttpClient::ListCertificateNames = [](TStringList& names) {
      names.Add("Dr Jo Example");
      names.Add("Practice Signing Key");
    };
    // Records the key together with the value stored at that moment. An entry such as "Ctrl+F8
    // stored as Ctrl+F8" thus proves that the page saved the key before it had it registered.
    TfrHalyardCapture::RegisterHotKey = [this](const std::string& key) {
      Registered.push_back(key + " stored as " + Stored("CAPTURE SETTINGS", "HOTKEY"));
    };
    // Entries have the form code=description. The order page shows the description and saves the
    // code, so "BLDV" appears as "Blood venous".
    TfOrderSetupClient::ListSpecimenSites = [](TStringList& sites) {
      sites.Add("BLDA=Blood arterial");
      sites.Add("BLDV=Blood venous");
      sites.Add("UR=Urine");
    };
    TfraHttpClient::ApplyProxySettings = [this] {
      Applied.push_back(Global->ReadString("GENERAL", "HTTP_CLIENT_PROXY_URL", "<none>"));
    };
  }
  // Several hooks capture the fixture, and they are static: left in place they would call into a
  // destroyed object during a later test. ProviderLookup and EditHD are set by single tests and
  // cleared here, so those tests need no clean-up of their own.
  ~ClientPagesTest() override {
    TfraHttpClient::ListCertificateNames = nullptr;
    TfraHttpClient::ApplyProxySettings = nullptr;
    TIgnoreProviderIDs::ProviderLookup = nullptr;
    TfrHalyardCapture::RegisterHotKey = nullptr;
    TOrderRecipientsConfig::EditHD = nullptr;
    TfOrderSetupClient::ListSpecimenSites = nullptr;
    UnregisterClientFrameClasses();
    SetKeyStoreFiles("", "");
    ForgetMachineSecretKeys();
  }

  // A page of `className`, loaded, with the test's controller.
  template <class TPage = TConfigurationFrame>
  std::unique_ptr<TPage> Open(const char* className) {
    std::unique_ptr<TConfigurationFrame> frame(CreateConfigurationFrame(className, nullptr));
    EXPECT_TRUE(frame) << className;
    if (!frame) return nullptr;
    // The controller is assigned before the page is loaded, so an edit reported by the loading
    // itself would show in its count. The test of unchanged pages relies on that being zero.
    frame->AssignController(&Controller);
    frame->SetModel(nullptr);
    // The cast gives null when the class name and TPage do not belong together, so the two must be
    // chosen as a pair.
    return std::unique_ptr<TPage>(dynamic_cast<TPage*>(frame.release()));
  }

  std::string Stored(const char* section, const char* key) {
    return Global->ReadString(section, key, "<none>");
  }

  ScopedFolder FKeys{"client-pages"};
  // Pages are given a pointer to this object, so a page must be gone before the fixture is. Pages
  // held in a test's local variables satisfy this.
  TConfigController Controller;
  // The proxy URL seen at each application, in order; its size is the number of times the proxy
  // was applied.
  std::vector<std::string> Applied;
  std::vector<std::string> Registered;
};

// ---------------------------------------------------------------------------------------------
// Registration and the common pattern

TEST_F(ClientPagesTest, TheEditorListsThePagesOnceInTheirOrderWithTheirCaptions) {
  // A real item list stands in for the configuration during registration only, and the framework's
  // reference is set back to null before the list is examined.
  auto list = MakeRef<TConfigItemList>();
  RunningTestFramework().FConfig = list;
  RegisterClientConfigurationFrames();
  // The second call names the framework explicitly, whereas the first uses the default. Both must
  // reach the same list, and the repeat must not add the pages again.
  RegisterClientConfigurationFrames(Framework());
  RunningTestFramework().FConfig = nullptr;
  const std::pair<const char*, const char*> expected[] = {
      {"TFrPKISetup", "PKI Configuration"},
      {"TfraMessagingServers", "Messaging Servers"},
      {"TIgnoreProviderIDs", "Ignore these providers in capture"},
      {"TfraHttpClient", "HTTP Client"},
      {"THalyardSendingPIDIdentifier", "Practice Identifier"},
      {"TfrHalyardCapture", "Report capture options"},
      {"TClientLogSetup", "Client Logging"},
      {"TOrderRecipientsConfig", "Order Recipients"},
      {"TfOrderSetupClient", "Order Setup"},
      {"TfraDataRepository", "Data Repository"},
      {"TfraSnomedConfig", "SNOMED CT"},
  };
  // The count is asserted before the loop because the list's length controls the index into the
  // expected array.
  ASSERT_EQ(list->Count(), static_cast<int>(std::size(expected)));
  for (int i = 0; i < list->Count(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(list->GetItems(i).FrameClassName(), expected[i].first);
    EXPECT_EQ(list->GetItems(i).TabName(), expected[i].second);
  }
}

TEST_F(ClientPagesTest, APageOpenedAndSavedWithoutAChangeWritesNothing) {
  for (const std::string& className : ClientConfigurationFrameClasses()) {
    if (className == kPKISetupFrameClass) continue;
    SCOPED_TRACE(className);
    // The snapshot is taken before the page is opened, so it also catches a page that writes
    // something while it loads.
    const auto before = Global->Values();
    auto page = Open(className.c_str());
    ASSERT_TRUE(page);
    EXPECT_FALSE(page->Edited());
    EXPECT_EQ(Controller.EditedCount(), 0);
    // Save on an unedited page must return without writing. Otherwise just looking at a page would
    // turn its displayed defaults into stored settings.
    page->Save();
    EXPECT_EQ(Global->Values(), before);
  }
  EXPECT_TRUE(Applied.empty()) << "an unsaved HTTP page applies no proxy";
}

TEST_F(ClientPagesTest, AChangeTakenBackStillCountsAsAnEdit) {
  auto page = Open<TfraHttpClient>(kHttpClientFrameClass);
  // The field is emptied first, so typing "x" and deleting it ends with the text it started from.
  // The edit flag is set by the act of typing, not by comparing the old and new text.
  page->edtProxyHostURL->setText("");
  QTest::keyClicks(page->edtProxyHostURL, "x");
  QTest::keyClick(page->edtProxyHostURL, Qt::Key_Backspace);
  EXPECT_TRUE(page->Edited());
  EXPECT_TRUE(Controller.IsEdited(page.get()));
  page->Save();
  // Saving writes the page's other settings too: the implementation was not touched, yet its
  // default "WLT" is now stored, along with the empty URL.
  EXPECT_EQ(Stored("GENERAL", "HTTP_CLIENT_IMPLEMENTATION2"), "WLT");
  EXPECT_EQ(Stored("GENERAL", "HTTP_CLIENT_PROXY_URL"), "");
  EXPECT_FALSE(page->Edited());
  EXPECT_EQ(Controller.EditedCount(), 0);
}

// ---------------------------------------------------------------------------------------------
// SNOMED CT

// The SNOMED settings the README names are on their page: read from section "SNOMED" with
// their defaults, written back when changed; the editor's search finds the page by the
// settings' names and by its subject.
TEST_F(ClientPagesTest, TheSnomedSettingsAreSetOnTheirPageAndFoundByTheirNames) {
  {
    auto page = Open<TfraSnomedConfig>(kSnomedFrameClass);
    ASSERT_TRUE(page);
    // The two settings have opposite defaults, and each box is clicked once. The stored "1" and
    // "0" are therefore both different from what an absent key would give.
    EXPECT_TRUE(page->cbxServerHasSnomedLite->isChecked()) << "default on";
    EXPECT_FALSE(page->cbxUseEmbeddedCodes->isChecked()) << "default off";
    page->cbxUseEmbeddedCodes->click();
    page->cbxServerHasSnomedLite->click();
    EXPECT_TRUE(page->Edited());
    page->Save();
  }
  EXPECT_EQ(Stored("SNOMED", "USE_EMBEDDED"), "1");
  EXPECT_EQ(Stored("SNOMED", "SERVER_SNOMEDLITE"), "0");
  // A new page reads the stored values again, which shows that loading understands what saving
  // wrote.
  auto again = Open<TfraSnomedConfig>(kSnomedFrameClass);
  EXPECT_TRUE(again->cbxUseEmbeddedCodes->isChecked());
  EXPECT_FALSE(again->cbxServerHasSnomedLite->isChecked());

  // The search works on registered pages, so a list is filled in the same way as for the editor
  // itself.
  auto list = MakeRef<TConfigItemList>();
  RunningTestFramework().FConfig = list;
  RegisterClientConfigurationFrames();
  RunningTestFramework().FConfig = nullptr;
  TRef<IConfigurationSearch> search = list->ConfigurationSearch();
  // Each text must find this page and miss the data repository page. The second half matters,
  // since a search that matched everything would pass the first. "use_embedded" shows that case is
  // ignored.
  for (const char* text : {"USE_EMBEDDED", "use_embedded", "SERVER_SNOMEDLITE", "SNOMED",
                           "embedded"}) {
    EXPECT_TRUE(search->Search(kSnomedFrameClass, text)) << text;
    EXPECT_FALSE(search->Search(kDataRepositoryFrameClass, text)) << text;
  }
}

// ---------------------------------------------------------------------------------------------
// Ignored providers

TEST_F(ClientPagesTest, AddIsOfferedOnlyForAProviderIdentifierAsTyped) {
  auto page = Open<TIgnoreProviderIDs>(kIgnoreProviderIDsFrameClass);
  // The last character is checked against the rest: "2540617F" is accepted while "2540617A", which
  // differs only in that letter, is not.
  struct TCase {
    const char* Text;
    bool Enabled;
  } cases[] = {
      {"", false},          {"   ", false},         {"2540617F", true},
      {" 2540617F", false},  // the test sees the text untrimmed
      {"0000000Y", false},  {"AB40001234G", true}, {"2540617A", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    // Setting the text in code is enough to update the action; no key presses are needed. The
    // button is checked as well, because it has to follow the action.
    page->edtID->setText(c.Text);
    EXPECT_EQ(page->actAdd->isEnabled(), c.Enabled);
    EXPECT_EQ(page->btnAdd->isEnabled(), c.Enabled);
  }
}

TEST_F(ClientPagesTest, AddingChecksTheTrimmedIdentifierAndKeepsDuplicates) {
  auto page = Open<TIgnoreProviderIDs>(kIgnoreProviderIDsFrameClass);
  std::vector<std::string> shown;
  // Replaces the modal error list, which would otherwise wait for a user. The texts are collected
  // while the handler still holds them, and the runner answers with cancel.
  page->RzErrorHandler1->SetDialogRunner([&](TFrmErrorDlg&) {
    for (int i = 0; i < page->RzErrorHandler1->ErrorCount(); ++i)
      shown.push_back(page->RzErrorHandler1->GetError(i).ErrorText());
    return mrCancel;
  });
  page->edtID->setText("0000000Y");
  // The handler is called directly because the action is disabled for this text. It makes its own
  // check, so it refuses the identifier however it is reached.
  page->actAddExecute();
  EXPECT_EQ(shown, std::vector<std::string>{kInvalidProviderIdentifier});
  EXPECT_EQ(page->RzListBox1->count(), 0);
  EXPECT_FALSE(page->Edited());

  // With blanks around it the identifier does not enable the action, as the earlier test shows,
  // yet the handler trims the text before checking and adds it without them.
  page->edtID->setText("  2540617F ");
  page->actAddExecute();
  page->edtID->setText("2540617F");
  // The same identifier goes in a second time through the button. Adding by hand keeps duplicates;
  // only the look-up, tested next, leaves out one that is already listed.
  page->btnAdd->click();
  ASSERT_EQ(page->RzListBox1->count(), 2);
  EXPECT_EQ(page->RzListBox1->item(0)->text(), "2540617F");
  EXPECT_EQ(page->RzListBox1->item(1)->text(), "2540617F");
  EXPECT_TRUE(page->Edited());
  EXPECT_EQ(shown.size(), 1u);
}

TEST_F(ClientPagesTest, LookupAddsAProviderOnceAndAnIdentifierWithACommaSurvivesAReload) {
  struct TCase {
    const char* Picked;  // null: the look-up is cancelled
    int Count;
    bool Edited;
  } cases[] = {
      {nullptr, 1, false},
      {"2540617f", 1, true},  // listed already, case ignored
      {"12,34 \"B\"", 2, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Picked ? c.Picked : "cancelled");
    // Stored again for every case, because the previous case saved its own list.
    Global->Set("CAPTURE_MESSAGE", "IGNORED_PROV_IDs", "2540617F");
    // The hook holds a reference to the loop's case. It is replaced on each pass and cleared by
    // the fixture, so it is called only while that case exists.
    TIgnoreProviderIDs::ProviderLookup = [&c](QWidget*) -> TRef<IHL7XCN> {
      if (!c.Picked) return nullptr;
      auto xcn = MakeRef<TDefaultXCN>();
      xcn->SetIDNumber(c.Picked);
      return xcn;
    };
    auto page = Open<TIgnoreProviderIDs>(kIgnoreProviderIDsFrameClass);
    page->btnLookup->click();
    EXPECT_EQ(page->RzListBox1->count(), c.Count);
    // Picking a provider that is already listed leaves one row but still counts as an edit; only a
    // cancelled look-up leaves the page unedited.
    EXPECT_EQ(page->Edited(), c.Edited);
    page->Save();
    // The list is stored as one comma-separated text, so an entry holding a comma and quotes must
    // be quoted when written. Split plainly, 12,34 "B" would come back as two entries, making
    // three rows.
    auto reloaded = Open<TIgnoreProviderIDs>(kIgnoreProviderIDsFrameClass);
    ASSERT_EQ(reloaded->RzListBox1->count(), c.Count);
    // In the middle case the row must still read "2540617F": the stored spelling stays, and the
    // lower-case one that was picked does not replace it.
    EXPECT_EQ(reloaded->RzListBox1->item(c.Count - 1)->text().toStdString(),
              c.Count == 2 ? c.Picked : "2540617F");
  }
}

TEST_F(ClientPagesTest, DeleteRemovesEverySelectedProvider) {
  Global->Set("CAPTURE_MESSAGE", "IGNORED_PROV_IDs", "2540617F,AB40001234G,1234W");
  auto page = Open<TIgnoreProviderIDs>(kIgnoreProviderIDsFrameClass);
  EXPECT_FALSE(page->actDelete->isEnabled());
  // The first and third rows are chosen on purpose. After the first is removed, the third moves up
  // to index 1, so deletion must not go on using the old row numbers.
  page->RzListBox1->item(0)->setSelected(true);
  page->RzListBox1->item(2)->setSelected(true);
  EXPECT_TRUE(page->btnDelete->isEnabled());
  page->btnDelete->click();
  page->Save();
  EXPECT_EQ(Stored("CAPTURE_MESSAGE", "IGNORED_PROV_IDs"), "AB40001234G");
  // The selected rows are gone, and with them the selection, so the action is disabled again.
  EXPECT_FALSE(page->actDelete->isEnabled());
}

// ---------------------------------------------------------------------------------------------
// HTTP client

TEST_F(ClientPagesTest, TheStoredImplementationChoosesItsItemAndSavesAsTheNewKey) {
  // The newer key wins when present, and the older one is read only without it. "INDY" chooses the
  // first item, so it is saved as "WLT". An unknown name or one in the wrong case, such as
  // "wininet", chooses no item.
  struct TCase {
    const char* Older;  // "HTTP_CLIENT_IMPLEMENTATION", null: absent
    const char* Newer;  // "HTTP_CLIENT_IMPLEMENTATION2", null: absent
    int Item;
    const char* Saved;
  } cases[] = {
      {nullptr, nullptr, 0, "WLT"},   {"WININET", nullptr, 1, "WININET"},
      {"WLT", "WININET", 1, "WININET"}, {nullptr, "INDY", 0, "WLT"},
      {nullptr, "CURL", -1, ""},      {nullptr, "wininet", -1, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Older ? c.Older : "-") + "/" + (c.Newer ? c.Newer : "-"));
    Global->Clear();
    if (c.Older) Global->Set("GENERAL", "HTTP_CLIENT_IMPLEMENTATION", c.Older);
    if (c.Newer) Global->Set("GENERAL", "HTTP_CLIENT_IMPLEMENTATION2", c.Newer);
    auto page = Open<TfraHttpClient>(kHttpClientFrameClass);
    EXPECT_FALSE(page->grpHttpClient->isHidden());
    // A button group answers -1 when no button is checked, which is the expected item for the
    // names that are not recognised.
    EXPECT_EQ(page->grpHttpClientItems->checkedId(), c.Item);
    EXPECT_EQ(page->grpHttpClientItems->button(1)->text(), "WinInet");
    EXPECT_TRUE(page->grpHttpClientItems->button(1)->isEnabled());
    EXPECT_FALSE(page->Edited());
    // The proxy field is closed only for WinInet, item 1; it stays open when no implementation is
    // chosen.
    EXPECT_EQ(page->edtProxyHostURL->isEnabled(), c.Item != 1);
    // Something must be edited, or Save would write nothing and the check of the saved key would
    // be empty of meaning.
    if (c.Item == 1) {
      // The proxy is disabled for WinInet: choose it again instead.
      page->grpHttpClientItems->button(0)->click();
      page->grpHttpClientItems->button(1)->click();
    } else {
      // For the other items typing into the proxy field is the edit. It leaves the implementation
      // alone, so a choice of none is saved as an empty text.
      QTest::keyClicks(page->edtProxyHostURL, "p");
    }
    page->Save();
    EXPECT_EQ(Stored("GENERAL", "HTTP_CLIENT_IMPLEMENTATION2"), c.Saved);
    // The older key is read but not written: it keeps its value if it had one and is not created
    // if it was absent.
    EXPECT_EQ(Stored("GENERAL", "HTTP_CLIENT_IMPLEMENTATION"), c.Older ? c.Older : "<none>");
  }
}

TEST_F(ClientPagesTest, WinInetDisablesTheProxyAndSavingAppliesTheProxyOnce) {
  // The stored certificate is also one of the two names the fixture lists, so the combo must show
  // two items and not a third for the stored name.
  Global->Set("GENERAL", "HTTP_CLIENT_PROXY_CERTIFICATE", "Practice Signing Key");
  auto page = Open<TfraHttpClient>(kHttpClientFrameClass);
  ASSERT_EQ(page->cmbProxyClientCert->count(), 2);
  EXPECT_EQ(page->cmbProxyClientCert->currentText(), "Practice Signing Key");
  // Item 1 is WinInet. Choosing it closes both the URL and the certificate; going back to item 0
  // must open them again before the URL can be typed.
  page->grpHttpClientItems->button(1)->click();
  EXPECT_TRUE(page->Edited());
  EXPECT_FALSE(page->edtProxyHostURL->isEnabled());
  EXPECT_FALSE(page->cmbProxyClientCert->isEnabled());
  page->grpHttpClientItems->button(0)->click();
  EXPECT_TRUE(page->edtProxyHostURL->isEnabled());
  QTest::keyClicks(page->edtProxyHostURL, "http://proxy.clinic.example:3128");
  // Clears the editable text without choosing an item. The empty text is then what is saved,
  // although the list still holds its two names.
  page->cmbProxyClientCert->setEditText("");
  page->Save();
  EXPECT_EQ(Applied, std::vector<std::string>{"http://proxy.clinic.example:3128"})
      << "applied once, after the URL was written";
  EXPECT_EQ(Stored("GENERAL", "HTTP_CLIENT_PROXY_CERTIFICATE"), "");
  // The first Save left the page unedited, so the second one returns early and the proxy is not
  // applied again.
  page->Save();
  EXPECT_EQ(Applied.size(), 1u);
  page->Load();
  EXPECT_EQ(page->cmbProxyClientCert->count(), 2) << "names already listed are not repeated";
}

// ---------------------------------------------------------------------------------------------
// Messaging servers

TEST(StaticServerRows, EachRowNeedsAUniqueNameAHostAndAPort) {
  // The rules are checked on plain rows, without a page. Names are compared without case and the
  // message shows the later spelling. Ports 0 and 65536 stand just outside the allowed 1 to 65535,
  // and a kind may be left empty or typed in any case.
  struct Case {
    const char* name;
    std::vector<TStaticServerEntry> rows;
    std::vector<std::string> errors;
  };
  const Case cases[] = {
      {"complete", {{"Main", "10.0.0.5", 8080, "HTTP"}, {"Spare", "spare.local", 80, ""}}, {}},
      {"no name", {{"", "10.0.0.5", 8080, "HTTP"}}, {kStaticServerNameRequired}},
      {"a name twice, case aside",
       {{"Main", "a", 1, ""}, {"MAIN", "b", 2, ""}},
       {"The server name MAIN is used twice"}},
      {"no host", {{"Main", "", 8080, ""}}, {"Server Main needs a host"}},
      {"a host with a port in it",
       {{"Main", "10.0.0.5:8080", 8080, ""}},
       {"The host of server Main may not hold blanks or \":\""}},
      {"no port",
       {{"Main", "10.0.0.5", 0, ""}},
       {"The port of server Main must be a number from 1 to 65535"}},
      {"port too large",
       {{"Main", "10.0.0.5", 65536, ""}},
       {"The port of server Main must be a number from 1 to 65535"}},
      {"a kind typed in another case", {{"Main", "10.0.0.5", 80, "http"}}, {}},
      {"a kind the client does not send by",
       {{"Main", "10.0.0.5", 2575, "MLLP"}},
       {"Server Main is of the kind \"MLLP\", which Halyard does not send by: choose HTTP"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The whole list of messages is compared, so a row must give its expected message once and no
    // other message beside it.
    EXPECT_EQ(StaticServerErrors(c.rows), c.errors);
  }
}

TEST_F(ClientPagesTest, TheUsersServersAndTheDiscoveryKeyAreKeptBesideTheMachinesServers) {
  TKeyStore(krLocalMachine).WriteString(kStaticServersKey, "Main", "10.0.0.5:8080 upstairs");
  WriteStaticServers(krCurrentUser, {{"Old", "old.local", 80, "HTTP"}});
  auto page = Open<TfraMessagingServers>(kMessagingServersFrameClass);
  ASSERT_EQ(page->grdServers->rowCount(), 1) << "the user's own list";
  EXPECT_EQ(page->grdServers->item(0, 1)->text(), QStringLiteral("old.local"));
  EXPECT_NE(page->lblMachineServers->text().indexOf(QStringLiteral("Main (10.0.0.5:8080)")), -1);
  EXPECT_FALSE(page->Edited());

  // Columns are name, host, port and kind. The new row already has the name "Server 1" and the
  // kind "HTTP", as the saved result shows, so only the host and port are filled in.
  page->AddServer();
  page->grdServers->item(1, 1)->setText(QStringLiteral("127.0.0.1"));
  page->grdServers->item(1, 2)->setText(QStringLiteral("5610"));
  // The row to remove is the current one. Row 0 is the old entry, and the new server in row 1 must
  // survive with what was typed into it.
  page->grdServers->setCurrentCell(0, 0);
  page->RemoveSelectedServer();
  page->edDiscoveryKey->setText(QStringLiteral("k3y-for-tests"));
  // A line edit's setText does not emit textEdited, which stands for typing by the user, so the
  // signal is sent by hand for the page to notice the change.
  emit page->edDiscoveryKey->textEdited(page->edDiscoveryKey->text());
  EXPECT_TRUE(page->Edited());
  page->Save();
  // Saving replaces the user's whole list: "Old" is gone from the key store as well as from the
  // grid.
  EXPECT_EQ(ReadStaticServers(krCurrentUser),
            (std::vector<TStaticServerEntry>{{"Server 1", "127.0.0.1", 5610, "HTTP"}}));
  // Fixes the stored format: the server's name is the value's name, and its text is host:port, a
  // blank, then the kind.
  EXPECT_EQ(TKeyStore(krCurrentUser).ReadString(kStaticServersKey, "Server 1"),
            "127.0.0.1:5610 HTTP");
  EXPECT_EQ(TKeyStore(krLocalMachine).ReadString(kStaticServersKey, "Main"),
            "10.0.0.5:8080 upstairs")
      << "the machine's list is the administrator's";
  // The key is read through a newly made configuration object, so it must come from the store and
  // not from the page.
  EXPECT_EQ(MakeRef<TNetworkSecretsConfigGen>(Framework())->GetDiscoveryKey(), "k3y-for-tests");
  EXPECT_EQ(Stored("DISCOVERY", "DISCOVERY_KEY").find("k3y-for-tests"), std::string::npos)
      << "a secret is not stored in clear";

  // A refused list writes nothing.
  page->AddServer();
  std::vector<std::string> shown;
  page->RzErrorHandler->SetDialogRunner([&](TFrmErrorDlg&) {
    for (int i = 0; i < page->RzErrorHandler->ErrorCount(); ++i)
      shown.push_back(page->RzErrorHandler->GetError(i).ErrorText());
    return mrCancel;
  });
  // A refusal shows its own error list and then raises EAbort, which tells the caller to stop
  // without another message.
  EXPECT_THROW(page->Save(), EAbort);
  EXPECT_EQ(shown, std::vector<std::string>{"Server Server 2 needs a host"});
  // The one server saved earlier is still the only one: the checks run before the list is written,
  // so a refused row does not reach the store.
  EXPECT_EQ(ReadStaticServers(krCurrentUser).size(), 1u);
}

// The kind is a choice of what the client sends by, and every kind offered is one the server
// choice uses; a stored server of another kind ("MLLP", which the client would have spoken HTTP
// to) still loads and is listed, marked as not used, and nothing is written until it is put
// right.
TEST_F(ClientPagesTest, TheKindIsChosenFromWhatTheClientSendsBy) {
  // One server of a kind the client does not use and one good server are stored together, to show
  // that the bad one neither disappears nor takes the good one with it.
  WriteStaticServers(krCurrentUser,
                     {{"Lab", "lab.local", 2575, "MLLP"}, {"Main", "10.0.0.5", 8080, "HTTP"}});
  auto page = Open<TfraMessagingServers>(kMessagingServersFrameClass);
  ASSERT_EQ(page->grdServers->rowCount(), 2) << "nothing stored is dropped";
  EXPECT_EQ(page->grdServers->item(0, 3)->text(), QStringLiteral("MLLP"));
  EXPECT_FALSE(page->lblNotUsable->isHidden());
  EXPECT_EQ(page->lblNotUsable->text(),
            QStringLiteral("Not used until its kind is corrected: Lab (MLLP)"));

  // The kind's editor is a choice, not a text: "MLLP" cannot be typed, only what is offered.
  const QModelIndex kindCell = page->grdServers->model()->index(1, 3);
  // The delegate hands over ownership of the editor although the grid's viewport is its parent.
  // Declared after the page, this pointer is released first, so the editor is not deleted twice.
  std::unique_ptr<QWidget> editor(page->grdServers->itemDelegateForColumn(3)->createEditor(
      page->grdServers->viewport(), QStyleOptionViewItem(), kindCell));
  auto* choice = qobject_cast<QComboBox*>(editor.get());
  ASSERT_NE(choice, nullptr);
  EXPECT_FALSE(choice->isEditable());
  std::vector<std::string> offered;
  for (int index = 0; index < choice->count(); ++index)
    offered.push_back(choice->itemText(index).toStdString());
  EXPECT_EQ(offered, std::vector<std::string>{"HTTP"});
  // Every kind offered is one the client sends by (the server discovery's tests show that such a
  // server is asked).
  for (const std::string& kind : offered) EXPECT_TRUE(StaticServerKindSpoken(kind)) << kind;

  std::vector<std::string> shown;
  page->RzErrorHandler->SetDialogRunner([&](TFrmErrorDlg&) {
    for (int i = 0; i < page->RzErrorHandler->ErrorCount(); ++i)
      shown.push_back(page->RzErrorHandler->GetError(i).ErrorText());
    return mrCancel;
  });
  // The edit is made to the good server, so the page has something to save. The refusal is still
  // caused by the untouched first row, since the list is accepted or refused as a whole.
  page->grdServers->item(1, 2)->setText(QStringLiteral("8081"));
  EXPECT_THROW(page->Save(), EAbort);
  EXPECT_EQ(shown, std::vector<std::string>{"Server Lab is of the kind \"MLLP\", which Halyard "
                                            "does not send by: choose HTTP"});
  EXPECT_EQ(ReadStaticServers(krCurrentUser).size(), 2u);
  EXPECT_EQ(ReadStaticServers(krCurrentUser)[1].Port, 8080) << "nothing written";

  // Corrected through the choice, the server is usable and saved.
  std::unique_ptr<QWidget> labEditor(page->grdServers->itemDelegateForColumn(3)->createEditor(
      page->grdServers->viewport(), QStyleOptionViewItem(),
      page->grdServers->model()->index(0, 3)));
  // These are the steps a cell editor goes through when it is opened and closed. "MLLP" is not
  // among its items, so what it writes back to the cell is "HTTP", the only kind offered.
  page->grdServers->itemDelegateForColumn(3)->setEditorData(labEditor.get(),
                                                            page->grdServers->model()->index(0, 3));
  page->grdServers->itemDelegateForColumn(3)->setModelData(
      labEditor.get(), page->grdServers->model(), page->grdServers->model()->index(0, 3));
  EXPECT_EQ(page->grdServers->item(0, 3)->text(), QStringLiteral("HTTP"));
  // The notice goes as soon as the cell changes, before any save.
  EXPECT_TRUE(page->lblNotUsable->isHidden());
  page->Save();
  EXPECT_EQ(ReadStaticServers(krCurrentUser)[0].Kind, "HTTP");
}

// ---------------------------------------------------------------------------------------------
// Practice identifier

TEST_F(ClientPagesTest, ThePracticeIdentifierIsCheckedBeforeItIsSaved) {
  // The namespace needs text other than blanks. The universal ID and its type must either both be
  // empty or both hold text; a field holding only blanks breaks the pair, even when both are like
  // that.
  struct TCase {
    const char* Namespace;
    const char* UniversalID;
    const char* Type;
    std::vector<std::string> Errors;
  } cases[] = {
      {"", "", "", {kFacilityNamespaceRequired}},
      {"  ", "1.2.36.1", "ISO", {kFacilityNamespaceRequired}},
      {"CLINIC", "1.2.36.1", "", {kFacilityUniversalIDPair}},
      {"CLINIC", "", "ISO", {kFacilityUniversalIDPair}},
      {"CLINIC", "  ", "", {kFacilityUniversalIDPair}},
      {"CLINIC", "", "  ", {kFacilityUniversalIDPair}},
      {"CLINIC", " ", " ", {kFacilityUniversalIDPair}},  // once, not twice
      {"", "1.2.36.1", " ", {kFacilityNamespaceRequired, kFacilityUniversalIDPair}},
      {"CLINIC", "", "", {}},
      {" CLINIC ", "1.2.36.1", "ISO", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Namespace) + "|" + c.UniversalID + "|" + c.Type);
    Global->Clear();
    // A known identifier is stored before each case, so a refused save can be told from one that
    // wrote an empty or partial value.
    Global->Set("HALYARD", "PID_EntityIdentifierHD", "OLD^9.9^DNS");
    auto page = Open<THalyardSendingPIDIdentifier>(kPracticeIdentifierFrameClass);
    std::vector<std::string> shown;
    page->RzErrorHandler->SetDialogRunner([&](TFrmErrorDlg&) {
      for (int i = 0; i < page->RzErrorHandler->ErrorCount(); ++i)
        shown.push_back(page->RzErrorHandler->GetError(i).ErrorText());
      return mrCancel;
    });
    page->edNamespaceID->setText(c.Namespace);
    page->edUniversalID->setText(c.UniversalID);
    page->edUniversalIDType->setText(c.Type);
    if (c.Errors.empty()) {
      page->Save();
      TRef<IHL7HD> saved = FrameworkConfig()->GeneralConfig()->GetHalyardPID_EnitityIdentifierHD();
      // Blanks are disregarded by the check but not removed: " CLINIC " is accepted and saved with
      // its blanks.
      EXPECT_EQ(saved->GetNameSpaceID(), c.Namespace) << "kept as typed";
      EXPECT_EQ(saved->GetUniversalID(), c.UniversalID);
      EXPECT_EQ(saved->GetUniversalIDType(), c.Type);
      EXPECT_FALSE(page->Edited());
    } else {
      // After a refusal the old value is still stored and the page still counts as edited, so a
      // corrected text can be saved.
      EXPECT_THROW(page->Save(), EAbort);
      EXPECT_EQ(Stored("HALYARD", "PID_EntityIdentifierHD"), "OLD^9.9^DNS");
      EXPECT_TRUE(page->Edited());
    }
    // The messages are compared in order: the namespace is reported before the pair, and the case
    // with both fields blank reports the pair once.
    EXPECT_EQ(shown, c.Errors);
  }
}

TEST_F(ClientPagesTest, ARefusedPracticeIdentifierKeepsTheEditorOpenWithoutASecondBox) {
  Global->Set("HALYARD", "PID_EntityIdentifierHD", "OLD^9.9^DNS");
  auto list = MakeRef<TConfigItemList>();
  list->AddEditor(kPracticeIdentifierFrameClass, kPracticeIdentifierCaption, nullptr);
  TMessageBoxCapture boxes;
  int errorLists = 0;
  bool stayedOpen = false;
  // The answer is arranged before EditSpecific is called, because that call does not return until
  // its modal dialog closes.
  AnswerNextModal([&](QWidget& dialog) {
    auto* page = dialog.findChild<THalyardSendingPIDIdentifier*>();
    page->RzErrorHandler->SetDialogRunner([&](TFrmErrorDlg&) {
      ++errorLists;
      return mrCancel;
    });
    page->edNamespaceID->clear();
    for (auto* button : dialog.findChildren<QPushButton*>())
      if (button->text() == "OK") button->click();
    // The visibility is read straight after OK was clicked and before Cancel, so it shows whether
    // the refusal by itself kept the dialog open.
    stayedOpen = dialog.isVisible();
    // Cancel ends the modal dialog. Without it the refused editor would stay open and the test
    // would not get past EditSpecific.
    for (auto* button : dialog.findChildren<QPushButton*>())
      if (button->text() == "Cancel") button->click();
  });
  EXPECT_FALSE(list->EditSpecific(kPracticeIdentifierFrameClass));
  EXPECT_TRUE(stayedOpen);
  EXPECT_EQ(errorLists, 1);
  // The EAbort raised by the page must be swallowed silently; shown as a message it would put a
  // second box on top of the error list.
  EXPECT_TRUE(boxes.Shown().empty()) << "the page's own error list was the only dialog";
  EXPECT_EQ(Stored("HALYARD", "PID_EntityIdentifierHD"), "OLD^9.9^DNS");
}

TEST_F(ClientPagesTest, WithoutAStoredIdentifierThePageShowsThePracticesOwnFacility) {
  // No identifier is stored for the page itself. It falls back to the practice's own facility and
  // fills all three fields from it.
  FrameworkConfig()->Identity()->SetMyAssigningFacility(
      MakeRef<TDefaultHD>("NORTHCLINIC", "1.2.36.1.2001", "ISO"));
  auto page = Open<THalyardSendingPIDIdentifier>(kPracticeIdentifierFrameClass);
  EXPECT_EQ(page->edNamespaceID->text(), "NORTHCLINIC");
  EXPECT_EQ(page->edUniversalID->text(), "1.2.36.1.2001");
  EXPECT_EQ(page->edUniversalIDType->text(), "ISO");
  // Showing the fallback is not an edit, so closing the page does not fix the facility's present
  // values as a separate setting.
  EXPECT_FALSE(page->Edited());
}

// ---------------------------------------------------------------------------------------------
// Report capture options

TEST_F(ClientPagesTest, RTFSizesShowInWholeUnitsRoundedHalfToEvenAndSaveBackRounded) {
  // The unit is chosen by size, KB from 1024 and MB from 1048576, and only then is the number
  // rounded. So 1048575 shows as 1024 KB and not as 1 MB, and 3072000, about 2.93 MB, shows as 3.
  // Zero is shown as 1, the smallest size the field gives.
  struct TCase {
    const char* Stored;
    int Shown;
    const char* Unit;
    const char* Saved;
  } cases[] = {
      {"0", 1, "B", "1"},
      {"1023", 1023, "B", "1023"},
      {"1024", 1, "KB", "1024"},
      {"1536", 2, "KB", "2048"},  // 1.5 to the even 2
      {"2560", 2, "KB", "2048"},  // 2.5 to the even 2
      {"3584", 4, "KB", "4096"},  // 3.5 to the even 4
      {"1048575", 1024, "KB", "1048576"},
      {"1048576", 1, "MB", "1048576"},
      {"3072000", 3, "MB", "3145728"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Stored);
    Global->Set("COMSERVER", "RTF_MAXIMUM_SIZE", c.Stored);
    auto page = Open<TfrHalyardCapture>(kReportCaptureFrameClass);
    EXPECT_EQ(page->edtHalyardMaximumRTFSize->value(), c.Shown);
    EXPECT_EQ(page->cbHalyardMaximumRTFSize->currentText(), c.Unit);
    EXPECT_FALSE(page->Edited());
    // An unrelated box is clicked only to make the page save. The size is then written from what
    // is displayed: a stored 1536 shows as 2 KB and comes back as 2 x 1024 = 2048.
    page->cbNoRTF->click();
    page->Save();
    EXPECT_EQ(Stored("COMSERVER", "RTF_MAXIMUM_SIZE"), c.Saved);
  }
  auto page = Open<TfrHalyardCapture>(kReportCaptureFrameClass);
  EXPECT_EQ(page->edtHalyardMaximumRTFSize->value(), 3) << "the default is 3 MB";
  EXPECT_EQ(page->cbHalyardMaximumRTFSize->currentText(), "MB");
}

TEST_F(ClientPagesTest, ABlankSearchStringIsSavedAsTheDefault) {
  struct TCase {
    const char* Typed;
    const char* Saved;
  } cases[] = {{"", "re:"}, {"   ", "re:"}, {"Dear Dr ", "dear dr "}};
  // A text that is more than blanks is saved in lower case, and its trailing blank is kept, since
  // "dear dr " with the blank is a different search from one without it.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Typed);
    Global->Set("CAPTURE SETTINGS", "SEARCH_STRING", "ref:");
    auto page = Open<TfrHalyardCapture>(kReportCaptureFrameClass);
    EXPECT_EQ(page->edSearchString->text(), "ref:");
    page->edSearchString->setText(c.Typed);
    // Setting the field in code marks the page edited even when the new text is blank, so the
    // default really is written over "ref:".
    EXPECT_TRUE(page->Edited());
    page->Save();
    EXPECT_EQ(Stored("CAPTURE SETTINGS", "SEARCH_STRING"), c.Saved);
  }
}

TEST_F(ClientPagesTest, TheHotKeyRefusesTheKeysItSendsAndIsRegisteredOnlyWhenChanged) {
  Global->Set("CAPTURE SETTINGS", "HOTKEY", "F9");
  auto page = Open<TfrHalyardCapture>(kReportCaptureFrameClass);
  EXPECT_EQ(page->HotKeyText(), "F9");
  struct TCase {
    Qt::Key Key;
    Qt::KeyboardModifiers Modifiers;
  } refused[] = {{Qt::Key_C, Qt::ControlModifier},
                 {Qt::Key_A, Qt::ControlModifier},
                 {Qt::Key_End, Qt::NoModifier}};
  QWidget* keys = page->edHotKey;
  for (const auto& c : refused) {
    SCOPED_TRACE(c.Key);
    // The keys are sent to the field itself, so the refusal is tested where it happens. The field
    // goes back to F9 at once and the page remains unedited.
    QTest::keyClick(keys, c.Key, c.Modifiers);
    EXPECT_EQ(page->HotKeyText(), "F9") << "snapped back";
    EXPECT_FALSE(page->Edited());
  }
  QTest::keyClick(keys, Qt::Key_Backspace);
  EXPECT_EQ(page->HotKeyText(), "F9") << "no key at all is refused too";
  EXPECT_FALSE(page->Edited());

  // Another setting changed: the hot key is neither written nor registered again.
  page->cbNoRTF->click();
  page->Save();
  // An unrelated edit saves the page but not the hot key, so the key is not registered a second
  // time.
  EXPECT_TRUE(Registered.empty());
  EXPECT_EQ(Stored("CAPTURE SETTINGS", "HOTKEY"), "F9");

  QTest::keyClick(keys, Qt::Key_F8, Qt::ControlModifier);
  EXPECT_EQ(page->HotKeyText(), "Ctrl+F8");
  EXPECT_TRUE(page->Edited());
  page->Save();
  // The recorder notes the stored value when it is called, so this one entry shows that the new
  // key was registered once and only after it had been stored.
  EXPECT_EQ(Registered, std::vector<std::string>{"Ctrl+F8 stored as Ctrl+F8"});
}

TEST_F(ClientPagesTest, ForcedSigningIsOfferedOnlyWithRemoteSigningButAlwaysKept) {
  // Forced signing is stored as on while remote signing is off. The page must show the stored tick
  // in a disabled box instead of dropping it.
  Global->Set("HALYARD", "FORCE_SIGNING_SERVICE", "1");
  auto page = Open<TfrHalyardCapture>(kReportCaptureFrameClass);
  EXPECT_FALSE(page->cbRemotePKISigning->isChecked());
  EXPECT_TRUE(page->cbSigningService->isChecked());
  EXPECT_FALSE(page->cbSigningService->isEnabled());
  page->cbRemotePKISigning->click();
  EXPECT_TRUE(page->Edited());
  EXPECT_TRUE(page->cbSigningService->isEnabled());
  // The second click takes remote signing back to off, which leaves the page edited and the
  // forced-signing box disabled when Save runs.
  page->cbRemotePKISigning->click();
  EXPECT_FALSE(page->cbSigningService->isEnabled());
  page->Save();
  TRef<IGeneralConfig> general = FrameworkConfig()->GeneralConfig();
  // The disabled box is saved with its own state, so switching remote signing off does not lose
  // the choice for the next time it is switched on.
  EXPECT_TRUE(general->GetHalyardForceSigningService());
  EXPECT_FALSE(general->GetHalyardRemotePKISigning());
}

TEST_F(ClientPagesTest, CharacterSubstitutionIsWrittenOnlyWhenItChanged) {
  const char* key = "RTF_To_FT_PerformCharacterSubstitutions";
  auto page = Open<TfrHalyardCapture>(kReportCaptureFrameClass);
  // Another box is changed first. The save that follows must leave the substitution key absent,
  // which keeps its default in force instead of fixing it.
  page->cbNoRTF->click();
  page->Save();
  EXPECT_EQ(Stored("GENERAL", key), "<none>");
  EXPECT_EQ(Stored("CAPTURE_MESSAGE", "CAPTURE_RTF_OFF"), "1");
  page->cbRTF2HL7FT_SubsituteChars->click();
  page->Save();
  // Read through the editing settings, where this option belongs, even though it is set on the
  // capture page.
  EXPECT_TRUE(FrameworkConfig()->EditingConfig()->GetRTF_To_FT_PerformCharacterSubstitutions());
}

TEST_F(ClientPagesTest, NoRTFUnitStopsTheSaveAfterTheSettingsBeforeIt) {
  auto page = Open<TfrHalyardCapture>(kReportCaptureFrameClass);
  page->edSearchString->setText("attn:");
  page->edtPDFSize->setValue(9);
  // An index of -1 leaves the combo without a unit, so the typed size cannot be turned into bytes.
  page->cbHalyardMaximumRTFSize->setCurrentIndex(-1);
  ExpectRaises<Exception>([&] { page->Save(); }, kInvalidRTFSizeUnits);
  // This save is not all or nothing: settings are written one after another, so the search string
  // before the size is stored while the PDF limit after it is not. The order of writes inside Save
  // therefore matters.
  EXPECT_EQ(Stored("CAPTURE SETTINGS", "SEARCH_STRING"), "attn:");
  EXPECT_EQ(Stored("COMSERVER", "PDF_MAXIMUM_SIZE"), "<none>") << "written after the size";
  // The flag stays set after the failure, so choosing a unit and saving again writes everything,
  // including what was not reached.
  EXPECT_TRUE(page->Edited());
}

// ---------------------------------------------------------------------------------------------
// Client logging

TEST_F(ClientPagesTest, AFreshInstallationLogsErrorsAndASavedLevelReachesTheRunningLog) {
  // The log starts at the error level and is made the framework's running log, so the page can
  // change its level on save.
  auto log = MakeRef<TLinesLog>(llError);
  RunningTestFramework().FLog = log;
  Global->Set("GENERAL", "LOGSETUP", "file=/var/log/halyard.log");
  auto page = Open<TClientLogSetup>(kClientLoggingFrameClass);
  ASSERT_EQ(page->cbxLogLevel->count(), 7);
  EXPECT_EQ(page->cbxLogLevel->currentText(), "Error");
  EXPECT_EQ(page->cbxLogLevel->itemText(6), "Details");

  log->SendString(llDebug, "before", "");
  page->cbxLogLevel->setCurrentIndex(4);
  // A combo box emits activated only for a choice made by the user. After setCurrentIndex it is
  // sent by hand so that the page sees the edit.
  emit page->cbxLogLevel->activated(4);
  EXPECT_TRUE(page->Edited());
  page->Save();
  log->SendString(llDebug, "after", "");
  RunningTestFramework().FLog = nullptr;
  // The same level is sent before and after the save: dropped while the log stood at errors, kept
  // once it stood at debug. The new level does not bring back earlier lines.
  EXPECT_TRUE(log->LinesWith("before").empty());
  EXPECT_EQ(log->LinesWith("after").size(), 1u) << "no restart needed";
  EXPECT_EQ(log->ConnectionString(), "file=/var/log/halyard.log");
  // The level is stored as the index of the chosen item, so the order of the combo's items is part
  // of the stored format.
  EXPECT_EQ(Stored("GENERAL", "LOGLEVEL"), "4");
  EXPECT_EQ(Stored("GENERAL", "LOGSETUP"), "file=/var/log/halyard.log");
}

TEST_F(ClientPagesTest, AClickOnTheMailGroupAloneSavesAllFiveSettings) {
  auto page = Open<TClientLogSetup>(kClientLoggingFrameClass);
  const std::string shownHost = page->edSMTP->text().toStdString();
  const std::string shownAdmin = page->edAdminEMail->text().toStdString();
  EXPECT_FALSE(shownHost.empty());
  // The click lands near the corner of the group box, on none of its fields. It is enough to mark
  // the page edited.
  QTest::mouseClick(page->gbEmail, Qt::LeftButton, {}, QPoint(4, 4));
  EXPECT_TRUE(page->Edited());
  page->Save();
  EXPECT_EQ(Stored("GENERAL", "LOGLEVEL"), "2");
  EXPECT_EQ(Stored("GENERAL", "LOGSETUP"), "");
  // What is saved is what was displayed. The host and administrator were defaults shown by the
  // page, and the save turns them into stored settings.
  EXPECT_EQ(Stored("EMAIL", "SMTPHOST"), shownHost);
  EXPECT_EQ(Stored("EMAIL", "ADMIN"), shownAdmin);
  EXPECT_NE(Stored("EMAIL", "FROM"), "<none>");
}

// ---------------------------------------------------------------------------------------------
// Order recipients

// The recipients stored, as their namespace IDs in order.
std::vector<std::string> StoredRecipients() {
  TRef<IHL7HDList> list = NewHDList();
  // Goes through the same configuration object as the pages, so the tests do not depend on how the
  // list is laid out in the storage.
  FrameworkConfig()->GeneralConfig()->RetrieveListOfRecipients(list);
  std::vector<std::string> names;
  for (int i = 0; i < list->GetCount(); ++i) names.push_back(list->GetItem(i)->GetNameSpaceID());
  return names;
}

// Saves the given recipients as the whole list in the order given, on which the row numbers used
// by the tests depend.
void StoreRecipients(std::initializer_list<TRef<IHL7HD>> recipients) {
  TRef<IHL7HDList> list = NewHDList();
  for (const auto& hd : recipients) list->Add(hd);
  FrameworkConfig()->GeneralConfig()->SaveListOfRecipients(list);
}

// Sends a real mouse click to the middle of the row, so the selection and its signals arise as
// they do for a user. The row must exist in the list already.
void ChooseRow(QListWidget* list, int row) {
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                    list->visualItemRect(list->item(row)).center());
}

TEST_F(ClientPagesTest, ACommonRecipientIsAddedOnceWhateverAddedItsNameFirst) {
  struct TCase {
    const char* HandEntered;  // null: QML is added twice from the common list
  } cases[] = {{nullptr}, {"QML"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.HandEntered ? "by hand first" : "twice");
    Global->Clear();
    TMessageBoxCapture boxes;
    // With no hand-entered name the hook is set but not called, because the button that opens the
    // editor is clicked only in the other case. The null name is therefore not used.
    TOrderRecipientsConfig::EditHD = [&c](QWidget*, const TRef<IHL7HD>& hd) {
      hd->SetNameSpaceID(c.HandEntered);
      hd->SetUniversalID("1.2.36.99");
      hd->SetUniversalIDType("ISO");
      return true;
    };
    auto page = Open<TOrderRecipientsConfig>(kOrderRecipientsFrameClass);
    ASSERT_EQ(page->lbCommonServers->count(), 12);
    EXPECT_EQ(page->RzButton1->text(), "Add");
    EXPECT_FALSE(page->btnAdd->isEnabled());
    if (c.HandEntered) page->RzButton1->click();
    // Without a hand entry the first attempt adds and the second is refused, giving one box. With
    // "QML" entered by hand both are refused, giving two.
    for (int attempt = 0; attempt < 2; ++attempt) {
      ChooseRow(page->lbCommonServers, 0);
      EXPECT_TRUE(page->btnAdd->isEnabled());
      const int shown = page->lbChosenRecipients->count();
      page->btnAdd->click();
      // Added: the common selection goes; refused: it stays.
      EXPECT_EQ(page->lbCommonServers->selectedItems().isEmpty(),
                page->lbChosenRecipients->count() > shown);
    }
    // The hand entry has its own universal ID, so the refusal of the common "QML" rests on the
    // name alone.
    ASSERT_EQ(page->lbChosenRecipients->count(), 1);
    ASSERT_EQ(boxes.Shown().size(), c.HandEntered ? 2u : 1u);
    EXPECT_EQ(boxes.Shown().back().second, kRecipientAlreadyAdded);
    page->Save();
    EXPECT_EQ(StoredRecipients(), std::vector<std::string>{"QML"});
  }
}

TEST_F(ClientPagesTest, AHandEnteredDuplicateIsRefusedAndTheEditorReopensWithItsEntries) {
  StoreRecipients({MakeRef<TDefaultHD>("Northside Lab", "1.2.36.7", "ISO")});
  TMessageBoxCapture boxes;
  std::vector<std::string> offered;
  // The editor is offered again with the same object after a refusal, so this hook records what
  // each opening starts with and answers differently the second time.
  TOrderRecipientsConfig::EditHD = [&](QWidget*, const TRef<IHL7HD>& hd) {
    offered.push_back(hd->GetNameSpaceID() + "|" + hd->GetUniversalIDType());
    if (offered.size() == 1) {
      hd->SetNameSpaceID("Northside Lab");
      hd->SetUniversalID("1.2.36.7");
      hd->SetUniversalIDType("ISO");
    } else {
      // Only the case of the type changes, and that is enough for the entry to count as a
      // different identifier. The comparison used for hand entries keeps case.
      hd->SetUniversalIDType("iso");  // differs in case only
    }
    return offered.size() <= 2;
  };
  auto page = Open<TOrderRecipientsConfig>(kOrderRecipientsFrameClass);
  page->RzButton1->click();
  // The first opening is empty, hence "|", and the second holds what was typed before: a user
  // corrects the entry without typing it all again.
  EXPECT_EQ(offered, (std::vector<std::string>{"|", "Northside Lab|ISO"}));
  ASSERT_EQ(boxes.Shown().size(), 1u);
  EXPECT_EQ(boxes.Shown()[0].first, TMsgDlgType::mtError);
  EXPECT_EQ(boxes.Shown()[0].second, kRecipientIdentifierExists);
  // One recipient was stored and one was added; the refused attempt left nothing in the list.
  ASSERT_EQ(page->ChosenServers()->GetCount(), 2);
  EXPECT_EQ(page->ChosenServers()->GetItem(1)->GetUniversalIDType(), "iso");
  EXPECT_TRUE(page->Edited());

  offered.clear();
  TOrderRecipientsConfig::EditHD = [&](QWidget*, const TRef<IHL7HD>&) { return false; };
  page->RzButton1->click();
  EXPECT_EQ(page->ChosenServers()->GetCount(), 2) << "a cancelled editor adds nothing";
}

TEST_F(ClientPagesTest, RemovingTheDefaultLaboratoryClearsItTogetherWithTheStoredList) {
  TRef<IHL7HD> qml = MakeRef<TDefaultHD>("QML", "7C3E3681-91F6-11D2-8F2C-444553540000", "GUID");
  TRef<IHL7HD> noosa = MakeRef<TDefaultHD>("Noosa Radiology", "A5B87B80", "GUID");
  TRef<IHL7HD> hunter = MakeRef<TDefaultHD>("Hunter Radiology", "255C5E3D", "GUID");
  StoreRecipients({qml, noosa, hunter});
  TRef<IOrderConfig> order = FrameworkConfig()->OrderConfig();
  // Two of the three recipients are made defaults and the third is not, so removing each shows
  // when the store is changed at once.
  order->SetDefaultPathologyLab(qml);
  order->SetDefaultRadiologist(noosa);

  auto page = Open<TOrderRecipientsConfig>(kOrderRecipientsFrameClass);
  EXPECT_FALSE(page->RzButton2->isEnabled());
  ChooseRow(page->lbChosenRecipients, 0);
  page->RzButton2->click();
  // Stored at once, before any save, and both together.
  TRef<IHL7HD> lab = order->GetDefaultPathologyLab();
  // A cleared default may be read as null or as an HD without a name; both count as none, so the
  // check accepts either.
  EXPECT_TRUE(!lab || lab->GetNameSpaceID().empty());
  EXPECT_EQ(order->GetDefaultRadiologist()->GetNameSpaceID(), "Noosa Radiology");
  const std::vector<std::string> noosaAndHunter = {"Noosa Radiology", "Hunter Radiology"};
  // The list is stored in the same step as the default. If only the default were cleared, leaving
  // the page without saving would keep a recipient that the orders no longer refer to.
  EXPECT_EQ(StoredRecipients(), noosaAndHunter);
  EXPECT_TRUE(page->Edited());

  // A recipient that is no default leaves the store alone until the page is saved.
  ChooseRow(page->lbChosenRecipients, 1);
  page->RzButton2->click();
  EXPECT_EQ(order->GetDefaultRadiologist()->GetNameSpaceID(), "Noosa Radiology");
  EXPECT_EQ(StoredRecipients(), noosaAndHunter);
  // Row 0 is now Noosa, the default radiologist, so this removal clears that default without
  // waiting for the save below.
  ChooseRow(page->lbChosenRecipients, 0);
  page->RzButton2->click();
  TRef<IHL7HD> radiologist = order->GetDefaultRadiologist();
  EXPECT_TRUE(!radiologist || radiologist->GetNameSpaceID().empty());
  page->Save();
  EXPECT_TRUE(StoredRecipients().empty());
  auto reloaded = Open<TOrderRecipientsConfig>(kOrderRecipientsFrameClass);
  EXPECT_EQ(reloaded->lbChosenRecipients->count(), 0);
}

// ---------------------------------------------------------------------------------------------
// Order set-up

TEST_F(ClientPagesTest, AFreshOrderSetupShowsItsDefaultsAndSavesThem) {
  auto page = Open<TfOrderSetupClient>(kOrderSetupFrameClass);
  // The default is held as a code, while the combo displays the matching description from the list
  // the fixture supplies.
  EXPECT_EQ(page->SpecimenSiteCode(), "BLDV");
  EXPECT_EQ(page->cbSpecimenSource->currentText(), "Blood venous");
  EXPECT_EQ(page->cbSpecimenSource->itemText(0), "") << "the blank item comes first";
  EXPECT_EQ(page->edOldOrders->value(), 10);
  EXPECT_EQ(page->rgFontSize->checkedButton()->text(), "Large");
  EXPECT_EQ(page->rgOrderHubSendSMSDefault->checkedButton()->text(), "Undefined");
  EXPECT_EQ(page->rgOrderHubSendEmailDefault->checkedButton()->text(), "Undefined");
  EXPECT_TRUE(page->cbAddMyHealthRecordProvider->isChecked());
  EXPECT_TRUE(page->cbDefaultDoNotSendMyHR->isChecked());
  // No laboratory has been chosen, so the combo must stand at no item; showing its first entry
  // would suggest a choice that was never made.
  EXPECT_EQ(page->cbxPathLab->currentIndex(), -1);
  EXPECT_FALSE(page->Edited());

  // Button 2 is the small size. This is the only change, and the checks after Save show that
  // untouched defaults such as the site and the order count are stored with it.
  page->rgFontSize->button(2)->click();
  EXPECT_TRUE(page->Edited());
  page->Save();
  TRef<IOrderConfig> order = FrameworkConfig()->OrderConfig();
  EXPECT_EQ(order->GetOrderTestFontSizeDefault(), TFontSizeDefault::fsdSmall);
  EXPECT_EQ(Stored("ORDER_SETUP", "ORDER_DEFAULTSPECIMENSITE"), "BLDV");
  EXPECT_EQ(Stored("ORDER_SETUP", "OLD_COUNT"), "10");
  EXPECT_EQ(Stored("ORDER_SETUP", "DEFAULT_SEND_SMS"), Stored("ORDER_SETUP", "DEFAULT_SEND_EMAIL"));
}

TEST_F(ClientPagesTest, TheDefaultLaboratoryIsChosenFromTheRecipientsAndDeleteRemovesIt) {
  TRef<IHL7HD> qml = MakeRef<TDefaultHD>("QML", "7C3E3681-91F6-11D2-8F2C-444553540000", "GUID");
  TRef<IHL7HD> coastal = MakeRef<TDefaultHD>("Coastal Pathology", "38864", "AUSNATA");
  StoreRecipients({qml, coastal});
  TRef<IOrderConfig> order = FrameworkConfig()->OrderConfig();
  order->SetDefaultPathologyLab(qml);
  struct TCase {
    Qt::Key Key;
    bool Removed;
  } cases[] = {{Qt::Key_Down, false}, {Qt::Key_Delete, true}, {Qt::Key_Backspace, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Key);
    // Set again for each case, since the cases with Delete and Backspace clear it.
    order->SetDefaultPathologyLab(qml);
    auto page = Open<TfOrderSetupClient>(kOrderSetupFrameClass);
    ASSERT_EQ(page->cbxPathLab->count(), 2);
    // The combo sorts the names, whereas the recipients are stored with QML first, so a row number
    // on one page does not match an index on the other.
    EXPECT_EQ(page->cbxPathLab->itemText(0), "Coastal Pathology") << "sorted";
    EXPECT_EQ(page->cbxPathLab->currentText(), "QML");
    // Pressing a key in the combo counts as an edit. Down still leaves a laboratory chosen, while
    // Delete and Backspace take the choice away.
    QTest::keyClick(page->cbxPathLab, c.Key);
    EXPECT_TRUE(page->Edited());
    page->Save();
    TRef<IHL7HD> lab = order->GetDefaultPathologyLab();
    if (c.Removed) {
      EXPECT_TRUE(!lab || lab->GetNameSpaceID().empty());
    } else {
      ASSERT_TRUE(lab);
      EXPECT_FALSE(lab->GetNameSpaceID().empty());
    }
  }

  // Removed on the recipients page: shown cleared on the next load.
  order->SetDefaultPathologyLab(qml);
  auto recipients = Open<TOrderRecipientsConfig>(kOrderRecipientsFrameClass);
  // On the recipients page the stored order applies, so row 0 is QML, the default.
  ChooseRow(recipients->lbChosenRecipients, 0);
  recipients->RzButton2->click();
  auto page = Open<TfOrderSetupClient>(kOrderSetupFrameClass);
  EXPECT_EQ(page->cbxPathLab->currentIndex(), -1);
  // Only the other laboratory is left to choose from. The removal reached the store without a save
  // on the recipients page, so the newly opened order page already sees it.
  EXPECT_EQ(page->cbxPathLab->count(), 1);
}

TEST_F(ClientPagesTest, ASpecimenSiteTheTableDoesNotListIsKept) {
  // "CSF" is not one of the three sites the fixture lists, so there is no description to show, and
  // the page must still carry the code.
  Global->Set("ORDER_SETUP", "ORDER_DEFAULTSPECIMENSITE", "CSF");
  auto page = Open<TfOrderSetupClient>(kOrderSetupFrameClass);
  EXPECT_EQ(page->SpecimenSiteCode(), "CSF");
  // An unrelated change forces a save. Without care for unlisted codes, it would replace "CSF"
  // with an empty text.
  page->cbNehtaPath->click();
  page->Save();
  EXPECT_EQ(Stored("ORDER_SETUP", "ORDER_DEFAULTSPECIMENSITE"), "CSF");
  // Index 0 is the blank item, the way to choose no site; only this deliberate choice empties the
  // stored code.
  page->cbSpecimenSource->setCurrentIndex(0);
  page->Save();
  EXPECT_EQ(Stored("ORDER_SETUP", "ORDER_DEFAULTSPECIMENSITE"), "");
}

// ---------------------------------------------------------------------------------------------
// Data repository: status and updates

class DataRepositoryPageTest : public ClientPagesTest {
 protected:
  DataRepositoryPageTest() {
    // The fake is installed before any page is opened, because a page asks for the repository's
    // state while it loads.
    SetDataRepositoryAdmin(Repository);
    // Answers are taken from the queue in order, and an empty queue acts as the user cancelling.
    // The question is recorded with the text offered in the field, before the answer overwrites
    // it.
    TfraDataRepository::InputQuery = [this](const std::string& title, const std::string& prompt,
                                            std::string& text) {
      Asked.push_back(title + "|" + prompt + "|" + text);
      if (Answers.empty()) return false;
      text = Answers.front();
      Answers.pop_front();
      return true;
    };
    // ConfirmYes is read when the question is asked, so a test can refuse and later accept on the
    // same page.
    TfraDataRepository::Confirmation = [this](TMsgDlgType, const std::string& text) {
      Confirmed.push_back(text);
      return ConfirmYes;
    };
  }
  // Runs before the base fixture's destructor and clears what this class set; the hooks capture
  // this object and must not outlive it.
  ~DataRepositoryPageTest() override {
    TfraDataRepository::InputQuery = nullptr;
    TfraDataRepository::Confirmation = nullptr;
    SetDataRepositoryAdmin(nullptr);
  }

  std::unique_ptr<TfraDataRepository> OpenPage() {
    return Open<TfraDataRepository>(kDataRepositoryFrameClass);
  }

  static void SelectRows(TfraDataRepository& page, std::initializer_list<int> rows) {
    // Without this, rows selected by an earlier step would stay selected and be acted on too.
    page.lvTableMetaData->clearSelection();
    for (int row : rows) page.lvTableMetaData->topLevelItem(row)->setSelected(true);
  }

  // Gives the row's cells in column order: index, table name, record count, pointer in the
  // database, pointer in the configuration, full-text search.
  static std::vector<std::string> Row(const TfraDataRepository& page, int row) {
    std::vector<std::string> texts;
    QTreeWidgetItem* item = page.lvTableMetaData->topLevelItem(row);
    for (int column = 0; column < page.lvTableMetaData->columnCount(); ++column)
      texts.push_back(item->text(column).toStdString());
    return texts;
  }

  TRef<TFakeDataRepository> Repository = MakeRef<TFakeDataRepository>();
  // Replies for the input boxes, used from the front. A test that leaves one over was asked fewer
  // questions than it prepared for.
  std::deque<std::string> Answers;
  // One entry per input box, as title|prompt|offered text; the last part is empty when nothing was
  // filled in beforehand.
  std::vector<std::string> Asked;
  bool ConfirmYes = true;
  std::vector<std::string> Confirmed;
};

TEST(DataRepositoryDurationTextTest, WritesMillisecondsSecondsAndMinutes) {
  // Below a minute the text keeps its milliseconds as a fraction, as in 1234 to "1.234 seconds".
  // From a minute on, the rest follows a comma, as in 120500 to "2 minutes, 0.5 seconds", and is
  // left out when it is zero. The singular is used for exactly 1.
  struct TCase {
    std::int64_t Milliseconds;
    const char* Text;
  } cases[] = {
      {1, "1 millisecond"},           {999, "999 milliseconds"},
      {1000, "1 second"},             {1500, "1.5 seconds"},
      {1234, "1.234 seconds"},        {59999, "59.999 seconds"},
      {60000, "1 minute"},            {61000, "1 minute, 1 second"},
      {125000, "2 minutes, 5 seconds"}, {120500, "2 minutes, 0.5 seconds"},
      {60005, "1 minute, 0.005 seconds"}, {121999, "2 minutes, 1 second"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Milliseconds);
    EXPECT_EQ(DataRepositoryDurationText(c.Milliseconds), c.Text);
  }
}

TEST_F(DataRepositoryPageTest, TheStatusShowsWhetherTheDatabaseExistsAndItsTables) {
  Repository->AddTable("Virtual Files", 12, "40");
  // A record count of -1 stands for a count that is not known, and the page shows it as "n/a".
  Repository->AddTable("Pathology Codes", -1, "7");
  Repository->Tables[1].Meta.FullTextSearch = true;
  struct TCase {
    bool Exists;
    const char* Status;
    int Image;
    const char* Caption;
    int Rows;
  } cases[] = {
      {false, "Data repository database does not exist (", 1, "Table Metadata", 0},
      {true, "Data repository database exists (", 0, "Table Metadata (2)", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Status);
    // Changed before the page is opened, as the page takes the state from the repository on
    // loading. When the database is missing, the two tables known to the fake are not listed.
    Repository->Exists = c.Exists;
    auto page = OpenPage();
    EXPECT_EQ(page->lblStatus->text(), c.Status);
    EXPECT_TRUE(page->lnkRefresh->text().contains(">refresh<"));
    EXPECT_EQ(page->imgStatus->property("imageIndex").toInt(), c.Image);
    EXPECT_EQ(page->gbTableMetaData->title(), c.Caption);
    EXPECT_EQ(page->lvTableMetaData->topLevelItemCount(), c.Rows);
    EXPECT_EQ(page->lblLastUpdatedFull->text(), "Last updated (Full): never");
    EXPECT_EQ(page->lblLastUpdatedSubscribed->text(), "Last updated (Subscribed): never");
  }
  auto page = OpenPage();
  EXPECT_EQ(Row(*page, 0),
            (std::vector<std::string>{"0", "Virtual Files", "12", "40", "40", "False"}));
  EXPECT_EQ(Row(*page, 1),
            (std::vector<std::string>{"1", "Pathology Codes", "n/a", "7", "7", "True"}));
  // Loads the rows from the configuration alone: the count and the database pointer become "n/a"
  // and the search column empty, while the configured pointer still shows 40.
  page->LoadConfigOnly();
  EXPECT_EQ(Row(*page, 0),
            (std::vector<std::string>{"0", "Virtual Files", "n/a", "n/a", "40", ""}));

  // The database goes; the refresh link shows it missing.
  Repository->Exists = false;
  // Sends the link's signal directly, which is what a click on the link leads to. Until then the
  // page goes on showing the earlier state.
  page->lnkRefresh->linkActivated("#");
  EXPECT_EQ(page->lblStatus->text(), "Data repository database does not exist (");
  EXPECT_EQ(page->gbTableMetaData->title(), "Table Metadata");
}

TEST_F(DataRepositoryPageTest, TheIntervalIsShownWithItsMinimumAndChangedOnlyToAWholeMinute) {
  struct TShown {
    const char* Stored;
    const char* Label;
  } shown[] = {{"0", "Update Interval: 1 minute"},
               {"1", "Update Interval: 1 minute"},
               {"45", "Update Interval: 45 minutes"}};
  for (const auto& c : shown) {
    SCOPED_TRACE(c.Stored);
    // A stored 0 is displayed as one minute, the minimum, so the label does not show a value that
    // the change box would refuse.
    Global->Set("DATA_REPOSITORY", "updateIntervalMinutes", c.Stored);
    EXPECT_EQ(OpenPage()->lblUpdateInterval->text(), c.Label);
  }

  Global->Set("DATA_REPOSITORY", "updateIntervalMinutes", "45");
  auto page = OpenPage();
  // The cases run on one page in this order: the refused ones must leave the 45 stored above, and
  // only then do the accepted ones change it.
  struct TChange {
    const char* Typed;
    TMsgDlgType Kind;
    const char* Message;
    int Stored;
  } changes[] = {
      {"abc", TMsgDlgType::mtError, "\"abc\" is not a valid interval.", 45},
      {"", TMsgDlgType::mtError, "\"\" is not a valid interval.", 45},
      {"0", TMsgDlgType::mtError, "\"0\" is not a valid interval (minimum is one minute).", 45},
      {"-5", TMsgDlgType::mtError, "\"-5\" is not a valid interval (minimum is one minute).",
       45},
      {"1", TMsgDlgType::mtInformation, "Update interval has been changed to 1 minute.", 1},
      {"90", TMsgDlgType::mtInformation, "Update interval has been changed to 90 minutes.", 90},
  };
  for (const auto& c : changes) {
    SCOPED_TRACE(c.Typed);
    TMessageBoxCapture boxes;
    Answers = {c.Typed};
    page->ChangeUpdateInterval();
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].first, c.Kind);
    EXPECT_EQ(boxes.Shown()[0].second, c.Message);
    // Read from the configuration and not from the label, so a refused value that had been stored
    // would be noticed.
    EXPECT_EQ(FrameworkConfig()->DataRepositoryConfig()->GetUpdateIntervalMinutes(), c.Stored);
  }
  // The last part is empty: the box does not offer the current interval for editing.
  EXPECT_EQ(Asked.back(), "Change Update Interval|New Interval in Minutes:|");
  EXPECT_EQ(page->lblUpdateInterval->text(), "Update Interval: 90 minutes");
  EXPECT_FALSE(page->Edited()) << "written at once, outside the save";

  TMessageBoxCapture boxes;
  // Refusing the reset keeps the 90 minutes and shows no message, so the single box counted below
  // belongs to the accepted reset.
  ConfirmYes = false;
  page->ResetUpdateInterval();
  EXPECT_EQ(FrameworkConfig()->DataRepositoryConfig()->GetUpdateIntervalMinutes(), 90);
  ConfirmYes = true;
  page->ResetUpdateInterval();
  EXPECT_EQ(page->lblUpdateInterval->text(), "Update Interval: 30 minutes");
  ASSERT_EQ(boxes.Shown().size(), 1u);
  EXPECT_EQ(boxes.Shown()[0].second, "Update interval has been reset to 30 minutes.");
}

TEST_F(DataRepositoryPageTest, OnlyTheMasterServerOffersFullTextSearchAndTheDatabaseChanges) {
  for (bool master : {false, true}) {
    SCOPED_TRACE(master);
    // The role is stored before the page is opened, and a new page is made for each value.
    Global->Set("SERVER", "MASTER_SERVER", master ? "1" : "0");
    auto page = OpenPage();
    EXPECT_EQ(page->pnlMaster->isHidden(), !master);
    EXPECT_EQ(page->pnlSpacer->isHidden(), !master);
    // The same four actions must be off on an ordinary server and on at the master, so they follow
    // one setting.
    for (QAction* action : {page->actEnableFullTextSearch, page->actDisableFullTextSearch,
                            page->actCreateTable, page->actDeleteDatabase}) {
      SCOPED_TRACE(action->text().toStdString());
      EXPECT_EQ(action->isEnabled(), master);
    }
  }
}

TEST_F(DataRepositoryPageTest, SwitchingOffAsksOnceAndSwitchingOnNeverAsks) {
  auto page = OpenPage();
  TRef<IDataRepositoryConfig> config = FrameworkConfig()->DataRepositoryConfig();
  EXPECT_EQ(page->lblEnabled->text(), "Data repository mechanism is enabled (");
  ConfirmYes = false;
  // A refused question leaves the mechanism on and is not remembered as an answer; the next click
  // asks again.
  page->lnkEnable->linkActivated("#");
  EXPECT_TRUE(config->GetEnabled()) << "cancelled";
  ConfirmYes = true;
  page->lnkEnable->linkActivated("#");
  EXPECT_FALSE(config->GetEnabled());
  EXPECT_EQ(page->lblEnabled->text(), "Data repository mechanism is disabled (");
  // The link names what a click would do, so it offers "enable" while the mechanism is off.
  EXPECT_TRUE(page->lnkEnable->text().contains(">enable<"));
  EXPECT_EQ(page->imgEnabled->property("imageIndex").toInt(), 1);
  page->lnkEnable->linkActivated("#");
  EXPECT_TRUE(config->GetEnabled());
  // This is the second switching off on the same page after a yes, and no question is asked. Two
  // questions in all are expected: the refused one and the accepted one.
  page->lnkEnable->linkActivated("#");
  EXPECT_FALSE(config->GetEnabled());
  EXPECT_EQ(Confirmed, (std::vector<std::string>(
                           2, "Are you sure you want to disable the data repository mechanism?")));
  EXPECT_FALSE(page->Edited());

  // A new page asks again.
  auto again = OpenPage();
  // The mechanism is off at this point, so the first click switches it on silently and the second
  // is the one that asks. The consent given on the earlier page does not carry over.
  again->lnkEnable->linkActivated("#");
  again->lnkEnable->linkActivated("#");
  EXPECT_EQ(Confirmed.size(), 3u);
}

TEST_F(DataRepositoryPageTest, AnUpdateReportsItsCountAndLeavesThePageEnabledWhenItRaises) {
  auto page = OpenPage();
  struct TCase {
    int Updated;
    bool Subscribed;
    const char* Message;  // the text before the duration
  } cases[] = {
      {1, false, "1 table was updated ("},
      {0, true, "0 tables were updated ("},
      {3, false, "3 tables were updated ("},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Message);
    TMessageBoxCapture boxes;
    Repository->UpdatedCount = c.Updated;
    Repository->Calls.clear();
    if (c.Subscribed) {
      page->UpdateSubscribed();
    } else {
      page->btnUpdateNow->click();
    }
    EXPECT_EQ(Repository->Calls,
              std::vector<std::string>{c.Subscribed ? "update subscribed" : "update all"});
    ASSERT_EQ(boxes.Shown().size(), 1u);
    // Only the start of the message is compared, since the duration that follows differs from run
    // to run.
    EXPECT_EQ(boxes.Shown()[0].second.rfind(c.Message, 0), 0u) << boxes.Shown()[0].second;
    // The panel shown during an update must be hidden again by the time the result is reported.
    EXPECT_TRUE(page->pnlUpdating->isHidden());
  }

  TMessageBoxCapture boxes;
  Repository->UpdateRaises = true;
  // The error passes on to the caller, but the page must be put back first: were the panel left
  // showing or the page disabled, the user could not try again.
  EXPECT_THROW(page->UpdateAllTables(), std::runtime_error);
  EXPECT_TRUE(page->pnlUpdating->isHidden());
  EXPECT_TRUE(page->pnlMain->isEnabled());
  EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(DataRepositoryPageTest, UpdatingTheSelectedTablesSkipsOneThatNoLongerExists) {
  Repository->AddTable("Alpha", 1, "1");
  Repository->AddTable("Beta", 2, "2");
  Repository->AddTable("Gamma", 3, "3");
  auto page = OpenPage();
  SelectRows(*page, {0, 1, 2});
  // Removed from the fake after the page has listed it, so the selection still names a table that
  // has gone.
  Repository->Tables.erase(Repository->Tables.begin() + 1);  // Beta goes meanwhile
  TMessageBoxCapture boxes;
  page->UpdateSelectedTables();
  // Each table is checked again just before its update. Beta is passed over without an error, and
  // the tables after it are still updated.
  EXPECT_EQ(Repository->Calls, (std::vector<std::string>{"update Alpha", "update Gamma"}));
  ASSERT_EQ(boxes.Shown().size(), 1u);
  const std::string& text = boxes.Shown()[0].second;
  EXPECT_EQ(text.rfind("The following tables were updated (", 0), 0u);
  EXPECT_NE(text.find("):\nAlpha\nGamma\n"), std::string::npos) << text;
  EXPECT_EQ(page->lvTableMetaData->topLevelItemCount(), 2) << "refreshed";

  // Selected tables that are all gone: nothing is requested and nothing said.
  Repository->Calls.clear();
  SelectRows(*page, {0});
  // The selected row is still on the page while its table is gone. With nothing left to update,
  // the page neither calls the repository nor reports an empty result.
  Repository->Tables.clear();
  TMessageBoxCapture none;
  page->UpdateSelectedTables();
  EXPECT_TRUE(Repository->Calls.empty());
  EXPECT_TRUE(none.Shown().empty());
}

TEST_F(DataRepositoryPageTest, UpdateTableChecksTheNameAndThatTheTableExists) {
  Repository->AddTable("Alpha", 1, "1");
  auto page = OpenPage();
  SelectRows(*page, {0});
  struct TCase {
    const char* Typed;
    TMsgDlgType Kind;
    const char* Message;  // its start
    bool Requested;
  } cases[] = {
      {"", TMsgDlgType::mtError, "Table name is blank.", false},
      {"Gone", TMsgDlgType::mtError, "Table \"Gone\" does not exist.", false},
      {"Alpha", TMsgDlgType::mtInformation, "Table \"Alpha\" has been updated (", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Typed);
    TMessageBoxCapture boxes;
    Repository->Calls.clear();
    Answers = {c.Typed};
    page->btnUpdateTable->click();
    // The selected table's name is offered on each question, although the answer typed may be
    // another name.
    EXPECT_EQ(Asked.back(), "Update Table|Enter table name:|Alpha") << "the selected row offered";
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].first, c.Kind);
    EXPECT_EQ(boxes.Shown()[0].second.rfind(c.Message, 0), 0u) << boxes.Shown()[0].second;
    // The refused names must not reach the repository: the blank and missing-table checks come
    // before the update call.
    EXPECT_EQ(Repository->Calls.size(), c.Requested ? 1u : 0u);
  }
}

TEST_F(DataRepositoryPageTest, TheSelectedRowsAreCopiedAndTheirPointersAndSearchSwitched) {
  Repository->AddTable("Alpha", 1, "11");
  Repository->AddTable("Beta", -1, "22");
  auto page = OpenPage();
  // Nothing is selected yet, and in that case all rows are copied. With a selection, as in the
  // next step, only the selected ones are. The heading line comes first both times.
  page->CopyTableMetaData();
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(),
            "Table Name,Record Count,Continuation Pointer (DB),Continuation Pointer (Config)\n"
            "Alpha,1,11,11\nBeta,n/a,22,22");
  SelectRows(*page, {1});
  page->CopyTableMetaData();
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(),
            "Table Name,Record Count,Continuation Pointer (DB),Continuation Pointer (Config)\n"
            "Beta,n/a,22,22");
  SelectRows(*page, {0, 1});
  page->CopySelectedTableNames();
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "Alpha\nBeta");

  TMessageBoxCapture boxes;
  page->ResetSelectedContinuationPointers();
  // Column 3 is the pointer in the database. It reads "0" without an explicit refresh, so the
  // reset reloads the rows.
  EXPECT_EQ(Row(*page, 0)[3], "0") << "reloaded";
  // Selected afresh because the reload after the reset rebuilt the rows.
  SelectRows(*page, {0, 1});
  page->SetSelectedFullTextSearch(true);
  EXPECT_EQ(Row(*page, 1)[5], "True");
  ASSERT_EQ(boxes.Shown().size(), 2u);
  EXPECT_EQ(boxes.Shown()[0].second,
            "The following tables had their continuation pointer reset:\nAlpha\nBeta\n");
  EXPECT_EQ(boxes.Shown()[1].second,
            "The following tables have had Full Text Search Enabled:\nAlpha\nBeta\n");
}

TEST_F(DataRepositoryPageTest, OnlyTheOrphanCheckDaysAreSavedAndOnlyWhenEdited) {
  auto page = OpenPage();
  EXPECT_EQ(page->edtDaysUntilOrphanCheck->value(), 30);
  const auto before = Global->Values();
  // Nothing has been edited, so the displayed default of 30 must not be stored.
  page->Save();
  EXPECT_EQ(Global->Values(), before);
  // The change is made in code, and the page still counts it as an edit. The other items on this
  // page are written at once by their own commands, so this number is what Save is for.
  page->edtDaysUntilOrphanCheck->setValue(7);
  EXPECT_TRUE(page->Edited());
  page->Save();
  EXPECT_EQ(Stored("DATA_REPOSITORY", "DAYS_UNTIL_DATABASE_ORPHAN_CHECK"), "7");
  EXPECT_FALSE(page->Edited());
}

TEST_F(DataRepositoryPageTest, TheLastUpdatedTimeIsSetFromLocaleOrHL7TextAndAFutureOneAsked) {
  auto page = OpenPage();
  TMessageBoxCapture boxes;
  Answers = {"not a time"};
  page->SetLastUpdated();
  ASSERT_EQ(boxes.Shown().size(), 1u);
  EXPECT_EQ(boxes.Shown()[0].second,
            "Could not set last updated; \"not a time\" is not a valid datetime.");
  // The digits are the HL7 form, from the year down to the seconds without separators. A text in
  // the locale's form is accepted as well, and anything else gives the error above.
  Answers = {"20250314093000"};
  page->SetLastUpdated();
  EXPECT_NE(Repository->Full, 0);
  EXPECT_EQ(page->lblLastUpdatedFull->text().toStdString(),
            "Last updated (Full): " + DateTimeToStr(Repository->Full));
  // Kept so that the refusal can be compared with the exact earlier value; a future time must
  // leave it as it was and not clear it.
  const double set = Repository->Full;
  ConfirmYes = false;
  Answers = {"29991231"};
  page->SetLastUpdated();
  EXPECT_EQ(Repository->Full, set) << "a future time refused";
  EXPECT_EQ(Confirmed.size(), 1u);
  page->ResetLastUpdated();
  EXPECT_EQ(page->lblLastUpdatedFull->text(), "Last updated (Full): never");
}

// ---------------------------------------------------------------------------------------------
// Data repository: tools and search

TEST(DataRepositorySizeTextTest, WritesTheLargestUnitWithUpToTwoDecimals) {
  // The unit is chosen before rounding: 1048575 is still below one megabyte, so it is written in
  // KB, where 1023.999 rounds to 1024. Zeros after the point are dropped, and 2442100 / 1048576 =
  // 2.329 becomes "2.33 MB".
  struct TCase {
    std::uint64_t Bytes;
    const char* Text;
  } cases[] = {
      {0, "0 B"},           {1023, "1023 B"},          {1024, "1 KB"},
      {1536, "1.5 KB"},     {1048575, "1024 KB"},      {1048576, "1 MB"},
      {2442100, "2.33 MB"}, {1073741824, "1 GB"},      {1099511627776ULL, "1 TB"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Bytes);
    EXPECT_EQ(DataRepositorySizeText(c.Bytes), c.Text);
  }
}

TEST_F(DataRepositoryPageTest, ResetEntireConfigurationOnlySaysItIsNoLongerSupported) {
  Repository->AddTable("Alpha", 1, "5");
  auto page = OpenPage();
  TMessageBoxCapture boxes;
  page->ResetEntireConfiguration();
  ASSERT_EQ(boxes.Shown().size(), 1u);
  EXPECT_EQ(boxes.Shown()[0].second, "Dangerous!!! No longer supported!.");
  // The command ends with its message: the repository is not called, and no question is asked
  // either, so nobody is led to confirm something that will not happen.
  EXPECT_TRUE(Repository->Calls.empty());
  EXPECT_TRUE(Asked.empty());
  EXPECT_TRUE(Confirmed.empty());
}

TEST_F(DataRepositoryPageTest, CreateTableNeverAsksForADefinitionOfAnExistingTable) {
  Global->Set("SERVER", "MASTER_SERVER", "1");
  Repository->AddTable("Alpha", 1, "5");
  auto page = OpenPage();
  ASSERT_TRUE(page->actCreateTable->isEnabled());
  // A second answer is prepared for "Alpha", but only one question may be asked: the name is
  // checked for validity and for an existing table before a definition is requested.
  struct TCase {
    std::deque<std::string> Typed;
    size_t Asked;
    const char* Message;  // its start
  } cases[] = {
      {{"Alpha", "RDF|9"}, 1, "Table \"Alpha\" already exists."},
      {{"it's"}, 1, "Table name has a bad character."},
      {{"Beta", "RDF|2|code^ST^10"}, 2,
       "Table \"Beta\" has been created with the following definition:\n\nRDF|2|code^ST^10"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Typed.front());
    TMessageBoxCapture boxes;
    Asked.clear();
    Answers = c.Typed;
    page->actCreateTable->trigger();
    EXPECT_EQ(Asked.size(), c.Asked);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].second, c.Message);
  }
  EXPECT_EQ(Asked[0], "Create Table|Enter table name:|") << "not pre-filled";
  // Asked still holds the questions of the last case. The definition box, unlike the name box,
  // starts with a text, "RDF|0".
  EXPECT_EQ(Asked[1], "Create Table|Enter table definition:|RDF|0");
  ASSERT_EQ(Repository->Calls.size(), 1u);
  // The key at the end differs from run to run, so the start is compared as text and the rest only
  // by its length: 36 characters, a GUID with hyphens and without braces.
  EXPECT_EQ(Repository->Calls[0].rfind("add Beta RDF|2|code^ST^10 fts ", 0), 0u);
  EXPECT_EQ(Repository->Calls[0].size(), std::string("add Beta RDF|2|code^ST^10 fts ").size() + 36)
      << "a GUID as the key";
  EXPECT_EQ(page->gbTableMetaData->title(), "Table Metadata (2)");
}

TEST_F(DataRepositoryPageTest, DeletingTheDatabaseShowsItMissingAfterTheRefresh) {
  Global->Set("SERVER", "MASTER_SERVER", "1");
  Repository->AddTable("Alpha", 1, "5");
  auto page = OpenPage();
  ConfirmYes = false;
  // Refused first, to show that the database is deleted only after a yes.
  page->actDeleteDatabase->trigger();
  EXPECT_TRUE(Repository->Exists);
  ConfirmYes = true;
  TMessageBoxCapture boxes;
  page->actDeleteDatabase->trigger();
  EXPECT_EQ(Repository->Calls, std::vector<std::string>{"delete database"});
  EXPECT_TRUE(boxes.Shown().empty());
  EXPECT_EQ(page->lblStatus->text(), "Data repository database exists (") << "not refreshed";
  page->lnkRefresh->linkActivated("#");
  EXPECT_EQ(page->lblStatus->text(), "Data repository database does not exist (");
  EXPECT_EQ(page->lvTableMetaData->topLevelItemCount(), 0);

  // The first call creates the database that was deleted above, and the second finds it and says
  // so. Creating also refreshes the status, which deleting does not.
  page->CreateDatabase();
  page->CreateDatabase();
  ASSERT_EQ(boxes.Shown().size(), 2u);
  EXPECT_EQ(boxes.Shown()[0].second, "Database has been created.");
  EXPECT_EQ(boxes.Shown()[1].second, "Database already exists.");
  EXPECT_EQ(page->lblStatus->text(), "Data repository database exists (");
}

TEST_F(DataRepositoryPageTest, DataTypesPutSevenLinesOnTheClipboard) {
  auto page = OpenPage();
  TMessageBoxCapture boxes;
  page->CopyDataTypes();
  // The number of pieces also shows that no line break follows the last line, since that would add
  // an empty eighth entry.
  const QStringList lines = QGuiApplication::clipboard()->text().split('\n');
  EXPECT_EQ(lines, (QStringList{"dataType,hl7DataType", "string,ST", "integer,NM",
                                "boolean,BOOLEAN", "date,TS", "text,TEXT", "binary,BINARY"}));
  ASSERT_EQ(boxes.Shown().size(), 1u);
  EXPECT_EQ(boxes.Shown()[0].second, "Data types have been copied to the clipboard.");
}

TEST_F(DataRepositoryPageTest, ASearchShowsTheColumnsAndTheRowsItFinds) {
  Repository->AddTable("Codes", 2, "5");
  Repository->Tables[0].Rows = {"RDT|A1|Alpha", "RDT|B2|Beta"};
  auto page = OpenPage();
  // An empty query finds every row. The quotes in the third query are part of the text searched
  // for, so it matches nothing, and the column line is shown all the same.
  struct TCase {
    const char* Query;
    const char* Shown;
    const char* Count;
  } cases[] = {
      {"", "RDF|2|name^ST^100\r\nRDT|A1|Alpha\r\nRDT|B2|Beta\r\n", "2"},
      {"Beta", "RDF|2|name^ST^100\r\nRDT|B2|Beta\r\n", "1"},
      {"nothing' OR '1'='1", "RDF|2|name^ST^100\r\n", "0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Query);
    TMessageBoxCapture boxes;
    Repository->Calls.clear();
    page->edtSearchTableName->setText("Codes");
    page->edtSearchQuery->setText(c.Query);
    page->btnSearch->click();
    EXPECT_EQ(Repository->Calls, std::vector<std::string>{std::string("search Codes ") + c.Query})
        << "the query handed over as a value";
    // The repository ends its lines with carriage return and line feed, while a text edit returns
    // line feeds only, so the expected text is converted before comparing.
    EXPECT_EQ(page->memoSearch->toPlainText().toStdString(),
              QString::fromStdString(c.Shown).replace("\r\n", "\n").toStdString());
    // Counts the data rows and not the column line, so a search without a match gives 0 although
    // one line is shown.
    page->CountSearchRows();
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].second, c.Count);
  }
  page->CopySearchResult();
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "RDF|2|name^ST^100\r");

  // Refused names and missing tables search nothing.
  struct TRefusal {
    const char* Table;
    TMsgDlgType Kind;
    const char* Message;
  } refusals[] = {{"", TMsgDlgType::mtWarning, "Table name is blank."},
                  {"Gone", TMsgDlgType::mtError, "Table \"Gone\" does not exist."}};
  // Both refusals happen before the repository is called. A blank name is only a warning here,
  // while a missing table is an error.
  for (const auto& r : refusals) {
    SCOPED_TRACE(r.Table);
    TMessageBoxCapture boxes;
    Repository->Calls.clear();
    page->edtSearchTableName->setText(r.Table);
    page->btnSearch->click();
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].first, r.Kind);
    EXPECT_EQ(boxes.Shown()[0].second, r.Message);
    EXPECT_TRUE(Repository->Calls.empty());
  }

  // Double-clicks fill the edits: the selected table, and "RDT*" for an empty query.
  SelectRows(*page, {0});
  // Both fields are emptied first, since the double-click is meant to fill an empty query. The
  // table name then comes from the selected row.
  page->edtSearchTableName->clear();
  page->edtSearchQuery->clear();
  QTest::mouseDClick(page->edtSearchTableName, Qt::LeftButton);
  QTest::mouseDClick(page->edtSearchQuery, Qt::LeftButton);
  EXPECT_EQ(page->edtSearchTableName->text(), "Codes");
  EXPECT_EQ(page->edtSearchQuery->text(), "RDT*");
}

TEST_F(DataRepositoryPageTest, OpenShowsTheDataFolderWithTheDatabaseSelectedWhenItExists) {
  ScopedFolder folder;
  const std::filesystem::path base = folder.Path();
  RunningTestFramework().SetBaseDirectory(base.string());
  std::vector<std::string> opened;
  TfraDataRepository::OpenFolder = [&](const std::string& dir, const std::string& file) {
    opened.push_back(dir + "|" + file);
  };
  auto page = OpenPage();
  page->OpenDataFolder();
  const std::filesystem::path file = base / "data_repository.db3";
  // The unnamed stream is closed at the end of this statement, so the file is complete for the
  // lines below. Its single byte is the "1 B" reported for the size later on.
  std::ofstream(file) << "x";
  QTest::mouseDClick(page->lblStatus, Qt::LeftButton);
  // The base folder does not exist now, so nothing is opened: two entries are expected from the
  // three attempts.
  RunningTestFramework().SetBaseDirectory((base / "missing").string());
  page->OpenDataFolder();
  // The hook refers to the local list, and the fixture's destructor does not clear this one, so it
  // must be reset before the test ends.
  TfraDataRepository::OpenFolder = nullptr;
  EXPECT_EQ(opened,
            (std::vector<std::string>{base.string() + "/|", base.string() + "/|" + file.string()}));

  // The path and size commands use the path that the repository reports, so they work although the
  // base folder was moved to a missing one.
  Repository->Path = file.string();
  page->CopyDatabasePath();
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), file.string());
  TMessageBoxCapture boxes;
  page->ShowDatabaseSize();
  Repository->Path = (base / "missing.db3").string();
  page->ShowDatabaseSize();
  ASSERT_EQ(boxes.Shown().size(), 2u);
  EXPECT_EQ(boxes.Shown()[0].second, "Data repository database size: 1 B");
  EXPECT_EQ(boxes.Shown()[1].second, "Unable to determine data repository database size.");
}

TEST_F(DataRepositoryPageTest, AUserCodeNeedsATableAUserAndAText) {
  Repository->AddTable("Codes", 2, "5");
  auto page = OpenPage();
  // The questions come in the order table, user, text, and each is checked before the next is
  // asked: a user of blanks stops the first case before a text is requested.
  struct TCase {
    std::deque<std::string> Typed;
    const char* Message;
    bool Added;
  } cases[] = {
      {{"Codes", " "}, "Username cannot be blank.", false},
      {{"Codes", "jo", ""}, "Text cannot be blank.", false},
      {{"Codes", "jo", "Seen"}, "Text \"Seen\" for table \"Codes\" from user \"jo\" was added.",
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Message);
    TMessageBoxCapture boxes;
    Repository->Calls.clear();
    Answers = c.Typed;
    page->AddUserCode();
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].second, c.Message);
    // The code is added only when all three answers have passed; a refused text leaves the
    // repository uncalled even though the table and the user were good.
    EXPECT_EQ(Repository->Calls.size(), c.Added ? 1u : 0u);
  }
  TMessageBoxCapture boxes;
  // One takes the singular, while zero and four take the plural. All three are reported, so
  // sending nothing is not silent.
  for (int sent : {1, 0, 4}) {
    Repository->UserCodes = sent;
    page->SendUserCodesToMaster();
  }
  ASSERT_EQ(boxes.Shown().size(), 3u);
  EXPECT_EQ(boxes.Shown()[0].second, "1 user code was sent to the master server.");
  EXPECT_EQ(boxes.Shown()[1].second, "0 user codes were sent to the master server.");
  EXPECT_EQ(boxes.Shown()[2].second, "4 user codes were sent to the master server.");
}

TEST_F(DataRepositoryPageTest, TheTableToolsAskForTheSelectedNameAndSayWhatTheyDid) {
  Repository->AddTable("Alpha", 1, "5");
  auto page = OpenPage();
  using TTool = void (TfraDataRepository::*)();
  // Each case runs one tool through a pointer to its method. An empty list of answers means that
  // the first box is cancelled, and a null message means that nothing may then be shown.
  struct TCase {
    TTool Tool;
    std::deque<std::string> Typed;
    const char* Asked;  // the first input box
    const char* Message;
    const char* Calls;  // the repository's changes, comma-joined
  } cases[] = {
      {&TfraDataRepository::TableExists, {"Alpha"}, "Table Exists|Enter table name:|Alpha",
       "Table \"Alpha\" exists.", ""},
      {&TfraDataRepository::TableExists, {"Beta"}, "Table Exists|Enter table name:|Alpha",
       "Table \"Beta\" does not exist.", ""},
      {&TfraDataRepository::RetrieveTableDefinition, {"Alpha"},
       "Retrieve Table Definition|Enter table name:|Alpha",
       "Definition for table \"Alpha\" (copied to clipboard):\n\nRDF|2|name^ST^100", ""},
      {&TfraDataRepository::TestTableNameValidity, {"it's"},
       "Test Table Name Validity|Enter table name:|", "Table name has a bad character.", ""},
      {&TfraDataRepository::TestTableNameValidity, {"Codes"},
       "Test Table Name Validity|Enter table name:|", "Table name \"Codes\" is valid.", ""},
      {&TfraDataRepository::CleanTableName, {""}, "Clean Table Name|Enter table name:|",
       "Could not clean table name; it was not possible given the input.", ""},
      {&TfraDataRepository::PrepareSearchString, {"lab"},
       "Prepare Search String|Enter search string:|", "Input:\nlab\n\nOutput:\n\"lab\"*\n", ""},
      {&TfraDataRepository::ResetContinuationPointer, {"Alpha"},
       "Reset Table Continuation Pointer|Enter table name:|Alpha",
       "Table \"Alpha\" has had its continuation pointer reset.", "reset Alpha"},
      {&TfraDataRepository::DeleteAllData, {"Alpha"},
       "Delete All Data (Flag As Deleted)|Enter table name:|Alpha",
       "Table \"Alpha\" has been deleted of all data (flagged as deleted).", "flag Alpha"},
      {&TfraDataRepository::DeleteTable, {"Alpha"},
       "Delete Table (Permanent)|Enter table name:|Alpha",
       "Table \"Alpha\" has been permanently deleted.", "drop Alpha"},
      {&TfraDataRepository::DeleteTable, {}, "Delete Table (Permanent)|Enter table name:|Alpha",
       nullptr, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Asked);
    // Selected again before each tool, because an earlier one may have reloaded the rows, and the
    // offered name depends on the selection.
    SelectRows(*page, {0});
    TMessageBoxCapture boxes;
    Asked.clear();
    Repository->Calls.clear();
    Answers = c.Typed;
    (page.get()->*c.Tool)();
    ASSERT_FALSE(Asked.empty());
    // Tools that act on an existing table offer the selected name "Alpha"; those that only try out
    // a text, such as the validity test, start empty.
    EXPECT_EQ(Asked[0], c.Asked);
    if (c.Message) {
      ASSERT_EQ(boxes.Shown().size(), 1u);
      EXPECT_EQ(boxes.Shown()[0].second, c.Message);
    } else {
      EXPECT_TRUE(boxes.Shown().empty()) << "cancelled silently";
    }
    std::string calls;
    for (const std::string& call : Repository->Calls) calls += (calls.empty() ? "" : ",") + call;
    EXPECT_EQ(calls, c.Calls);
  }
  // The definition was copied several cases ago and is still there, so none of the tools run since
  // then has touched the clipboard.
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "RDF|2|name^ST^100");

  // A full reset goes on only after both questions.
  Repository->Calls.clear();
  Confirmed.clear();
  // A no to the first question ends the reset, so the second one is not asked and one confirmation
  // is recorded.
  ConfirmYes = false;
  page->FullReset();
  EXPECT_EQ(Confirmed.size(), 1u);
  ConfirmYes = true;
  TMessageBoxCapture boxes;
  page->FullReset();
  EXPECT_EQ(Confirmed.back(), "Re-confirm entire full reset?");
  // The single call comes from the second attempt; the refused one left no trace in the
  // repository.
  EXPECT_EQ(Repository->Calls, std::vector<std::string>{"full reset"});
  ASSERT_EQ(boxes.Shown().size(), 1u);
  EXPECT_EQ(boxes.Shown()[0].second,
            "Database has been deleted and the entire configuration been reset.");
  // The title shows a count of 0 and not the plain caption used for a missing database, so after
  // the reset the page finds a database without tables.
  EXPECT_EQ(page->gbTableMetaData->title(), "Table Metadata (0)");
}

}  // namespace
}  // namespace halyard
