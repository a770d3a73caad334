// The pathology order: the ORM^O01 built from the model, the request list and the prompt values
// (against ER7 fixtures with the times masked), the order loaded back, and the load failures.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editing/EditingTestSupport.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/model/HL7SegmentViews.h"
#include "hl7/structures/HL7MessageAnalysisORMAccess.h"
#include "hl7client/handlers/ORMHandler.h"
#include "orders/OrderHubConsent.h"
#include "orders/PathologyOrderBuilder.h"
#include "repository/ebAUSPathListRequests.h"
#include "support/LinesLog.h"
#include "support/ScopedEnv.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

// Declared ahead because the build cases hold functions that take the fixture by reference, while
// the fixture itself returns a list of those cases.
class PathologyOrderBuilderTest;

// Records each group's consent as a line "i:upload,mail,mobile"; every order reads as withdrawn
// unless Withdrawn is cleared.
class TOrderMsgFakeHubConsent : public TebInterfacedObject, public virtual IOrderHubConsent {
 public:
  // Keeps the calls in order, so a test sees both that every group was written and with which
  // values.
  void Write(THL7ComboBase&, std::int32_t groupIndex,
             const TOrderHubConsentValues& values) override {
    Written.push_back(std::to_string(groupIndex) + ":" + (values.UploadConsent ? "yes" : "no") +
                      "," + values.EMailAddress + "," + values.MobileNumber);
  }
  bool UploadWithdrawn(const TRef<IMESSAGE_ORM>&) override { return Withdrawn; }
  std::vector<std::string> Written;
  // Starts as false, so an order read through this fake counts as not withdrawn unless a test sets
  // it.
  bool Withdrawn = false;
};

// The ER7 text with the fields that carry the build's clock masked as "<T>": MSH-7, MSH-10,
// ORC-9 and OBX-14; segments one a line.
std::string OrderMsgMasked(const std::string& er7) {
  std::string result;
  std::size_t start = 0;
  while (start < er7.size()) {
    // A segment ends at a carriage return, and the last one may end with the text instead.
    std::size_t end = er7.find('\r', start);
    if (end == std::string::npos) end = er7.size();
    std::vector<std::string> fields;
    std::size_t fieldStart = start;
    // Runs one step past the last character, so that the field before the end is stored too; no
    // bar follows that one.
    for (std::size_t at = start; at <= end; ++at) {
      if (at == end || er7[at] == '|') {
        fields.push_back(er7.substr(fieldStart, at - fieldStart));
        fieldStart = at + 1;
      }
    }
    const std::string& name = fields[0];
    // Masks a field only if it holds something, so a time that the builder left out still shows as
    // a difference.
    auto mask = [&fields](std::size_t index) {
      if (index < fields.size() && !fields[index].empty()) fields[index] = "<T>";
    };
    // In MSH the first bar is itself field 1, so a field's index is one less than its number:
    // MSH-7 is at 6 and MSH-10 at 9. In the other segments index and number agree.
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
  // The three segments are numbered in a row. In the first group the clinical notes take Set ID 1,
  // so the consent starts at 2; in later groups it starts at 1.
  const std::string id[] = {std::to_string(firstSetID), std::to_string(firstSetID + 1),
                            std::to_string(firstSetID + 2)};
  // This is the text for a consent that has not been withdrawn, which fits every row of the build
  // table, as none of them sets the withdrawal on the form.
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
  // The facility goes in exactly as given, so a caller passes either a plain name or all
  // components, such as "^1.2.3^ISO".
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
  // Runs after SetUpCase, so it can change the fresh model, prompts and registrar before the
  // build.
  std::function<void(PathologyOrderBuilderTest&)> Arrange;
  std::string Expected;
};

// Holds what a form would hold: the model, the list of requests and the prompt values, with a
// builder that works on all three. SetUpCase makes them anew with fixed identifiers and addresses.
// Tests then add requests, build, and either compare the masked text or load the order back with
// Reload.
class PathologyOrderBuilderTest : public TEditingTest {
 protected:
  void SetUp() override {
    TEditingTest::SetUp();
    RegisterORMAccess();
    // Installs the fake for the whole process, so TearDown has to take it out again.
    SetOrderHubConsent(HubConsent);
    SetUpCase();
  }
  void TearDown() override {
    // The builder works on the model and therefore goes first.
    Builder.reset();
    Model.reset();
    // These refer to segments held by the fixture's Segments and are dropped before it is
    // destroyed.
    Registrar->FServerZDL = nullptr;
    Registrar->FProviders.clear();
    SetOrderHubConsent(nullptr);
    UnregisterORMAccess();
    TEditingTest::TearDown();
  }

  void Add(const TOrderMsgTest& test) {
    // Adding "NOS" would ask the user to name the test; these are named already.
    const bool unspecified = test.Code == kUnspecifiedRequestCode;
    // Created with an empty code in the unspecified case, and given its real code after it is in
    // the list. Setting the code earlier would bring up the question for a name.
    TRef<TRequestItem> item =
        TRequestItem::CreateValued(unspecified ? "" : test.Code, test.Description, "L", "");
    // Given without a zone, it appears in the order as 202403011030+1100, with Sydney's offset in
    // March.
    item->SetRequestDate("202403011030");
    item->SetHL7OrderRequestType(test.Type);
    // Without this the item carries no specimen, and the specimen fields of its OBR are expected
    // to stay empty.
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
    item->SetCode(test.Code);
  }

  // A fresh model, list and builder for the next case of a table.
  void SetUpCase() {
    Builder.reset();
    Registrar->FAF = MakeRef<TDefaultHD>("HOMEAF", "", "");
    // With the counter back at 0 the next order is ORDER1, which the expected texts rely on.
    Registrar->FOrderIDs = 0;
    Registrar->FProviders.clear();
    // The home server's first doctor is unknown to the cache, the second gives the practice's
    // phone and address.
    Segments.LoadFromString(
        "MSH|^~\\&|A|B|C|D|20240101||ADT^A28|1|P|2.3.1\r"
        "STF|1|||||||||^WPN^PH^^^^98765432|1 Main St^Harbour Clinic^Sydney^NSW^2000\r"
        "ZDL|1\r");
    THL7MsgTranslator& translator = Segments.HL7Decoder();
    // Segments are counted from 0: MSH is 0, STF is 1 and ZDL is 2.
    TRef<IZDL> zdl = Supports<IZDL>(translator.GetSegment(2));
    TRef<IHL7XCN> unknown = MakeRef<TDefaultXCN>();
    unknown->SetIDNumber("1111111A");
    zdl->SetDoctors(0, unknown);
    TRef<IHL7XCN> known = MakeRef<TDefaultXCN>();
    known->SetIDNumber("2222222B");
    // The second place matters: the search for the practice has to go on after a first doctor that
    // has no entry among the providers.
    zdl->SetDoctors(1, known);
    Registrar->FServerZDL = zdl;
    // The STF segment serves as the cached provider and supplies the phone number 98765432 and the
    // address that the expected ORC segments show.
    Registrar->FProviders["2222222B"] = translator.GetSegment(1);


    Model = std::make_unique<THL7EditingModel>();
    Selected = MakeRef<TRequestList>();
    Prompts = TOrderPromptValues();
    // Comes after the model, the list and the prompts, as it is constructed from them.
    Builder = std::make_unique<TPathologyOrderBuilder>(*Model, *Selected, Prompts);
    // Sets the receiving facility. The sending application and facility are left blank and are
    // filled in by the build.
    Model->SetMSH_Text("MSH|^~\\&||||LAB^1.2.36^ISO||||||P|2.3.1");
    Model->SetPID_Text("PID|1||123^^^HOMEAA^MR||CITIZEN^John||19700101|M");
    Model->SetPV1_Text("PV1|1|O");
    // The ordering doctor in ORC-12 is expected again in OBR-16 of every group.
    Model->SetORC_Text("ORC|NW|||||||||||0499999A^CITIZEN^Jane");
    // Gives OBR-27 its date. The build adds the priority after it: R for routine, S for urgent.
    Model->SetOBR_Text("OBR|1||||||||||||||||||||||||||^^^20240301");
    Model->SetSimpleOBXString("Tired all the time");
  }
  static std::vector<TOrderMsgBuildCase> OrderMsgBuildCases();

  // Loads `order` into a fresh model, list and builder, as a form opened on it.
  void Reload(std::string order) {
    // SetUpCase sets the counter to 0. Keeping its value lets a test see whether a loaded order
    // took a new number.
    const int orderIDs = Registrar->FOrderIDs;
    // Replaces the builder whose OrderMessage the caller may have passed. The order was taken by
    // value, so it survives this.
    SetUpCase();
    Registrar->FOrderIDs = orderIDs;
    Builder->LoadMessage(order);
  }

  // One field of every segment `name` of the last build, joined with " ".
  std::string Fields(const std::string& name, std::size_t field) {
    std::string result;
    std::size_t start = 0;
    const std::string& er7 = Builder->OrderMessage();
    while (start < er7.size()) {
      std::size_t end = er7.find('\r', start);
      if (end == std::string::npos) end = er7.size();
      const std::string line = er7.substr(start, end - start);
      if (line.rfind(name + "|", 0) == 0) {
        // Starts at the segment name and moves one bar per step, so field 2 begins after the
        // second bar. This matches the HL7 numbers for all segments but MSH, whose first bar
        // counts as a field.
        std::size_t at = 0;
        for (std::size_t skip = 0; skip < field && at != std::string::npos; ++skip)
          at = line.find('|', at + 1);
        std::string value;
        // For the last field no further bar is found; the length then wraps to a very large
        // number, and substr stops at the end of the line.
        if (at != std::string::npos) value = line.substr(at + 1, line.find('|', at + 1) - at - 1);
        result += (result.empty() ? "" : " ") + value;
      }
      start = end + 1;
    }
    return result;
  }

  std::string Build() {
    // The build leaves its text in OrderMessage. Masking it lets two builds made at different
    // moments compare as equal.
    Builder->FieldsAndModelToHL7();
    return OrderMsgMasked(Builder->OrderMessage());
  }

  std::unique_ptr<THL7EditingModel> Model;
  TRef<TRequestList> Selected = MakeRef<TRequestList>();
  TOrderPromptValues Prompts;
  // Declared after the model, the list and the prompts, so it is also destroyed before them.
  std::unique_ptr<TPathologyOrderBuilder> Builder;
  TRef<TOrderMsgFakeHubConsent> HubConsent = MakeRef<TOrderMsgFakeHubConsent>();
  THL7ComboBase Segments;
  // Request dates carry the zone in force on 1 March 2024.
  TScopedTimeZone Zone{"Australia/Sydney"};
};

std::vector<TOrderMsgBuildCase> PathologyOrderBuilderTest::OrderMsgBuildCases() {
  using T = PathologyOrderBuilderTest;
  using R = THL7OrderRequestType;
  // Each request becomes a group of ORC, OBR and OBX segments. ORC-4 holds the number of the whole
  // order, ORDER1, and ORC-2 adds the position, as in ORDER1-2. The clinical notes appear in the
  // first group alone, the consent in every group.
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
         // The request type decides OBR-24: LAB, PHY and RAD for these three. The specimen fields
         // 14, 15, 37 and 38 are filled for the first alone, as the other two have no specimen.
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
         // The model starts with a specimen from before. The items have none, so the build has to
         // empty these fields rather than let the old values through into every group.
         TRef<IOBR> obr = t.Model->OBR();
         obr->SetSpecimen_Received_Date("201901010000");
         TRef<IHL7CM_OBR15> specimen = obr->GetSpecimen_Source();
         specimen->GetSpecimenSourceName()->SetText("Old");
         specimen->GetSpecimenSourceName()->SetIdentifier("OLD");
         specimen->GetBodySite()->SetText("Right arm");
         obr->SetNo_Sample_Containers("3");
         obr->GetTransport_Logistic(0)->SetText("Van");
         // Neither of these two types names a department, so OBR-24 stays empty.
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
         // Urgent changes two places: the priority in OBR-27 becomes S, and OBR-17 holds the
         // number to call. ORC-14 keeps the number of the practice.
         t.Prompts.Urgent = true;
         t.Prompts.UrgentPhone = true;
         t.Prompts.UrgentPhoneNumber = "0298765432";
         t.Prompts.UrgentByTime = true;
         // Written into the text part of the phone number, with the day before the month:
         // 02/03/2024 is 2 March.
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
         // A facility without a name leaves ORC-21 to be filled from the address, which gives
         // "Harbour Clinic".
         t.Registrar->FAF = MakeRef<TDefaultHD>("", "1.2.3", "ISO");
         // A callback number already in the model wins over the practice's in ORC-14 and OBR-17.
         // ORC-23 still shows the practice's own number.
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
         // With no provider to ask, the phone fields ORC-14, ORC-23 and OBR-17 and the address in
         // ORC-22 stay empty, and the order is still built.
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
    // Starts every row from the same state, so requests don't pile up and each order is ORDER1
    // again.
    SetUpCase();
    buildCase.Arrange(*this);
    EXPECT_EQ(Build(), buildCase.Expected);
  }
}

TEST_F(PathologyOrderBuilderTest, TwoBuildsInARowGiveOneOrderWithOneNumber) {
  Add({"FBC", "Full blood count"});
  Add({"ECG", "Electrocardiogram", THL7OrderRequestType::rtClinical});
  const std::string first = Build();
  // A second build has to replace the first message. If it added to it, the groups would appear
  // twice.
  const std::string second = Build();
  EXPECT_EQ(second, first);
  EXPECT_EQ(Fields("ORC", 2), "ORDER1-1^HOMEAF ORDER1-2^HOMEAF");
  EXPECT_EQ(Fields("ORC", 4), "ORDER1^HOMEAF ORDER1^HOMEAF");
  // The parsed form and the text are two views of one message and must not drift apart.
  EXPECT_EQ(Builder->Combo().AsString(), Builder->OrderMessage());
  // The second build reuses the number kept with the list, so a single one is drawn.
  EXPECT_EQ(Registrar->FOrderIDs, 1);
}

TEST_F(PathologyOrderBuilderTest, FailedBuildKeepsTheLastOrder) {
  // Makes the source of order numbers fail, which stops the build part of the way.
  Registrar->FailOrderIDs = true;
  Add({"FBC", "Full blood count"});
  ExpectRaises<EHL7Exception>([&] { Builder->FieldsAndModelToHL7(); }, "No GUID could be made");
  EXPECT_EQ(Builder->OrderMessage(), "");
  EXPECT_EQ(Builder->Combo().AsString(), "");

  Registrar->FailOrderIDs = false;
  Builder->FieldsAndModelToHL7();
  const std::string good = Builder->OrderMessage();
  // Without this the build would reuse the number it already has, never ask for a new one, and so
  // not fail.
  Selected->SetPlacerOrderID("");
  Registrar->FailOrderIDs = true;
  ExpectRaises<EHL7Exception>([&] { Builder->FieldsAndModelToHL7(); }, "No GUID could be made");
  // A failed build must leave both the text and the parsed message as they were, so a new message
  // may replace them only once it is complete.
  EXPECT_EQ(Builder->OrderMessage(), good);
  EXPECT_EQ(Builder->Combo().AsString(), good);
}

TEST_F(PathologyOrderBuilderTest, LoadedOrderKeepsItsNumbersAndCancelsInsteadOfRemoving) {
  Add({"FBC", "Full blood count", THL7OrderRequestType::rtLaboratory, true});
  Add({"NOS", "Vitamin D"});
  Add({"CXR", "Chest X-ray", THL7OrderRequestType::rtRadiology});
  Builder->FieldsAndModelToHL7();
  const std::string built = Builder->OrderMessage();

  int refreshed = 0;
  Reload(built);
  // Reload makes a new builder, so the callback can't be set before it.
  Builder->SetOnSelectedChanged([&refreshed] { ++refreshed; });
  // Loads over a list that is already filled. The list must be replaced, giving three items and
  // not six, and the callback must run once for the whole load rather than once per item.
  Builder->LoadMessage(built);
  EXPECT_EQ(refreshed, 1);
  ASSERT_EQ(Selected->Count(), 3);
  EXPECT_TRUE(Selected->ExistingOrder());
  // A test that is not otherwise specified keeps its loaded name without asking for one.
  EXPECT_EQ(Selected->Item(1)->Code(), "NOS");
  EXPECT_EQ(Selected->Item(1)->Description(), "Vitamin D");
  TRef<TRequestItem> first = Selected->Item(0);
  EXPECT_TRUE(first->Existing());
  // The item keeps its number without the facility that follows it in ORC-2.
  EXPECT_EQ(first->PlacerOrderID(), "ORDER1-1");
  // The loaded date keeps its zone, so it differs from the text that Add had set.
  EXPECT_EQ(first->RequestDate(), "202403011030+1100");
  EXPECT_TRUE(first->SpecimenTaken());
  EXPECT_EQ(first->SpecimenSource() + "/" + first->SpecimenSourceHL7Code() + "/" +
                first->SpecimenBodySite() + "/" + first->SpecimenBodySiteHL7Code() + "/" +
                std::to_string(first->SpecimenNoContainers()) + "/" +
                first->SpecimenTransport() + "/" + first->SpecimenTakenDate(),
            "Blood/BLD/Left arm/LA/2/Courier/202403010900");
  // Specimen details belong to one item and must not spread to the others while loading.
  EXPECT_FALSE(Selected->Item(2)->SpecimenTaken());

  // An item from an existing order isn't removed. Delete returns false and the item stays, to be
  // sent with the code CA so that the receiver learns of the cancellation.
  EXPECT_FALSE(Selected->Delete(1));
  Add({"UEC", "Urea and electrolytes"});
  Builder->FieldsAndModelToHL7();
  EXPECT_EQ(Fields("ORC", 1), "NW CA NW NW");
  // The cancelled item keeps suffix 2, and the new one takes the next free suffix, 4. Numbers
  // already sent are not given to another test.
  EXPECT_EQ(Fields("ORC", 2), "ORDER1-1^HOMEAF ORDER1-2^HOMEAF ORDER1-3^HOMEAF ORDER1-4^HOMEAF");
  EXPECT_EQ(Fields("ORC", 4), "ORDER1^HOMEAF ORDER1^HOMEAF ORDER1^HOMEAF ORDER1^HOMEAF");
  EXPECT_EQ(Fields("OBR", 1), "1 2 3 4");
  // Still 1 after the reload and another build: an existing order keeps its number.
  EXPECT_EQ(Registrar->FOrderIDs, 1);

  // Cancelled on loading stays cancelled.
  Reload(Builder->OrderMessage());
  ASSERT_EQ(Selected->Count(), 4);
  EXPECT_TRUE(Selected->Item(1)->Cancelled());
  // Tells an item that arrived cancelled from one cancelled since loading.
  EXPECT_TRUE(Selected->Item(1)->CancelledInitially());
  EXPECT_FALSE(Selected->Item(3)->Cancelled());
}

TEST_F(PathologyOrderBuilderTest, UrgentCallbackNumbersAndWantedByTimeRoundTrip) {
  Prompts.Urgent = true;
  Prompts.UrgentPhone = true;
  Prompts.UrgentPhoneNumber = "0298765432";
  Prompts.UrgentFax = true;
  Prompts.UrgentFaxNumber = "0298760000";
  Prompts.UrgentByTime = true;
  Prompts.UrgentByTimeTime = EncodeDateTime(2024, 3, 2, 14, 30, 0, 0);
  Add({"FBC", "Full blood count"});
  const std::string built = Build();
  // Phone and fax are two repetitions of the field, divided by "~" and told apart by PH and FX.
  // Both carry the time by which the result is wanted.
  EXPECT_EQ(Fields("OBR", 17),
            "^WPN^PH^^^^0298765432^^Wanted by: 02/03/2024 14:30:00~"
            "^WPN^FX^^^^0298760000^^Wanted by: 02/03/2024 14:30:00");

  Reload(Builder->OrderMessage());
  EXPECT_TRUE(Prompts.Urgent);
  EXPECT_TRUE(Prompts.UrgentPhone);
  EXPECT_EQ(Prompts.UrgentPhoneNumber, "0298765432");
  EXPECT_TRUE(Prompts.UrgentFax);
  EXPECT_EQ(Prompts.UrgentFaxNumber, "0298760000");
  EXPECT_TRUE(Prompts.UrgentByTime);
  // The text holds whole seconds, and so does the value chosen here, so nothing is lost on the
  // way.
  EXPECT_DOUBLE_EQ(Prompts.UrgentByTimeTime, EncodeDateTime(2024, 3, 2, 14, 30, 0, 0));
  // Building again from loaded values must give the same text, which also covers fields that
  // aren't checked one by one.
  EXPECT_EQ(Build(), built);

  // A routine order loaded next takes nothing over from the urgent one.
  Prompts.Urgent = false;
  // The flags for phone, fax and time are still set here. With Urgent off the build ignores them
  // and writes a routine order.
  Builder->FieldsAndModelToHL7();
  // Loads into the same builder without Reload, so the prompts still hold the urgent values and
  // loading has to clear them itself.
  Builder->LoadMessage(Builder->OrderMessage());
  EXPECT_FALSE(Prompts.Urgent);
  EXPECT_FALSE(Prompts.UrgentPhone);
  EXPECT_FALSE(Prompts.UrgentFax);
  EXPECT_FALSE(Prompts.UrgentByTime);
  EXPECT_EQ(Fields("OBR", 17), "^WPN^PH^^^^98765432");
}

TEST_F(PathologyOrderBuilderTest, UnreadableWantedByTextLoadsWithoutTheTime) {
  Prompts.Urgent = true;
  Prompts.UrgentPhone = true;
  Prompts.UrgentPhoneNumber = "0298765432";
  Add({"FBC", "Full blood count"});
  Builder->FieldsAndModelToHL7();
  std::string order = Builder->OrderMessage();
  const std::string number = "0298765432";
  // The number first occurs in OBR-17, as ORC-14 has the practice's number. The two carets lead
  // from there to the text part of the field.
  order.insert(order.find(number) + number.size(), "^^Wanted by: after lunch");

  auto* log = dynamic_cast<TLinesLog*>(RunningTestFramework().FLog.get());
  ASSERT_NE(log, nullptr);
  // Leaves just the lines that the load itself writes to be counted.
  log->Clear();
  Reload(order);
  EXPECT_TRUE(Prompts.UrgentPhone);
  EXPECT_FALSE(Prompts.UrgentByTime);
  // Text that can't be read as a time is logged once and doesn't stop the load.
  EXPECT_EQ(log->CallsWith(2, "Wanted by").size(), 1u);
  // The text itself stays in the model, so what the sender wrote isn't lost.
  EXPECT_EQ(Model->OBR()->GetOrder_Callback_Phone_No(0)->GetAnyText(),
            "Wanted by: after lunch");
}

TEST_F(PathologyOrderBuilderTest, PromptValuesTravelInTheOrderAndLoadBack) {
  Prompts.CervicalSmearChecked = true;
  Prompts.CervicalSmearCytologySite = "Cervix";
  Prompts.CervicalSmearCytologyAppearance = "Normal";
  // Some of the answers are left unset on purpose, so that the load is also checked for not
  // setting too many.
  Prompts.CervicalSmeariucd = true;
  Prompts.CervicalSmearPostNatal = true;
  Prompts.PregnantChecked = true;
  Prompts.Pregnantlnmp = "20240105";
  Prompts.PregnantGestationalAgeWeeks = 8;
  Prompts.CautionChecked = true;
  Prompts.CautionHIV = true;
  Prompts.CautionHepC = true;
  Prompts.CautionOther = true;
  Prompts.CautionOtherDetails = "MRSA";
  Prompts.Fasting = true;
  Prompts.HormonalTherapy = true;
  Add({"PAP", "Cervical smear"});
  Add({"HCG", "Pregnancy test"});
  const std::string built = Build();
  // The cautions are joined by commas, and the one with a space in it stands in quotes. They
  // concern the patient, so both OBR segments repeat them.
  EXPECT_EQ(Fields("OBR", 12), "^HIV,\"Hepatitis C\",MRSA ^HIV,\"Hepatitis C\",MRSA");

  Reload(Builder->OrderMessage());
  EXPECT_TRUE(Prompts.CervicalSmearChecked);
  // Loading sets this flag as well, although the test set only CervicalSmearChecked before the
  // build.
  EXPECT_TRUE(Prompts.CervicalSmear);
  EXPECT_EQ(Prompts.CervicalSmearCytologySite, "Cervix");
  EXPECT_EQ(Prompts.CervicalSmearCytologyAppearance, "Normal");
  EXPECT_TRUE(Prompts.CervicalSmeariucd);
  EXPECT_FALSE(Prompts.CervicalSmearAbnormalBleeding);
  EXPECT_TRUE(Prompts.CervicalSmearPostNatal);
  EXPECT_FALSE(Prompts.CervicalSmearPostMonopausal);
  EXPECT_TRUE(Prompts.PregnantChecked);
  EXPECT_EQ(Prompts.Pregnantlnmp, "20240105");
  EXPECT_EQ(Prompts.PregnantGestationalAgeWeeks, 8);
  EXPECT_TRUE(Prompts.CautionChecked);
  EXPECT_TRUE(Prompts.CautionHIV);
  EXPECT_FALSE(Prompts.CautionHepB);
  EXPECT_TRUE(Prompts.CautionHepC);
  EXPECT_TRUE(Prompts.CautionOther);
  EXPECT_EQ(Prompts.CautionOtherDetails, "MRSA");
  EXPECT_TRUE(Prompts.Fasting);
  EXPECT_FALSE(Prompts.RadioTherapy);
  EXPECT_TRUE(Prompts.HormonalTherapy);
  EXPECT_FALSE(Prompts.Urgent);
  EXPECT_EQ(Build(), built);
}

TEST_F(PathologyOrderBuilderTest, ConsentsAreWrittenPerGroupAndReadBack) {
  Builder->Form().PCEHRWithdrawConsent = true;
  Builder->Form().UploadOrderHubWithdrawConsent = true;
  Builder->Form().EMailAddress = "john@example.org";
  Builder->Form().MobileNumber = "0412345678";
  Builder->Form().FinancialClass = "MC";
  Add({"FBC", "Full blood count"});
  Add({"ECG", "Electrocardiogram"});
  Builder->FieldsAndModelToHL7();
  const std::string built = Builder->OrderMessage();
  // Groups are counted from 0. The form holds a withdrawal and the writer is given a consent, so
  // true on the form arrives as "no".
  EXPECT_EQ(HubConsent->Written, (std::vector<std::string>{"0:no,john@example.org,0412345678",
                                                          "1:no,john@example.org,0412345678"}));
  EXPECT_EQ(Fields("PV1", 20), "MC");

  // The answer on loading comes from the installed consent object, not from the text, so the flag
  // reads false below although the order was built with it set.
  HubConsent->Withdrawn = false;
  Reload(built);
  // This one is read from the message itself, out of the consent segments.
  EXPECT_TRUE(Builder->Form().PCEHRWithdrawConsent);
  EXPECT_FALSE(Builder->Form().UploadOrderHubWithdrawConsent);
  EXPECT_EQ(Builder->Form().FinancialClass, "MC");

  // Without an installed writer an order carries no order-hub consent and reads as withdrawn.
  SetOrderHubConsent(nullptr);
  Reload(built);
  EXPECT_TRUE(Builder->Form().UploadOrderHubWithdrawConsent);
}

TEST_F(PathologyOrderBuilderTest, LoadFailuresRaiseAndKeepTheOrderMessage) {
  Add({"FBC", "Full blood count"});
  Builder->FieldsAndModelToHL7();
  const std::string good = Builder->OrderMessage();
  // Complete enough to be read as a message, so the rows that use it fail for their order groups
  // and not for their header.
  const std::string header = "MSH|^~\\&|LAB|X|HALYARD|HOMEAF|20240301||ORM^O01|9|P|2.3.1\r";
  const std::string patient = "PID|1||123^^^HOMEAA^MR||CITIZEN^John\r";
  struct TLoadCase {
    const char* Name;
    std::string Text;
    std::string Message;
  };
  // Three ways to fail: nothing to read, a message without an ORC, and one whose first group
  // orders a medicine (RXO) and not a test.
  const TLoadCase cases[] = {
      {"no message", "", kNoMessagesInOrder},
      {"no order group", header + patient, kNotAnOrderMessage},
      {"a medication group first", header + patient + "ORC|NW|1\rRXO|ASPIRIN\r",
       kNotAnOrderMessage},
  };
  for (const TLoadCase& loadCase : cases) {
    SCOPED_TRACE(loadCase.Name);
    try {
      Builder->LoadMessage(loadCase.Text);
      ADD_FAILURE() << "nothing raised";
    } catch (const Exception& e) {
      // Compares the beginning only, so an error may add details after the fixed text.
      EXPECT_EQ(e.Message().substr(0, loadCase.Message.size()), loadCase.Message);
      const bool parameterError = dynamic_cast<const EHL7ParameterError*>(&e) != nullptr;
      const bool assertion = dynamic_cast<const EAssertionFailed*>(&e) != nullptr;
      // The empty text is reported as a parameter error, the two messages of the wrong kind as
      // failed assertions.
      EXPECT_TRUE(loadCase.Message == kNoMessagesInOrder ? parameterError : assertion)
          << e.ClassName();
    }
    // A failed load must not touch the order built before it.
    EXPECT_EQ(Builder->OrderMessage(), good);
    // The loading state has to end when an exception leaves LoadMessage as well, or the builder
    // would go on as if still loading.
    EXPECT_FALSE(Builder->Loading());
  }
}

}  // namespace
}  // namespace halyard
