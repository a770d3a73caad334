// The send road on the main thread with a recording window: the validation rules, the token
// and server refusals, the batch it builds from the composed document, the preview, signing and
// the unsigned rule, the referral conversion, and the outcome's dialogs, error report and the
// user's document coming back.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "PKI/PKIObjects.h"
#include "core/ebCommon.h"
#include "ebobj/ebTransportServices.h"
#include "hl7/HL7AssignGen.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IMSHGen.h"
#include "hl7/IOBRGen.h"
#include "hl7/IORCGen.h"
#include "hl7/IPIDGen.h"
#include "hl7/IPV1Gen.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/types/HL7DTTextConversions.h"
#include "hl7/util/HL7RegistrarServicesIntf.h"
#include "hl7client/send/ComposedDocument.h"
#include "hl7client/HL7LoopbackFixture.h"
#include "hl7client/send/ORUToREFConversion.h"
#include "shell_ui/ReferralSend.h"
#include "shell_ui/RecordingSendSite.h"
#include "shell_ui/ShellUIExceptions.h"
#include "support/RecordingMailer.h"
#include "support/TestFramework.h"
#include "util/UtilExceptions.h"
#include "util/ebCommon.h"

namespace halyard {
namespace {

// Replaces a result by a fixed referral text and keeps what it was given.
class TFixedReferralConversion : public TebInterfacedObject, public virtual IORUToREFConversion {
 public:
  std::vector<std::string> Given;
  std::string ConvertMsg2Ref(const std::string& message,
                             const TReferralConversionOptions&) override {
    Given.push_back(message);
    return "MSH|^~\\&|Halyard|Clinic|||20260101||REF^I12|R1|P|2.3.1\r";
  }
  void ConvertMsg2Ref(const std::string&, THL7MsgTranslator&,
                      const TReferralConversionOptions&) override {}
};

class ReferralSendTest : public THL7LoopbackTest {
 protected:
  void SetUp() override {
    THL7LoopbackTest::SetUp();
    RunningTestFramework().FStatusManager = FStatus;
    SetEMailSenderAccessor([this] { return TRef<IEMailSender>(FMailer); });
    FillReferralDocument(FSite);
    FSettings.SignReferrals = false;
    FSettings.AllowUnsigned = true;
    FSend.SetSettingsReader([this] { return FSettings; });
    FSend.SetStarter([this](const std::string& batch, TSendCompleteNotify callback) {
      FStarted.push_back(batch);
      FCallback = std::move(callback);
      return true;
    });
  }
  void TearDown() override {
    SetORUToREFConversion(nullptr);
    SetEMailSenderAccessor(nullptr);
    RunningTestFramework().FStatusManager = nullptr;
    THL7LoopbackTest::TearDown();
  }
  // The practice's own mail route, where error reports can go.
  static void ConfigurePracticeMail() {
    TRef<IebStorage> global = Framework()->GlobalStorage();
    global->WriteString("EMAIL", "ADMIN", "it@bayview.org.au");
    global->WriteString("EMAIL", "SMTPHOST", "mail.bayview.org.au");
  }
  THL7ComboBase& Sent() {
    EXPECT_EQ(FStarted.size(), 1u);
    FSentCombo.LoadFromString(FStarted.empty() ? "" : FStarted.back());
    return FSentCombo;
  }
  template <class I>
  TRef<I> SentSegment(const char* name) {
    TRef<IInterface> segment;
    Sent().HL7Decoder().FirstOfSegmentType(name, segment);
    return Supports<I>(segment);
  }

  TRecordingSendSite FSite;
  TSendRoadSettings FSettings;
  TReferralSend FSend{FSite};
  std::vector<std::string> FStarted;
  TSendCompleteNotify FCallback;
  THL7ComboBase FSentCombo;
  TRef<TStatusTexts> FStatus = MakeRef<TStatusTexts>();
  TRef<TRecordingMailer> FMailer = MakeRef<TRecordingMailer>();
};

TEST_F(ReferralSendTest, ValidationNamesEachFailedRuleInOrder) {
  struct Case {
    const char* name;
    std::function<void(TRecordingSendSite&)> change;
    std::vector<std::string> errors;
  };
  const Case cases[] = {
      {"complete", [](TRecordingSendSite&) {}, {}},
      {"no names", [](TRecordingSendSite& s) {
         s.Document->Patient()->GetPatient_Name(0)->SetFamilyName("  ");
         s.Document->Patient()->GetPatient_Name(0)->SetGivenName("");
       }, {kSurnameRequired, kGivenNameRequired}},
      {"no date of birth",
       [](TRecordingSendSite& s) { s.Document->Patient()->SetDate_Of_Birth(""); }, {kDOBInvalid}},
      {"born in the future",
       [](TRecordingSendSite& s) { s.Document->Patient()->SetDate_Of_Birth("29991231"); },
       {kDOBInvalid}},
      {"unreadable date of birth",
       [](TRecordingSendSite& s) { s.Document->Patient()->SetDate_Of_Birth("19xx"); },
       {kDOBInvalid}},
      {"empty body", [](TRecordingSendSite& s) { s.Text = " \r\n "; }, {kNothingToSend}},
      {"empty body of a PDF message", [](TRecordingSendSite& s) {
         s.Text = "";
         s.PDF = true;
       }, {}},
      {"nobody to send to", [](TRecordingSendSite& s) {
         s.Document->SetAddressee(TextToXCN("^Specialist^Sam"));
       }, {kNoOneToSendTo}},
      // A provider number that found nobody says which number.
      {"a number that found nobody", [](TRecordingSendSite& s) {
         s.Document->SetAddressee(TextToXCN("0400000X"));
       }, {"No provider with number 0400000X"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TRecordingSendSite site;
    FillReferralDocument(site);
    c.change(site);
    TReferralSend send(site);
    EXPECT_EQ(send.ValidationErrors(*site.Document), c.errors);
  }
  FSite.Document->Patient()->SetDate_Of_Birth("");
  FSite.Proceed = false;
  EXPECT_FALSE(FSend.ActSendExecute());
  EXPECT_EQ(FSite.ValidationShown, std::vector<std::string>{kDOBInvalid});
  EXPECT_TRUE(FStarted.empty()) << "a send the user may not proceed with ends silently";
}

TEST_F(ReferralSendTest, TheBatchCarriesTheFacilityTheAuthorAndTheReferringDoctor) {
  TRef<IOBR> obr = FSite.Document->Order();
  // The common order's filler number follows the order's.
  obr->GetFiller_Order_No()->SetEntityIdentifier("F-77");
  obr->GetFiller_Order_No()->SetNameSpaceID("Other");
  TRef<IPV1> pv1 = FSite.Document->Visit();
  AssignXCN(TextToXCN("111^First^Doctor"), pv1->GetReferring_Doctor(0), THL7Version::hl7v2_3_1);
  AssignXCN(TextToXCN("222^Second^Doctor"), pv1->GetReferring_Doctor(1), THL7Version::hl7v2_3_1);
  ASSERT_TRUE(FSend.ActSendExecute());
  const std::string batch = FStarted.at(0);
  EXPECT_EQ(batch.rfind("FHS|", 0), 0u) << batch;
  EXPECT_NE(batch.find("\rBHS|"), std::string::npos);
  EXPECT_NE(batch.find("\rBTS"), std::string::npos);
  EXPECT_NE(batch.find("\rFTS"), std::string::npos);
  // FHS-1 is the separator, as in MSH: the file name follows the eighth bar.
  const std::string fileName = LoopbackFieldOf(batch, "FHS", 8);
  ASSERT_GT(fileName.size(), 4u) << batch;
  EXPECT_EQ(fileName.substr(fileName.size() - 4), ".oru") << fileName;

  TRef<IHL7HD> facility = HL7RegistrarServices()->MyAssigningFacility();
  const auto sameAsFacility = [&](const TRef<IHL7HD>& hd) {
    return hd->GetNameSpaceID() == facility->GetNameSpaceID() &&
           hd->GetUniversalID() == facility->GetUniversalID() &&
           hd->GetUniversalIDType() == facility->GetUniversalIDType();
  };
  EXPECT_TRUE(sameAsFacility(SentSegment<IMSH>("MSH")->GetSending_Facility()));
  EXPECT_TRUE(sameAsFacility(SentSegment<IOBR>("OBR")->GetFiller_Order_No()));
  EXPECT_TRUE(sameAsFacility(SentSegment<IORC>("ORC")->getFiller_Order_Number()));
  EXPECT_EQ(SentSegment<IORC>("ORC")->getFiller_Order_Number()->GetEntityIdentifier(), "F-77");
  TRef<IOBR> sentOBR = SentSegment<IOBR>("OBR");
  EXPECT_EQ(sentOBR->GetPrincipal_Result_Interpreter()->GetName()->GetFamilyName(), "Author");
  EXPECT_EQ(sentOBR->GetResult_Status_Date().size(), 19u) << "time with its zone";
  TRef<IPV1> sentPV1 = SentSegment<IPV1>("PV1");
  ASSERT_EQ(sentPV1->GetReferring_Doctor_Count(), 2);
  EXPECT_EQ(sentPV1->GetReferring_Doctor(0)->GetFamilyName(), "Author");
  EXPECT_EQ(sentPV1->GetReferring_Doctor(1)->GetFamilyName(), "Second");
  EXPECT_EQ(FSite.Events, (std::vector<std::string>{"backup", "sending page"}));
  EXPECT_TRUE(FSend.SendingReferral());
}

TEST_F(ReferralSendTest, TheCommonOrderFollowsTheOrderAndAnEmptyVisitGetsTheAuthor) {
  TRef<IHL7EI> filler = FSite.Document->CommonOrder()->getFiller_Order_Number();
  filler->SetNameSpaceID("KeptAuthority");
  ASSERT_TRUE(FSend.ActSendExecute());
  TRef<IHL7EI> sentORC = SentSegment<IORC>("ORC")->getFiller_Order_Number();
  TRef<IHL7EI> sentOBR = SentSegment<IOBR>("OBR")->GetFiller_Order_No();
  EXPECT_EQ(sentORC->GetNameSpaceID(), sentOBR->GetNameSpaceID());
  EXPECT_EQ(sentORC->GetEntityIdentifier(), sentOBR->GetEntityIdentifier());
  EXPECT_FALSE(sentORC->GetEntityIdentifier().empty());
  TRef<IPV1> pv1 = SentSegment<IPV1>("PV1");
  ASSERT_EQ(pv1->GetReferring_Doctor_Count(), 1);
  EXPECT_EQ(pv1->GetReferring_Doctor(0)->GetFamilyName(), "Author");
}

TEST_F(ReferralSendTest, ATokenIsSetUpByTheSettingsAndTheReportTitle) {
  struct Case {
    const char* title;
    bool signMessages;
    bool signReferrals;
    int tokenCalls;
  };
  const Case cases[] = {
      {"Referral Letter", false, true, 1},
      {"REFERRAL to cardiology", false, true, 1},
      {"Discharge Summary", false, true, 0},
      {"Discharge Summary", true, false, 1},
      {"Referral Letter", false, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    TRecordingSendSite site;
    FillReferralDocument(site);
    site.Document->SetTitle(c.title);
    site.Remote = true;
    TSendRoadSettings settings;
    settings.SignMessages = c.signMessages;
    settings.SignReferrals = c.signReferrals;
    settings.RemoteSigning = true;
    TReferralSend send(site);
    send.SetSettingsReader([settings] { return settings; });
    send.SetStarter([](const std::string&, TSendCompleteNotify) { return true; });
    EXPECT_TRUE(send.ConstructHL7AndSend(*site.Document));
    EXPECT_EQ(site.TokenCalls, c.tokenCalls);
    EXPECT_EQ(site.RemoteSigns, c.signReferrals ? 1 : 0);
  }
}

TEST_F(ReferralSendTest, RefusalsBeforeTheBuildEndAfterTheirDialogWithNothingSent) {
  FSettings.SignMessages = true;
  struct Case {
    const char* name;
    std::function<void(TRecordingSendSite&)> arrange;
    std::vector<TRoadDialog> dialogs;
    int tokenCalls;
    bool started;
  };
  const Case cases[] = {
      {"no server",
       [](TRecordingSendSite& s) { s.Server = false; },
       {{TSendDialogKind::Information, kNoServerConnected, TSendDialogButtons::OK}},
       1,
       false},
      {"no server, the one asked not reachable",
       [](TRecordingSendSite& s) {
         s.Server = false;
         s.ChoiceCause = "server 127.0.0.1:9 not reachable";
       },
       {{TSendDialogKind::Information,
         std::string(kNoServerConnected) + "\r\nserver 127.0.0.1:9 not reachable",
         TSendDialogButtons::OK}},
       1,
       false},
      {"server unreachable, retried, then ready",
       [](TRecordingSendSite& s) {
         s.TokenStep = [&s] {
           if (s.TokenCalls == 1)
             ExceptionFactory().RaiseException(nullptr, ExceptionClass<EHL7ConnectException>(),
                                               "down");
         };
       },
       {{TSendDialogKind::Confirmation, kUnableToCommunicateRetry,
         TSendDialogButtons::RetryCancel}},
       2,
       true},
      {"server unreachable, cancelled",
       [](TRecordingSendSite& s) {
         s.DialogAnswers = {false};
         s.TokenStep = [] {
           ExceptionFactory().RaiseException(nullptr, ExceptionClass<EHL7ConnectException>(),
                                             "down");
         };
       },
       {{TSendDialogKind::Confirmation, kUnableToCommunicateRetry,
         TSendDialogButtons::RetryCancel}},
       1,
       false},
      {"no token and no service",
       [](TRecordingSendSite& s) {
         s.TokenStep = [] { throw EHL7NoTokenOrTolvaneError("No Tolvane Service found."); };
       },
       {{TSendDialogKind::Information, "No Tolvane Service found.", TSendDialogButtons::OK}},
       1,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TRecordingSendSite site;
    FillReferralDocument(site);
    c.arrange(site);
    TReferralSend send(site);
    send.SetSettingsReader([this] { return FSettings; });
    int started = 0;
    send.SetStarter([&](const std::string&, TSendCompleteNotify) { return ++started > 0; });
    EXPECT_EQ(send.ConstructHL7AndSend(*site.Document), c.started);
    EXPECT_EQ(site.Dialogs, c.dialogs);
    EXPECT_EQ(site.TokenCalls, c.tokenCalls);
    EXPECT_EQ(started, c.started ? 1 : 0);
    EXPECT_EQ(send.SendingReferral(), c.started);
  }
}

TEST_F(ReferralSendTest, DecliningThePreviewKeepsTheDocumentAndSendsNothing) {
  FSite.PreviewAnswer = false;
  EXPECT_FALSE(FSend.ActSendExecute());
  ASSERT_EQ(FSite.Previewed.size(), 1u);
  EXPECT_EQ(FSite.Previewed[0].rfind("FHS|", 0), 0u) << "the whole batch is shown";
  EXPECT_EQ(FSite.Dialogs, (std::vector<TRoadDialog>{{TSendDialogKind::Warning, kMessageNotSent,
                                                      TSendDialogButtons::OK}}));
  EXPECT_TRUE(FStarted.empty());
  EXPECT_TRUE(FSite.Events.empty()) << "the editor keeps the user's document";
  EXPECT_FALSE(FSend.SendingReferral());

  FSettings.AllowPreview = false;
  FSite.Dialogs.clear();
  EXPECT_TRUE(FSend.ActSendExecute());
  EXPECT_EQ(FSite.Previewed.size(), 1u) << "no preview when it is switched off";
}

TEST_F(ReferralSendTest, AnUnsignedBatchGoesOnlyWhereUnsignedReferralsAreAllowed) {
  FSettings.AllowUnsigned = false;
  EXPECT_FALSE(FSend.ActSendExecute());
  EXPECT_EQ(FSite.Dialogs,
            (std::vector<TRoadDialog>{{TSendDialogKind::Error,
                                       std::string(kMessageNotSentTryAgain) + "\r\nSignature failed",
                                       TSendDialogButtons::OK}}));
  EXPECT_TRUE(FStarted.empty());
  EXPECT_FALSE(FSend.SendingReferral());
  EXPECT_FALSE(FLog->CallsWith(llError, kSendFailedLog).empty()) << "logged at the error level";

  FSite.Dialogs.clear();
  FSettings.SignReferrals = true;
  FSettings.RemoteSigning = true;
  FSite.Remote = true;
  EXPECT_TRUE(FSend.ActSendExecute());
  EXPECT_TRUE(FSite.Dialogs.empty());
  EXPECT_NE(FStarted.at(0).find("OBX|99|ED|SIGNATURE||remote"), std::string::npos)
      << "the signed text is what goes";
}

TEST_F(ReferralSendTest, BuildingAndSigningAwayFromTheMainThreadKeepTheOutcome) {
  const std::vector<TRoadDialog> notSent = {
      {TSendDialogKind::Error, std::string(kMessageNotSentTryAgain) + "\r\nPKI signer is nil",
       TSendDialogButtons::OK}};
  struct Case {
    const char* name;
    bool preview;
    bool signReferrals;
    bool remote;
    bool started;
    std::size_t backgroundRuns;
    std::vector<TRoadDialog> dialogs;
  };
  const Case cases[] = {
      {"unsigned, previewed", true, false, false, true, 2, {}},
      // The remote signature is the window's: only the build runs away from it.
      {"signed remotely", false, true, true, true, 1, {}},
      // No signer is installed here: its failure in the background is the build's failure.
      {"the signer fails", false, true, false, false, 2, notSent},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TMainThreadQueue mainThread;
    TRecordingSendSite inlineSite;
    TBackgroundSendSite backgroundSite(mainThread);
    TRecordingSendSite* const sites[] = {&inlineSite, &backgroundSite};
    for (TRecordingSendSite* site : sites) {
      FillReferralDocument(*site);
      site->Remote = c.remote;
      TSendRoadSettings settings;
      settings.AllowPreview = c.preview;
      settings.SignReferrals = c.signReferrals;
      settings.RemoteSigning = c.remote;
      std::vector<std::string> started;
      TReferralSend send(*site);
      send.SetSettingsReader([settings] { return settings; });
      send.SetStarter([&started](const std::string& batch, TSendCompleteNotify) {
        started.push_back(batch);
        return true;
      });
      EXPECT_EQ(send.ConstructHL7AndSend(*site->Document), c.started);
      EXPECT_EQ(site->Dialogs, c.dialogs);
      EXPECT_EQ(started.size(), c.started ? 1u : 0u);
      EXPECT_EQ(site->Previewed.size(), c.preview ? 1u : 0u);
      if (c.preview && !started.empty()) {
        EXPECT_EQ(site->Previewed[0], started[0]);
      }
      EXPECT_EQ(site->RemoteSigns, c.remote ? 1 : 0);
      if (c.remote && !started.empty()) {
        EXPECT_NE(started[0].find("OBX|99|ED|SIGNATURE||remote"), std::string::npos);
      }
      EXPECT_EQ(send.SendingReferral(), c.started);
    }
    EXPECT_EQ(inlineSite.Events, backgroundSite.Events);
    EXPECT_EQ(backgroundSite.BackgroundThreads.size(), c.backgroundRuns);
    for (std::thread::id id : backgroundSite.BackgroundThreads)
      EXPECT_NE(id, backgroundSite.MainThreadID);
    EXPECT_TRUE(backgroundSite.OffMainCalls.empty()) << backgroundSite.OffMainCalls.at(0);
  }
}

TEST_F(ReferralSendTest, AReferralSendNeedsTheConversion) {
  FSettings.CaptureAsREF = true;
  EXPECT_FALSE(FSend.ActSendExecute());
  EXPECT_EQ(FSite.Dialogs,
            (std::vector<TRoadDialog>{{TSendDialogKind::Error, kReferralConversionNotAvailable,
                                       TSendDialogButtons::OK}}));
  EXPECT_TRUE(FSite.Previewed.empty()) << "refused before anything is built";
  EXPECT_TRUE(FStarted.empty());
  EXPECT_FALSE(FSend.SendingReferral());

  auto conversion = MakeRef<TFixedReferralConversion>();
  SetORUToREFConversion(conversion);
  FSite.Dialogs.clear();
  EXPECT_TRUE(FSend.ActSendExecute());
  ASSERT_EQ(conversion->Given.size(), 1u);
  EXPECT_EQ(conversion->Given[0].rfind("FHS|", 0), 0u);
  EXPECT_EQ(FStarted.at(0), "MSH|^~\\&|Halyard|Clinic|||20260101||REF^I12|R1|P|2.3.1\r");
}

// The failure texts are the transports' own, as the sending thread reports them.
TEST(SendFailureCause, EachFailureNamesItsCause) {
  struct Case {
    const char* error;
    TSendFailureKind kind;
    const char* cause;
  };
  const Case cases[] = {
      {"EPKIException:PKI Token request refused.", TSendFailureKind::NoToken, "no PKI token"},
      {"EHL7NoTokenOrTolvaneError:No Tolvane Service found.", TSendFailureKind::NoToken,
       "no PKI token"},
      {"EHL7CommunicationError:LLP not connected", TSendFailureKind::NotReachable,
       "server 127.0.0.1:5610 not reachable"},
      {"EwltHTTPProtocolException:HTTP socket error (Socket error in Connect (127.0.0.1,4): "
       "10061)", TSendFailureKind::NotReachable, "server 127.0.0.1:5610 not reachable"},
      {"EHL7CommunicationError:Connection Refused from Server", TSendFailureKind::NoAnswer,
       kNoAnswerMayBeReceived},
      {"EwltHTTPProtocolException:No HTTP Response or EOF", TSendFailureKind::NoAnswer,
       kNoAnswerMayBeReceived},
      {"Server did not provide a valid response", TSendFailureKind::NoAnswer,
       kNoAnswerMayBeReceived},
      {"EwltHTTPProtocolException:No reply from 127.0.0.1; the message may have been received",
       TSendFailureKind::NoAnswer, kNoAnswerMayBeReceived},
      {"EwltHTTPProtocolException:WLT HTTP Client Response code #404, Not Found",
       TSendFailureKind::NotMessagingServer, "127.0.0.1:5610 is not a messaging server"},
      {"EHL7ResponseException:Practice suspended", TSendFailureKind::Refused,
       "Practice suspended"},
      {"SENTOK:EPKIException:PKCS7 routines", TSendFailureKind::PKI, "PKCS7 routines"},
      {"EHL7ValidationError:Signature failed", TSendFailureKind::Other, "Signature failed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    const TSendFailure failure = ClassifySendFailure(c.error, "127.0.0.1:5610");
    EXPECT_EQ(failure.Kind, c.kind);
    EXPECT_EQ(failure.Cause, c.cause);
  }
  EXPECT_EQ(ClassifySendFailure("EHL7CommunicationError:LLP not connected", "").Cause,
            "server not reachable");
}

TEST_F(ReferralSendTest, TheOutcomeChoosesItsDialogAndTheErrorReport) {
  RunningTestFramework().SetCurrentPKITokenName("Dr Jones Token");
  ConfigurePracticeMail();
  struct Case {
    const char* error;
    bool answer;
    TRoadDialog dialog;
    std::string report;
  };
  auto errorSending = [](const std::string& cause) {
    return std::string(kErrorSendingLater) + "\r\n" + cause + "\r\n" + kOfferErrorReport;
  };
  const std::string pkiError = std::string(kPKILibraryError) + "\r\n" + kOfferErrorReport;
  const std::string mayBeReceived = std::string(kNoAnswerMayBeReceived) + "\r\n" + kOfferErrorReport;
  const Case cases[] = {
      {"SENTOK:EPKIException:PKCS7 routines", true,
       {TSendDialogKind::Information, kMostlyLikelySent, TSendDialogButtons::OKCancel},
       "Dr Jones Token\r\nSENTOK:EPKIException:PKCS7 routines||Halyard Error on response|none|"
       "text|"},
      {"SENTOK:EHL7ValidationError:bad", true,
       {TSendDialogKind::Error, errorSending("bad"), TSendDialogButtons::OKCancel},
       "Dr Jones Token\r\nSENTOK:EHL7ValidationError:bad||Halyard Error|none|text|"},
      {"EPKIException:PKCS12 decode", true,
       {TSendDialogKind::Error, pkiError, TSendDialogButtons::OKCancel},
       "Dr Jones Token\r\nEPKIException:PKCS12 decode||Halyard Error|none|text|"},
      {"Server did not provide a valid response", false,
       {TSendDialogKind::Warning, mayBeReceived, TSendDialogButtons::OKCancel}, ""},
      {"EHL7ResponseException:Referrer not registered", false,
       {TSendDialogKind::Error, errorSending("Referrer not registered"),
        TSendDialogButtons::OKCancel}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    FSite.Dialogs.clear();
    FSite.Events.clear();
    FSite.DialogAnswers = {c.answer};
    FMailer->Sent.clear();
    FSend.SetSendingReferral(true);
    FSend.HalyardThreadback(false, c.error);
    EXPECT_FALSE(FSend.SendingReferral());
    EXPECT_EQ(FSite.Dialogs, std::vector<TRoadDialog>{c.dialog});
    EXPECT_EQ(FMailer->Sent, c.report.empty() ? std::vector<std::string>{}
                                               : std::vector<std::string>{c.report});
    EXPECT_EQ(FSite.Events, (std::vector<std::string>{"show", "restore"}))
        << "the window comes back with the letter";
    EXPECT_FALSE(FLog->CallsWith(llError, kSendFailedLog).empty());
    FLog->Clear();
  }
  FMailer->Fail = true;
  FSite.Events.clear();
  FSend.HalyardThreadback(false, "EHL7Exception:x");
  EXPECT_EQ(FSite.Events, (std::vector<std::string>{"show", "restore"}))
      << "a failing report still gives the document back";

  FSite.Events.clear();
  FSite.Dialogs.clear();
  FSend.HalyardThreadback(true, "");
  EXPECT_EQ(FSite.Events,
            (std::vector<std::string>{"show", "clear", "success page", "close timer"}));
  EXPECT_TRUE(FSite.Dialogs.empty());
}

// The status line ends on what became of the send, never on the step it was at ("Creating
// Server Connection" after a failure).
// The report asked for that the installation cannot mail (the administrator's address or the
// mail server still the built-in placeholders, or reports turned off) is said after the offer,
// not dropped as if it went; the letter is back in the window either way.
TEST_F(ReferralSendTest, AnErrorReportThatCannotBeMailedIsSaid) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> settings;  // section/key = value
    const char* refusal;  // "" when the report goes
  } cases[] = {
      {"the built-in placeholders", {}, kNoAdministratorAddress},
      {"an administrator and the placeholder server", {{"EMAIL/ADMIN", "it@bayview.org.au"}},
       kNoMailServer},
      {"an administrator and a server",
       {{"EMAIL/ADMIN", "it@bayview.org.au"}, {"EMAIL/SMTPHOST", "mail.bayview.org.au"}}, ""},
      {"a server under example.com",
       {{"EMAIL/ADMIN", "it@bayview.org.au"}, {"EMAIL/SMTPHOST", "smtp.EXAMPLE.com."}},
       kNoMailServer},
      {"reports turned off",
       {{"EMAIL/ADMIN", "it@bayview.org.au"}, {"EMAIL/SMTPHOST", "mail.bayview.org.au"},
        {"GENERAL/AdminNotification", "0"}},
       kReportsTurnedOff},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* key : {"EMAIL/ADMIN", "EMAIL/SMTPHOST", "GENERAL/AdminNotification"}) {
      const std::string name = key;
      Framework()->GlobalStorage()->DeleteKey(name.substr(0, name.find('/')),
                                              name.substr(name.find('/') + 1));
    }
    for (const auto& [key, value] : c.settings)
      Framework()->GlobalStorage()->WriteString(key.substr(0, key.find('/')),
                                                key.substr(key.find('/') + 1), value);
    EXPECT_EQ(ErrorReportRefusal(), c.refusal);
    FSite.Dialogs.clear();
    FSite.Events.clear();
    FSite.DialogAnswers = {true};
    FMailer->Sent.clear();
    FSend.HalyardThreadback(false, "EHL7ValidationError:bad");
    EXPECT_EQ(FSite.Events, (std::vector<std::string>{"show", "restore"}));
    if (*c.refusal == '\0') {
      EXPECT_EQ(FSite.Dialogs.size(), 1u);
      EXPECT_EQ(FMailer->Sent.size(), 1u);
      continue;
    }
    EXPECT_TRUE(FMailer->Sent.empty()) << "nothing queued that cannot go";
    ASSERT_EQ(FSite.Dialogs.size(), 2u);
    EXPECT_EQ(FSite.Dialogs[1],
              TRoadDialog(TSendDialogKind::Information,
                          "The error report cannot be sent: " + std::string(c.refusal) + ".",
                          TSendDialogButtons::OK));
  }
  // Declined, nothing more is said.
  FSite.Dialogs.clear();
  FSite.DialogAnswers = {false};
  FSend.HalyardThreadback(false, "EHL7ValidationError:bad");
  EXPECT_EQ(FSite.Dialogs.size(), 1u);
}

TEST_F(ReferralSendTest, TheStatusLineEndsOnTheOutcome) {
  auto lastStatus = [this] {
    const std::vector<std::string> texts = FStatus->Texts();
    return texts.empty() ? std::string() : texts.back();
  };
  struct Case {
    const char* name;
    bool success;
    const char* error;
    std::string status;
  };
  const Case cases[] = {
      {"sent", true, "", std::string("1: ") + kMessageSentSuccessfully},
      {"refused by the server", false, "EHL7ResponseException:Referrer not registered",
       "1: Message not sent: Referrer not registered"},
      {"server not reachable", false, "EHL7CommunicationError:LLP not connected",
       "1: Message not sent: " + Format(kCauseServerNotReachable, {FSite.Address})},
      {"no answer", false, "Server did not provide a valid response",
       std::string("1: ") + kNoAnswerStatus},
      {"answer the PKI could not check", false, "SENTOK:EPKIException:PKCS7 routines",
       std::string("1: ") + kMostLikelySentStatus},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FSite.DialogAnswers = {false};
    ASSERT_TRUE(FSend.ActSendExecute());
    EXPECT_EQ(lastStatus(), std::string("1: ") + kCreatingServerConnection);
    FCallback(c.success, c.error);
    EXPECT_EQ(lastStatus(), c.status);
    FillReferralDocument(FSite);
  }

  FSite.PreviewAnswer = false;
  EXPECT_FALSE(FSend.ActSendExecute());
  EXPECT_EQ(lastStatus(), std::string("1: ") + kMessageNotSent) << "a declined preview";
  FSite.PreviewAnswer = true;
  FSite.Server = false;
  EXPECT_FALSE(FSend.ActSendExecute());
  EXPECT_EQ(lastStatus(), std::string("1: Message not sent: ") + kNoServerConnected);
  FSite.ChoiceCause = "127.0.0.1:9 is not a messaging server";
  EXPECT_FALSE(FSend.ActSendExecute());
  EXPECT_EQ(lastStatus(), "1: Message not sent: 127.0.0.1:9 is not a messaging server")
      << "the server choice's cause";
  FSite.ChoiceCause.clear();
  FSite.Server = true;
  FSettings.SignMessages = true;
  FSite.TokenStep = [] { throw EHL7NoTokenOrTolvaneError("No Tolvane Service found."); };
  EXPECT_FALSE(FSend.ActSendExecute());
  EXPECT_EQ(lastStatus(), std::string("1: Message not sent: ") + kCauseNoPKIToken);
}

TEST_F(ReferralSendTest, APDFMessageEndsOnlyWhenItsSendSucceeds) {
  FSite.PDF = true;
  FSite.Text.clear();
  FSite.Document->SetBodyFT("");
  FSite.Document->SetAttachedPDF({"letter.pdf", "%PDF-1.4 tiny"});
  ASSERT_TRUE(FSend.ActSendExecute());
  EXPECT_NE(FStarted.at(0).find("|ED|PDF^Display in PDF Format^AUSPDI|"), std::string::npos)
      << FStarted.at(0);
  FSite.DialogAnswers = {false};
  FCallback(false, "EHL7CommunicationError:LLP not connected");
  EXPECT_EQ(std::count(FSite.Events.begin(), FSite.Events.end(), "end pdf"), 0)
      << "a failed send keeps the PDF to be sent again";
  ASSERT_TRUE(FSend.ActSendExecute());
  FCallback(true, "");
  EXPECT_EQ(std::count(FSite.Events.begin(), FSite.Events.end(), "end pdf"), 1);
}

}  // namespace
}  // namespace halyard
