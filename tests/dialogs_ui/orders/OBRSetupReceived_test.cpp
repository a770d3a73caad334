// The report form's entries for received results and message controllers, over a form that
// records what it is asked and a controller that owns a real model: the status and approval
// rules, what a received result's body becomes, the patient placeholder, the copy before a
// signature, silent runs, signing by the home facility, and the non-modal accept.
#include "dialogs_ui/orders/OBRSetupReceived.h"

#include <gtest/gtest.h>

#include <openssl/evp.h>

#include <memory>
#include <string>
#include <vector>

#include "PKI/PKISignORU.h"
#include "PKI/TestKeySignature.h"
#include "PKI/PKITokens.h"
#include "PKI/RegisterPKI.h"
#include "PKI/SignatureStrategies.h"
#include "core/UserMessages.h"
#include "editing/DataSourceIntf.h"
#include "editing/EditingTestSupport.h"
#include "editing/HL7EditingModel.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IOBRGen.h"
#include "hl7/IOBXGen.h"
#include "hl7/IPIDGen.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7client/handlers/DORXHandler.h"
#include "security/HL7SecurityIntf.h"
#include "support/ComboMessageAccess.h"
#include "support/TestHelpers.h"
#include "support/net/TestPKI.h"
#include "util/ebBase64.h"

namespace halyard {

// A named namespace of the file: the unity batches join test files.
namespace obrrecvtest {

// ---------------------------------------------------------------------------------------------
// Fakes

// The form as the entries see it: every setting kept, the editor's input recorded, the modal
// answer and the silent validation given by the test.
class TRecordingOBRForm : public IOBRSetupFormHost {
 public:
  THL7EditingModel& Model() override { return FModel; }
  void SetEditPaneVisible(bool value) override { EditPaneVisible = value; }
  void SetAllowImages(bool value) override { AllowImages = value; }
  void SetViewControl(TORUViewControl value) override { View = value; }
  TORUViewControl ViewControl() const override { return View; }
  void SetSetupMode(TORUSetupMode value) override { SetupMode = value; }
  void SetIsForUserEdit(bool value) override { ForUserEdit = value; }
  void SetIsNonModal(bool value) override { NonModal = value; }
  bool IsNonModal() const override { return NonModal; }
  void SetController(ISimpleHL7Message* controller) override { FController = controller; }
  ISimpleHL7Message* Controller() const override { return FController; }
  void SetEditableBoxVisible(bool value) override { EditableVisible = value; }
  void SetApprovalBoxVisible(bool value) override { ApprovalVisible = value; }
  void SetApprovalChecked(bool value) override { ApprovalChecked_ = value; }
  bool ApprovalChecked() const override { return ApprovalChecked_; }
  void SetApprovalEnabled(bool value) override { ApprovalEnabled = value; }
  void SetAbnormalBoxVisible(bool value) override { AbnormalVisible = value; }
  bool AbnormalBoxVisible() const override { return AbnormalVisible; }
  bool AbnormalChecked() const override { return Abnormal; }
  bool UrgentResultChecked() const override { return Urgent; }
  void SetOkCaption(const std::string& caption) override { OkCaption = caption; }
  // Records which rule was asked for and checks the box, so a test can see both the call and a
  // later clearing of the box.
  void ApplyApprovalDefault(bool tolvaneRule) override {
    ApprovalDefaults.push_back(tolvaneRule);
    ApprovalChecked_ = true;
  }
  void ApplyDefaultStartDate() override { ++DefaultStartDates; }
  void EditorSetFreeText(const std::string& text) override { EditorFreeText = text; }
  // Passes the text on to the form's model as well, so the editor and the model agree as soon as
  // the entry has filled the editor.
  void EditorSetRTF(const std::string& rtf) override {
    EditorRTF = rtf;
    FModel.SetRTF(rtf);
  }
  void EditorReloadFromModel() override { ++EditorReloads; }
  void InitialiseOnFirstShow() override { ++Initialised; }
  // Only silent validations are counted; the answer is `Valid` in both cases.
  bool ValidateForm(bool silent) override {
    SilentValidations += silent ? 1 : 0;
    return Valid;
  }
  // WhileShown plays the user: it runs after the entry has prepared the form and before the entry
  // gets the answer, so its changes are what the entry reads back.
  bool ExecModal() override {
    ++ModalShows;
    if (WhileShown) WhileShown(*this);
    return Accept;
  }
  void ShowNonModal() override { ++NonModalShows; }
  void HideForm() override { Hidden = true; }
  void ShowAgain() override {
    Hidden = false;
    ++ShownAgain;
  }
  // Freeing and releasing are only counted. The fixture's Forms vector owns the object, so tests
  // can still read the form and its model after the entry is done with it.
  void FreeForm() override { ++Freed; }
  void ReleaseForm() override { ++Released; }

  bool EditPaneVisible = false, AllowImages = false, ForUserEdit = false, NonModal = false;
  // These two boxes start out visible, so a test that finds one hidden knows that the entry hid
  // it.
  bool EditableVisible = true, ApprovalVisible = true, ApprovalChecked_ = false;
  bool ApprovalEnabled = true, AbnormalVisible = false, Abnormal = false, Urgent = false;
  bool Accept = true, Valid = true, Hidden = false;
  TORUViewControl View = vcNone;
  TORUSetupMode SetupMode = smSetup;
  std::string OkCaption = "&OK", EditorFreeText, EditorRTF;
  // One element per call, holding the argument, so a comparison with a whole vector checks the
  // number of calls and the rule together.
  std::vector<bool> ApprovalDefaults;
  int DefaultStartDates = 0, EditorReloads = 0, Initialised = 0, SilentValidations = 0;
  int ModalShows = 0, NonModalShows = 0, ShownAgain = 0, Freed = 0, Released = 0;
  std::function<void(TRecordingOBRForm&)> WhileShown;

 private:
  THL7EditingModel FModel;
  // Not owned; the fixture's ControllerHolder keeps the controller alive.
  ISimpleHL7Message* FController = nullptr;
};

class TFakeController : public ISimpleHL7Message {
 public:
  THL7EditingModel& ControllerModel() override { return FModel; }
  bool DoNotUploadMyHR() override { return false; }
  TExtendedBoolean PatientConsent() override { return ebUnknown; }
  // Notes whether the form was hidden at the moment of sending, which could not be told
  // afterwards. The cast holds because the forms in these tests are TRecordingOBRForm objects. The
  // send is counted before a throw, so a refused send counts too.
  bool SendEditedMessage(IOBRSetupFormHost& form) override {
    ++Sends;
    SentFormHidden = static_cast<TRecordingOBRForm&>(form).Hidden;
    if (SendThrows) throw EQDException("The server refused the message");
    return SendAnswer;
  }
  bool SendAnswer = true, SendThrows = false, SentFormHidden = false;
  int Sends = 0;

 private:
  THL7EditingModel FModel;
};

// Rights that may or may not send medical reports, and may send one report type.
class TReportRights : public TebInterfacedObject, public virtual IHL7Security {
 public:
  TReportRights(bool mayReport, std::string reportType)
      : FMayReport(mayReport), FReportType(std::move(reportType)) {}
// Each row of the included permission list expands through this macro. Its last argument is pasted
// onto HL7_SECURITY_QUERY_, so a row marked yes becomes an override and a row marked no becomes
// nothing.
#define HL7_PERMISSION(Bit, Value, Key, Caption, Description, Query, Wrapped) \
  HL7_SECURITY_QUERY_##Wrapped(Query)
// The generated override compares its own name, turned into a string, with the one permission of
// interest. All other queries answer false, even for a user who may report.
#define HL7_SECURITY_QUERY_yes(Query)                                           \
  bool Query() override {                                                       \
    return FMayReport && std::string_view(#Query) == "CanSend_Medical_Reports"; \
  }
#define HL7_SECURITY_QUERY_no(Query)
#include "security/HL7Permissions.def"
#undef HL7_SECURITY_QUERY_no
#undef HL7_SECURITY_QUERY_yes
#undef HL7_PERMISSION
  TRef<IHL7XCNList> AllValidusers() override {
    return nullptr;
  }
  bool isNonMedicalUser() override {
    return false;
  }
  TUserLevel UserLevel() override {
    return EmptyUserLevel();
  }
  std::string UserName() override {
    return {};
  }
  // With (false, "OTHER") just a type whose identifier is "OTHER" passes; with (true, "") each
  // type passes, even a null one. The null check has to come before GetIdentifier.
  bool HasPermissionToSendReportType(const TRef<IHL7CE>& type) override {
    return FMayReport || (type && type->GetIdentifier() == FReportType);
  }
  TRef<IHL7XCN> UserXCN() override {
    return nullptr;
  }
  void ReadXCNValues(const std::string&) override {}

 private:
  bool FMayReport;
  std::string FReportType;
};

// The practice's signing token, logged in.
class TPracticeToken : public TebInterfacedObject, public virtual IPKIToken {
 public:
  void* PsiObject() override { return nullptr; }
  std::string SerialNumber() override { return "1"; }
  std::string ALabel() override { return "Practice Key (Reader=R1)"; }
// Stubs one text property with an empty string. The macro is undefined again after the list so
// that it does not reach other test files joined into the same unit.
#define HALYARD_EMPTY(name)     \
  std::string name() override { \
    return {};                  \
  }
  HALYARD_EMPTY(Model)
  HALYARD_EMPTY(Vendor)
  HALYARD_EMPTY(SlotID) HALYARD_EMPTY(IsLoggedIn) HALYARD_EMPTY(IsHardwareToken)
      HALYARD_EMPTY(IsRemoveableToken) HALYARD_EMPTY(IsWriteProtected)
          HALYARD_EMPTY(IsUserLoginRequired) HALYARD_EMPTY(IsUserPINSet) HALYARD_EMPTY(IsProtected)
              HALYARD_EMPTY(MaximumSessions) HALYARD_EMPTY(OpenSessions)
                  HALYARD_EMPTY(MaximumPINLength) HALYARD_EMPTY(MinimumPINLength)
                      HALYARD_EMPTY(TotalPublicMemory) HALYARD_EMPTY(FreePublicMemory)
                          HALYARD_EMPTY(HardwareVersion) HALYARD_EMPTY(FirmwareVersion)
                              HALYARD_EMPTY(FreePrivateMemory) HALYARD_EMPTY(TotalPrivateMemory)
#undef HALYARD_EMPTY
                                  void ValueList(TStringList&) override {
  }
  // Stays true whatever Connect and Disconnect are asked to do, so the token holds no state that
  // one signature could leave for the next.
  bool Connected() override {
    return true;
  }
  void Connect(std::string_view) override {}
  void Disconnect() override {}
};

// Signs with a test RSA key made at test time (SHA-256) and checks against it.
class TTestKeySigning : public TebInterfacedObject, public virtual IPKISigningServices {
 public:
  int TokenCount() override { return 1; }
  TRef<IPKIToken> Token(int) override { return FToken; }
  std::string DefaultKeyName() override { return "Practice Key"; }
  std::string TokenKeyName(const TRef<IPKIToken>&) override { return "Practice Key"; }
  // Reports success with a null certificate. That is enough here because SignDetached ignores the
  // certificate and signs with Key().
  bool FindSigningCertificate(const std::string&, TRef<IPKICertificate>& certificate) override {
    certificate = nullptr;
    return true;
  }
  void LogIn(const TRef<IPKIToken>&, const std::string&) override {}
  void RefreshTokenKeys(const TRef<IPKIToken>&) override {}
  TPKISignatureBytes SignDetached(const TPKISignatureBytes& message,
                                  const TRef<IPKICertificate>&) override {
    return SignWithTestKey(Key(), message);
  }
  // The signer and the time are filled in whether or not the check succeeds, so only the return
  // value tells if the signature holds. The fixed time makes the expected text "Practice Key @
  // 19/12/2026 08:00:00" repeatable.
  bool SignatureOK(const TPKISignatureBytes& message, const TPKISignatureBytes& signature,
                   std::string& signer, std::string& signingTime) override {
    const bool ok = VerifyWithTestKey(Key(), message, signature);
    signer = "Practice Key";
    signingTime = "19/12/2026 08:00:00";
    return ok;
  }
  bool WaitForToken() override { return false; }

  // The certificate is a function static: the key is made once, signing and checking share it, and
  // the raw pointer stays valid because the static keeps its owner alive.
  static EVP_PKEY* Key() {
    static auto cert = testnet::TTestPKI::Shared().IssueRsaServer("obrsigner", 2048);
    return cert->Key.get();
  }

 private:
  TRef<IPKIToken> FToken = MakeRef<TPracticeToken>();
};

// A plain-text clipboard for the clipboard entry.
class TTextClipboard : public TebInterfacedObject, public virtual IDataSource {
 public:
  // Offers plain text and no other format, so an import has to take the text path.
  bool HasFormat(TClipboardFormat format) override {
    return format == TClipboardFormat::cfUnicodeText;
  }
  bool GetData(TClipboardFormat, std::string& bytes) override {
    bytes = Text;
    return true;
  }
  void Clear() override {}
  // Static because TextClipboard makes a new object for each request; a test sets the text here
  // without holding an instance.
  static inline std::string Text;
};
TRef<IDataSource> TextClipboard() {
  return MakeRef<TTextClipboard>();
}

// ---------------------------------------------------------------------------------------------
// Fixture messages

const std::string kMSH = "MSH|^~\\&|LAB|HOMEAF||HALYARD|20261219083000||ORU^R01|M1|P|2.3.1";

// Puts the name in PID-5 and the date of birth in PID-7, the two fields that the placeholder test
// expects to be cleared.
std::string PID(const std::string& name = "Citizen^Jo", const std::string& dob = "19800101") {
  return "PID|1||12345^^^AUSHIC^MC||" + name + "||" + dob + "|F";
}

// OBR with filler number, report title (OBR-4), QLD data (OBR-20), status (OBR-25), copies
// (OBR-28) and author (OBR-32).
std::string OBR(const std::string& filler, const std::string& title, const std::string& status,
                const std::string& copies = "", const std::string& author = "0499999A^CITIZEN") {
  // 33 slots make the index equal to the HL7 field number: slot 0 is the segment name and slot 32
  // is OBR-32, the last one needed.
  std::vector<std::string> fields(33);
  fields[0] = "OBR";
  fields[1] = "1";
  fields[3] = filler;
  fields[4] = title;
  fields[7] = "20261218093000";
  // The addressee. Its identifier 0411111B turns up again in a copies list below, where it has to
  // be dropped.
  fields[16] = "0411111B^ADDRESSEE^Ann";
  fields[20] = "LN=LAB77";
  fields[25] = status;
  fields[28] = copies;
  fields[32] = author;
  // Joins the slots with "|" in front of each but the first. Empty slots still get their
  // separator, which keeps the later fields at their numbers.
  std::string text;
  for (std::size_t index = 0; index < fields.size(); ++index)
    text += (index ? "|" : "") + fields[index];
  return text;
}

// Ends each segment with a carriage return, the last one too, so two messages can be joined with +
// to make a batch.
std::string Message(const std::vector<std::string>& segments) {
  std::string text;
  for (const std::string& segment : segments) text += segment + "\r";
  return text;
}

const std::string kLetterTitle = "11488-4^Consultation Note^LN";
const std::string kRTFBody = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Knee much better\\par}";
const std::string kFreeTextOBX = "OBX|1|FT|11488-4^Consultation Note^LN||Knee much better||||||F";
// Built from kRTFBody at start-up. Constants of one file are initialised in the order they are
// written, so this one has to stay below kRTFBody.
const std::string kRTFOBX = "OBX|2|ED|RTF^Display format in RTF^AUSPDI||HALYARD^text^rtf^Base64^" +
                            Base64EncodeString(kRTFBody) + "||||||F";
const std::string kGlucose = "OBX|1|NM|GLU^Glucose^L||5.4|mmol/L|3.0-7.7|N|||F";
const std::string kNote = "OBX|2|ST|NOTE^Note^L||Fasting sample||||||F";
// This row and the next one are the tail of a signed result: the header of the signature, then the
// digest. The tests place them after the real observations to see where copying stops.
const std::string kHeader = "OBX|3|FT|SIGNATURE_HEADER^^L||Patient details signed||||||F";
const std::string kHash = "OBX|4|ST|AUSSHA1HASH^^L||0123456789abcdef||||||F";

// Moves on by one character after each hit, so overlapping hits count as well: "aa" is found twice
// in "aaa".
std::size_t Occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++count;
  return count;
}

// Puts the OBX of `text` at `index` of the model.
void SetOBXText(THL7EditingModel& model, std::int32_t index, const std::string& text) {
  // The segment is parsed as part of a small message. The MSH is segment 0 and supplies the
  // separators, which makes the OBX segment 1.
  THL7ComboBase combo;
  combo.LoadFromString(kMSH + "\r" + text + "\r");
  model.SetOBX(index, Supports<IOBX>(combo.HL7Decoder().GetSegment(1)));
}

// An assertion failure whose text starts with `text`.
void ExpectAssertion(const std::function<void()>& call, const std::string& text) {
  // The " (" after the text marks where the message proper ends, so a longer message that merely
  // begins with the same words does not match. An exception of another type is not caught here and
  // fails the test.
  try {
    call();
    ADD_FAILURE() << "no assertion failure, expected \"" << text << "\"";
  } catch (const EAssertionFailed& e) {
    EXPECT_TRUE(e.Message().starts_with(text + " (")) << e.Message();
  }
}

// The OBR-25 of a rebuilt message.
std::string StatusOf(const std::string& message) {
  // Reads the field through the parser instead of searching the text, so a matching letter
  // elsewhere in the message cannot be taken for the status.
  THL7ComboBase combo;
  combo.LoadFromString(message);
  TComboORX orx(combo);
  return orx.GetOBR()->GetResult_Status();
}

class OBRSetupReceivedTest : public TEditingTest {
 protected:
  // The base set-up has to come first, because the controller holds a model and a model needs the
  // running framework. The hooks set below capture the fixture and read its members when they are
  // called, so a test can change them at any time before the call.
  void SetUp() override {
    TEditingTest::SetUp();
    ControllerHolder = std::make_unique<TFakeController>();
    RegisterORXAccess();
    RegisterPKI();
    Storage->Set("COMSERVER", "LINE_DETECTION_COUNT", "0");
    Storage->Set("COMSERVER", "ENABLE_BRANDING", "0");
    // The default user may send reports; tests about refusals replace these rights.
    Login->Rights = MakeRef<TReportRights>(true, "");
    RunningTestFramework().FSecurity = Login;
    // Makes a new form for each request, so Form() is the one from the latest entry call. Prepare
    // runs before the entry sees the form, which lets a test set the modal answer or the validity
    // in advance.
    OBRSetupFormFactory() = [this](QWidget*) -> IOBRSetupFormHost* {
      Forms.push_back(std::make_unique<TRecordingOBRForm>());
      if (Prepare) Prepare(*Forms.back());
      return Forms.back().get();
    };
    // Message boxes are collected, so a test never waits for a user and can check the text.
    SetMessageBoxHook([this](TMsgDlgType, const std::string& text) { Boxes.push_back(text); });
    Services.Signing = [this] { return Signing; };
    // Records which author was looked up and answers with whatever the test put in Output.
    Services.AuthorOutput = [this](const std::string& id) {
      AuthorIDs.push_back(id);
      return Output;
    };
    // Throws before recording, so AppliedPrinters lists just the set-ups that were applied.
    Services.ApplyPrinterSetup = [this](const std::string& name) {
      if (PrinterFails) throw EQDException("Printer set-up \"" + name + "\" failed");
      AppliedPrinters.push_back(name);
    };
    Services.PrintReport = [this](THL7EditingModel&) { ++Prints; };
  }
  // The factory and the message hook hold a pointer to this fixture and must go before it does.
  // The forms and the controller own models, so they are destroyed while the framework of the base
  // fixture is still up.
  void TearDown() override {
    OBRSetupFormFactory() = nullptr;
    SetMessageBoxHook(nullptr);
    SetClipboardDataSource(nullptr);
    SetPKISigningServices(nullptr);
    Forms.clear();
    ControllerHolder.reset();
    TEditingTest::TearDown();
  }

  // Valid only after an entry has made a form; back() of an empty vector is undefined.
  TRecordingOBRForm& Form() { return *Forms.back(); }
  TFakeController& Ctl() { return *ControllerHolder; }

  // Edits `message` with status update in send mode.
  bool Edit(const std::string& message, bool automate = false) {
    TOBRSetupEntries entries(Services);
    return entries.ShowComplexMessageForEditing(message, true, smSend, NewMessage, ResultStatus,
                                                automate);
  }

  // The controller's model loaded with a letter of status `status`.
  void LoadController(const std::string& status, const std::string& title = kLetterTitle) {
    THL7EditingModel& model = Ctl().ControllerModel();
    model.SetMSH_Text(kMSH);
    model.SetPID_Text(PID());
    model.SetPV1_Text("PV1|1|O");
    model.SetOBR_Text(OBR("LAB1^HOMEAF", title, status));
    // The simple text and the observation list are kept apart: putting the glucose row at index 0
    // does not remove the letter, which a later test still finds in the editor.
    model.SetSimpleOBXString("Knee much better");
    SetOBXText(model, 0, kGlucose);
  }

  TRef<TEditingLogin> Login = MakeRef<TEditingLogin>();
  TOBRSetupEntryServices Services = DefaultOBRSetupEntryServices();
  TOBRSetupSigning Signing;
  TAuthorOutput Output;
  bool PrinterFails = false;
  std::vector<std::string> AuthorIDs, AppliedPrinters, Boxes;
  int Prints = 0;
  // Held by pointer so that a form keeps its address when the vector grows; tests keep a reference
  // to one form while later calls add more.
  std::vector<std::unique_ptr<TRecordingOBRForm>> Forms;
  std::function<void(TRecordingOBRForm&)> Prepare;
  // Made once the framework runs (a model needs it).
  std::unique_ptr<TFakeController> ControllerHolder;
  // Start with a value no entry returns. A refused or cancelled edit must empty them, and "stale"
  // would show that they were left alone.
  std::string NewMessage = "stale", ResultStatus = "stale";
};

// ---------------------------------------------------------------------------------------------
// The decisions

TEST(OBRSetupReceivedRules, StatusAfterEditing) {
  // A final result becomes a correction ("F" to "C") in either letter case, and "R" stays held.
  // Other statuses become "F", among them "C" itself. A checked box or a missing permission gives
  // "R" whatever the old status was.
  struct Case {
    const char* status;
    bool maySend;
    bool checked;
    const char* expected;
  } cases[] = {
      {"F", true, false, "C"},  {"f", true, false, "C"}, {"C", true, false, "F"},
      {"P", true, false, "F"},  {"", true, false, "F"},  {"R", true, false, "R"},
      {"r", true, false, "R"},  {"X", true, false, "F"}, {"F", true, true, "R"},
      {"F", false, false, "R"}, {"", false, false, "R"}, {"C", false, false, "R"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("status \"") + c.status + "\" may " + (c.maySend ? "1" : "0") +
                 " checked " + (c.checked ? "1" : "0"));
    EXPECT_EQ(ReceivedResultStatus(c.status, c.maySend, c.checked), c.expected);
  }
}

TEST(OBRSetupReceivedRules, ApprovalBoxAndCaptionOfAReceivedResult) {
  // The columns are the old status, forced approval and permission, then the expected box shown,
  // box checked, save caption and box enabled. The box is enabled only without force and with
  // permission. Letter case counts here: "F" shows the box and "f" does not, although both become
  // "C" in the status rule above.
  struct Case {
    const char* status;
    bool force, maySend;
    bool show, check, save, enable;
  } cases[] = {
      {"F", false, true, true, false, true, true},  {"C", false, true, true, false, true, true},
      {"P", false, true, true, false, true, true},  {"f", false, true, false, false, false, true},
      {"", false, true, false, false, false, true}, {"R", false, true, false, true, true, true},
      {"", true, true, false, true, true, false},   {"", false, false, false, true, true, false},
      {"F", true, true, true, false, true, false},  {"F", false, false, true, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("status \"") + c.status + "\" force " + (c.force ? "1" : "0") +
                 " may " + (c.maySend ? "1" : "0"));
    const TReceivedApproval a = ReceivedResultApproval(c.status, c.force, c.maySend);
    EXPECT_EQ(a.ShowBox, c.show);
    EXPECT_EQ(a.CheckBox, c.check);
    EXPECT_EQ(a.SaveCaption, c.save);
    EXPECT_EQ(a.EnableBox, c.enable);
  }
}

TEST(OBRSetupReceivedRules, ControllerStatusAndApproval) {
  // A checked box or the forced setting gives "R" and raises the flag. Otherwise the status the
  // message was opened with decides: "F" becomes "C", and an empty one becomes "F".
  struct Case {
    bool checked, force;
    const char* opened;
    const char* status;
    bool forApproval;
  } cases[] = {
      {true, false, "", "R", true},
      {false, true, "F", "R", true},
      {false, false, "F", "C", false},
      {false, false, "", "F", false},
  };
  for (const Case& c : cases) {
    bool forApproval = false;
    EXPECT_EQ(NewComplexMessageStatus(c.checked, c.force, c.opened, forApproval), c.status);
    EXPECT_EQ(forApproval, c.forApproval);
  }
  // Not for approval: the caller's flag is left as it was.
  bool untouched = true;
  NewComplexMessageStatus(false, false, "", untouched);
  EXPECT_TRUE(untouched);

  // Of these combinations only one stays out of approval: the first two arguments false and the
  // third true. Either of the first two being true, or the third being false, sends the message
  // for approval.
  EXPECT_FALSE(NonModalGoesForApproval(false, false, true));
  EXPECT_TRUE(NonModalGoesForApproval(true, false, true));
  EXPECT_TRUE(NonModalGoesForApproval(false, true, true));
  EXPECT_TRUE(NonModalGoesForApproval(false, false, false));
}

TEST(OBRSetupReceivedRules, SigningByConfigurationTitleAndFacility) {
  const TRef<IHL7HD> home = MakeRef<TDefaultHD>("HOMEAF", "", "");
  const TRef<IHL7HD> other = MakeRef<TDefaultHD>("OTHERLAB", "", "");
  const TRef<IHL7HD> homeOtherCase = MakeRef<TDefaultHD>("homeaf", "", "");
  // Two switches and two checks. Signing messages ignores the title, signing referrals needs the
  // word "referral" in it in whatever letter case, and both need the filler's facility to equal
  // the home facility exactly.
  struct Case {
    const char* name;
    bool messages, referrals;
    const char* title;
    TRef<IHL7HD> filler;
    bool signs;
  } cases[] = {
      {"messages, home", true, false, "Consultation", home, true},
      {"messages, other facility", true, false, "Consultation", other, false},
      {"referrals, a referral", false, true, "Specialist REFERRAL letter", home, true},
      {"referrals, other facility", false, true, "Referral", other, false},
      {"referrals, not a referral", false, true, "Consultation", home, false},
      {"nothing signed", false, false, "Referral", home, false},
      {"facility compared exactly", true, false, "Consultation", homeOtherCase, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TOBRSetupSigning signing;
    signing.SignMessages = c.messages;
    signing.SignReferrals = c.referrals;
    EXPECT_EQ(ReceivedResultIsSigned(signing, c.title, c.filler, home), c.signs);
  }
}

// ---------------------------------------------------------------------------------------------
// Received results

TEST_F(OBRSetupReceivedTest, SimpleResultWithRTFOpensInTheEditorAndCorrects) {
  // The copies list names the author, the addressee and a third doctor. Only the third should
  // remain, so it is the one entry expected at the end.
  ASSERT_TRUE(Edit(Message(
      {kMSH, PID(), "PV1|1|O",
       OBR("LAB1^HOMEAF", kLetterTitle, "F", "0499999A^CITIZEN~0411111B^ADDRESSEE~0422222C^OTHER"),
       kFreeTextOBX, kRTFOBX})));
  TRecordingOBRForm& form = Form();
  THL7EditingModel& model = form.Model();
  EXPECT_EQ(form.View, vcRTF);
  EXPECT_TRUE(form.EditableVisible);
  EXPECT_TRUE(form.EditPaneVisible);
  EXPECT_TRUE(form.AllowImages);
  EXPECT_TRUE(form.ForUserEdit);
  // The body came in as RTF and went straight into the model, so the editor is told to reload from
  // there.
  EXPECT_EQ(form.EditorReloads, 1);
  // Equal to the constant before encoding, which shows that the Base64 content of the ED value was
  // decoded on the way in.
  EXPECT_EQ(model.RTF(), kRTFBody);
  EXPECT_NE(model.SimpleOBXString().find("Knee much better"), std::string::npos);
  // Comes from "LN=LAB77" in OBR-20, not from the filler number "LAB1" in OBR-3.
  EXPECT_EQ(model.OrderNumberManager()->GetBaseLabNumber(), "LAB77");
  EXPECT_EQ(form.SetupMode, smSend);
  // A final result is corrected: the box is offered, the caption says it is saved.
  EXPECT_TRUE(form.ApprovalVisible);
  EXPECT_EQ(form.OkCaption, "&Save");
  EXPECT_EQ(form.ModalShows, 1);
  EXPECT_EQ(ResultStatus, "C");
  EXPECT_EQ(StatusOf(NewMessage), "C");
  // The author and the addressee are no copy of their own report.
  THL7ComboBase combo;
  combo.LoadFromString(NewMessage);
  TComboORX orx(combo);
  const TRef<IHL7XCNList> copies = orx.GetOBR()->GetResult_Copies_To_List();
  // An assertion and not an expectation, because the next line reads item 0 and must not run on an
  // empty list.
  ASSERT_EQ(copies->GetCount(), 1);
  EXPECT_EQ(copies->GetItem(0)->GetIDNumber(), "0422222C");
  EXPECT_EQ(form.Freed, 1);
}

TEST_F(OBRSetupReceivedTest, FreeTextBodyGoesIntoTheEditorAsFormattedText) {
  ASSERT_TRUE(
      Edit(Message({kMSH, PID(), OBR("LAB1^HOMEAF", kLetterTitle, ""),
                    "OBX|1|FT|11488-4^Consultation Note^LN||Line one\\.br\\Line two||||||F"})));
  EXPECT_EQ(Form().View, vcRTF);
  EXPECT_EQ(Form().EditorFreeText, "Line one\r\nLine two");
  // The message came with an empty OBR-25, so the edited result is a first final one and not a
  // correction.
  EXPECT_EQ(ResultStatus, "F");
}

TEST_F(OBRSetupReceivedTest, ObservationsBeforeTheSignatureAreCopiedWithAndWithoutHeader) {
  struct Case {
    const char* name;
    // The first case has both signature rows, the second goes from the note straight to the
    // digest. Copying has to stop at whichever comes first and leave two observations in either
    // case.
    std::vector<std::string> obx;
  } cases[] = {
      {"with header", {kGlucose, kNote, kHeader, kHash}},
      {"without header", {kGlucose, kNote, "OBX|3|ST|AUSSHA1HASH^^L||0123456789abcdef||||||F"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> segments = {kMSH, PID(), OBR("LAB1^HOMEAF", "GLU^Glucose^L", "F")};
    segments.insert(segments.end(), c.obx.begin(), c.obx.end());
    ASSERT_TRUE(Edit(Message(segments)));
    THL7EditingModel& model = Form().Model();
    // A result made of single observations is shown as HTML and cannot be switched to the editor.
    EXPECT_EQ(Form().View, vcHTML);
    EXPECT_FALSE(Form().EditableVisible);
    ASSERT_EQ(model.OBX_Count(), 2);
    EXPECT_EQ(model.OBX(0)->GetObservation_Identifier()->GetIdentifier(), "GLU");
    EXPECT_EQ(model.OBX(1)->GetObservation_Identifier()->GetIdentifier(), "NOTE");
    // Signing is off: the old signature is not carried into the rebuilt message.
    EXPECT_EQ(Occurrences(NewMessage, "AUSSHA1HASH"), 0u) << NewMessage;
    EXPECT_EQ(Occurrences(NewMessage, "SIGNATURE_HEADER"), 0u);
    EXPECT_NE(NewMessage.find("Fasting sample"), std::string::npos);
  }
}

TEST_F(OBRSetupReceivedTest, ComplexResultTakesItsRTFDisplayAsTheModelsRTF) {
  // The RTF display sits between two ordinary observations, so the result shows both that it
  // becomes the model's RTF and that the note after it is not copied.
  ASSERT_TRUE(Edit(
      Message({kMSH, PID(), OBR("LAB1^HOMEAF", "GLU^Glucose^L", "F"), kGlucose, kRTFOBX, kNote})));
  THL7EditingModel& model = Form().Model();
  EXPECT_EQ(Form().View, vcHTML);
  ASSERT_EQ(model.OBX_Count(), 1);  // copying stops at the RTF display
  EXPECT_EQ(model.RTF(), kRTFBody);
}

TEST_F(OBRSetupReceivedTest, PlaceholderPatientOfAResultForApprovalIsCleared) {
  // Both parts of the name have to match, in whatever letter case, and the result has to be held
  // for approval. "PATIENT^Jo" matches on the family name only and is kept.
  struct Case {
    const char* name;
    const char* status;
    bool cleared;
  } cases[] = {
      {"PATIENT^UNKNOWN", "R", true},
      {"patient^Unknown", "R", true},
      {"PATIENT^UNKNOWN", "F", false},
      {"PATIENT^Jo", "R", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.status);
    // The edit is cancelled, so the changes seen in the form's model were made while the form was
    // being prepared. It also shows that a cancelled edit empties both output texts and frees the
    // form.
    Prepare = [](TRecordingOBRForm& form) { form.Accept = false; };
    EXPECT_FALSE(Edit(
        Message({kMSH, PID(c.name), OBR("LAB1^HOMEAF", kLetterTitle, c.status), kFreeTextOBX})));
    const TRef<IPID> pid = Form().Model().PID();
    const TRef<IHL7XPN> name = pid->GetPatient_Name(0);
    EXPECT_EQ(name->GetFamilyName().empty(), c.cleared);
    EXPECT_EQ(name->GetGivenName().empty(), c.cleared);
    EXPECT_EQ(pid->GetDate_Of_Birth().empty(), c.cleared);
    EXPECT_EQ(NewMessage, "");
    EXPECT_EQ(ResultStatus, "");
    EXPECT_EQ(Form().Freed, 1);
  }
}

TEST_F(OBRSetupReceivedTest, AutomatedRunShowsNoWindow) {
  const std::string message =
      Message({kMSH, PID(), OBR("LAB1^HOMEAF", kLetterTitle, "F"), kFreeTextOBX});
  ASSERT_TRUE(Edit(message, true));
  EXPECT_EQ(Form().ModalShows, 0);
  EXPECT_EQ(Form().NonModalShows, 0);
  // With no window there is no first show to trigger the initialisation, so the automated run has
  // to ask for it and then validate silently.
  EXPECT_EQ(Form().Initialised, 1);
  EXPECT_EQ(Form().SilentValidations, 1);
  EXPECT_EQ(ResultStatus, "C");

  // When silent validation fails nobody is there to correct the form, so the run ends as a
  // cancelled edit would: false, empty outputs and a freed form.
  Prepare = [](TRecordingOBRForm& form) { form.Valid = false; };
  EXPECT_FALSE(Edit(message, true));
  EXPECT_EQ(Form().ModalShows, 0);
  EXPECT_EQ(NewMessage, "");
  EXPECT_EQ(ResultStatus, "");
  EXPECT_EQ(Form().Freed, 1);
}

TEST_F(OBRSetupReceivedTest, ApprovalAndPermissionDecideTheNewStatus) {
  const std::string message =
      Message({kMSH, PID(), OBR("LAB1^HOMEAF", kLetterTitle, "R"), kFreeTextOBX});
  // A permitted user clears the box: still held for approval.
  Prepare = [](TRecordingOBRForm& form) {
    // The box is cleared while the form is shown, because a value set earlier could be overwritten
    // when the entry prepares the form.
    form.WhileShown = [](TRecordingOBRForm& shown) { shown.ApprovalChecked_ = false; };
  };
  ASSERT_TRUE(Edit(message));
  EXPECT_EQ(ResultStatus, "R");
  EXPECT_TRUE(Form().ApprovalEnabled);

  // No permission for the report type: "R" from a final result, and the box locked.
  Login->Rights = MakeRef<TReportRights>(false, "OTHER");
  ASSERT_TRUE(Edit(Message({kMSH, PID(), OBR("LAB1^HOMEAF", kLetterTitle, "F"), kFreeTextOBX})));
  EXPECT_EQ(ResultStatus, "R");
  EXPECT_FALSE(Form().ApprovalEnabled);

  // Forced not for release: the box is checked and locked.
  Login->Rights = MakeRef<TReportRights>(true, "");
  Storage->Set("COMSERVER", "NOT_FOR_RELEASE", "1");
  // Without this the earlier hook would clear the box while the form is shown, and the check for a
  // checked box would fail.
  Prepare = nullptr;
  ASSERT_TRUE(Edit(Message({kMSH, PID(), OBR("LAB1^HOMEAF", kLetterTitle, ""), kFreeTextOBX})));
  EXPECT_TRUE(Form().ApprovalChecked_);
  EXPECT_FALSE(Form().ApprovalEnabled);
  EXPECT_EQ(ResultStatus, "R");

  // Without status update OBR-25 stays as it came.
  Storage->Set("COMSERVER", "NOT_FOR_RELEASE", "0");
  TOBRSetupEntries entries(Services);
  ASSERT_TRUE(
      entries.ShowComplexMessageForEditing(message, false, smSend, NewMessage, ResultStatus, true));
  EXPECT_EQ(ResultStatus, "R");
}

TEST_F(OBRSetupReceivedTest, ReferralSignedWhenTheFillerIsOfTheHomeFacility) {
  // Installs the test key behind the signer; TearDown removes it again. The digest rows do not
  // involve the key, the key row does.
  SetPKISigningServices(MakeRef<TTestKeySigning>());
  Signing.SignReferrals = true;
  // The filler facility decides whether the result is signed and the signature type decides which
  // observation carries the signature. An empty signatureOBX means that no signature is expected.
  struct Case {
    const char* name;
    const char* filler;
    TSignatureType type;
    const char* signatureOBX;  // empty: not signed
    const char* signer;
  } cases[] = {
      {"home facility, digest", "LAB1^HOMEAF", TSignatureType::sgSHA1Hash, "AUSSHA1HASH",
       "SHA1 Hash Passed Validation"},
      {"home facility, key", "LAB1^HOMEAF", TSignatureType::sgETAV1, "AUSETAV1",
       "Practice Key @ 19/12/2026 08:00:00"},
      {"another facility", "LAB1^OTHERLAB", TSignatureType::sgSHA1Hash, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The signing hook returns the fixture's settings at the time of the call, so a change between
    // rows is picked up by the next Edit.
    Signing.SignatureType = c.type;
    // The received signature does not survive: a signed result carries only the new one.
    ASSERT_TRUE(Edit(Message({kMSH, PID(), OBR(c.filler, "REF^Referral Letter^L", "F"), kGlucose,
                              kNote, kHeader, kHash})));
    EXPECT_EQ(StatusOf(NewMessage), "C");
    // An empty text begins with its terminating zero, so this is false for the row that is not
    // signed.
    const bool signs = *c.signatureOBX != 0;
    // The message already came with one header. A count of one in the signed case therefore means
    // that the old header was replaced, not that a second was added.
    EXPECT_EQ(Occurrences(NewMessage, "SIGNATURE_HEADER"), signs ? 1u : 0u) << NewMessage;
    if (!signs) {
      EXPECT_EQ(Occurrences(NewMessage, "AUSSHA1HASH"), 0u) << NewMessage;
      continue;
    }
    EXPECT_EQ(Occurrences(NewMessage, c.signatureOBX), 1u) << NewMessage;
    THL7ComboBase combo;
    // The rebuilt text is parsed again and then checked, so the signature is tested on what would
    // be sent and not on the form's own data.
    combo.LoadFromString(NewMessage);
    std::string signer;
    EXPECT_TRUE(GetPKISigner()->CheckPKISignature(combo.HL7Decoder(), signer)) << NewMessage;
    EXPECT_EQ(signer, c.signer);

    // A changed observation breaks the signature.
    std::string changed = NewMessage;
    // Swaps "Fasting" for "Altered", both seven letters long, so the message keeps its length and
    // only its content can break the signature.
    changed.replace(changed.find("Fasting sample"), 7, "Altered");
    combo.LoadFromString(changed);
    EXPECT_FALSE(GetPKISigner()->CheckPKISignature(combo.HL7Decoder(), signer));
  }
}

TEST_F(OBRSetupReceivedTest, WhichMessageOfABatchIsEdited) {
  const std::string first =
      Message({kMSH, PID("First^Ann"), OBR("L1^HOMEAF", kLetterTitle, "F"), kFreeTextOBX});
  const std::string second =
      Message({kMSH, PID("Second^Bob"), OBR("L2^HOMEAF", kLetterTitle, "F"), kFreeTextOBX});
  TOBRSetupEntries entries(Services);
  THL7ComboBase combo;
  combo.LoadFromString(first + second);
  // Message indexes count from 0, so index 1 is the second message, the one for Bob.
  combo.HL7Decoder().SetIndividualMessages(true);
  combo.HL7Decoder().SetMessageIndex(1);
  ASSERT_TRUE(
      entries.ShowComplexMessageForEditing(combo, true, smSend, NewMessage, ResultStatus, true));
  EXPECT_NE(NewMessage.find("Second^Bob"), std::string::npos) << NewMessage;

  // The index is still 1 here. With single-message mode off it has to be ignored, and the first
  // message is edited.
  combo.HL7Decoder().SetIndividualMessages(false);
  ASSERT_TRUE(
      entries.ShowComplexMessageForEditing(combo, true, smSend, NewMessage, ResultStatus, true));
  EXPECT_NE(NewMessage.find("First^Ann"), std::string::npos) << NewMessage;
}

TEST_F(OBRSetupReceivedTest, RefusalsAndBadInput) {
  // Not a result.
  std::string orf = Message({kMSH, PID(), OBR("LAB1^HOMEAF", kLetterTitle, "F"), kFreeTextOBX});
  // Both type texts are seven characters long, so nothing but the message type changes and the
  // refusal cannot have another cause.
  orf.replace(orf.find("ORU^R01"), 7, "ORF^R04");
  THL7ComboBase orfCombo;
  orfCombo.LoadFromString(orf);
  TOBRSetupEntries entries(Services);
  ExpectRaises<EHL7ValidationError>(
      [&] {
        entries.ShowComplexMessageForEditing(MakeRef<TComboORX>(orfCombo), true, smSend, NewMessage,
                                             ResultStatus, false);
      },
      kCannotEditORF);
  // The type is checked before a form is requested, so nothing has to be freed after the refusal.
  EXPECT_TRUE(Forms.empty());

  const std::string message =
      Message({kMSH, PID(), OBR("LAB1^HOMEAF", kLetterTitle, "F"), kFreeTextOBX});
  // The gate refuses: no form.
  Services.SendingPermission = [] { return false; };
  EXPECT_FALSE(Edit(message));
  EXPECT_TRUE(Forms.empty());
  // Opened again so that the next call gets past the gate and fails on the missing form factory
  // instead.
  Services.SendingPermission = [] { return true; };

  // No form registered: a clear error.
  OBRSetupFormFactory() = nullptr;
  ExpectRaises<EQDException>([&] { Edit(message); }, kOBRSetupFormMissing);
}

TEST_F(OBRSetupReceivedTest, ASimpleResultWithoutObservationIsAProgrammingError) {
  TOBRSetupEntries entries(Services);
  THL7ComboBase combo;
  // The title is that of a simple letter but no OBX follows, so there is no body to put into the
  // editor.
  combo.LoadFromString(Message({kMSH, PID(), OBR("LAB1^HOMEAF", kLetterTitle, "F")}));
  TRef<IMESSAGE_ORX> orx = MakeRef<TComboORX>(combo);
  EXPECT_THROW(
      entries.ShowComplexMessageForEditing(orx, true, smSend, NewMessage, ResultStatus, true),
      EAssertionFailed);
  // Exactly one form was made, so the failure came during preparation and after the factory call.
  // That is why the freeing needs a check.
  ASSERT_EQ(Forms.size(), 1u);
  EXPECT_EQ(Form().Freed, 1);  // the form is freed on the way out
}

TEST_F(OBRSetupReceivedTest, SendingPermissionGateOnTheMessagingServer) {
  // Another product: always passes.
  EXPECT_TRUE(OBRSetupSendingPermissionGate());
  // The registrar's sending application is what tells the gate that it runs on the messaging
  // server; only from here on do the user's rights count.
  Registrar->FServerSendingApplication = MakeRef<TDefaultHD>("Tolvane", "", "");
  Login->Rights = MakeRef<TReportRights>(true, "");
  EXPECT_TRUE(OBRSetupSendingPermissionGate());
  EXPECT_TRUE(Boxes.empty());
  Login->Rights = MakeRef<TReportRights>(false, "");
  EXPECT_FALSE(OBRSetupSendingPermissionGate());
  // One box for three calls of the gate: it speaks up only when it refuses.
  EXPECT_EQ(Boxes, std::vector<std::string>{kNoSendingPermissions});
}

// ---------------------------------------------------------------------------------------------
// Controller entries

TEST_F(OBRSetupReceivedTest, ModalControllerEntryCopiesInAndBack) {
  // Loaded as a final result, so an accepted edit with the approval box clear has to come back as
  // a correction.
  LoadController("F");
  TOBRSetupEntries entries(Services);
  Prepare = [](TRecordingOBRForm& form) {
    form.WhileShown = [](TRecordingOBRForm& shown) {
      shown.Model().OBR()->GetUniversal_Service_ID()->SetText("Edited title");
    };
  };
  bool forApproval = false;
  ASSERT_TRUE(entries.ShowORUNewComplexMessageModal(&Ctl(), forApproval));
  TRecordingOBRForm& form = Form();
  EXPECT_EQ(form.View, vcHTML);
  EXPECT_FALSE(form.EditableVisible);
  EXPECT_TRUE(form.ApprovalVisible);
  EXPECT_FALSE(form.AllowImages);
  EXPECT_EQ(form.OkCaption, "Send");
  EXPECT_EQ(form.Controller(), &Ctl());
  // The observations were copied into the form's own model; the controller's model is not edited
  // directly.
  EXPECT_EQ(form.Model().OBX_Count(), Ctl().ControllerModel().OBX_Count());
  THL7EditingModel& target = Ctl().ControllerModel();
  // The title was changed only in the form's model, so finding it here shows that an accepted edit
  // is copied back.
  EXPECT_EQ(target.OBR()->GetUniversal_Service_ID()->GetText(), "Edited title");
  EXPECT_EQ(target.OBR()->GetResult_Status(), "C");
  EXPECT_FALSE(forApproval);
  EXPECT_EQ(form.Freed, 1);

  // Checked for approval.
  Prepare = [](TRecordingOBRForm& form) {
    form.WhileShown = [](TRecordingOBRForm& shown) { shown.ApprovalChecked_ = true; };
  };
  // The controller's status is "C" after the first pass; the checked box has to win over it.
  ASSERT_TRUE(entries.ShowORUNewComplexMessageModal(&Ctl(), forApproval));
  EXPECT_EQ(target.OBR()->GetResult_Status(), "R");
  EXPECT_TRUE(forApproval);

  // Cancelled: the controller's model is left alone.
  target.OBR()->SetResult_Status("");
  Prepare = [](TRecordingOBRForm& form) {
    form.Accept = false;
    form.WhileShown = [](TRecordingOBRForm& shown) { shown.Model().OBR()->SetResult_Status("X"); };
  };
  EXPECT_FALSE(entries.ShowORUNewComplexMessageModal(&Ctl(), forApproval));
  EXPECT_EQ(target.OBR()->GetResult_Status(), "");
  EXPECT_EQ(Form().Freed, 1);

  // A null controller has to stop at the assertion with its own message, before its model is read.
  ExpectAssertion([&] { entries.ShowORUNewComplexMessageModal(nullptr, forApproval); },
                  kNilModelPassed);
}

TEST_F(OBRSetupReceivedTest, NonModalEntriesLeaveTheFormOpen) {
  TOBRSetupEntries entries(Services);
  LoadController("F");
  // Set on the controller to tell two entries apart: the new complex message drops the attachment
  // name, the simple edit below keeps it.
  Ctl().ControllerModel().SetPDFAttachmentFilename("/tmp/report.pdf");

  entries.ShowORUNewComplexMessageNonModal(&Ctl());
  EXPECT_EQ(Form().NonModalShows, 1);
  EXPECT_TRUE(Form().NonModal);
  EXPECT_EQ(Form().Controller(), &Ctl());
  EXPECT_FALSE(Form().ApprovalVisible);
  EXPECT_FALSE(Form().EditableVisible);
  EXPECT_EQ(Form().Model().PDFAttachmentFilename(), "");
  // The entry returns while the form is still open, so it must not free it as the modal entry
  // does.
  EXPECT_EQ(Form().Freed, 0);

  entries.EditSimpleORUMessageNonModal(&Ctl());
  TRecordingOBRForm& simple = Form();
  EXPECT_EQ(simple.View, vcRTF);
  // The controller was loaded with plain text, so the entry had to turn it into RTF for the
  // editor.
  EXPECT_NE(simple.EditorRTF.find("Knee much better"), std::string::npos);
  EXPECT_TRUE(simple.AbnormalVisible);
  EXPECT_TRUE(simple.ForUserEdit);
  // One call with the rule switched off; the clipboard entry further down asks for the same
  // default with the rule on.
  EXPECT_EQ(simple.ApprovalDefaults, std::vector<bool>{false});
  EXPECT_TRUE(simple.ApprovalVisible);
  EXPECT_EQ(simple.Model().PDFAttachmentFilename(), "/tmp/report.pdf");
  EXPECT_EQ(simple.OkCaption, "Send");

  // On the messaging server the approval box is cleared and hidden.
  Registrar->FServerSendingApplication = MakeRef<TDefaultHD>("TOLVANE", "", "");
  entries.EditSimpleORUMessageNonModal(&Ctl());
  EXPECT_FALSE(Form().ApprovalVisible);
  EXPECT_FALSE(Form().ApprovalChecked_);
  // Put back at once, so the steps that follow do not run as the messaging server.
  Registrar->FServerSendingApplication = nullptr;

  // A blank status fails the preparation: the form is freed, the caller goes on.
  Ctl().ControllerModel().OBR()->SetResult_Status("");
  EXPECT_NO_THROW(entries.EditSimpleORUMessageNonModal(&Ctl()));
  EXPECT_EQ(Form().Freed, 1);
  EXPECT_EQ(Form().NonModalShows, 0);

  // The clipboard entry imports into a new result.
  TTextClipboard::Text = "Pasted letter text";
  // Hands over the function itself, which makes a clipboard object whenever one is wanted;
  // TearDown clears it.
  SetClipboardDataSource(&TextClipboard);
  entries.ShowORUFromClipboardNonModal(&Ctl());
  EXPECT_NE(Form().Model().SimpleOBXString().find("Pasted letter text"), std::string::npos);
  EXPECT_EQ(Form().View, vcHTML);
  EXPECT_EQ(Form().ApprovalDefaults, std::vector<bool>{true});
  // A pasted text has no start date of its own, so the entry asks the form for the default one.
  EXPECT_EQ(Form().DefaultStartDates, 1);
  EXPECT_EQ(Form().NonModalShows, 1);

  // Taken before the call, so the last check proves that a null controller is refused before a
  // form is made.
  const std::size_t made = Forms.size();
  ExpectAssertion([&] { entries.ShowORUFromClipboardNonModal(nullptr); }, kNilControllerPassed);
  EXPECT_EQ(Forms.size(), made);
}

TEST_F(OBRSetupReceivedTest, NonModalAcceptHandsTheEditToTheController) {
  TOBRSetupEntries entries(Services);
  LoadController("F");
  THL7EditingModel& target = Ctl().ControllerModel();
  // A leftover observation at index 3 that the accept has to remove: copying the form's rows over
  // the first ones would not be enough.
  SetOBXText(target, 3, "OBX|4|ST|OLD^Old^L||stale||||||F");
  entries.EditSimpleORUMessageNonModal(&Ctl());
  TRecordingOBRForm& form = Form();
  form.ApprovalChecked_ = false;
  form.Urgent = true;
  form.Abnormal = true;
  // The first value says that the author wants a printout and the second names the printer set-up
  // to apply before printing.
  Output = {true, "Letterhead A4"};

  // An accept hides the form, copies the edit to the controller, sends it, prints if asked to, and
  // then releases the form. Each stage leaves a trace that is checked below.
  entries.AcceptNonModal(form);
  EXPECT_TRUE(Ctl().SentFormHidden);
  // The prefix goes in front of the title text, the second component of OBR-4, while the urgent
  // box is checked.
  EXPECT_EQ(target.OBR()->GetUniversal_Service_ID()->GetText(), "URGENT: Consultation Note");
  // A letter opened as "F" stays "F" here, whereas the modal entry turns the same status into "C".
  EXPECT_EQ(target.OBR()->GetResult_Status(), "F");
  EXPECT_EQ(target.OBX_Simple()->GetAbnormal_Flags(0), "A");
  EXPECT_EQ(target.OBX_Count(), form.Model().OBX_Count());  // the stale OBX is gone
  // The identifier is the first component of OBR-32, "0499999A^CITIZEN".
  EXPECT_EQ(AuthorIDs, std::vector<std::string>{"0499999A"});
  EXPECT_EQ(AppliedPrinters, std::vector<std::string>{"Letterhead A4"});
  EXPECT_EQ(Prints, 1);
  EXPECT_EQ(form.Released, 1);

  // For approval, and a failed send: the form comes back, nothing printed.
  form.ApprovalChecked_ = true;
  form.Urgent = false;
  Ctl().SendAnswer = false;
  // The same form can be accepted again because releasing it is only counted here.
  entries.AcceptNonModal(form);
  EXPECT_EQ(target.OBR()->GetResult_Status(), "R");
  // The prefix of the first accept is gone: the title sent depends on the urgent box at each
  // accept and does not build up.
  EXPECT_EQ(target.OBR()->GetUniversal_Service_ID()->GetText(), "Consultation Note");
  EXPECT_EQ(form.ShownAgain, 1);
  EXPECT_FALSE(form.Hidden);
  EXPECT_EQ(Prints, 1);
  // Still the count from the first accept, since a form that comes back after a failed send must
  // not be released.
  EXPECT_EQ(form.Released, 1);

  // A send that raises keeps the form open too.
  Ctl().SendThrows = true;
  // The form is shown again before the exception reaches the caller, so the user keeps the edit
  // when the send raises.
  EXPECT_THROW(entries.AcceptNonModal(form), EQDException);
  EXPECT_EQ(form.ShownAgain, 2);
  Ctl().SendThrows = false;

  // A printer that fails after the send is reported; the form still closes.
  Ctl().SendAnswer = true;
  PrinterFails = true;
  // The message has already been sent at this point, so bringing the form back would invite a
  // second send. The failure goes into a message box that names the set-up, and the form is
  // released as usual.
  entries.AcceptNonModal(form);
  EXPECT_EQ(form.Released, 2);
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_NE(Boxes[0].find("Letterhead A4"), std::string::npos);

  // No printout asked for: nothing printed.
  PrinterFails = false;
  Output = {false, "Letterhead A4"};
  entries.AcceptNonModal(form);
  // Also covers the failed printer above: its exception came before the report could be printed,
  // so the count has stayed at one since the first accept.
  EXPECT_EQ(Prints, 1);
  EXPECT_EQ(form.Released, 3);

  // Only a non-modal form with a controller.
  TRecordingOBRForm modal;
  ExpectAssertion([&] { entries.AcceptNonModal(modal); }, kOnlyNonModal);
  modal.SetIsNonModal(true);
  ExpectAssertion([&] { entries.AcceptNonModal(modal); }, kControllerIsNil);
}

TEST_F(OBRSetupReceivedTest, RegistrationInstallsTheNonModalAccept) {
  RegisterOBRSetupEntries();
  EXPECT_TRUE(static_cast<bool>(OBRSetupNonModalAccept()));
  // The accept hook is global and this fixture's TearDown does not reset it, so the test removes
  // it itself and checks that it is empty again.
  UnregisterOBRSetupEntries();
  EXPECT_FALSE(static_cast<bool>(OBRSetupNonModalAccept()));
}

}  // namespace obrrecvtest
}  // namespace halyard
