// Name and provider clean-ups: prefixes, person names, provider numbers and identifiers, providers
// with the provider cache and the registrar's authority, and the strip sets read at start-up.
#include "hl7/structures/HL7Fixers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/Exception.h"
#include "core/StringList.h"
#include "core/ebFrame.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/HL7RegistrarFake.h"
#include "hl7/HL7SegmentFixtures.h"
#include "hl7/IPIDGen.h"
#include "hl7/IPV1Gen.h"
#include "hl7/RegisterHL7.h"
#include "support/FakeStorage.h"
#include "support/TestFramework.h"

namespace halyard {
namespace {

// A message holding `pidNames` in PID-5.
TRef<THL7_Message> MessageWithPatientName(const std::string& pidNames) {
  // Five bars after the tag put the text in field 5. It goes in raw, so its carets split it into
  // name components.
  return MessageWithSegments("PID|||||" + pidNames);
}

// A message holding `providers` in PV1-7.
TRef<THL7_Message> MessageWithAttendingDoctor(const std::string& providers) {
  // Seven bars put the text in field 7, again with its carets acting as component separators.
  return MessageWithSegments("PV1|||||||" + providers);
}

// Gives the first repetition of the name as an interface onto the message, so what a fixer writes
// through it shows up in the segment text.
TRef<IHL7XPN> PatientName(const TRef<THL7_Message>& message) {
  return LibrarySegment<IPID>(message, "PID", 1)->GetPatient_Name(0);
}

// The provider counterpart of PatientName: the first repetition of the field, with changes
// reaching the message.
TRef<IHL7XCN> AttendingDoctor(const TRef<THL7_Message>& message) {
  return LibrarySegment<IPV1>(message, "PV1", 1)->GetAttending_Doctor(0);
}

// Runs a whole fix from text to text. The result is the complete segment, so a test also notices
// changes to components that the fixer should leave alone.
std::string FixedPatientName(const std::string& pidNames, const std::string& defaultNameType) {
  TRef<THL7_Message> message = MessageWithPatientName(pidNames);
  FixXPN(PatientName(message), defaultNameType);
  return message->GetHL7SegmentString(1);
}

// The strip sets are process-wide: a test that changes them puts the defaults back.
void RestoreDefaultStripSets() {
  // An empty storage lists no characters to keep, so the read rebuilds both sets in full. The read
  // is called directly and so does not depend on the start-up procedure being registered. It has
  // to come between start and stop, while the storage service is in place.
  TTestServices services;
  services.GlobalStorage = MakeRef<TFakeStorage>();
  StartTestFramework(services);
  ReadHL7FixersSettings();
  StopTestFramework();
}

// ---------------------------------------------------------------------------------------------
// Prefixes

TEST(HL7Fixers, AddNamePrefixesAppendsTheThirteenTitlesInOrder) {
  TStringList prefixes;
  // An entry already in the list shows that the titles are appended and that nothing is cleared.
  prefixes.Add("kept");
  AddNamePrefixes(prefixes);
  // The thirteen titles include the empty one that comes first, which is why a blank line follows
  // "kept".
  EXPECT_EQ(prefixes.Text(),
            "kept\r\n\r\nMr\r\nMiss\r\nMs\r\nMrs\r\nDr\r\nProf\r\nMaster\r\nAssoc Prof\r\nRev\r\n"
            "Br\r\nSr\r\nSir\r\n");
}

// Only ASCII letters count in the comparison, and case is ignored: "D r", "Dr." and "Dr" followed
// by an accented letter all give "Dr". The letters must match one spelling as a whole, so "Prof
// Dr" becomes "ProfDr", fits nothing and gives an empty prefix, just as an unknown title does.
TEST(HL7Fixers, FixNamePrefixMapsSpellingsToTitles) {
  struct Case {
    const char* prefix;
    const char* expected;
  } cases[] = {
      {"Dr.", "Dr"},         {"dr", "Dr"},          {"Doctor", "Dr"},     {"DOC", "Dr"},
      {"D r", "Dr"},         {"Assoc. Prof.", "Assoc Prof"},              {"assocprof", "Assoc Prof"},
      {"MRS.", "Mrs"},       {"Mister", "Mr"},      {"mr", "Mr"},         {"Ms", "Ms"},
      {"Miss", "Miss"},      {"Professor", "Prof"}, {"Mstr", "Master"},   {"master", "Master"},
      {"Reverend", "Rev"},   {"rev.", "Rev"},       {"Br", "Br"},         {"Sr", "Sr"},
      {"sir", "Sir"},        {"Capt", ""},          {"Lady", ""},         {"", ""},
      {"...", ""},           {"Dr\xC3\xA9", "Dr"},  {"Mrs2", "Mrs"},      {"Prof Dr", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prefix);
    EXPECT_EQ(FixNamePrefix(c.prefix), c.expected);
  }
}

// ---------------------------------------------------------------------------------------------
// Person names

TEST(HL7Fixers, FixXPNCleansEachNamePart) {
  // Each part has its own rule. The family name goes to upper case, given and middle names are
  // capitalised word by word, the suffix stays as it is, the prefix is mapped to a title or
  // emptied, and the degree is trimmed and upper-cased. Stripped characters leave no gap, so
  // "an2h!" becomes "Anh". Apostrophes and hyphens are not in the strip set and stay.
  struct Case {
    const char* name;
    const char* defaultType;
    const char* expected;
  } cases[] = {
      // Trimmed before stripping: the blank left by "(2)" stays.
      {"  o'brien (2)  ^mary ann^jane-louise^jr^MRS.^ phd ^x", "L",
       "PID|||||O'BRIEN ^Mary Ann^Jane-Louise^jr^Mrs^PHD^L"},
      {"smith^JOHN^^^Lady^^l", "A", "PID|||||SMITH^John^^^^^A"},
      {"smith^john^^^Doctor^^M", "L", "PID|||||SMITH^John^^^Dr^^M"},
      {"smith^john^^^^^Legal", "A", "PID|||||SMITH^John^^^^^Legal"},
      {"nguyen^an2h!^^^dr.", "L", "PID|||||NGUYEN^Anh^^^Dr^^L"},
      {"d'arcy-smith", "L", "PID|||||D'ARCY-SMITH^^^^^^L"},
      {"^ann", "L", "PID|||||^Ann^^^^^L"},
      // Only ASCII letters change case; other characters pass whole.
      {"\xC3\xA9ric^zo\xC3\xAB", "L", "PID|||||\xC3\xA9RIC^Zo\xC3\xAB^^^^^L"},
      // Neither family nor given name: nothing changes, even without a default type.
      {"^^middle^^mrs.", "", "PID|||||^^middle^^mrs."},
      {"^^middle^^mrs.", "L", "PID|||||^^middle^^mrs."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FixedPatientName(c.name, c.defaultType), c.expected);
  }
}

// Codes are compared with regard to case: "L" is kept, while "l" takes the default "A", as do an
// empty code and the unlisted "E" and "Z".
TEST(HL7Fixers, FixXPNNameTypes) {
  struct Case {
    const char* nameType;
    const char* expected;
  } cases[] = {
      {"x", "A"}, {"l", "A"}, {"", "A"}, {"1", "A"}, {"M", "M"}, {"L", "L"},
      {"B", "B"}, {"C", "C"}, {"D", "D"}, {"P", "P"}, {"S", "S"}, {"T", "T"},
      {"U", "U"}, {"E", "A"}, {"Z", "A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nameType);
    TRef<THL7_Message> message = MessageWithPatientName(std::string("SMITH^^^^^^") + c.nameType);
    FixXPN(PatientName(message), "A");
    EXPECT_EQ(PatientName(message)->GetNameTypeCode(), c.expected);
  }
}

// Both checks come before any change, so the refused name is still in its lower-case form
// afterwards. The empty default type is refused here because the name has a family or given part;
// a name with neither is passed over without that check.
TEST(HL7Fixers, FixXPNRefusesAMissingNameOrDefaultType) {
  EXPECT_THROW(FixXPN(nullptr, "L"), EAssertionFailed);
  TRef<THL7_Message> message = MessageWithPatientName("smith^john");
  EXPECT_THROW(FixXPN(PatientName(message), ""), EAssertionFailed);
  EXPECT_EQ(message->GetHL7SegmentString(1), "PID|||||smith^john");
}

// ---------------------------------------------------------------------------------------------
// Provider numbers and identifiers

TEST(HL7Fixers, FixProviderNumber) {
  // The useDefault flag decides what stands in for a missing number: "0000000Y" when set, an empty
  // text when not. That placeholder is itself reported as invalid, even when it was typed in, and
  // "0Y" counts as the placeholder because it is padded first. A number with a wrong last letter,
  // such as "2540617a", is not replaced.
  struct Case {
    const char* identifier;
    bool useDefault;
    const char* expected;
    bool valid;
  } cases[] = {
      {"01234W", true, "0001234W", true},  // six characters padded to eight
      {" 1234w ", false, "0001234W", true},
      {"2540617f", false, "2540617F", true},
      {"0000000Y", true, "0000000Y", false},
      {"0000000Y", false, "", false},
      {"0Y", true, "0000000Y", false},
      {"0Y", false, "", false},
      {"000000y", true, "0000000Y", false},
      {"", true, "0000000Y", false},
      {"   ", false, "", false},
      {"99999999", true, "0000000Y", false},
      {"99999999", false, "", false},
      {" 2540617a ", true, "2540617A", false},  // invalid: trimmed and upper-cased only
      {"abc", false, "ABC", false},
      {"AB40001234G", true, "AB40001234G", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.identifier) + (c.useDefault ? " default" : ""));
    // The flag starts as the opposite of the expected value, so the check fails if the function
    // does not set it.
    bool valid = !c.valid;
    EXPECT_EQ(FixProviderNumber(c.identifier, valid, c.useDefault), c.expected);
    EXPECT_EQ(valid, c.valid);
  }
}

// Short forms are filled with zeros: "1234W" becomes "0001234W", and "AB40001230" gains one zero
// to become "AB400001230". Text that is not recognised comes back exactly as given, with its case
// and blanks. A leading blank is enough for that, whereas FixProviderNumber trims first.
TEST(HL7Fixers, FixProviderIDGivesTheFullForm) {
  struct Case {
    const char* identifier;
    const char* expected;
  } cases[] = {
      {"AB40001234G", "AB40001234G"}, {"AB40001230", "AB400001230"},
      {"1234W", "0001234W"},          {"2540617f", "2540617F"},
      {"0000000Y", "0000000Y"},       {"2540617A", "2540617A"},
      {" 1234W", " 1234W"},           {"", ""},
      {"anything", "anything"},       {"AB40001231", "AB40001231"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.identifier);
    EXPECT_EQ(FixProviderID(c.identifier), c.expected);
  }
}

// ---------------------------------------------------------------------------------------------
// Providers

class HL7FixXCN : public THL7RegistrarTest {
 protected:
  // Works like FixedPatientName but for a provider, with the three switches passed on. The message
  // is new on each call, while the registrar and its provider names belong to the fixture and are
  // shared by the calls of one test.
  std::string Fixed(const std::string& providers, const std::string& defaultNameType,
                    bool completeFromCache, bool useDefaultID, bool upperCase) {
    TRef<THL7_Message> message = MessageWithAttendingDoctor(providers);
    FixXCN(AttendingDoctor(message), defaultNameType, completeFromCache, useDefaultID, upperCase);
    return message->GetHL7SegmentString(1);
  }
};

TEST_F(HL7FixXCN, MedicareNumberIsCompletedFromTheProviderCache) {
  // The names are stored under the padded number, though the message holds "1234w", so the number
  // has to be put in its full form before the cache is asked.
  Registrar->FProviderNames["0001234W"] = {"SMITH", "John"};
  // Besides the names, the old authority gives way to AUSHICPR, the stray 7 in component 11 is
  // cleared, the name type takes the default and the identifier type becomes UPIN. The cached
  // "John" comes out as JOHN because upperCase is on.
  EXPECT_EQ(Fixed("1234w^^^^^^^^OLD&1.2.3&ISO^^7^^", "L", true, false, true),
            "PV1|||||||0001234W^SMITH^JOHN^^^^^^AUSHICPR^L^^^UPIN");
  // Comparing the whole list also shows that the cache was asked just once.
  EXPECT_EQ(Registrar->FCompletedXCNs, std::vector<std::string>{"0001234W/keep"});
}

TEST_F(HL7FixXCN, Cases) {
  // The identifier decides the authority and the identifier type. A recognised one gets UPIN, and
  // its authority is set or kept by kind; an unrecognised one keeps both as given, here OLD and
  // XX. With upperCase off, names are not trimmed: " o'Neil (3) " loses only "(3)" and keeps one
  // blank in front and two behind. With neither identifier nor names the provider is left alone,
  // even when useDefaultID is set.
  struct Case {
    const char* name;
    const char* providers;
    bool completeFromCache, useDefaultID, upperCase;
    const char* expected;
  } cases[] = {
      {"maker identifier takes the registrar's authority",
       "AB40001234G^jones^mary^^^doctor^mbbs^^OLD&1.2.3&ISO^x", true, false, true,
       "PV1|||||||AB40001234G^JONES^MARY^^^DR^MBBS^^HOMEAA&1.2.36.1&ISO^L^^^UPIN"},
      {"upper case off keeps case and surrounding blanks",
       " 2540617F ^ o'Neil (3) ^Anne-Marie^j.^^prof.^md", false, false, false,
       "PV1|||||||2540617F^ o'Neil  ^Anne-Marie^j^^Prof^md^^AUSHICPR^L^^^UPIN"},
      {"new zealand identifier keeps its authority",
       "18ABCD@FB9964-G^brown^^^^^^^NZ^M^3", false, false, true,
       "PV1|||||||18ABCD@FB9964-G^BROWN^^^^^^^NZ^M^^^UPIN"},
      {"unrecognised identifier", "abc^brown^^^^^^^OLD^^^^XX", true, false, true,
       "PV1|||||||ABC^BROWN^^^^^^^OLD^L^^^XX"},
      {"no identifier, default ID", "^brown^bob", false, true, true,
       "PV1|||||||0000000Y^BROWN^BOB^^^^^^^L"},
      {"no identifier, no default ID", "99999999^brown^bob", false, false, true,
       "PV1|||||||^BROWN^BOB^^^^^^^L"},
      {"nothing to fix", "^^^mid^^dr^^^OLD^x", true, true, true, "PV1|||||||^^^mid^^dr^^^OLD^x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Fixed(c.providers, "L", c.completeFromCache, c.useDefaultID, c.upperCase),
              c.expected);
  }
  // Names were given, or the identifier was not recognised: the cache was never asked.
  EXPECT_TRUE(Registrar->FCompletedXCNs.empty());
}

// Unlike FixXPN, the default type is checked even for a provider with nothing to fix, as the first
// message shows. The second message shows that a refusal leaves the number and name unchanged.
TEST_F(HL7FixXCN, RefusesAMissingProviderOrDefaultTypeBeforeAnythingElse) {
  EXPECT_THROW(FixXCN(nullptr, "L", true, true, true), EAssertionFailed);
  TRef<THL7_Message> message = MessageWithAttendingDoctor("^^^^^^^^^x");
  EXPECT_THROW(FixXCN(AttendingDoctor(message), "", true, true, true), EAssertionFailed);
  message = MessageWithAttendingDoctor("1234w^smith");
  EXPECT_THROW(FixXCN(AttendingDoctor(message), "", true, true, true), EAssertionFailed);
  EXPECT_EQ(message->GetHL7SegmentString(1), "PV1|||||||1234w^smith");
}

TEST(HL7FixXCNWithoutCache, SkipsTheCompletion) {
  StartTestFramework();  // no registrar, so no provider cache
  TRef<THL7_Message> message = MessageWithAttendingDoctor("1234W");
  // Completion is requested but there is no cache to ask. The names stay empty, and the number,
  // authority and types are still filled in.
  FixXCN(AttendingDoctor(message), "L", true, false, true);
  EXPECT_EQ(message->GetHL7SegmentString(1), "PV1|||||||0001234W^^^^^^^^AUSHICPR^L^^^UPIN");
  StopTestFramework();
}

// ---------------------------------------------------------------------------------------------
// Strip sets and the start-up procedure

// Records, for each read of the fixers' section, how deep and in which bracket it was made.
class TBracketSync : public TebInterfacedObject, public virtual ISync {
 public:
  // Reads and writes are counted alike. Depth tells whether a bracket is open now, while Brackets
  // only grows and so numbers each one.
  void BeginRead() override {
    ++Depth;
    ++Brackets;
  }
  void BeginWrite() override {
    ++Depth;
    ++Brackets;
  }
  // Only Depth goes down again, so after balanced calls it is back at 0 and the bracket number is
  // kept.
  void EndRead() override { --Depth; }
  void EndWrite() override { --Depth; }
  int Depth = 0;
  int Brackets = 0;
};

// Notes the state of the sync at the moment of each read and then lets the base class answer, so
// the test sees real settings along with the order and bracket of the reads. Reads of other
// sections are passed on without a note.
class TBracketCheckedStorage : public TFakeStorage {
 public:
  std::string ReadString(const std::string& section, const std::string& ident,
                         const std::string& defaultValue) override {
    if (section == kHL7FixersSection)
      Reads.push_back(ident + " depth " + std::to_string(Sync->Depth) + " bracket " +
                      std::to_string(Sync->Brackets));
    return TFakeStorage::ReadString(section, ident, defaultValue);
  }
  // The test must hand this same object to the framework as its storage sync. With another one,
  // Depth would stay at 0 during the reads.
  TRef<TBracketSync> Sync = MakeRef<TBracketSync>();
  std::vector<std::string> Reads;
};

TEST(HL7FixersSettings, RegisteringTheLibraryRegistersTheStartupThatReadsTheSettings) {
  // A new registration round: the framework's procedures are cleared and RegisterHL7 runs again.
  FinalizeFramework();
  RegisterHL7();
  // Counts the entries instead of looking for the first, so a double registration would be noticed
  // as well as an absent one.
  int fixerProcedures = 0;
  for (const TFrameworkStartShutProc& proc : FrameworkReg().Procedures())
    if (proc.UnitName == "HL7FIXERS") ++fixerProcedures;
  EXPECT_EQ(fixerProcedures, 1);
}

TEST(HL7FixersSettings, DefaultStripSetIsTheFortyCharacters) {
  // The slash occurs twice in the set, so the forty characters are thirty-nine different ones.
  EXPECT_EQ(std::strlen(kDefaultNameStripChars), 40u);
  EXPECT_EQ(XPNStripChars(), "1234567890!@#$%^&*()_+={}[]:;\"\\/<>,./?~`");
  EXPECT_EQ(XCNStripChars(), kDefaultNameStripChars);
}

TEST(HL7FixersSettings, StartupReadsBothKeysInOneBracketAndKeepsTheListedCharacters) {
  auto storage = MakeRef<TBracketCheckedStorage>();
  // The settings name characters to keep, not to strip. They have to be stored before the
  // framework starts, because the sets are read during start-up.
  storage->Set(kHL7FixersSection, kXPNDontStripCharsKey, "()");
  storage->Set(kHL7FixersSection, kXCNDontStripCharsKey, ".0123456789/");
  RegisterHL7Fixers();
  RegisterHL7Fixers();  // a second registration adds nothing
  TTestServices services;
  services.GlobalStorage = storage;
  services.StorageSync = storage->Sync;
  StartTestFramework(services);
  // Other libraries registered earlier in the same program may read through the storage's sync
  // first, so the bracket's number is not fixed: both keys share one bracket.
  ASSERT_EQ(storage->Reads.size(), 2u);
  // Takes the number after the last blank of the first record. The size check just above has to
  // end the test when there are no records, since the first one is used here.
  const std::string bracket = storage->Reads[0].substr(storage->Reads[0].rfind(' ') + 1);
  EXPECT_EQ(storage->Reads, (std::vector<std::string>{
                                "XPN_FIX_NAME_DONT_STRIP_CHARS depth 1 bracket " + bracket,
                                "XCN_FIX_NAME_DONT_STRIP_CHARS depth 1 bracket " + bracket}));
  EXPECT_EQ(storage->Sync->Depth, 0);
  // Each key affects its own set. Person names now keep both parentheses; provider names keep
  // digits, the dot and the slash, and both slashes are gone from that set.
  EXPECT_EQ(XPNStripChars(), "1234567890!@#$%^&*_+={}[]:;\"\\/<>,./?~`");
  EXPECT_EQ(XCNStripChars(), "!@#$%^&*()_+={}[]:;\"\\<>,?~`");

  // The new sets are seen at work: "o'brien (2)" loses only the 2 and keeps "()", while the
  // provider's "2nd", "st." and "a/b" pass whole and are just upper-cased.
  EXPECT_EQ(FixedPatientName("  o'brien (2)  ", "L"), "PID|||||O'BRIEN ()^^^^^^L");
  TRef<THL7_Message> message = MessageWithAttendingDoctor("^st. john 2nd^a/b");
  FixXCN(AttendingDoctor(message), "L", false, false, true);
  EXPECT_EQ(message->GetHL7SegmentString(1), "PV1|||||||^ST. JOHN 2ND^A/B^^^^^^^L");
  StopTestFramework();
  // Comes after the stop because it starts and stops a framework of its own. Without it the
  // changed sets would carry over into later tests in the same process.
  RestoreDefaultStripSets();
  EXPECT_EQ(XPNStripChars(), kDefaultNameStripChars);
}

TEST(HL7FixersSettings, AbsentSettingsLeaveTheDefaultSets) {
  TTestServices services;
  services.GlobalStorage = MakeRef<TFakeStorage>();
  StartTestFramework(services);
  // The direct call makes sure that a read with no stored keys has taken place, whatever the
  // framework's start did. Missing keys then mean that no character is exempt.
  ReadHL7FixersSettings();
  EXPECT_EQ(XPNStripChars(), kDefaultNameStripChars);
  EXPECT_EQ(XCNStripChars(), kDefaultNameStripChars);
  StopTestFramework();
}

}  // namespace
}  // namespace halyard
