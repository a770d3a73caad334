// The archetype interface base: path texts of nested instances and the typed reads of a message's
// archetype nodes.
#include "archetype/ebArchetypeIntfBase.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "archetype/RegisterArchetype.h"
#include "core/DateUtils.h"
#include "core/Exception.h"
#include "hl7/types/HL7DateTime.h"
#include "support/ScopedEnv.h"
#include "support/TestFramework.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

// Opens the protected reads.
class TArchetypeBaseProbe : public TebArchetypeIntfBase {
 public:
  using TebArchetypeIntfBase::ChildCount;
  using TebArchetypeIntfBase::FindOBX;
  using TebArchetypeIntfBase::GetCEValue;
  using TebArchetypeIntfBase::GetDateTimeValue;
  using TebArchetypeIntfBase::GetDoubleValue;
  using TebArchetypeIntfBase::GetDoubleValueWithUnits;
  using TebArchetypeIntfBase::GetDoubleValueWithUnitsAndDate;
  using TebArchetypeIntfBase::GetIntegerValue;
  using TebArchetypeIntfBase::GetIntegerValueWithUnitsAndDate;
  using TebArchetypeIntfBase::GetStringValue;
  using TebArchetypeIntfBase::MakeChildPath;
  using TebArchetypeIntfBase::TebArchetypeIntfBase;
};

// The tests reach the reads through Probe(), which parses an HL7 text into an archetyped reader
// and wraps that reader. The framework is started and stopped around each test, so no services
// carry over.
class ArchetypeIntfBaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterArchetype();
    StartTestFramework(TTestServices());
  }
  void TearDown() override { StopTestFramework(); }

  // A record "TEST.v1" at sub-ID 1: 1.1 a group (children 1.1.1 and 1.1.2), 1.2 a number with
  // units and a date, 1.3 a text that is no number, 1.4 a coded value, 1.5 a date.
  TRef<TArchetypeBaseProbe> Probe() {
    // OBX-4 gives each line its place in the tree, and the paths passed to the reads are these
    // sub-IDs. No line has sub-ID 1.1: that node exists only because 1.1.1 and 1.1.2 lie below it,
    // which makes it the group without an OBX. Only the line for 1.2 fills OBX-14, the date of the
    // reading.
    const std::string text =
        "MSH|^~\\&|HALYARD|TEST|LAB|LABFAC|20260101||ORU^R01|M1|P|2.3.1\r"
        "PID|1||123^^^HOMEAA^MR||CITIZEN^John\r"
        "OBR|1\r"
        "OBX|1|RP|60572-5^^LN^ENTRY^^EN 13606|1|TEST.v1^Test&99A-1&L^TEXT^Octet-stream||||||F\r"
        "OBX|2|NM|A^A^L|1.1.1|7||||||F\r"
        "OBX|3|NM|B^B^L|1.1.2|8||||||F\r"
        "OBX|4|NM|C^C^L|1.2|72.5|kg^^ISO+|||||F|||20240305143000\r"
        "OBX|5|ST|D^D^L|1.3|abc|mmHg^^ISO+|||||F\r"
        "OBX|6|CE|E^E^L|1.4|31874001^True^SCT||||||F\r"
        "OBX|7|DT|F^F^L|1.5|20240305||||||F\r";
    TRef<IArchetypedMessageReader> reader = NewArchetypedMessageReader();
    reader->ReadHL7String(text, 0);
    // The null first argument means that the probe has no container and counts its own references;
    // the last test passes a container there.
    return MakeRef<TArchetypeBaseProbe>(nullptr, reader, "TEST.v1");
  }
};

TEST_F(ArchetypeIntfBaseTest, PathTextsOfNestedInstances) {
  struct Case {
    const char* operation;
    const char* path;
    std::vector<std::string> indexes;  // the prefix for MakeChildPath
    const char* expected;
  };
  // MakeChildPath puts the prefix in place of the first item, so "7", which has nothing after that
  // item, becomes "5."; an empty prefix leaves the path alone. ReplaceRepeatOf fills the repeats
  // from left to right, writes <error> once the indexes run out, and neither replaces a repeat in
  // first place nor spends an index on it. RemoveLastPathItem also fills the repeats that remain,
  // and a final "." does not count as an item.
  const Case cases[] = {
      {"child", "<root>.1", {""}, "<root>.1"},
      {"child", "<root>.1", {"3"}, "3.1"},
      {"child", "<root>.1", {"3.2"}, "3.2.1"},
      {"child", "7", {"5"}, "5."},
      {"replace", "1.RepeatOf2.3.RepeatOf4", {"2"}, "1.2.3.<error>"},
      {"replace", "RepeatOf1.RepeatOf2", {"4"}, "RepeatOf1.4"},
      {"replace", "1.RepeatOf2.RepeatOf3", {"4", "6"}, "1.4.6"},
      {"remove", "1.RepeatOf2.3.4", {"5"}, "1.5.3"},
      {"remove", "1.2.3", {}, "1.2"},
      {"remove", "1.2.3.", {}, "1.2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.operation) + " " + c.path);
    TStringList indexes;
    for (const std::string& index : c.indexes) indexes.Add(index);
    std::string result;
    if (std::string(c.operation) == "child")
      result = TArchetypeBaseProbe::MakeChildPath(c.indexes.front(), c.path);
    else if (std::string(c.operation) == "replace")
      result = TebArchetypeIntfBase::ReplaceRepeatOf(c.path, indexes);
    else
      result = TebArchetypeIntfBase::RemoveLastPathItem(c.path, indexes);
    EXPECT_EQ(result, c.expected);
  }
  // Two repeats are left after the last item is removed, but there is one index. This raises an
  // assertion, where ReplaceRepeatOf would write <error>.
  TStringList one;
  one.Add("2");
  EXPECT_THROW(TebArchetypeIntfBase::RemoveLastPathItem("1.RepeatOf2.RepeatOf3.4", one),
               EAssertionFailed);
}

TEST_F(ArchetypeIntfBaseTest, GroupNodesFailEveryReadButCountTheirChildren) {
  TRef<TArchetypeBaseProbe> probe = Probe();
  // The variables start with values that a failed read does not leave behind, so the checks below
  // show that each read clears its result: -1 becomes 0, "x" becomes empty and the date becomes
  // the null date.
  double number = -1;
  std::int32_t whole = -1;
  std::string text = "x";
  TRef<IHL7CE> coded;
  TDateTime date = 0;
  TRef<IOBX> obx;
  EXPECT_FALSE(probe->GetDoubleValue("1.1", number));
  EXPECT_EQ(number, 0);
  EXPECT_FALSE(probe->GetIntegerValue("1.1", whole));
  EXPECT_EQ(whole, 0);
  EXPECT_FALSE(probe->GetStringValue("1.1", text));
  EXPECT_EQ(text, "");
  EXPECT_FALSE(probe->GetCEValue("1.1", coded));
  EXPECT_FALSE(probe->GetDateTimeValue("1.1", date));
  EXPECT_EQ(date, kHL7NullDate);
  EXPECT_FALSE(probe->FindOBX("1.1", obx, 0));
  EXPECT_EQ(probe->ChildCount("1.1"), 2);
  // A path without a node counts as having no children and raises nothing.
  EXPECT_EQ(probe->ChildCount("1.9"), 0);
  // A path past the children is no node; a final "." ends the path.
  EXPECT_FALSE(probe->GetIntegerValue("1.1.3", whole));
  EXPECT_TRUE(probe->GetIntegerValue("1.1.2.", whole));
  EXPECT_EQ(whole, 8);
}

TEST_F(ArchetypeIntfBaseTest, NumbersUnitsAndDates) {
  // The zone holds until the end of the test, so the parsed times and the Now() readings are in
  // one local time.
  TScopedTimeZone zone{"Australia/Brisbane"};
  TRef<TArchetypeBaseProbe> probe = Probe();
  double number = -1;
  TRef<IHL7CE> units;
  TDateTime recorded = 0;
  ASSERT_TRUE(probe->GetDoubleValueWithUnitsAndDate("1.2", number, units, recorded));
  // 72.5 has an exact binary form, so plain equality is enough.
  EXPECT_EQ(number, 72.5);
  EXPECT_EQ(units->GetIdentifier(), "kg");
  EXPECT_EQ(units->GetNameOfCodingSystem(), "ISO+");
  EXPECT_EQ(recorded, EncodeDateTime(2024, 3, 5, 14, 30, 0, 0));

  // A text that is no number: 0 with its units from the lenient reads, raised by the strict one.
  ASSERT_TRUE(probe->GetDoubleValueWithUnits("1.3", number, units));
  EXPECT_EQ(number, 0);
  EXPECT_EQ(units->GetIdentifier(), "mmHg");
  // The strict read finds the same OBX and raises; it returns false only when there is no OBX to
  // read.
  EXPECT_THROW(probe->GetDoubleValue("1.3", number), EConvertError);

  // Without OBX-14 the reading is dated now.
  std::int32_t whole = -1;
  // The reading's time must fall between two clock readings, widened by one second on either side;
  // 1.0 / 86400 is a second as a fraction of a day.
  const TDateTime before = Now();
  ASSERT_TRUE(probe->GetIntegerValueWithUnitsAndDate("1.3", whole, units, recorded));
  EXPECT_EQ(whole, 0);
  EXPECT_GE(recorded, before - 1.0 / 86400);
  EXPECT_LE(recorded, Now() + 1.0 / 86400);

  TDateTime date = 0;
  ASSERT_TRUE(probe->GetDateTimeValue("1.5", date));
  // A date without a time is read as midnight at its start.
  EXPECT_EQ(date, EncodeDateTime(2024, 3, 5, 0, 0, 0, 0));
}

TEST_F(ArchetypeIntfBaseTest, AReadOfAnotherDataTypeRaisesTheCastError) {
  TRef<TArchetypeBaseProbe> probe = Probe();
  TRef<IHL7CE> coded;
  ASSERT_TRUE(probe->GetCEValue("1.4", coded));
  EXPECT_EQ(coded->GetIdentifier(), "31874001");
  // A wrong data type is an exception and not a false result, which is kept for paths without an
  // OBX. The check works both ways: a coded read of a string and a string read of a coded value.
  EXPECT_THROW(probe->GetCEValue("1.3", coded), EInvalidCast);
  std::string text;
  EXPECT_THROW(probe->GetStringValue("1.4", text), EInvalidCast);
}

// A contained object counts on its container and lives as long as the container keeps it.
TEST_F(ArchetypeIntfBaseTest, AContainedObjectCountsOnItsContainer) {
  TRef<IArchetypedMessageReader> reader = NewArchetypedMessageReader();
  TRef<TArchetypeBaseProbe> container = MakeRef<TArchetypeBaseProbe>(nullptr, reader, "X");
  // The part passes its reference counting on to the container, so no TRef ever deletes it; the
  // unique_ptr does. Being declared after the container, it is destroyed first, while the
  // container still exists.
  std::unique_ptr<TArchetypeBaseProbe> part(
      new TArchetypeBaseProbe(static_cast<IInterface*>(container.get()), reader, "X"));
  // The count is taken once the part exists, so whatever its construction did to the container is
  // already included.
  const std::int32_t before = container->Refcount();
  {
    // Holding the part raises the container's count by one, and leaving the block lowers it again
    // without destroying the part.
    TRef<TArchetypeBaseProbe> held(part.get());
    EXPECT_EQ(container->Refcount(), before + 1);
  }
  EXPECT_EQ(container->Refcount(), before);
}

}  // namespace
}  // namespace halyard
