// Fakes of the print target server's seams: a definitions table held in memory, an order mapper
// that builds a small ORM^O01 from the form's "Patient" field, and the text of a PDF order form.
#pragma once

#include <poppler-document.h>
#include <poppler-page.h>

#include <memory>
#include <string>
#include <vector>

#include "capture/CapturedPageText.h"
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

// A PDF order form's definition in 1/100 mm: the title, the patient and two stamp fields.
inline constexpr const char* kCaptureFakePDFFormDefinition =
    "FFD=1\r\n"
    "Title,2000,2000,12000,4000,0,-1,^PATHOLOGY REQUEST\\r\\n$\r\n"
    "Patient,2000,4800,12000,6000,0,0,,1\r\n"
    "Quandrel Retrieval Code,2000,20000,19000,21000,0,0,,1\r\n"
    "Quandrel Placer Order Group Identifier Text,2000,22000,19000,23000,0,0,,1\r\n";

// The page text of a printed order form as the PDF page text would give it, found by poppler's
// plain text of the page: the title and the patient, in 1/100 mm from the top left.
class TCaptureFakePDFFormText : public ICapturedPageText {
 public:
  explicit TCaptureFakePDFFormText(const std::string& pdf) {
    std::unique_ptr<poppler::document> document(
        poppler::document::load_from_raw_data(pdf.data(), static_cast<int>(pdf.size())));
    if (!document || document->pages() < 1) return;
    std::unique_ptr<poppler::page> page(document->create_page(0));
    if (!page) return;
    const poppler::byte_array text = page->text().to_utf8();
    FIsForm = std::string(text.begin(), text.end()).find("PATHOLOGY REQUEST") != std::string::npos;
  }
  void Process(const TRect& interest, const TCapturedTextHandler& handler) override {
    if (!FIsForm) return;
    const TCapturedTextPiece pieces[] = {
        {"PATHOLOGY REQUEST", {2540, 2540, 10000, 3400}, "PATHOLOGY REQUEST",
         {2540, 2540, 10000, 3400}, -850, 240},
        {"SMITH, John", {2540, 5000, 8000, 5600}, "SMITH, John", {2540, 5000, 8000, 5600}, -850,
         240},
    };
    for (const TCapturedTextPiece& piece : pieces)
      if (piece.FullRect.Left < interest.Right && interest.Left < piece.FullRect.Right &&
          piece.FullRect.Top < interest.Bottom && interest.Top < piece.FullRect.Bottom)
        handler(piece);
  }

 private:
  bool FIsForm = false;
};

}  // namespace halyard
