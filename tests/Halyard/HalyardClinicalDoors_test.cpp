#include "Halyard/HalyardClinicalDoors.h"

#include <gtest/gtest.h>

#include <string>

namespace halyard {
namespace {

TEST(HalyardClinicalDoors, EachDoorSaysWhatItStillNeeds) {
  struct TCase {
    const char* Door;
    bool Server;
    bool Patient;
    std::string Refusal;
  };
  const TCase cases[] = {
      {kReportDetailsDoorName, true, false, ""},
      {kReportDetailsDoorName, false, true, kDoorNeedsServer},
      {kHealthRecordDoorName, true, true, ""},
      {kHealthRecordDoorName, true, false, kDoorNeedsPatient},
      // Without a server neither the patient's history nor the report's look-ups can be had.
      {kHealthRecordDoorName, false, false, kDoorNeedsServer},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Door) + (c.Server ? " server" : "") + (c.Patient ? " patient" : ""));
    TClinicalDoorState state;
    state.ServerConfigured = c.Server;
    state.PatientEntered = c.Patient;
    EXPECT_EQ(ClinicalDoorRefusal(c.Door, state), c.Refusal);
  }
}

}  // namespace
}  // namespace halyard
