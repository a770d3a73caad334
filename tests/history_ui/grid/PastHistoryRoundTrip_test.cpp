// Past illnesses and procedures entered in the lists, written by the past history manager into a
// composed record, read back through the archetyped reader into the clinical history, and loaded
// into new lists: the new rows show the entries as they were entered.
#include <gtest/gtest.h>

#include <QTest>

#include <string>
#include <tuple>

#include "archetype/ArchetypedMessageReader.h"
#include "controls_ui/HL7DateEdit.h"
#include "controls_ui/HL7EditControls.h"
#include "history/archetyped/CENPastHistory.h"
#include "history/model/ebPastHistory.h"
#include "history_ui/grid/HistoryListsTest.h"
#include "history_ui/grid/fraPastHistory.h"
#include "history_ui/grid/fraPastHistoryList.h"
#include "history_ui/grid/fraPastIllness.h"
#include "history_ui/grid/fraPastIllnessList.h"
#include "terminology_ui/SnomedControl.h"

namespace halyard {
namespace {

using history_test::HistoryCE;

// A list's rows as text, one line each: concept, dates, temporal context, notes.
std::string DumpRows(TfrHistoryEntryList& list) {
  std::string text;
  for (int i = 0; i < list.Count(); ++i) {
    TebHistoryEntryPanel* row = list.Row(i);
    const TRef<IHL7CE> diagnosis = row->DiagnosisCode();
    text += diagnosis->GetIdentifier() + "^" + diagnosis->GetText() + "^" +
            diagnosis->GetNameOfCodingSystem();
    if (auto* procedure = dynamic_cast<TebPastHistoryPanel*>(row))
      text += " on " + procedure->Frame()->edDate->HL7DateTime();
    if (auto* illness = dynamic_cast<TebPastIllnessPanel*>(row))
      text += " from " + illness->StartDate() + " to " + illness->EndDate() + " " +
              illness->TemporalContext()->GetIdentifier() + "^" +
              illness->TemporalContext()->GetText();
    text += " notes " + row->EntryFrame()->edNotes->toPlainText().toStdString() + "\n";
  }
  return text;
}

class PastHistoryRoundTrip : public history_test::THistoryListsTest {
 protected:
  static void Type(QWidget* widget, const char* text) {
    QTest::keyClicks(widget, QString::fromUtf8(text));
  }

  // The record with its root, the past illnesses and the procedures, as ER7.
  std::string Written(const TRef<ICENSnomedContextList>& illnesses,
                      const TRef<ICENSnomedContextList>& procedures) {
    return history_test::PastHistoryRecordER7(Model(), illnesses, procedures);
  }
};

TEST_F(PastHistoryRoundTrip, EntriesReadBackShowAsTheyWereEntered) {
  TfrPastIllnessList illnesses;
  illnesses.SetTopLevelConcept(TsmTopLevelConcept::tlClinicalFinding);
  illnesses.SetTag(1);
  const struct {
    const char* Code;
    const char* Text;
    const char* Start;
    const char* End;
    const char* Notes;
  } entered[] = {
      {"195967001", "Asthma", "1/2/1990", "2005", "Childhood asthma"},
      {"38341003", "Hypertension", "2012", "", "On treatment"},
      {"73211009", "Diabetes mellitus", "", "", ""},
      {"", "", "2001", "", "no concept: cleaned up"},
      {"22298006", "Myocardial infarction", "", "6/2019", ""},
  };
  for (const auto& e : entered) {
    auto* row = dynamic_cast<TebPastIllnessPanel*>(illnesses.AddItem(nullptr));
    ASSERT_NE(row, nullptr);
    row->Frame()->edSMCode->SetSelectedConcept(HistoryCE(e.Code, e.Text));
    Type(row->Frame()->edStartDate, e.Start);
    Type(row->Frame()->edEndDate, e.End);
    Type(row->Frame()->edNotes, e.Notes);
  }
  TfrPastHistoryList procedures;
  procedures.SetTopLevelConcept(TsmTopLevelConcept::tlProcedure);
  procedures.SetTag(2);
  for (const auto& [code, text, date, notes] :
       {std::tuple{"80146002", "Appendicectomy", "13/6/1998", "Laparoscopic"},
        std::tuple{"173422009", "Tonsillectomy", "", ""}}) {
    auto* row = dynamic_cast<TebPastHistoryPanel*>(procedures.AddItem(nullptr));
    ASSERT_NE(row, nullptr);
    row->Frame()->edSMCode->SetSelectedConcept(HistoryCE(code, text));
    Type(row->Frame()->edDate, date);
    Type(row->Frame()->edNotes, notes);
  }
  illnesses.CleanupInvalidEntries();
  procedures.CleanupInvalidEntries();
  const std::string illnessRows = DumpRows(illnesses);
  const std::string procedureRows = DumpRows(procedures);
  EXPECT_EQ(illnessRows,
            "195967001^Asthma^SCT from 19900201 to 2005 410587003^Past - specified notes "
            "Childhood asthma\n"
            "38341003^Hypertension^SCT from 2012 to  410584005^Current - specified notes "
            "On treatment\n"
            "73211009^Diabetes mellitus^SCT from  to  410589000^All times past notes \n"
            "22298006^Myocardial infarction^SCT from  to 201906 410588008^Past - unspecified "
            "notes \n");
  EXPECT_EQ(procedureRows,
            "80146002^Appendicectomy^SCT on 19980613 notes Laparoscopic\n"
            "173422009^Tonsillectomy^SCT on  notes \n");

  const std::string message = Written(illnesses.Members(), procedures.Members());
  TRef<IArchetypedMessageReader> reader = NewArchetypedMessageReader();
  reader->ReadHL7String(message, 0);
  const TRef<ICENPatientHistoryv2> history = TCENPastHistory::CreateFoReader(reader);
  ASSERT_EQ(history->PastHistoryCount(), 4) << message;
  ASSERT_EQ(history->SurgicalHistoryCount(), 2) << message;

  TfrPastIllnessList illnessesRead;
  illnessesRead.BeginUpdate();
  for (std::int32_t index = 0; index < history->PastHistoryCount(); ++index)
    illnessesRead.AddItem(history->GetPastHistory(index));
  illnessesRead.EndUpdate();
  TfrPastHistoryList proceduresRead;
  proceduresRead.BeginUpdate();
  for (std::int32_t index = 0; index < history->SurgicalHistoryCount(); ++index)
    proceduresRead.AddItem(history->GetSurgicalHistory(index));
  proceduresRead.EndUpdate();
  EXPECT_EQ(DumpRows(illnessesRead), illnessRows);
  EXPECT_EQ(DumpRows(proceduresRead), procedureRows);
  for (int i = 0; i < illnessesRead.Count(); ++i) EXPECT_TRUE(illnessesRead.Row(i)->isValid()) << i;

  // Written again from the rows read, the record is the same.
  const std::string again = Written(illnessesRead.Members(), proceduresRead.Members());
  const auto obx = [](const std::string& text) { return text.substr(text.find("OBX|")); };
  EXPECT_EQ(obx(again), obx(message));
}

}  // namespace
}  // namespace halyard
