// The "Report Details" rules over a fake view and fake services: the sending gate, approval and
// result status, the OK caption, validation of the form and of its controls, the PDF and file
// attachments, the online indicator, the copies and the addressee, the sender default, the My
// Health Record box and consent, the report title and the order-number button.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "dialogs_ui/DataTypeEditorsTestSupport.h"
#include "dialogs_ui/orders/OBRSetupPresenter.h"
#include "editing/HL7EditingModel.h"
#include "hl7/HL7AssignGen.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IOBRGen.h"
#include "hl7/IPIDGen.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/types/HL7ContrnsLists.h"
#include "support/ScopedFolder.h"
#include "ui/ClientErrHnd.h"

namespace halyard {
namespace {

TRef<IHL7XCN> Provider(const std::string& id, const std::string& family,
                       const std::string& given = "Ann") {
  TRef<IHL7XCN> xcn = MakeRef<TDefaultXCN>();
  xcn->SetIDNumber(id);
  xcn->SetFamilyName(family);
  xcn->SetGivenName(given);
  return xcn;
}

class TFakeOBRServices : public TOBRSetupServices {
 public:
  bool Tolvane = false, Pellion = false, MayReport = true, MayType = true;
  std::string Namespace = "HALYARD", Version = "2.0";
  bool Force = false, AttachPDF = false, Validation = true, LoggedInSender = false;
  bool DefaultDoNotSend = true, ByID = true;
  int PDFLimit = 3;
  std::string SendingXCN;
  TRef<IHL7XCN> User;
  std::set<std::string> Online;
  std::map<std::string, TRef<IHL7XCN>> Cache;
  std::vector<std::string> OnlineAsked, ConsentAsked;
  TExtendedBoolean Consent = ebUnknown;

  bool IsTolvaneProduct() override { return Tolvane; }
  bool IsPellionProduct() override { return Pellion; }
  bool CanSendMedicalReports() override { return MayReport; }
  bool MaySendReportType(const TRef<IHL7CE>&) override { return MayType; }
  std::string SendingApplicationNamespace() override { return Namespace; }
  std::string ServerVersion() override { return Version; }
  TRef<IHL7XCN> LoggedInUserXCN() override { return User; }
  bool ProviderOnline(const std::string& id) override {
    OnlineAsked.push_back(id);
    return Online.count(id) > 0;
  }
  TRef<IHL7XCN> CachedProvider(const std::string& id) override {
    auto found = Cache.find(id);
    return found == Cache.end() ? nullptr : found->second;
  }
  TExtendedBoolean ConsentByID(std::int32_t key) override {
    ConsentAsked.push_back("id:" + std::to_string(key));
    return Consent;
  }
  TExtendedBoolean ConsentByName(const std::string& given, const std::string& family,
                                 const std::string& dob) override {
    ConsentAsked.push_back("name:" + given + "/" + family + "/" + dob);
    return Consent;
  }
  bool ForceNotForRelease() override { return Force; }
  void SetForceNotForRelease(bool value) override { Force = value; }
  int PDFMaximumSize() override { return PDFLimit; }
  bool AttachPDFEnabled() override { return AttachPDF; }
  bool ReportValidation() override { return Validation; }
  bool UseLoggedInUserAsSender() override { return LoggedInSender; }
  std::string CurrentSendingXCN() override { return SendingXCN; }
  bool DefaultDoNotSendMyHR() override { return DefaultDoNotSend; }
  bool LookupByID() override { return ByID; }
};

class TFakeOBRView : public IOBRSetupView {
 public:
  bool Approval = false;
  std::string OkCaption;
  std::vector<std::string> Messages;
  std::vector<bool> Answers;  // the Yes/No answers, in order
  std::string ChosenFile;
  std::vector<std::pair<std::string, std::int64_t>> Items;
  std::vector<int> Selected;
  TRef<IHL7XCN> AddresseeXCN;
  TRef<TDefaultXCNList> CopyList = MakeRef<TDefaultXCNList>();
  int Refreshes = 0;
  TRef<IHL7XCNList> AuthorList = MakeRef<TDefaultXCNList>();
  TRef<IHL7XCN> AuthorXCN;
  int Online = -1;
  bool UploadVisible = false, UploadChecked = true;
  std::string ConsentText;
  bool ConsentGreen = false;
  std::string TitleText;
  TRef<IHL7CE> Title;
  std::string TitleType, ClinicalArea, WindowListName;
  TORUViewControl View = vcHTML;
  int HTMLReloads = 0;
  bool Editor = false;
  std::string RTF;
  int Images = 0;

  bool ApprovalChecked() const override { return Approval; }
  void SetApprovalChecked(bool value) override { Approval = value; }
  void SetOkCaption(const std::string& caption) override { OkCaption = caption; }
  void Inform(const std::string& text) override { Messages.push_back("info:" + text); }
  void ShowError(const std::string& text) override { Messages.push_back("error:" + text); }
  bool AskYesNo(const std::string& text) override {
    Messages.push_back("ask:" + text);
    if (Answers.empty()) return false;
    const bool answer = Answers.front();
    Answers.erase(Answers.begin());
    return answer;
  }
  std::string ChoosePDFFile() override { return ChosenFile; }
  std::vector<std::string> AttachmentCaptions() const override {
    std::vector<std::string> captions;
    for (const auto& [path, size] : Items) captions.push_back(path.substr(path.rfind('/') + 1));
    return captions;
  }
  std::vector<int> SelectedAttachments() const override { return Selected; }
  void AddAttachmentItem(const std::string& path, std::int64_t size) override {
    Items.emplace_back(path, size);
  }
  void DeleteAttachmentItem(int index) override { Items.erase(Items.begin() + index); }
  TRef<IHL7XCN> Addressee() override { return AddresseeXCN; }
  void SetAddressee(const TRef<IHL7XCN>& xcn) override { AddresseeXCN = xcn; }
  TRef<IHL7XCNList> Copies() override { return CopyList; }
  void AppendCopy(const TRef<IHL7XCN>& xcn) override { CopyList->Add(xcn); }
  bool RemoveCopy(const TRef<IHL7XCN>& xcn) override {
    for (std::int32_t index = 0; index < CopyList->GetCount(); ++index)
      if (CopyList->GetItem(index)->GetIDNumber() == xcn->GetIDNumber()) {
        CopyList->Delete(index);
        ++Refreshes;
        return true;
      }
    return false;
  }
  void RefreshCopies() override { ++Refreshes; }
  TRef<IHL7XCN> Author() override { return AuthorXCN; }
  bool SelectAuthorByID(const std::string& id) override {
    for (std::int32_t index = 0; index < AuthorList->GetCount(); ++index)
      if (AuthorList->GetItem(index)->GetIDNumber() == id) {
        AuthorXCN = AuthorList->GetItem(index);
        return true;
      }
    return false;
  }
  void SetOnlineState(int state) override { Online = state; }
  bool UploadBoxVisible() const override { return UploadVisible; }
  void SetUploadBoxVisible(bool value) override { UploadVisible = value; }
  bool UploadBoxChecked() const override { return UploadChecked; }
  void SetUploadBoxChecked(bool value) override { UploadChecked = value; }
  void ShowConsent(const std::string& text, bool consents) override {
    ConsentText = text;
    ConsentGreen = consents;
  }
  bool TitleHasText() const override { return !TitleText.empty(); }
  TRef<IHL7CE> SelectedTitle() const override { return Title; }
  std::string SelectedTitleType() const override { return TitleType; }
  void SetClinicalArea(const std::string& code) override { ClinicalArea = code; }
  void SetWindowListName(const std::string& name) override { WindowListName = name; }
  TORUViewControl CurrentView() const override { return View; }
  void ReloadHTML() override { ++HTMLReloads; }
  bool EditorExists() const override { return Editor; }
  std::string EditorRTF() override { return RTF; }
  int HTMLImageCount() const override { return Images; }
  void ActivateOkButton() override {}
};

class OBRSetupPresenterTest : public TDataTypeEditorsTest {
 protected:
  void SetUp() override {
    TDataTypeEditorsTest::SetUp();
    Model = std::make_unique<THL7EditingModel>();
    Handler = std::make_unique<TRzErrorHandler>();
    Model->SetErrorHandler(Handler.get());
    Presenter = std::make_unique<TOBRSetupPresenter>(*Model, View, Services);
  }
  void TearDown() override {
    Presenter.reset();
    Model->SetErrorHandler(nullptr);
    Model.reset();
    Handler.reset();
    TDataTypeEditorsTest::TearDown();
  }
  std::string WriteFile(const std::string& name, std::size_t size, const std::string& head) {
    const std::string path = Files.Path() + "/" + name;
    std::string bytes = head;
    bytes.resize(std::max(size, head.size()), 'x');
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  std::vector<std::string> Entries() const {
    std::vector<std::string> entries;
    for (int index = 0; index < Handler->ErrorCount(); ++index)
      entries.push_back(Handler->GetError(index).ErrorText());
    return entries;
  }
  void SetPatient(const std::string& family, const std::string& given, const std::string& dob,
                  const std::string& externalID = "") {
    TRef<IPID> pid = Model->PID();
    pid->GetPatient_Name(0)->SetFamilyName(family);
    pid->GetPatient_Name(0)->SetGivenName(given);
    pid->SetDate_Of_Birth(dob);
    pid->GetExternal_PID()->SetIDNumber(externalID);
  }

  ScopedFolder Files;
  TFakeOBRServices Services;
  TFakeOBRView View;
  std::unique_ptr<THL7EditingModel> Model;
  std::unique_ptr<TRzErrorHandler> Handler;
  std::unique_ptr<TOBRSetupPresenter> Presenter;
};

TEST_F(OBRSetupPresenterTest, SendingGateRefusesOnlyTheMessagingServerWithoutTheRight) {
  const struct {
    bool Tolvane, MayReport, Passes;
  } cases[] = {{false, false, true}, {false, true, true}, {true, true, true}, {true, false, false}};
  for (const auto& c : cases) {
    Services.Tolvane = c.Tolvane;
    Services.MayReport = c.MayReport;
    View.Messages.clear();
    EXPECT_EQ(TOBRSetupPresenter::CheckSendingPermission(Services, &View), c.Passes);
    EXPECT_EQ(View.Messages,
              c.Passes ? std::vector<std::string>{}
                       : std::vector<std::string>{"info:" + std::string(kNoSendingPermissions)});
  }
}

TEST_F(OBRSetupPresenterTest, SetupStatusFirstMatchWins) {
  const struct {
    bool Approval, Force, HadStatus;
    TORUSetupMode Mode;
    const char* Status;
    bool ForApproval;
  } cases[] = {
      {true, false, true, smSend, "R", true},    {false, true, false, smSetup, "R", true},
      {false, false, true, smSend, "C", false},  {false, false, true, smSetup, "C", false},
      {false, false, false, smSetup, "", false}, {false, false, false, smSend, "F", false},
  };
  for (const auto& c : cases) {
    Services.Force = c.Force;
    const TSetupOutcome outcome = Presenter->SetupOutcome(c.Approval, c.HadStatus, c.Mode);
    EXPECT_EQ(outcome.ResultStatus, c.Status) << c.Approval << c.Force << c.HadStatus;
    EXPECT_EQ(outcome.ForApproval, c.ForApproval);
  }
}

TEST_F(OBRSetupPresenterTest, ApprovalBoxDefaultsLockingAndCaption) {
  // Set-up box: checked for a held result or when forced or not permitted; enabled only free.
  const struct {
    const char* Status;
    bool Force, MayType, Checked, Enabled;
  } setups[] = {
      {"F", false, true, false, true},
      {"R", false, true, true, true},
      {"F", true, true, true, false},
      {"", false, false, true, false},
  };
  for (const auto& c : setups) {
    Services.Force = c.Force;
    Services.MayType = c.MayType;
    EXPECT_EQ(Presenter->SetupApprovalChecked(c.Status), c.Checked) << c.Status << c.Force;
    EXPECT_EQ(Presenter->SetupApprovalEnabled(), c.Enabled);
  }

  // Forced: the click puts the check back and the caption stays "&Save".
  Services.Force = true;
  Services.MayType = true;
  EXPECT_TRUE(Presenter->ApprovalDefault(false));
  EXPECT_TRUE(View.Approval);
  View.Approval = false;
  Presenter->ApprovalClicked();
  EXPECT_TRUE(View.Approval);
  EXPECT_EQ(View.OkCaption, kSaveCaption);

  // Permitted and free: the box may be cleared and the caption is "&OK".
  Services.Force = false;
  View.Approval = false;
  Presenter->ApprovalClicked();
  EXPECT_FALSE(View.Approval);
  EXPECT_EQ(View.OkCaption, kOKCaption);

  // No permission for the type: checked by default and "&Save".
  Services.MayType = false;
  Presenter->ApprovalDefault(false);
  Presenter->UpdateOkCaption();
  EXPECT_TRUE(View.Approval);
  EXPECT_EQ(View.OkCaption, kSaveCaption);

  // The messaging server's namespace, any case, clears and hides the box.
  Services.Namespace = "tolvane";
  EXPECT_FALSE(Presenter->ApprovalDefault(true));
  EXPECT_FALSE(View.Approval);
  EXPECT_TRUE(Presenter->ApprovalDefault(false));
}

TEST_F(OBRSetupPresenterTest, ControlChecks) {
  const struct {
    const char* Name;
    std::function<void(TRzErrorHandler&)> Check;
    std::vector<std::string> Entries;
    bool Blocks;
  } cases[] = {
      {"no addressee",
       [](auto& h) { TOBRSetupPresenter::ValidateAddressee(h, nullptr, false); },
       {kNotAddressed},
       false},
      {"no addressee on the messaging server",
       [](auto& h) { TOBRSetupPresenter::ValidateAddressee(h, nullptr, true); },
       {kNotAddressed},
       true},
      {"unknown provider number",
       [](auto& h) {
         TOBRSetupPresenter::ValidateAddressee(h, Provider(kUnknownProviderID, "SMITH"), false);
       },
       {std::string(kInvalidOrderingProvider) + "Ann SMITH (0000000Y)"},
       true},
      {"author User",
       [](auto& h) { TOBRSetupPresenter::ValidateAuthor(h, Provider("1", "User")); },
       {},
       false},
      {"author user",
       [](auto& h) { TOBRSetupPresenter::ValidateAuthor(h, Provider("1", "user")); },
       {kSpecifyAuthor},
       true},
      {"author without name",
       [](auto& h) { TOBRSetupPresenter::ValidateAuthor(h, Provider("1", "")); },
       {kSpecifyAuthor},
       true},
      {"no report date",
       [](auto& h) { TOBRSetupPresenter::ValidateReportDate(h, " "); },
       {kSpecifyReportDate},
       true},
      {"no request date",
       [](auto& h) { TOBRSetupPresenter::ValidateRequestDate(h, ""); },
       {kSpecifyRequestDate},
       false},
  };
  for (const auto& c : cases) {
    TRzErrorHandler handler;
    c.Check(handler);
    std::vector<std::string> entries;
    for (int index = 0; index < handler.ErrorCount(); ++index)
      entries.push_back(handler.GetError(index).ErrorText());
    EXPECT_EQ(entries, c.Entries) << c.Name;
    if (!c.Entries.empty()) {
      EXPECT_EQ(handler.GetTypeOfErrors() != veWarningsOnly, c.Blocks) << c.Name;
    }
  }
}

TEST_F(OBRSetupPresenterTest, FormValidationOfBodyAndTitle) {
  AnswerErrorLists(Handler.get(), true);
  TRef<IHL7CE> title = MakeRef<TDefaultCE>();
  title->SetIdentifier("11488-4");
  title->SetText("Consultation Note");
  title->SetNameOfCodingSystem("LN");
  const std::string emptyRTF = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 \\par}";
  const std::string textRTF = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Hello\\par}";
  const struct {
    const char* Name;
    bool Editor;
    std::string RTF;
    bool Approval, Validation;
    const char* TitleText;
    bool HasTitle;
    std::vector<std::string> Shown;  // empty: passed without a list
    bool Accepted;
  } cases[] = {
      {"empty report in the editor",
       true,
       emptyRTF,
       false,
       true,
       "Consultation Note",
       true,
       {kNothingToSend},
       false},
      {"empty report for approval",
       true,
       emptyRTF,
       true,
       true,
       "Consultation Note",
       true,
       {},
       true},
      {"empty report, validation off",
       true,
       emptyRTF,
       false,
       false,
       "Consultation Note",
       true,
       {},
       true},
      {"empty report in the HTML view",
       false,
       emptyRTF,
       false,
       true,
       "Consultation Note",
       true,
       {},
       true},
      {"report with text", true, textRTF, false, true, "Consultation Note", true, {}, true},
      {"typed title not in the list",
       true,
       textRTF,
       false,
       true,
       "My own",
       false,
       {kSupplyReportTitle},
       false},
      {"no title", true, textRTF, false, true, "", false, {kSupplyReportTitle}, false},
  };
  for (const auto& c : cases) {
    View.Editor = c.Editor;
    View.RTF = c.RTF;
    View.Approval = c.Approval;
    Services.Validation = c.Validation;
    View.TitleText = c.TitleText;
    View.Title = c.HasTitle ? title : nullptr;
    View.TitleType = c.HasTitle ? "CARD" : "";
    Model->OBR()->GetUniversal_Service_ID()->SetIdentifier("");
    Lists.clear();
    bool accepted = false;
    try {
      accepted = Presenter->ValidateForm(false, *Handler);
    } catch (const EAbort&) {
    }
    EXPECT_EQ(accepted, c.Accepted) << c.Name;
    std::vector<std::vector<std::string>> expected;
    if (!c.Shown.empty()) expected.push_back(c.Shown);
    EXPECT_EQ(Lists, expected) << c.Name;
    if (c.Accepted) {
      EXPECT_EQ(Model->OBR()->GetUniversal_Service_ID()->GetIdentifier(), "11488-4") << c.Name;
      EXPECT_EQ(Model->OBR()->GetDiagnostic_Serv_Sect_ID(), "CARD");
      EXPECT_EQ(Model->OBR()->GetResult_Status_Date().size(), 17u)
          << Model->OBR()->GetResult_Status_Date();
    }
  }
}

TEST_F(OBRSetupPresenterTest, PDFAttachmentLimitReplaceAndRemove) {
  // 3 MiB is the default limit: exactly that is refused, one byte less accepted.
  const std::string tooLarge = WriteFile("large.pdf", 3 * 1024 * 1024, "%PDF-1.4");
  const std::string first = WriteFile("first.pdf", 3 * 1024 * 1024 - 1, "%PDF-1.4");
  const std::string second = WriteFile("second.pdf", 100, "%PDF-1.7");
  const std::string fake = WriteFile("fake.pdf", 100, "MZ\x90");
  bool added = false;

  View.ChosenFile = tooLarge;
  Presenter->AddPDF(added);
  EXPECT_EQ(View.Messages, std::vector<std::string>{"error:" + std::string(kPDFTooLarge)});
  EXPECT_FALSE(added);
  EXPECT_FALSE(Model->PDFAttached());

  View.Messages.clear();
  View.ChosenFile = fake;
  Presenter->AddPDF(added);
  EXPECT_EQ(View.Messages, std::vector<std::string>{"error:" + std::string(kNotAPDF)});
  EXPECT_TRUE(View.Items.empty());

  View.ChosenFile = first;
  Presenter->AddPDF(added);
  EXPECT_TRUE(added);
  EXPECT_TRUE(Model->PDFAttached());
  EXPECT_EQ(Model->PDFAttachmentFilename(), first);
  ASSERT_EQ(View.Items.size(), 1u);
  EXPECT_EQ(View.Items[0].second, 3 * 1024 * 1024 - 1);

  // A second PDF: No keeps the first; Yes with a file over the limit keeps the first too.
  View.Messages.clear();
  View.ChosenFile = second;
  View.Answers = {false};
  Presenter->AddPDF(added);
  View.ChosenFile = tooLarge;
  View.Answers = {true};
  Presenter->AddPDF(added);
  EXPECT_EQ(View.Messages, (std::vector<std::string>{"ask:" + std::string(kReplacePDF),
                                                     "ask:" + std::string(kReplacePDF),
                                                     "error:" + std::string(kPDFTooLarge)}));
  EXPECT_EQ(Model->PDFAttachmentFilename(), first);
  ASSERT_EQ(View.Items.size(), 1u);

  // Yes with a good file replaces the listed PDF, not the other attachments.
  const std::string notes = WriteFile("notes.txt", 10, "notes");
  Presenter->AddAttachment(notes);
  View.ChosenFile = second;
  View.Answers = {true};
  Presenter->AddPDF(added);
  ASSERT_EQ(View.Items.size(), 2u);
  EXPECT_EQ(View.Items[0].first, notes);
  EXPECT_EQ(View.Items[1].first, second);
  EXPECT_EQ(Model->PDFAttachmentFilename(), second);

  // Removing the PDF item empties the file name but keeps the flags; the question comes again.
  View.Selected = {1};
  Presenter->RemoveSelectedAttachments();
  EXPECT_EQ(View.Items.size(), 1u);
  EXPECT_EQ(Model->PDFAttachmentFilename(), "");
  EXPECT_TRUE(Model->PDFAttached());
  View.Messages.clear();
  View.Answers = {false};
  Presenter->AddPDF(added);
  EXPECT_EQ(View.Messages, std::vector<std::string>{"ask:" + std::string(kReplacePDF)});

  // A file that is gone raises the file error and lists nothing.
  EXPECT_THROW(Presenter->AddAttachment(Files.Path() + "/missing.pdf"), Exception);
  EXPECT_EQ(View.Items.size(), 1u);
}

TEST_F(OBRSetupPresenterTest, DroppedFilesAreImagesByExtension) {
  const struct {
    const char* Path;
    bool Image;
  } cases[] = {{"/tmp/scan.PNG", true},     {"/tmp/a.jpeg", true},      {"/tmp/a.TIFF", true},
               {"/tmp/notes.txt", false},   {"/tmp/letter.rtf", false}, {"/tmp/png", false},
               {"/tmp/x.png/readme", false}};
  for (const auto& c : cases) EXPECT_EQ(TOBRSetupPresenter::IsImageFile(c.Path), c.Image) << c.Path;
}

TEST_F(OBRSetupPresenterTest, OnlineIndicatorAndCopies) {
  Services.Online = {"0499999A"};
  const struct {
    TRef<IHL7XCN> Addressee;
    int State;
    bool Asked;
  } cases[] = {
      {nullptr, kOnlineNone, false},
      {Provider("", "SMITH"), kOnlineUnknown, false},
      {Provider(kUnknownProviderID, "SMITH"), kOnlineUnknown, false},
      {Provider("0499999A", "CITIZEN"), kOnlineYes, true},
      {Provider("2222222B", "JONES"), kOnlineUnknown, true},
  };
  for (const auto& c : cases) {
    Services.OnlineAsked.clear();
    View.AddresseeXCN = c.Addressee;
    Presenter->CheckTargetXCNOnlineStatus();
    EXPECT_EQ(View.Online, c.State);
    EXPECT_EQ(!Services.OnlineAsked.empty(), c.Asked);
  }

  // The addressee is removed from the copies.
  View.CopyList->Add(Provider("1111111A", "ONE"));
  View.CopyList->Add(Provider("0499999A", "CITIZEN"));
  View.AddresseeXCN = Provider("0499999A", "CITIZEN");
  Presenter->AddresseeChanged();
  ASSERT_EQ(View.CopyList->GetCount(), 1);
  EXPECT_EQ(View.CopyList->GetItem(0)->GetIDNumber(), "1111111A");
}

TEST_F(OBRSetupPresenterTest, DraggingACopyOntoTheAddressee) {
  // Onto an empty box: the copy becomes the addressee and leaves the copies.
  View.CopyList->Add(Provider("1111111A", "ONE"));
  View.CopyList->Add(Provider("2222222B", "TWO"));
  Presenter->DropCopyOnAddressee(1);
  ASSERT_TRUE(View.AddresseeXCN);
  EXPECT_EQ(View.AddresseeXCN->GetIDNumber(), "2222222B");
  ASSERT_EQ(View.CopyList->GetCount(), 1);

  // Onto a filled box: the two change places.
  Presenter->DropCopyOnAddressee(0);
  EXPECT_EQ(View.AddresseeXCN->GetIDNumber(), "1111111A");
  ASSERT_EQ(View.CopyList->GetCount(), 1);
  EXPECT_EQ(View.CopyList->GetItem(0)->GetIDNumber(), "2222222B");
  EXPECT_EQ(View.CopyList->GetItem(0)->GetFamilyName(), "TWO");

  // An index outside the list changes nothing.
  Presenter->DropCopyOnAddressee(5);
  EXPECT_EQ(View.AddresseeXCN->GetIDNumber(), "1111111A");
}

TEST_F(OBRSetupPresenterTest, SenderDefault) {
  View.AuthorList->GetItem(0);
  AssignXCN(Provider("2540617F", "CITIZEN", "Jane"), View.AuthorList->GetItem(0),
            THL7Version::hl7v2_3_1);
  AssignXCN(Provider("1234W", "TWO"), View.AuthorList->GetItem(1), THL7Version::hl7v2_3_1);
  Services.User = Provider("2540617F", "CITIZEN");
  const struct {
    TRef<IHL7XCN> Author;
    bool LoggedIn;
    const char* Default;
    const char* Expected;
  } cases[] = {
      {nullptr, true, "", "2540617F"},
      {Provider("7777777A", "User"), false, "1234W", "1234W"},
      {nullptr, false, "not a number", ""},
      {Provider("1234W", "TWO"), true, "", "1234W"},  // a real author stays
  };
  for (const auto& c : cases) {
    View.AuthorXCN = c.Author;
    Services.LoggedInSender = c.LoggedIn;
    Services.SendingXCN = c.Default;
    Presenter->CheckSender();
    EXPECT_EQ(View.AuthorXCN ? View.AuthorXCN->GetIDNumber() : "",
              *c.Expected ? c.Expected : (c.Author ? c.Author->GetIDNumber() : ""));
  }
}

TEST_F(OBRSetupPresenterTest, MyHealthRecordBoxAndConsent) {
  Services.Pellion = true;
  Presenter->SetupMyHealthRecordCheckbox(nullptr);
  EXPECT_TRUE(View.UploadVisible);
  EXPECT_TRUE(View.UploadChecked);

  const struct {
    TExtendedBoolean Consent;
    bool DefaultDoNotSend;
    const char* Text;
    bool Green, Checked;
  } cases[] = {
      {ebFalse, false, kConsentNo, false, true},
      {ebTrue, true, kConsentYes, true, false},
      {ebUnknown, true, kConsentUnknown, false, true},
      {ebUnknown, false, kConsentUnknown, false, false},
  };
  for (const auto& c : cases) {
    Services.DefaultDoNotSend = c.DefaultDoNotSend;
    Presenter->ApplyConsent(c.Consent);
    EXPECT_EQ(View.ConsentText, c.Text);
    EXPECT_EQ(View.ConsentGreen, c.Green);
    EXPECT_EQ(View.UploadChecked, c.Checked);
  }

  // Unchecking twice adds the record's provider once; checking removes only the first copy.
  Services.Cache[kMyHealthRecordProviderID] = Provider(kMyHealthRecordProviderID, "MYHR");
  View.UploadChecked = false;
  Presenter->UploadBoxClicked();
  Presenter->UploadBoxClicked();
  ASSERT_EQ(View.CopyList->GetCount(), 1);
  View.CopyList->Add(Provider(kMyHealthRecordProviderID, "MYHR"));
  View.UploadChecked = true;
  Presenter->UploadBoxClicked();
  EXPECT_EQ(View.CopyList->GetCount(), 1);

  // Not in the cache: the copies stay as they were.
  View.CopyList->Delete(0);
  Services.Cache.clear();
  View.UploadChecked = false;
  Presenter->UploadBoxClicked();
  EXPECT_EQ(View.CopyList->GetCount(), 0);
}

TEST_F(OBRSetupPresenterTest, PatientChosenAsksForConsentByKeyOrName) {
  View.UploadVisible = true;
  Services.Cache[kMyHealthRecordProviderID] = Provider(kMyHealthRecordProviderID, "MYHR");
  SetPatient("CITIZEN", "Jane", "19700101", "1234");
  Services.Consent = ebTrue;
  Presenter->OnPatientAssigned();
  SetPatient("CITIZEN", "Jane", "19700101", "A12");
  Presenter->OnPatientAssigned();
  Services.ByID = false;
  Presenter->OnPatientAssigned();
  EXPECT_EQ(Services.ConsentAsked,
            (std::vector<std::string>{"id:1234", "id:-1", "name:Jane/CITIZEN/19700101"}));
  EXPECT_EQ(View.ConsentText, kConsentYes);
  // The consenting patient's record provider is among the copies, once.
  EXPECT_EQ(View.CopyList->GetCount(), 1);

  // A hidden box asks nothing.
  Services.ConsentAsked.clear();
  View.UploadVisible = false;
  Presenter->OnPatientAssigned();
  EXPECT_TRUE(Services.ConsentAsked.empty());
}

TEST_F(OBRSetupPresenterTest, ReportTitleChosen) {
  TRef<IHL7CE> title = MakeRef<TDefaultCE>();
  title->SetIdentifier("18748-4");
  title->SetText("Imaging Report");
  View.Title = title;
  View.TitleText = "Imaging Report";
  View.TitleType = "RAD";

  // In the editor view OBR-4 waits for the accept.
  View.View = vcRTF;
  Presenter->TitleChosen();
  EXPECT_EQ(Model->OBR()->GetUniversal_Service_ID()->GetIdentifier(), "");
  EXPECT_EQ(View.HTMLReloads, 0);
  EXPECT_EQ(View.WindowListName, "Imaging Report");
  EXPECT_EQ(View.ClinicalArea, "RAD");
  EXPECT_FALSE(View.Approval);

  // In the HTML view it goes in at once and the view reloads; no permission checks the box.
  View.View = vcHTML;
  Services.MayType = false;
  Presenter->TitleChosen();
  EXPECT_EQ(Model->OBR()->GetUniversal_Service_ID()->GetIdentifier(), "18748-4");
  EXPECT_EQ(View.HTMLReloads, 1);
  EXPECT_TRUE(View.Approval);
}

TEST_F(OBRSetupPresenterTest, OrderNumberButtonAndStartDate) {
  const struct {
    const char* Version;
    const char* Family;
    const char* Given;
    const char* DOB;
    bool Enabled;
  } cases[] = {
      {"2.0", "CITIZEN", "Jane", "19700101", true},
      {"2.0", "CITIZEN", "Jane", "", false},
      {"2.0", "CITIZEN", "", "19700101", false},
      {"TOLVANE", "CITIZEN", "Jane", "19700101", false},
      {"tolvane", "CITIZEN", "Jane", "19700101", true},  // compared exactly
  };
  for (const auto& c : cases) {
    Services.Version = c.Version;
    SetPatient(c.Family, c.Given, c.DOB);
    EXPECT_EQ(Presenter->OrderNumberEnabled(), c.Enabled) << c.Version << c.Given << c.DOB;
  }

  Presenter->DefaultStartDate();
  const std::string start = Model->OBR()->GetQuantityTiming(0)->GetStartDate();
  EXPECT_EQ(start.size(), 13u) << start;  // yyyymmdd and the zone
  Model->OBR()->GetQuantityTiming(0)->SetStartDate("20200101");
  Presenter->DefaultStartDate();
  EXPECT_EQ(Model->OBR()->GetQuantityTiming(0)->GetStartDate(), "20200101");
}

}  // namespace
}  // namespace halyard
