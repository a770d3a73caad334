// "Create &Order" in the main window: without a server and token it says so and opens nothing;
// with them the request form opens for the logged-in provider on the editing model's server.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>

#include <string>
#include <vector>

#include "FakeTolvane.h"
#include "Halyard/FHalyardMain.h"
#include "PKI/PKIGlobal.h"
#include "config/ConfigObjects.h"
#include "config/DataRepositoryConfig.h"
#include "config/FrameworkConfigIntf.h"
#include "dialogs_ui/datatypes/FAddCXHealthFund.h"
#include "dialogs_ui/orders/FAusPathSelect.h"
#include "editing/HL7EditingModel.h"
#include "editing/RegisterEditing.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/model/HL7SegmentViews.h"
#include "hl7client/caches/DLookupTables.h"
#include "logging/ebStatusManager.h"
#include "login/LoginBase.h"
#include "parsers/RegisterParsers.h"
#include "ui/UiTestSupport.h"
#include "util/ebCmdLine.h"

namespace halyard {
namespace {

class MainWindowOrderTest : public TTolvaneTest {
 protected:
  void SetUp() override {
    // Registered before the framework starts, so that its shut-down drops the service.
    RegisterLookupTables();
    TTolvaneTest::SetUp();
    EnsureApplication();
    RunningTestFramework().FStatusManager = MakeRef<TStatusManager>();
    SetCmdLineParams(std::vector<std::string>{});
    RegisterEditing();
    // The catalogue's search table is not kept here.
    FrameworkConfig()->DataRepositoryConfig()->SetEnabled(false);
    RegisterParsers();
    SetHealthFundsSource([] { return std::string(); });
    TfrmAusPathSelect::SetFormRunner([this](TfrmAusPathSelect& form) {
      THL7EditingModel& model = form.Presenter().Model();
      FOrderedBy.push_back(model.ORC()->getOrdering_Provider()->GetIDNumber());
      FConnected.push_back(model.Connection() != nullptr);
      // The form asks the log-in service for its user, which announces the identity it logged
      // in with.
      TriggerLoginStatus("Jane Citizen (0123456A)");
      QApplication::processEvents();
      return int(QDialog::Rejected);
    });
  }
  void TearDown() override {
    TfrmAusPathSelect::SetFormRunner(nullptr);
    SetHealthFundsSource(nullptr);
    ReleasePKIGlobals();
    RunningTestFramework().FStatusManager = nullptr;
    TTolvaneTest::TearDown();
  }
  static TMainWindowHost OrderHost() {
    TMainWindowHost host;
    host.TrayAvailable = false;
    return host;
  }
  static void CreateOrder(TfrmHalyard& window) {
    QAction* action = window.ActionByName("actCreateOrder");
    action->setEnabled(true);
    action->trigger();
    QApplication::processEvents();
  }

  std::vector<std::string> FOrderedBy;
  std::vector<bool> FConnected;
};

TEST_F(MainWindowOrderTest, CreateOrderOpensTheRequestFormOnlyWithAServerAndAToken) {
  TfrmHalyard window(OrderHost());
  window.Presenter().ServerChoice().SetTokenSetup([](bool) { return false; });
  {
    TMessageBoxCapture boxes;
    CreateOrder(window);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].first, TMsgDlgType::mtError);
    EXPECT_EQ(boxes.Shown()[0].second,
              "Please select a server or insert a PKI token to before creating an order");
  }
  EXPECT_TRUE(FOrderedBy.empty());

  AddServer({"Bay View", "BAYVIEW^1.2.36.1^L", "0123456A^Citizen^Jane", "", ""});
  AnswerDiscovery();
  window.Presenter().ServerChoice().SetOwnAddressCheck([](IServerDiscovery&) { return true; });
  window.Presenter().ServerChoice().SetTokenSetup([](bool) { return true; });
  TMessageBoxCapture boxes;
  CreateOrder(window);
  EXPECT_TRUE(boxes.Shown().empty()) << boxes.Shown().front().second;
  ASSERT_TRUE(window.Presenter().LoggedInUser());
  EXPECT_EQ(FOrderedBy, (std::vector<std::string>{"0123456A"}));
  EXPECT_EQ(FConnected, (std::vector<bool>{true}));
  EXPECT_NE(window.windowTitle().toStdString().find(" as Jane Citizen"), std::string::npos)
      << "the caption keeps the user after the order: " << window.windowTitle().toStdString();
}

}  // namespace
}  // namespace halyard
