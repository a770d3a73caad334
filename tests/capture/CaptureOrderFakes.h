// Fakes of the print target server's seams: a definitions table held in memory and an order
// mapper that builds a small ORM^O01 from the form's "Patient" field.
#pragma once

#include <string>
#include <vector>

#include "capture/QdPrnHalyardServer.h"
#include "core/Streams.h"
#include "hl7/model/HL7ComboBase.h"

namespace halyard {

class TCaptureFakeDefinitions : public IOrderFormDefinitionSource {
 public:
  void Subscribe() override { ++Subscribed; }
  bool TableExists() override { return Exists; }
  std::vector<TOrderFormDefinitionRow> Rows() override { return TableRows; }

  int Subscribed = 0;
  bool Exists = true;
  std::vector<TOrderFormDefinitionRow> TableRows;
};

struct TCaptureFakeMapperLog {
  int Built = 0;
  std::string Nonce;
  std::string PDFHead;
  std::string Patient;
  std::string ProviderNo;
};

// Builds a small ORM^O01 whose PID-5 is the form's "Patient" value ("SMITH, John" gives
// "SMITH^John"), placer group "G-777"; or none when told to fail.
class TCaptureFakeOrderMapper : public ICapturedOrderMapper {
 public:
  TCaptureFakeOrderMapper(TCaptureFakeMapperLog& log, bool result) : FLog(log), FResult(result) {}
  bool BuildOrder(const TCapturedOrderRequest& request, THL7ComboBase& order,
                  std::string& placerGroupNumber) override {
    ++FLog.Built;
    FLog.Nonce = request.Nonce;
    std::string head(5, '\0');
    head.resize(static_cast<std::size_t>(request.PagePDF->Read(head.data(), 5)));
    FLog.PDFHead = head;
    auto patient = request.Fields->find("Patient");
    if (patient != request.Fields->end() && !patient->second.empty())
      FLog.Patient = patient->second.front().Text();
    std::string providerNo = "0123456A";
    request.PatchOrderingProviderNo(providerNo);
    FLog.ProviderNo = providerNo;
    if (!FResult) return false;
    order.LoadFromString("MSH|^~\\&|Halyard|PRACTICE|LAB|LAB|20260101120000|" + request.Nonce +
                         "|ORM^O01|1|P|2.4\rPID|1||||" + PatientXPN() + "\r"
                         "ORC|NW|P1||G-777^PRACTICE\rOBR|1|P1||FBE^Full blood count^LN\r");
    placerGroupNumber = "G-777";
    return true;
  }

 private:
  // "FAMILY, Given" as an XPN.
  std::string PatientXPN() const {
    const std::size_t comma = FLog.Patient.find(", ");
    if (comma == std::string::npos) return FLog.Patient;
    return FLog.Patient.substr(0, comma) + "^" + FLog.Patient.substr(comma + 2);
  }

  TCaptureFakeMapperLog& FLog;
  bool FResult;
};

}  // namespace halyard
