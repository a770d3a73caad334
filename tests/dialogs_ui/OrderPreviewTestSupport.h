// The order preview's test fixtures: an order of two groups with and without the patient's
// contact details, a recording order-hub consent writer, printer and form.
#pragma once

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "PKI/RegisterPKI.h"
#include "dialogs_ui/orders/OrderPreviewPresenter.h"
#include "editing/EditingTestSupport.h"
#include "hl7/IPIDGen.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7client/handlers/ORMHandler.h"
#include "orders/OrderHubConsent.h"

namespace halyard {

inline const std::string kPreviewMSH =
    "MSH|^~\\&|HALYARD|CLINIC|LAB|LABFAC|20261201093000||ORM^O01|M1|P|2.3.1\r";
inline const std::string kPreviewPIDWithContacts =
    "PID|1||123^^^HOME^MR||Citizen^Jo||19800101|F|||1 Main St^^Town^NSW^2000||"
    "^NET^Internet^jo@old.example~^PRN^CP^^^04^11112222\r";
inline const std::string kPreviewPIDPhoneOnly =
    "PID|1||123^^^HOME^MR||Citizen^Jo||19800101|F|||||^PRN^PH^^^02^99998888\r";
inline const std::string kPreviewOrders =
    "ORC|NW|P1^HOME||G1^HOME\rOBR|1|P1^HOME||FBC^Full blood count^L\r"
    "ORC|NW|P2^HOME||G1^HOME\rOBR|2|P2^HOME||UEC^Electrolytes^L\r";

inline std::string PreviewOrder(const std::string& pid = kPreviewPIDWithContacts) {
  return kPreviewMSH + pid + kPreviewOrders;
}

// Each group's consent as a line "group:upload,mail,sms,address,mobile", and an NTE of the same
// text in the message, so that the text sent shows what was written.
class TPreviewHubConsent : public TebInterfacedObject, public virtual IOrderHubConsent {
 public:
  void Write(THL7ComboBase& combo, std::int32_t groupIndex,
             const TOrderHubConsentValues& values) override {
    const auto yn = [](bool value) { return value ? "yes" : "no"; };
    const std::string line = std::to_string(groupIndex) + ":" + yn(values.UploadConsent) + "," +
                             yn(values.EmailConsent) + "," + yn(values.SMSConsent) + "," +
                             values.EMailAddress + "," + values.MobileNumber;
    Written.push_back(line);
    combo.HL7Decoder().AddNewSegmentFromString(
        "NTE", "NTE|" + std::to_string(groupIndex + 1) + "||consent " + line);
  }
  bool UploadWithdrawn(const TRef<IMESSAGE_ORM>&) override { return false; }
  std::vector<std::string> Written;
};

// The printer manager's and the page printer's calls, one line each.
class TPreviewPrinter : public IOrderPreviewPrinter {
 public:
  void ResetCurrentPrinterToSessionDefault() override { Calls.push_back("reset"); }
  void ApplyPrinterSetup(const std::string& name) override { Calls.push_back("setup " + name); }
  int CurrentPrinterIndex() override { return 3; }
  void SetLastSelectedPrinter(int index) override {
    Calls.push_back("last " + std::to_string(index));
  }
  void PrintHTML(const std::string& html, const TOrderPrintMargins& margins, int fromPage,
                 int toPage) override {
    Calls.push_back("print");
    Printed.push_back(html);
    Margins = margins;
    FromPage = fromPage;
    ToPage = toPage;
  }
  std::vector<std::string> Calls;
  std::vector<std::string> Printed;
  TOrderPrintMargins Margins{0, 0, 0, 0};
  int FromPage = 0;
  int ToPage = 0;
};

class TPreviewView : public IOrderPreviewView {
 public:
  void ShowHTML(const std::string& html) override { Shown = html; }
  void StateChanged() override { ++Refreshes; }
  bool CanProceed(const std::vector<std::string>& errors) override {
    Listed.push_back(errors);
    return errors.empty();
  }
  void ShowError(const std::string& text) override { Errors.push_back(text); }
  std::string Shown;
  int Refreshes = 0;
  std::vector<std::vector<std::string>> Listed;
  std::vector<std::string> Errors;
};

// The editing test framework with the order access, the request form's signer and the recording
// consent writer; the preview's services record what they are given.
class TOrderPreviewTest : public TEditingTest {
 protected:
  void SetUp() override {
    TEditingTest::SetUp();
    // The request form checks an order's signature with the process's signer.
    RegisterPKI();
    RegisterORMAccess();
    SetOrderHubConsent(Consent);
  }
  void TearDown() override {
    SetOrderHubConsent(nullptr);
    UnregisterORMAccess();
    TEditingTest::TearDown();
  }
  // The request over `order` with a new shared PID.
  TOrderPreviewRequest Request(const std::string& order = PreviewOrder(), bool withdrawn = false) {
    PreviewPID = Supports<IPID>(THL7ComboBase::NewSegment("PID"));
    TOrderPreviewRequest request;
    request.orderMessage = order;
    request.orderHubUploadConsentWithdrawn = withdrawn;
    request.previewPID = PreviewPID;
    request.orderCountRequested = 2;
    return request;
  }
  TOrderPreviewServices Services() {
    TOrderPreviewServices services;
    services.Printer = Printer;
    services.StoreOrdersPrinter = [this](const std::string& name) { Stored.push_back(name); };
    services.Send = [this](const TOrderSendJob& job, TOrderSendDone done) {
      Jobs.push_back(job);
      Done = std::move(done);
      return true;
    };
    if (Signer) services.Sign = Signer;
    return services;
  }

  TRef<TPreviewHubConsent> Consent = MakeRef<TPreviewHubConsent>();
  std::shared_ptr<TPreviewPrinter> Printer = std::make_shared<TPreviewPrinter>();
  TRef<IPID> PreviewPID;
  TOrderSigner Signer;
  TPreviewView View;
  std::vector<std::string> Stored;
  std::vector<TOrderSendJob> Jobs;
  TOrderSendDone Done;
};

}  // namespace halyard
