// The pathology order: the ORM^O01 built from the model, the request list and the prompt values
// (against ER7 fixtures with the times masked), the order loaded back, and the load failures.
#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "editing/EditingTestSupport.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/model/HL7SegmentViews.h"
#include "hl7/structures/HL7MessageAnalysisORMAccess.h"
#include "hl7client/ORMHandler.h"
#include "orders/OrderHubConsent.h"
#include "orders/PathologyOrderBuilder.h"
#include "repository/ebAUSPathListRequests.h"
#include "support/ScopedEnv.h"
#include "support/TestHelpers.h"

namespace halyard {

class PathologyOrderBuilderTest;

namespace {

// Records each group's consent as a line "i:upload,mail,mobile"; every order reads as withdrawn
// unless Withdrawn is cleared.
class TOrderMsgFakeHubConsent : public TebInterfacedObject, public virtual IOrderHubConsent {
 public:
  void Write(THL7ComboBase&, std::int32_t groupIndex,
             const TOrderHubConsentValues& values) override {
    Written.push_back(std::to_string(groupIndex) + ":" + (values.UploadConsent ? "yes" : "no") +
                      "," + values.EMailAddress + "," + values.MobileNumber);
  }
  bool UploadWithdrawn(const TRef<IMESSAGE_ORM>&) override { return Withdrawn; }
  std::vector<std::string> Written;
  bool Withdrawn = false;
};

// The ER7 text with the fields that carry the build's clock masked as "<T>": MSH-7, MSH-10,
// ORC-9 and OBX-14; segments one a line.
std::string OrderMsgMasked(const std::string& er7) {
  std::string result;
  std::size_t start = 0;
  while (start < er7.size()) {
    std::size_t end = er7.find('\r', start);
    if (end == std::string::npos) end = er7.size();
    std::vector<std::string> fields;
    std::size_t fieldStart = start;
    for (std::size_t at = start; at <= end; ++at) {
      if (at == end || er7[at] == '|') {
        fields.push_back(er7.substr(fieldStart, at - fieldStart));
        fieldStart = at + 1;
      }
    }
    const std::string& name = fields[0];
    auto mask = [&fields](std::size_t index) {
      if (index < fields.size() && !fields[index].empty()) fields[index] = "<T>";
    };
    if (name == "MSH") {
      mask(6);
      mask(9);
    } else if (name == "ORC") {
      mask(9);
    } else if (name == "OBX") {
      mask(14);
    }
    for (std::size_t index = 0; index < fields.size(); ++index)
      result += (index ? "|" : "") + fields[index];
    result += '\n';
    start = end + 1;
  }
  return result;
}

// The national-record consent group of an order group: sub-ID 1, Set IDs from `firstSetID`.
std::string OrderMsgConsent(int firstSetID) {
  const std::string id[] = {std::to_string(firstSetID), std::to_string(firstSetID + 1),
                            std::to_string(firstSetID + 2)};
  return "OBX|" + id[0] +
         "|RP|60572-5^^LN^ENTRY^^EN 13606|1|CEN-Repository-Consent.v1^Repository Consent&"
         "99A-9B6A27841D4552AB&L^TEXT^Octet-stream||||||O\n"
         "OBX|" + id[1] +
         "|CE|728301000168101^Patient consent to upload healthcare document^SCT|1.1|"
         "728321000168105^Patient consent not withdrawn^SCT||||||O\n"
         "OBX|" + id[2] +
         "|CE|74835-2^Health Data Repository (Identifier)^LN|1.3|"
         "8003640002000050^MyEHR Health Repository^GSO||||||O\n";
}

// MSH, PID and PV1 of the fixture's orders.
std::string OrderMsgHead(const std::string& sendingFacility) {
  return "MSH|^~\\&|HALYARD|" + sendingFacility +
         "||LAB^1.2.36^ISO|<T>||ORM^O01^ORM_O01|<T>|P|2.3.1^AUS&&ISO^AS4700.2&&L|||||AUS|"
         "UNICODE UTF-8\n"
         "PID|1||123^^^HOMEAA^MR||CITIZEN^John||19700101|M\n"
         "PV1|1|O\n";
}

struct TOrderMsgTest {
  std::string Code;
  std::string Description;
  THL7OrderRequestType Type = THL7OrderRequestType::rtLaboratory;
  bool SpecimenTaken = false;
};

struct TOrderMsgBuildCase {
  const char* Name;
  std::function<void(PathologyOrderBuilderTest&)> Arrange;
  std::string Expected;
};

}  // namespace

class PathologyOrderBuilderTest : public TEditingTest {
 protected:
  void SetUp() override {
    TEditingTest::SetUp();
    RegisterORMAccess();
    SetOrderHubConsent(HubConsent);
    SetUpCase();
  }
  void TearDown() override {
    Builder.reset();
    Model.reset();
    Registrar->FServerZDL = nullptr;
    Registrar->FProviders.clear();
    SetOrderHubConsent(nullptr);
    UnregisterORMAccess();
    TEditingTest::TearDown();
  }

  void Add(const TOrderMsgTest& test) {
    TRef<TRequestItem> item = TRequestItem::CreateValued(test.Code, test.Description, "L", "");
    item->SetRequestDate("202403011030");
    item->SetHL7OrderRequestType(test.Type);
    if (test.SpecimenTaken) {
      item->SetSpecimenTaken(true);
      item->SetSpecimenSource("Blood");
      item->SetSpecimenSourceHL7Code("BLD");
      item->SetSpecimenBodySite("Left arm");
      item->SetSpecimenBodySiteHL7Code("LA");
      item->SetSpecimenNoContainers(2);
      item->SetSpecimenTransport("Courier");
      item->SetSpecimenTakenDate("202403010900");
    }
    Selected->AddRequest(item);
  }

  // A fresh model, list and builder for the next case of a table.
  void SetUpCase() {
    Builder.reset();
    Registrar->FAF = MakeRef<TDefaultHD>("HOMEAF", "", "");
    Registrar->FOrderIDs = 0;
    Registrar->FProviders.clear();
    // The home server's first doctor is unknown to the cache, the second gives the practice's
    // phone and address.
    Segments.LoadFromString(
        "MSH|^~\\&|A|B|C|D|20240101||ADT^A28|1|P|2.3.1\r"
        "STF|1|||||||||^WPN^PH^^^^98765432|1 Main St^Harbour Clinic^Sydney^NSW^2000\r"
        "ZDL|1\r");
    THL7MsgTranslator& translator = Segments.HL7Decoder();
    TRef<IZDL> zdl = Supports<IZDL>(translator.GetSegment(2));
    TRef<IHL7XCN> unknown = MakeRef<TDefaultXCN>();
    unknown->SetIDNumber("1111111A");
    zdl->SetDoctors(0, unknown);
    TRef<IHL7XCN> known = MakeRef<TDefaultXCN>();
    known->SetIDNumber("2222222B");
    zdl->SetDoctors(1, known);
    Registrar->FServerZDL = zdl;
    Registrar->FProviders["2222222B"] = translator.GetSegment(1);


    Model = std::make_unique<THL7EditingModel>();
    Selected = MakeRef<TRequestList>();
    Prompts = TOrderPromptValues();
    Builder = std::make_unique<TPathologyOrderBuilder>(*Model, *Selected, Prompts);
    Model->SetMSH_Text("MSH|^~\\&||||LAB^1.2.36^ISO||||||P|2.3.1");
    Model->SetPID_Text("PID|1||123^^^HOMEAA^MR||CITIZEN^John||19700101|M");
    Model->SetPV1_Text("PV1|1|O");
    Model->SetORC_Text("ORC|NW|||||||||||0499999A^CITIZEN^Jane");
    Model->SetOBR_Text("OBR|1||||||||||||||||||||||||||^^^20240301");
    Model->SetSimpleOBXString("Tired all the time");
  }
  static std::vector<TOrderMsgBuildCase> OrderMsgBuildCases();

  std::string Build() {
    Builder->FieldsAndModelToHL7();
    return OrderMsgMasked(Builder->OrderMessage());
  }

  std::unique_ptr<THL7EditingModel> Model;
  TRef<TRequestList> Selected = MakeRef<TRequestList>();
  TOrderPromptValues Prompts;
  std::unique_ptr<TPathologyOrderBuilder> Builder;
  TRef<TOrderMsgFakeHubConsent> HubConsent = MakeRef<TOrderMsgFakeHubConsent>();
  THL7ComboBase Segments;
  // Request dates carry the zone in force on 1 March 2024.
  TScopedTimeZone Zone{"Australia/Sydney"};
};

std::vector<TOrderMsgBuildCase> PathologyOrderBuilderTest::OrderMsgBuildCases() {
  using T = PathologyOrderBuilderTest;
  using R = THL7OrderRequestType;
  return {
      {"one test", [](T& t) { t.Add({"FBC", "Full blood count", R::rtLaboratory, true}); },
       OrderMsgHead("HOMEAF") +
           "ORC|NW|ORDER1-1^HOMEAF||ORDER1^HOMEAF|||||<T>|||0499999A^CITIZEN^Jane^^^^^^^L||"
           "^WPN^PH^^^^98765432|202403011030+1100||||||HOMEAF|"
           "1 Main St^Harbour Clinic^Sydney^NSW^2000|^WPN^PH^^^^98765432\n" +
           "OBR|1|ORDER1-1^HOMEAF||FBC^Full blood count^L||||||||||202403010900|"
           "BLD&Blood&HL70070^^^LA&Left arm|0499999A^CITIZEN^Jane^^^^^^^L|^WPN^PH^^^^98765432||||"
           "|||LAB|||^^^20240301^^R||||||||||2|^Courier|"
           "^Pregnant:False~^Fasting:False~^Radiotherapy:False~^Hormonal Therapy:False\n" +
           "OBX|1|FT|11492-6^History and Physical Notes^LN||Tired all the time||||||F|||<T>\n" +
           OrderMsgConsent(2)},
      {"three tests",
       [](T& t) {
         t.Add({"FBC", "Full blood count", R::rtLaboratory, true});
         t.Add({"ECG", "Electrocardiogram", R::rtClinical});
         t.Add({"CXR", "Chest X-ray", R::rtRadiology});
       },
       OrderMsgHead("HOMEAF") +
           "ORC|NW|ORDER1-1^HOMEAF||ORDER1^HOMEAF|||||<T>|||0499999A^CITIZEN^Jane^^^^^^^L||"
           "^WPN^PH^^^^98765432|202403011030+1100||||||HOMEAF|"
           "1 Main St^Harbour Clinic^Sydney^NSW^2000|^WPN^PH^^^^98765432\n" +
           "OBR|1|ORDER1-1^HOMEAF||FBC^Full blood count^L||||||||||202403010900|"
           "BLD&Blood&HL70070^^^LA&Left arm|0499999A^CITIZEN^Jane^^^^^^^L|^WPN^PH^^^^98765432||||"
           "|||LAB|||^^^20240301^^R||||||||||2|^Courier|"
           "^Pregnant:False~^Fasting:False~^Radiotherapy:False~^Hormonal Therapy:False\n" +
           "OBX|1|FT|11492-6^History and Physical Notes^LN||Tired all the time||||||F|||<T>\n" +
           OrderMsgConsent(2) +
           "ORC|NW|ORDER1-2^HOMEAF||ORDER1^HOMEAF|||||<T>|||0499999A^CITIZEN^Jane^^^^^^^L||"
           "^WPN^PH^^^^98765432|202403011030+1100||||||HOMEAF|"
           "1 Main St^Harbour Clinic^Sydney^NSW^2000|^WPN^PH^^^^98765432\n" +
           "OBR|2|ORDER1-2^HOMEAF||ECG^Electrocardiogram^L||||||||||||"
           "0499999A^CITIZEN^Jane^^^^^^^L|^WPN^PH^^^^98765432|||||||PHY|||^^^20240301^^R|||||||||"
           "|||^Pregnant:False~^Fasting:False~^Radiotherapy:False~^Hormonal Therapy:False\n" +
           OrderMsgConsent(1) +
           "ORC|NW|ORDER1-3^HOMEAF||ORDER1^HOMEAF|||||<T>|||0499999A^CITIZEN^Jane^^^^^^^L||"
           "^WPN^PH^^^^98765432|202403011030+1100||||||HOMEAF|"
           "1 Main St^Harbour Clinic^Sydney^NSW^2000|^WPN^PH^^^^98765432\n" +
           "OBR|3|ORDER1-3^HOMEAF||CXR^Chest X-ray^L||||||||||||0499999A^CITIZEN^Jane^^^^^^^L|"
           "^WPN^PH^^^^98765432|||||||RAD|||^^^20240301^^R||||||||||||"
           "^Pregnant:False~^Fasting:False~^Radiotherapy:False~^Hormonal Therapy:False\n" +
           OrderMsgConsent(1)},
      {"often-ordered and combined catalogues, no specimen over a model that held one",
       [](T& t) {
         TRef<IOBR> obr = t.Model->OBR();
         obr->SetSpecimen_Received_Date("201901010000");
         TRef<IHL7CM_OBR15> specimen = obr->GetSpecimen_Source();
         specimen->GetSpecimenSourceName()->SetText("Old");
         specimen->GetSpecimenSourceName()->SetIdentifier("OLD");
         specimen->GetBodySite()->SetText("Right arm");
         obr->SetNo_Sample_Containers("3");
         obr->GetTransport_Logistic(0)->SetText("Van");
         t.Add({"UEC", "Urea and electrolytes", R::rtMRU});
         t.Add({"LFT", "Liver function", R::rtAll});
       },
       OrderMsgHead("HOMEAF") +
           "ORC|NW|ORDER1-1^HOMEAF||ORDER1^HOMEAF|||||<T>|||0499999A^CITIZEN^Jane^^^^^^^L||"
           "^WPN^PH^^^^98765432|202403011030+1100||||||HOMEAF|"
           "1 Main St^Harbour Clinic^Sydney^NSW^2000|^WPN^PH^^^^98765432\n" +
           "OBR|1|ORDER1-1^HOMEAF||UEC^Urea and electrolytes^L||||||||||||"
           "0499999A^CITIZEN^Jane^^^^^^^L|^WPN^PH^^^^98765432||||||||||^^^20240301^^R||||||||||||"
           "^Pregnant:False~^Fasting:False~^Radiotherapy:False~^Hormonal Therapy:False\n" +
           "OBX|1|FT|11492-6^History and Physical Notes^LN||Tired all the time||||||F|||<T>\n" +
           OrderMsgConsent(2) +
           "ORC|NW|ORDER1-2^HOMEAF||ORDER1^HOMEAF|||||<T>|||0499999A^CITIZEN^Jane^^^^^^^L||"
           "^WPN^PH^^^^98765432|202403011030+1100||||||HOMEAF|"
           "1 Main St^Harbour Clinic^Sydney^NSW^2000|^WPN^PH^^^^98765432\n" +
           "OBR|2|ORDER1-2^HOMEAF||LFT^Liver function^L||||||||||||0499999A^CITIZEN^Jane^^^^^^^L|"
           "^WPN^PH^^^^98765432||||||||||^^^20240301^^R||||||||||||"
           "^Pregnant:False~^Fasting:False~^Radiotherapy:False~^Hormonal Therapy:False\n" +
           OrderMsgConsent(1)},
      {"urgent by phone, wanted by a time",
       [](T& t) {
         t.Prompts.Urgent = true;
         t.Prompts.UrgentPhone = true;
         t.Prompts.UrgentPhoneNumber = "0298765432";
         t.Prompts.UrgentByTime = true;
         t.Prompts.UrgentByTimeTime = EncodeDateTime(2024, 3, 2, 14, 30, 0, 0);
         t.Add({"FBC", "Full blood count"});
       },
       OrderMsgHead("HOMEAF") +
           "ORC|NW|ORDER1-1^HOMEAF||ORDER1^HOMEAF|||||<T>|||0499999A^CITIZEN^Jane^^^^^^^L||"
           "^WPN^PH^^^^98765432|202403011030+1100||||||HOMEAF|"
           "1 Main St^Harbour Clinic^Sydney^NSW^2000|^WPN^PH^^^^98765432\n" +
           "OBR|1|ORDER1-1^HOMEAF||FBC^Full blood count^L||||||||||||"
           "0499999A^CITIZEN^Jane^^^^^^^L|^WPN^PH^^^^0298765432^^Wanted by: 02/03/2024 14:30:00||"
           "|||||LAB|||^^^20240301^^S||||||||||||"
           "^Pregnant:False~^Fasting:False~^Radiotherapy:False~^Hormonal Therapy:False\n" +
           "OBX|1|FT|11492-6^History and Physical Notes^LN||Tired all the time||||||F|||<T>\n" +
           OrderMsgConsent(2)},
      {"routine: the model's callback number and a facility without a name",
       [](T& t) {
         t.Registrar->FAF = MakeRef<TDefaultHD>("", "1.2.3", "ISO");
         t.Model->SetORC_Text("ORC|NW|||||||||||0499999A^CITIZEN^Jane||^PRN^PH^^^^91234567");
         t.Add({"FBC", "Full blood count"});
       },
       OrderMsgHead("^1.2.3^ISO") +
           "ORC|NW|ORDER1-1^^1.2.3^ISO||ORDER1^^1.2.3^ISO|||||<T>|||"
           "0499999A^CITIZEN^Jane^^^^^^^L||^PRN^PH^^^^91234567|202403011030+1100||||||"
           "Harbour Clinic|1 Main St^Harbour Clinic^Sydney^NSW^2000|^WPN^PH^^^^98765432\n" +
           "OBR|1|ORDER1-1^^1.2.3^ISO||FBC^Full blood count^L||||||||||||"
           "0499999A^CITIZEN^Jane^^^^^^^L|^PRN^PH^^^^91234567|||||||LAB|||^^^20240301^^R|||||||||"
           "|||^Pregnant:False~^Fasting:False~^Radiotherapy:False~^Hormonal Therapy:False\n" +
           "OBX|1|FT|11492-6^History and Physical Notes^LN||Tired all the time||||||F|||<T>\n" +
           OrderMsgConsent(2)},
      {"routine without any practice phone",
       [](T& t) {
         t.Registrar->FProviders.clear();
         t.Add({"FBC", "Full blood count"});
       },
       OrderMsgHead("HOMEAF") +
           "ORC|NW|ORDER1-1^HOMEAF||ORDER1^HOMEAF|||||<T>|||0499999A^CITIZEN^Jane^^^^^^^L|||"
           "202403011030+1100||||||HOMEAF\n" +
           "OBR|1|ORDER1-1^HOMEAF||FBC^Full blood count^L||||||||||||"
           "0499999A^CITIZEN^Jane^^^^^^^L||||||||LAB|||^^^20240301^^R||||||||||||"
           "^Pregnant:False~^Fasting:False~^Radiotherapy:False~^Hormonal Therapy:False\n" +
           "OBX|1|FT|11492-6^History and Physical Notes^LN||Tired all the time||||||F|||<T>\n" +
           OrderMsgConsent(2)},
  };
}

TEST_F(PathologyOrderBuilderTest, BuildsTheOrderFromModelListAndPrompts) {
  for (const TOrderMsgBuildCase& buildCase : OrderMsgBuildCases()) {
    SCOPED_TRACE(buildCase.Name);
    SetUpCase();
    buildCase.Arrange(*this);
    EXPECT_EQ(Build(), buildCase.Expected);
  }
}

}  // namespace halyard
