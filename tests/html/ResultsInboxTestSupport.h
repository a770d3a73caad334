// Result, order and referral texts for the results-store tests, benchmarks and fuzz target, and a
// drug display standing in for the drug-database client.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/ebInterfaceBase.h"
#include "hl7/model/HL7SegmentViews.h"
#include "html/seams/MimsDisplayDataIntf.h"

namespace halyard {

inline constexpr const char* kInboxMSHHead = "MSH|^~\\&|LAB|LABFAC|RCV|RCVFAC|20260101120000||";

inline std::string InboxPID(const std::string& family, const std::string& given,
                            const std::string& dob) {
  return "PID|1||P1^^^AUTH||" + family + "^" + given + "||" + dob + "\r";
}

// An order group: OBR with its filler order number (EI text), service (CE text) and OBR-7, and
// `observations` OBX segments.
inline std::string InboxOBR(const std::string& filler, const std::string& service,
                            const std::string& date, int observations = 1) {
  std::string text = "OBR|1||" + filler + "|" + service + "|||" + date + "\r";
  for (int index = 1; index <= observations; ++index)
    text += "OBX|" + std::to_string(index) + "|ST|V" + std::to_string(index) + "^Value^L||v\r";
  return text;
}

inline std::string InboxORU(const std::string& body, const std::string& control = "CTL1") {
  std::string message = kInboxMSHHead;
  message += "ORU^R01|";
  message += control;
  message += "|P|2.3.1\r";
  message += body;
  return message;
}

// A result of one patient and one order group.
inline std::string InboxResult(const std::string& family, const std::string& given,
                               const std::string& dob, const std::string& filler,
                               const std::string& service = "GLU^Glucose^L",
                               const std::string& date = "20260101", int observations = 1) {
  return InboxORU(InboxPID(family, given, dob) + InboxOBR(filler, service, date, observations));
}

// An ORC of an order message: control, placer order number (ORC-2), placer group (ORC-4),
// status (ORC-5) and transaction date (ORC-9).
inline std::string InboxORC(const std::string& placer, const std::string& group,
                            const std::string& status = "", const std::string& date = "") {
  return "ORC|NW|" + placer + "||" + group + "|" + status + "||||" + date + "\r";
}

inline std::string InboxORM(const std::string& pid, const std::string& orders) {
  return std::string(kInboxMSHHead) + "ORM^O01|ORD1|P|2.3.1\r" + pid + orders;
}

// A referral: RF1-3 referral type (CE text), RF1-6 the referral identifier, RF1-7 its date.
inline std::string InboxREF(const std::string& pid, const std::string& type,
                            const std::string& identifier, const std::string& date = "20260102") {
  return std::string(kInboxMSHHead) + "REF^I12|REF1|P|2.3.1\r" + "RF1|A|R|" + type + "|||" +
         identifier + "|" + date + "\rPRD|RP|REFERRING^DOCTOR\r" + pid + "PV1|1|O\r";
}

// A drug display with its codes and name, nothing behind its views.
class TFakeMimsDisplay : public TebInterfacedObject,
                         public virtual IMimsDisplayData,
                         public virtual IDisplayData {
 public:
  TFakeMimsDisplay(std::string manufacturer, std::string product, std::string name)
      : FManufacturer(std::move(manufacturer)),
        FProduct(std::move(product)),
        FName(std::move(name)) {}

  std::string GetManufacturerCode() override { return FManufacturer; }
  std::string GetProductCode() override { return FProduct; }
  std::string GetName() override { return FName; }
  TRef<IMIMS_ACCESS> GetProductAccess() override { return nullptr; }
  TRef<IMIMS_ACCESS> GetFullAccess() override { return nullptr; }
  TRef<IMIMS_ACCESS> GetCMIListAccess() override { return nullptr; }
  TRef<IMIMS_ACCESS> GetCMIAccess() override { return nullptr; }
  std::string GetActiveProdCode() override { return FProduct; }
  std::string GetCMICode() override { return ""; }
  std::string GetTitle() override { return FName; }
  void SetView(const std::string& name) override { View = name; }
  void ShowBrief(const std::string&) override {}
  void ShowCMIList(const std::string&) override {}
  void ShowCMI(const std::string&, const std::string&, const std::string&,
               const std::string&) override {}
  bool IsFullView() override { return true; }
  bool IsCMIListView() override { return false; }
  bool IsCMIView() override { return false; }

  THL7DisplayType DisplayType() override { return THL7DisplayType::dtMIMS; }
  TRef<IInterface> GetData() override { return nullptr; }
  bool GetHavePID() override { return false; }
  TRef<IPID> GetPID() override { return nullptr; }
  bool HaveORXMessage() override { return false; }

  std::string View;

 private:
  std::string FManufacturer;
  std::string FProduct;
  std::string FName;
};

}  // namespace halyard
