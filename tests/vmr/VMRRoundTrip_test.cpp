// A record written as HL7 v2 and read back: the same sections and demographics, the notes, the
// average daily alcohol intake and pain included.
#include <gtest/gtest.h>

#include <string>

#include "XML/RegisterXML.h"
#include "iso21090/iso_21090_datatypesImpl.h"
#include "vmr/VMRHL7V2.h"
#include "vmr/VMRHL7V2Writer.h"
#include "vmr_hl7_fixture.h"
#include "vmr_record_support.h"

namespace halyard::HL7_v2_VMR_V1 {
namespace {

using namespace test;

// The record's content as text, one property a line, in a fixed order; empty parts are left out.
class TRecordText {
 public:
  // Builds the text section by section in a fixed order, so two records can be compared as plain
  // strings and a difference points to a named line. The buffer is cleared first, which lets one
  // object describe several records in turn. A missing section writes no lines, so a section lost
  // on the way back shows up as lines missing from one side.
  std::string Of(const TRef<ISinglePatient>& record) {
    FText.clear();
    Patient(record->Getpatient());
    if (auto c = record->GethistoryOfPresentingComplaint()) {
      Line("complaint.chief", Cd(c->GetchiefComplaint()));
      Line("complaint.onset", Ts(c->GetdateOfOnset()));
      Line("complaint.notes", St(c->Getnotes()));
    }
    Each(record->GethistoryOfPastIllness(), [&](const TRef<IHistoryOfPastIllness>& i, const std::string& n) {
      Line("illness" + n + ".code", Cd(i->GetpastIllness()));
      Line("illness" + n + ".context", Cd(i->GettemporalContext()));
      // Without dates the two lines are left out, which differs from a range that exists with an
      // open end: that end is written as "-".
      if (auto dates = i->GetillnessDates()) {
        Line("illness" + n + ".from", Ts(dates->GetlowTyped()));
        Line("illness" + n + ".to", Ts(dates->GethighTyped()));
      }
      Line("illness" + n + ".notes", St(i->GetnotesOnIllness()));
    });
    Each(record->Getprocedures(), [&](const TRef<IProcedure>& p, const std::string& n) {
      Line("procedure" + n + ".code", Cd(p->GetprocedurePerformed()));
      Line("procedure" + n + ".date", Ts(p->GetprocedureDate()));
      Line("procedure" + n + ".notes", St(p->GetnotesOnProcedure()));
    });
    Family(record->GetfamilyHistory());
    if (auto p = record->GetpregnancyHistory()) {
      Line("pregnancy", Int(p->Getgravida()) + " " + Int(p->Getparity()) + " " + Int(p->Getmiscarriages()) + " " +
                            Int(p->Getterminations()));
    }
    if (auto s = record->GetsocialHistory()) Line("social", St(s->GetsocialSituation()));
    Substances(record->GetsubstanceUse());
    if (auto e = record->GetexerciseHistory()) {
      Line("exercise", Cd(e->GetcurrentlyExercising()) + " " + Cd(e->GetexerciseType()) + " " +
                           Pq(e->GettimeSpentExercising()));
    }
    Vitals(record->Getvitals());
    // An alert is one line of five values separated by spaces. Absent values keep their place as
    // "-", so a value that moved from one property to another is noticed.
    Each(record->Getalerts(), [&](const TRef<IAlert>& a, const std::string& n) {
      Line("alert" + n, Cd(a->GetalertType()) + " " + Bl(a->Getactive()) + " " + Cd(a->GetspecificAlert()) + " " +
                            Cd(a->GetreportedBy()) + " " + Ts(a->GetrecordedDate()));
    });
    return FText;
  }

 private:
  // Null gives "-" and an empty string gives "", so the comparison tells a missing string from a
  // blank one.
  static std::string Str(const TRef<IOCLString>& s) { return s ? s->GetasString() : "-"; }
  // Written as code@system, for example "76948002@" followed by the system. The display name is
  // left out, so a difference in wording alone does not count as a difference between records.
  static std::string Cd(const TRef<ICD>& cd) {
    return cd ? Str(cd->Getcode()) + "@" + Str(cd->GetcodeSystem()) : "-";
  }
  static std::string Ts(const TRef<ITS>& ts) { return ts ? ts->GetasString() : "-"; }
  static std::string St(const TRef<IST>& st) { return st ? Str(st->Getvalue()) : "-"; }
  // Shows the extension but not the root, so identifiers that differ in their root alone read the
  // same here. The patient's own ID is written with both parts.
  static std::string Id(const TRef<III>& ii) { return ii ? Str(ii->Getextension()) : "-"; }
  static std::string Int(const TRef<IINT>& i) { return i && i->Getvalue() ? i->Getvalue()->GetasString() : "-"; }
  static std::string Real(const TRef<IREAL>& r) { return r && r->Getvalue() ? r->Getvalue()->GetasString() : "-"; }
  // A null PQ is "-", while one without a value keeps its unit after a "?". A blood pressure that
  // lost its number thus looks different from one that was not there.
  static std::string Pq(const TRef<IPQ>& pq) {
    return pq ? (pq->Getvalue() ? pq->Getvalue()->GetasString() : "?") + " " + Str(pq->Get_unit_()) : "-";
  }
  // Four outcomes: absent, unknown, true and false. The undefined state is tested before the value
  // is read, since it would otherwise come out as one of the last two.
  static std::string Bl(const TRef<IBL>& bl) {
    if (!bl) return "-";
    if (bl->unDefined()) return "unknown";
    return bl->Getvalue() && bl->Getvalue()->GetasBoolean() ? "true" : "false";
  }
  // An observation's value has no fixed type, so it is asked which interface it supports, first a
  // quantity and then a code. Pain needs both, being "3" in one entry and a coded finding in
  // another. A value of a different type gives "?", which still sets it apart from none.
  static std::string Value(const TRef<IOCLAny>& value) {
    if (auto pq = Supports<IPQ>(value)) return Pq(pq);
    if (auto cd = Supports<ICD>(value)) return Cd(cd);
    return value ? "?" : "-";
  }

  void Line(const std::string& name, const std::string& text) { FText += name + " = " + text + "\n"; }

  // Calls describe with each item and its position as "[1]", "[2]" and so on, counted from 1 to
  // match the line names. The items come as a general type and are converted to Element, which the
  // caller has to name because it cannot be deduced from the arguments. A null sequence is passed
  // over.
  template <class Element, class Sequence, class F>
  static void Each(const TRef<Sequence>& sequence, const F& describe) {
    if (!sequence) return;
    for (std::int32_t i = 0; i < sequence->GetCount(); ++i)
      describe(Supports<Element>(sequence->GetItems(i)), "[" + std::to_string(i + 1) + "]");
  }
  // This overload and the two after it name the element type for their sequences, so the calls in
  // Of can leave it out.
  template <class F>
  static void Each(const TRef<ISequence_HistoryOfPastIllness_>& s, const F& f) { Each<IHistoryOfPastIllness>(s, f); }
  template <class F>
  static void Each(const TRef<ISequence_Procedure_>& s, const F& f) { Each<IProcedure>(s, f); }
  template <class F>
  static void Each(const TRef<ISequence_Alert_>& s, const F& f) { Each<IAlert>(s, f); }

  void Patient(const TRef<IPatient>& patient) {
    if (!patient) return;
    auto id = patient->GetpatientID();
    // Root and extension are both written, so an identifier that comes back under another root is
    // caught.
    Line("patient.id", id ? Str(id->Getroot()) + "/" + Str(id->Getextension()) : "-");
    std::string name;
    if (auto en = patient->GetpatientName(); en && en->Getpart()) {
      for (std::int32_t i = 0; i < en->Getpart()->GetCount(); ++i) {
        auto part = Supports<IENXP>(en->Getpart()->GetItems(i));
        // Parts with an empty value are skipped, so names that differ in blank parts alone compare
        // equal. A null value is not skipped, since Str turns it into "-".
        if (!part || Str(part->Getvalue()).empty()) continue;
        name += Str(part->Get_type_()) + ":" + Str(part->Getvalue()) + " ";
      }
    }
    Line("patient.name", name);
    Line("patient.dob", Ts(patient->Getdob()));
    // The code alone is compared, without its system. The empty reference gives both branches the
    // same type and comes out as "-".
    Line("patient.gender", Str(patient->Getgender() ? patient->Getgender()->Getcode() : TRef<IOCLString>()));
  }

  void Family(const TRef<IFamilyHistory>& family) {
    if (!family) return;
    Line("family", Id(family->GetpatientsFamilyTreeID()) + " " + Id(family->GetnaturalFatherID()) + " " +
                       Id(family->GetnaturalMotherID()));
    // The parents' IDs stand on the relative's line, so the comparison covers the links of the
    // family tree as well as the people in it.
    Each<IRelative>(family->Getrelatives(), [&](const TRef<IRelative>& r, const std::string& n) {
      Line("relative" + n, St(r->GetrelativeName()) + " " + Cd(r->Getrelationship()) + " " + Id(r->GetrelativeID()) +
                               " " + Id(r->GetnaturalFatherID()) + " " + Id(r->GetnaturalMotherID()) + " " +
                               Real(r->GetdeceasedEstimatedAge()) + " " + Real(r->GetlivingEstimatedAge()));
      Each<IClinicalGenomicChoice>(
          r->GetclinicalGenomicChoices(), [&](const TRef<IClinicalGenomicChoice>& c, const std::string& m) {
            std::string loci;
            Each<IST>(c->GetgeneticLoci(), [&](const TRef<IST>& l, const std::string&) { loci += St(l) + ","; });
            // The name carries both positions, for example "relative[1].choice[2]", which ties a
            // finding to its relative. The loci follow in the order of their sequence, each ended
            // by a comma.
            Line("relative" + n + ".choice" + m, Cd(c->GetclinicalObservation()) + " " + Bl(c->GetnegationIndicator()) +
                                                     " " + Bl(c->GetcauseOfDeath()) + " " +
                                                     Real(c->GetdataEstimatedAge()) + " " + loci);
          });
    });
    Each<IPedigreeAnalysisResults>(family->GetgeneticRisks(),
                                   [&](const TRef<IPedigreeAnalysisResults>& p, const std::string& n) {
                                     std::string probabilities;
                                     Each<IPQ>(p->GetprobabilityOfDisease(), [&](const TRef<IPQ>& q, const std::string&) {
                                       probabilities += Pq(q) + ",";
                                     });
                                     // The input parameters may be missing as a whole; a single
                                     // "-" then stands for both the algorithm and the sensitivity.
                                     auto input = p->GetinputParameters();
                                     Line("risk" + n, Cd(p->GetgeneticDiseaseAssessed()) + " " +
                                                          (input ? Cd(input->GetgeneticAlgorithmUsed()) + " " +
                                                                       Pq(input->Getsensitivity())
                                                                 : "-") +
                                                          " " + probabilities);
                                   });
  }

  void Substances(const TRef<ISubstanceUse>& use) {
    if (!use) return;
    if (auto s = use->GetsmokingHistory()) {
      Line("smoking", Cd(s->GettobaccoUseAndExposure()) + " " + Pq(s->GettobaccoSmokingConsumption()) + " " +
                          Pq(s->GetlifetimeIntake()) + " " + Ts(s->GetdateCeased()));
    }
    if (auto a = use->GetalcoholIntake()) {
      Line("alcohol", Cd(a->GetalcoholIntake()) + " " + Ts(a->GetlastDrankAlcohol()) + " " +
                          Pq(a->GetmaximumDailyStandardDrinks()) + " " + Pq(a->GetyearsAlcoholConsumed()) + " " +
                          Bl(a->GetalcoholAbuseOrDependence()));
      // On a line of its own, which lets the round-trip test look for this value by name.
      Line("alcohol.average", Pq(a->GetaverageDailyAlcoholIntake()));
      // The thirty-day figures are an optional part of the alcohol entry, so the line is left out
      // when they are absent.
      if (auto t = a->GetthirtyDayQuantityAndFrequency()) {
        Line("alcohol.thirtyDay", Real(t->GetnumberOfDaysAlcoholConsumed()) + " " +
                                      Real(t->GetstandardDrinksPerDayOnADrinkingDayInLastThirtyDays()));
      }
    }
    if (auto o = use->GetotherSubstanceUse()) {
      std::string details;
      Each<ICD>(o->GetdrugMisuseDetails(), [&](const TRef<ICD>& d, const std::string&) { details += Cd(d) + ","; });
      Line("otherSubstances", details);
    }
  }

  void Vitals(const TRef<IVitals>& vitals) {
    if (!vitals) return;
    Each<IBloodPressure>(vitals->GetbloodPressure(), [&](const TRef<IBloodPressure>& bp, const std::string& n) {
      Line("bloodPressure" + n, Pq(bp->GetsystolicBloodPressure()) + " " + Pq(bp->GetdiastolicBloodPressure()) + " " +
                                    Cd(bp->GetpatientPosition()) + " " + Ts(bp->GetdateTime()));
    });
    // These eight lists are all sequences of observations and are written alike, so a table of
    // names and member function pointers replaces eight copies of the loop. Blood pressure has a
    // type of its own and is handled above. A further list of observations needs just one more
    // entry.
    const struct {
      const char* name;
      TRef<ISequence_Observation_> (IVitals::*get)();
    } lists[] = {{"pulseRate", &IVitals::GetpulseRate},     {"weight", &IVitals::Getweight},
                 {"bodyMassIndex", &IVitals::GetbodyMassIndex}, {"oxygenSaturation", &IVitals::GetoxygenSaturation},
                 {"height", &IVitals::Getheight},           {"temperature", &IVitals::Gettemperature},
                 {"respirations", &IVitals::Getrespirations}, {"pain", &IVitals::Getpain}};
    for (const auto& list : lists) {
      // In list.get the word get is the table's field, not a smart pointer's method. The getter is
      // called on the raw pointer through ->*.
      Each<IObservation>((vitals.get()->*list.get)(), [&](const TRef<IObservation>& o, const std::string& n) {
        Line(std::string(list.name) + n, Value(o->Getvalue()) + " " + Ts(o->GetdateTime()));
      });
    }
  }

  std::string FText;
};

class VMRRoundTrip : public VmrHL7Test {
 protected:
  void SetUp() override {
    VmrHL7Test::SetUp();
    RegisterXML();
  }
  // The PID and OBX lines: the rest carries the time of writing and a new filler number.
  static std::string PIDAndOBX(const std::string& er7) {
    // Collects the wanted lines in the order they stand in the message, so a segment that moved
    // counts as a difference too.
    std::string lines;
    std::size_t start = 0;
    while (start < er7.size()) {
      std::size_t end = er7.find('\r', start);
      // The last segment may have no "\r" after it. Its end is then the end of the text, and the
      // step past it ends the loop.
      if (end == std::string::npos) end = er7.size();
      // The "|" is part of the comparison, so just segments named exactly OBX or PID match.
      if (er7.compare(start, 4, "OBX|") == 0 || er7.compare(start, 4, "PID|") == 0)
        lines += er7.substr(start, end - start) + "\n";
      start = end + 1;
    }
    return lines;
  }
  static std::string Written(const TRef<ISinglePatient>& record) {
    // A new writer for each call, so nothing carries over from one record to the next. The record
    // has to be set before the conversion, and the batch text is read after it.
    TVMRV2_VMRToHL7v2 writer;
    writer.SetSinglePatient(record);
    writer.ConvertVMRToHL7V2();
    return writer.HL7BatchFile();
  }
};

TEST_F(VMRRoundTrip, AWrittenRecordReadsBackWithTheSameSectionsAndDemographics) {
  auto record = RichRecord();
  const std::string er7 = Written(TRef<ISinglePatient>(record.get()));
  auto read = TVMRV2_HL7v2ToVMR::ConvertHL7Batch(er7);
  TRecordText text;
  // Taken from the original record after it was written, so a change the writer made to that
  // record would be part of what the copy is compared with.
  const std::string expected = text.Of(TRef<ISinglePatient>(record.get()));
  // The message is printed on failure, which helps to tell whether a value was lost in writing or
  // in reading.
  EXPECT_EQ(text.Of(read), expected) << er7;
  // The rows saving once dropped are among what came back.
  for (const char* mended : {"complaint.notes = Chest pain on exertion", "illness[1].notes = Diet controlled",
                             "illness[2].notes = Childhood", "procedure[2].notes = No complications",
                             "alcohol.average = 2 ", "pain[1] = 3 ", "pain[2] = 76948002@"}) {
    SCOPED_TRACE(mended);
    // Looking in the expected text is enough, as the text read back was just compared with it. The
    // check makes sure that the sample record really holds these values, without which the
    // comparison would say nothing about them. The space after "2" and "3" keeps the match from
    // accepting a longer number such as 20.
    EXPECT_NE(expected.find(mended), std::string::npos) << expected;
  }
  // Written again, the record read back gives the same PID and OBX tree.
  EXPECT_EQ(PIDAndOBX(Written(read)), PIDAndOBX(er7));
}

}  // namespace
}  // namespace halyard::HL7_v2_VMR_V1
