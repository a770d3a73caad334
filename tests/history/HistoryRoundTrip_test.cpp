// The history models written by the managers in the edit form's order (root, past illness,
// procedures, family, pregnancy, social history, vitals, alerts, one running Set ID), read back
// through the archetyped reader into the clinical history, and compared field by field; the same
// messages rendered show every section heading once.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "HistoryOBXRows.h"
#include "XML/RegisterXML.h"
#include "XML/XMLLite.h"
#include "archetype/ArchetypedMessageReader.h"
#include "archetype/RegisterArchetype.h"
#include "core/DateUtils.h"
#include "core/SysUtils.h"
#include "history/family/ClinicalGenomics.h"
#include "history/family/FamilyHistoryImpl.h"
#include "history/model/AlertsImpl.h"
#include "history/model/ObstetricsImpl.h"
#include "history/model/SocialHistoryImpl.h"
#include "history/model/VitalsHistoryImpl.h"
#include "history/model/ebPastHistory.h"
#include "history/writers/AlertsManagerImpl.h"
#include "history/writers/FamilyHistoryManagerImpl.h"
#include "history/writers/PastHistoryManagerImpl.h"
#include "history/writers/PregnancyHistoryManagerImpl.h"
#include "history/writers/VitalsHistoryManagerImpl.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/structures/HL7MessageAnalysisORXAccess.h"
#include "hl7/util/HL7UtilMessages.h"
#include "hl7client/handlers/DORXHandler.h"
#include "html/RegisterHTML.h"
#include "html/style/UHTMLDisplayParams.h"
#include "html/vmr/UHL7V2VMRRenderer.h"
#include "support/ScopedEnv.h"

namespace halyard {
namespace {

using history_test::HistoryCE;

// ---- The models as text, field by field ------------------------------------------------------

std::string RoundTripCE(const TRef<IHL7CE>& ce) {
  return ce ? ce->GetIdentifier() + "^" + ce->GetText() + "^" + ce->GetNameOfCodingSystem() : "^^";
}

// No date: the models start at 0, the readers at the null date-time.
std::string RoundTripDate(TDateTime date) {
  return date <= 0 ? "none" : FormatDateTime("yyyymmddhhnnss", date);
}

std::string DumpSocial(const TRef<ISocialHistory>& social) {
  const TRef<ISmokingHistory> smoking = social->GetSmokingHistory();
  const TRef<IAlcoholIntake> alcohol = social->GetAlcoholIntake();
  const TRef<IExerciseHistory> exercise = social->GetExerciseHistory();
  std::string text = "situation=" + social->GetSocialSituation();
  text += " smoker=" + RoundTripCE(smoking->GetSmokerType()) +
          " consumption=" + smoking->GetTobaccoSmokingConsumption() + " " +
          RoundTripCE(smoking->GetTobaccoSmokingConsumptionUnits()) +
          " lifetime=" + smoking->GetLifeTimeIntake() +
          " ceased=" + RoundTripDate(smoking->GetDateCeased());
  text += " alcohol=" + RoundTripCE(alcohol->GetAlcoholIntakeType()) +
          " days=" + std::to_string(alcohol->GetNumDaysAlcoholConsumed()) +
          " drinks=" + std::to_string(alcohol->GetStandardDrinksPerDay()) +
          " average=" + alcohol->GetAvgDailyAlcoholIntake() +
          " maximum=" + alcohol->GetMaximumDailyStandardDrinks() +
          " years=" + alcohol->GetYearsAlcoholConsumed() +
          " abuse=" + RoundTripCE(alcohol->GetAlcoholAbuseOrDependence());
  text += " exercise=" + RoundTripCE(exercise->GetCurrentExercise()) + " " +
          RoundTripCE(exercise->GetExerciseType()) + " " + exercise->GetTimeSpentExercising() +
          " " + RoundTripCE(exercise->GetTimeSpentExercisingUnits());
  const TRef<IHL7CEList> drugs = social->GetDrugMisuselist();
  for (std::int32_t index = 0; index < drugs->GetCount(); ++index)
    text += " drug=" + RoundTripCE(drugs->GetItem(index));
  return text;
}

std::string DumpVitals(const TRef<IVitalsList>& vitals) {
  std::string text;
  for (std::int32_t index = 0; index < vitals->GetCount(); ++index) {
    const TRef<IMeasuredValue> item = vitals->Get(index);
    text += VitalsTypeName(item->GetVitalsType()) + "@" + RoundTripDate(item->GetMeasurementDate());
    if (const TRef<IBloodPressure> pressure = Supports<IBloodPressure>(item))
      text += " " + std::to_string(pressure->GetSystolic()) + "/" +
              std::to_string(pressure->GetDiastolic()) + " " +
              RoundTripCE(pressure->GetPatientPosition());
    else if (const TRef<IBaselineVitals> group = Supports<IBaselineVitals>(item))
      text += " height=" + (group->HasValidHeight() ? group->GetHeight()->AsString() : "") +
              " weight=" + (group->HasValidWeight() ? group->GetWeight()->AsString() : "") +
              " bmi=" + (group->HasValidBMI() ? group->GetBMI()->AsString() : "");
    else
      text += " " + item->AsString();
    text += ";";
  }
  return text;
}

std::string DumpAlerts(const TRef<IAlerts>& alerts) {
  std::string text;
  for (std::int32_t index = 0; index < alerts->GetCount(); ++index) {
    const TRef<IAlert> alert = Supports<IAlert>(alerts->Get(index));
    text += RoundTripCE(alert->GetAlertType()) + (alert->GetActive() ? " active " : " inactive ") +
            RoundTripCE(alert->GetSpecificAlert()) + " " + RoundTripCE(alert->GetReportedBy()) +
            " " + RoundTripDate(alert->GetRecordedDate()) + ";";
  }
  return text;
}

std::string DumpPregnancy(const TRef<IObstetricHistory>& history) {
  return std::to_string(history->GetGravida()) + " " + std::to_string(history->GetParity()) + " " +
         std::to_string(history->GetMiscarriages()) + " " +
         std::to_string(history->GetTerminations());
}

std::string DumpPerson(const TRef<IRelative>& person) {
  std::string text = person->GetRelativeID() + " name=" + person->GetRelativeName() +
                     " father=" + person->GetNaturalFatherID() +
                     " mother=" + person->GetNaturalMotherID();
  if (!person->GetIsProband())
    text += " rel=" + RoundTripCE(person->GetRelationship()) +
            " gender=" + std::to_string(person->GetGender()) +
            " deceased=" + FloatToStr(person->GetDeceasedEstimatedAge()) +
            " living=" + FloatToStr(person->GetLivingEstimatedAge());
  const TRef<IClinicalGenomicChoices> choices = person->GetClinicalGenomicChoices();
  for (int index = 0; index < choices->GetCount(); ++index) {
    const TRef<IClinicalGenomicChoice> choice = choices->GetChoice(index);
    text += " [" + std::to_string(choice->GetKey()) + " " +
            RoundTripCE(choice->GetClinicalObservation()) +
            (choice->GetNegationIndicator() ? " not" : "") +
            (choice->GetCauseOfDeath() ? " cause" : "") +
            " age=" + FloatToStr(choice->GetDataEstimatedAge()) +
            " loci=" + choice->GetGeneticLoci().CommaText() + "]";
  }
  return text;
}

std::string DumpFamily(const TRef<IFamilyHistory>& family) {
  std::string text = DumpPerson(family) + ";";
  const TRef<IRelatives> relatives = family->GetRelatives();
  for (int index = 0; index < relatives->GetCount(); ++index)
    text += DumpPerson(relatives->GetRelative(index)) + ";";
  const TRef<IGeneticRisks> risks = family->GetGeneticRisks();
  for (int index = 0; index < risks->GetCount(); ++index) {
    const TRef<IGeneticRisk> risk = risks->GetGeneticRisk(index);
    const TRef<IInputParameter> parameter = risk->FirstInputParameter();
    const TRef<IDiseaseProbability> probability = risk->FirstProbabilityOfDisease();
    text += "risk " + RoundTripCE(risk->GetGeneticDiseaseAssessed()) + " " +
            RoundTripCE(parameter->GetAlgorithmUsed()) + " " +
            FloatToStr(parameter->GetSensitivity()) + " " + FloatToStr(probability->GetRisk()) +
            " " + probability->GetProbabilityUnits()->GetIdentifier() + ";";
  }
  return text;
}

// ---- One record of every section -------------------------------------------------------------

struct THistoryModels {
  TRef<ICENSnomedContextList> Illnesses = MakeRef<TCENSnomedContextList>();
  TRef<ICENSnomedContextList> Procedures = MakeRef<TCENSnomedContextList>();
  TRef<IFamilyHistory> Family = MakeRef<TFamilyHistory>();
  TRef<IObstetricHistory> Pregnancy;  // written for a female patient only
  TRef<ISocialHistory> Social = MakeRef<TSocialHistory>();
  TRef<IVitalsList> Vitals = MakeRef<TVitalsList>();
  TRef<IAlerts> Alerts = MakeRef<TAlerts>();
};

const TDateTime kRoundTripMoment = EncodeDateTime(2024, 3, 5, 14, 30, 0, 0);

std::string DumpEntries(const TRef<ICENSnomedContextList>& entries) {
  std::string text;
  for (std::int32_t index = 0; index < entries->GetCount(); ++index) {
    const TRef<ISnomedContextObject> entry = entries->GetItem(index);
    text += RoundTripCE(entry->GetFocusConcept()) + " " + entry->GetFocusConceptTS() + " " +
            entry->GetNotes() + ";";
  }
  return text;
}

void FillPastHistory(THistoryModels& models) {
  TRef<ISnomedContextObject> asthma = MakeRef<TCENSnomedContextObject>();
  asthma->ReadFromValues(HistoryCE("195967001", "Asthma"), "2001", true, nullptr, nullptr, nullptr,
                         "Seasonal");
  models.Illnesses->Add(asthma);
  TRef<ISnomedContextObject> appendicectomy = MakeRef<TCENSnomedContextObject>();
  appendicectomy->ReadFromValues(HistoryCE("80146002", "Appendicectomy"), "19950612", true, nullptr,
                                 nullptr, nullptr, "Laparoscopic");
  models.Procedures->Add(appendicectomy);
}

void FillSocial(THistoryModels& models) {
  const TRef<ISocialHistory> social = models.Social;
  social->SetSocialSituation("Lives with partner");
  const TRef<ISmokingHistory> smoking = social->GetSmokingHistory();
  smoking->SetSmokerType(HistoryCE("8517006", "Ex-smoker"));
  smoking->SetTobaccoSmokingConsumption("10");
  smoking->SetTobaccoSmokingConsumptionUnits(HistoryCE("{cigs}/d", "", "ISO+"));
  smoking->SetLifeTimeIntake("20");
  smoking->SetLifeTimeIntakeUnits(HistoryCE("{pack-years}", "", "ISO+"));
  smoking->SetDateCeased(EncodeDateTime(2020, 6, 1, 0, 0, 0, 0));
  const TRef<IAlcoholIntake> alcohol = social->GetAlcoholIntake();
  alcohol->SetAlcoholIntakeType(HistoryCE("219006", "Current drinker"));
  alcohol->SetNumDaysAlcoholConsumed(8);
  alcohol->SetStandardDrinksPerDay(2);
  alcohol->SetAvgDailyAlcoholIntake("1.5");
  alcohol->SetMaximumDailyStandardDrinks("4");
  alcohol->SetYearsAlcoholConsumed("30");
  alcohol->SetAlcoholAbuseOrDependence(HistoryCE("64100000", "False"));
  const TRef<IExerciseHistory> exercise = social->GetExerciseHistory();
  exercise->SetCurrentExercise(HistoryCE("31874001", "True"));
  exercise->SetExerciseType(HistoryCE("129060000", "Walking"));
  exercise->SetTimeSpentExercising("30");
  exercise->SetTimeSpentExercisingUnits(HistoryCE("min", "", "ISO+"));
  social->GetDrugMisuselist()->Add(HistoryCE("26416006", "Drug abuse"));
}

void FillVitals(THistoryModels& models) {
  TRef<TBloodPressure> pressure = MakeRef<TBloodPressure>();
  pressure->SetSystolic(120);
  pressure->SetDiastolic(80);
  pressure->SetMeasurementDate(kRoundTripMoment);
  models.Vitals->Add(pressure);
  TRef<TPulseRate> pulse = MakeRef<TPulseRate>();
  pulse->SetMeasurement(72);
  pulse->SetMeasurementDate(kRoundTripMoment);
  models.Vitals->Add(pulse);
  TRef<TTemperature> temperature = MakeRef<TTemperature>();
  temperature->SetMeasurement(37.2);
  temperature->SetMeasurementDate(kRoundTripMoment);
  models.Vitals->Add(temperature);
}

// A height and a weight on one date: one baseline group.
void FillBaseline(THistoryModels& models) {
  TRef<TBaselineVitals> group = MakeRef<TBaselineVitals>();
  group->SetMeasurementDate(kRoundTripMoment);
  group->GetHeight()->SetMeasurement(172);
  group->GetHeight()->SetMeasurementDate(kRoundTripMoment);
  group->GetWeight()->SetMeasurement(70.5);
  group->GetWeight()->SetMeasurementDate(kRoundTripMoment);
  models.Vitals->Add(group);
}

void FillAlerts(THistoryModels& models) {
  TRef<IAlert> alert = MakeRef<TAlert>();
  alert->SetAlertType(HistoryCE("420134006", "Propensity to adverse reactions"));
  alert->SetSpecificAlert(HistoryCE("91936005", "Penicillin allergy"));
  alert->SetReportedBy(HistoryCE("116154003", "Patient"));
  alert->SetActive(true);
  alert->SetRecordedDate(EncodeDateTime(2024, 3, 5, 9, 15, 30, 0));
  models.Alerts->Add(alert);
}

void FillPregnancy(THistoryModels& models) {
  models.Pregnancy = MakeRef<TObstetricHistory>();
  models.Pregnancy->SetGravida(3);
  models.Pregnancy->SetParity(2);
  models.Pregnancy->SetMiscarriages(1);
  models.Pregnancy->SetTerminations(0);
}

// Grandmother, mother and the proband's son; conditions with loci; two genetic risks.
void FillFamily(THistoryModels& models) {
  const TRef<IFamilyHistory> family = models.Family;
  family->SetRelativeID("P");
  family->SetNaturalMotherID("M");
  const TRef<IRelatives> relatives = family->GetRelatives();
  const TRef<IRelative> grandmother = relatives->AddNewRelative("G");
  grandmother->SetRelativeName("Gran");
  grandmother->SetRelationship(HistoryCE("394859001", "Maternal grandmother"));
  grandmother->SetGender(rgFemale);
  grandmother->SetDeceasedEstimatedAge(81);
  const TRef<IClinicalGenomicChoice> cancer =
      grandmother->GetClinicalGenomicChoices()->NewClinicalGenomicChoice();
  cancer->SetClinicalObservation(HistoryCE("254837009", "Breast cancer"));
  cancer->SetCauseOfDeath(true);
  cancer->SetDataEstimatedAge(62.5);
  cancer->GetGeneticLoci().Add("BRCA1");
  cancer->GetGeneticLoci().Add("BRCA2");
  const TRef<IRelative> mother = relatives->AddNewRelative("M");
  mother->SetRelativeName("Mum");
  mother->SetRelationship(HistoryCE("65656005", "Natural mother"));
  mother->SetGender(rgFemale);
  mother->SetNaturalMotherID("G");
  mother->SetLivingEstimatedAge(58);
  const TRef<IClinicalGenomicChoice> diabetes =
      mother->GetClinicalGenomicChoices()->NewClinicalGenomicChoice();
  diabetes->SetClinicalObservation(HistoryCE("73211009", "Diabetes"));
  const TRef<IClinicalGenomicChoice> noCancer =
      mother->GetClinicalGenomicChoices()->NewClinicalGenomicChoice();
  noCancer->SetClinicalObservation(HistoryCE("254837009", "Breast cancer"));
  noCancer->SetNegationIndicator(true);
  const TRef<IRelative> son = relatives->AddNewRelative("S");
  son->SetRelativeName("Sam");
  son->SetRelationship(HistoryCE("113160008", "Son"));
  son->SetGender(rgMale);
  son->SetNaturalMotherID("P");
  son->SetLivingEstimatedAge(12);
  const TRef<IGeneticRisks> risks = family->GetGeneticRisks();
  const TRef<IGeneticRisk> breast = risks->AddNewGeneticRisk();
  breast->SetGeneticDiseaseAssessed(HistoryCE("254837009", "Breast cancer"));
  breast->FirstInputParameter()->SetAlgorithmUsed(HistoryCE("BOADICEA", "Boadicea", "L"));
  breast->FirstInputParameter()->SetSensitivity(0.8);
  breast->FirstProbabilityOfDisease()->SetProbabilityType(ptPercentageRisk);
  breast->FirstProbabilityOfDisease()->SetRisk(12.5);
  const TRef<IGeneticRisk> bowel = risks->AddNewGeneticRisk();
  bowel->SetGeneticDiseaseAssessed(HistoryCE("363406005", "Bowel cancer"));
  bowel->FirstInputParameter()->SetSensitivity(0);
  bowel->FirstProbabilityOfDisease()->SetRisk(0.1);
}

class HistoryRoundTrip : public history_test::HistoryWriterTest {
 protected:
  void SetUp() override {
    HistoryWriterTest::SetUp();
    RegisterXML();
    RegisterHTML();
    RegisterArchetype();
  }

  // The record as the edit form writes it, as ER7.
  std::string Written(const THistoryModels& models) {
    Model().ClearAll();
    Model().ORUSetupNewMessage();
    std::int32_t setID = 1;
    history_test::WriteVMRRootOBX(Model(), setID);
    TPastHistoryManager::SavePastIllnessToHL7Model(Model(), setID, models.Illnesses);
    TPastHistoryManager::SavePastProceduresToHL7Model(Model(), setID, models.Procedures);
    TFamilyHistoryManager::SaveEntireFamilyHistoryToHL7Model(Model(), setID, models.Family);
    if (models.Pregnancy)
      TPregnancyHistoryManager::SaveObstetricHistoryToHL7Model(Model(), setID, models.Pregnancy);
    TPastHistoryManager::SaveSocialHistoryToHL7Model(Model(), setID, models.Social);
    TVitalsHistoryManager::SaveVitalsToHL7Model(Model(), setID, models.Vitals);
    TAlertsManager::SaveAlertsToHL7Model(Model(), setID, models.Alerts);
    EXPECT_EQ(Model().OBX_Count(), setID - 1);
    for (std::int32_t index = 0; index < Model().OBX_Count(); ++index)
      EXPECT_EQ(Model().OBX(index)->GetSet_ID(), std::to_string(index + 1));
    THL7ComboBase combo;
    Model().ORUCreateMessage(combo, false, true, false);
    return combo.AsString();
  }

  // The rendered record's section headings and how often each appears.
  std::string RenderedHTML(const std::string& message) {
    TRef<IORXAccess> access = MakeRef<TdmORXHandler>();
    access->ProcessMessage(message);
    TRef<IOBXSequence> list = Supports<IOBXSequence>(access->ORX(0, 0, 0));
    if (!list) return {};
    TXMLNode parent("tbody");
    std::int32_t index = 0;
    MakeRef<THL7V2VMRRenderer>()->RenderHTML(&parent, list, MakeRef<THtmlDisplayParams>(), index);
    return parent.FindNode("td")->innerHTML();
  }

  TScopedTimeZone Zone{"Australia/Brisbane"};
};

// The headings of the rendered section tables, in order.
std::vector<std::string> RenderedHeadings(const std::string& html) {
  static const std::string marker = "class=\"resultsHeaderContainer\">";
  std::vector<std::string> headings;
  for (std::size_t at = html.find(marker); at != std::string::npos;
       at = html.find(marker, at + 1)) {
    const std::size_t start = at + marker.size();
    headings.push_back(html.substr(start, html.find('<', start) - start));
  }
  return headings;
}

TEST_F(HistoryRoundTrip, EveryModelReadsBackAsItWasWritten) {
  struct Case {
    const char* name;
    std::function<void(THistoryModels&)> fill;
    std::vector<const char*> headings;  // the renderer's, each once
  };
  // Past illness, procedures and vitals are written for every record; the family history shows
  // as its relatives and risks, the substance use as its parts.
  const Case cases[] = {
      {"all empty", [](THistoryModels&) {}, {"History of Past Illness", "Procedures", "Vitals"}},
      {"social history",
       FillSocial,
       {"History of Past Illness", "Procedures", "Social History", "Smoking History",
        "Alcohol Intake", "Other substance Use", "Exercise History", "Vitals"}},
      {"past history", FillPastHistory, {"History of Past Illness", "Procedures", "Vitals"}},
      {"vitals", FillVitals, {"History of Past Illness", "Procedures", "Vitals"}},
      {"one baseline group", FillBaseline, {"History of Past Illness", "Procedures", "Vitals"}},
      {"alerts", FillAlerts, {"History of Past Illness", "Procedures", "Vitals", "Alerts"}},
      {"pregnancy",
       FillPregnancy,
       {"History of Past Illness", "Procedures", "Pregnancy History", "Vitals"}},
      {"family",
       FillFamily,
       {"History of Past Illness", "Procedures", "Relatives", "Genetic Risks", "Vitals"}},
      {"everything",
       [](THistoryModels& models) {
         FillPastHistory(models);
         FillSocial(models);
         FillVitals(models);
         FillBaseline(models);
         FillAlerts(models);
         FillPregnancy(models);
         FillFamily(models);
       },
       {"History of Past Illness", "Procedures", "Relatives", "Genetic Risks", "Pregnancy History",
        "Social History", "Smoking History", "Alcohol Intake", "Other substance Use",
        "Exercise History", "Vitals", "Alerts"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    THistoryModels models;
    c.fill(models);
    const std::string message = Written(models);
    TRef<IArchetypedMessageReader> reader = NewArchetypedMessageReader();
    reader->ReadHL7String(message, 0);
    const TRef<ICENPatientHistoryv2> history = TCENPastHistory::CreateFoReader(reader);

    TRef<ICENSnomedContextList> illnesses = MakeRef<TCENSnomedContextList>();
    for (std::int32_t index = 0; index < history->PastHistoryCount(); ++index)
      illnesses->Add(history->GetPastHistory(index));
    EXPECT_EQ(DumpEntries(illnesses), DumpEntries(models.Illnesses));
    TRef<ICENSnomedContextList> procedures = MakeRef<TCENSnomedContextList>();
    for (std::int32_t index = 0; index < history->SurgicalHistoryCount(); ++index)
      procedures->Add(history->GetSurgicalHistory(index));
    EXPECT_EQ(DumpEntries(procedures), DumpEntries(models.Procedures));
    EXPECT_EQ(DumpSocial(history->SocialHistoryViewModel()), DumpSocial(models.Social));
    EXPECT_EQ(DumpVitals(history->VitalsHistoryViewModel()), DumpVitals(models.Vitals));
    EXPECT_EQ(DumpAlerts(history->AlertsHistoryViewModel()), DumpAlerts(models.Alerts));
    const TRef<IObstetricHistory> pregnancy = history->PregnancyHistoryViewModel();
    EXPECT_EQ(
        DumpPregnancy(pregnancy),
        DumpPregnancy(models.Pregnancy ? models.Pregnancy
                                       : TRef<IObstetricHistory>(MakeRef<TObstetricHistory>())));
    const TRef<IFamilyHistory> family = history->GetFamilyHistoryV2()->FamilyHistoryViewModel();
    EXPECT_EQ(DumpFamily(family), DumpFamily(models.Family));

    const std::vector<std::string> expected(c.headings.begin(), c.headings.end());
    EXPECT_EQ(RenderedHeadings(RenderedHTML(message)), expected);
  }
}

}  // namespace
}  // namespace halyard
