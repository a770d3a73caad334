// One clinical-history message written by the four history writers in the order the EHR edit form
// uses (root, past illness, procedures, pregnancy, social history, vitals, alerts, one running Set
// ID), read back as a result and rendered: every section the writers laid out is found by the
// record's renderer with its values.
#include <gtest/gtest.h>

#include <string>

#include "HistoryOBXRows.h"
#include "XML/RegisterXML.h"
#include "XML/XMLLite.h"
#include "core/DateUtils.h"
#include "history/model/AlertsImpl.h"
#include "history/model/ObstetricsImpl.h"
#include "history/model/SocialHistoryImpl.h"
#include "history/model/VitalsHistoryImpl.h"
#include "history/model/ebPastHistory.h"
#include "history/writers/AlertsManagerImpl.h"
#include "history/writers/PastHistoryManagerImpl.h"
#include "history/writers/PregnancyHistoryManagerImpl.h"
#include "history/writers/VitalsHistoryManagerImpl.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/structures/HL7MessageAnalysisORXAccess.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/util/HL7UtilMessages.h"
#include "hl7client/handlers/DORXHandler.h"
#include "html/RegisterHTML.h"
#include "html/style/UHTMLDisplayParams.h"
#include "html/vmr/UHL7V2VMRRenderer.h"
#include "support/ScopedEnv.h"

namespace halyard {
namespace {

using history_test::HistoryCE;

// Each test composes one ORU in the model the base fixture owns, then calls RenderedRecord to turn
// it into ER7 text, parse that text with a handler and render the parsed observations. The checks
// therefore run on what survives the round trip through text, not on the objects handed to the
// writers.
class HistoryRecordRendering : public history_test::HistoryWriterTest {
 protected:
  // The base SetUp must run first because it creates the model that Model() dereferences. The new
  // ORU has to be set up before a test body adds its first OBX.
  void SetUp() override {
    HistoryWriterTest::SetUp();
    RegisterXML();
    RegisterHTML();
    Model().ORUSetupNewMessage();
  }

  // The composed message read back as a result and rendered from its first OBX.
  std::string RenderedRecord() {
    THL7ComboBase combo;
    // The fix-ups give the message its type; the Set IDs they number are the writers' own.
    Model().ORUCreateMessage(combo, false, true, false);
    // The handler gets only the text of the message, so nothing held in the model can reach the
    // renderer by another way.
    TRef<IORXAccess> access = MakeRef<TdmORXHandler>();
    access->ProcessMessage(combo.AsString());
    TRef<IOBXSequence> list = Supports<IOBXSequence>(access->ORX(0, 0, 0));
    // With no observation list the fixed text comes back instead of HTML. The searches in the test
    // then fail and print it, which tells a parsing failure from a section that was not rendered.
    if (!list) return "(no observations)";
    TXMLNode parent("tbody");
    std::int32_t index = 0;
    TRef<IRenderArchetypeData> renderer = MakeRef<THL7V2VMRRenderer>();
    renderer->RenderHTML(&parent, list, MakeRef<THtmlDisplayParams>(), index);
    // The renderer moves index on by reference as it consumes observations, so equality with the
    // count shows that it stopped at the end of the list and not at an OBX it could not place.
    // EXPECT is used because a fatal ASSERT cannot stand in a function that returns a value.
    EXPECT_EQ(index, list->GetOBXCount());
    return parent.FindNode("td")->innerHTML();
  }

  // As a member, the zone is set before SetUp and stays until after TearDown, so encoding, writing
  // and rendering of times all happen under the same one.
  TScopedTimeZone Zone{"Australia/Brisbane"};
};

TEST_F(HistoryRecordRendering, EveryWrittenSectionIsRenderedWithItsValues) {
  const TDateTime measured = EncodeDateTime(2024, 3, 5, 14, 30, 0, 0);
  // The writers take this counter by reference and leave it at the next free number. The root
  // takes 1, so the illnesses start at 2, and the order of the calls below is the order of the OBX
  // in the message.
  std::int32_t setID = 1;
  history_test::WriteVMRRootOBX(Model(), setID);

  TRef<ICENSnomedContextList> illnesses = MakeRef<TCENSnomedContextList>();
  TRef<ISnomedContextObject> asthma = MakeRef<TCENSnomedContextObject>();
  // The dates are HL7 text and may differ in precision: a year alone here, a full day for the
  // procedure further down.
  asthma->ReadFromValues(HistoryCE("195967001", "Asthma"), "2001", true, nullptr, nullptr, nullptr,
                         "Seasonal");
  illnesses->Add(asthma);
  TPastHistoryManager::SavePastIllnessToHL7Model(Model(), setID, illnesses);

  TRef<ICENSnomedContextList> procedures = MakeRef<TCENSnomedContextList>();
  TRef<ISnomedContextObject> appendicectomy = MakeRef<TCENSnomedContextObject>();
  appendicectomy->ReadFromValues(HistoryCE("80146002", "Appendicectomy"), "19950612", true, nullptr,
                                 nullptr, nullptr, "Laparoscopic");
  procedures->Add(appendicectomy);
  TPastHistoryManager::SavePastProceduresToHL7Model(Model(), setID, procedures);

  TRef<IObstetricHistory> pregnancies = MakeRef<TObstetricHistory>();
  pregnancies->SetGravida(3);
  pregnancies->SetParity(2);
  TPregnancyHistoryManager::SaveObstetricHistoryToHL7Model(Model(), setID, pregnancies);

  TRef<ISocialHistory> social = MakeRef<TSocialHistory>();
  social->SetSocialSituation("Lives with partner");
  social->GetSmokingHistory()->SetSmokerType(HistoryCE("8517006", "Ex-smoker"));
  TRef<IExerciseHistory> exercise = social->GetExerciseHistory();
  // The yes/no answer is a coded element too. SetSNOMEDBooleanCE has to work on it before the
  // exercise history receives it.
  TRef<IHL7CE> exercising = HistoryCE("", "");
  SetSNOMEDBooleanCE(exercising, true);
  exercise->SetCurrentExercise(exercising);
  exercise->SetExerciseType(HistoryCE("129060000", "Walking"));
  exercise->SetTimeSpentExercising("30");
  exercise->SetTimeSpentExercisingUnits(HistoryCE("min", "", "ISO+"));
  TPastHistoryManager::SaveSocialHistoryToHL7Model(Model(), setID, social);

  TRef<IVitalsList> vitals = MakeRef<TVitalsList>();
  // No position is set on this reading, yet the expected text is "120/80 (Sitting)", so a change
  // to the position used when none is given shows up here.
  TRef<TBloodPressure> pressure = MakeRef<TBloodPressure>();
  pressure->SetSystolic(120);
  pressure->SetDiastolic(80);
  pressure->SetMeasurementDate(measured);
  vitals->Add(pressure);
  TRef<TPulseRate> pulse = MakeRef<TPulseRate>();
  pulse->SetMeasurement(72);
  pulse->SetMeasurementDate(measured);
  vitals->Add(pulse);
  TRef<TBaselineVitals> group = MakeRef<TBaselineVitals>();
  // The references point at the group's own height and weight, so setting a date through them
  // dates the parts that are saved with the group.
  for (const TRef<IDoubleMeasurement>& part :
       {TRef<IDoubleMeasurement>(group->GetHeight()), TRef<IDoubleMeasurement>(group->GetWeight())})
    part->SetMeasurementDate(measured);
  // The height is expected as "172cm": the fraction is cut off, as rounding would give 173. The
  // weight keeps its decimal and appears as "70.5kg".
  group->GetHeight()->SetMeasurement(172.9);
  group->GetWeight()->SetMeasurement(70.5);
  // The index is given, not calculated by the test, and agrees with the other two values: 70.5 /
  // (1.729 * 1.729) is about 23.58.
  group->GetBMI()->SetBodyMassIndex(23.58);
  group->GetBMI()->SetMeasurementDate(measured);
  vitals->Add(group);
  TRef<TTemperature> temperature = MakeRef<TTemperature>();
  temperature->SetMeasurement(37.2);
  temperature->SetMeasurementDate(measured);
  vitals->Add(temperature);
  TVitalsHistoryManager::SaveVitalsToHL7Model(Model(), setID, vitals);

  TRef<IAlerts> alerts = MakeRef<TAlerts>();
  TRef<IAlert> alert = MakeRef<TAlert>();
  alert->SetAlertType(HistoryCE("420134006", "Propensity to adverse reactions"));
  alert->SetSpecificAlert(HistoryCE("91936005", "Penicillin allergy"));
  alert->SetActive(true);
  alert->SetRecordedDate(measured);
  alerts->Add(alert);
  TAlertsManager::SaveAlertsToHL7Model(Model(), setID, alerts);

  // One running Set ID without gaps over the whole record.
  ASSERT_EQ(Model().OBX_Count(), setID - 1);
  // The count alone would miss a number used twice or out of order, so each OBX is compared with
  // its place: index 0 must carry "1".
  for (std::int32_t index = 0; index < Model().OBX_Count(); ++index)
    EXPECT_EQ(Model().OBX(index)->GetSet_ID(), std::to_string(index + 1));

  const std::string html = RenderedRecord();
  // These are plain substring searches, so neither the order of the sections nor the markup around
  // a value is checked. A text split by a tag would not be found.
  for (const char* shown : {"History of Past Illness",
                            "Asthma",
                            "Seasonal",
                            "Procedures",
                            "Appendicectomy",
                            "Laparoscopic",
                            "Pregnancy History",
                            "Social History",
                            "Lives with partner",
                            "Smoking History",
                            "Ex-smoker",
                            "Exercise History",
                            "Walking",
                            "Vitals",
                            "120/80 (Sitting)",
                            "05-Mar-24 2:30:00 pm",
                            "Pulse rate",
                            "72bpm",
                            "Temperature",
                            "37.2DegC",
                            "Height: 172cm",
                            "Weight: 70.5kg",
                            "BMI: 23.58",
                            "Alerts",
                            "Penicillin allergy"}) {
    SCOPED_TRACE(shown);
    // A missing text does not stop the loop, so one run names each one that is absent, with the
    // whole HTML beside it.
    EXPECT_NE(html.find(shown), std::string::npos) << html;
  }
}

}  // namespace
}  // namespace halyard
