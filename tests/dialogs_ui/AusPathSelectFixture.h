// The world of the request form's window tests: the loopback messaging server answering the
// order recipients and the home server's practice profile, the request catalogues over virtual
// files, the code tables, an order-hub consent that writes nothing, and a preview that accepts
// every order and keeps it.
#pragma once

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QItemSelectionModel>
#include <QListView>
#include <QListWidget>
#include <QTabBar>

#include "DialogsLoopbackFixture.h"
#include "collections/HDValue.h"
#include "config/ConfigObjects.h"
#include "config/DataRepositoryConfig.h"
#include "config/FrameworkConfigIntf.h"
#include "controls_ui/HL7DTComboBox.h"
#include "controls_ui/HL7EditControls.h"
#include "dialogs_ui/datatypes/FAddCXHealthFund.h"
#include "dialogs_ui/orders/FAusPathSelect.h"
#include "dialogs_ui/orders/HL7RequestSelector.h"
#include "dialogs_ui/orders/OrderPreviewEntry.h"
#include "dialogs_ui/records/FraSmallPIDEditor.h"
#include "editing/HL7EditingModel.h"
#include "hl7/model/HL7SegmentViews.h"
#include "hl7/types/HL7DTTextConversions.h"
#include "hl7client/caches/DLookupTables.h"
#include "hl7client/handlers/ORMHandler.h"
#include "orders/OrderHubConsent.h"
#include "orders/RequestDataFixture.h"
#include "parsers/RegisterParsers.h"
#include "support/LinesLog.h"

namespace halyard {

class TAusPathFormHubConsent : public TebInterfacedObject, public virtual IOrderHubConsent {
 public:
  void Write(THL7ComboBase&, std::int32_t, const TOrderHubConsentValues&) override {}
  bool UploadWithdrawn(const TRef<IMESSAGE_ORM>&) override { return false; }
};

inline constexpr const char* kAusPathRecipientsReply =
    "MSH|^~\\&|SRV|FAC||C|20240601||SPR^Z01|R1|P|2.3.1\rMSA|AA\r"
    "RDF|1|RESULT^ST^4000\r"
    "RDT|PATHLAB\\S\\1.2.36.1\\S\\ISO\\X0D\\\\X0A\\RADLAB\r";

class AusPathSelectFormTest : public TDialogsLoopbackTest {
 protected:
  void SetUp() override {
    // Registered before the framework starts, so that its shut-down drops the service.
    RegisterLookupTables();
    TDialogsLoopbackTest::SetUp();
    RegisterParsers();
    SetHealthFundsSource([] { return std::string(); });
    RegisterORMAccess();
    SetOrderHubConsent(MakeRef<TAusPathFormHubConsent>());
    FrameworkConfig()->DataRepositoryConfig()->SetEnabled(false);
    Files = MakeRef<THL7Files>();
    for (const auto& [name, text] :
         {std::pair{std::string(kAusPathFile), RequestDataLaboratoryText()},
          std::pair{std::string(kClinicalFile), RequestDataClinicalText()},
          std::pair{std::string(kRadiologyFile), RequestDataRadiologyText()}})
      Files->AddVirtualFile(name, Folder.Write("vf-" + name, text), "hash");
    Data = MakeRef<THL7RequestData>(false, Files, [] { return TRequestDataSettings(); });
    Data->Load();
    Script("GetOrderRecipients", kAusPathRecipientsReply);
    // The home server's practice profile, asked for its doctors: none.
    Script("MFQ", "MSH|^~\\&|SRV|FAC||C|20240601||MFR^M01|R1|P|2.3.1\rMSA|AA\rZDL|1\r");
    SetMessageBoxHook([this](TMsgDlgType, const std::string& text) { Shown.push_back(text); });
    FInstalledPreview = OrderPreviewEntry();
    OrderPreviewEntry() = [this](QWidget*, const TOrderPreviewRequest& request) {
      Previewed.push_back(request.orderMessage);
      TOrderPreviewOutcome outcome;
      outcome.accepted = true;
      return outcome;
    };
  }
  void TearDown() override {
    OrderPreviewEntry() = FInstalledPreview;
    SetAddOrderRecipient(nullptr);
    TfrmAusPathSelect::SetFormRunner(nullptr);
    SetMessageBoxHook(nullptr);
    SetOrderHubConsent(nullptr);
    UnregisterORMAccess();
    Data = nullptr;
    SetHealthFundsSource(nullptr);
    TDialogsLoopbackTest::TearDown();
  }
  // The lab box's entries, as HD texts.
  static std::vector<std::string> LabEntries(TfrmAusPathSelect& form) {
    std::vector<std::string> entries;
    const TRef<IHL7HDList> items = form.cbxFiller->HDItems();
    for (std::int32_t i = 0; items && i < items->GetCount(); ++i)
      entries.push_back(HDToText(items->GetItem(i)));
    return entries;
  }

  // The recipients asked of the server so far, each an SPQ^Z01.
  int Recipients() {
    int count = 0;
    const std::vector<std::string> bodies = Bodies();
    for (const std::string& body : bodies) {
      if (LoopbackRequestKey(body) != "GetOrderRecipients") continue;
      EXPECT_EQ(LoopbackFieldOf(body, "MSH", 9), "SPQ");
      ++count;
    }
    return count;
  }

  ScopedFolder Folder{"aus_path_form"};
  TRef<THL7Files> Files;
  TRef<THL7RequestData> Data;
  std::vector<std::string> Shown;
  std::vector<std::string> Previewed;
  TOrderPreviewRun FInstalledPreview;
};

}  // namespace halyard
