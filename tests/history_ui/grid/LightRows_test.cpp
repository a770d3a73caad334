// A light row of the past-illness and past-procedure lists answers what it holds without making
// its frame: every answer it gives is the answer of a row whose frame was made from the same
// entry and left untouched. The entries are generated over each field's space (concepts, dates of
// every precision and of none, temporal contexts, notes), with each kind of concept control.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "archetype/ArchetypedMessageReader.h"
#include "history/archetyped/CENPastHistory.h"
#include "history/model/ebPastHistory.h"
#include "history_ui/EmbeddedSnomed.h"
#include "history_ui/grid/HistoryListsTest.h"
#include "history_ui/grid/fraPastHistory.h"
#include "history_ui/grid/fraPastHistoryList.h"
#include "history_ui/grid/fraPastIllness.h"
#include "history_ui/grid/fraPastIllnessList.h"
#include "hl7/IOBXGen.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/types/HL7Contrns.h"
#include "support/ScopedFolder.h"
#include "terminology/ebSnomedEmbedded.h"

namespace halyard {
namespace light_rows_test {
namespace {

constexpr const char* kSubsetConcepts =
    "SNOMED_CODE,SNOMED_TXT,ALT_TEXT,TLC\n"
    "195967001,Asthma,wheezy chest,404684003\n"
    "38341003,Hypertension,high blood pressure,404684003\n"
    "80146002,Appendicectomy,appendix removed,71388002\n";

TRef<IHL7CE> CE(const std::string& id, const std::string& text, const std::string& system,
                const std::string& altId = "", const std::string& altText = "",
                const std::string& altSystem = "") {
  return MakeRef<TDefaultCE>(id, text, system, altId, altText, altSystem);
}

std::string Components(const TRef<IHL7CE>& ce) {
  if (!ce) return "(none)";
  return ce->GetIdentifier() + "^" + ce->GetText() + "^" + ce->GetNameOfCodingSystem() + "^" +
         ce->GetAlternateIdentifier() + "^" + ce->GetAlternateText() + "^" +
         ce->GetNameOfAlternateCodingSystem();
}

std::string EntryText(const TRef<ISnomedContextObject>& entry) {
  if (!entry) return "(no entry)";
  return "focus " + Components(entry->GetFocusConcept()) + " from " +
         entry->GetFocusConceptTS() + " to " + entry->GetFocusConceptEndTS() + " active " +
         std::to_string(entry->GetisActiveProblem()) + " specific " +
         Components(entry->GetSpecificContext()) + " relationship " +
         Components(entry->GetSubjectRelationShipContext()) + " temporal " +
         Components(entry->GetTemporalContext()) + " notes [" + entry->GetNotes() + "]";
}

// Every answer a row gives its list and the record, as text.
// `obx` is a new one of the record's OBX.
std::string Answers(TfrHistoryEntryList& list, int index, const TRef<IOBX>& obx) {
  TebHistoryEntryPanel* row = list.Row(index);
  std::string text = "valid " + std::to_string(row->isValid()) + "\nproblem " + row->Problem() +
                     "\nentry " + EntryText(list.RetrieveItem(index));
  TRef<IHL7CE> diagnosis;
  list.DiagnosisCode(index, diagnosis);
  std::string notes;
  const bool haveNotes = list.HaveNotes(index, notes);
  text += "\ndiagnosis " + Components(diagnosis) + "\nnotes " + std::to_string(haveNotes) + " [" +
          notes + "]";
  list.CompleteValueOBX(index, obx);
  THL7ComboBase combo;
  combo.HL7Decoder().WriteSegment("OBX", obx, false, THL7Version::hl7v2_3_1);
  text += "\nobx " + combo.AsString();
  if (auto* illnesses = dynamic_cast<TfrPastIllnessList*>(&list)) {
    TRef<IHL7CE> illness;
    bool active = false;
    illnesses->DiagnosisCode(index, illness, active);
    std::string start, end;
    const bool dates = illnesses->HasDates(index, start, end);
    text += "\nactive " + std::to_string(active) + " " +
            std::to_string(illnesses->IsActiveProblem(index)) + "\ntemporal " +
            Components(illnesses->TemporalContext(index)) + "\ndates " + std::to_string(dates) +
            " " + illnesses->StartDateTS(index) + " " + illnesses->EndDateTS(index) + " " + start +
            " " + end;
  }
  const TRef<ICENSnomedContextList> members = list.Members();
  text += "\nmembers " + std::to_string(members->GetCount()) + "\nnot written " + list.RowsNotWritten();
  return text;
}

struct TGeneratedEntry {
  TRef<IHL7CE> Concept;
  std::string Start;
  std::string End;
  TRef<IHL7CE> Temporal;
  std::string Notes;
};

TRef<ISnomedContextObject> Made(const TGeneratedEntry& e) {
  TRef<ISnomedContextObject> entry = MakeRef<TCENSnomedContextObject>();
  entry->ReadFromValues(e.Concept, e.Start, e.End, false, nullptr, nullptr, e.Temporal, e.Notes);
  return entry;
}

std::vector<TRef<IHL7CE>> Concepts() {
  return {CE("195967001", "Asthma", "SCT"),
          CE("195967001", "Asthma", "SCT", "J45", "Asthma", "ICD10"),
          CE("38341003", "wheezy chest", "SCT"),
          CE("999999001", "A finding the subset does not hold", "SCT"),
          CE("195967001", "Asthma", ""),
          CE("195967001", "", "SCT"),
          CE("", "Asthma", "SCT"),
          CE("", "", ""),
          nullptr,
          CE("195967001", " Asthma ", "SCT"),
          CE("195967001", "Asthma|left^right~both&more", "SCT"),
          CE("195967001", "Asthma \\T\\ wheeze", "SCT"),
          CE("195967001", "Asthma\tchronic", "SCT"),
          CE("195967001", "Ästhma – Kindheit 🙂", "SCT"),
          CE("195967001", std::string(300, 'a'), "SCT")};
}

// Dates over every precision the edits take and beyond them: months and days in and out of range
// over years the edits read and years before them (every day of a leap year and of 1900), times,
// zones, and what is not a date.
std::vector<std::string> Dates(bool wholeCalendar) {
  std::vector<std::string> dates = {
      "",         "2020",     "202003",   "20200315",        "2020031512",       "202003151230",
      "20200315123045", "20200315+1000", "2020031512+1000", "20200315123045.5", "abcd",
      " 2020",    "2020 ",    "20200",    "2020031",         "-2020",            "1/2/1990",
      "00000000", "20290101", "20270103"};
  const std::vector<int> years = wholeCalendar
                                     ? std::vector<int>{1, 99, 999, 1000, 1899, 1900, 2000, 2024,
                                                        2027, 2099, 2100, 9999}
                                     : std::vector<int>{1899, 2000, 2027};
  char text[16];
  for (const int year : years) {
    std::snprintf(text, sizeof text, "%04d", year);
    dates.emplace_back(text);
    const bool everyDay = wholeCalendar && (year == 1900 || year == 2024);
    for (int month = 0; month <= 13; ++month) {
      std::snprintf(text, sizeof text, "%04d%02d", year, month);
      dates.emplace_back(text);
      for (int day = 0; day <= 32; ++day) {
        if (!everyDay && day != 0 && day != 1 && day < 28) continue;
        if (!wholeCalendar && day != 1 && day != 29) continue;
        std::snprintf(text, sizeof text, "%04d%02d%02d", year, month, day);
        dates.emplace_back(text);
      }
    }
  }
  return dates;
}

std::vector<TRef<IHL7CE>> TemporalContexts() {
  std::vector<TRef<IHL7CE>> contexts = IllnessTemporalChoices();
  for (const TRef<IHL7CE>& other :
       {TRef<IHL7CE>(nullptr), CE("", "", ""), CE(kPastSpecifiedCode, "past, with dates", "SCT"),
        CE(kPastSpecifiedCode, "Past - specified", ""),
        CE(kPastSpecifiedCode, "Past - specified", "SNOMED-CT"),
        CE(kPastSpecifiedCode, "Past - specified", "SCT", "X1", "other", "L"),
        CE("123456789", "A context not offered", "SCT"), CE("", "Past - specified", "")})
    contexts.push_back(other);
  return contexts;
}

std::vector<std::string> Notes() {
  return {"",
          "Childhood asthma",
          "On treatment, 2 puffs b.d. (reviewed 3/4/2020); see letter #12 @ 50% - OK?",
          "Ünïcödé notes – 🙂",
          "line\rbreak",
          "line\nbreak",
          "line\\.br\\break",
          "\\H\\bold\\N\\",
          "\\E\\ escaped",
          "tab\there",
          "  leading",
          "trailing  ",
          "two  spaces",
          "&<b>markup</b> \"quoted\" 'single'",
          "|^~& delimiters",
          std::string(2000, 'n')};
}

class LightRows : public history_test::THistoryListsTest {
 protected:
  void TearDown() override {
    ReleaseEmbeddedSnomedLookup();
    THistoryListsTest::TearDown();
  }

  // Each entry in a light row and in a row whose frame is made; the light row's answers are the
  // made row's, and the rows that answered without a frame still have none. Returns how many
  // answered without one.
  template <typename List>
  int SweepRows(const std::vector<TGeneratedEntry>& entries, TsmTopLevelConcept hierarchy,
                const char* what) {
    int light = 0;
    int differing = 0;
    for (const TGeneratedEntry& e : entries) {
      const TRef<ISnomedContextObject> entry = Made(e);
      List unmade;
      unmade.SetTopLevelConcept(hierarchy);
      unmade.BeginUpdate();
      unmade.AddItem(entry);
      unmade.EndUpdate();
      const bool answersUnmade = unmade.Row(0)->AnswersUnmade();
      const std::string lightAnswers = Answers(unmade, 0, Model().AddOBX());
      List made;
      made.SetTopLevelConcept(hierarchy);
      made.AddItem(entry);
      made.Row(0)->EntryFrame();
      const std::string madeAnswers = Answers(made, 0, Model().AddOBX());
      // The first few that differ are shown; the rest are counted.
      if (lightAnswers != madeAnswers && ++differing <= 3) {
        EXPECT_EQ(lightAnswers, madeAnswers) << what << " " << EntryText(entry);
      }
      if (answersUnmade) {
        ++light;
        EXPECT_FALSE(unmade.Row(0)->HasEntryFrame()) << what << " " << EntryText(entry);
      }
    }
    EXPECT_EQ(differing, 0) << what;
    Model().ClearAll();
    return light;
  }

  // Each field over its space with the others plain, then fields at random together. The whole
  // calendar goes through the start date once; the date edits do not depend on the concept
  // control.
  void SweepEveryField(const char* controlKind, bool wholeCalendar) {
    const TGeneratedEntry plain{CE("195967001", "Asthma", "SCT"), "20200315", "",
                                IllnessTemporalChoices()[2], "Childhood asthma"};
    const auto with = [&plain](auto change) {
      TGeneratedEntry e = plain;
      change(e);
      return e;
    };
    std::vector<TGeneratedEntry> entries;
    for (const TRef<IHL7CE>& focus : Concepts())
      entries.push_back(with([&](TGeneratedEntry& e) { e.Concept = focus; }));
    for (const TRef<IHL7CE>& context : TemporalContexts())
      for (const char* start : {"", "2000"})
        for (const char* end : {"", "2001"})
          entries.push_back(with([&](TGeneratedEntry& e) {
            e.Temporal = context;
            e.Start = start;
            e.End = end;
          }));
    for (const std::string& notes : Notes())
      entries.push_back(with([&](TGeneratedEntry& e) { e.Notes = notes; }));
    const std::vector<std::string> dates = Dates(false);
    if (wholeCalendar) {
      for (const std::string& date : Dates(true))
        entries.push_back(with([&](TGeneratedEntry& e) { e.Start = date; }));
      for (const std::string& date : dates)
        for (const char* start : {"", "2000"})
          entries.push_back(with([&](TGeneratedEntry& e) {
            e.Start = start;
            e.End = date;
          }));
    }
    // Fields at random together, from a fixed seed.
    std::mt19937 random(312);
    const auto pick = [&random](const auto& values) {
      return values[std::uniform_int_distribution<std::size_t>(0, values.size() - 1)(random)];
    };
    const std::vector<TRef<IHL7CE>> concepts = Concepts();
    const std::vector<TRef<IHL7CE>> contexts = TemporalContexts();
    const std::vector<std::string> notes = Notes();
    for (int i = 0; i < 120; ++i)
      entries.push_back({pick(concepts), pick(dates), pick(dates), pick(contexts), pick(notes)});

    const std::string illnesses = std::string("illnesses, ") + controlKind;
    const int lightIllnesses = SweepRows<TfrPastIllnessList>(
        entries, TsmTopLevelConcept::tlClinicalFinding, illnesses.c_str());
    // A procedure has one date, its start; the calendar went through it as an illness's.
    std::vector<TGeneratedEntry> procedureEntries;
    for (const TGeneratedEntry& e : entries)
      if (e.End.empty() || &e - entries.data() >= static_cast<std::ptrdiff_t>(entries.size()) - 120)
        procedureEntries.push_back(e);
    const std::string procedures = std::string("procedures, ") + controlKind;
    const int lightProcedures = SweepRows<TfrPastHistoryList>(
        wholeCalendar ? procedureEntries : entries, TsmTopLevelConcept::tlProcedure,
        procedures.c_str());
    // The common entry answers without its frame, or the light row saves nothing.
    EXPECT_GT(lightIllnesses, static_cast<int>(entries.size()) / 4) << controlKind;
    EXPECT_GT(lightProcedures, static_cast<int>(procedureEntries.size()) / 4) << controlKind;
  }

  ScopedFolder FConcepts{"light-rows-concepts"};
};

TEST_F(LightRows, ALightRowAnswersAsItsUntouchedFrameWithEveryConceptControl) {
  // Without a subset or SNOMED Lite, the look-up combo.
  SweepEveryField("the look-up combo", true);
  snomed_test::UseEmbeddedSnomed(*Storage, FConcepts.Path(), kSubsetConcepts);
  SweepEveryField("the embedded subset", false);
  Storage->Set("SNOMED", "USE_EMBEDDED", "0");
  Storage->Set("SNOMED", "SERVER_SNOMEDLITE", "1");
  ReleaseFrameworkConfig();
  SweepEveryField("SNOMED Lite", false);
}

TEST_F(LightRows, RowsReadFromASavedRecordAnswerWithoutTheirFramesAsTheFramesWould) {
  // Entries written as Save writes a record's history and read back as the record is opened.
  const TRef<ICENSnomedContextList> illnesses = MakeRef<TCENSnomedContextList>();
  for (const TGeneratedEntry& e :
       {TGeneratedEntry{CE("195967001", "Asthma", "SCT"), "19900201", "2005",
                        IllnessTemporalChoices()[1], "Childhood asthma"},
        TGeneratedEntry{CE("38341003", "Hypertension", "SCT"), "2012", "",
                        IllnessTemporalChoices()[2], "On treatment\r\n"},
        TGeneratedEntry{CE("73211009", "Diabetes mellitus", "SCT"), "", "", nullptr, ""},
        TGeneratedEntry{CE("22298006", "Myocardial infarction", "SCT"), "", "201906",
                        IllnessTemporalChoices()[0], "line one\r\nline two\r\n"}})
    illnesses->Add(Made(e));
  const TRef<ICENSnomedContextList> procedures = MakeRef<TCENSnomedContextList>();
  procedures->Add(Made({CE("80146002", "Appendicectomy", "SCT"), "19980613", "", nullptr,
                        "Laparoscopic"}));
  procedures->Add(Made({CE("173422009", "Tonsillectomy", "SCT"), "", "", nullptr, ""}));
  TRef<IArchetypedMessageReader> reader = NewArchetypedMessageReader();
  reader->ReadHL7String(history_test::PastHistoryRecordER7(Model(), illnesses, procedures), 0);
  const TRef<ICENPatientHistoryv2> history = TCENPastHistory::CreateFoReader(reader);
  ASSERT_EQ(history->PastHistoryCount(), 4);
  ASSERT_EQ(history->SurgicalHistoryCount(), 2);
  Model().ClearAll();

  const auto load = [&history](TfrHistoryEntryList& list, bool surgical) {
    list.BeginUpdate();
    const std::int32_t count =
        surgical ? history->SurgicalHistoryCount() : history->PastHistoryCount();
    for (std::int32_t i = 0; i < count; ++i)
      list.AddItem(surgical ? history->GetSurgicalHistory(i) : history->GetPastHistory(i));
    list.EndUpdate();
  };
  TfrPastIllnessList unmadeIllnesses, madeIllnesses;
  TfrPastHistoryList unmadeProcedures, madeProcedures;
  load(unmadeIllnesses, false);
  load(madeIllnesses, false);
  load(unmadeProcedures, true);
  load(madeProcedures, true);
  for (TfrHistoryEntryList* list : {static_cast<TfrHistoryEntryList*>(&madeIllnesses),
                                    static_cast<TfrHistoryEntryList*>(&madeProcedures)})
    for (int i = 0; i < list->Count(); ++i) list->Row(i)->EntryFrame();
  for (const auto& [unmade, made] :
       {std::pair<TfrHistoryEntryList*, TfrHistoryEntryList*>{&unmadeIllnesses, &madeIllnesses},
        std::pair<TfrHistoryEntryList*, TfrHistoryEntryList*>{&unmadeProcedures,
                                                              &madeProcedures}}) {
    for (int i = 0; i < unmade->Count(); ++i) {
      // Notes of more than one line are the frame's to answer.
      const bool oneLine = unmade == &unmadeProcedures || i != 3;
      EXPECT_EQ(unmade->Row(i)->AnswersUnmade(), oneLine) << i;
      EXPECT_EQ(Answers(*unmade, i, Model().AddOBX()), Answers(*made, i, Model().AddOBX())) << i;
      EXPECT_EQ(unmade->Row(i)->HasEntryFrame(), !oneLine) << i;
    }
  }
}

}  // namespace
}  // namespace light_rows_test
}  // namespace halyard
