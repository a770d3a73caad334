// The vitals writer: the OBX of the Vitals section read back from the editing model as rows of
// (Set ID, sub-ID, type, OBX-3, OBX-5, OBX-6, OBX-14), with the running Set ID.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "history/HistoryOBXRows.h"
#include "core/DateUtils.h"
#include "history/model/VitalsHistoryImpl.h"
#include "history/writers/VitalsHistoryManagerImpl.h"
#include "hl7/types/HL7DateTime.h"
#include "support/ScopedEnv.h"

namespace halyard {
namespace {

using history_test::THistoryOBXRow;

// 5 March 2024 14:30:05 local time.
TDateTime VitalsSaveDate() {
  return EncodeDateTime(2024, 3, 5, 14, 30, 5, 0);
}
constexpr const char* kVitalsObserved = "202403051430+1000";
constexpr const char* kVitalsCluster = "70949-3^^LN^CLUSTER^^EN 13606";

class VitalsManagerTest : public history_test::HistoryWriterTest {
 protected:
  void SetUp() override {
    HistoryWriterTest::SetUp();
    Model().ORUSetupNewMessage();
  }

  template <class T>
  TRef<T> Dated(TDateTime date = VitalsSaveDate()) {
    TRef<T> value = MakeRef<T>();
    value->SetMeasurementDate(date);
    return value;
  }

  TScopedTimeZone Zone{"Australia/Brisbane"};
  TRef<IVitalsList> Vitals = MakeRef<TVitalsList>();
};

const THistoryOBXRow kVitalsSectionRow = {"5", "1.9", "CE", kVitalsCluster, "46680005^Vitals^SCT",
                                          "",  ""};

TEST_F(VitalsManagerTest, AnEmptyOrAbsentListWritesTheSectionAlone) {
  std::int32_t setID = 5;
  TVitalsHistoryManager::SaveVitalsToHL7Model(Model(), setID, Vitals);
  EXPECT_EQ(setID, 6);
  EXPECT_EQ(Rows(), (std::vector<THistoryOBXRow>{kVitalsSectionRow}));

  THL7EditingModel other;
  other.ORUSetupNewMessage();
  setID = 5;
  TVitalsHistoryManager::SaveVitalsToHL7Model(other, setID, nullptr);
  EXPECT_EQ(setID, 6);
  EXPECT_EQ(history_test::HistoryOBXRows(other), (std::vector<THistoryOBXRow>{kVitalsSectionRow}));
}

TEST_F(VitalsManagerTest, BloodPressuresWriteTheirClusterAndOnlyTheReadingsAboveZero) {
  TRef<TBloodPressure> first = Dated<TBloodPressure>();
  first->SetSystolic(120);
  TRef<TBloodPressure> second = Dated<TBloodPressure>(kHL7NullDate);
  second->SetSystolic(0);
  second->SetDiastolic(70);
  second->SetPatientPosition(MakeRef<TDefaultCE>("10904000", "Standing", "SCT", "", "", ""));
  Vitals->Add(first);
  Vitals->Add(second);
  std::int32_t setID = 5;
  TVitalsHistoryManager::SaveVitalsToHL7Model(Model(), setID, Vitals);
  const std::vector<THistoryOBXRow> expected = {
      kVitalsSectionRow,
      {"6", "1.9.1.1", "CE", kVitalsCluster, "75367002^Blood Pressure^SCT", "", ""},
      {"7", "1.9.1.1.1", "NM", "8480-6^Systolic Pressure^LN^271649006^^SCT", "120", "mmHg^^ISO+",
       kVitalsObserved},
      {"8", "1.9.1.1.3", "CE", "8361-8^Patient Position^LN^424724000^^SCT", "33586001^Sitting^SCT",
       "", kVitalsObserved},
      {"9", "1.9.1.2", "CE", kVitalsCluster, "75367002^Blood Pressure^SCT", "", ""},
      // A null date leaves OBX-14 empty.
      {"10", "1.9.1.2.2", "NM", "8462-4^Diastolic Pressure^LN^271650006^^SCT", "70", "mmHg^^ISO+",
       ""},
      {"11", "1.9.1.2.3", "CE", "8361-8^Patient Position^LN^424724000^^SCT",
       "10904000^Standing^SCT", "", ""},
  };
  EXPECT_EQ(Rows(), expected);
  EXPECT_EQ(setID, 12);
}

TEST_F(VitalsManagerTest, BaselinePartsAreNumberedPerNodeWithoutGapsAndKeepTheirOwnDates) {
  const TDateTime groupDate = VitalsSaveDate() - 10;
  TRef<TBaselineVitals> first = Dated<TBaselineVitals>(groupDate);
  first->GetWeight()->SetMeasurement(0);
  first->GetHeight()->SetMeasurement(180.4);
  first->GetHeight()->SetMeasurementDate(VitalsSaveDate());
  TRef<TBaselineVitals> second = Dated<TBaselineVitals>(groupDate);
  second->GetWeight()->SetMeasurement(70.5);
  second->GetWeight()->SetMeasurementDate(VitalsSaveDate());
  second->GetBMI()->SetBodyMassIndex(22.456);
  second->GetBMI()->SetMeasurementDate(VitalsSaveDate());
  // A group whose parts are all too small writes nothing.
  TRef<TBaselineVitals> third = Dated<TBaselineVitals>(groupDate);
  third->GetWeight()->SetMeasurement(0.00005);
  for (const auto& group : {first, second, third}) Vitals->Add(group);
  std::int32_t setID = 5;
  TVitalsHistoryManager::SaveVitalsToHL7Model(Model(), setID, Vitals);
  const std::vector<THistoryOBXRow> expected = {
      kVitalsSectionRow,
      {"6", "1.9.3.1", "NM", "29463-7^Weight^LN^27113001^^SCT", "70.5", "kg^^ISO+",
       kVitalsObserved},
      {"7", "1.9.4.1", "NM", "39156-5^BMI^LN^60621009^^SCT", "22.46", "", kVitalsObserved},
      {"8", "1.9.6.1", "NM", "8302-2^Height^LN^50373000^^SCT", "180", "cm^^ISO+", kVitalsObserved},
  };
  EXPECT_EQ(Rows(), expected);
}

TEST_F(VitalsManagerTest, EveryKindFollowsItsSubIDWhateverTheListOrderAndZeroIsWritten) {
  TRef<TRespiratoryRate> rate = Dated<TRespiratoryRate>();
  rate->SetMeasurement(16);
  TRef<TTemperature> temperature = Dated<TTemperature>();  // 0: written, with an empty value
  TRef<TOxygenSaturation> saturation = Dated<TOxygenSaturation>();
  saturation->SetMeasurement(97.5);
  TRef<TBaselineVitals> group = Dated<TBaselineVitals>();
  group->GetHeight()->SetMeasurement(165);
  group->GetHeight()->SetMeasurementDate(VitalsSaveDate());
  TRef<TPulseRate> firstPulse = Dated<TPulseRate>();
  firstPulse->SetMeasurement(72);
  TRef<TPulseRate> secondPulse = Dated<TPulseRate>();
  TRef<TBloodPressure> pressure = Dated<TBloodPressure>();
  pressure->SetSystolic(118);
  pressure->SetDiastolic(76);
  for (const TRef<IMeasuredValue>& item : std::vector<TRef<IMeasuredValue>>{
           rate, temperature, firstPulse, saturation, group, secondPulse, pressure})
    Vitals->Add(item);
  std::int32_t setID = 5;
  TVitalsHistoryManager::SaveVitalsToHL7Model(Model(), setID, Vitals);
  const std::vector<THistoryOBXRow> expected = {
      kVitalsSectionRow,
      {"6", "1.9.1.1", "CE", kVitalsCluster, "75367002^Blood Pressure^SCT", "", ""},
      {"7", "1.9.1.1.1", "NM", "8480-6^Systolic Pressure^LN^271649006^^SCT", "118", "mmHg^^ISO+",
       kVitalsObserved},
      {"8", "1.9.1.1.2", "NM", "8462-4^Diastolic Pressure^LN^271650006^^SCT", "76", "mmHg^^ISO+",
       kVitalsObserved},
      {"9", "1.9.1.1.3", "CE", "8361-8^Patient Position^LN^424724000^^SCT", "33586001^Sitting^SCT",
       "", kVitalsObserved},
      {"10", "1.9.2.1", "NM", "8893-0^Pulse rate^LN^78564009^^SCT", "72", "bpm^^ISO+",
       kVitalsObserved},
      {"11", "1.9.2.2", "NM", "8893-0^Pulse rate^LN^78564009^^SCT", "", "bpm^^ISO+",
       kVitalsObserved},
      {"12", "1.9.5.1", "NM", "59408-5^Oxygen Saturation^LN^103228002^^SCT", "97.50", "%^^ISO+",
       kVitalsObserved},
      {"13", "1.9.6.1", "NM", "8302-2^Height^LN^50373000^^SCT", "165", "cm^^ISO+", kVitalsObserved},
      {"14", "1.9.7.1", "NM", "8310-5^Temperature^LN^386725007^^SCT", "", "DegC^^ISO+",
       kVitalsObserved},
      {"15", "1.9.8.1", "NM", "9279-1^Respiratory rate^LN^86290005^^SCT", "16", "/min^^ISO+",
       kVitalsObserved},
  };
  EXPECT_EQ(Rows(), expected);
  EXPECT_EQ(setID, 16);

  // The next writer goes on from there; a second save only appends.
  TVitalsHistoryManager::SaveVitalsToHL7Model(Model(), setID, MakeRef<TVitalsList>());
  EXPECT_EQ(Rows().back(),
            (THistoryOBXRow{"16", "1.9", "CE", kVitalsCluster, "46680005^Vitals^SCT", "", ""}));
  EXPECT_EQ(setID, 17);
}

TEST_F(VitalsManagerTest, AnItemOfAnotherKindStopsTheWriterAndKeepsWhatWentBefore) {
  TRef<IVitalsList> pulses = MakeRef<TVitalsList>();
  pulses->Add(Dated<TPulseRate>());
  pulses->Add(Dated<TTemperature>());
  TRef<TVitalsHistoryManager> manager = MakeRef<TVitalsHistoryManager>();
  std::int32_t setID = 1;
  EXPECT_THROW(manager->SavePulseRatesToHL7Model(Model(), setID, pulses), EAssertionFailed);
  ASSERT_EQ(Rows().size(), 1u);
  EXPECT_EQ(Rows()[0].SubID, "1.9.2.1");
  EXPECT_EQ(setID, 2);
}

}  // namespace
}  // namespace halyard
