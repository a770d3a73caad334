// The staff catalogue over a message held by a fake editing model: identifiers and telecom entries
// of one kind, the provider-ID fall-back, titled texts, the STF-9 flags, the record's and the
// routing record's activation dates and institution, and the names a write adds to the fields to
// signal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hl7/HL7Asserts.h"
#include "hl7/metadata/HL7MetadataFixture.h"
#include "hl7/metadata/HL7STFMessageObjects_MD.h"
#include "support/TestHelpers.h"
#include "util/UtilExceptions.h"

namespace halyard {
namespace {

using StfDT = THL7DataType;

// "STF|..." with `fields` from STF-1 on.
std::string StfLine(const std::vector<std::string>& fields) {
  std::string line = "STF";
  for (const std::string& field : fields) line += "|" + field;
  return line;
}

class STFMetadata : public THL7MetadataFixture {
 protected:
  void Load(const std::string& stf) { LoadMessage(stf + "\r"); }
  std::string Read(const std::string& name) {
    return CarriedText(GetValue(THL7SegmentType::sSTF, {StfDT::dtHL7All}, name));
  }
  void Put(const std::string& name, const TRef<IInterface>& value, TStringList* signal = nullptr) {
    PutValue(THL7SegmentType::sSTF, {StfDT::dtHL7All}, name, value, signal);
  }
  std::string Stf() { return SegmentLine("STF"); }
};

// (fixture STF, key) -> text read and the STF after the read (a second read adds nothing more).
TEST_F(STFMetadata, DerivedReadsAndTheSTFTheyLeave) {
  const std::string provider = "123456AB^^^AUSHICPR^UPIN";
  const std::string quandrel = "Q1^^^HOMEAA&1.2.36.1&ISO^UPIN";
  const std::string phones = "^WPN^PH^^61^07^11112222~^WPN^CP^^^^0400111222~^WPN^FX^^^07^3333";
  struct Case {
    std::string stf;
    const char* key;
    const char* value;
    std::string after;  // empty: unchanged
  } cases[] = {
      {StfLine({"", provider}), "Australian_Provider_No", "123456AB", ""},
      {StfLine({"K"}), "Australian_Provider_No", "", StfLine({"K", "^^^AUSHICPR^UPIN"})},
      {StfLine({"", provider + "~" + quandrel}), "ProviderID", "123456AB", ""},
      {StfLine({"", "^^^AUSHICPR~" + quandrel}), "ProviderID", "Q1", ""},
      {StfLine({"K"}), "ProviderID", "",
       StfLine({"K", "^^^AUSHICPR^UPIN~^^^HOMEAA&1.2.36.1&ISO^UPIN"})},
      {StfLine({"", "", "", "", "", "", "", "", "", phones}), "Phone_Work", "11112222", ""},
      {StfLine({"", "", "", "", "", "", "", "", "", phones}), "Phone_Work_Country_Code", "61", ""},
      {StfLine({"", "", "", "", "", "", "", "", "", phones}), "Titled_Phone_Work",
       "Work Phone: 11112222", ""},
      {StfLine({"", "", "", "", "", "", "", "", "", phones}), "Titled_Phone_Mobile",
       "Work Mobile: 0400111222", ""},
      {StfLine({"", "", "", "", "", "", "", "", "", phones}), "Phone_Mobile", "0400111222", ""},
      {StfLine({"", "", "", "", "", "", "", "", "", phones}), "Titled_Fax_Number", "Fax: 3333", ""},
      {StfLine({"K"}), "Titled_Phone_Work", "",
       StfLine({"K", "", "", "", "", "", "", "", "", "^WPN^PH"})},
      // Flags: the first entry of the coding system, case ignored; reading never adds.
      {StfLine({"", "", "", "", "", "", "", "", "1^^IsSite~0^^IsSite"}), "Service_List.IsSite", "1",
       ""},
      {StfLine({"", "", "", "", "", "", "", "", "Y^^ISSITE"}), "Service_List.IsSite", "Y", ""},
      {StfLine({"", "", "", "", "", "", "", "", "R^^qd_routable"}),
       "Service_List.OnlineRoutableStatus", "R", ""},
      {StfLine({"K"}), "Service_List.StfRecordsPriority", "", ""},
      // The record's dates and the routing record's are repetitions 1 and 2 of STF-12/13.
      {StfLine({"", "", "", "", "", "", "", "", "", "", "", "20200101^I~20210101^Z", "20300101"}),
       "STF-ActivationDate", "20200101", ""},
      {StfLine({"", "", "", "", "", "", "", "", "", "", "", "20200101^I~20210101^Z", "20300101"}),
       "ZDL-Activation.Date", "20210101", ""},
      {StfLine({"", "", "", "", "", "", "", "", "", "", "", "20200101^I~20210101^Z", "20300101"}),
       "STF-InactivationDate", "20300101", ""},
      {StfLine({"", "", "", "", "", "", "", "", "", "", "1 St^^City^QLD"}), "Practice_Address.City",
       "City", ""},
      {StfLine({"", "", "DOE^JANE"}), "Staff_Name.GivenName", "JANE", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " of " + c.stf);
    Load(c.stf);
    const std::string after = c.after.empty() ? c.stf : c.after;
    for (int pass = 0; pass < 2; ++pass) {
      EXPECT_EQ(Read(c.key), c.value);
      EXPECT_EQ(Stf(), after);
    }
  }
}

// (key, text) -> the STF after the write and the fields to signal.
TEST_F(STFMetadata, WritesAndTheFieldsTheySignal) {
  struct Case {
    std::string stf;
    const char* key;
    const char* text;
    std::string after;
    std::vector<std::string> signal;
  } cases[] = {
      {StfLine({"K"}),
       "Phone_Work",
       "0733334444",
       StfLine({"K", "", "", "", "", "", "", "", "", "^WPN^PH^^^^0733334444"}),
       {"Other", "Phone_List"}},
      {StfLine({"K"}),
       "AU_HPI-I",
       "8003610000000000",
       StfLine({"K", "8003610000000000^^^AUSHIC^NPI"}),
       {"Other", "Staff_ID_Code_List"}},
      {StfLine({"", "", "", "", "", "", "", "", "1^^IsSite~0^^IsSite"}),
       "Service_List.IsSite",
       "N",
       StfLine({"", "", "", "", "", "", "", "", "N^^IsSite~0^^IsSite"}),
       {"Other", "Service_List"}},
      {StfLine({"", "", "", "", "", "", "", "", "1^^IsSite"}),
       "Service_List.StfRecordsPriority",
       "5",
       StfLine({"", "", "", "", "", "", "", "", "1^^IsSite~5^^QD_PRIORITY"}),
       {"Other", "Service_List"}},
      {StfLine({"K"}),
       "Service_List.StfRecordsPriority",
       "",
       StfLine({"K", "", "", "", "", "", "", "", "^^QD_PRIORITY"}),
       {"Other", "Service_List"}},
      // Plain paths signal nothing, also when they change a repeating field.
      {StfLine({"K"}),
       "Practice_Address.City",
       "Town",
       StfLine({"K", "", "", "", "", "", "", "", "", "", "^^Town"}),
       {"Other"}},
      {StfLine({"K"}), "Sex", "F", StfLine({"K", "", "", "", "F"}), {"Other"}},
      {StfLine({"", "", "", "", "", "", "", "", "", "", "", "20200101^I~20210101^Z"}),
       "ZDL-Activation.Date",
       "20220202",
       StfLine({"", "", "", "", "", "", "", "", "", "", "", "20200101^I~20220202^Z"}),
       {"Other"}},
      {StfLine({"K"}),
       "Institution_Relationship_Period.RangeEndDate",
       "20251231",
       StfLine({"K", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "",
                "",  "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "^20251231"}),
       {"Other"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " = " + c.text);
    Load(c.stf);
    TStringList signal;
    signal.SetSorted(true);
    signal.Add("Other");
    Put(c.key, MetadataText(c.text), &signal);
    EXPECT_EQ(Stf(), c.after);
    std::vector<std::string> names;
    for (int i = 0; i < signal.Count(); ++i) names.push_back(signal[i]);
    EXPECT_EQ(names, c.signal);
  }

  // A list written whole signals nothing.
  Load(StfLine({"K"}));
  TStringList signal;
  Put("Phone_List", Set->GetFieldValue(THL7SegmentType::sSTF, {StfDT::dtXTNList}, "Phone_List"),
      &signal);
  EXPECT_EQ(signal.Count(), 0);
}

TEST_F(STFMetadata, ReadOnlyPathsIgnoreWritesAndSignalNothing) {
  const std::string stf = StfLine({"K", "123456AB^^^AUSHICPR^UPIN", "", "", "", "", "", "",
                                   "R^^QD_ROUTABLE", "^WPN^PH^^^07^1111~^NET^Internet^a@b.c"});
  Load(stf);
  for (const char* key :
       {"Titled_Phone_Work", "Titled_Phone_Mobile", "Titled_Fax_Number", "Titled_Beeper",
        "Titled_Email_Address", "ProviderID", "Service_List.OnlineRoutableStatus"}) {
    SCOPED_TRACE(key);
    TStringList signal;
    Read(key);  // reading may add the typed slot; the write then changes nothing more
    const std::string before = Stf();
    Put(key, MetadataText("changed"), &signal);
    EXPECT_EQ(Stf(), before);
    EXPECT_EQ(signal.Count(), 0);
  }
  EXPECT_EQ(Read("Titled_Email_Address"), "EMail: a@b.c");
  EXPECT_EQ(Read("Service_List.OnlineRoutableStatus"), "R");
}

TEST_F(STFMetadata, RoutingInstitutionTravelsAsADetachedHD) {
  const std::string stf = StfLine(
      {"", "", "", "", "", "", "", "", "", "", "", "20200101^I~20210101^9.9&Zdl&L&Alt&AltText&AS"});
  Load(stf);
  auto read = [&] {
    return Supports<IHL7HD>(
        Set->GetFieldValue(THL7SegmentType::sSTF, {StfDT::dtHL7HD}, "ZDL-Activation.HD"));
  };
  TRef<IHL7HD> first = read();
  TRef<IHL7HD> second = read();
  ASSERT_TRUE(first && second);
  EXPECT_NE(first.get(), second.get());
  EXPECT_EQ(first->GetNameSpaceID(), "Zdl");
  EXPECT_EQ(first->GetUniversalID(), "9.9");
  EXPECT_EQ(first->GetUniversalIDType(), "L");
  first->SetNameSpaceID("CHANGED");
  EXPECT_EQ(second->GetNameSpaceID(), "Zdl");
  EXPECT_EQ(Stf(), stf);

  // A write replaces text, identifier and coding system and empties the alternates.
  TStringList signal;
  Put("ZDL-Activation.HD", MakeRef<TDefaultHD>("NS", "1.2", "ISO"), &signal);
  EXPECT_EQ(Stf(), StfLine({"", "", "", "", "", "", "", "", "", "", "",
                            "20200101^I~20210101^1.2&NS&ISO"}));
  EXPECT_EQ(signal.Count(), 0);
  // The inactivation HD reads the second STF-13 repetition, empty here.
  TRef<IHL7HD> inactive = Supports<IHL7HD>(
      Set->GetFieldValue(THL7SegmentType::sSTF, {StfDT::dtHL7HD}, "ZDL-Inactivation.HD"));
  ASSERT_TRUE(inactive);
  EXPECT_EQ(inactive->GetNameSpaceID(), "");
}

TEST_F(STFMetadata, LookUpAndFailures) {
  Load(StfLine({"", "", "DOE^JANE"}));
  ExpectAssertion(
      [&] { Set->GetFieldValue(THL7SegmentType::sSTF, {StfDT::dtHL7ST}, "Staff_Name"); },
      "Invalid datatype for Field: Staff_Name");
  TRef<IHL7XPN> name =
      Supports<IHL7XPN>(Set->GetFieldValue(THL7SegmentType::sSTF, {StfDT::dtHL7XPN}, "Staff_Name"));
  ASSERT_TRUE(name);
  name->SetFamilyName("ROE");
  EXPECT_EQ(CarriedText(Set->GetFieldValue(THL7SegmentType::sSTF, {StfDT::dtHL7ST},
                                           "Staff_Name.FamilyName")),
            "ROE");

  // A typed write with the wrong value: the entry is appended first, then the cast fails and
  // nothing is signalled.
  Load(StfLine({"K"}));
  TStringList signal;
  ExpectRaises<EInvalidCast>([&] { Put("Fax_Number", MakeRef<TDefaultHD>(), &signal); },
                             "Interface not supported");
  EXPECT_EQ(Stf(), StfLine({"K", "", "", "", "", "", "", "", "", "^WPN^FX"}));
  EXPECT_EQ(signal.Count(), 0);
  // The HD and list paths refuse the value before touching the segment.
  ExpectRaises<EInvalidCast>([&] { Put("ZDL-Activation.HD", MetadataText("x"), &signal); },
                             "Interface not supported");
  ExpectRaises<EInvalidCast>([&] { Put("Service_List", MetadataText("x"), &signal); },
                             "Interface not supported");
  EXPECT_EQ(Stf(), StfLine({"K", "", "", "", "", "", "", "", "", "^WPN^FX"}));

  // Without STF the write fails before the look-up and signals nothing.
  LoadMessage("PID|1\r");
  ExpectRaises<EHL7ParameterError>([&] { Put("No_Such_Path", MetadataText("x"), &signal); },
                                   "Segment not present: STF");
  EXPECT_EQ(signal.Count(), 0);
}

}  // namespace
}  // namespace halyard
