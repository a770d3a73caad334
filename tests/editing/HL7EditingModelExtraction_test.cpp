// Text extraction in the editing model: what a letter's first lines write into the PID and OBR,
// the searches they start, and what the answers fill in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EditingTestSupport.h"
#include "editing/ExtractionEngines.h"
#include "editing/HL7EditingModel.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/ISTFGen.h"
#include "hl7/types/HL7ContrnsLists.h"
#include "hl7client/calls/HL7Combo.h"
#include "hl7client/lookups/HL7Finders.h"
#include "support/LinesLog.h"

namespace halyard {

namespace {

// Returns the plain interface, as the provider cache stores it; a caller that needs the STF fields
// has to go through Supports<ISTF>.
TRef<IInterface> ExtractionSTF(const std::string& text) {
  return THL7ComboBase::SegmentFromString("STF", text);
}

// Joins ID and family name with a space, as in "123456AF CITIZEN". An empty name gives a single
// space, and an ID alone keeps the trailing space, as in "0499999A ".
std::string ExtractionXCN(const TRef<IHL7XCN>& xcn) {
  return xcn->GetIDNumber() + " " + xcn->GetFamilyName();
}

class HL7EditingModelExtractionTest : public TEditingTest {
 protected:
  // The year is pinned to 2026 so that reading dates in the letters does not depend on the day the
  // tests run. TearDown puts the clock back, because the setting would otherwise carry over into
  // other tests.
  void SetUp() override {
    TEditingTest::SetUp();
    SetExtractionYearClock([] { return 2026; });
    // Dr Jane CITIZEN works here; Dr BROWN and Dr GREEN are known to the provider cache.
    TRef<TDefaultXCNList> doctors = MakeRef<TDefaultXCNList>();
    doctors->GetItem(0)->SetIDNumber("123456AF");
    doctors->GetItem(0)->SetFamilyName("CITIZEN");
    // Stored in another case than the letters write it.
    doctors->GetItem(1)->SetIDNumber("0001234w");
    Registrar->FPracticeDoctors = doctors;
    // The cache key is the same provider number as the first component of STF-2, so an ID found in
    // a letter leads straight to the stored name.
    Registrar->FProviders["234567BL"] = ExtractionSTF("STF||234567BL^^^AUSHICPR^UPIN|BROWN^Bob");
    Registrar->FProviders["3456781Y"] = ExtractionSTF("STF||3456781Y^^^AUSHICPR^UPIN|GREEN^Gus");
  }
  void TearDown() override {
    SetExtractionYearClock(nullptr);
    TEditingTest::TearDown();
  }
  // The cast is to a reference, so a framework running with another kind of log throws
  // std::bad_cast here instead of passing a null on to the checks.
  TLinesLog& Log() { return dynamic_cast<TLinesLog&>(*RunningTestFramework().Log()); }
  // A model whose patient search is switched off: its log line still tells it was asked.
  std::unique_ptr<THL7EditingModel> Model(const std::string& letter) {
    auto model = std::make_unique<THL7EditingModel>();
    model->HL7PatientFinder().SetEnabled(false);
    model->SetSimpleOBXString(letter);
    return model;
  }
};

}  // namespace

TEST_F(HL7EditingModelExtractionTest, DemographicsGoIntoThePatientOnlyWithBothNames) {
  // Comes back as the sixth component of PID-3 when a reference is found: "Our Ref: 42" becomes
  // 42^^^^SR^REFSITE.
  Storage->Set("HALYARD", "PID_EntityIdentifierHD", "REFSITE");
  struct Case {
    const char* name;
    const char* lineCount;
    const char* letter;
    const char* pid;  // PID-3, PID-5 and PID-7 of the model afterwards
    bool searched;
  };
  // Nothing is written unless a given and a family name are both read: "RE: SMITH" leaves KEEP^Me
  // and starts no search. With both, the day comes first in the date, so 12/03/1975 is stored as
  // 19750312. A line count of 1 reads just "Dear Doctor," and misses the name below it.
  const Case cases[] = {
      {"no lines to read", "0", "RE: Mr John SMITH DOB: 12/03/1975\r\nOur Ref: 42",
       "OLD^^^^MR||KEEP^Me", false},
      {"a family name alone", "50", "RE: SMITH\r\n", "OLD^^^^MR||KEEP^Me", false},
      {"the whole patient, the reference as a surgery reference", "50",
       "RE: Mr John Paul SMITH DOB: 12/03/1975\r\nOur Ref: 42",
       "42^^^^SR^REFSITE||SMITH^John^Paul^^Mr||19750312", true},
      {"no reference keeps the model's identifier", "50", "RE: Jane DOE\r\n", "OLD^^^^MR||DOE^Jane",
       true},
      {"the name past the lines read", "1", "Dear Doctor,\r\nRE: Jane DOE\r\n",
       "OLD^^^^MR||KEEP^Me", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Storage->Set("COMSERVER", "LINE_DETECTION_COUNT", c.lineCount);
    Log().Clear();
    auto model = Model(c.letter);
    model->SetPID_Text("PID|1||OLD^^^^MR||KEEP^Me");
    model->ExtractDemographicsFromText();
    std::string pid = model->PID_Text();
    // Cuts off the seven characters "PID|1||", so that the comparison starts at PID-3.
    pid = pid.substr(std::string("PID|1||").size());
    // Compares as many characters as the case expects, so later PID fields may follow without
    // failing it.
    EXPECT_EQ(pid.substr(0, std::string(c.pid).size()), c.pid) << model->PID_Text();
    EXPECT_EQ(Log().CallsWith(4, "HL7PatientFinder.Enabled").size(), c.searched ? 1u : 0u);
  }
}

TEST_F(HL7EditingModelExtractionTest, AddressesReplaceTheirRepetitions) {
  auto model = Model("Re: Mary CHAN DOB: 01/01/1960\r\n5 Smith St, Canberra 2600\r\n");
  // PID-11 holds two repetitions and the letter one address, so the first is replaced and "Second
  // St" has to survive at index 1.
  model->SetPID_Text("PID|1||||||||||Old St^^Oldtown^VIC^3000~Second St^^Town^QLD^4000");
  model->ExtractAddressesFromText();
  TRef<IPID> pid = model->PID();
  ASSERT_EQ(pid->GetPatient_Address_Count(), 2);
  EXPECT_EQ(pid->GetPatient_Address(0)->GetStreetAddress(), "5 Smith St");
  EXPECT_EQ(pid->GetPatient_Address(0)->GetState(), "NSW");
  EXPECT_EQ(pid->GetPatient_Address(1)->GetStreetAddress(), "Second St");
}

TEST_F(HL7EditingModelExtractionTest, ProvidersFillInterpreterOrderingProviderAndCopies) {
  struct Case {
    const char* name;
    const char* letter;
    const char* obr16Before;
    const char* interpreter;
    const char* ordering;
    std::vector<std::string> copies;
    std::vector<std::string> sent;
  };
  // The first provider outside the practice fills an empty OBR-16 and later ones become copies. In
  // the second case BROWN orders, GREEN is copied and the repeated 234567BL adds nothing. In the
  // third OBR-16 is taken, so BROWN and GREEN are both copies. The practice doctor CITIZEN becomes
  // the interpreter and is left out of the providers list.
  const Case cases[] = {
      {"the practice doctor interprets, the other orders and is not copied again",
       "From Dr Jane CITIZEN 123456AF\r\nReferred by Dr BROWN 234567BL\r\n",
       "",
       "123456AF CITIZEN",
       "234567BL BROWN",
       {},
       {"234567BL"}},
      {"a provider named twice is sent once",
       "Dr BROWN 234567BL, Dr GREEN 3456781Y, again 234567BL\r\n",
       "",
       " ",
       "234567BL BROWN",
       {"3456781Y GREEN"},
       {"234567BL", "3456781Y"}},
      {"with the ordering provider filled every other one is a copy",
       "Dr BROWN 234567BL, Dr GREEN 3456781Y\r\n",
       "0499999A",
       " ",
       "0499999A ",
       {"234567BL BROWN", "3456781Y GREEN"},
       {"234567BL", "3456781Y"}},
      {"a practice doctor's ID in another case is not copied as interpreter",
       "From 1234W\r\n",
       "",
       " ",
       " ",
       {},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto model = Model(c.letter);
    // Set before the extraction, because whether OBR-16 is already filled decides if the first
    // provider orders or is copied.
    if (*c.obr16Before) model->OBR()->GetOrdering_Provider(0)->SetIDNumber(c.obr16Before);
    model->ExtractProviderInfoFromText(true);
    TRef<IOBR> obr = model->OBR();
    EXPECT_EQ(ExtractionXCN(obr->GetPrincipal_Result_Interpreter()->GetName()), c.interpreter);
    // The count is asked first, so a missing ordering provider reads as the same single space that
    // an empty one gives.
    EXPECT_EQ(obr->Ordering_Provider_Count() ? ExtractionXCN(obr->GetOrdering_Provider(0))
                                             : std::string(" "),
              c.ordering);
    std::vector<std::string> copies;
    for (std::int32_t index = 0; index < obr->Result_Copies_To_Count(); ++index)
      copies.push_back(ExtractionXCN(obr->GetResult_Copies_To(index)));
    EXPECT_EQ(copies, c.copies);
    std::vector<std::string> sent;
    for (int index = 0; index < model->ProvidersList().Count(); ++index)
      sent.push_back(model->ProvidersList()[index]);
    EXPECT_EQ(sent, c.sent);
  }
}

TEST_F(HL7EditingModelExtractionTest, FailuresLogTheLengthNeverTheLetter) {
  // The first line has 37 characters, so the log must say "37 characters" without padding and
  // "100037 characters" with it.
  for (const std::size_t padding : {std::size_t{0}, std::size_t{100000}}) {
    SCOPED_TRACE(padding);
    Log().Clear();
    const std::string letter =
        "RE: John SMITHERSON DOB: 32/01/1980\r\n" + std::string(padding, 'x');
    auto model = Model(letter);
    model->ExtractDemographicsFromText();
    // The name is valid and stands before the bad date, yet it is not stored: day 32 makes the
    // whole extraction fail without a half-filled patient.
    EXPECT_EQ(model->PID()->GetPatient_Name(0)->GetFamilyName(), "");
    const std::vector<TLoggedCall> calls = Log().CallsWith(2, "Error extracting demographics");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].Value, std::to_string(letter.size()) + " characters");
    // The reason may be logged as a call with a value or as a plain line, and either one satisfies
    // the check.
    EXPECT_EQ(Log().CallsWith(llError, "Invalid day of month").size() +
                      Log().LinesWith("Invalid day of month").size() >
                  0,
              true);
    for (const std::string& line : Log().Lines())
      EXPECT_EQ(line.find("SMITHERSON"), std::string::npos) << line;
    // Message and value are kept apart in a logged call, so the family name is looked for in both.
    for (const TLoggedCall& call : Log().Calls()) {
      EXPECT_EQ(call.Message.find("SMITHERSON"), std::string::npos) << call.Message;
      EXPECT_EQ(call.Value.find("SMITHERSON"), std::string::npos) << call.Value;
    }
  }
}

TEST_F(HL7EditingModelExtractionTest, FoundPatientsAndProvidersReachTheModel) {
  THL7EditingModel model;
  TRef<IPID> found = Supports<IPID>(THL7ComboBase::SegmentFromString("PID", "PID|1||9||NEW^Pat"));
  model.DoFoundPatient(nullptr, found);
  EXPECT_EQ(model.PID()->GetPatient_Name(0)->GetFamilyName(), "NEW");

  // An answer for a provider no extraction asked for is a copy-to doctor.
  model.DoFoundProvider(nullptr, Supports<ISTF>(Registrar->FProviders["3456781Y"]));
  ASSERT_EQ(model.OBR()->Result_Copies_To_Count(), 1);
  EXPECT_EQ(model.OBR()->GetResult_Copies_To(0)->GetFamilyName(), "GREEN");

  // Several patients: the event chooses; without one, the look-up form (none installed here).
  THL7Combo reply;
  TRef<IPID> chosen;
  // With no event handler and no form installed nobody can choose, so the answer is false.
  EXPECT_FALSE(model.DoFoundMultiplePatients(nullptr, reply, chosen));
  model.SetOnSelectPIDFromMultiplePatients([&](TObject&, THL7Combo&, TRef<IPID>& pid) {
    pid = found;
    return true;
  });
  EXPECT_TRUE(model.DoFoundMultiplePatients(nullptr, reply, chosen));
  // The model hands back the very object the event chose, not a copy of it.
  EXPECT_EQ(chosen, found);
}

}  // namespace halyard
