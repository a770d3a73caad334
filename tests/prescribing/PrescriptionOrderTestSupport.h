// The world of the prescription order tests: the drug-database test framework with the
// prescription model registered, a logged-in user with a full XCN, the AMT edition in the disk
// cache, synthetic packs and prescriptions, and a reader of ER7 fields.
#pragma once

#include <fstream>
#include <filesystem>
#include <string>
#include <vector>

#include "hl7/types/HL7Contrns.h"
#include "hl7/types/HL7DTTextConversions.h"
#include "hl7/types/HL7DateTime.h"
#include "medication/MedicationTestSupport.h"
#include "medication/URxPack.h"
#include "medication/ebMimsCache.h"
#include "prescribing/RegisterPrescribing.h"
#include "prescribing/ebPrescriptionData.h"
#include "support/FakeLogin.h"

namespace halyard {

// A login whose user has an XCN with an assigning authority and identifier type of its own.
class TOrderTestLogin : public TFakeLogin {
 public:
  TRef<IHL7XCN> UserXCN() override {
    return TextToXCN("U123^User^Ulla^^^^^^HOMEAA&1.2.36.1&ISO^^^^UPIN");
  }
};

class TPrescriptionOrderTest : public TMedicationTest {
 protected:
  void SetUp() override {
    TMedicationTest::SetUp();
    RegisterPrescribing();
    RunningTestFramework().FSecurity = MakeRef<TOrderTestLogin>();
    const std::string cache = Folder.Path() + "/" + kMimsCacheFolder;
    std::filesystem::create_directories(cache);
    std::ofstream(cache + "/" + kMimsCacheAMTIni)
        << "[" << kMimsCacheAMTSection << "]\nAMTCodeSystem=SCT-AU\nAMTVersion=20240131\n"
        << "DataVersion=7\n";
  }
  void TearDown() override {
    ReleaseMimsDiskCache();
    TMedicationTest::TearDown();
  }

  // A TPUU pack with a key, names and a PBS code.
  static TRef<TRxPack> TabletPack() {
    auto pack = MakeRef<TRxPack>();
    pack->SetTermType("TPUU");
    pack->SetDescription("Widgetol 500 mg tablet, 30");
    pack->SetForm("tablet");
    pack->SetDrugSourceID(2);
    pack->SetActiveAmount("500");
    pack->SetActiveUnits("mg");
    pack->SetUnitsPerPack(30);
    pack->SetNumberOfPacks(1);
    pack->SetMaximumQuantity(30);
    pack->GetMappings()->Add(
        TRef<IRxCodeMappingItem>(MakeRef<TRxCodeMappingItem>(0, 0, "PK", "", "7001")));
    pack->GetMappings()->Add(
        TRef<IRxCodeMappingItem>(MakeRef<TRxCodeMappingItem>(0, 0, "PBS", "GENERAL", "1234K")));
    return pack;
  }

  // A new prescription of a prescriber practising in `state`, with one item of `pack` (none:
  // a custom drug) that the test may change.
  TRef<IQDPrescriptionData> NewPrescription(const TRef<TRxPack>& pack,
                                            const std::string& state = "VIC") {
    TRef<IQDPrescriptionData> prescription = MakeRef<TQDPrescription>();
    const TRef<IPrescriber> prescriber = prescription->GetPrescriber();
    prescriber->SetGivenName("Pat");
    prescriber->SetFamilyName("Prescott");
    prescriber->SetDegree("MBBS");
    prescriber->SetPrescriberNumber("PR4455");
    prescriber->SetPhoneNumber("0399990000");
    prescriber->SetAddress("1 Main St");
    prescriber->SetSuburb("Carlton");
    prescriber->SetState(state);
    prescriber->SetPostcode("3053");
    prescriber->SetPracticeName("Carlton Clinic");
    prescription->SetPrescriptionPlacerGroupNumberID("GRP9");
    prescription->SetPrescriptionPlacerOrderNumberID("GRP9-1");
    prescription->SetDate(EncodeDate(2024, 3, 4) + EncodeTime(10, 20, 30, 0));
    const TRef<IQDMedicationItem> item = prescription->CreateMedication();
    item->SetPack(pack);
    item->SetName(pack ? "Widgetol 500 mg tablet" : "Grandma's ointment");
    item->SetDrugID(pack ? "7001" : "");
    item->SetStrength("500 mg");
    item->SetQuantity("30");
    item->SetFrequency("BD");
    item->SetRepeats(2);
    item->SetInstructions("Take one twice daily");
    item->SetStartDate(EncodeDate(2024, 3, 4));
    item->SetEndDate(0);
    item->SetRoute("PO^Oral^HL70162");
    return prescription;
  }

  static TRef<IQDMedicationItem> Item(const TRef<IQDPrescriptionData>& prescription) {
    return prescription->GetMedicationList()->GetMedication(0);
  }
};

// The ER7 segments of a message: lines split at CR.
inline std::vector<std::string> ER7Segments(const std::string& message) {
  std::vector<std::string> segments;
  std::string current;
  for (const char c : message) {
    if (c == '\r' || c == '\n') {
      if (!current.empty()) segments.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) segments.push_back(current);
  return segments;
}

// Segment names in order.
inline std::vector<std::string> ER7SegmentNames(const std::string& message) {
  std::vector<std::string> names;
  for (const std::string& segment : ER7Segments(message)) names.push_back(segment.substr(0, 3));
  return names;
}

// Field `number` (HL7 numbering; MSH counts its separator as field 1) of the `occurrence`th
// segment named `name`; empty when absent.
inline std::string ER7Field(const std::string& message, const std::string& name, int number,
                            int occurrence = 0) {
  for (const std::string& segment : ER7Segments(message)) {
    if (segment.compare(0, 3, name) != 0 || occurrence-- > 0) continue;
    std::vector<std::string> fields;
    std::string field;
    for (std::size_t index = 4; index <= segment.size(); ++index) {
      if (index == segment.size() || segment[index] == '|') {
        fields.push_back(field);
        field.clear();
      } else {
        field += segment[index];
      }
    }
    const int position = name == "MSH" ? number - 2 : number - 1;
    if (position < 0 || position >= static_cast<int>(fields.size())) return {};
    return fields[position];
  }
  return {};
}

}  // namespace halyard
