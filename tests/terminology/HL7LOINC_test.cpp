/*
 * Checks the report code catalogues put together from a general group and one group per area, the
 * title look-up, the site's own code lines, the two CSV exports and the yes/no reading of SNOMED
 * CT elements. The catalogue tests set the configuration through the fixture, have a builder fill
 * a list from NewList, and compare the entries as text joined by "^". Tests that change the
 * configuration row by row call ReleaseFrameworkConfig between the change and the next build.
 * Positions in the expected lists follow from the group sizes, so adding an entry to a group moves
 * the numbers in several tests.
 */
#include "terminology/HL7LOINC.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "TerminologyTestSupport.h"
#include "core/Exception.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/types/HL7DTDecoder.h"
#include "util/ebMD5.h"

namespace halyard::hl7loinc {

namespace {

// The six parts are joined even when empty, so an element with nothing in it reads "^^^^^" and a
// plain code ends in "^^^".
std::string CEText(const TRef<IHL7CE>& ce) {
  return ce->GetIdentifier() + "^" + ce->GetText() + "^" + ce->GetNameOfCodingSystem() + "^" +
         ce->GetAlternateIdentifier() + "^" + ce->GetAlternateText() + "^" +
         ce->GetNameOfAlternateCodingSystem();
}

std::vector<std::string> Entries(const TRef<IHL7CEList>& list) {
  std::vector<std::string> entries;
  for (std::int32_t index = 0; index < list->GetCount(); ++index)
    entries.push_back(CEText(list->GetItem(index)));
  return entries;
}

TRef<IHL7CEList> NewList() {
  return MakeRef<TCEDecoder>();
}

// Binary mode keeps CRLF as it is in the file, which the comparisons with exported text need on
// Windows. A file that cannot be opened gives an empty string and no error, so a caller has to
// rule that out itself.
std::string ReadBytes(const std::string& fileName) {
  std::ifstream file(fileName, std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

// A list that takes `Room` entries and fails when asked for one more.
class TFullList : public TebInterfacedObject, public virtual IHL7CEList {
 public:
  explicit TFullList(std::int32_t room) : Room(room) {}
  std::int32_t GetCount() override { return Inner->GetCount(); }
  std::int32_t Add(const TRef<IHL7CE>& item) override { return Inner->Add(item); }
  TRef<IHL7CE> GetItem(std::int32_t index) override {
    // Only this method enforces Room. With room for one, index 0 is passed on and index 1 throws
    // before the inner list is touched, so Inner keeps exactly the entries that were finished.
    if (index >= Room) throw Exception("list is full");
    return Inner->GetItem(index);
  }
  void Delete(std::int32_t index) override { Inner->Delete(index); }
  void Swap(std::int32_t index1, std::int32_t index2) override { Inner->Swap(index1, index2); }
  void Clear() override { Inner->Clear(); }
  TRef<IHL7CEList> Inner = MakeRef<TCEDecoder>();
  std::int32_t Room;
};

// First entry of the general group with its report text; the request text of the same code is
// "Medical Records Request".
constexpr const char* kDefaultCatalogueFirst = "11503-0^Medical Records^LN^^^";

}  // namespace

class LOINCCatalogueTest : public TTerminologyTest {};

// The general group fills positions 0 to 16, so the area's first entry is at 17 and the total is
// 17 plus the area's size, for example 17 + 26 = 43 for raPhysician. "none" leaves the general
// group alone.
TEST_F(LOINCCatalogueTest, EachAreaAddsItsGroupAfterTheGeneralOne) {
  struct Case {
    const char* area;
    int size;
    const char* first;
  };
  const Case cases[] = {
      {"none", 0, ""},
      {"raPhysician", 26, "165011001^Bronchial Provocation Test^SCT^^^"},
      {"raSurgical", 5, "29752-3^Perioperative Record^LN^^^"},
      {"raEndoscopy", 12, "28028-9^Anoscopy Study^LN^^^"},
      {"raCardiology", 19, "164850009^Ambulatory ECG^SCT^^^"},
      {"raOncology", 1, "11486-8^Chemotherapy Record^LN^^^"},
      {"raPathology", 5, "18743-5^Autopsy Report^LN^^^"},
      {"raRadiology", 64, "11528-7^Radiology Report^LN^^^"},
      {"raNursing", 2, "28622-9^Nursing Discharge Assessment^LN^^^"},
      {"raNuclearMedicine", 23, "18757-5^Nuclear Medicine Scan^LN^^Report^"},
      {"raPhysio", 1, "18735-1^Physio Initial Assessment^LN^^^"},
      {"raPsychology", 9, "18738-5^Psychology Initial Assessment^LN^^^"},
      {"raAnaesthetic", 3, "11485-0^Anaesthesia Record^LN^^^"},
      {"raAdministrative", 3, "225349005^Privacy Act^SCT^^^"},
      {"raGynaecology", 3, "15508-5^Labor and Delivery Record^LN^^^"},
      {"raAlliedHealth", 8, "18734-4^Occupational Therapy Assessment^LN^^^"},
      {"raPsychiatry", 2, "28635-1^Psychiatry Initial Assessment^LN^^^"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.area);
    SetReportAreas(c.area);
    ReleaseFrameworkConfig();
    TRef<IHL7CEList> list = NewList();
    BuildReportCodeCatalogue(list);
    const std::vector<std::string> entries = Entries(list);
    ASSERT_EQ(entries.size(), 17u + c.size);
    EXPECT_EQ(entries[0], kDefaultCatalogueFirst);
    EXPECT_EQ(entries[16], "308720009^Letter^SCT^^^");
    // Without an area group there is no entry 17 to read.
    if (c.size > 0) {
      EXPECT_EQ(entries[17], c.first);
    }
  }
}

TEST_F(LOINCCatalogueTest, DefaultAreasAreGeneralPhysicianAndSurgicalThenTheSiteCodes) {
  SetExtraReportCodes("9001^Site code^LOCAL\r\n");
  TRef<IHL7CEList> list = NewList();
  BuildReportCodeCatalogue(list);
  const std::vector<std::string> entries = Entries(list);
  // General, physician, surgical and one site code: 49 entries. The physician group takes
  // positions 17 to 42, the surgical one starts at 43, and the site code comes last.
  ASSERT_EQ(entries.size(), 17u + 26 + 5 + 1);
  EXPECT_EQ(entries[17], "165011001^Bronchial Provocation Test^SCT^^^");
  EXPECT_EQ(entries[26],
            "34534-8^Electrocardiogram (ECG) - 12 Lead^LN^164847006^"
            "Electrocardiogram (ECG) - 12 Lead^SCT");
  EXPECT_EQ(entries[35], "18759-1^Spirometry^LN^127783003^^SCT");
  EXPECT_EQ(entries[43], "29752-3^Perioperative Record^LN^^^");
  EXPECT_EQ(entries.back(), "9001^Site code^LOCAL^^^");
}

// The setting names the areas the other way round: the order of the groups is fixed by the builder
// and not by the configuration. Gynaecology's 3 entries fill 17 to 19, so allied health starts at
// 20.
TEST_F(LOINCCatalogueTest, GynaecologyComesBeforeAlliedHealth) {
  SetReportAreas("raAlliedHealth,raGynaecology");
  TRef<IHL7CEList> list = NewList();
  BuildReportCodeCatalogue(list);
  const std::vector<std::string> entries = Entries(list);
  ASSERT_EQ(entries.size(), 17u + 3 + 8);
  EXPECT_EQ(entries[17], "15508-5^Labor and Delivery Record^LN^^^");
  EXPECT_EQ(entries[20], "18734-4^Occupational Therapy Assessment^LN^^^");
}

TEST_F(LOINCCatalogueTest, TitleLookUp) {
  struct Case {
    const char* areas;     // null: the default
    const char* codeName;  // null: the default
    const char* code;
    const char* title;
  };
  const Case cases[] = {
      {nullptr, nullptr, "11488-4", "11488-4^Consultation Note^LN^^^"},
      // The report text, not the request text.
      {nullptr, nullptr, "11503-0", "11503-0^Medical Records^LN^^^"},
      // A code twice in the catalogue: the configured name, else the later entry.
      {"raCardiology", nullptr, "164850009", "164850009^Event Monitor^SCT^^^"},
      {"raCardiology", "AMBULATORY ecg", "164850009", "164850009^Ambulatory ECG^SCT^^^"},
      {"raCardiology", "Echocardiogram", "11522-0", "11522-0^Echocardiogram^LN^40701008^^SCT"},
      {"raCardiology", "Cardiac echo study", "11522-0",
       "11522-0^Cardiac Echo Study^LN^40701008^^SCT"},
      // Outside the configured areas, empty and unknown codes.
      {nullptr, nullptr, "24669-4", "^^^^^"},
      {nullptr, nullptr, "", "^^^^^"},
      {nullptr, nullptr, "11488-", "^^^^^"},
      // The highest area on its own.
      {"raPsychiatry", nullptr, "28627-8", "28627-8^Psychiatry Progress Note^LN^^^"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.code) + " " + (c.areas ? c.areas : "") + " " +
                 (c.codeName ? c.codeName : ""));
    // A row with null fields relies on the defaults, so the values of the row before have to be
    // removed first.
    Storage->Clear();
    if (c.areas) SetReportAreas(c.areas);
    if (c.codeName) Storage->Set("COMSERVER", "REPORT_CODE_NAME", c.codeName);
    ReleaseFrameworkConfig();
    TRef<IHL7CE> title = FindCatalogueReportTitle(c.code);
    // A code that is not found gives an empty element and not null, so the caller can read its
    // parts without a check. "11488-" shows that a part of a code does not match, and "AMBULATORY
    // ecg" that the configured name is compared without regard to case.
    ASSERT_TRUE(title);
    EXPECT_EQ(CEText(title), c.title);
  }
}

// Only the choice of areas is ignored by the clinical catalogue: it holds its 116 entries whatever
// the setting, and the site code still follows as the last one. The radiology catalogue takes
// neither, as its count of 64 + 23 shows.
TEST_F(LOINCCatalogueTest, ClinicalAndRadiologyCataloguesIgnoreTheConfiguration) {
  SetReportAreas("raPsychiatry");
  SetExtraReportCodes("9001^Site code^LOCAL\r\n");
  TRef<IHL7CEList> clinical = NewList();
  BuildClinicalCatalogue(clinical, true);
  const std::vector<std::string> entries = Entries(clinical);
  ASSERT_EQ(entries.size(), 116u + 1);
  EXPECT_EQ(entries[0], "225349005^Privacy Act^SCT^^^");
  // The administrative group has 3 entries, so pathology starts at 3. The groups before the
  // general one add up to 3 + 5 + 8 + 3 + 19 = 38, which is where the general group begins below.
  EXPECT_EQ(entries[3], "18743-5^Autopsy^LN^^^");
  // Administration, pathology, allied health, anaesthetics and cardiology come before the general
  // group, with their request texts.
  EXPECT_EQ(entries[38], "11503-0^Medical Records Request^LN^^^");
  EXPECT_EQ(entries[115], "28620-3^Urology Study^LN^^^");
  EXPECT_EQ(entries[116], "9001^Site code^LOCAL^^^");

  TRef<IHL7CEList> reports = NewList();
  // The flag changes the texts and not the order: position 38 holds the same code as above, now
  // with its report text.
  BuildClinicalCatalogue(reports, false);
  EXPECT_EQ(CEText(reports->GetItem(38)), kDefaultCatalogueFirst);

  TRef<IHL7CEList> radiology = NewList();
  BuildRadiologyCatalogue(radiology, false);
  ASSERT_EQ(radiology->GetCount(), 64 + 23);
  EXPECT_EQ(CEText(radiology->GetItem(0)), "11528-7^Radiology Report^LN^^^");
  EXPECT_EQ(CEText(radiology->GetItem(64)), "18757-5^Nuclear Medicine Scan^LN^^Report^");
}

// A line needs three fields and a text. "222" has too few fields, "333" has no text and "666" has
// a filled fourth field, so they are dropped, while the empty fourth field of "444" is tolerated
// and its parts are trimmed. A missing identifier is accepted, a lone LF ends a line too, and the
// spellings of the SNOMED CT system all become "SCT".
TEST_F(LOINCCatalogueTest, SiteCodeLines) {
  SetReportAreas("none");
  SetExtraReportCodes(
      "111^Extra one^snomed-ct\r\n"
      "222^Two fields\r\n"
      "333^^LN\r\n"
      " 444 ^ Trimmed text ^ LN ^\r\n"
      "555^Other^LOCAL\n"
      "666^a^b^c\r\n"
      "\r\n"
      "^No identifier^SCT\r\n"
      "777^Sct^SNOMED_CT\r\n"
      "888^Bare system^Sct");
  TRef<IHL7CEList> list = NewList();
  BuildReportCodeCatalogue(list);
  const std::vector<std::string> entries = Entries(list);
  // The area setting "none" makes the site codes start right after the 17 general entries.
  EXPECT_EQ(std::vector<std::string>(entries.begin() + 17, entries.end()),
            (std::vector<std::string>{"111^Extra one^SCT^^^", "444^Trimmed text^LN^^^",
                                      "555^Other^LOCAL^^^", "^No identifier^SCT^^^",
                                      "777^Sct^SCT^^^", "888^Bare system^SCT^^^"}));
}

TEST_F(LOINCCatalogueTest, AFailingSiteFileIsLoggedAndKeepsWhatWasRead) {
  SetExtraReportCodes("1^One^LN\r\n2^Two^LN\r\n3^Three^LN\r\n");
  TRef<TFullList> list = MakeRef<TFullList>(1);
  // The error must not reach the caller. It is logged once, which also shows that reading stops at
  // the second line and does not go on to fail again at the third.
  EXPECT_NO_THROW(AddExtraCodes(list));
  EXPECT_EQ(Entries(list->Inner), std::vector<std::string>{"1^One^LN^^^"});
  const auto logged = Log->CallsWith(llError, "AddExtraCodes");
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_NE(logged[0].Value.find("list is full"), std::string::npos) << logged[0].Value;
}

TEST_F(LOINCCatalogueTest, BuildersRequireAList) {
  // The unary + turns each lambda into a plain function pointer. Without it the lambdas would have
  // different types and could not share one braced list.
  for (auto build :
       {+[] { BuildReportCodeCatalogue(nullptr); }, +[] { BuildClinicalCatalogue(nullptr, true); },
        +[] { BuildRadiologyCatalogue(nullptr, true); }, +[] { AddExtraCodes(nullptr); }}) {
    EXPECT_THROW(build(), EAssertionFailed);
  }
}

TEST_F(LOINCCatalogueTest, RadiologyExportMatchesItsGoldenFile) {
  std::string text;
  std::string fileName;
  std::string digest;
  ExportRadiologyCatalogue(text, fileName, digest);
  const std::string golden = ReadBytes(std::string(HALYARD_TERMINOLOGY_DATA) + "/RADIOLOGY.csv");
  // A golden file that is missing reads as empty; this stops the test with a clear cause before
  // the comparison.
  ASSERT_FALSE(golden.empty());
  EXPECT_EQ(text, golden);
  EXPECT_EQ(fileName, Folder.Path() + "/FILES/RADIOLOGY");
  // The text handed back, the bytes on disk and the digest must describe the same content, so the
  // file may not be written with converted line ends.
  EXPECT_EQ(ReadBytes(fileName), golden);
  EXPECT_EQ(digest, MD5HexOfString(golden));

  // CRLF ends, no byte-order mark, twelve quoted values a line, the first entry by text first.
  EXPECT_EQ(text.substr(0, 6), "\"key\",");
  std::istringstream lines(text);
  std::string line;
  int count = 0;
  while (std::getline(lines, line)) {
    SCOPED_TRACE(line);
    // back() on an empty string is undefined, so the test ends here if a blank line turns up.
    // getline splits at the LF and leaves the CR for the next check.
    ASSERT_FALSE(line.empty());
    EXPECT_EQ(line.back(), '\r');
    // Twelve values with two quotes each. The count holds as long as no catalogue text contains a
    // quote itself.
    EXPECT_EQ(std::count(line.begin(), line.end(), '"'), 24);
    // Two lines precede the entries, so the line at count 2 is the first entry.
    if (count == 2) { EXPECT_NE(line.find("\"Barium Enema\""), std::string::npos); }
    ++count;
  }
  EXPECT_EQ(count, 2 + 87);
}

TEST_F(LOINCCatalogueTest, ClinicalExportUsesTheRequestTextsSortedByText) {
  std::string text;
  std::string fileName;
  std::string digest;
  ExportClinicalCatalogue(text, fileName, digest);
  EXPECT_EQ(fileName, Folder.Path() + "/FILES/CLINICAL");
  EXPECT_EQ(ReadBytes(fileName), text);
  EXPECT_EQ(digest, MD5HexOfString(text));
  // The leading CRLF in the search text ties the match to the start of a line, and the code is
  // expected in both of the first two columns.
  EXPECT_NE(text.find("\r\n\"11488-4\",\"11488-4\",\"Consultation\",\"clinical\",\"LN\","),
            std::string::npos);
  EXPECT_EQ(text.find("Consultation Note"), std::string::npos);
  // The alternate SNOMED CT code of the spirometry entry, and the CE's alternate text.
  EXPECT_NE(text.find("\"18759-1\",\"18759-1\",\"Spirometry\",\"clinical\",\"LN\",\"\",\"\",\"\","
                      "\"\",\"\",\"127783003\",\"\"\r\n"),
            std::string::npos);
  // Sorted case-insensitively: "24Hr Blood Pressure Report" first, "pH Study" among the P's.
  EXPECT_EQ(text.find("\"170599006\""), text.find("\r\n", text.find("\"SNOMED\"")) + 2);
  // In a plain byte comparison the small "p" would put "pH Study" after the titles with a capital
  // P. Ignoring case it falls between "Pe" and "Phy", since the space in "ph " sorts before "y".
  EXPECT_LT(text.find("\"Perioperative Record\""), text.find("\"pH Study\""));
  EXPECT_LT(text.find("\"pH Study\""), text.find("\"Physician Admission\""));
}

TEST_F(LOINCCatalogueTest, AnExportThatCannotBeWrittenRaisesAndLeavesNoFile) {
  // "FILES" is taken by a file: the folder cannot be made.
  Folder.Write("FILES", "not a folder");
  std::string text;
  std::string fileName;
  std::string digest;
  EXPECT_THROW(ExportRadiologyCatalogue(text, fileName, digest), Exception);
  // The obstacle has to survive unchanged; an export that removed the file to make room for its
  // folder would fail here.
  EXPECT_EQ(ReadBytes(Folder.File("FILES")), "not a folder");
}

// The return value tells whether a yes or no code was recognised, and checked which of the two it
// was. Both the main and the alternate code are looked at, but only under a SNOMED CT system:
// "31874001" under LN is not an answer. With no in the main code and yes in the alternate one, yes
// wins.
TEST(SnomedYesNoTest, YesAndNoCodesOfSnomedElements) {
  struct Case {
    const char* identifier;
    const char* system;
    const char* altIdentifier;
    const char* altSystem;
    bool answer;
    bool checked;
  };
  const Case cases[] = {
      {"31874001", "SCT", "", "", true, true},
      {"64100000", "snomed-ct", "", "", true, false},
      {"31874001", "LN", "", "", false, false},
      {"LA33-6", "LN", "64100000", "SCT", true, false},
      {"64100000", "SNOMED_CT", "31874001", "SCT", true, true},
      {"12345", "SCT", "", "", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.identifier) + "^" + c.system);
    TRef<IHL7CE> ce =
        MakeRef<TDefaultCE>(c.identifier, "", c.system, c.altIdentifier, "", c.altSystem);
    // Starting from false means that a row expecting false cannot tell a value that was set from
    // one left alone.
    bool checked = false;
    EXPECT_EQ(GetSnomedYesNo(ce, checked), c.answer);
    EXPECT_EQ(checked, c.checked);
  }
}

}  // namespace halyard::hl7loinc
