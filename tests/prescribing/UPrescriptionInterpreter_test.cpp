// The patient and prescriber of a prescription read from a PID and an STF, through the PID
// wrapper's rules for picking repetitions.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/DateUtils.h"
#include "hl7/HL7RegistrarFake.h"
#include "hl7/RegisterHL7.h"
#include "hl7/model/HL7ComboBase.h"
#include "prescribing/HL7PIDWrapper.h"
#include "prescribing/RegisterPrescribing.h"
#include "prescribing/UPrescriptionInterpreter.h"
#include "prescribing/ebPrescriptionData.h"

namespace halyard {
namespace {

// Each test body starts from segment text: the static helpers turn it into the typed segment
// interface that the wrapper and the interpreters take.
class PatientAndPrescriberTest : public THL7RegistrarTest {
 protected:
  // The HL7 and prescribing registrations run first, so they are in place when the base fixture
  // sets itself up and when a test parses its first segment.
  void SetUp() override {
    RegisterHL7();
    RegisterPrescribing();
    THL7RegistrarTest::SetUp();
  }

  // The check is non-fatal: a text that gives no IPID is reported with the text itself, and the
  // null reference still goes back to the caller.
  static TRef<IPID> PID(const std::string& text) {
    TRef<IPID> pid = Supports<IPID>(THL7ComboBase::SegmentFromString("PID", text));
    EXPECT_TRUE(pid) << text;
    return pid;
  }
  static TRef<ISTF> STF(const std::string& text) {
    TRef<ISTF> stf = Supports<ISTF>(THL7ComboBase::SegmentFromString("STF", text));
    EXPECT_TRUE(stf) << text;
    return stf;
  }
};

// Both strings start as "unset", so an argument the call leaves alone differs from one it clears.
// "||false" therefore means that both were emptied and nothing was found, while
// "unset|unset|false" would mean they were not touched.
std::string PIDWrapperOutForm(const TRef<IHL7PIDWrapper>& w, bool legalOnly) {
  std::string first = "unset";
  std::string surname = "unset";
  const bool found = w->FirstNameSurname(legalOnly, first, surname);
  return first + "|" + surname + (found ? "|true" : "|false");
}

// A table of readings: each row pairs one PID text with one getter and the string it must give.
TEST_F(PatientAndPrescriberTest, PIDReadings) {
  using TRead = std::function<std::string(const TRef<IHL7PIDWrapper>&)>;
  // The flag passed to the name getters is the legal-only one: false lets an alias stand in, true
  // accepts the legal repetition alone.
  const TRead firstName = [](const auto& w) { return w->FirstName(false); };
  const TRead firstLegal = [](const auto& w) { return w->FirstName(true); };
  const TRead surname = [](const auto& w) { return w->Surname(false); };
  const TRead surnameLegal = [](const auto& w) { return w->Surname(true); };
  const TRead text = [](const auto& w) { return w->FirstNameSurname(false); };
  const TRead textLegal = [](const auto& w) { return w->FirstNameSurname(true); };
  const TRead out = [](const auto& w) { return PIDWrapperOutForm(w, false); };
  const TRead outLegal = [](const auto& w) { return PIDWrapperOutForm(w, true); };
  // The parts are joined as surname, comma, prefix and first name without dropping the separators
  // of empty parts. "Smith^John^^^Mr" gives "Smith, Mr John", and an empty PID leaves the comma
  // and two spaces.
  const TRead legalName = [](const auto& w) { return w->GetLegalName(); };
  // Only M and F are spelt out in these rows; U comes back as the code it was, and an absent value
  // stays empty.
  const TRead sex = [](const auto& w) { return w->GetSex(); };
  const TRead city = [](const auto& w) { return w->GetCity(); };
  const TRead street = [](const auto& w) { return w->GetStreetAddress(); };
  const TRead state = [](const auto& w) { return w->GetState(); };
  const TRead postcode = [](const auto& w) { return w->GetPostCode(); };
  const TRead home = [](const auto& w) { return w->GetHomePhone(); };
  const TRead work = [](const auto& w) { return w->GetWorkPhone(); };
  const TRead medicare = [](const auto& w) { return w->GetMedicareNo(); };
  const TRead dva = [](const auto& w) { return w->GetDeptVeteransAffairsNum(); };
  const TRead hcCard = [](const auto& w) { return w->GetHealthCareCardNumber(); };
  const TRead pension = [](const auto& w) { return w->GetPensionNumber(); };
  const TRead safetyNet = [](const auto& w) { return w->GetSafetyNetConcessionNumber(); };
  // The identifier is accepted under the program's own authority, from the identifier list (P100)
  // or from the older single field before it (X77). The same X77 under another authority gives an
  // empty string.
  const TRead qdID = [](const auto& w) { return w->GetQD_ID(); };
  const TRead dob = [](const auto& w) { return w->GetDOB(); };

  // The seventh name component is the type: A is an alias, L the legal name. With no L repetition,
  // the legal-only readings are empty.
  const std::string aliasOnly = "PID|||||Doe^Jane^^^^^A";
  // The legal repetition has a surname only. The single getters fall back part by part, giving
  // Smith and Jane; the joined text stays with the legal name, "Smith"; the two-argument form
  // wants both parts from one repetition and so gives Jane and Doe.
  const std::string legalFamilyThenAlias = "PID|||||Smith^^^^^^L~Doe^Jane^^^^^A";
  // The address of type C is expected although the one of type M comes first, so the type
  // outweighs the order.
  const std::string addresses =
      "PID|||||||||||PO Box 1^^Town^NSW^2000^^M~1 Main St^Unit 2^Milton^QLD^4064^AU^C";
  // Home and work numbers are repetitions of one field, told apart by the use codes PRN and WPN.
  const std::string phones = "PID|||||||||||||(07)30001111^PRN^PH|(07)39999999^WPN^PH";
  // Three of the identifiers share the authority AUSLINK, so only the type code (HC, PEN or SN)
  // separates them.
  const std::string ids =
      "PID|||2123456701^^^AUSHIC^MC~HC123^^^AUSLINK^HC~PEN456^^^AUSLINK^PEN~"
      "SN789^^^AUSLINK^SN~QX123456^^^AUSDVA^DVG";
  // `read` points at one of the local functions above, which must outlive the table.
  struct Case {
    std::string pid;
    const TRead* read;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {aliasOnly, &firstName, "Jane"},
      {aliasOnly, &surname, "Doe"},
      {aliasOnly, &text, "Jane Doe"},
      {aliasOnly, &out, "Jane|Doe|true"},
      {aliasOnly, &firstLegal, ""},
      {aliasOnly, &surnameLegal, ""},
      {aliasOnly, &textLegal, ""},
      {aliasOnly, &outLegal, "||false"},
      {legalFamilyThenAlias, &text, "Smith"},
      {legalFamilyThenAlias, &out, "Jane|Doe|true"},
      {legalFamilyThenAlias, &surname, "Smith"},
      {legalFamilyThenAlias, &firstName, "Jane"},
      {legalFamilyThenAlias, &outLegal, "||false"},
      {"PID|||||Smith^John^^^Mr^^L", &legalName, "Smith, Mr John"},
      {"PID|", &legalName, ",  "},
      {"PID||||||||M", &sex, "Male"},
      {"PID||||||||F", &sex, "Female"},
      {"PID||||||||U", &sex, "U"},
      {"PID|", &sex, ""},
      {addresses, &city, "Milton"},
      {addresses, &street, "1 Main St"},
      {addresses, &state, "QLD"},
      {addresses, &postcode, "4064"},
      {"PID|", &city, ""},
      {phones, &home, "(07)30001111"},
      {phones, &work, "(07)39999999"},
      {"PID|", &work, ""},
      {ids, &medicare, "2123456701"},
      {ids, &dva, "QX123456"},
      {ids, &hcCard, "HC123"},
      {ids, &pension, "PEN456"},
      {ids, &safetyNet, "SN789"},
      {"PID|", &dva, ""},
      {"PID|", &medicare, ""},
      {"PID|||P100^^^HOMEAA&1.2.36.1&ISO^SR^HOMEAF", &qdID, "P100"},
      {"PID||X77^^^HOMEAF", &qdID, "X77"},
      {"PID||X77^^^ELSEWHERE", &qdID, ""},
      {"PID|||||||19800215", &dob, "19800215"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pid + " / expected " + c.expected);
    // A new segment and a new wrapper for each row keep one reading from affecting the next.
    EXPECT_EQ((*c.read)(THL7PIDWrapper::New(PID(c.pid))), c.expected);
  }
}

TEST_F(PatientAndPrescriberTest, APatientIsReadIntoThePrescription) {
  const TRef<IQDPrescriptionData> data = MakeRef<TQDPrescriptionData>();
  // These three values are stale on purpose: loading a patient must clear them, not merge with
  // them.
  data->SetPBENumber("PBE1");
  data->SetSafetyNet(true);
  data->SetConcessional(true);
  // Setting the PID is enough to fill the patient fields; no separate interpreter call is made
  // here.
  data->SetPID(PID("PID|||2123456701^^^AUSHIC^MC~QX123456^^^AUSDVA^DVG~SN789^^^AUSLINK^SN||"
                   "Citizen^John^^^Mr^^L||19800215||||1 Main St^^Milton^QLD^4064^^C"));
  EXPECT_EQ(data->GetPatientMedicareNumber(), "2123456701");
  EXPECT_EQ(data->GetPatientDVANumber(), "QX123456");
  EXPECT_EQ(data->GetPBENumber(), "");
  EXPECT_FALSE(data->GetSafetyNet()) << "a safety-net identifier is not read";
  EXPECT_FALSE(data->GetConcessional());
  EXPECT_EQ(data->GetPatientFirstName(), "John");
  EXPECT_EQ(data->GetPatientSurname(), "Citizen");
  EXPECT_EQ(data->GetPatientAddress(), "1 Main St");
  EXPECT_EQ(data->GetPatientSuburb(), "Milton");
  EXPECT_EQ(data->GetPatientState(), "QLD");
  EXPECT_EQ(data->GetPatientPostcode(), "4064");
  EXPECT_EQ(data->GetPatientDOB(), EncodeDate(1980, 2, 15));

  // A name with one part only is not taken; no birth date gives the empty date.
  TPatientInterpreter::LoadFromPID(PID("PID|||||Citizen^^^^^^L"), data);
  // The John Citizen loaded above is gone: a second load replaces the earlier patient, so the
  // fields it cannot fill become empty.
  EXPECT_EQ(data->GetPatientFirstName(), "");
  EXPECT_EQ(data->GetPatientSurname(), "");
  EXPECT_EQ(data->GetPatientMedicareNumber(), "");
  EXPECT_EQ(data->GetPatientDOB(), -30000.0);

  // A birth date that is present but malformed raises, unlike a missing one.
  EXPECT_THROW(TPatientInterpreter::LoadFromPID(PID("PID|||||||1980X215"), data), Exception);
  // A null PID or a null prescription is accepted and must return without raising.
  TPatientInterpreter::LoadFromPID(nullptr, data);
  TPatientInterpreter::LoadFromPID(PID("PID|"), TRef<IQDPrescriptionData>());
}

TEST_F(PatientAndPrescriberTest, APrescriberIsReadFromTheStaffRecord) {
  struct Case {
    const char* name;
    const char* stf;
    // The order must match the list of getters built in the loop below, since the two are compared
    // as whole vectors.
    std::vector<std::string> prescriber;  // names, degree, number, phone, address ... practice
    const char* providerNumber;
  };
  // UPIN identifiers give the provider number and PRES the prescriber number. In the second row
  // the WPN phone wins over the PRN one listed before it, and the second address component becomes
  // the practice name.
  const std::vector<Case> cases = {
      {"no office address keeps the address fields",
       "STF||0123456A^^^AUSHICPR^UPIN~998877^^^AUSHIC^PRES|Smith^Ann^^^^MBBS|||||||"
       "^WPN^PH^^^07^30001234",
       {"Ann", "Smith", "MBBS", "998877", "30001234", "old street", "old suburb", "VIC", "3000",
        "old practice"},
       "0123456A"},
      {"the first office address and its practice name",
       "STF||0123456A^^^AUSHICPR^UPIN|Smith^Ann|||||||"
       "(07)30001234^PRN^PH^^^07^30009999~^WPN^PH^^^07^30001234|"
       "1 Main St^Milton Family Practice^Milton^QLD^4064~2 Other St^^Elsewhere^NSW^2000",
       {"Ann", "Smith", "", "", "30001234", "1 Main St", "Milton", "QLD", "4064",
        "Milton Family Practice"},
       "0123456A"},
      {"an empty provider number gives the program's own identifier",
       "STF||^^^AUSHICPR^UPIN~Q42^^^HOMEAA&1.2.36.1&ISO^UPIN|Smith^Ann",
       {"Ann", "Smith", "", "", "", "old street", "old suburb", "VIC", "3000", "old practice"},
       "Q42"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TRef<IQDPrescriptionData> data = MakeRef<TQDPrescriptionData>();
    const TRef<IPrescriber> p = data->GetPrescriber();
    // Old values show what a load keeps: without an office address the five address fields
    // survive, whereas the phone is replaced, or emptied as in the last row.
    p->SetAddress("old street");
    p->SetSuburb("old suburb");
    p->SetState("VIC");
    p->SetPostcode("3000");
    p->SetPracticeName("old practice");
    p->SetPhoneNumber("old phone");
    data->SetProviderNumber("old provider");
    data->AssignPrescriber(STF(c.stf));
    // `p` was fetched before the assignment, so reading the new values through it also shows that
    // the prescriber object is filled in place.
    EXPECT_EQ((std::vector<std::string>{p->GetGivenName(), p->GetFamilyName(), p->GetDegree(),
                                        p->GetPrescriberNumber(), p->GetPhoneNumber(),
                                        p->GetAddress(), p->GetSuburb(), p->GetState(),
                                        p->GetPostcode(), p->GetPracticeName()}),
              c.prescriber);
    EXPECT_EQ(data->GetProviderNumber(), c.providerNumber);
  }
  const TRef<IQDPrescriptionData> untouched = MakeRef<TQDPrescriptionData>();
  // With no staff record the prescriber stays as it was created, with empty names.
  TPrescriberInterpreter::LoadPrescriber(nullptr, untouched);
  EXPECT_EQ(untouched->GetPrescriber()->GetFamilyName(), "");
}

}  // namespace
}  // namespace halyard
