// The schedule catalogue against the fake messaging server: the master-file query it sends, the
// schedules it keeps from the reply and the key look-up of a schedule.
#include "hl7client/handlers/AppointmentController.h"

#include <gtest/gtest.h>

#include "core/ebRegistrar.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7client/HL7LoopbackFixture.h"
#include "support/TestHelpers.h"
#include "util/UtilExceptions.h"
#include "util/ebCommon.h"

namespace halyard {
namespace {

// Each SCH segment is followed by the resource segment that gives the schedule its type: AIP, AIS
// or AIL. The identifiers drx and DRX differ in case alone, to test what happens when two
// schedules share an upper-case key.
constexpr const char* kSchedulesReply =
    "MSH|^~\\&|SRV|FAC||C|20240601||MFR^M05|R1|P|2.3.1\rMSA|AA\r"
    "SCH|||||drx^Dr X book^L\rAIP|1|A|DRX^Doctor||CORE\r"
    "SCH|||||DRX^Dr X again^L\rAIS|1|A|CONS^Consult^L\r"
    "SCH|||||ROOM1^Room one^L\rAIL|1|A|^^^Room1||CORE\r";

// Declares a single integer column named KEY and appends the given rows. An empty argument gives a
// well-formed reply that found nothing.
std::string KeyReply(const std::string& rows) {
  return "MSH|^~\\&|SRV|FAC||C|20240601||TBR^R08|R2|P|2.3.1\rMSA|AA\rRDF|1|KEY^ftInteger\r" + rows;
}

class AppointmentControllerTest : public THL7LoopbackTest {
 protected:
  // Both replies are scripted before a test sends anything. A test that scripts the same type
  // again changes the answer to its later requests.
  void SetUp() override {
    THL7LoopbackTest::SetUp();
    Script("MFQ", kSchedulesReply);
    Script("VQQ", KeyReply("RDT|17\r"));
  }
  // Counts over the whole test and is not reset between steps, so the expected numbers are running
  // totals.
  std::size_t Requests(const std::string& type) {
    std::size_t count = 0;
    for (const std::string& body : Bodies())
      if (LoopbackFieldOf(body, "MSH", 9) == type) ++count;
    return count;
  }
};

TEST_F(AppointmentControllerTest, SchedulesAreKeptByUpperCaseIdentifierInLoadOrder) {
  TRef<TAppointmentSchedules> schedules = MakeRef<TAppointmentSchedules>();
  schedules->Load(true);
  ASSERT_EQ(Bodies().size(), 1u);
  // The argument of Load travels in the query as True or False, just before the subject SCHEDULES.
  EXPECT_NE(Bodies()[0].find("QRD|||||||||True|SCHEDULES"), std::string::npos) << Bodies()[0];
  EXPECT_EQ(schedules->Count(), 3);
  // Both spellings load; a look-up in any case finds the first.
  TRef<IAppointmentSchedule> first = schedules->ScheduleByIdentifier("Drx");
  ASSERT_TRUE(first);
  EXPECT_EQ(first->GetScheduleID()->GetText(), "Dr X book");
  EXPECT_EQ(first->AIXType(), TAIXType::rAIP);
  EXPECT_EQ(schedules->GetSchedule(1)->AIXType(), TAIXType::rAIS);
  // The look-up goes by the identifier alone: the other parts are empty here, and room1 still
  // finds ROOM1.
  EXPECT_EQ(schedules->GetSchedulebyID(MakeRef<TDefaultCE>("room1", "", "", "", "", ""))
                ->AIXType(),
            TAIXType::rAIL);
  // An unknown identifier gives a null reference, while an index equal to the count, 3, raises.
  EXPECT_FALSE(schedules->ScheduleByIdentifier("NONE"));
  EXPECT_THROW(schedules->GetSchedule(3), EListError);
}

TEST_F(AppointmentControllerTest, AScheduleKnowsItsOwnResource) {
  TRef<TAppointmentSchedules> schedules = MakeRef<TAppointmentSchedules>();
  schedules->Load(false);
  EXPECT_NE(Bodies()[0].find("QRD|||||||||False|SCHEDULES"), std::string::npos);
  TRef<IAppointmentSchedule> schedule = schedules->GetSchedule(0);
  TRef<IAIX> own = schedule->GetResource();
  // Builds a separate segment from its text: the first three letters choose the kind of segment,
  // then the whole line fills it. Both casts refer to that one object.
  auto copy = [](const std::string& line) {
    TRef<IInterface> segment = THL7ComboBase::SegmentHolder(line.substr(0, 3));
    Supports<IHL7Segment>(segment)->SetSegmentString(line);
    return Supports<IAIX>(segment);
  };
  EXPECT_TRUE(schedule->SameResource(own));
  // A different object with the same content counts as the same resource, so the comparison is by
  // value. With DRY in place of DRX it no longer matches.
  EXPECT_TRUE(schedule->SameResource(copy("AIP|1|A|DRX^Doctor||CORE")));
  EXPECT_FALSE(schedule->SameResource(copy("AIP|1|A|DRY^Doctor||CORE")));
}

TEST_F(AppointmentControllerTest, TheKeyIsAskedOncePerScheduleID) {
  TRef<TAppointmentSchedules> schedules = MakeRef<TAppointmentSchedules>();
  schedules->Load(true);
  // The raw pointer holds no reference of its own; the schedule lives on because the catalogue
  // keeps it, so the catalogue must not be reloaded while the pointer is in use.
  auto* schedule = dynamic_cast<TAppointmentSchedule*>(schedules->GetSchedule(0).get());
  ASSERT_NE(schedule, nullptr);
  EXPECT_EQ(schedule->GetDBKey(), 17);
  // Answered from the key kept by the first call, which is why one VQQ request is counted below.
  EXPECT_EQ(schedule->GetDBKey(), 17);
  EXPECT_EQ(Requests("VQQ"), 1u);
  // A new identifier drops the kept key, so the next call has to ask again.
  schedule->SetScheduleID(MakeRef<TDefaultCE>("DRQ", "Dr Q", "L", "", "", ""));
  Script("VQQ", KeyReply(""));
  ExpectRaises<EHL7ResponseException>([&] { schedule->GetDBKey(); },
                                      "Could not find Schedule Key for \"DRQ\"");
  // Two rows are as unusable as none: the key must be unique, and both cases raise the same
  // message.
  Script("VQQ", KeyReply("RDT|5\rRDT|6\r"));
  ExpectRaises<EHL7ResponseException>([&] { schedule->GetDBKey(); },
                                      "Could not find Schedule Key for \"DRQ\"");
  // One request for the first identifier and one for each failure: a failed look-up keeps nothing,
  // so the second attempt asked the server again.
  EXPECT_EQ(Requests("VQQ"), 3u);
}

TEST_F(AppointmentControllerTest, ASchedulesHolderReadsItThroughEveryLaterLoad) {
  TRef<TAppointmentSchedules> schedules = MakeRef<TAppointmentSchedules>();
  schedules->Load(true);
  // Holds the third schedule, ROOM1, on its own reference while the catalogue is replaced around
  // it.
  TRef<IAppointmentSchedule> old = schedules->GetSchedule(2);
  Script("MFQ", "MSH|^~\\&|SRV|FAC||C|20240601||MFR^M05|R3|P|2.3.1\rMSA|AA\r"
                "SCH|||||NEW^New book^L\rAIP|1|A|DRN^Doctor\r");
  // A load replaces the contents and does not add to them, so the count falls from 3 to 1.
  schedules->Load(true);
  EXPECT_EQ(schedules->Count(), 1);
  EXPECT_EQ(schedules->GetSchedule(0)->GetScheduleID()->GetIdentifier(), "NEW");
  EXPECT_EQ(old->GetScheduleID()->GetIdentifier(), "ROOM1");
  // Two loads later, and after a load whose reply cannot be read, it is still the same schedule.
  schedules->Load(true);
  Script("MFQ", "MSH|^~\\&|SRV|FAC||C|20240601||MFR^M05|R4|P|2.3.1\rMSA|AA\r"
                "SCH|||||LAST^Last^L\r");
  // The last reply has an SCH segment with no resource segment after it, and the load raises. The
  // catalogue is then empty: neither the new schedule nor the earlier NEW is kept.
  EXPECT_THROW(schedules->Load(true), Exception);
  EXPECT_EQ(schedules->Count(), 0);
  EXPECT_FALSE(schedules->ScheduleByIdentifier("NEW"));
  EXPECT_EQ(old->GetScheduleID()->GetIdentifier(), "ROOM1");
  EXPECT_EQ(old->AIXType(), TAIXType::rAIL);
}

TEST_F(AppointmentControllerTest, TheInstalledCatalogueIsFetchedOnceAtFirstUse) {
  RegisterAppointmentSchedules();
  TRef<IAppointmentSchedules> installed = Supports<IAppointmentSchedules>(
      ::halyard::Registrar().CreateObject(kAppointmentSchedulesInterface, "ANY", true));
  ASSERT_TRUE(installed);
  EXPECT_EQ(installed->Count(), 3);
  // The registrar and the global accessor hand out one shared catalogue, so the two uses cost a
  // single query.
  EXPECT_EQ(AppointmentSchedules().get(), installed.get());
  EXPECT_EQ(Requests("MFQ"), 1u);
  UnregisterAppointmentSchedules();
  // Released: the next use asks the server again.
  EXPECT_EQ(AppointmentSchedules()->Count(), 3);
  // The local reference still holds the first catalogue, so the second query shows that a new one
  // was made.
  EXPECT_EQ(Requests("MFQ"), 2u);
  // Drops the catalogue made by the last use, so it does not stay behind for another test.
  ReleaseAppointmentSchedules();
}

}  // namespace
}  // namespace halyard
