// Under Xvfb (CTest label gui): the main configuration editor in a real window over the client's
// pages as start-up registers them: each client page visited and saved as config-<page>.png in
// the build folder, the capture search string changed, then OK and the store checked.
#include <gtest/gtest.h>

#include "config/StaticServers.h"
#include "config_ui/fraMessagingServers.h"
#include "platform/KeyStore.h"
#include "platform/MachineSecretKey.h"
#include "support/ScopedFolder.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include <cctype>

#include "ConfigTestPages.h"
#include "FakeDataRepository.h"
#include "PKI_ui/PKIConfigFrames.h"
#include "config_ui/ClientConfigFrames.h"
#include "config_ui/fraDataRepository.h"
#include "config_ui/fraHalyardCapture.h"
#include "config_ui/fraHttpClientConfig.h"
#include "config_ui/fraOrderConfigClient.h"
#include "config_ui/frmOskelConfigEdit.h"
#include "core/StringList.h"
#include "hl7/HL7RegistrarFake.h"
#include "ui/UiTestSupport.h"

namespace halyard {
namespace {

// "Report capture options" -> "report-capture-options".
std::string PageFileName(const std::string& caption) {
  // Runs of other characters collapse into one dash: none is added at the start or after another
  // dash, but one at the end stays. So "Log & Trace (new)" gives "log-trace-new-".
  std::string name;
  for (char c : caption) {
    // The casts matter because isalnum and tolower are undefined for negative values, which a
    // plain char can hold for non-ASCII bytes.
    if (std::isalnum(static_cast<unsigned char>(c))) {
      name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    } else if (!name.empty() && name.back() != '-') {
      name += '-';
    }
  }
  return name;
}

// The editor fixture is a base class, so the framework and its stores are already running when
// this constructor's body starts, and they stop only after this destructor's body has finished.
class ClientPagesGui : public ::testing::Test, public TConfigEditorFixture {
 protected:
  // FKeys is initialised before this body although it is declared last, so its paths can be used
  // here. What is set up below is process-wide rather than held by the fixture, so each new hook
  // or registration needs its undoing in the destructor.
  ClientPagesGui() {
    // The messaging servers page reads the key stores and the discovery key, a secret setting.
    SetKeyStoreFiles(FKeys.File("user-registry"), FKeys.File("machine-registry"));
    Global->FileName = FKeys.File("Halyard.db3");
    RunningTestFramework().FHL7Registrar = MakeRef<TFakeHL7Registrar>();
    RegisterPKIConfigFrames();
    RegisterClientFrameClasses();
    TfraHttpClient::ListCertificateNames = [](TStringList& names) { names.Add("Dr Jo Example"); };
    TfraHttpClient::ApplyProxySettings = [] {};
    TfrHalyardCapture::RegisterHotKey = [](const std::string&) {};
    TfOrderSetupClient::ListSpecimenSites = [](TStringList& sites) {
      sites.Add("BLDV=Blood venous");
    };
    auto repository = MakeRef<TFakeDataRepository>();
    repository->AddTable("Virtual Files", 14, "1187");
    repository->AddTable("Pathology Test Codes", 2318, "90412");
    repository->AddTable("User Codes", -1, "0");
    // Tables[0] is "Virtual Files", the first table added. The test later searches that table by
    // name and expects the logo.png row, so keep the order of the AddTable calls and this index in
    // step.
    repository->Tables[0].Rows = {"RDT|letterhead.rtf|e1xydGYxIH0=", "RDT|logo.png|iVBORw0KGgo="};
    SetDataRepositoryAdmin(repository);
  }
  // The key store paths are reset here, while the folder behind them still exists; FKeys goes
  // after this body, and the base class then stops the framework.
  ~ClientPagesGui() override {
    TfraHttpClient::ListCertificateNames = nullptr;
    TfraHttpClient::ApplyProxySettings = nullptr;
    TfrHalyardCapture::RegisterHotKey = nullptr;
    TfOrderSetupClient::ListSpecimenSites = nullptr;
    SetDataRepositoryAdmin(nullptr);
    UnregisterClientFrameClasses();
    SetKeyStoreFiles("", "");
    ForgetMachineSecretKeys();
  }
  ScopedFolder FKeys{"client-pages-gui"};
};

TEST_F(ClientPagesGui, VisitEveryClientPageChangeTheSearchStringAndOK) {
  if (!HasDisplay()) GTEST_SKIP() << "needs an X display (Xvfb)";
  TRef<TConfigItemList> list = MakeRef<TConfigItemList>();
  // Registration takes no argument and fills the list it finds in the framework's FConfig. The
  // list is attached just for that call and afterwards handed to the form directly.
  RunningTestFramework().FConfig = list;
  RegisterClientConfigurationFrames();
  RunningTestFramework().FConfig = nullptr;

  // A stored server of a kind the client does not send by shows marked on its page.
  WriteStaticServers(krCurrentUser,
                     {{"Demo practice server", "10.0.0.5", 8080, "HTTP"}, {"Lab", "lab.local", 2575, "MLLP"}});
  TOskelConfigEditForm form;
  form.Framework = Framework();
  form.ConfigItemList = list.get();
  form.SetCaptionDetails("Halyard", "Harbour Clinic", "Client");
  form.resize(900, 640);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));

  int visited = 0;
  for (const std::string& className : ClientConfigurationFrameClasses()) {
    // The PKI set-up page is left out of the tour, which is why the count after the loop is
    // expected to be one less than the number of classes.
    if (className == kPKISetupFrameClass) continue;
    const QString caption = QString::fromStdString(RegisteredConfigurationName(className));
    SCOPED_TRACE(caption.toStdString());
    // The page is picked by its caption, so two pages with the same caption would fail here rather
    // than have the wrong one clicked.
    const auto found = form.ListBox1->findItems(caption, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    // visualItemRect is in viewport coordinates, so the click has to go to the viewport and not to
    // the list box itself.
    QTest::mouseClick(form.ListBox1->viewport(), Qt::LeftButton, {},
                      form.ListBox1->visualItemRect(found[0]).center());
    QWidget* page = nullptr;
    // The panel can hold frames of pages visited earlier, so a frame counts as the current page
    // only if it is visible and bears the clicked caption.
    for (auto* frame : form.pnlFrame->findChildren<TConfigurationFrame*>())
      if (frame->isVisible() && frame->ConfigurationName() == caption.toStdString()) page = frame;
    ASSERT_TRUE(page);
    // qobject_cast gives null for other page classes, so this block and the two like it run only
    // on the page they are meant for.
    if (auto* capture = qobject_cast<TfrHalyardCapture*>(page)) {
      QTest::mouseClick(capture->edSearchString, Qt::LeftButton);
      // With the old text selected, the typed keys replace it instead of adding to it, and the
      // store must later hold exactly "attn:".
      capture->edSearchString->selectAll();
      QTest::keyClicks(capture->edSearchString, "attn:");
      EXPECT_TRUE(form.btnApply->isEnabled());
    }
    if (auto* servers = qobject_cast<TfraMessagingServers*>(page)) {
      EXPECT_EQ(servers->grdServers->rowCount(), 2);
      EXPECT_TRUE(servers->lblNotUsable->isVisible());
      // A server's whole name shows in its column.
      const QString name = servers->grdServers->item(0, 0)->text();
      EXPECT_GE(servers->grdServers->columnWidth(0),
                servers->grdServers->fontMetrics().horizontalAdvance(name))
          << name.toStdString();
    }
    if (auto* repository = qobject_cast<TfraDataRepository*>(page)) {
      QTest::keyClicks(repository->edtSearchTableName, "Virtual Files");
      QTest::mouseClick(repository->btnSearch, Qt::LeftButton);
      EXPECT_TRUE(repository->memoSearch->toPlainText().contains("RDT|logo.png"));
    }
    // Lets pending layout and paint events run before the picture is taken.
    QCoreApplication::processEvents();
    const QString file = QStringLiteral(HALYARD_SCREENSHOT_DIR "/config-") +
                         QString::fromStdString(PageFileName(caption.toStdString())) + ".png";
    EXPECT_TRUE(form.grab().save(file));
    ++visited;
  }
  // Catches a class list that no longer contains the skipped page, since the tour would then visit
  // them all.
  EXPECT_EQ(visited, static_cast<int>(ClientConfigurationFrameClasses().size()) - 1);

  QTest::mouseClick(form.btnOK, Qt::LeftButton);
  EXPECT_EQ(form.result(), QDialog::Accepted);
  EXPECT_EQ(Global->ReadString("CAPTURE SETTINGS", "SEARCH_STRING", ""), "attn:");
  EXPECT_EQ(Global->ReadString("GENERAL", "HTTP_CLIENT_IMPLEMENTATION2", "<none>"), "<none>")
      << "pages only visited write nothing";
}

}  // namespace
}  // namespace halyard
