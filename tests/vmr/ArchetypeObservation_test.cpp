// Observations read live from form nodes, over a fake tree of nodes, and the split of typed
// structured-numeric text.
#include "vmr/ebGelloArchetype.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editing/HL7EditingModelBase.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/types/HL7DateTime.h"
#include "support/TestHelpers.h"
#include "vmr/VmrExceptions.h"
#include "vmr_fixtures.h"

namespace halyard::HL7_v2_VMR_V1::test {
namespace {

// A form node: a code, a value, a date, children and the OBX it writes.
class TFakeArchetypeNode : public TArchetypeDataBase {
 public:
  TFakeArchetypeNode(std::string code, std::string subID) : Code(std::move(code)), SubID(std::move(subID)) {}

  // Counts its calls in Written, which lets a test see how often an observation had the node write
  // its OBX. The second argument is ignored.
  void AddToResult(THL7EditingModelBase& builder, std::int32_t) override {
    ++Written;
    TRef<IOBX> obx = builder.AddOBX();
    obx->SetValue_Type("ST");
    obx->SetObservation_SubID(SubID);
  }
  // A node without a Value passes true for the undefined flag, so its observation is undefined
  // from the start.
  TRef<IObservation> GetObservation() override {
    return TRef<IObservation>(TArchetypeObservation::CreateForPanel(TRef<IArchetypeData>(this), !Value).get());
  }
  // Reads Value afresh on each call, so a changed node value shows through an observation made
  // earlier. Without a Value the answer is an undefined object, not a null pointer.
  TRef<IOCLAny> GetValue() override {
    return Value ? TRef<IOCLAny>(S(*Value).get()) : TRef<IOCLAny>(TOCLAny::CreateNull("no value").get());
  }
  std::int32_t GetChildCount() override { return static_cast<std::int32_t>(Children.size()); }
  // The index counts from zero, and at() throws on an index out of range instead of reading past
  // the end.
  TRef<IArchetypeData> GetChild(std::int32_t index) override {
    return TRef<IArchetypeData>(Children.at(static_cast<size_t>(index)).get());
  }
  TRef<IHL7CE> GetDataIdentifier() override {
    auto ce = MakeRef<TDefaultCE>();
    ce->SetIdentifier(Code);
    ce->SetNameOfCodingSystem("L");
    return TRef<IHL7CE>(ce.get());
  }
  const TADLBase* GetDataItem() override { return nullptr; }
  std::string GetObservationDateTime() override { return DateTime; }
  TRef<IArchetypeData> GetParentData() override { return TRef<IArchetypeData>(Parent); }
  std::string GetSubID() override { return SubID; }

  // Numbers the child by its place: the first child of "1" is "1.1", the second "1.2", and the
  // first child of that one "1.2.1". The size is read before push_back, hence the + 1. The child
  // is returned so that a test can nest further nodes under it.
  TRef<TFakeArchetypeNode> AddChild(const std::string& code, const std::string& value) {
    auto child = MakeRef<TFakeArchetypeNode>(code, SubID + "." + std::to_string(Children.size() + 1));
    child->Value = value;
    child->Parent = this;
    Children.push_back(child);
    return child;
  }

  std::string Code;
  std::string SubID;
  std::optional<std::string> Value;
  std::string DateTime;
  std::vector<TRef<TFakeArchetypeNode>> Children;
  // A plain pointer, because the parent already holds its children by TRef. A counted reference
  // back would form a cycle, and the node would not be freed when a test drops it.
  TFakeArchetypeNode* Parent = nullptr;
  int Written = 0;
};

using ArchetypeObservationTest = VmrHL7Test;

TEST_F(ArchetypeObservationTest, ContentIsReadThroughTheNode) {
  auto root = MakeRef<TFakeArchetypeNode>("at0000", "1");
  root->Value = "root value";
  root->DateTime = "20240102030405";
  root->AddChild("at0001", "first");
  TRef<TFakeArchetypeNode> second = root->AddChild("at0002", "second");
  second->AddChild("at0003", "nested");
  TRef<TArchetypeObservation> observation = TArchetypeObservation::CreateForPanel(TRef<IArchetypeData>(root.get()), false);

  EXPECT_FALSE(observation->unDefined());
  EXPECT_EQ(Text(observation->GetobservationCode()->Getcode()), "at0000");
  EXPECT_EQ(observation->Getunique_id(), "1");
  EXPECT_EQ(observation->GetarchetypeID(), "");  // the node has no archetype item
  EXPECT_FALSE(observation->GetParentObservation());
  // The value follows the node.
  EXPECT_EQ(observation->Getvalue()->GetasString(), "root value");
  root->Value = "changed";
  EXPECT_EQ(observation->Getvalue()->GetasString(), "changed");
  ASSERT_TRUE(observation->GetdateTime());
  EXPECT_EQ(Text(observation->GetdateTime()->Getvalue()), "20240102030405");

  // Components are made once: a child added later is not seen.
  TRef<ISequence_Observation_> components = observation->Getcomponents();
  // The components must be fetched before the late child is added, since this first request fixes
  // their number at two.
  ASSERT_EQ(components->GetCount(), 2);
  root->AddChild("at0009", "late");
  EXPECT_EQ(observation->Getcomponents(), components);
  EXPECT_EQ(components->GetCount(), 2);

  // Paths.
  EXPECT_EQ(observation->FindObservationByPath("").get(), static_cast<IObservation*>(observation.get()));
  // Path steps count from 1 and start below the observation itself: "2.1" is the first child of
  // the second component. The root's own sub-ID "1" is not part of the path.
  EXPECT_EQ(observation->FindObservationByPath("2.1")->Getvalue()->GetasString(), "nested");
  EXPECT_EQ(observation->FindObservationByPath("1")->Getvalue()->GetasString(), "first");
  // Well-formed paths that leave the tree. "3" is among them although the node has a third child
  // by now, because the components were fixed at two; "0" lies below the first index; the last two
  // go below a leaf.
  for (const char* leaving : {"3", "0", "1.1", "2.1.1"}) {
    TRef<IObservation> none = observation->FindObservationByPath(leaving);
    // A path that leads nowhere gives an undefined observation, not null, so a caller can go on
    // asking it.
    ASSERT_TRUE(none) << leaving;
    EXPECT_TRUE(none->unDefined()) << leaving;
  }
  // A step that is not a number raises instead of giving an undefined result. This holds after a
  // valid step too ("1.x") and for an empty step in the middle or at the start.
  for (const char* bad : {"x", "1.x", "1..2", ".1"})
    ExpectRaises<EGELLOException>([&] { observation->FindObservationByPath(bad); }, kBadPathIndex);
  // A child's parent observation is the parent node's.
  TRef<IHL7Observation> child = Supports<IHL7Observation>(components->GetItemsTyped(1));
  ASSERT_TRUE(child);
  EXPECT_EQ(Text(child->GetParentObservation()->GetobservationCode()->Getcode()), "at0000");
}

// The first index on an empty list is the edge case: with a count of zero, step 1 is already past
// the end and must not reach GetChild.
TEST_F(ArchetypeObservationTest, PathOneOnNoComponentsIsUndefined) {
  auto leaf = MakeRef<TFakeArchetypeNode>("at0001", "1.1");
  leaf->Value = "v";
  TRef<TArchetypeObservation> observation = TArchetypeObservation::CreateForPanel(TRef<IArchetypeData>(leaf.get()), false);
  TRef<IObservation> found = observation->FindObservationByPath("1");
  ASSERT_TRUE(found);
  EXPECT_TRUE(found->unDefined());
  EXPECT_EQ(observation->Getcomponents()->GetCount(), 0);
}

TEST_F(ArchetypeObservationTest, SettersChangeNothingAndAnUndatedNodeIsNow) {
  auto node = MakeRef<TFakeArchetypeNode>("at0001", "1");
  node->Value = "kept";
  node->AddChild("at0002", "child");
  TRef<TArchetypeObservation> observation = TArchetypeObservation::CreateForPanel(TRef<IArchetypeData>(node.get()), false);
  // Kept for comparison, to show that Setcomponents below does not replace the sequence already
  // handed out.
  TRef<ISequence_Observation_> components = observation->Getcomponents();
  observation->Setvalue(TRef<IOCLAny>(S("other").get()));
  observation->SetdateTime(Date("19990101"));
  observation->Setcomponents(Observations({}));
  observation->SetarchetypeID("x.v1");
  EXPECT_EQ(observation->Getvalue()->GetasString(), "kept");
  EXPECT_EQ(observation->Getcomponents(), components);
  EXPECT_EQ(observation->GetarchetypeID(), "");
  // Without a date on the node the date is the current time to the second, made anew.
  const std::string before = NowAsHL7TS(5, true).substr(0, 8);
  // The day was noted before these calls, so the dates made here cannot lie before it, even when
  // midnight passes in between.
  TRef<ITS> first = observation->GetdateTime();
  TRef<ITS> second = observation->GetdateTime();
  ASSERT_TRUE(first);
  // Two requests give two objects, so the current time is not stored on first use.
  EXPECT_NE(first, second);
  EXPECT_EQ(Text(first->Getvalue()).substr(0, 8).size(), 8u);
  // Fourteen digits are year, month, day, hour, minute and second: 4 + 2 + 2 + 2 + 2 + 2.
  EXPECT_GE(Text(first->Getvalue()).size(), 14u);
  // Comparing as text is enough, as eight digits with the year first sort in date order.
  EXPECT_GE(Text(first->Getvalue()).substr(0, 8), before);
}

TEST_F(ArchetypeObservationTest, TheNodeIsHeldWeaklyAndTheOBXOnce) {
  auto node = MakeRef<TFakeArchetypeNode>("at0001", "1.4");
  node->Value = "v";
  TRef<TArchetypeObservation> observation = TArchetypeObservation::CreateForPanel(TRef<IArchetypeData>(node.get()), false);
  // The first request has the node write its OBX, which is where the sub-ID "1.4" comes from. The
  // second returns the same object, and Written stays at 1.
  TRef<IOBX> obx = observation->GetOBX();
  ASSERT_TRUE(obx);
  EXPECT_EQ(obx->GetObservation_SubID(), "1.4");
  EXPECT_EQ(observation->GetOBX(), obx);
  EXPECT_EQ(node->Written, 1);

  // Drops the last counted reference, so the node is destroyed while the observation lives on. Had
  // the observation held the node by a counted reference, the undefined answers below would not
  // come about.
  node = nullptr;  // the form frees the panel
  EXPECT_TRUE(observation->unDefined());
  EXPECT_TRUE(observation->Getvalue()->unDefined());
  EXPECT_TRUE(observation->GetdateTime()->unDefined());
  // The components had not been asked for while the node lived, so there is nothing to keep and
  // the sequence is empty, not null.
  EXPECT_EQ(observation->Getcomponents()->GetCount(), 0);
  EXPECT_FALSE(observation->GetParentObservation());
  EXPECT_EQ(observation->GetarchetypeID(), "");
  EXPECT_EQ(observation->GetOBX(), obx);  // read before: kept
  // The code read at construction stays.
  EXPECT_EQ(Text(observation->GetobservationCode()->Getcode()), "at0001");
}

TEST_F(ArchetypeObservationTest, ANodeWithoutDataGivesAnUndefinedObservation) {
  auto node = MakeRef<TFakeArchetypeNode>("at0001", "1");
  // The node has no Value, so it asks for an undefined observation. The code can still be read
  // from it, which tells a caller what is missing.
  TRef<IObservation> observation = node->GetObservation();
  EXPECT_TRUE(observation->unDefined());
  EXPECT_EQ(Text(observation->GetobservationCode()->Getcode()), "at0001");
  // A null node is refused on creation, unlike a node that goes away later, which only makes the
  // observation undefined.
  ExpectRaisesPrefix<EAssertionFailed>([] { TArchetypeObservation::CreateForPanel(nullptr, false); },
                                       kArchetypeDataMissing);
}

TEST(ArchetypeSNText, TypedTextIsSplitIntoTheComponents) {
  struct TCase {
    const char* Typed;
    const char* Comparator;
    const char* Num1;
    const char* Separator;
    const char* Num2;
  };
  const std::vector<TCase> cases = {
      {">=5.5", ">=", "5.5", "", ""},  {"1:2", "", "1", ":", "2"},   {"abc", "", "", "", ""},
      {"<=10", "<=", "10", "", ""},    {"2+", "", "2", "+", ""},     {"5-10", "", "5", "-", "10"},
      {"-5", "", "", "-", "5"},        {"> 3 mmol", ">", "3", "", ""}, {"", "", "", "", ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Typed);
    auto sn = MakeRef<TDefaultSN>();
    // The typed text goes in through the comparator field, and the parse spreads it over the four
    // components. ">=5.5" leaves ">=" there and moves "5.5" to Num1. In "-5" the minus is a
    // separator, not a sign, so Num1 is empty and Num2 is "5". In "> 3 mmol" the blanks and
    // letters are dropped.
    sn->SetComparator(c.Typed);
    // An earlier number must not survive: for "abc" Num1 ends up empty, not "old".
    sn->SetNum1("old");
    ParseSNValue(TRef<IHL7SN>(sn.get()));
    EXPECT_EQ(sn->GetComparator(), c.Comparator);
    EXPECT_EQ(sn->GetNum1(), c.Num1);
    EXPECT_EQ(sn->GetSeparator(), c.Separator);
    EXPECT_EQ(sn->GetNum2(), c.Num2);
  }
  // A second separator raises, whether it is the same as the first, a different one, or stands
  // directly beside it with no number between.
  for (const char* twice : {"1-2-3", "1:2+3", "--1"}) {
    SCOPED_TRACE(twice);
    auto sn = MakeRef<TDefaultSN>();
    sn->SetComparator(twice);
    sn->SetNum1("9");
    ExpectRaises<EQDException>([&] { ParseSNValue(TRef<IHL7SN>(sn.get())); }, kDoubleSNSeparator);
    // After the exception the typed text and the earlier number are both still in place, so a
    // failed parse does not leave the value half split.
    EXPECT_EQ(sn->GetComparator(), twice);
    EXPECT_EQ(sn->GetNum1(), "9");
  }
}

}  // namespace
}  // namespace halyard::HL7_v2_VMR_V1::test
