// Resource groups and the resource manager over a schedule query response: groups per RGS, the
// date, schedule, session and location lists, the display strategy, regrouping, writing back, and
// errors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hl7/HL7SQRFixture.h"
#include "hl7/HL7SegmentFixtures.h"
#include "core/Exception.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

// The resource that stands for each test schedule.
const char* const kDoctorX = "AIP|1|A|DRX^Doctor^Xavier||CORE^^10.5.3";
const char* const kDoctorY = "AIP|1|A|DRY^Doctor^Yara||CORE^^10.5.3";

// One appointment of schedule `schedule` at `start` with one group: a consult, a session per
// entry of `sessions`, a core location per entry of `locations` and the schedule's doctor.
std::vector<std::string> Appointment(const std::string& start, const std::string& schedule,
                                     const std::vector<std::string>& sessions,
                                     const std::vector<std::string>& locations) {
  // The positions matter: the schedule is SCH-5 and the start is the fourth component of SCH-11,
  // so DRX at 20240301093000 gives SCH|P|F|||DRX^Book^L||||||^^^20240301093000. The manager takes
  // its date from that component.
  std::vector<std::string> lines = {"SCH|P|F|||" + schedule + "^Book^L||||||^^^" + start,
                                    "PID|1||123456^^^CLINIC^MR||Citizen^Alex", "RGS|1|A|G1^Group^L",
                                    "AIS|1|A|CONS^Consult^L"};
  for (const std::string& session : sessions)
    lines.push_back("AIG|1|A|" + session + "^Session^QD_Session||G1^^L");
  for (const std::string& location : locations)
    lines.push_back("AIL|1|A|" + location + "||CORE^^10.5.3");
  lines.push_back("AIP|1|A|" + schedule + "^Doctor||CORE^^10.5.3");
  return lines;
}

std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::string SegmentAsText(const TRef<IInterface>& segment) {
  return Supports<IHL7Segment>(segment)->GetSegmentString();
}

// Holds one manager per test over a table of two known schedules, DRX and DRY. A test builds
// segment lines, passes them through Read and then questions the manager; tests that need other
// schedules overwrite TestSchedules() before they read.
class HL7ResourceManagerTest : public TAppointmentModelTest {
 protected:
  void SetUp() override {
    TAppointmentModelTest::SetUp();
    TestSchedules() = {{"DRX", kDoctorX}, {"DRY", kDoctorY}};
  }
  // Parses the lines into a response and lets the shared manager read it, replacing what an
  // earlier read left there. The response is returned for tests that look at its text; others drop
  // it, and the groups go on working because they hold their segments.
  TRef<TTestSQR> Read(const std::vector<std::string>& lines, bool singleSchedule = false) {
    TRef<TTestSQR> response = MakeRef<TTestSQR>(SQRText(lines));
    Manager->ReadMessage(*response, singleSchedule);
    return response;
  }
  static std::vector<std::string> Items(const TStringList& list) {
    return std::vector<std::string>(list.begin(), list.end());
  }

  TRef<TResourceManager> Manager = MakeRef<TResourceManager>();
};

TEST_F(HL7ResourceManagerTest, ReadsOneGroupPerRGSHoldingTheResponsesOwnSegments) {
  auto response = Read(Join(Appointment("20240301093000", "DRX", {"S1"}, {"Room1"}),
                            Appointment("20240301113000", "DRX", {"S1"}, {"Room1"})));
  EXPECT_EQ(Manager->Count(), 2);
  EXPECT_EQ(Manager->DateCount(), 1);
  EXPECT_EQ(Items(Manager->GetDateList()), std::vector<std::string>{"20240301"});
  EXPECT_EQ(Items(Manager->GetScheduleList()), std::vector<std::string>{"DRX"});
  EXPECT_EQ(Items(Manager->GetSessionList()), std::vector<std::string>{"S1"});
  EXPECT_EQ(Items(Manager->GetLocationList()), std::vector<std::string>{"Room1"});
  EXPECT_EQ(Manager->DisplayStrategy(), TDisplayStrategy::dsSimple);

  TRef<IResourceGroup> group = Manager->GetResources(1);
  EXPECT_EQ(group->IndexString(), "G1");
  EXPECT_EQ(group->AIS_Count(), 1);
  EXPECT_EQ(group->AIG_Count(), 1);
  EXPECT_EQ(group->AIL_Count(), 1);
  EXPECT_EQ(group->AIP_Count(), 1);
  // Not copies: a change through the group changes the response.
  group->GetAIL(0)->SetDuration("45");
  // Duration is AIL-9: after the group code in AIL-5 come four separators and then 45. The closing
  // \r pins it as the last field of the segment.
  EXPECT_NE(response->Text().find("AIL|1|A|Room1||CORE^^10.5.3||||45\r"), std::string::npos);

  // The cursor of IRGSResources walks the same groups.
  Manager->SetRGS_Index(1);
  EXPECT_EQ(Manager->RGS_Count(), 2);
  EXPECT_EQ(Manager->AIL_Count(), 1);
  EXPECT_EQ(Manager->GetAIL()->GetDuration(), "45");
  EXPECT_EQ(Manager->GetRGS()->GetResource_Group_ID()->GetIdentifier(), "G1");
}

TEST_F(HL7ResourceManagerTest, DisplayStrategyAddsAFlagPerListWithMoreThanOneEntry) {
  struct Case {
    const char* Name;
    std::vector<std::string> Lines;
    TDisplayStrategy Expected;
  };
  const Case cases[] = {
      {"one of each", Appointment("20240301", "DRX", {"S1"}, {"Room1"}), TDisplayStrategy::dsSimple},
      {"two schedules",
       Join(Appointment("20240301", "DRX", {"S1"}, {"Room1"}),
            Appointment("20240301", "DRY", {"S1"}, {"Room1"})),
       TDisplayStrategy::dsMultiDoctor},
      {"two sessions", Appointment("20240301", "DRX", {"S1", "S2"}, {}),
       TDisplayStrategy::dsMultiSession},
      {"two locations", Appointment("20240301", "DRX", {}, {"Room1", "Room2"}),
       TDisplayStrategy::dsMultiLocation},
      {"two dates",
       Join(Appointment("20240301", "DRX", {}, {}), Appointment("20240302", "DRX", {}, {})),
       TDisplayStrategy::dsMultiDate},
      {"sessions and locations", Appointment("20240301", "DRX", {"S1", "S2"}, {"Room1", "Room2"}),
       TDisplayStrategy::dsMultiSessionLocation},
      {"all four",
       Join(Appointment("20240301", "DRX", {"S1", "S2"}, {"Room1", "Room2"}),
            Appointment("20240302", "DRY", {}, {})),
       TDisplayStrategy::dsMultiAll},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // The manager is the same in all rounds, so a read has to drop the former lists. If the two
    // schedules of the second case survived, the third would be reported as several doctors and
    // several sessions together.
    Read(c.Lines);
    EXPECT_EQ(Manager->DisplayStrategy(), c.Expected);
    // Pins the numbers behind the enum: schedules 1, sessions 2, locations 4, dates 8. Two
    // sessions with two locations give 2 + 4 = 6, and all four lists give 15. Renumbering the enum
    // breaks this sum even where the names still match.
    EXPECT_EQ(static_cast<int>(Manager->DisplayStrategy()),
              (Manager->ScheduleCount() > 1 ? 1 : 0) + (Manager->SessionCount() > 1 ? 2 : 0) +
                  (Manager->LocationCount() > 1 ? 4 : 0) + (Manager->DateCount() > 1 ? 8 : 0));
  }
}

TEST_F(HL7ResourceManagerTest, DatesAreTheFirstEightCharactersOfTheFirstTimingStart) {
  // The repeats of SCH-11 are split by ~; the second, 20240401, is ignored and 202403010930 is cut
  // to 20240301. The message has no RGS, so dates do not depend on resource groups.
  Read({"SCH|P|F|||DRX||||||^^^202403010930~^^^20240401"});
  EXPECT_EQ(Items(Manager->GetDateList()), std::vector<std::string>{"20240301"});
  // An appointment without timing adds the empty date.
  Read({"SCH|P|F|||DRX"});
  EXPECT_EQ(Items(Manager->GetDateList()), std::vector<std::string>{""});
}

TEST_F(HL7ResourceManagerTest, EveryRGSIsAGroupButOnlyTheFirstFeedsTheLists) {
  // The group names differ just in case, G1 and g1, and still give two groups. S2 and Room9 sit
  // under the second RGS: they must be reachable through GetResources(1) yet missing from the
  // session and location lists.
  Read({"SCH|P|F|||DRX||||||^^^20240301", "RGS|1|A|G1", "AIG|1|A|S1^^QD_Session",
        "AIP|1|A|DRX^Doctor||CORE^^10.5.3", "RGS|2|A|g1", "AIG|1|A|S2^^QD_Session",
        "AIL|1|A|Room9||CORE^^10.5.3"});
  ASSERT_EQ(Manager->Count(), 2);
  EXPECT_EQ(Manager->GetResourceGroup("G1").get(), Manager->GetResources(0).get());
  EXPECT_EQ(Manager->GetResourceGroup("nothing").get(), nullptr);
  EXPECT_EQ(Manager->GetResources(1)->AIG_Count(), 1);
  EXPECT_EQ(Manager->GetResources(1)->GetAIG(0)->GetResource_ID()->GetIdentifier(), "S2");
  EXPECT_EQ(Items(Manager->GetSessionList()), std::vector<std::string>{"S1"});
  EXPECT_EQ(Manager->LocationCount(), 0);
}

TEST_F(HL7ResourceManagerTest, SessionsAndCoreLocationsAreCollectedAsTheRulesSay) {
  // S1 and s1 are one session; only the exact core code counts; the AIL that stands for the
  // schedule is left out.
  TestSchedules() = {{"ROOMS", "AIL|1|A|Theatre||CORE^^10.5.3"}};
  // Session IDs are compared without regard to case, but the type QD_Session is not: S3 drops out
  // for its QD_SESSION. Room2 fails on the lower-case core, Room3 on 10.5.4, and Theatre is the
  // schedule itself, which leaves S1 and Room1.
  Read({"SCH|P|F|||ROOMS||||||^^^20240301", "RGS|1|A|G1", "AIG|1|A|S1^^QD_Session",
        "AIG|2|A|s1^^QD_Session", "AIG|3|A|S3^^QD_SESSION", "AIL|1|A|Room1||CORE^^10.5.3",
        "AIL|2|A|Room2||core^^10.5.3", "AIL|3|A|Room3||CORE^^10.5.4",
        "AIL|4|A|Theatre||CORE^^10.5.3"});
  EXPECT_EQ(Manager->SessionCount(), 1);
  EXPECT_EQ(Items(Manager->GetLocationList()), std::vector<std::string>{"Room1"});
  EXPECT_EQ(Items(Manager->GetScheduleList()), std::vector<std::string>{"ROOMS"});
}

TEST_F(HL7ResourceManagerTest, UnknownSchedulesGiveDatesAndGroupsOnly) {
  // NOBODY is not in the schedule table. The date and the group of the appointment are kept, but
  // S1 and Room1 stay out of the lists, because those are collected for a schedule that was found.
  Read(Appointment("20240301", "NOBODY", {"S1"}, {"Room1"}));
  EXPECT_EQ(Manager->DateCount(), 1);
  EXPECT_EQ(Manager->Count(), 1);
  EXPECT_EQ(Manager->ScheduleCount(), 0);
  EXPECT_EQ(Manager->SessionCount(), 0);
  EXPECT_EQ(Manager->LocationCount(), 0);

  // With no schedules installed at all, every schedule is unknown.
  UninstallSchedules();
  Read(Appointment("20240301", "DRX", {"S1"}, {"Room1"}));
  EXPECT_EQ(Manager->Count(), 1);
  EXPECT_EQ(Manager->ScheduleCount(), 0);
}

TEST_F(HL7ResourceManagerTest, SingleScheduleLooksTheScheduleUpOncePerRead) {
  const auto lines = Join(Appointment("20240301", "DRX", {}, {}),
                          Appointment("20240301", "DRY", {}, {}));
  // With the flag set, the schedule found for the first appointment serves the whole read, so DRY
  // does not appear. The flag belongs to the single call: the second read without it finds both.
  Read(lines, true);
  EXPECT_EQ(Items(Manager->GetScheduleList()), std::vector<std::string>{"DRX"});
  Read(lines, false);
  EXPECT_EQ(Items(Manager->GetScheduleList()), (std::vector<std::string>{"DRX", "DRY"}));
}

TEST_F(HL7ResourceManagerTest, ClearKeepsTheChangeFlagAndGroupsOutliveTheirManager) {
  auto response = Read(Appointment("20240301", "DRX", {"S1"}, {"Room1"}));
  TRef<IResourceGroup> kept = Manager->GetResources(0);
  Manager->SetResourcesHaveBeenChanged(true);
  // Index 3 lies past the single group, and setting it raises nothing; the range is checked when a
  // group is fetched. Clear has to bring it back to 0, or the cursor would point past the groups
  // of the next read.
  Manager->SetRGS_Index(3);
  Manager->Clear();
  EXPECT_TRUE(Manager->GetResourcesHaveBeenChanged());
  EXPECT_EQ(Manager->Count(), 0);
  EXPECT_EQ(Manager->GetRGS_Index(), 0);
  EXPECT_EQ(Manager->DateCount(), 0);
  // A group kept across a clear (or a new read) is still whole.
  Read(Appointment("20240302", "DRY", {}, {}));
  EXPECT_EQ(kept->AIG_Count(), 1);
  EXPECT_EQ(kept->GetAIL(0)->GetLocation_Resource_ID()->GetPointOfCare(), "Room1");
  Manager = nullptr;
  EXPECT_EQ(kept->AIP_Count(), 1);
}

TEST_F(HL7ResourceManagerTest, GroupsAddEachResourceOnce) {
  // The header is segment 0, so the indexes used below are 1 and 2 for the two AIS, 3 for AIP, 4
  // for AIG, 5 for AIL and 6 for NTE, the one that is no resource.
  auto message = MessageWithSegments(
      "AIS|1|A|CONS^Consult^L\rAIS|2|B|CONS^Consult^L\rAIP|1||DRX||G1\rAIG|1||R1||G1\r"
      "AIL|1||Room1||G1\rNTE|1");
  auto seg = [&](std::int32_t index) {
    return LibrarySegment<IInterface>(message, message->GetSegmentName(index), index);
  };
  auto group = MakeRef<TResourceGroup>();
  EXPECT_EQ(group->AddAIS(Supports<IAIS>(seg(1))), 0);
  // The second AIS has another set ID and action code but the same service, so it counts as
  // present: the call returns index 0 of the first and adds nothing.
  EXPECT_EQ(group->AddAIS(Supports<IAIS>(seg(2))), 0);
  EXPECT_EQ(group->AIS_Count(), 1);
  // AddAIX picks the list from the kind of segment and returns the index within that list, hence 0
  // for three different segments. The repeated AIP returns 0 as well, because it is found.
  EXPECT_EQ(group->AddAIX(seg(3)), 0);
  EXPECT_EQ(group->AddAIX(seg(4)), 0);
  EXPECT_EQ(group->AddAIX(seg(5)), 0);
  EXPECT_EQ(group->AddAIX(seg(3)), 0);
  EXPECT_TRUE(group->AIX_Exists(seg(2)));
  EXPECT_EQ(group->AIP_Count() + group->AIG_Count() + group->AIL_Count(), 3);
  // A null resource is never found, so it adds a new empty one.
  EXPECT_EQ(group->AddAIS(nullptr), 1);
  EXPECT_EQ(SegmentAsText(TRef<IInterface>(group->GetAIS(1))), "AIS|");
  // AddNew skips the test.
  group->AddNewAIP()->GetPersonnel_Resource_ID()->SetIDNumber("DRX");
  EXPECT_EQ(group->AIP_Count(), 2);

  ExpectRaisesPrefix<EAssertionFailed>([&] { group->AddAIX(seg(6)); }, "Not a resource");
  ExpectRaisesPrefix<EAssertionFailed>([&] { group->AIX_Exists(seg(6)); }, "Not a resource");
  // AddAIX cannot tell the kind of a null reference and refuses it, while AddAIS(nullptr) above
  // knows its list and adds an empty AIS.
  ExpectRaisesPrefix<EAssertionFailed>([&] { group->AddAIX(nullptr); }, "Not a resource");
  ExpectRaisesPrefix<EAssertionFailed>([&] { group->AddResourceGroup(nullptr); },
                                       "Assertion failure");
  ExpectRaises<EListError>([&] { group->GetAIL(4); }, "List index out of bounds (4)");
  ExpectRaises<EListError>([&] { Manager->GetResources(0); }, "List index out of bounds (0)");
  ExpectRaises<EListError>([&] { Manager->DeleteResourceGroup(2); },
                           "List index out of bounds (2)");
  // Without a group the cursor methods raise, they do not answer 0; a caller has to check Count()
  // before asking about the current group.
  ExpectRaises<EListError>([&] { Manager->AIS_Count(); }, "List index out of bounds (0)");
}

TEST_F(HL7ResourceManagerTest, AddResourceGroupMergesAndAssignSharesTheRGS) {
  // CONS appears in both groups and XRAY just in the second, so merging G2 into G1 gives 2
  // services and not 3, plus Room1. The merged group keeps its own name.
  Read({"SCH|P|F|||DRX", "RGS|1|A|G1", "AIS|1|A|CONS", "AIP|1|A|DRX||G", "RGS|2|A|G2",
        "AIS|1|A|CONS", "AIS|2|A|XRAY", "AIL|1|A|Room1"});
  TRef<IResourceGroup> first = Manager->GetResources(0);
  TRef<IResourceGroup> second = Manager->GetResources(1);
  first->AddResourceGroup(second);
  EXPECT_EQ(first->AIS_Count(), 2);
  EXPECT_EQ(first->AIL_Count(), 1);
  EXPECT_EQ(first->IndexString(), "G1");

  // The new group is already in the manager when it is returned, which makes the count 3. Clearing
  // the group empties it but does not take it out; that needs DeleteResourceGroup with its index,
  // 2.
  TRef<IResourceGroup> copy = Manager->AddNewResourceGroup();
  EXPECT_EQ(copy->IndexString(), "");
  copy->Assign(second);
  EXPECT_EQ(copy->GetRGS().get(), second->GetRGS().get());
  EXPECT_EQ(copy->AIS_Count(), 2);
  copy->ClearAIP();
  copy->Clear();
  EXPECT_EQ(copy->AIS_Count() + copy->AIL_Count(), 0);
  EXPECT_EQ(SegmentAsText(TRef<IInterface>(copy->GetRGS())), "RGS|");
  EXPECT_EQ(Manager->Count(), 3);
  Manager->DeleteResourceGroup(2);
  EXPECT_EQ(Manager->Count(), 2);
}

TEST_F(HL7ResourceManagerTest, MainResourceIsTheFirstOfTheSchedulesKind) {
  // All four segments have the identifier DRX, so the ID alone cannot choose. The table has this
  // schedule as an AIP, which rules out the AIS and the AIL, and of the two AIPs the one added
  // first wins.
  auto message = MessageWithSegments(
      "AIS|1||DRX\rAIL|1||DRX\rAIP|1||DRX^First||CORE^^10.5.3\rAIP|2||DRX^Second||CORE^^10.5.3");
  auto group = MakeRef<TResourceGroup>();
  for (std::int32_t index = 1; index <= 4; ++index)
    group->AddAIX(LibrarySegment<IInterface>(message, message->GetSegmentName(index), index));
  // The two AIPs are one person by ID only for the schedule; the list keeps both (other names).
  ASSERT_EQ(group->AIP_Count(), 2);
  TRef<IAppointmentSchedule> schedule =
      MakeRef<TTestAppointmentSchedules>()->ScheduleByIdentifier("DRX");
  TRef<IAIX> aix;
  EXPECT_TRUE(group->FindMainResourceForSchedule(schedule, aix));
  EXPECT_EQ(Supports<IAIP>(aix)->GetPersonnel_Resource_ID()->GetFamilyName(), "First");

  auto onlyOthers = MakeRef<TResourceGroup>();
  onlyOthers->AddAIX(LibrarySegment<IInterface>(message, "AIS", 1));
  onlyOthers->AddAIX(LibrarySegment<IInterface>(message, "AIL", 2));
  // aix still holds the AIP found above, so this also checks that a failed search resets the out
  // parameter to null; a caller must not expect its old value to survive.
  EXPECT_FALSE(onlyOthers->FindMainResourceForSchedule(schedule, aix));
  EXPECT_FALSE(aix);
}

TEST_F(HL7ResourceManagerTest, AddResourcesWritesRGSThenPersonsServicesLocationsAndGroups) {
  auto message = MessageWithSegments("RGS|1|A|G1\rAIS|1|A|CONS\rAIP|1|A|DRX^Doctor\rAIG|1|A|R1");
  auto group = MakeRef<TResourceGroup>(LibrarySegment<IRGS>(message, "RGS", 1));
  // The AIS is added before the AIP, yet the AIP is written first: the order of the output comes
  // from the kind of resource, not from the order of adding.
  group->AddAIX(LibrarySegment<IInterface>(message, "AIS", 2));
  group->AddAIX(LibrarySegment<IInterface>(message, "AIP", 3));
  THL7ComboBase target;
  group->AddResources(target.HL7Decoder(), true);
  EXPECT_EQ(target.HL7Message().HL7MessageString(),
            "RGS|1|A|G1\rAIP|1|A|DRX^Doctor\rAIS|1|A|CONS\r");
  group->AddAIX(LibrarySegment<IInterface>(message, "AIG", 4));
  THL7ComboBase withoutRGS;
  group->AddResources(withoutRGS.HL7Decoder(), false);
  EXPECT_EQ(withoutRGS.HL7Message().HL7MessageString(),
            "AIP|1|A|DRX^Doctor\rAIS|1|A|CONS\rAIG|1|A|R1\r");
}

TEST_F(HL7ResourceManagerTest, ReformatResourcesRegroupsIntoCoreAndOther) {
  // The group code in field 5 decides, not the RGS above it: R1, DRX and Room1 carry the core
  // code, R2 carries G7. The services CONS and XRAY have no code and go to CORE from both groups,
  // which makes 2 there.
  Read({"SCH|P|F|||DRX", "RGS|1|A|G1", "AIS|1|A|CONS", "AIG|1|A|R1||CORE^^10.5.3",
        "AIG|2|A|R2||G7", "AIP|1|A|DRX||CORE^^10.5.3", "RGS|2|A|G2", "AIS|1|A|XRAY",
        "AIL|1|A|Room1||CORE^^10.5.3"});
  auto regrouped = MakeRef<TResourceManager>();
  regrouped->ReformatResources(*Manager);
  ASSERT_EQ(regrouped->Count(), 2);
  TRef<IResourceGroup> core = regrouped->GetResourceGroup("CORE");
  TRef<IResourceGroup> other = regrouped->GetResourceGroup("OTHER");
  ASSERT_TRUE(core && other);
  EXPECT_EQ(core->AIS_Count(), 2);
  EXPECT_EQ(core->AIG_Count(), 1);
  EXPECT_EQ(core->AIL_Count(), 1);
  EXPECT_EQ(core->AIP_Count(), 1);
  EXPECT_EQ(other->AIG_Count(), 1);
  EXPECT_EQ(other->GetAIG(0)->GetResource_ID()->GetIdentifier(), "R2");

  // Only AILs outside the core group still make an OTHER group; nothing outside drops it.
  Read({"SCH|P|F|||DRX", "RGS|1|A|G1", "AIS|1|A|CONS", "AIL|1|A|Room2||G7"});
  auto withOther = MakeRef<TResourceManager>();
  withOther->ReformatResources(*Manager);
  EXPECT_EQ(withOther->Count(), 2);
  EXPECT_EQ(withOther->GetResourceGroup("OTHER")->AIL_Count(), 1);
  Read({"SCH|P|F|||DRX", "RGS|1|A|G1", "AIS|1|A|CONS"});
  auto coreOnly = MakeRef<TResourceManager>();
  coreOnly->ReformatResources(*Manager);
  EXPECT_EQ(coreOnly->Count(), 1);
  EXPECT_EQ(coreOnly->GetResources(0)->AIS_Count(), 1);
  EXPECT_FALSE(coreOnly->GetResourceGroup("OTHER"));
}

}  // namespace
}  // namespace halyard
