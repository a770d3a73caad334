// The past history writer: past illnesses (".2"), procedures (".3"), and the social history
// (".6" social situation, ".7" substance use, ".8" exercise) as the nodes of the
// clinical-history record, with the message's running Set ID.
#include "history/writers/PastHistoryManagerImpl.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "history/HistoryOBXRows.h"
#include "history/model/SocialHistoryImpl.h"
#include "history/model/ebPastHistory.h"
#include "hl7/types/HL7DateTime.h"

namespace halyard::history_test {
namespace {

constexpr const char* kPastCluster = "70949-3^^LN^CLUSTER^^EN 13606";

TRef<ISnomedContextObject> PastEntry(const std::string& code, const std::string& text,
                                     const std::string& start, const std::string& end,
                                     const std::string& notes,
                                     const TRef<IHL7CE>& temporal = nullptr) {
  TRef<ISnomedContextObject> entry = MakeRef<TCENSnomedContextObject>();
  entry->ReadFromValues(HistoryCE(code, text), start, end, false, nullptr, nullptr, temporal,
                        notes);
  return entry;
}

TRef<ICENSnomedContextList> PastList(std::initializer_list<TRef<ISnomedContextObject>> entries) {
  TRef<ICENSnomedContextList> list = MakeRef<TCENSnomedContextList>();
  for (const TRef<ISnomedContextObject>& entry : entries) list->Add(entry);
  return list;
}

// Statuses not known, no misused drug, no situation and no exercise (its grading unknown, no
// time spent): nothing to write.
TRef<ISocialHistory> QuietSocialHistory() {
  TRef<ISocialHistory> history = MakeRef<TSocialHistory>();
  history->GetSmokingHistory()->SetSmokerType(HistoryCE("266927001", "Not Known"));
  history->GetAlcoholIntake()->SetAlcoholIntakeType(HistoryCE("160573003", "Not Known"));
  history->SetSocialSituation("   ");
  TRef<IExerciseHistory> exercise = history->GetExerciseHistory();
  exercise->SetCurrentExercise(HistoryCE("160635005", "Exercise grading unknown"));
  exercise->SetExerciseType(HistoryCE("229065009", "Walking"));
  exercise->SetTimeSpentExercisingUnits(HistoryCE("h/wk", "hours per week", "ISO+"));
  exercise->SetTimeSpentExercising("  ");
  return history;
}

// The quiet history with a grading of its exercise chosen and no time spent.
TRef<ISocialHistory> GradedSocialHistory() {
  TRef<ISocialHistory> history = QuietSocialHistory();
  history->GetExerciseHistory()->SetCurrentExercise(HistoryCE("160645006", "Moderate exercise"));
  return history;
}

TRef<ISocialHistory> SmokerHistory(const std::string& status, TDateTime ceased = 45000.0) {
  TRef<ISocialHistory> history = QuietSocialHistory();
  TRef<ISmokingHistory> smoking = history->GetSmokingHistory();
  smoking->SetSmokerType(HistoryCE("1", status));
  smoking->SetDateCeased(ceased);
  return history;
}

TRef<ISocialHistory> DrinkerHistory(const std::string& status) {
  TRef<ISocialHistory> history = QuietSocialHistory();
  history->GetAlcoholIntake()->SetAlcoholIntakeType(HistoryCE("1", status));
  return history;
}

using PastHistoryWriter = HistoryWriterTest;

// Which segments each history gives, and how far the Set ID moves.
TEST_F(PastHistoryWriter, WritesTheNodesTheHistoryHolds) {
  using TWrite = std::function<void(THL7EditingModel&, std::int32_t&)>;
  auto illnesses = [](std::initializer_list<TRef<ISnomedContextObject>> entries) -> TWrite {
    TRef<ICENSnomedContextList> list = PastList(entries);
    return [list](THL7EditingModel& model, std::int32_t& setID) {
      TPastHistoryManager::SavePastIllnessToHL7Model(model, setID, list);
    };
  };
  auto procedures = [](std::initializer_list<TRef<ISnomedContextObject>> entries) -> TWrite {
    TRef<ICENSnomedContextList> list = PastList(entries);
    return [list](THL7EditingModel& model, std::int32_t& setID) {
      TPastHistoryManager::SavePastProceduresToHL7Model(model, setID, list);
    };
  };
  auto social = [](const TRef<ISocialHistory>& history) -> TWrite {
    return [history](THL7EditingModel& model, std::int32_t& setID) {
      TPastHistoryManager::SaveSocialHistoryToHL7Model(model, setID, history);
    };
  };
  TRef<ISocialHistory> drugs = QuietSocialHistory();
  drugs->GetDrugMisuselist()->Add(HistoryCE("387085005", "Cannabis"));
  drugs->GetDrugMisuselist()->Add(HistoryCE("387264003", "Heroin"));
  TRef<ISocialHistory> situation = QuietSocialHistory();
  situation->SetSocialSituation("Lives alone");
  TRef<ISocialHistory> exercising = QuietSocialHistory();
  exercising->GetExerciseHistory()->SetTimeSpentExercising("3");
  TRef<ISocialHistory> unitless = QuietSocialHistory();
  unitless->GetExerciseHistory()->SetTimeSpentExercising("3");
  unitless->GetExerciseHistory()->SetTimeSpentExercisingUnits(nullptr);
  TRef<ISocialHistory> untyped = GradedSocialHistory();
  untyped->GetExerciseHistory()->SetExerciseType(nullptr);
  TRef<ISocialHistory> typeOnly = QuietSocialHistory();
  typeOnly->GetExerciseHistory()->SetCurrentExercise(nullptr);
  TRef<ISocialHistory> gradedUnitless = GradedSocialHistory();
  gradedUnitless->GetExerciseHistory()->SetTimeSpentExercising("3");
  gradedUnitless->GetExerciseHistory()->SetTimeSpentExercisingUnits(nullptr);
  TRef<ISocialHistory> everything = SmokerHistory("Smoker");
  everything->GetAlcoholIntake()->SetAlcoholIntakeType(HistoryCE("1", "Ex-drinker"));
  everything->GetDrugMisuselist()->Add(HistoryCE("387085005", "Cannabis"));
  everything->SetSocialSituation("Lives alone");
  everything->GetExerciseHistory()->SetTimeSpentExercising("3");

  struct TCase {
    const char* Name;
    TWrite Write;
    const char* SubIDs;
  };
  const TCase cases[] = {
      {"no illness", illnesses({}), "1.2"},
      {"no procedure", procedures({}), "1.3"},
      {"illness without dates, notes of blanks",
       illnesses({PastEntry("195967001", "Asthma", " ", "", "   ")}), "1.2 1.2.1.1.1 1.2.1.1.2"},
      {"two illnesses with dates and notes",
       illnesses({PastEntry("195967001", "Asthma", "2001", "", "Mild"),
                  PastEntry("38341003", "Hypertension", "", "2010", "")}),
       "1.2 1.2.1.1.1 1.2.1.1.2 1.2.1.1.3 1.2.1.1.4 1.2.1.2.1 1.2.1.2.2 1.2.1.2.3"},
      {"two procedures, the second with notes",
       procedures({PastEntry("80146002", "Appendicectomy", "1999", "", ""),
                   PastEntry("38102005", "Cholecystectomy", "2005", "", "Laparoscopic")}),
       "1.3 1.3.1.1.1 1.3.1.2.1 1.3.1.2.2"},
      {"nothing known", social(QuietSocialHistory()), ""},
      {"non-smoker", social(SmokerHistory("Non-smoker")), "1.7 1.7.1 1.7.1.1"},
      {"passive smoker", social(SmokerHistory("Passive Smoker")),
       "1.7 1.7.1 1.7.1.1 1.7.1.2 1.7.1.3"},
      {"ex-smoker", social(SmokerHistory("Ex-smoker")),
       "1.7 1.7.1 1.7.1.1 1.7.1.2 1.7.1.3 1.7.1.4"},
      {"non-drinker", social(DrinkerHistory("Non-drinker")),
       "1.7 1.7.2 1.7.2.1 1.7.2.3 1.7.2.3.1 1.7.2.3.2 1.7.2.4 1.7.2.5 1.7.2.6 1.7.2.7"},
      {"ex-drinker", social(DrinkerHistory("Ex-drinker")),
       "1.7 1.7.2 1.7.2.1 1.7.2.2 1.7.2.4 1.7.2.5 1.7.2.6 1.7.2.7"},
      {"two misused drugs", social(drugs), "1.7 1.7.3 1.7.3.1.1 1.7.3.1.2"},
      {"social situation", social(situation), "1.6 1.6.1"},
      {"exercise", social(exercising), "1.8 1.8.1 1.8.2 1.8.3"},
      {"exercise without units of time", social(unitless), ""},
      // A grading chosen is written without a time spent, with the type beside it; so is a
      // type with no grading. Beside "Exercise grading unknown" (nothing known) it is not.
      {"a grading without a time spent", social(GradedSocialHistory()), "1.8 1.8.1 1.8.2"},
      {"a grading without a type or a time spent", social(untyped), "1.8 1.8.1"},
      {"a grading with a time but no units", social(gradedUnitless), "1.8 1.8.1 1.8.2"},
      {"a type without a grading or a time spent", social(typeOnly), "1.8 1.8.2"},
      {"every part, in the record's order", social(everything),
       "1.6 1.6.1 1.7 1.7.1 1.7.1.1 1.7.1.2 1.7.1.3 1.7.2 1.7.2.1 1.7.2.2 1.7.2.4 1.7.2.5 "
       "1.7.2.6 1.7.2.7 1.7.3 1.7.3.1.1 1.8 1.8.1 1.8.2 1.8.3"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::int32_t first = Model().OBX_Count();
    std::int32_t setID = 5;
    c.Write(Model(), setID);
    const std::vector<THistoryOBXRow> rows = Rows(first);
    EXPECT_EQ(HistorySubIDs(rows), c.SubIDs);
    EXPECT_EQ(setID, 5 + static_cast<std::int32_t>(rows.size()));
    // Set IDs without gaps from the one given.
    for (std::size_t index = 0; index < rows.size(); ++index)
      EXPECT_EQ(rows[index].SetID, std::to_string(5 + index));
  }
}

TEST_F(PastHistoryWriter, IllnessSegmentsCarryTheEntryValues) {
  std::int32_t setID = 3;
  TPastHistoryManager::SavePastIllnessToHL7Model(
      Model(), setID,
      PastList({PastEntry("195967001", "Asthma", "", "20100214", "  Since childhood",
                          HistoryCE("410513005", "In the past"))}));
  const std::vector<THistoryOBXRow> expected = {
      {"3", "1.2", "CE", kPastCluster, "417662000^History of Past Illness^SCT"},
      {"4", "1.2.1.1.1", "CE", "11349-8^Past Illness^LN^404684003^^SCT", "195967001^Asthma^SCT"},
      {"5", "1.2.1.1.2", "CE", "408731000^Temporal Context^SCT", "410513005^In the past^SCT"},
      {"6", "1.2.1.1.3", "DR", "11368-8^Illness Dates^LN", "^20100214"},
      {"7", "1.2.1.1.4", "FT", "8251-1^Notes on Illness^LN", "  Since childhood"},
  };
  EXPECT_EQ(Rows(), expected);
}

TEST_F(PastHistoryWriter, ProcedureSegmentsCarryTheDateInOBX14) {
  std::int32_t setID = 1;
  TPastHistoryManager::SavePastProceduresToHL7Model(
      Model(), setID,
      PastList({PastEntry("80146002", "Appendicectomy", "1999", "", ""),
                PastEntry("38102005", "Cholecystectomy", "200503", "", "Laparoscopic")}));
  const std::vector<THistoryOBXRow> expected = {
      {"1", "1.3", "CE", kPastCluster, "416940007^Procedures^SCT"},
      {"2", "1.3.1.1.1", "CE", "29300-1^Procedure Performed^LN^71388002^^SCT",
       "80146002^Appendicectomy^SCT", "", "1999"},
      {"3", "1.3.1.2.1", "CE", "29300-1^Procedure Performed^LN^71388002^^SCT",
       "38102005^Cholecystectomy^SCT", "", "200503"},
      {"4", "1.3.1.2.2", "FT", "8251-1^Notes on Procedure^LN", "Laparoscopic"},
  };
  EXPECT_EQ(Rows(), expected);
}

TEST_F(PastHistoryWriter, SocialSegmentsCarryTheTypedTextsAndUnits) {
  TRef<ISocialHistory> history = SmokerHistory("Ex-smoker", kHL7NullDate);
  TRef<ISmokingHistory> smoking = history->GetSmokingHistory();
  smoking->SetTobaccoSmokingConsumption("about 20");
  smoking->SetTobaccoSmokingConsumptionUnits(HistoryCE("cig/d", "cigarettes per day", "ISO+"));
  smoking->SetLifeTimeIntake("15");
  TRef<IAlcoholIntake> alcohol = history->GetAlcoholIntake();
  alcohol->SetAlcoholIntakeType(HistoryCE("219006", "Current Drinker"));
  alcohol->SetNumDaysAlcoholConsumed(12);
  alcohol->SetStandardDrinksPerDay(3);
  alcohol->SetAvgDailyAlcoholIntake("2.5");
  alcohol->SetAvgDailyAlcoholIntakeUnits(HistoryCE("std drinks/d", "", "ISO+"));
  alcohol->SetAlcoholAbuseOrDependence(HistoryCE("64100000", "False"));
  history->SetSocialSituation("  Lives alone");
  std::int32_t setID = 1;
  TPastHistoryManager::SaveSocialHistoryToHL7Model(Model(), setID, history);
  const std::vector<THistoryOBXRow> expected = {
      {"1", "1.6", "CE", kPastCluster, "160476009^Social History^SCT"},
      {"2", "1.6.1", "FT", "10166-7^Social Situation^LN^365448001^^SCT", "  Lives alone"},
      {"3", "1.7", "CE", kPastCluster, "409069009^Substance Use^SCT"},
      {"4", "1.7.1", "CE", kPastCluster, "365981007^Smoking History^SCT"},
      {"5", "1.7.1.1", "CE", "11367-0^Tobacco use and exposure^LN^229819007^^SCT",
       "1^Ex-smoker^SCT"},
      {"6", "1.7.1.2", "NM", "63858-5^Tobacco smoking consumption^LN^266918002^^SCT", "about 20",
       "cig/d^cigarettes per day^ISO+"},
      {"7", "1.7.1.3", "NM", "74011-8^Lifetime Intake^LN^401201003^^SCT", "15"},
      // The null date is no date.
      {"8", "1.7.1.4", "DT", "74010-0^Date Ceased^LN^160625004^^SCT", ""},
      {"9", "1.7.2", "CE", kPastCluster, "228273003^Alcohol Intake^SCT"},
      {"10", "1.7.2.1", "CE", "11331-6^Alcohol Intake^LN^160573003^^SCT",
       "219006^Current Drinker^SCT"},
      {"11", "1.7.2.3", "CE", kPastCluster, "73983-9^30 day quantity and frequency^SCT"},
      {"12", "1.7.2.3.1", "NM", "63597-9^Number of days alcohol consumed^LN", "12"},
      {"13", "1.7.2.3.2", "NM",
       "63598-7^Standard drinks per day on a drinking day in last 30 days^LN", "3"},
      {"14", "1.7.2.4", "NM", "74013-4^Average Daily Alcohol Intake^LN^443315005^^SCT", "2.5",
       "std drinks/d^^ISO+"},
      {"15", "1.7.2.5", "NM", "63591-2^Maximum Daily Standard Drinks^LN^442547005^^SCT", ""},
      {"16", "1.7.2.6", "NM", "74012-6^Years Alcohol Consumed^LN^228330005^^SCT", ""},
      {"17", "1.7.2.7", "CE", "74043-1^Alcohol abuse or dependence (eg DSM IV)^LN^15167005^^SCT",
       "64100000^False^SCT"},
  };
  EXPECT_EQ(Rows(), expected);
}

TEST_F(PastHistoryWriter, DatesAreWrittenToTheSecondWithoutZone) {
  TRef<ISocialHistory> history = SmokerHistory("Ex-smoker", EncodeDateTime(2019, 7, 1, 0, 0, 1, 0));
  history->GetAlcoholIntake()->SetAlcoholIntakeType(HistoryCE("1", "Ex-drinker"));
  history->GetAlcoholIntake()->SetLastDrank(EncodeDate(2020, 2, 29));
  std::int32_t setID = 1;
  TPastHistoryManager::SaveSocialHistoryToHL7Model(Model(), setID, history);
  std::vector<std::string> dates;
  for (const THistoryOBXRow& row : Rows())
    if (row.Type == "DT") dates.push_back(row.SubID + "=" + row.Value);
  EXPECT_EQ(dates, (std::vector<std::string>{"1.7.1.4=20190701000001", "1.7.2.2=20200229000000"}));
}

TEST_F(PastHistoryWriter, ExerciseAndDrugMisuseRows) {
  TRef<ISocialHistory> history = GradedSocialHistory();
  history->GetExerciseHistory()->SetTimeSpentExercising("3.5");
  history->GetDrugMisuselist()->Add(HistoryCE("387085005", "Cannabis"));
  std::int32_t setID = 20;
  TPastHistoryManager::SaveSocialHistoryToHL7Model(Model(), setID, history);
  const std::vector<THistoryOBXRow> expected = {
      {"20", "1.7", "CE", kPastCluster, "409069009^Substance Use^SCT"},
      {"21", "1.7.3", "CE", kPastCluster, "363908000^Other substance Use^SCT"},
      {"22", "1.7.3.1.1", "CE", "228366006^Drug misuse details^SCT", "387085005^Cannabis^SCT"},
      {"23", "1.8", "CE", kPastCluster, "266930008^Exercise History^SCT"},
      {"24", "1.8.1", "CE", "74008-4^Currently Exercising^LN^365993003^^SCT",
       "160645006^Moderate exercise^SCT"},
      {"25", "1.8.2", "CE", "55410-5^Exercise Type^LN^61686008^^SCT", "229065009^Walking^SCT"},
      {"26", "1.8.3", "NM", "74009-2^Time Spent Exercising^LN^228450008^^SCT", "3.5",
       "h/wk^hours per week^ISO+"},
  };
  EXPECT_EQ(Rows(), expected);
}

// The type of exercise left out is named for OK: kept with a time spent (and units), with a
// grading that says something, or alone without a grading; left out beside "Exercise grading
// unknown" with no time spent.
TEST_F(PastHistoryWriter, TheExerciseTypeLeftOutIsNamed) {
  const struct {
    const char* Case;
    TRef<IHL7CE> Grading;
    TRef<IHL7CE> Type;
    const char* Time;
    std::string LeftOut;
  } cases[] = {
      {"grading unknown, no time", HistoryCE("160635005", "Exercise grading unknown"),
       HistoryCE("at0140", "Resistance"), "", "Resistance"},
      {"grading unknown, blanks for a time", HistoryCE("160635005", ""),
       HistoryCE("at0140", ""), "  ", "at0140"},
      {"grading unknown, a time spent", HistoryCE("160635005", "Exercise grading unknown"),
       HistoryCE("at0140", "Resistance"), "3", ""},
      {"a grading stated, no time", HistoryCE("228446001", "Gets little exercise"),
       HistoryCE("at0140", "Resistance"), "", ""},
      {"no grading, no time", nullptr, HistoryCE("at0140", "Resistance"), "", ""},
      {"no type", HistoryCE("160635005", "Exercise grading unknown"), nullptr, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Case);
    TRef<IExerciseHistory> exercise = QuietSocialHistory()->GetExerciseHistory();
    exercise->SetCurrentExercise(c.Grading);
    exercise->SetExerciseType(c.Type);
    exercise->SetTimeSpentExercising(c.Time);
    EXPECT_EQ(ExerciseTypeNotWritten(exercise), c.LeftOut);
  }
  EXPECT_EQ(ExerciseTypeNotWritten(nullptr), "");
}

TEST_F(PastHistoryWriter, SocialSituationAloneOnlyWhenNotBlank) {
  std::int32_t setID = 1;
  TPastHistoryManager::SaveSocialSituationToHL7Model(Model(), setID, " \t ");
  EXPECT_EQ(setID, 1);
  TPastHistoryManager::SaveSocialSituationToHL7Model(Model(), setID, " Carer for her mother");
  EXPECT_EQ(HistorySubIDs(Rows()), "1.6 1.6.1");
  EXPECT_EQ(Rows()[1].Value, " Carer for her mother");
  EXPECT_EQ(setID, 3);
}

}  // namespace
}  // namespace halyard::history_test
