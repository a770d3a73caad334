// The order preview's world for the send tests and the window's smoke test: the loopback
// messaging server, the shell's sending thread behind the preview's seam, the order access and
// request form, a recording order-hub consent writer and a recording printer.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "PKI/RegisterPKI.h"
#include "dialogs_ui/orders/OrderPreviewPresenter.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7client/HL7LoopbackFixture.h"
#include "hl7client/handlers/ORMHandler.h"
#include "orders/OrderHubConsent.h"
#include "shell_ui/RegisterShellUI.h"
#include "support/MainThreadQueue.h"
#include "support/RecordingThreadManager.h"
#include "support/TestFramework.h"

namespace halyard {

inline const std::string kPreviewWorldOrder =
    "MSH|^~\\&|HALYARD|CLINIC|LAB|LABFAC|20261201093000||ORM^O01|M1|P|2.3.1\r"
    "PID|1||123^^^HOME^MR||Citizen^Jo||19800101|F|||1 Main St^^Town^NSW^2000||"
    "^NET^Internet^jo@old.example~^PRN^CP^^^04^11112222\r"
    "ORC|NW|P1^HOME||G1^HOME\rOBR|1|P1^HOME||FBC^Full blood count^L\r"
    "ORC|NW|P2^HOME||G1^HOME\rOBR|2|P2^HOME||UEC^Electrolytes^L\r";
inline const std::string kPreviewWorldAck =
    "MSH|^~\\&|SRV|FAC||C|20261201||ACK|A1|P|2.3.1\rMSA|AA|M1\r";
inline const std::string kPreviewWorldRefusal =
    "MSH|^~\\&|SRV|FAC||C|20261201||ACK|A1|P|2.3.1\rMSA|AE|M1|Lab closed\rERR|^^^&Lab closed\r";

// Each group's consent as an OBX at the end of the message: "consent group:mail,sms,address,
// mobile".
class TPreviewWorldConsent : public TebInterfacedObject, public virtual IOrderHubConsent {
 public:
  void Write(THL7ComboBase& combo, std::int32_t groupIndex,
             const TOrderHubConsentValues& values) override {
    const std::string line =
        std::to_string(groupIndex) + ":" + (values.EmailConsent ? "yes" : "no") + "," +
        (values.SMSConsent ? "yes" : "no") + "," + values.EMailAddress + "," + values.MobileNumber;
    combo.HL7Decoder().AddNewSegmentFromString("OBX", "OBX|" + std::to_string(groupIndex + 1) +
                                                          "|ST|CONSENT^Consent^L||consent " + line +
                                                          "||||||F");
  }
  bool UploadWithdrawn(const TRef<IMESSAGE_ORM>&) override { return false; }
};

class TPreviewWorldPrinter : public IOrderPreviewPrinter {
 public:
  void ResetCurrentPrinterToSessionDefault() override {}
  void ApplyPrinterSetup(const std::string&) override {}
  int CurrentPrinterIndex() override { return -1; }
  void SetLastSelectedPrinter(int) override {}
  void PrintHTML(const std::string& html, const TOrderPrintMargins&, int, int) override {
    Printed.push_back(html);
  }
  std::vector<std::string> Printed;
};

// The form of the send tests: validation errors stop the send, shown errors are kept.
class TPreviewWorldView : public IOrderPreviewView {
 public:
  void ShowHTML(const std::string&) override {}
  void StateChanged() override {}
  bool CanProceed(const std::vector<std::string>& errors) override { return errors.empty(); }
  void ShowError(const std::string& text) override { Errors.push_back(text); }
  std::vector<std::string> Errors;
};

// The request the tests open the preview with: the fixture order of two groups.
inline TOrderPreviewRequest PreviewWorldRequest() {
  TOrderPreviewRequest request;
  request.orderMessage = kPreviewWorldOrder;
  request.orderCountRequested = 2;
  return request;
}

class TOrderPreviewWorldTest : public THL7LoopbackTest {
 protected:
  void SetUp() override {
    THL7LoopbackTest::SetUp();
    RegisterPKI();
    RegisterORMAccess();
    SetOrderHubConsent(MakeRef<TPreviewWorldConsent>());
    RunningTestFramework().FThreadManager = FThreads;
    SetMainThreadDispatcherFactory(
        [this] { return std::make_unique<TQueueDispatcher>(FMainThread); });
    RegisterShellUI();
  }
  void TearDown() override {
    UnregisterShellUI();
    SetMainThreadDispatcherFactory(nullptr);
    RunningTestFramework().FThreadManager = nullptr;
    SetOrderHubConsent(nullptr);
    UnregisterORMAccess();
    THL7LoopbackTest::TearDown();
  }
  TOrderPreviewRequest Request() const { return PreviewWorldRequest(); }
  // The services of the running program but the printer and the stored printer name; the
  // sending thread is the shell's.
  TOrderPreviewServices Services(TOrderSigner signer = {}) {
    TOrderPreviewServices services;
    services.Printer = Printer;
    services.StoreOrdersPrinter = [](const std::string&) {};
    services.Sign = std::move(signer);
    return services;
  }

  TMainThreadQueue FMainThread;
  TRef<TRecordingThreadManager> FThreads = MakeRef<TRecordingThreadManager>();
  std::shared_ptr<TPreviewWorldPrinter> Printer = std::make_shared<TPreviewWorldPrinter>();
};

}  // namespace halyard
