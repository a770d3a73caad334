// A synthetic patient's record with every history section the HL7 v2 form carries, repeats of
// each kind and the notes, and the small value makers it is built from.
#pragma once

#include <string>
#include <vector>

#include "iso21090/isoCoded.h"
#include "iso21090/isoInterval.h"
#include "iso21090/isoTS.h"
#include "iso21090/isoText.h"
#include "ocl/ebOCLNumbers.h"
#include "vmr_support.h"

namespace halyard::HL7_v2_VMR_V1::test {

// The code system that Sct puts on every code it makes. Codes from another system, such as the
// gender in JaneCitizen, go through Code with their own OID.
inline constexpr const char* kSnomed = "2.16.840.1.113883.6.96";

inline TRef<IST> Str(const std::string& text) {
  auto st = MakeRef<TST>();
  st->Setvalue(S(text));
  // The new reference is made from the raw pointer while st still holds the object, so the string
  // lives on when st goes out of scope. Qty, Int, Real and Id return their values the same way.
  return TRef<IST>(st.get());
}
inline TRef<ICD> Sct(const std::string& code, const std::string& display = "") {
  auto cd = Code(code, kSnomed);
  // Without a display text the name is left unset rather than set to an empty string.
  if (!display.empty()) cd->SetdisplayName(Str(display));
  return cd;
}
// The number stays text up to TOCLReal, so "69.5" is handed over as written and never passes
// through a double. An empty unit is not set at all, as for the "0.9" in the risk parameters of
// RichRecord.
inline TRef<IPQ> Qty(const std::string& number, const std::string& unit = "") {
  auto pq = MakeRef<TPQ>();
  pq->Setvalue(TRef<IOCLReal>(MakeRef<TOCLReal>(number).get()));
  if (!unit.empty()) pq->Set_unit_(S(unit));
  return TRef<IPQ>(pq.get());
}
inline TRef<IINT> Int(std::int64_t value) {
  auto i = MakeRef<TINT>();
  i->Setvalue(TRef<IOCLInteger>(MakeRef<TOCLInteger>(value).get()));
  return TRef<IINT>(i.get());
}
// Takes text for the same reason as Qty; the result has no unit.
inline TRef<IREAL> Real(const std::string& number) {
  auto r = MakeRef<TREAL>();
  r->Setvalue(TRef<IOCLReal>(MakeRef<TOCLReal>(number).get()));
  return TRef<IREAL>(r.get());
}
// Sets the extension only and leaves the root unset, unlike the patient's own identifier in
// JaneCitizen, which has both. RichRecord uses these short ids to tie the family history to its
// relatives.
inline TRef<III> Id(const std::string& extension) {
  auto ii = MakeRef<TII>();
  ii->Setextension(S(extension));
  return TRef<III>(ii.get());
}
inline TRef<IBL> Bool(bool value) { return TBL::BooleanValue(value); }
// Both ends are always set, so this cannot make an open interval. They need not be full days:
// RichRecord passes "2010" and "2012" for one illness and "19990301" and "20010615" for the other.
inline TRef<IIVL_TS> Dates(const std::string& low, const std::string& high) {
  return TRef<IIVL_TS>(TIVL_TS::CreateValued(Date(low), Date(high)).get());
}

// T is the concrete sequence class and must be named by the caller; Items is deduced from the
// list. The items keep their order, and an empty list gives an empty sequence, not null. Callers
// wrap the result in the interface type that the setter wants.
template <class T, class Items>
TRef<T> Sequence(const Items& items) {
  auto sequence = MakeRef<T>();
  for (const auto& item : items) sequence->Add(TRef<IOCLAny>(item.get()));
  return sequence;
}

// A vitals observation: a value dated `date`.
inline TRef<IObservation> Vital(const TRef<IOCLAny>& value, const std::string& date) {
  // No observation code is set, so nothing in the observation says what was measured. That follows
  // only from the list of TVitals::CreateValued it is put in.
  auto o = MakeRef<TObservation>();
  o->Setvalue(value);
  o->SetdateTime(Date(date));
  return TRef<IObservation>(o.get());
}
inline TRef<ISequence_Observation_> Vitals(const std::vector<TRef<IObservation>>& items) {
  return TRef<ISequence_Observation_>(Sequence<TSequence_Observation_>(items).get());
}

inline TRef<IPatient> JaneCitizen() {
  auto patient = MakeRef<TPatient>();
  auto id = MakeRef<TII>();
  id->Setroot(S("1.2.36.1.2001.1003.0"));
  id->Setextension(S("8003608166690503"));
  patient->SetpatientID(TRef<III>(id.get()));
  auto name = MakeRef<TEN>();
  auto parts = MakeRef<TSequence_ENXP_>();
  // Appends one typed name part to parts, so the order of the calls is the order of the parts in
  // the name: given name first, then family name.
  const auto part = [&](const char* type, const char* value) {
    auto p = MakeRef<TENXP>();
    p->Set_type_(S(type));
    p->Setvalue(S(value));
    parts->Add(TRef<IOCLAny>(p.get()));
  };
  part("GIV", "Jane");
  part("FAM", "Citizen");
  name->Setpart(TRef<ISequence_ENXP_>(parts.get()));
  patient->SetpatientName(TRef<IEN>(name.get()));
  patient->Setdob(Date("19700215"));
  // Built with Code and not Sct because this code belongs to a different code system.
  patient->Setgender(Code("F", "2.16.840.1.113883.12.1"));
  return TRef<IPatient>(patient.get());
}

// Every section, two of each repeating kind, and the notes of complaint, illness and procedure.
inline TRef<TSinglePatient> RichRecord() {
  auto record = MakeRef<TSinglePatient>();
  record->Setpatient(JaneCitizen());

  record->SethistoryOfPresentingComplaint(TRef<IHistoryOfPresentingComplaint>(
      THistoryOfPresentingComplaint::CreateValued(Sct("29857009", "Chest pain"), Date("20240210"), Str("Chest pain on exertion"))
          .get()));

  // The two illnesses differ in what they fill in: the first has a second code, "Current", and
  // bare years as its interval, while the second passes null for that code and gives full days.
  // Both carry a note.
  std::vector<TRef<IHistoryOfPastIllness>> illnesses = {
      TRef<IHistoryOfPastIllness>(THistoryOfPastIllness::CreateValued(Sct("44054006", "Diabetes mellitus type 2"), Sct("410511007", "Current"),
                                                                     Dates("2010", "2012"), Str("Diet controlled"))
                                      .get()),
      TRef<IHistoryOfPastIllness>(
          THistoryOfPastIllness::CreateValued(Sct("195967001", "Asthma"), {}, Dates("19990301", "20010615"), Str("Childhood"))
              .get()),
  };
  record->SethistoryOfPastIllness(TRef<ISequence_HistoryOfPastIllness_>(
      Sequence<TSequence_HistoryOfPastIllness_>(illnesses).get()));

  // Each procedure has its own date and note, so a note that ended up with the wrong repeat would
  // be noticed.
  std::vector<TRef<IProcedure>> procedures = {
      TRef<IProcedure>(TProcedure::CreateValued(Sct("80146002", "Appendicectomy"), Date("20150404"), Str("Laparoscopic")).get()),
      TRef<IProcedure>(TProcedure::CreateValued(Sct("38102005", "Cholecystectomy"), Date("20180909"), Str("No complications")).get()),
  };
  record->Setprocedures(TRef<ISequence_Procedure_>(Sequence<TSequence_Procedure_>(procedures).get()));

  // Two strings in one sequence, a repeat inside a repeat: they belong to the mother's first
  // condition only. The other conditions pass null here.
  auto loci = Sequence<TSequence_ST_>(std::vector<TRef<IST>>{Str("BRCA1"), Str("BRCA2")});
  // The two flags are opposite in the two conditions, false and true against true and false, so
  // exchanging them changes the record. The numbers 52 and 40 differ for the same reason.
  std::vector<TRef<IClinicalGenomicChoice>> motherChoices = {
      TRef<IClinicalGenomicChoice>(
          TClinicalGenomicChoice::CreateValued(Sct("254837009", "Breast cancer"), Bool(false), Bool(true), Real("52"),
                                               TRef<ISequence_ST_>(loci.get()))
              .get()),
      TRef<IClinicalGenomicChoice>(
          TClinicalGenomicChoice::CreateValued(Sct("38341003", "Hypertension"), Bool(true), Bool(false), Real("40"), {}).get()),
  };
  std::vector<TRef<IClinicalGenomicChoice>> fatherChoices = {
      TRef<IClinicalGenomicChoice>(
          TClinicalGenomicChoice::CreateValued(Sct("22298006", "Myocardial infarction"), Bool(false), Bool(true), Real("61"), {}).get()),
  };
  // The mother, R1, leaves both of the ids after her own null; the father, R2, has R9 and R8
  // there. Neither of those two is in this list, so they point at relatives the record does not
  // hold.
  std::vector<TRef<IRelative>> relatives = {
      TRef<IRelative>(TRelative::CreateValued(Str("Mary Citizen"), Sct("72705000", "Mother"), Id("R1"), {}, {}, Real("52"), {},
                                              TRef<ISequence_ClinicalGenomicChoice_>(
                                                  Sequence<TSequence_ClinicalGenomicChoice_>(motherChoices).get()))
                          .get()),
      TRef<IRelative>(TRelative::CreateValued(Str("John Citizen"), Sct("66839005", "Father"), Id("R2"), Id("R9"), Id("R8"),
                                              Real("61"), {},
                                              TRef<ISequence_ClinicalGenomicChoice_>(
                                                  Sequence<TSequence_ClinicalGenomicChoice_>(fatherChoices).get()))
                          .get()),
  };
  // A sequence even though it holds a single quantity, because the result takes a list of
  // probabilities.
  auto probabilities = Sequence<TSequence_PQ_>(std::vector<TRef<IPQ>>{Qty("0.3", "%")});
  std::vector<TRef<IPedigreeAnalysisResults>> risks = {
      TRef<IPedigreeAnalysisResults>(
          TPedigreeAnalysisResults::CreateValued(
              Sct("254837009", "Breast cancer"), TRef<ISequence_PQ_>(probabilities.get()),
              TRef<IInputParameters>(TInputParameters::CreateValued(Sct("397733005", "BRCAPRO"), Qty("0.9")).get()))
              .get()),
  };
  // The ids R2 and R1 name the father and the mother from the list above, in the reverse of their
  // order there. Changing an id in relatives means changing it here too.
  record->SetfamilyHistory(TRef<IFamilyHistory>(
      TFamilyHistory::CreateValued(
          Id("FT-1"), Id("R2"), Id("R1"), TRef<ISequence_Relative_>(Sequence<TSequence_Relative_>(relatives).get()),
          TRef<ISequence_PedigreeAnalysisResults_>(Sequence<TSequence_PedigreeAnalysisResults_>(risks).get()))
          .get()));

  // Four different counts, so that two exchanged fields cannot pass unnoticed. The last is a real
  // zero, which is not the same as a value left null.
  record->SetpregnancyHistory(
      TRef<IPregnancyHistory>(TPregnancyHistory::CreateValued(Int(3), Int(2), Int(1), Int(0)).get()));
  record->SetsocialHistory(TRef<ISocialHistory>(TSocialHistory::CreateValued(Str("Lives with partner")).get()));

  auto misuse = Sequence<TSequence_CD_>(std::vector<TRef<ICD>>{Sct("26416006", "Drug abuse"), Sct("191816009", "Cannabis dependence")});
  auto thirtyDay = TThirtyDayQuantityAndFrequency::CreateValued(Real("12"), Real("2"));
  // The three parts are passed by position, as are the quantities within them. The alcohol
  // quantities 2, 4 and 20 are all different, and the closing flag is an explicit false rather
  // than null.
  record->SetsubstanceUse(TRef<ISubstanceUse>(
      TSubstanceUse::CreateValued(
          TRef<ISmokingHistory>(
              TSmokingHistory::CreateValued(Sct("8517006", "Ex-smoker"), Qty("10", "/d"), Qty("15", "a"), Date("20200101")).get()),
          TRef<IAlcoholIntake>(TAlcoholIntake::CreateValued(
                                   Sct("219006", "Current drinker"), Date("20240301"),
                                   TRef<IThirtyDayQuantityAndFrequency>(thirtyDay.get()), Qty("2", "{drinks}/d"),
                                   Qty("4", "{drinks}"), Qty("20", "a"), Bool(false))
                                   .get()),
          TRef<IOtherSubstanceUse>(TOtherSubstanceUse::CreateValued(TRef<ISequence_CD_>(misuse.get())).get()))
          .get()));
  record->SetexerciseHistory(TRef<IExerciseHistory>(
      TExerciseHistory::CreateValued(Sct("160619003", "Rarely exercises"), Sct("229065009", "Walking"), Qty("30", "min")).get()));

  // The date is set after creation because CreateValued is given only the two pressures and the
  // position. Both readings share the position and differ in values and time; "20240301083000" is
  // 1 March 2024, 08:30:00.
  const auto pressure = [](const char* systolic, const char* diastolic, const char* date) {
    auto bp = TBloodPressure::CreateValued(Qty(systolic, "mm[Hg]"), Qty(diastolic, "mm[Hg]"), Sct("33586001", "Sitting"));
    bp->SetdateTime(Date(date));
    return TRef<IBloodPressure>(bp.get());
  };
  auto pressures = Sequence<TSequence_BloodPressure_>(
      std::vector<TRef<IBloodPressure>>{pressure("120", "80", "20240301083000"), pressure("135", "85", "20240302090000")});
  // Vital takes any OCL value, so the quantity is passed on as IOCLAny. This also lets one list
  // below hold quantities and codes side by side.
  const auto q = [](const char* number, const char* unit) { return TRef<IOCLAny>(Qty(number, unit).get()); };
  // Eight lists of observations and then the blood pressures, told apart by position alone: the
  // fourth and the sixth list both use "/min", with 72 and 16, so their order matters. The third
  // list holds three weights in date order, 70, 69.5 and 69 kg. The eighth mixes a score of 3 with
  // a coded value, "Severe pain", dated a day later.
  auto vitals = TVitals::CreateValued(
      Vitals({Vital(q("24.5", "kg/m2"), "20240301")}), Vitals({Vital(q("168", "cm"), "20240301")}),
      Vitals({Vital(q("70", "kg"), "20240101"), Vital(q("69.5", "kg"), "20240201"), Vital(q("69", "kg"), "20240301")}),
      Vitals({Vital(q("72", "/min"), "20240301")}), Vitals({Vital(q("98", "%"), "20240301")}),
      Vitals({Vital(q("16", "/min"), "20240301")}), Vitals({Vital(q("36.8", "Cel"), "20240301")}),
      Vitals({Vital(q("3", "{score}"), "20240301"), Vital(TRef<IOCLAny>(Sct("76948002", "Severe pain").get()), "20240302")}),
      TRef<ISequence_BloodPressure_>(pressures.get()));
  record->Setvitals(TRef<IVitals>(vitals.get()));

  // The alerts share their first code but differ in the flag, and only the first has a code in the
  // fourth place; the second passes null there.
  std::vector<TRef<IAlert>> alerts = {
      TRef<IAlert>(TAlert::CreateValued(Sct("106190000", "Allergy alert"), Bool(true), Sct("91936005", "Penicillin allergy"), Sct("116154003", "Patient"),
                                        Date("20230101"))
                       .get()),
      TRef<IAlert>(TAlert::CreateValued(Sct("106190000", "Allergy alert"), Bool(false), Sct("294505008", "Codeine allergy"), {}, Date("20220505")).get()),
  };
  record->Setalerts(TRef<ISequence_Alert_>(Sequence<TSequence_Alert_>(alerts).get()));
  return record;
}

}  // namespace halyard::HL7_v2_VMR_V1::test
