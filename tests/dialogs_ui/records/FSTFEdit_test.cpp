// "STF Editor" offscreen through its own editing model, with the loopback messaging server
// answering the master-file update (MFN), the look-ups and reload (MFQ) and the HI service (SPQ):
// the country panels, the take-over of a record found for an identifier, the identifier checks,
// the checks of the record, the site fields, and the MFN^M02 sent, field by field.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "controls_ui/HL7DTComboBox.h"
#include "controls_ui/HL7DateEdit.h"
#include "controls_ui/HL7EditControls.h"
#include "controls_ui/HL7LookupComboBox.h"
#include "controls_ui/ebButtons.h"
#include "controls_ui/ebframeButton.h"
#include "core/SysUtils.h"
#include "core/UserMessages.h"
#include "dialogs_ui/DataTypeEditorsTestSupport.h"
#include "dialogs_ui/DialogActions.h"
#include "dialogs_ui/DialogsLoopbackFixture.h"
#include "dialogs_ui/EditingModelDialogsUI.h"
#include "dialogs_ui/RegisterDialogsUI.h"
#include "dialogs_ui/StaffLookupTestSupport.h"
#include "dialogs_ui/datatypes/DataTypeEditSupport.h"
#include "dialogs_ui/lookups/FLookupHPIIFromHI.h"
#include "dialogs_ui/lookups/HL7StaffLookup.h"
#include "dialogs_ui/lookups/fraDynamicButtons.h"
#include "dialogs_ui/lookups/frmStaffLookup.h"
#include "dialogs_ui/lookups/frmStaffPreview.h"
#include "dialogs_ui/records/FSTFEdit.h"
#include "editing/HL7EditingModel.h"
#include "editing/RegisterEditing.h"
#include "hl7/ISTFGen.h"
#include "html/pages/UPersonHTMLPages.h"
#include "parsers/RegisterParsers.h"
#include "ui/ClientErrHnd.h"
#include "ui/UiTestSupport.h"
#include "ui/ebDialogs.h"

namespace halyard {
namespace {

constexpr const char* kSTFEditHPII = "8003610000000014";
constexpr const char* kSTFEditHPIO = "8003620000000005";

// Active Dr Ann Jones, primary key 42, provider number 2540617F, work phone (07) 3333 4444,
// practice in Toowong QLD 4066, Australia.
constexpr const char* kSTFEditRecord =
    "STF|42^^L|2540617F^^^AUSHICPR^UPIN|Jones^Ann^^^Dr^^L||F|19700304|A|||"
    "^WPN^PH^^61^07^33334444|12 Smith St^Toowong Clinic^Toowong^QLD^4066^AUS^O";

std::string STFEditMFNReply(const std::string& mfiKey, const std::string& status = "S") {
  return "MSH|^~\\&|SRV|FAC||C|20240601||MFK^M02|R1|P|2.3.1\rMSA|AA|1\r" +
         (mfiKey.empty() ? std::string() : "MFI|" + mfiKey + "|UPD|||AL\r") + "MFA|MUP|42|" +
         "20240601|" + status + "^Rejected by the directory\r";
}

// Types as a user would: the edit's text replaced key by key.
void STFEditType(QWidget* edit, const std::string& text) {
  edit->setFocus();
  if (auto* line = qobject_cast<QLineEdit*>(edit)) line->selectAll();
  QTest::keyClick(edit, Qt::Key_Backspace);
  if (!text.empty()) QTest::keyClicks(edit, QString::fromStdString(text));
}

class STFEditorTest : public TStaffLoopbackTest {
 protected:
  void SetUp() override {
    // The date edits read what is typed through the date-entry grammar.
    RegisterParsers();
    TStaffLoopbackTest::SetUp();
    FModel = std::make_unique<THL7EditingModel>();
    const std::filesystem::path cache = FFolder / "cache/cds";
    std::filesystem::create_directories(cache);
    std::ofstream(cache / "399.csv")
        << "id,code,text,scheme\n1,AUS,Australia,HL7\n2,NZL,New Zealand,HL7\n3,GBR,United "
           "Kingdom,HL7\n";
    std::ofstream(cache / "1.csv") << "id,code,text,scheme\n1,F,Female,HL7\n2,M,Male,HL7\n";
    SetSTFEditQuestionHook(
        [this](TMsgDlgType, const std::string& text, const std::vector<TSTFEditAnswer>&) {
          Questions.push_back(text);
          return Answer;
        });
  }
  void TearDown() override {
    TFrmSTFEdit::SetDialogRunner(nullptr);
    SetSTFEditQuestionHook(nullptr);
    FModel.reset();
    TStaffLoopbackTest::TearDown();
  }

  // Runs the editor over `stf` (a new record without one) with `steps` in place of the user;
  // the editor's result and, on OK, the record written back.
  bool RunEditor(const std::string& stf, bool newRecord,
                 const std::function<void(TFrmSTFEdit&)>& steps,
                 THL7MessageType kind = THL7MessageType::mtORU_W) {
    FModel->SetSTF_Text(stf);
    TFrmSTFEdit::SetDialogRunner([&](TFrmSTFEdit& editor) {
      editor.RzErrorHandler->SetDialogRunner([this](TFrmErrorDlg&) {
        ++ErrorLists;
        return ErrorAnswer;
      });
      editor.HL7StaffPreview->OnFormReady = [this](TFrmStaffPreview& form) {
        ++Previews;
        const int answer = PreviewAnswer;
        QMetaObject::invokeMethod(
            &form, [&form, answer] { form.done(answer); }, Qt::QueuedConnection);
      };
      steps(editor);
      return editor.result();
    });
    return TFrmSTFEdit::EditSTF(nullptr, *FModel, newRecord, kind);
  }
  // OK as the button runs it; a failure's text lands in Failures.
  void PressOK(TFrmSTFEdit& editor) {
    TMessageBoxCapture boxes;
    ReportedDialogAction([&] { editor.actOKExecute(); });
    for (const auto& box : boxes.Shown()) Failures.push_back(box.second);
  }
  std::vector<std::string> Entries(TFrmSTFEdit& editor) {
    std::vector<std::string> entries;
    for (int index = 0; index < editor.RzErrorHandler->ErrorCount(); ++index)
      entries.push_back(editor.RzErrorHandler->GetError(index).ErrorText());
    return entries;
  }
  std::vector<std::string> Requests(const std::string& kind) {
    std::vector<std::string> found;
    for (const std::string& body : Bodies())
      if (body.find("|" + kind + "^") != std::string::npos) found.push_back(body);
    return found;
  }

  std::unique_ptr<THL7EditingModel> FModel;
  std::vector<std::string> Questions;
  std::vector<std::string> Failures;
  TSTFEditAnswer Answer = TSTFEditAnswer::OK;
  int ErrorAnswer = 0;  // the error list closed without Proceed
  int ErrorLists = 0;
  int PreviewAnswer = mrYes;
  int Previews = 0;
};

TEST_F(STFEditorTest, TheUpdateSentIsAnExactMFNAndTheStoredRecordComesBack) {
  FResponder = [](const std::string& key, const std::string&) -> std::string {
    if (key == "MFN") return STFEditMFNReply("42");
    if (key == "MFQ") {
      TStaffFixtureRecord stored;
      stored.Family = "Jones";
      stored.Given = "Annabel";
      stored.ProviderNumber = "2540617F";
      stored.PrimaryKey = "42";
      return StaffFixtureReply({stored});
    }
    return {};
  };
  ErrorAnswer = mrProceed;
  const bool accepted = RunEditor(kSTFEditRecord, false, [&](TFrmSTFEdit& editor) {
    EXPECT_FALSE(editor.ebButtons1->btnOKButton()->isEnabled());
    STFEditType(editor.edFaxAreaCode, "07");
    STFEditType(editor.edFax, "33335555");
    STFEditType(editor.edMobile, "0412345678");
    EXPECT_TRUE(editor.ebButtons1->btnOKButton()->isEnabled());
    PressOK(editor);
    // Warnings only: the user may proceed past them.
    EXPECT_EQ(ErrorLists, 1);
    EXPECT_EQ(Entries(editor), (std::vector<std::string>{kNoHPII, kNoHPIO}));
  });
  EXPECT_TRUE(accepted);
  EXPECT_TRUE(Failures.empty()) << Failures.front();
  const std::vector<std::string> updates = Requests("MFN");
  ASSERT_EQ(updates.size(), 1U);
  const std::string& mfn = updates[0];
  const auto field = [&](const char* segment, std::size_t index) {
    return TDialogsLoopbackTest::DialogsFieldOf(mfn, segment, index);
  };
  // The header counts its separator as field 1.
  EXPECT_EQ(field("MSH", 8), "MFN^M02");
  EXPECT_EQ(field("MFI", 1), "STF");
  EXPECT_EQ(field("MFI", 3), "UPD");
  EXPECT_EQ(field("MFI", 6), "AL");
  EXPECT_EQ(field("MFE", 1), "MUP");
  EXPECT_EQ(field("MFE", 4), "42");
  EXPECT_EQ(field("STF", 1), "42^^L");
  EXPECT_EQ(field("STF", 2), "2540617F^^^AUSHICPR^UPIN");
  EXPECT_EQ(field("STF", 3), "Jones^Ann^^^Dr^^L");
  EXPECT_EQ(field("STF", 5), "F");
  EXPECT_EQ(field("STF", 6), "19700304");
  EXPECT_EQ(field("STF", 7), "A");
  // Every phone with an area code carries the full number "(area)local"; one without, the
  // local number alone.
  EXPECT_EQ(field("STF", 10),
            "(07)33334444^WPN^PH^^61^07^33334444~0412345678^WPN^CP^^^^0412345678~"
            "(07)33335555^WPN^FX^^^07^33335555");
  EXPECT_EQ(field("STF", 11), "12 Smith St^Toowong Clinic^Toowong^QLD^4066^AUS^O");
  // The stored record replaced the edited one.
  EXPECT_EQ(FModel->STF()->GetStaff_Name()->GetGivenName(), "Annabel");
  const std::vector<std::string> reloads = Requests("MFQ");
  ASSERT_EQ(reloads.size(), 1U);
  EXPECT_NE(reloads[0].find("42"), std::string::npos);
}

// The record as the reply of a look-up or reload carries it.
std::string STFEditFound(const std::string& given, const std::string& key = "77") {
  TStaffFixtureRecord found;
  found.Family = "Jones";
  found.Given = given;
  found.ProviderNumber = "0001234W";
  found.PrimaryKey = key;
  found.City = "Toowong";
  found.State = "QLD";
  found.PostCode = "4066";
  return StaffFixtureReply({found});
}

TEST_F(STFEditorTest, EventKeyAndFailureOfTheUpdateTable) {
  struct Case {
    const char* name;
    std::string record;
    bool newRecord;
    bool toggleActive;
    std::string mfiKey;  // "" for a reply without MFI
    std::string mfaStatus;
    bool reloadFinds;
    const char* event;
    std::string failure;  // "" when OK closes the editor
  };
  const std::string active = kSTFEditRecord;
  std::string inactive = active;
  inactive.replace(inactive.find("|A|"), 3, "|I|");
  std::string textKey = active;
  textKey.replace(0, 6, "STF|ab");
  const Case cases[] = {
      {"new record", active, true, false, "43", "S", true, "MAD", ""},
      {"active stays active", active, false, false, "42", "S", true, "MUP", ""},
      {"active saved inactive", active, false, true, "", "S", true, "MDC", ""},
      {"inactive saved active", inactive, false, true, "", "S", true, "MAC", ""},
      {"inactive stays inactive", inactive, false, false, "42", "S", true, "MUP", ""},
      {"no key in the reply", active, false, false, "", "S", true, "MUP", kNoKeyReturned},
      {"a key that is no number", active, false, false, "K", "S", true, "MUP", kNoKeyReturned},
      {"the stored record is not found", active, false, false, "42", "S", false, "MUP",
       kNoKeyReturned},
      {"the update is refused", active, false, false, "42", "E", true, "MUP",
       "Doctor Update failed : Rejected by the directory"},
      {"a primary key that is no number", textKey, false, true, "", "S", true, "MDC",
       "'ab' is not a valid integer value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      std::lock_guard<std::mutex> guard(FLock);
      FBodies.clear();
    }
    Failures.clear();
    FResponder = [&c](const std::string& key, const std::string& body) -> std::string {
      if (key == "MFN") return STFEditMFNReply(c.mfiKey, c.mfaStatus);
      if (key != "MFQ") return {};
      // The name check of a new record finds nobody; the reload finds the stored record.
      if (body.find("Jones") != std::string::npos) return StaffFixtureReply({});
      return c.reloadFinds ? STFEditFound("Stored", "42") : StaffFixtureReply({});
    };
    ErrorAnswer = mrProceed;
    const bool accepted = RunEditor(c.record, c.newRecord, [&](TFrmSTFEdit& editor) {
      if (c.toggleActive)
        editor.cbActive->click();
      else
        STFEditType(editor.edDegree, "MBBS");
      PressOK(editor);
    });
    EXPECT_EQ(accepted, c.failure.empty());
    EXPECT_EQ(Failures,
              c.failure.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.failure});
    const std::vector<std::string> updates = Requests("MFN");
    ASSERT_EQ(updates.size(), 1U);
    EXPECT_EQ(TDialogsLoopbackTest::DialogsFieldOf(updates[0], "MFE", 1), c.event);
    if (accepted) {
      EXPECT_EQ(FModel->STF()->GetStaff_Name()->GetGivenName(), "Stored");
      const std::vector<std::string> reloads = Requests("MFQ");
      ASSERT_FALSE(reloads.empty());
      const std::string expectedKey = c.mfiKey.empty() ? "42" : c.mfiKey;
      EXPECT_NE(reloads.back().find(expectedKey), std::string::npos) << reloads.back();
    } else {
      // The caller's record is left as it was.
      EXPECT_EQ(FModel->STF()->GetStaff_Name()->GetGivenName(), "Ann");
    }
  }
}

TEST_F(STFEditorTest, CountryPanelsAndTheirIdentifiers) {
  RunEditor(kSTFEditRecord, false, [&](TFrmSTFEdit& editor) {
    EXPECT_FALSE(editor.pnlAusIdentifiers->isHidden());
    EXPECT_TRUE(editor.pnlNZIdentifiers->isHidden());
    EXPECT_FALSE(editor.edState->isHidden());
    editor.edCountry->SetHL7Code("NZL");
    EXPECT_TRUE(editor.pnlAusIdentifiers->isHidden());
    EXPECT_FALSE(editor.pnlNZIdentifiers->isHidden());
    EXPECT_TRUE(editor.edState->isHidden());
    EXPECT_TRUE(editor.lblState->isHidden());
    // Leaving Australia empties the provider number.
    EXPECT_EQ(editor.edProviderNumber->text(), QString());
    EXPECT_FALSE(editor.STF()->GetStaff_ID_Code_List()->ItemExists(TCXType::cxProviderNumber) &&
                 !editor.STF()
                      ->GetStaff_ID_Code_List()
                      ->GetSpecificItem(TCXType::cxProviderNumber)
                      ->GetIDNumber()
                      .empty());
    STFEditType(editor.edNZ_CPN, "18ABCD");
    STFEditType(editor.edNZ_FacilityId, "FB9964-G");
    EXPECT_EQ(editor.STF()
                  ->GetStaff_ID_Code_List()
                  ->GetSpecificItem(TCXType::cxNewZealandHPIForCommonPersonNumber)
                  ->GetIDNumber(),
              "18ABCD");
    editor.edCountry->SetHL7Code("GBR");
    EXPECT_TRUE(editor.pnlNZIdentifiers->isHidden());
    EXPECT_FALSE(editor.edState->isHidden());
    EXPECT_EQ(editor.edNZ_CPN->text(), QString());
    EXPECT_EQ(editor.edNZ_FacilityId->text(), QString());
    TRef<IHL7CX> cpn;
    if (editor.STF()->GetStaff_ID_Code_List()->FindCompatibleItem(
            TCXType::cxNewZealandHPIForCommonPersonNumber, cpn)) {
      EXPECT_EQ(cpn->GetIDNumber(), "");
    }
  });
}

TEST_F(STFEditorTest, AnIdentifierInUseIsOfferedForTakeOverTable) {
  struct Case {
    const char* name;
    std::string typed;
    bool found;
    int preview;  // the preview's answer
    TSTFEditAnswer warning;
    bool runsToTheEnd;
    std::string numberAfter;
    std::string givenAfter;
    bool newRecordAfter;
    std::vector<std::string> questions;
    int errorLists;
  };
  const std::vector<std::string> differ{kEnterDifferentIdentifier};
  const Case cases[] = {
      {"Yes takes the found record over",
       "0001234W",
       true,
       mrYes,
       TSTFEditAnswer::OK,
       true,
       "0001234W",
       "Server",
       true,
       {},
       0},
      {"No and OK empties the identifier", "0001234W", true, mrNo, TSTFEditAnswer::OK, false, "",
       "Ann", false, differ, 0},
      {"No and Ignore keeps it", "0001234W", true, mrNo, TSTFEditAnswer::Ignore, true, "0001234W",
       "Ann", false, differ, 0},
      {"closed without an answer is No", "0001234W", true, 0, TSTFEditAnswer::Ignore, true,
       "0001234W", "Ann", false, differ, 0},
      {"nobody holds it",
       "0001234W",
       false,
       mrYes,
       TSTFEditAnswer::OK,
       true,
       "0001234W",
       "Ann",
       false,
       {},
       0},
      {"an invalid number stops at once",
       "2540617A",
       true,
       mrYes,
       TSTFEditAnswer::OK,
       false,
       "2540617A",
       "Ann",
       false,
       {},
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Questions.clear();
    ErrorLists = 0;
    Previews = 0;
    PreviewAnswer = c.preview;
    Answer = c.warning;
    FResponder = [&c](const std::string& key, const std::string&) -> std::string {
      if (key != "MFQ") return {};
      return c.found ? STFEditFound("Server") : StaffFixtureReply({});
    };
    RunEditor(kSTFEditRecord, false, [&](TFrmSTFEdit& editor) {
      STFEditType(editor.edProviderNumber, c.typed);
      EXPECT_EQ(RunsToTheEnd([&] { editor.ProviderNumberExit(); }), c.runsToTheEnd);
      EXPECT_EQ(editor.edProviderNumber->text().toStdString(), c.numberAfter)
          << Supports<IHL7Segment>(editor.STF())->GetSegmentString();
      EXPECT_EQ(editor.STF()->GetStaff_Name()->GetGivenName(), c.givenAfter);
      EXPECT_EQ(editor.NewRecord(), c.newRecordAfter);
      EXPECT_EQ(Questions, c.questions);
      EXPECT_EQ(ErrorLists, c.errorLists);
      if (c.errorLists > 0) {
        EXPECT_EQ(Entries(editor), (std::vector<std::string>{kProviderNumberInvalid}));
      }
      if (c.preview == mrYes && c.found && c.errorLists == 0) {
        EXPECT_EQ(editor.EditCounter(), 1);
      }
    });
  }
}

TEST_F(STFEditorTest, HPIIAndHPIOAreCheckedTogether) {
  struct Case {
    const char* hpii;
    const char* hpio;
    bool runsToTheEnd;
    std::vector<std::string> entries;
    bool lookedUp;
  };
  const std::string badHPII = "8003610000000015";
  const std::string badHPIO = "8003620000000006";
  const Case cases[] = {
      {badHPII.c_str(), kSTFEditHPIO, false, {"AU HPI-I \"" + badHPII + "\" is invalid"}, false},
      {kSTFEditHPII, badHPIO.c_str(), false, {"AU HPI-O \"" + badHPIO + "\" is invalid"}, false},
      {badHPII.c_str(),
       badHPIO.c_str(),
       false,
       {"AU HPI-I \"" + badHPII + "\" is invalid", "AU HPI-O \"" + badHPIO + "\" is invalid"},
       false},
      {kSTFEditHPII, kSTFEditHPIO, true, {}, true},
      {kSTFEditHPII, "", true, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.hpii) + "@" + c.hpio);
    {
      std::lock_guard<std::mutex> guard(FLock);
      FBodies.clear();
    }
    FResponder = [](const std::string& key, const std::string&) -> std::string {
      return key == "MFQ" ? StaffFixtureReply({}) : std::string();
    };
    RunEditor(kSTFEditRecord, false, [&](TFrmSTFEdit& editor) {
      STFEditType(editor.edAUHPII, c.hpii);
      STFEditType(editor.edAUHPIO, c.hpio);
      EXPECT_EQ(RunsToTheEnd([&] { editor.AUIdentifiersExit(); }), c.runsToTheEnd);
      EXPECT_EQ(Entries(editor), c.entries);
      const std::vector<std::string> lookups = Requests("MFQ");
      EXPECT_EQ(!lookups.empty(), c.lookedUp);
      const std::string combined = std::string(c.hpii) + "@" + c.hpio;
      if (c.lookedUp) {
        EXPECT_NE(lookups[0].find(combined), std::string::npos);
      }
      // Typing rewrote the combined identifier: the pair when valid, else an empty number.
      TRef<IHL7CX> pair;
      if (editor.STF()->GetStaff_ID_Code_List()->FindCompatibleItem(
              TCXType::cxAUNationalProviderOrganisationIdentifier, pair)) {
        EXPECT_EQ(pair->GetIDNumber(), c.runsToTheEnd && *c.hpio ? combined : "");
      }
    });
  }
}

TEST_F(STFEditorTest, RecordChecksTable) {
  struct Case {
    const char* name;
    std::function<void(TFrmSTFEdit&)> change;
    THL7MessageType kind;
    std::vector<std::string> added;  // beside the record's own HPI-I and HPI-O warnings
  };
  const Case cases[] = {
      {"a good geocode",
       [](TFrmSTFEdit& e) { STFEditType(e.edtGeocode, "-26.671773,153.084908"); },
       THL7MessageType::mtORU_W,
       {}},
      {"latitude zero",
       [](TFrmSTFEdit& e) { STFEditType(e.edtGeocode, "0,153.084908"); },
       THL7MessageType::mtORU_W,
       {kGeocodeNotValid}},
      {"geocode without comma",
       [](TFrmSTFEdit& e) { STFEditType(e.edtGeocode, "-26.67"); },
       THL7MessageType::mtORU_W,
       {kGeocodeNotValid}},
      {"geocode of 26 characters",
       [](TFrmSTFEdit& e) { STFEditType(e.edtGeocode, "-26.6717731,153.0849081234"); },
       THL7MessageType::mtORU_W,
       {"Geocode can't be more than 25 characters in length."}},
      {"long first name",
       [](TFrmSTFEdit& e) { STFEditType(e.edFirstName, std::string(49, 'a')); },
       THL7MessageType::mtORU_W,
       {kFirstNameTooLong}},
      {"no first name",
       [](TFrmSTFEdit& e) { STFEditType(e.edFirstName, ""); },
       THL7MessageType::mtORU_W,
       {kFirstNameBlank}},
      {"blank surname",
       [](TFrmSTFEdit& e) { STFEditType(e.edFamilyName, "  "); },
       THL7MessageType::mtORU_W,
       {kMustEnterSurname}},
      {"long middle name",
       [](TFrmSTFEdit& e) { STFEditType(e.edMiddleName, std::string(49, 'm')); },
       THL7MessageType::mtORU_W,
       {kMiddleNameTooLong}},
      {"letters in the postcode",
       [](TFrmSTFEdit& e) { e.edPostCode->setEditText("40A6"); },
       THL7MessageType::mtORU_W,
       {kMustEnterPostcode}},
      {"invalid provider number",
       [](TFrmSTFEdit& e) { STFEditType(e.edProviderNumber, "2540617A"); },
       THL7MessageType::mtORU_W,
       {kProviderNumberInvalid}},
      {"own record without work phone",
       [](TFrmSTFEdit& e) { STFEditType(e.edWorkPhone, ""); },
       THL7MessageType::mtPKISTF,
       {kMustEnterPhone}},
      {"inactive",
       [](TFrmSTFEdit& e) { e.cbActive->click(); },
       THL7MessageType::mtORU_W,
       {kEntryInactive}},
      {"routing activation without HD",
       [](TFrmSTFEdit& e) { STFEditType(e.edZDLActivationDate, "01/01/2030"); },
       THL7MessageType::mtORU_W,
       {kZDLActivationWithoutHD}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunEditor(
        kSTFEditRecord, false,
        [&](TFrmSTFEdit& editor) {
          c.change(editor);
          editor.Model().Validate(false);
          std::vector<std::string> expected = c.added;
          expected.push_back(kNoHPII);
          expected.push_back(kNoHPIO);
          std::vector<std::string> entries = Entries(editor);
          std::sort(expected.begin(), expected.end());
          std::sort(entries.begin(), entries.end());
          EXPECT_EQ(entries, expected);
        },
        c.kind);
  }
}

TEST_F(STFEditorTest, ASiteHasNoPersonalFields) {
  RunEditor(kSTFEditRecord, false, [&](TFrmSTFEdit& editor) {
    STFEditType(editor.edMiddleName, "Beth");
    STFEditType(editor.edDegree, "MBBS");
    editor.chkSite->click();
    TRef<ISTF> stf = editor.STF();
    EXPECT_EQ(stf->GetStaff_Name()->GetMiddleName(), "");
    EXPECT_EQ(stf->GetStaff_Name()->GetDegree(), "");
    EXPECT_EQ(stf->GetStaff_Name()->GetPrefix(), "");
    EXPECT_EQ(stf->GetDate_Time_of_Birth(), "");
    EXPECT_EQ(stf->GetSex(), "");
    EXPECT_EQ(stf->GetStaff_Name()->GetFamilyName(), "Jones");
    for (QWidget* personal : std::initializer_list<QWidget*>{
             editor.edMiddleName, editor.edTitle, editor.edDegree, editor.DateOfBirthHL7DateEdit,
             editor.edSex, editor.edmaritalStatus})
      EXPECT_TRUE(personal->isHidden());
    editor.chkSite->click();
    EXPECT_FALSE(editor.edMiddleName->isHidden());
  });
}

TEST_F(STFEditorTest, TheHPIILookupIsFilledFromTheRecordAndItsAnswerTaken) {
  RunEditor(kSTFEditRecord, false, [&](TFrmSTFEdit& editor) {
    bool ran = false;
    editor.OnRunHPIILookup = [&](TfrmLookupHPIIFromHI& dialog) {
      ran = true;
      EXPECT_EQ(dialog.FamilyName(), "Jones");
      EXPECT_EQ(dialog.GivenName(), "Ann");
      EXPECT_EQ(dialog.Sex(), "F");
      EXPECT_EQ(dialog.DateOfBirth(), EncodeDate(1970, 3, 4));
      EXPECT_EQ(dialog.City(), "Toowong");
      EXPECT_EQ(dialog.State(), "QLD");
      EXPECT_EQ(dialog.PostCode(), "4066");
      EXPECT_EQ(dialog.StreetNo(), "12");
      EXPECT_EQ(dialog.StreetName(), "Smith");
      dialog.edHPIIResult->setText(kSTFEditHPII);
      return true;
    };
    editor.LookupHPIIClick();
    EXPECT_TRUE(ran);
    EXPECT_EQ(editor.edAUHPII->text().toStdString(), kSTFEditHPII);
    TRef<IHL7CX> hpii;
    ASSERT_TRUE(editor.STF()->GetStaff_ID_Code_List()->FindCompatibleItem(
        TCXType::cxAUNationalProviderIdentifier, hpii));
    EXPECT_EQ(hpii->GetIDNumber(), kSTFEditHPII);
  });
}

TEST_F(STFEditorTest, TheEditingModelAndTheResultsInboxOpenTheEditor) {
  RegisterEditing();
  RegisterDialogsUI();
  struct Opened {
    THL7MessageType kind;
    bool readOnly;
    bool newRecord;
  };
  std::vector<Opened> opened;
  TFrmSTFEdit::SetDialogRunner([&](TFrmSTFEdit& editor) {
    opened.push_back({editor.SaveConnectionType(), editor.ReadOnly(), editor.NewRecord()});
    return static_cast<int>(QDialog::Rejected);
  });
  ASSERT_TRUE(EditingModelDialogEntries().editSTF);
  ASSERT_TRUE(EditingModelDialogEntries().viewSTF);
  THL7EditingModel model;
  model.SetSTF_Text(kSTFEditRecord);
  EXPECT_FALSE(model.EditSTF());
  EXPECT_FALSE(model.AddSTF());
  EXPECT_FALSE(model.AddUsersSTFRecord());
  model.SetSTF_Text(kSTFEditRecord);
  EXPECT_FALSE(model.EditUsersSTFRecord());
  EXPECT_FALSE(model.ViewSTF());
  TRef<ISTF> stf = FModel->STF();
  ASSERT_TRUE(EditSTFRecord());
  EXPECT_FALSE(EditSTFRecord()->Edit(stf, false));
  const std::vector<std::tuple<THL7MessageType, bool, bool>> expected{
      {THL7MessageType::mtORU_W, false, false}, {THL7MessageType::mtORU_W, false, true},
      {THL7MessageType::mtPKISTF, false, true}, {THL7MessageType::mtPKISTF, false, false},
      {THL7MessageType::mtORU_W, true, false},  {THL7MessageType::mtORU_W, false, false}};
  ASSERT_EQ(opened.size(), expected.size());
  for (std::size_t index = 0; index < expected.size(); ++index) {
    SCOPED_TRACE(index);
    EXPECT_EQ(opened[index].kind, std::get<0>(expected[index]));
    EXPECT_EQ(opened[index].readOnly, std::get<1>(expected[index]));
    EXPECT_EQ(opened[index].newRecord, std::get<2>(expected[index]));
  }
  UnregisterDialogsUI();
}

TEST_F(STFEditorTest, OKLooksForTheNameWhenThereIsNoIdentifierTable) {
  // No provider number and no primary key: OK asks the directory for the name first.
  const std::string unnamed =
      "STF|||Jones^Ann^^^Dr^^L||F|19700304|A|||^WPN^PH^^61^07^33334444|"
      "12 Smith St^Toowong Clinic^Toowong^QLD^4066^AUS^O";
  struct Case {
    const char* name;
    int preview;
    bool stillOpen;
    const char* event;  // of the update sent, "" for none
  };
  const Case cases[] = {
      {"Yes shows the found record first", mrYes, true, ""},
      {"No adds the record as new", mrNo, false, "MAD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      std::lock_guard<std::mutex> guard(FLock);
      FBodies.clear();
    }
    PreviewAnswer = c.preview;
    ErrorAnswer = mrProceed;
    FResponder = [](const std::string& key, const std::string& body) -> std::string {
      if (key == "MFN") return STFEditMFNReply("77");
      if (key != "MFQ") return {};
      return body.find("Jones") != std::string::npos ? STFEditFound("Server")
                                                     : STFEditFound("Stored");
    };
    RunEditor(unnamed, true, [&](TFrmSTFEdit& editor) {
      STFEditType(editor.edDegree, "MBBS");
      PressOK(editor);
      EXPECT_EQ(editor.result() != QDialog::Accepted, c.stillOpen);
      EXPECT_EQ(Requests("MFN").empty(), std::string(c.event).empty());
      if (!Requests("MFN").empty()) {
        EXPECT_EQ(TDialogsLoopbackTest::DialogsFieldOf(Requests("MFN")[0], "MFE", 1), c.event);
      }
      if (c.stillOpen) {
        EXPECT_EQ(editor.STF()->GetStaff_Name()->GetGivenName(), "Server");
        EXPECT_FALSE(editor.NewRecord());
        EXPECT_FALSE(editor.pnlQDIdentifiers->isHidden());
        // The second OK does not ask again and updates the record it took over.
        PressOK(editor);
        ASSERT_EQ(Requests("MFN").size(), 1U);
        EXPECT_EQ(TDialogsLoopbackTest::DialogsFieldOf(Requests("MFN")[0], "MFE", 1), "MUP");
        EXPECT_EQ(editor.result(), QDialog::Accepted);
      }
    });
  }
}

TEST_F(STFEditorTest, TheHPIIIsValidatedWithTheHIServiceTable) {
  struct Case {
    const char* name;
    const char* hpii;
    std::string row;  // the service's answer
    TSTFEditAnswer answer;
    bool result;
    std::vector<std::string> questions;
  };
  const std::string hpii = kSTFEditHPII;
  const Case cases[] = {
      {"no HPI-I asks nothing", "", "", TSTFEditAnswer::Yes, true, {}},
      {"active", kSTFEditHPII, "OK|Active|", TSTFEditAnswer::No, true, {}},
      {"retired and continued",
       kSTFEditHPII,
       "OK|retired|",
       TSTFEditAnswer::Yes,
       true,
       {Format(kHPIIRetiredQuestion, {hpii})}},
      {"retired and stopped",
       kSTFEditHPII,
       "OK|Retired|",
       TSTFEditAnswer::No,
       false,
       {Format(kHPIIRetiredQuestion, {hpii})}},
      {"deactivated",
       kSTFEditHPII,
       "OK|Deactivated|",
       TSTFEditAnswer::Yes,
       true,
       {Format(kHPIIDeactivatedQuestion, {hpii})}},
      {"resolved",
       kSTFEditHPII,
       "OK|RESOLVED|",
       TSTFEditAnswer::No,
       false,
       {Format(kHPIIResolvedQuestion, {hpii})}},
      {"refused",
       kSTFEditHPII,
       "FAIL||Not known to the service",
       TSTFEditAnswer::OK,
       false,
       {Format(kUnableToValidateHPII, {"Not known to the service"})}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      std::lock_guard<std::mutex> guard(FLock);
      FBodies.clear();
    }
    Questions.clear();
    Answer = c.answer;
    FResponder = [&c](const std::string& key, const std::string&) -> std::string {
      if (key != "LOOKUP_HPII_BY_ID") return {};
      return std::string(kLoopbackReplyHeader) + "QAK|1|OK\rRDF|3|RESULT^ST^10~STATUS^ST^20~" +
             "MESSAGE^ST^200\rRDT|" + c.row + "\r";
    };
    RunEditor(kSTFEditRecord, false, [&](TFrmSTFEdit& editor) {
      STFEditType(editor.edAUHPII, c.hpii);
      EXPECT_EQ(editor.ValidateHPIIWithHI(), c.result);
      EXPECT_EQ(Questions, c.questions);
      EXPECT_EQ(Requests("SPQ").size(), *c.hpii ? 1U : 0U);
    });
  }
}

TEST_F(STFEditorTest, CityStateAndPostcodeCompletionTable) {
  auto postCodes = MakeRef<TDataTypeFakePostCode>();
  postCodes->Cities["RICHMOND"] = {{"3121"}, {"VIC"}};
  postCodes->Cities["SPRINGFIELD"] = {{"4300", "2250"}, {"QLD", "NSW"}};
  postCodes->PostCodeOf["SPRINGFIELD/QLD"] = "4300";
  SetFormsPostCodeService(postCodes);
  postCodes->Cities["RICHMOND NORTH"] = {{"3121"}, {"VIC"}};
  std::vector<std::string> picked;
  SetPickListHook([&](const std::string& caption, const std::vector<std::string>& items) {
    picked.push_back(caption);
    picked.insert(picked.end(), items.begin(), items.end());
    return items.empty() ? -1 : 0;
  });
  struct Case {
    const char* name;
    bool freeEditing;
    std::function<void(TFrmSTFEdit&)> steps;
    const char* state;
    const char* postCode;
    const char* city;
  };
  const Case cases[] = {
      {"one match fills state and postcode", false,
       [](TFrmSTFEdit& e) {
         STFEditType(e.edCity, "RICHMOND");
         e.CityExit();
       },
       "VIC", "3121", "RICHMOND"},
      {"several matches leave both to the user, the state then gives the postcode", false,
       [](TFrmSTFEdit& e) {
         STFEditType(e.edCity, "SPRINGFIELD");
         e.CityExit();
         EXPECT_EQ(e.edState->currentText(), QString());
         EXPECT_EQ(e.edPostCode->currentText(), QString());
         STFEditType(e.edState->lineEdit(), "QLD");
         e.StateExit();
       },
       "QLD", "4300", "SPRINGFIELD"},
      {"an unchanged city asks nothing", false, [](TFrmSTFEdit& e) { e.CityExit(); }, "QLD", "4066",
       "Toowong"},
      {"free editing asks nothing", true,
       [](TFrmSTFEdit& e) {
         STFEditType(e.edCity, "RICHMOND");
         e.CityExit();
       },
       "QLD", "4066", "RICHMOND"},
      {"F2 offers the matching cities, sorted", false,
       [](TFrmSTFEdit& e) {
         STFEditType(e.edCity, "RICH");
         e.edCity->Button()->trigger();
       },
       "VIC", "3121", "RICHMOND"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FGlobal->Set("GENERAL", "AllowFreeSTFEditing", c.freeEditing ? "True" : "False");
    postCodes->Calls = 0;
    RunEditor(kSTFEditRecord, false, [&](TFrmSTFEdit& editor) {
      c.steps(editor);
      EXPECT_EQ(editor.edState->currentText().toStdString(), c.state);
      EXPECT_EQ(editor.edPostCode->currentText().toStdString(), c.postCode);
      EXPECT_EQ(editor.edCity->text().toStdString(), c.city);
      TRef<IHL7XAD> address = editor.STF()->getOffice_Home_Address(0);
      EXPECT_EQ(address->GetState(), c.state);
      EXPECT_EQ(address->GetPostCode(), c.postCode);
      if (c.freeEditing) {
        EXPECT_EQ(postCodes->Calls, 0);
      }
    });
  }
  EXPECT_EQ(picked, (std::vector<std::string>{"Choose city", "RICHMOND", "RICHMOND NORTH"}));
  SetPickListHook(nullptr);
  SetFormsPostCodeService(nullptr);
}

TEST_F(STFEditorTest, LoadDemographicsTakesAnotherRecordsAddressesAndPhones) {
  TStaffFixtureRecord other;
  other.Family = "Smith";
  other.Given = "Bea";
  other.ProviderNumber = "0001234W";
  other.Practice = "Harbour Clinic";
  other.Street = "1 Quay St";
  other.City = "Sydney";
  other.State = "NSW";
  other.PostCode = "2000";
  other.WorkPhone = "0299991111";
  Script("MFQ", StaffFixtureReply({other}));
  ErrorAnswer = mrProceed;
  RunEditor(kSTFEditRecord, false, [&](TFrmSTFEdit& editor) {
    STFEditType(editor.edtGeocode, "-26.671773,153.084908");
    editor.HL7StaffLookup->OnDialogReady = [](TFrmStaffLookup& dialog) {
      QTimer::singleShot(0, &dialog, [&dialog] {
        QTest::keyClicks(dialog.Edit1(), "smith");
        QTest::keyClick(dialog.Edit1(), Qt::Key_Return);
        EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.HaveResults() == 1; }));
        QTest::mouseClick(dialog.Buttons()->btnOKButton(), Qt::LeftButton);
      });
    };
    const int before = editor.EditCounter();
    editor.LoadDemographicsClick();
    TRef<ISTF> stf = editor.STF();
    TRef<IHL7XAD> address = stf->getOffice_Home_Address(0);
    EXPECT_EQ(address->GetStreetAddress(), "1 Quay St");
    EXPECT_EQ(address->GetCity(), "Sydney");
    EXPECT_EQ(address->GetCountry(), "AUS");
    // The geocode belongs to the other practice.
    EXPECT_EQ(address->GetOtherGeographicDesignation(), "");
    EXPECT_EQ(editor.edCity->text().toStdString(), "Sydney");
    EXPECT_EQ(editor.edWorkPhone->text().toStdString(), "0299991111");
    // The person stays who they were.
    EXPECT_EQ(stf->GetStaff_Name()->GetFamilyName(), "Jones");
    EXPECT_EQ(editor.edProviderNumber->text().toStdString(), "2540617F");
    EXPECT_GT(editor.EditCounter(), before);
  });
}

}  // namespace
}  // namespace halyard
