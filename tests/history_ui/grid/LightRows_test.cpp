// A row of the past-illness and past-procedure lists writes the entry it read until the person
// edits it, light or with its frame made: a light row answers its entry without making the
// frame, as the made row does; an edited row writes the fields edited and keeps the others as
// read; and the record saved holds what was read and the edits. The entries are generated over
// each field's space (concepts, dates of every precision and of none, temporal contexts, notes,
// the bytes and characters a peer may send), with each kind of concept control.
#include <gtest/gtest.h>

#include <memory>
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
#include "controls_ui/HL7DateEdit.h"
#include "controls_ui/HL7CodedComboBoxes.h"
#include "controls_ui/WPHL7RichEdit.h"
#include "terminology_ui/SnomedControl.h"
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

// The entry a row writes of `e` when nothing in it was edited, as the rule says: every field as
// read, no active problem, no specific or relationship context (which no frame holds; an entry
// holds an empty element for none).
std::string AsRead(const TGeneratedEntry& e) {
  const auto held = [](const TRef<IHL7CE>& ce) { return ce ? Components(ce) : "^^^^^"; };
  return "focus " + held(e.Concept) + " from " + e.Start + " to " + e.End +
         " active 0 specific ^^^^^ relationship ^^^^^ temporal " + held(e.Temporal) +
         " notes [" + e.Notes + "]";
}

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
          CE("195967001", "Asthma \xE9" "t\xE9", "SCT"),
          CE("195967001", "Asthma\xE2\x80\xA8" "wheeze\xE2\x80\xA9" "chest", "SCT"),
          CE("195967001", "\xEF\xBB\xBF" "Asthma", "SCT"),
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
      "00000000", "20290101", "20270103", "201503041230"};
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
          "Childhood asthma\r\n",
          "   ",
          "caf\xE9" " au lait",
          "\xEF\xBB\xBF" "begins with a mark",
          "line\xE2\x80\xA8" "separator\xE2\x80\xA9" "paragraph",
          std::string(2000, 'n')};
}

class LightRows : public history_test::THistoryListsTest {
 protected:
  void TearDown() override {
    ReleaseEmbeddedSnomedLookup();
    THistoryListsTest::TearDown();
  }

  // Each entry in a light row and in a row whose frame is made, both left untouched: each writes
  // the entry as it was read, the light row answers as the made row does and makes no frame.
  // Returns how many rows answered without one.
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
      const std::string lightEntry = EntryText(unmade.RetrieveItem(0));
      const std::string lightAnswers = Answers(unmade, 0, Model().AddOBX());
      List made;
      made.SetTopLevelConcept(hierarchy);
      made.AddItem(entry);
      made.Row(0)->EntryFrame();
      const std::string madeEntry = EntryText(made.RetrieveItem(0));
      const std::string madeAnswers = Answers(made, 0, Model().AddOBX());
      // The first few that differ are shown; the rest are counted.
      if ((lightAnswers != madeAnswers || lightEntry != AsRead(e) || madeEntry != AsRead(e)) &&
          ++differing <= 3) {
        EXPECT_EQ(lightEntry, AsRead(e)) << what << " light";
        EXPECT_EQ(madeEntry, AsRead(e)) << what << " made";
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
    // Every light row answers without its frame.
    EXPECT_EQ(lightIllnesses, static_cast<int>(entries.size())) << controlKind;
    EXPECT_EQ(lightProcedures,
              static_cast<int>((wholeCalendar ? procedureEntries : entries).size()))
        << controlKind;
  }

  ScopedFolder FConcepts{"light-rows-concepts"};
};

TEST_F(LightRows, AnUntouchedRowWritesWhatItReadLightOrMadeWithEveryConceptControl) {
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
      EXPECT_TRUE(unmade->Row(i)->AnswersUnmade()) << i;
      EXPECT_EQ(Answers(*unmade, i, Model().AddOBX()), Answers(*made, i, Model().AddOBX())) << i;
      EXPECT_FALSE(unmade->Row(i)->HasEntryFrame()) << i;
    }
  }
}

// The OBX lines of a saved record: the rest carries the time it was written.
std::string SavedOBX(const std::string& er7) {
  std::string lines;
  for (std::size_t start = 0; start < er7.size();) {
    std::size_t end = er7.find('\r', start);
    if (end == std::string::npos) end = er7.size();
    if (er7.compare(start, 4, "OBX|") == 0) lines += er7.substr(start, end - start) + "\n";
    start = end + 1;
  }
  return lines;
}

// One field of each row edited in its frame, in turn the concept, the notes, the start date and
// (an illness's) end date: the row writes that field as the frame gives it and keeps every other
// as read, an illness's temporal context as read unless a date was edited (then the one its dates
// select). A record saved of the rows, edited or left as read, holds what a record of the
// expected entries holds.
TEST_F(LightRows, AnEditedRowWritesTheFieldsEditedAndKeepsTheOthersAsRead) {
  const TGeneratedEntry plain{CE("195967001", "Asthma", "SCT"), "201503041230", "",
                              nullptr, "Childhood asthma"};
  std::vector<TGeneratedEntry> entries;
  for (const TRef<IHL7CE>& focus : Concepts()) {
    TGeneratedEntry e = plain;
    e.Concept = focus;
    entries.push_back(e);
  }
  for (const std::string& notes : Notes()) {
    TGeneratedEntry e = plain;
    e.Notes = notes;
    entries.push_back(e);
  }
  for (const TRef<IHL7CE>& context : TemporalContexts()) {
    TGeneratedEntry e = plain;
    e.Temporal = context;
    e.End = "2016";
    entries.push_back(e);
  }
  const TRef<IHL7CE> chosen = CE("38341003", "Hypertension", "SCT");
  for (const bool illnesses : {true, false}) {
    SCOPED_TRACE(illnesses ? "illnesses" : "procedures");
    const int fields = illnesses ? 4 : 3;
    for (const bool edited : {false, true}) {
      SCOPED_TRACE(edited ? "one field edited a row" : "untouched");
      std::unique_ptr<TfrHistoryEntryList> list;
      if (illnesses)
        list = std::make_unique<TfrPastIllnessList>();
      else
        list = std::make_unique<TfrPastHistoryList>();
      list->BeginUpdate();
      for (const TGeneratedEntry& e : entries) list->AddItem(Made(e));
      list->EndUpdate();
      const TRef<ICENSnomedContextList> expected = MakeRef<TCENSnomedContextList>();
      for (int row = 0; row < list->Count(); ++row) {
        TGeneratedEntry want = entries[static_cast<std::size_t>(row)];
        // Every other row untouched keeps its frame unmade.
        if (edited || row % 2 == 0) list->Row(row)->EntryFrame();
        if (edited) {
          TfrHistoryEntry* frame = list->Row(row)->EntryFrame();
          auto* illness = dynamic_cast<TfrPastIllness*>(frame);
          auto* procedure = dynamic_cast<TfrPastHistory*>(frame);
          switch (row % fields) {
            case 0:
              frame->edSMCode->SetSelectedConcept(chosen);
              want.Concept = frame->edSMCode->SelectedConcept();
              break;
            case 1:
              frame->edNotes->SetHL7FreeText("Worse in winter");
              want.Notes = frame->edNotes->HL7FreeText();
              break;
            case 2: {
              THL7DateEdit* date = illness ? illness->edStartDate : procedure->edDate;
              date->setText(QStringLiteral("2011"));
              want.Start = date->HL7DateTime();
              if (illness) want.Temporal = illness->cbxTemporalContext->CE();
              break;
            }
            default:
              illness->edEndDate->setText(QStringLiteral("2013"));
              want.End = illness->edEndDate->HL7DateTime();
              want.Temporal = illness->cbxTemporalContext->CE();
          }
        }
        SCOPED_TRACE(row);
        EXPECT_EQ(EntryText(list->RetrieveItem(row)), AsRead(want));
        if (list->Row(row)->isValid()) expected->Add(Made(want));
      }
      const TRef<ICENSnomedContextList> none = MakeRef<TCENSnomedContextList>();
      const TRef<ICENSnomedContextList> members = list->Members();
      EXPECT_GT(members->GetCount(), list->Count() / 2);
      EXPECT_EQ(SavedOBX(history_test::PastHistoryRecordER7(Model(), illnesses ? members : none,
                                                            illnesses ? none : members)),
                SavedOBX(history_test::PastHistoryRecordER7(Model(), illnesses ? expected : none,
                                                            illnesses ? none : expected)));
    }
  }
}

}  // namespace
}  // namespace light_rows_test
}  // namespace halyard
