// The prescriber record: its JSON object, its checks, and the JSON form of a provider (XCN).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hl7/HL7RegistrarFake.h"
#include "hl7/RegisterHL7.h"
#include "hl7/types/HL7Contrns.h"
#include "json/JSONParser.h"
#include "json/JSONValues.h"
#include "prescribing/RegisterPrescribing.h"
#include "prescribing/UHL7ToJSON.h"
#include "prescribing/UJSONToHL7.h"
#include "prescribing/UPrescriber.h"
#include "prescribing/ebPrescriptionData.h"

namespace halyard {
namespace {

TRef<IJSONObject> PrescriberTestJSON(const std::string& text) {
  return ParseJSONText(text)->GetasObject();
}

// Collects the names by position, so comparing the result checks the order of the members as well
// as their presence.
std::vector<std::string> PrescriberTestMemberNames(const TRef<IJSONObject>& object) {
  std::vector<std::string> names;
  for (int index = 0; index < object->GetCount(); ++index) names.push_back(object->GetNames(index));
  return names;
}

// Every field, each with a text of its own.
TRef<IPrescriber> PrescriberTestFilled() {
  TRef<IPrescriber> p = MakeRef<TPrescriber>();
  p->SetGivenName("Ann");
  p->SetFamilyName("Smith");
  p->SetDegree("MBBS");
  p->SetPrescriberNumber("2345678");
  p->SetPhoneNumber("07 3000 1234");
  p->SetAddress("1 Main St");
  p->SetSuburb("Milton");
  p->SetState("QLD");
  p->SetPostcode("4064");
  p->SetPracticeName("Milton Family Practice");
  return p;
}

// Lists the fields in the same order as kPrescriberKeys. The expected lists in the cases below
// rely on that order, with the practice name last at index 9.
std::vector<std::string> PrescriberTestFields(const TRef<IPrescriber>& p) {
  return {p->GetGivenName(), p->GetFamilyName(), p->GetDegree(),  p->GetPrescriberNumber(),
          p->GetPhoneNumber(), p->GetAddress(),  p->GetSuburb(),  p->GetState(),
          p->GetPostcode(),  p->GetPracticeName()};
}

const std::vector<std::string> kPrescriberKeys = {
    "GivenName", "FamilyName", "Degree", "PrescriberNumber", "PhoneNumber",
    "Address",   "Suburb",     "State",  "Postcode",         "PracticeName"};

TEST(Prescriber, JSONAndValidationCases) {
  // The validity flag and the list of errors are expected separately because the two checks do not
  // always agree.
  struct Case {
    const char* name;
    const char* json;            // read over a record already filled (PrescriberTestFilled)
    bool fromEmpty;              // read with FromJSON instead
    std::vector<std::string> fields;
    bool valid;
    const char* errors;
  };
  // IsValid refuses a field that is empty, whereas ValidationErrors also names one holding just
  // white space. A given name of " " is therefore valid yet listed, and a phone number of "\t" is
  // listed beside the missing given name. The names are joined by commas without spaces, in field
  // order, and the practice name is in neither check.
  const std::vector<Case> cases = {
      {"empty object", "{}", true, std::vector<std::string>(10), false,
       "Given Name,Family Name,Degree,Prescriber Number,Phone Number,Address,Suburb,State,"
       "Postcode"},
      {"only the state changes", R"({"State":"NSW","Other":[1]})", false,
       {"Ann", "Smith", "MBBS", "2345678", "07 3000 1234", "1 Main St", "Milton", "NSW", "4064",
        "Milton Family Practice"},
       true, ""},
      {"a number reads as its text", R"({"Postcode":4064})", true,
       {"", "", "", "", "", "", "", "", "4064", ""}, false,
       "Given Name,Family Name,Degree,Prescriber Number,Phone Number,Address,Suburb,State"},
      {"a blank given name counts as filled but is named",
       R"({"GivenName":" ","FamilyName":"Smith","Degree":"MBBS","PrescriberNumber":"1",)"
       R"("PhoneNumber":"2","Address":"3","Suburb":"4","State":"QLD","Postcode":"4000"})",
       true, {" ", "Smith", "MBBS", "1", "2", "3", "4", "QLD", "4000", ""}, true, "Given Name"},
      {"missing given name and phone",
       R"({"FamilyName":"Smith","Degree":"MBBS","PrescriberNumber":"1","PhoneNumber":"\t",)"
       R"("Address":"3","Suburb":"4","State":"QLD","Postcode":"4000","PracticeName":"P"})",
       true, {"", "Smith", "MBBS", "1", "\t", "3", "4", "QLD", "4000", "P"}, false,
       "Given Name,Phone Number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TRef<IPrescriber> p;
    if (c.fromEmpty) {
      p = TPrescriber::FromJSON(PrescriberTestJSON(c.json));
    } else {
      p = PrescriberTestFilled();
      // Assign changes the fields whose members are present: with {"State":"NSW","Other":[1]} the
      // state becomes NSW, the other nine fields stay, and the unknown member is ignored although
      // it is an array.
      p->Assign(PrescriberTestJSON(c.json));
    }
    EXPECT_EQ(PrescriberTestFields(p), c.fields);
    EXPECT_EQ(p->IsValid(), c.valid);
    EXPECT_EQ(p->ValidationErrors(), c.errors);
  }
  // A null object is accepted and gives a record with ten empty fields.
  EXPECT_EQ(PrescriberTestFields(TPrescriber::FromJSON(nullptr)), std::vector<std::string>(10));
}

// Assign works through the fields in order and does not undo anything. The given name is already
// stored when the postcode raises, and the practice name after it is never read, so after an error
// the record may be half changed.
TEST(Prescriber, AnObjectWhereATextBelongsRaisesAfterTheFieldsBeforeIt) {
  TRef<IPrescriber> p = MakeRef<TPrescriber>();
  try {
    p->Assign(PrescriberTestJSON(R"({"GivenName":"Ann","Postcode":{"a":1},"PracticeName":"P"})"));
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "type mismatch - read string");
  }
  EXPECT_EQ(p->GetGivenName(), "Ann");
  EXPECT_EQ(p->GetPracticeName(), "");
}

TEST(Prescriber, WritesAllTenMembersInOrderAndReadsThemBack) {
  // An empty record still writes its ten members, each as an empty string and not as null or left
  // out.
  const TRef<IJSONObject> empty = MakeRef<TPrescriber>()->GetAsJSONObject();
  EXPECT_EQ(PrescriberTestMemberNames(empty), kPrescriberKeys);
  for (const std::string& key : kPrescriberKeys) {
    EXPECT_EQ(empty->GetMember(key)->GetJSONType(), jt_string) << key;
    EXPECT_EQ(empty->GetMemberString(key), "") << key;
  }

  const TRef<IPrescriber> filled = PrescriberTestFilled();
  const TRef<IJSONObject> written = filled->GetAsJSONObject();
  EXPECT_EQ(PrescriberTestMemberNames(written), kPrescriberKeys);
  // Going through text and back brings the writer's quoting and the parser into the check, which
  // handing over the object directly would not.
  const TRef<IJSONObject> reread = ParseJSONText(written->GetasText())->GetasObject();
  EXPECT_EQ(PrescriberTestFields(TPrescriber::FromJSON(reread)), PrescriberTestFields(filled));
}

TEST(Prescriber, CopyFromTakesThePracticeNameAndClearKeepsIt) {
  TRef<IPrescriber> copy = MakeRef<TPrescriber>();
  copy->CopyFrom(PrescriberTestFilled());
  EXPECT_EQ(PrescriberTestFields(copy), PrescriberTestFields(PrescriberTestFilled()));
  EXPECT_TRUE(copy->IsValid());

  copy->SetPracticeName("");
  EXPECT_TRUE(copy->IsValid()) << "the practice name is not checked";

  copy->SetPracticeName("Kept");
  copy->Clear();
  // Ten empty texts with the last one put back: Clear empties the personal and address fields but
  // leaves the practice name.
  std::vector<std::string> cleared(10);
  cleared[9] = "Kept";
  EXPECT_EQ(PrescriberTestFields(copy), cleared);
}

// Registration comes before the prescription data is made. The cast then shows that the prescriber
// inside it is a TPrescriber and not some other class behind the same interface.
TEST(Prescriber, ARegisteredLibraryGivesPrescriptionsThisRecord) {
  RegisterPrescribing();
  const TRef<IQDPrescriptionData> data = MakeRef<TQDPrescriptionData>();
  EXPECT_NE(dynamic_cast<TPrescriber*>(data->GetPrescriber().get()), nullptr);
}

// ---------------------------------------------------------------------------------------------
// The provider's JSON form

class ProviderJSONTest : public THL7RegistrarTest {
 protected:
  void SetUp() override {
    RegisterHL7();
    // The base SetUp has to run before the lines below, which fill the tables of the fake
    // registrar it provides.
    THL7RegistrarTest::SetUp();
    // Keys are the table number and the code, values the description. NODESC is present with an
    // empty description, to show that being listed is not enough for a code to be accepted.
    Registrar->FTables["200/L"] = "Legal Name";
    Registrar->FTables["200/A"] = "Alias Name";
    Registrar->FTables["61/M10"] = "Mod 10 algorithm";
    Registrar->FTables["301/ISO"] = "ISO Object Identifier";
    Registrar->FTables["301/NODESC"] = "";
  }

  // Fills every component of the provider. The codes L, M10 and ISO are in the fake tables, so
  // they survive reading back, and they are the values expected when a bad code is dropped. The
  // facility has just a namespace, which shows how a partly empty HD is written.
  static TRef<IHL7XCN> FullXCN() {
    TRef<IHL7XCN> xcn = MakeRef<TDefaultXCN>();
    xcn->SetIDNumber("0123456A");
    xcn->SetFamilyName("Jones");
    xcn->SetGivenName("Bob");
    xcn->SetMiddleName("Carl");
    xcn->SetSuffix("Jr");
    xcn->SetPrefix("Dr");
    xcn->SetDegree("MD");
    xcn->SetSourceTable("ST");
    xcn->SetAssigningAuthority(MakeRef<TDefaultHD>("AUSHICPR", "1.2.36.174030967.0.2", "ISO"));
    xcn->SetNameTypeCode("L");
    xcn->SetIdentifierCheckDigit("7");
    xcn->SetCheckDigitSchemeCode("M10");
    xcn->SetIdentifierTypeCode("UPIN");
    xcn->SetAssigningFacility(MakeRef<TDefaultHD>("HOSP", "", ""));
    return xcn;
  }

  // Flattens the provider and its two HDs into 18 texts, so that two providers can be compared in
  // one check and a failure prints the values.
  static std::vector<std::string> Components(const TRef<IHL7XCN>& x) {
    const TRef<IHL7HD> aa = x->GetAssigningAuthority();
    const TRef<IHL7HD> af = x->GetAssigningFacility();
    return {x->GetIDNumber(),          x->GetFamilyName(),         x->GetGivenName(),
            x->GetMiddleName(),        x->GetSuffix(),             x->GetPrefix(),
            x->GetDegree(),            x->GetSourceTable(),        aa->GetNameSpaceID(),
            aa->GetUniversalID(),      aa->GetUniversalIDType(),   x->GetNameTypeCode(),
            x->GetIdentifierCheckDigit(), x->GetCheckDigitSchemeCode(),
            x->GetIdentifierTypeCode(), af->GetNameSpaceID(),      af->GetUniversalID(),
            af->GetUniversalIDType()};
  }
};

// Empty components are left out, unlike the prescriber's JSON with its empty strings, but the two
// HDs are written even when they have nothing in them.
TEST_F(ProviderJSONTest, AnEmptyXCNWritesOnlyItsTwoEmptyHDs) {
  TRef<IJSONObject> json = MakeRef<TJSONObject>();
  XCNToJSON(MakeRef<TDefaultXCN>(), json);
  EXPECT_EQ(json->GetcompactText(), R"({"assigningAuthority":{},"assigningFacility":{}})");
}

TEST_F(ProviderJSONTest, AFullXCNWritesInTableOrderAndReadsBackTheSame) {
  const TRef<IHL7XCN> source = FullXCN();
  TRef<IJSONObject> json = MakeRef<TJSONObject>();
  XCNToJSON(source, json);
  EXPECT_EQ(PrescriberTestMemberNames(json),
            (std::vector<std::string>{"idNumber", "familyName", "givenName", "middleName",
                                      "suffix", "prefix", "degree", "sourceTable",
                                      "assigningAuthority", "nameTypeCode",
                                      "identifierCheckDigit", "checkDigitSchemeCode",
                                      "identifierTypeCode", "assigningFacility"}));
  EXPECT_EQ(json->GetMember("assigningAuthority")->GetcompactText(),
            R"({"namespaceID":"AUSHICPR","universalID":"1.2.36.174030967.0.2",)"
            R"("universalIDType":"ISO"})");
  // The facility's empty universal ID and ID type are left out, so one member remains.
  EXPECT_EQ(json->GetMember("assigningFacility")->GetcompactText(), R"({"namespaceID":"HOSP"})");

  // The target starts empty, so the components that the writer left out compare equal to the
  // source's empty ones.
  const TRef<IHL7XCN> back = MakeRef<TDefaultXCN>();
  JSONToXCN(ParseJSONText(json->GetasText())->GetasObject(), back);
  EXPECT_EQ(Components(back), Components(source));
}

TEST_F(ProviderJSONTest, ReadingCases) {
  struct Case {
    const char* name;
    const char* json;
    // A plain function pointer is enough because the lambdas below capture nothing and convert to
    // it.
    std::string (*read)(const TRef<IHL7XCN>&);
    const char* expected;
  };
  auto nameType = [](const TRef<IHL7XCN>& x) { return x->GetNameTypeCode(); };
  auto scheme = [](const TRef<IHL7XCN>& x) { return x->GetCheckDigitSchemeCode(); };
  auto idType = [](const TRef<IHL7XCN>& x) {
    return x->GetAssigningAuthority()->GetUniversalIDType();
  };
  auto family = [](const TRef<IHL7XCN>& x) { return x->GetFamilyName(); };
  auto id = [](const TRef<IHL7XCN>& x) { return x->GetIDNumber(); };
  // The cases keep c_str() pointers into these two strings, so both must stay alive and unchanged
  // until the loop ends.
  const std::string longName(300, 'x');
  const std::string longJSON = R"({"familyName":")" + longName + R"("})";
  // Each case is read over a full provider, so a refused code shows as the old value: "ZZ" leaves
  // "L" in place. An empty name type is not looked up as a bad code but clears the component. The
  // table is judged by its description, which is why NODESC is refused although it has an entry.
  const Case cases[] = {
      {"a name type outside table 200 is dropped", R"({"nameTypeCode":"ZZ"})", nameType, "L"},
      {"an empty name type is taken", R"({"nameTypeCode":""})", nameType, ""},
      {"a name type of the table is taken", R"({"nameTypeCode":"A"})", nameType, "A"},
      {"a scheme outside table 61 is dropped", R"({"checkDigitSchemeCode":"M99"})", scheme,
       "M10"},
      {"an ID type outside table 301 is dropped",
       R"({"assigningAuthority":{"universalIDType":"XX"}})", idType, "ISO"},
      {"an ID type without a description is dropped",
       R"({"assigningAuthority":{"universalIDType":"NODESC"}})", idType, "ISO"},
      {"an absent member leaves the component", R"({"givenName":"Zed"})", family, "Jones"},
      {"a number reads as its text", R"({"idNumber":12345})", id, "12345"},
      {"a long text is kept whole", longJSON.c_str(), family, longName.c_str()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // JSONToXCN changes the object it is given, so each case needs a fresh one; otherwise a value
    // taken by one case would be the starting value of the next.
    const TRef<IHL7XCN> xcn = FullXCN();
    JSONToXCN(ParseJSONText(c.json)->GetasObject(), xcn);
    EXPECT_EQ(c.read(xcn), c.expected);
  }
}

TEST_F(ProviderJSONTest, AnHDThatIsNoObjectRaisesTheJSONError) {
  // A text, a null and an array are each refused. A null HD is thus not the same as an absent one,
  // which is simply left alone.
  for (const char* json : {R"({"assigningFacility":"HOSP"})", R"({"assigningAuthority":null})",
                           R"({"assigningAuthority":[]})"}) {
    SCOPED_TRACE(json);
    try {
      JSONToXCN(ParseJSONText(json)->GetasObject(), MakeRef<TDefaultXCN>());
      FAIL() << "no error";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), "type mismatch - read object");
    }
  }
}

}  // namespace
}  // namespace halyard
