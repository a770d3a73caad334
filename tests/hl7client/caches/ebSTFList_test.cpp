// The staff list: look-ups by primary key, Quandrel identifier and provider number in their key
// forms, first-added wins, deletion shifting the index, and the conversions between the kinds.
#include <gtest/gtest.h>

#include "hl7/ISTFGen.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7client/HL7ClientFixture.h"
#include "hl7client/MFQTestSupport.h"
#include "hl7client/caches/ebSTFList.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

using namespace mfqtest;


// Primary key, Quandrel identifier (home authority) and provider number.
std::string Line(const std::string& key, const std::string& quandrel,
                 const std::string& provider) {
  // An identifier left empty adds no repetition, and "~" is written only between two. Line("PK2",
  // "", "2540617F") gives STF|PK2|2540617F^^^AUSHICPR^UPIN|Family^Given.
  std::string ids;
  if (!quandrel.empty()) ids = quandrel + "^^^HOMEAA&1.2.36.1&ISO^UPIN";
  if (!provider.empty()) ids += (ids.empty() ? "" : "~") + provider + "^^^AUSHICPR^UPIN";
  return "STF|" + key + "|" + ids + "|Family^Given";
}

using TSTFListTest = THL7ClientTest;

TEST_F(TSTFListTest, FindsRecordsByAnyIdentifierInItsKeyForm) {
  auto list = MakeRef<TSTFList>();
  EXPECT_EQ(list->Add(STF(Line("PK1", "AB40001234G", "1234W"))), 0);
  EXPECT_EQ(list->Add(STF(Line(" PK2 ", "", "2540617F"))), 1);
  // "99999999" does not count as a provider number, so this record is filed under the placeholder
  // "0000000Y". That is why the empty identifier finds index 2 below.
  EXPECT_EQ(list->Add(STF(Line("PK3", "", "99999999"))), 2);
  struct Case {
    const char* id;
    std::int32_t index;
  } cases[] = {
      {"PK1", 0},          {"pk1", 0},       // the primary key, any case
      {" PK2 ", -1},       {"PK2", -1},      // a key with blanks is stored as is, never found
      {"ab40001234g", 0},  {" AB40001234G ", 0},
      {"1234W", 0},        {"0001234W", 0},  {"  1234w", 0},  // short numbers with or without zeros
      {"2540617F", 1},     {"2540617f", 1},
      {"", 2},             {"0000000Y", 2},  {"Y", 2},  // no number: the placeholder
      {"2540617A", -1},    {"nobody", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(list->Indexof(c.id), c.index);
    TRef<ISTF> found;
    // Both look-ups must agree for every identifier, and on a miss the reference stays null.
    EXPECT_EQ(list->STFByID(c.id, found), c.index >= 0);
    EXPECT_EQ(found.get() != nullptr, c.index >= 0);
  }
  // Without a record of "0000000Y" the empty identifier finds nothing.
  auto other = MakeRef<TSTFList>();
  // The only record here has a real provider number, so no placeholder key exists.
  other->Add(STF(Line("PK9", "", "1234W")));
  EXPECT_EQ(other->Indexof(""), -1);
}

TEST_F(TSTFListTest, DuplicatesFindTheFirstAndDeleteShiftsTheIndex) {
  auto list = MakeRef<TSTFList>();
  TRef<ISTF> first = STF(Line("PK1", "", "1234W"));
  list->Add(first);
  // "0001234W" and "1234W" come to the same key once padded, and the first record already holds
  // it.
  list->Add(STF(Line("PK2", "", "0001234W")));
  list->Add(STF(Line("PK3", "AB40001234G", "")));
  EXPECT_EQ(list->Indexof("1234W"), 0);
  EXPECT_EQ(list->GetSTF(0).get(), first.get()) << "the record added, not a copy";
  // Deleting moves PK2 from index 1 to 0 and the Quandrel record from 2 to 1, and the index must
  // follow. The key shared by the first two records goes with the first one.
  list->Delete(0);
  EXPECT_EQ(list->Count(), 2);
  EXPECT_EQ(list->Indexof("PK1"), -1);
  EXPECT_EQ(list->Indexof("1234W"), -1) << "the second record never got the shared key";
  EXPECT_EQ(list->Indexof("PK2"), 0);
  EXPECT_EQ(list->Indexof("AB40001234G"), 1);
  // Two records remain, so 2 is the first index past the end.
  ExpectRaises<EListError>([&] { list->GetSTF(2); }, "List index out of bounds (2)");
  ExpectRaises<EListError>([&] { list->Delete(-1); }, "List index out of bounds (-1)");
}

TEST_F(TSTFListTest, ConvertsBetweenKindsWithoutLeavingBlankIdentifiers) {
  auto list = MakeRef<TSTFList>();
  TRef<ISTF> both = STF(Line("PK1", "AB40001234G", "1234W"));
  TRef<ISTF> numberOnly = STF(Line("PK2", "", "2540617F"));
  list->Add(both);
  list->Add(numberOnly);
  EXPECT_EQ(numberOnly->Staff_ID_Code_count(), 1) << "Add leaves no blank identifier behind";
  // The argument may be of either kind and is brought to its key form first, so the padded number
  // finds the record that holds "1234W".
  EXPECT_EQ(list->ProviderNumberToQD("0001234W"), "AB40001234G");
  EXPECT_EQ(list->ProviderNumberToQD("ab40001234g"), "AB40001234G") << "as the record holds it";
  EXPECT_EQ(list->QDToProviderNumber("AB40001234G"), "1234W");
  // The record is found but has no Quandrel identifier. The answer is empty, and asking must not
  // add a blank repetition to the record, which the count after it checks.
  EXPECT_EQ(list->ProviderNumberToQD("2540617F"), "");
  EXPECT_EQ(numberOnly->Staff_ID_Code_count(), 1);
  // An unknown identifier gives the same empty answer as a record that lacks the other kind, so a
  // caller cannot tell the two apart.
  EXPECT_EQ(list->QDToProviderNumber("unknown"), "");
}

TEST_F(TSTFListTest, SetSTFCopiesIntoTheRecordWhichKeepsItsKeys) {
  auto list = MakeRef<TSTFList>();
  TRef<ISTF> record = STF(Line("PK1", "", "1234W"));
  list->Add(record);
  // The contents are copied into the record already in the list, so the pointer held by the test
  // sees the new key.
  list->SetSTF(0, STF(Line("PK7", "", "2540617F")));
  EXPECT_EQ(list->GetSTF(0).get(), record.get());
  EXPECT_EQ(record->GetPrimary_Key_Value_STF()->GetIdentifier(), "PK7");
  // The index is not rebuilt: the record now says PK7 but is still found as PK1, and its new
  // provider number finds nothing.
  EXPECT_EQ(list->Indexof("PK1"), 0);
  EXPECT_EQ(list->Indexof("2540617F"), -1);
}

}  // namespace
}  // namespace halyard
