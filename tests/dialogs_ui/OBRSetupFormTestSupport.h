// The world the "Report Details" widget tests run in: the data-type editors' framework, the
// user's configuration folder (where "Toolbar.ini" goes) in a scratch folder, the form's services
// with a report-type right the test sets, and report titles from the box's own list rather than
// the local data repository.
#pragma once

#include <cstdlib>

#include "DataTypeEditorsTestSupport.h"
#include "config/ConfigObjects.h"
#include "config/DataRepositoryConfig.h"
#include "dialogs_ui/orders/OBRSetupPresenter.h"
#include "support/ScopedFolder.h"

namespace halyard {

class TOBRSetupFormServices : public TOBRSetupServices {
 public:
  bool MayType = true;
  // The messaging server's product, and whether the user may send medical reports there.
  bool Tolvane = false;
  bool MayReport = true;
  bool MaySendReportType(const TRef<IHL7CE>&) override { return MayType; }
  bool IsTolvaneProduct() override { return Tolvane; }
  bool CanSendMedicalReports() override { return MayReport; }
};

template <class TServices = TOBRSetupFormServices>
class TOBRSetupFormTest : public TDataTypeEditorsTest {
 protected:
  void SetUp() override {
    setenv("XDG_CONFIG_HOME", Config.Path().c_str(), 1);
    TDataTypeEditorsTest::SetUp();
    SetOBRSetupServices(&Services);
    FrameworkConfig()->DataRepositoryConfig()->SetEnabled(false);
  }
  void TearDown() override {
    SetOBRSetupServices(nullptr);
    TDataTypeEditorsTest::TearDown();
    unsetenv("XDG_CONFIG_HOME");
  }
  ScopedFolder Config;
  TServices Services;
};

}  // namespace halyard
