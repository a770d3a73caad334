// Prescriptions for the prescribing windows' tests, a PDF printer in a temporary folder and the
// page count of the PDF it wrote.
#pragma once

#include <QPrinter>
#include <QString>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "PrescriptionTestSupport.h"
#include "core/DateUtils.h"
#include "hl7/RegisterHL7.h"
#include "prescribing/ebMedicationItemStates.h"
#include "prescribing/ebPrescriptionData.h"
#include "prescribing_ui/printing/UPrescriptionPrintManager.h"
#include "support/ScopedFolder.h"

namespace halyard {

// The prescription model's stand-ins installed for one test.
class TPrescribingUIParts {
 public:
  TPrescribingUIParts() {
    RegisterHL7();
    InstallTestPrescriptionParts();
  }
  ~TPrescribingUIParts() {
    SetPrescriptionParts({});
    SetPrescriptionPrinter(nullptr);
    SetPrescriptionPreviewRunner(nullptr);
  }
  TPrescribingUIParts(const TPrescribingUIParts&) = delete;
  TPrescribingUIParts& operator=(const TPrescribingUIParts&) = delete;
};

// A complete prescription of a prescriber in NSW with one item (or none), on paper or
// electronic.
inline TRef<TQDPrescription> UITestPrescription(
    TPrescriptionSelectionType selection = TPrescriptionSelectionType::psltPaper,
    const std::string& instructions = "One tablet daily", bool withItem = true) {
  TRef<TQDPrescription> data = MakeRef<TQDPrescription>();
  TRef<TFakePrescriber> prescriber = FakePrescriberOf(data);
  prescriber->Fill("NSW");
  prescriber->FGivenName = "Jane";
  prescriber->FFamilyName = "Citizen";
  prescriber->FDegree = "MBBS";
  prescriber->FPrescriberNumber = "1234567";
  prescriber->FPhoneNumber = "02 9999 0000";
  prescriber->FAddress = "1 Main St";
  prescriber->FSuburb = "Sydney";
  prescriber->FPostcode = "2000";
  prescriber->FPracticeName = "Harbour Practice";
  data->SetPatientFirstName("John");
  data->SetPatientSurname("Smith");
  data->SetPatientAddress("5 Side Rd");
  data->SetPatientSuburb("Newtown");
  data->SetPatientState("NSW");
  data->SetPatientPostcode("2042");
  data->SetPatientMedicareNumber("2950 12345 1");
  data->SetDate(EncodeDate(2024, 3, 5));
  data->SetPrescriptionPlacerOrderNumberID("PO-77");
  data->SetPrescriptionSelection(selection);
  if (!withItem) return data;
  TRef<IQDMedicationItem> item = CreateMedication("NSW");
  item->SetName("Amoxicillin 500 mg capsule");
  item->SetDrugID("123");
  item->SetQuantity("20");
  item->SetRepeats(1);
  item->SetInstructions(instructions);
  data->AddMedication(item);
  item->SetPrescriptionData(data.get());
  return data;
}

// A PDF printer writing into a file of its own folder.
class TPDFTestPrinter {
 public:
  TPDFTestPrinter() : FPrinter(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
    FPrinter->setOutputFormat(QPrinter::PdfFormat);
    FPrinter->setPageSize(QPageSize(QPageSize::A4));
    FPrinter->setOutputFileName(QString::fromStdString(Path()));
  }
  QPrinter& Printer() { return *FPrinter; }
  std::string Path() const { return FFolder.File("prescription.pdf"); }
  std::string Bytes() const {
    std::ifstream file(Path(), std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
  }
  // Page objects of the PDF ("/Type /Page" not followed by "s").
  int PageCount() const {
    const std::string pdf = Bytes();
    int count = 0;
    for (std::size_t at = pdf.find("/Type /Page"); at != std::string::npos;
         at = pdf.find("/Type /Page", at + 1))
      if (at + 11 >= pdf.size() || pdf[at + 11] != 's') ++count;
    return count;
  }

 private:
  ScopedFolder FFolder;
  std::unique_ptr<QPrinter> FPrinter;
};

}  // namespace halyard
