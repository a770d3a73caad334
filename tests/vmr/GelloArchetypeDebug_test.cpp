// The registry of traced archetype node events.
#include "vmr/GelloDebug.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace halyard::HL7_v2_VMR_V1::test {
namespace {

constexpr const char* kDebugArchetype = "openEHR-EHR-OBSERVATION.test.v1";

// A key is the archetype ID, a colon, the node code and the event's suffix. All three parts must
// match: another event on the same node, or the same event on another node, is not traced.
TEST(GelloArchetypeDebug, KeysMatchWithoutRegardToCase) {
  TGelloArchetypeDebug registry;
  EXPECT_FALSE(registry.LogThisEvent(TGelloEventType::gtVisible, kDebugArchetype, "at0004"));
  registry.AddEvent("openEHR-EHR-OBSERVATION.test.v1:at0004@isVisible");
  EXPECT_TRUE(registry.LogThisEvent(TGelloEventType::gtVisible, kDebugArchetype, "at0004"));
  EXPECT_FALSE(registry.LogThisEvent(TGelloEventType::gtValid, kDebugArchetype, "at0004"));
  EXPECT_FALSE(registry.LogThisEvent(TGelloEventType::gtVisible, kDebugArchetype, "at0005"));

  TGelloArchetypeDebug capitals;
  capitals.AddEvent("OPENEHR-EHR-OBSERVATION.TEST.V1:AT0004@ISVISIBLE");
  capitals.AddEvent("openEHR-EHR-OBSERVATION.test.v1:at0001@OnInitialize");
  EXPECT_TRUE(capitals.LogThisEvent(TGelloEventType::gtVisible, kDebugArchetype, "at0004"));
  EXPECT_TRUE(capitals.LogThisEvent(TGelloEventType::gtInitialize, kDebugArchetype, "at0001"));
  // LogThis takes a whole key, while LogThisEvent builds it from its parts. Both ignore case.
  EXPECT_TRUE(capitals.LogThis("openehr-ehr-observation.test.v1:at0001@oninitialize"));

  const std::vector<std::pair<TGelloEventType, std::string>> suffixes = {
      {TGelloEventType::gtInitialize, "@onInitialize"},
      {TGelloEventType::gtCalculated, "@isCalculated"},
      {TGelloEventType::gtReferenceRange, "@onCalcReferenceRange"},
      {TGelloEventType::gtVisible, "@isVisible"},
      {TGelloEventType::gtValid, "@isValid"}};
  // One registry takes all five suffixes on the same node. The count of five at the end shows that
  // the event is part of the key and none replaced another.
  TGelloArchetypeDebug each;
  for (const auto& [type, suffix] : suffixes) {
    EXPECT_EQ(GelloEventSuffix(type), suffix);
    each.AddEvent(std::string("a.v1:at0002") + suffix);
    EXPECT_TRUE(each.LogThisEvent(type, "a.v1", "at0002")) << suffix;
  }
  EXPECT_EQ(each.Count(), 5);
}

TEST(GelloArchetypeDebug, DuplicatesListsAndClear) {
  TGelloArchetypeDebug registry;
  registry.AddEvent("b.v1:at0002@isValid");
  registry.AddEvent("b.v1:at0002@isValid");
  // A third spelling of the same key. It adds nothing, and the listing below still shows the first
  // spelling.
  registry.AddEvent("B.V1:AT0002@ISVALID");
  EXPECT_EQ(registry.Count(), 1);
  registry.AddEvent("a.v1:at0001@isVisible");
  registry.AddEvent("b.v1:at0001@isCalculated");
  registry.AddEvent("ab.v1:at0001@isVisible");

  TStringList list;
  // Put in beforehand to show that RegisteredEvents replaces the list's content and does not
  // append to it.
  list.Add("left over");
  registry.RegisteredEvents(list, "b.v1");
  ASSERT_EQ(list.Count(), 2);
  // The listing is sorted: at0001 was added after at0002 but comes first.
  EXPECT_EQ(list[0], "b.v1:at0001@isCalculated");
  EXPECT_EQ(list[1], "b.v1:at0002@isValid");
  // The filter is a plain text prefix, not a whole archetype ID, so "a" finds both a.v1 and ab.v1.
  // Unlike the key look-up, it is sensitive to case.
  registry.RegisteredEvents(list, "a");
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list[0], "a.v1:at0001@isVisible");
  EXPECT_EQ(list[1], "ab.v1:at0001@isVisible");
  registry.RegisteredEvents(list, "B.v1");  // the prefix is compared exactly
  EXPECT_EQ(list.Count(), 0);
  registry.RegisteredEvents(list, "zzz.v1");
  EXPECT_EQ(list.Count(), 0);
  registry.RegisteredEvents(list, "");
  EXPECT_EQ(list.Count(), 0);

  registry.clear();
  EXPECT_EQ(registry.Count(), 0);
  for (TGelloEventType type : {TGelloEventType::gtInitialize, TGelloEventType::gtValid})
    EXPECT_FALSE(registry.LogThisEvent(type, "a.v1", "at0001"));
  EXPECT_FALSE(registry.LogThis("a.v1:at0001@isVisible"));
}

// The function returns the same object on each call, so an event added through one reference is
// seen through another. The registry outlives the test, which is why it is cleared at the end: a
// key left behind would reach tests that run later in the process.
TEST(GelloArchetypeDebug, OneProcessWideRegistry) {
  TRef<IGelloArchetypeDebug> registry = GelloArchetypeDebug();
  ASSERT_TRUE(registry);
  EXPECT_EQ(GelloArchetypeDebug(), registry);
  registry->AddEvent("p.v1:at0001@isValid");
  EXPECT_TRUE(GelloArchetypeDebug()->LogThisEvent(TGelloEventType::gtValid, "p.v1", "at0001"));
  registry->clear();
  EXPECT_EQ(GelloArchetypeDebug()->Count(), 0);
}

}  // namespace
}  // namespace halyard::HL7_v2_VMR_V1::test
