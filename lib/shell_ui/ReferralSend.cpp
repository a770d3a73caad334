// The send road: checks, the batch, signing, the sending thread and the outcome.
#include "shell_ui/ReferralSend.h"

#include <utility>

#include "PKI/PKIConfig.h"
#include "PKI/PKIGlobal.h"
#include "PKI/PKISignORU.h"
#include "PKI/SignatureStrategies.h"
#include "config/ConfigObjects.h"
#include "config/EditingModelConfig.h"
#include "config/EmailUpgradeConfig.h"
#include "config/GeneralConfig.h"
#include "config/HeartbeatConfig.h"
#include "connection/LLPServers.h"
#include "core/DateUtils.h"
#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "core/ebFrame.h"
#include "core/ebLogIntf.h"
#include "core/ebStatusIntf.h"
#include "ebobj/ebTransportServices.h"
#include "hl7/HL7AssignGen.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IBHSGen.h"
#include "hl7/IFHSGen.h"
#include "hl7/IMSHGen.h"
#include "hl7/IOBRGen.h"
#include "hl7/IORCGen.h"
#include "hl7/IPIDGen.h"
#include "hl7/IPV1Gen.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/types/HL7DateTime.h"
#include "hl7/types/HL7Validators.h"
#include "hl7/util/HL7RegistrarServicesIntf.h"
#include "hl7client/send/ComposedDocument.h"
#include "hl7client/send/ORUToREFConversion.h"
#include "shell_ui/ShellUIExceptions.h"
#include "util/UtilExceptions.h"
#include "util/ebCommon.h"
#include "wlt/wltHTTP.h"

namespace halyard {
namespace {

// ActSendExecute composes and validates the document, then ConstructHL7AndSend settles the token
// and server, builds the batch, signs it, converts it if so configured and starts the sending
// thread. Control then returns to the window, and the result arrives later in HalyardThreadback,
// which shows success or gives the document back. FSite supplies the window side of each step.
// Failures on both roads pass through ClassifySendFailure, which turns error text into the cause
// the user reads.
void SendRoadStatus(const std::string& text) {
  if (TRef<IStatusManager> status = Framework()->StatusManager()) status->SetStatusText(text, 1);
}

// A send that ends without going: the status says why instead of the last step it reached.
void NotSentStatus(const std::string& cause) {
  SendRoadStatus(Format(kSendFailedStatus, {cause}));
}

void SendRoadLog(const Exception& e, const std::string& location) {
  if (TRef<IebLog> log = Framework()->Log()) log->SendException(e, location, true);
}

// At the error level, which every log keeps: a person asking why a letter did not go finds it.
void LogFailedSend(const std::string& cause, const std::string& detail) {
  if (TRef<IebLog> log = Framework()->Log())
    log->SendString(llError, kSendFailedLog, cause == detail ? cause : cause + " (" + detail + ")");
}

// A domain reserved never to exist (RFC 2606): mail for it cannot be delivered.
bool NeverDeliveredDomain(const std::string& domain) {
  // Case, outer spaces and trailing dots don't change which domain is meant, so "Example.COM." is
  // compared as "example.com".
  std::string name = LowerCase(Trim(domain));
  while (!name.empty() && name.back() == '.') name.pop_back();
  // Matches the name itself or a subdomain, with the dot included in the comparison:
  // "mail.example.com" ends with ".example.com" and matches, while "myexample.com" does not.
  const auto endsWith = [&](const std::string& suffix) {
    return name == suffix || (name.size() > suffix.size() &&
                              name.compare(name.size() - suffix.size() - 1, std::string::npos,
                                           "." + suffix) == 0);
  };
  for (const char* reserved : {"example", "invalid", "example.com", "example.net", "example.org"})
    if (endsWith(reserved)) return true;
  return false;
}

bool Contains(const std::string& text, const char* part) {
  return text.find(part) != std::string::npos;
}

// Empty or unreadable text is invalid, and so is a date later than the present moment.
bool DateOfBirthValid(const std::string& text) {
  if (Trim(text).empty()) return false;
  TDateTime dob = 0;
  if (!TryHL7TSToDateTime(Trim(text), dob)) return false;
  return dob <= Now();
}

// The first message header of the batch (after the file and batch headers).
TRef<IMSH> FirstMSH(THL7ComboBase& combo) {
  TRef<IInterface> segment;
  if (!combo.HL7Decoder().FirstOfSegmentType("MSH", segment)) return nullptr;
  return Supports<IMSH>(segment);
}

}  // namespace

bool IsPKIFailure(const std::string& errorMessage) {
  // This looks at the whole text, so a PKCS error is recognised wherever it is quoted, with or
  // without a class name in front.
  if (errorMessage.find("PKCS") != std::string::npos) return true;
  // Our PKI's failures do not name PKCS; their class does.
  std::string_view text = errorMessage;
  // The sent-OK prefix comes before the class name and must go first, or a PKI failure after a
  // completed send would not be seen to start with "EPKI".
  if (text.rfind(kSentOKPrefix, 0) == 0) text.remove_prefix(std::string_view(kSentOKPrefix).size());
  return text.rfind("EPKI", 0) == 0;
}

// Returns the reason an error report cannot be mailed, or an empty string when nothing in the
// settings rules it out. No connection to the mail server is tried.
std::string ErrorReportRefusal() {
  TRef<IFrameworkConfig> config = FrameworkConfig();
  if (!config->GeneralConfig()->GetAdminNotification()) return kReportsTurnedOff;
  TRef<IEmailConfig> email = config->EmailConfig();
  const std::string address = Trim(email->GetAdminAddress());
  const std::size_t at = address.rfind('@');
  // The missing "@" must be tested first: npos + 1 wraps to 0, and the whole address would be
  // taken for a domain.
  if (at == std::string::npos || NeverDeliveredDomain(address.substr(at + 1)))
    return kNoAdministratorAddress;
  const std::string server = Trim(email->GetSMTPHost());
  if (server.empty() || NeverDeliveredDomain(server)) return kNoMailServer;
  return {};
}

// Expects "ClassName:message", with an optional sent-OK prefix. "EHL7ResponseException:Unknown
// patient" gives Refused with the cause "Unknown patient". The tests run from specific to general
// and the first match wins, so their order is part of the result.
TSendFailure ClassifySendFailure(const std::string& errorMessage, const std::string& server) {
  std::string_view text = errorMessage;
  if (text.rfind(kSentOKPrefix, 0) == 0) text.remove_prefix(std::string_view(kSentOKPrefix).size());
  // The split is at the first colon, so later colons stay in the message. Without one the class
  // name is empty and the whole text is the message. Nothing is trimmed: a space after the colon
  // would defeat the exact comparisons below.
  const std::size_t colon = text.find(':');
  const std::string className(colon == std::string_view::npos ? std::string_view() : text.substr(0, colon));
  const std::string message(colon == std::string_view::npos ? text : text.substr(colon + 1));
  // Without an address the causes read "server not reachable", "the server is not ...".
  const std::string serverName = server.empty() ? std::string() : server;
  // Fills the server's name into a cause. With no name, a format starting "server %s" would read
  // "server the server not reachable"; cutting the 17 characters of "server the server" and
  // putting "server" back gives "server not reachable".
  auto named = [&](const char* format) {
    if (!serverName.empty()) return Format(format, {serverName});
    std::string text = Format(format, {std::string("the server")});
    if (text.rfind("server the server", 0) == 0) text = "server" + text.substr(17);
    return text;
  };
  if (Contains(message, kTokenRequestRefused) || className == "EHL7NoTokenOrTolvaneError")
    return {TSendFailureKind::NoToken, kCauseNoPKIToken};
  if (className == "EHL7ResponseException") return {TSendFailureKind::Refused, message};
  if (message == kLLPNotConnected || Contains(message, "Socket error in Connect"))
    return {TSendFailureKind::NotReachable, named(kCauseServerNotReachable)};
  // The HTTP client's own "No reply from <host>; the message may have been received": a request
  // that went out whole and was answered by nothing.
  const std::string_view noReply(kNoReplyMayHaveBeenReceived);
  // The constant is cut around its "%s" into a fixed head and tail, so the message matches
  // whatever host name stands between them. The constant must therefore keep its "%s".
  const std::string_view noReplyTail = noReply.substr(noReply.find("%s") + 2);
  // The length test comes before the subtraction, which would wrap around for a message shorter
  // than the tail.
  const bool unanswered = message.rfind(noReply.substr(0, noReply.find("%s")), 0) == 0 &&
                          message.size() >= noReplyTail.size() &&
                          message.compare(message.size() - noReplyTail.size(), noReplyTail.size(),
                                          noReplyTail) == 0;
  // These failures leave open whether the message arrived, so they are kept apart from the plain
  // failures: the user is warned that it may have been received before sending it again.
  if (message == kLLPConnectionRefused || message == kNoHTTPResponseOrEOF ||
      message == kTimeoutOnHTTPResponse || message == kNoValidResponse || unanswered)
    return {TSendFailureKind::NoAnswer, kNoAnswerMayBeReceived};
  if (Contains(message, kHTTPResponseCodeMessageStart) ||
      Contains(message, kInvalidHTTPResponseCodeStart))
    return {TSendFailureKind::NotMessagingServer, named(kCauseNotAMessagingServer)};
  // Given the full text, because the class name that marks a PKI failure has already been cut from
  // the message.
  if (IsPKIFailure(errorMessage)) return {TSendFailureKind::PKI, message};
  // An error with a class but no text, such as "EAbort:", falls back to the full text so that the
  // cause is not blank.
  return {TSendFailureKind::Other, message.empty() ? errorMessage : message};
}

// Without a PKI configuration the three signing settings keep the defaults of TSendRoadSettings.
TSendRoadSettings ReadSendRoadSettings() {
  TSendRoadSettings settings;
  if (TRef<IPKIConfig> pki = GetPKIConfig()) {
    settings.SignMessages = pki->GetPKI_SignMessages();
    settings.SignReferrals = pki->GetPKI_Sign_Referrals();
    settings.SignatureType = pki->GetPKI_SignatureType();
  }
  TRef<IFrameworkConfig> config = FrameworkConfig();
  settings.AllowPreview = config->CaptureMessage()->GetHalyardAllowPreviewBeforeSending();
  settings.RemoteSigning = config->GeneralConfig()->GetHalyardRemotePKISigning();
  settings.AllowUnsigned = config->GeneralConfig()->GetHalyardAllowUnsigned();
  settings.CaptureAsREF = config->EditingConfig()->GetCaptureAsREF();
  return settings;
}

// The function itself is stored, not its result, so each send reads the settings current at that
// moment.
TReferralSend::TReferralSend(IReferralSendSite& site)
    : FSite(site), FSettings(ReadSendRoadSettings) {}

// The completion callback captures this object, so the port has to be closed before the members
// go.
TReferralSend::~TReferralSend() {
  // Outcomes of sends still under way are dropped: the window they were for is going.
  if (FPort) FPort->Close();
}

void TReferralSend::SetSendingReferral(bool value) {
  FSendingReferral = value;
  FSite.SendingChanged(value);
}

// True means that the sending was started, not that the message arrived; that is known only in
// HalyardThreadback.
bool TReferralSend::ActSendExecute() {
  try {
    FSite.SetupEnvironment();
    TRef<IComposedDocument> document = FSite.ComposeDocument();
    if (!document) return false;
    if (!FSite.CanProceed(ValidationErrors(*document))) return false;
    const bool pdf = FSite.PDFSending();
    const bool started = ConstructHL7AndSend(*document);
    // The PDF message ends once it is sent: a failed send gives it back to be sent again.
    FPDFUnderWay = started && pdf;
    return started;
  } catch (const EAbort&) {
    // An abort is a deliberate, silent end, so no box or log entry is added here.
    return false;
  }
}

// Gathers all the problems instead of stopping at the first, so the user can mend them in one go.
// An empty list means the document passed; CanProceed decides what a filled one leads to.
std::vector<std::string> TReferralSend::ValidationErrors(IComposedDocument& document) {
  std::vector<std::string> errors;
  TRef<IPID> pid = document.Patient();
  TRef<IHL7XPN> name = pid->GetPatient_Name(0);
  if (Trim(name->GetFamilyName()).empty()) errors.push_back(kSurnameRequired);
  if (Trim(name->GetGivenName()).empty()) errors.push_back(kGivenNameRequired);
  if (!DateOfBirthValid(pid->GetDate_Of_Birth())) errors.push_back(kDOBInvalid);
  // A PDF message carries its content outside the text, so an empty letter is accepted for it.
  if (Trim(FSite.DocumentPlainText()).empty() && !FSite.PDFSending())
    errors.push_back(kNothingToSend);
  TRef<IHL7XCN> addressee = document.Addressee();
  // An identifier without a family name gets its own message, which quotes the number. A missing
  // addressee, or another one that fails IsValidXCN, gets the general message, so at most one
  // addressee error is listed.
  if (addressee && !Trim(addressee->GetIDNumber()).empty() && Trim(addressee->GetFamilyName()).empty())
    errors.push_back(Format(kNoProviderWithNumber, {Trim(addressee->GetIDNumber())}));
  else if (!addressee || !IsValidXCN(addressee))
    errors.push_back(kNoOneToSendTo);
  return errors;
}

// Signing of messages in general needs a token for any document. With referral signing alone the
// title decides, in any case: "Referral Letter" needs one, "Discharge Summary" does not.
bool TReferralSend::NeedsToken(IComposedDocument& document, const TSendRoadSettings& settings) {
  if (settings.SignMessages) return true;
  if (!settings.SignReferrals) return false;
  return LowerCase(document.Title()).find("referral") != std::string::npos;
}

// Only a connection failure can be retried, as often as the user wishes. A missing token ends the
// loop at once. Other exceptions pass through to the caller; the sending flag is not yet raised,
// so there is nothing to undo.
bool TReferralSend::SetupTokenLoop() {
  for (;;) {
    try {
      FSite.SetupToken();
      return true;
    } catch (const EHL7ConnectException&) {
      if (!FSite.Dialog(TSendDialogKind::Confirmation, kUnableToCommunicateRetry,
                        TSendDialogButtons::RetryCancel))
        return false;
    } catch (const EHL7NoTokenOrTolvaneError& e) {
      LogFailedSend(kCauseNoPKIToken, e.Message());
      NotSentStatus(kCauseNoPKIToken);
      FSite.Dialog(TSendDialogKind::Information, e.Message(), TSendDialogButtons::OK);
      return false;
    }
  }
}

// The batch is an envelope in fixed order: FHS, BHS, the messages, BTS, FTS. The caller runs this
// in the background, so it must not touch FSite; what it needs from there, such as the author, is
// passed in.
void TReferralSend::BuildBatch(THL7ComboBase& combo, IComposedDocument& document,
                               const TRef<IHL7XCN>& author) {
  combo.Clear();
  TRef<IHL7RegistrarServices> registrar = HL7RegistrarServices();
  TRef<IHL7HD> facility = registrar ? registrar->MyAssigningFacility() : nullptr;
  TRef<IOBR> obr = document.Order();
  TRef<IORC> orc = document.CommonOrder();
  if (facility) {
    AssignHD(facility, obr->GetFiller_Order_No(), THL7Version::hl7v_unknown);
    TRef<IHL7EI> orcFiller = orc->getFiller_Order_Number();
    // The order segment's filler number gets the facility only if it has an identifier, so an
    // empty number is not turned into a facility alone.
    if (!orcFiller->GetEntityIdentifier().empty())
      AssignHD(facility, orcFiller, THL7Version::hl7v_unknown);
  }
  combo.HL7Decoder().SetIndividualMessages(false);
  obr->SetResult_Status_Date(NowAsHL7TS(5, true));
  TRef<IHL7XCN> interpreter = obr->GetPrincipal_Result_Interpreter()->GetName();
  // The author must be written before the referring doctor is filled below, because that is copied
  // from the interpreter. With nobody logged in, both follow the interpreter already in the
  // document.
  if (author) AssignXCN(author, interpreter, THL7Version::hl7v2_3_1);
  TRef<IPV1> pv1 = document.Visit();
  if (pv1->GetReferring_Doctor_Count() > 0)
    AssignXCN(interpreter, pv1->GetReferring_Doctor(0), THL7Version::hl7v2_3_1);

  TRef<IFHS> fhs = Supports<IFHS>(combo.AddSegment("FHS"));
  if (fhs && registrar) fhs->SetName_ID(registrar->NextControlID() + kBatchFileSuffix);
  combo.AddSegment("BHS");
  // Called after the fields above are set, so that the message is made from the final values.
  document.ORUCreateMessage(combo, TComposeOptions{});
  // The message header exists only once the message has been added, so the sending facility is
  // filled in afterwards.
  if (facility)
    if (TRef<IMSH> msh = FirstMSH(combo))
      AssignHD(facility, msh->GetSending_Facility(), THL7Version::hl7v_unknown);
  combo.AddSegment("BTS");
  combo.AddSegment("FTS");
}

// Returns the batch text and tells through signedFlag whether it carries a signature. Coming back
// unsigned is no error here; the caller decides whether such a batch may go.
std::string TReferralSend::Sign(THL7ComboBase& combo, const TSendRoadSettings& settings,
                                bool& signedFlag) {
  signedFlag = false;
  // Remote signing needs both settings and an active remote signer; otherwise the local signer is
  // used if referrals are to be signed.
  if (settings.SignReferrals && settings.RemoteSigning && FSite.RemoteSigningActive()) {
    // The remote signature is the site's own: on this thread.
    std::string text = FSite.SignMessageRemotely(combo);
    signedFlag = true;
    return text;
  }
  std::string text;
  // The lambda writes to this function's locals by reference, so RunInBackground must not return
  // before the work has ended.
  FSite.RunInBackground([&] {
    // "Send without signature" at the token wait comes back unsigned; the wait closed any other
    // way raises, and the send ends with nothing sent.
    if (settings.SignReferrals)
      text = GetPKISigner()->SignORUMessage(combo, signedFlag, settings.SignatureType, nullptr);
    // Covers both signing switched off and a signature the user skipped: the batch then goes as
    // plain text.
    if (!signedFlag) text = combo.AsString();
  });
  return text;
}

bool TReferralSend::ConstructHL7AndSend(IComposedDocument& document) {
  // Read once, so that a setting changed while a dialog is open cannot make later steps disagree
  // with earlier ones.
  const TSendRoadSettings settings = FSettings();
  FSite.EnsureLoggedIntoLocalTolvaneServer(true);
  FSite.Repaint();
  if (NeedsToken(document, settings) && !SetupTokenLoop()) return false;
  if (!FSite.ServerSelected()) {
    // The discovery and log-in step names its cause as a failed send does.
    const std::string cause = FSite.NoServerCause();
    LogFailedSend(cause.empty() ? kNoServerConnected : cause, kNoServerConnected);
    NotSentStatus(cause.empty() ? kNoServerConnected : cause);
    FSite.Dialog(TSendDialogKind::Information,
                 cause.empty() ? std::string(kNoServerConnected)
                               : std::string(kNoServerConnected) + "\r\n" + cause,
                 TSendDialogButtons::OK);
    return false;
  }
  // A send that must go as a referral cannot go without the conversion: refused before anything
  // is built.
  if (settings.CaptureAsREF && !ORUToREFConversionAvailable()) {
    LogFailedSend(kReferralConversionNotAvailable, kReferralConversionNotAvailable);
    NotSentStatus(kReferralConversionNotAvailable);
    FSite.Dialog(TSendDialogKind::Error, kReferralConversionNotAvailable, TSendDialogButtons::OK);
    return false;
  }
  const std::string token = Framework()->CurrentPKITokenName();
  if (!token.empty()) SendRoadStatus(Format(kUsingPKIToken, {token}));
  // Raised only after the checks that return early. From here the flag has to be lowered on the
  // way out: by the refused preview, by RefuseBeforeSending or, once the thread runs, by
  // HalyardThreadback.
  SetSendingReferral(true);
  try {
    THL7ComboBase combo;
    // Fetched here because BuildBatch runs in the background and may not ask the window.
    const TRef<IHL7XCN> author = FSite.LoggedInUser();
    std::string previewText;
    FSite.RunInBackground([&] {
      BuildBatch(combo, document, author);
      if (settings.AllowPreview) previewText = combo.AsString();
    });
    // The preview shows the batch before signing and conversion, so refusing it costs no
    // signature.
    if (settings.AllowPreview && !FSite.Preview(previewText)) {
      SendRoadStatus(kMessageNotSent);
      FSite.Dialog(TSendDialogKind::Warning, kMessageNotSent, TSendDialogButtons::OK);
      SetSendingReferral(false);
      return false;
    }
    SendRoadStatus(kDigitallySigning);
    bool signedFlag = false;
    std::string batch = Sign(combo, settings, signedFlag);
    // A signed batch goes on. An unsigned one needs both a server that is still selected and the
    // setting that allows it; failing either, the send ends in the handlers below with nothing
    // sent.
    if (!signedFlag && !(FSite.ServerSelected() && settings.AllowUnsigned))
      ExceptionFactory().RaiseException(nullptr, ExceptionClass<EHL7ValidationError>(),
                                        kSignatureFailed);
    // Said only where a signature was expected; with referral signing off, an unsigned batch is
    // the normal case.
    if (!signedFlag && settings.SignReferrals) SendRoadStatus(kSendingUnsigned);
    FSite.Repaint();
    // Comes after signing: the converter receives the finished text, and its result replaces the
    // batch that is sent and kept.
    if (settings.CaptureAsREF) {
      if (TRef<IebLog> log = Framework()->Log()) log->SendString(4, "ConvertORUToREF", "");
      batch = ORUToREFConversion()->ConvertMsg2Ref(batch, TReferralConversionOptions{});
    }
    SendRoadStatus(kCreatingServerConnection);
    // Made at the first send and reused by later ones. A starter set in FStarter takes the
    // thread's place and needs no port.
    if (!FPort && !FStarter) FPort = MakeRef<TSendCompletionPort>();
    TSendCompleteNotify callback = [this](bool success, const std::string& error) {
      HalyardThreadback(success, error);
    };
    const bool started =
        FStarter ? FStarter(batch, callback)
                 : THalyardSendingThread::Create(callback, batch, "", -1, false, FPort);
    if (!started)
      ExceptionFactory().RaiseException(nullptr, ExceptionClass<EAbort>(),
                                        "The sending thread could not be started");
    // Kept only once the sending has started, so a refused attempt leaves the previous batch in
    // place. The local batch is empty-handed after the move and must not be used below.
    FLastBatch = std::move(batch);
    // Taken before the page changes, so that HalyardThreadback can put the letter back if the send
    // fails.
    FSite.BackupUserDocument();
    FSite.ShowSendingPage();
    FSite.Repaint();
    return true;
  } catch (const Exception& e) {
    SendRoadLog(e, kConstructLocation);
    // Put together without a space after the colon, the form that ClassifySendFailure splits.
    RefuseBeforeSending(e.ClassName() + ":" + e.Message());
    return false;
  } catch (const std::exception& e) {
    PassOnOutOfMemory(e);
    SendRoadLog(Exception(e.what()), kConstructLocation);
    RefuseBeforeSending(e.what());
    return false;
  }
}

// The common end of a send that failed before its thread was running. The log receives the full
// failure text, while the status line and the box show only the classified cause.
void TReferralSend::RefuseBeforeSending(const std::string& failure) {
  SetSendingReferral(false);
  const TSendFailure cause = ClassifySendFailure(failure, FSite.ServerAddress());
  LogFailedSend(cause.Cause, failure);
  NotSentStatus(cause.Cause);
  FSite.Dialog(TSendDialogKind::Error, std::string(kMessageNotSentTryAgain) + "\r\n" + cause.Cause,
               TSendDialogButtons::OK);
}

// Ends a started send. The flags are reset before any box opens, and the PDF flag is copied first
// because the success branch still needs it.
void TReferralSend::HalyardThreadback(bool success, const std::string& errorMessage) {
  SetSendingReferral(false);
  const bool pdf = FPDFUnderWay;
  FPDFUnderWay = false;
  FSite.ShowWindowForOutcome();
  if (success) {
    SendRoadStatus(kMessageSentSuccessfully);
    // Only success ends the PDF message; after a failure it remains, to be sent again.
    if (pdf) FSite.EndPDFMessage();
    FSite.ClearControls();
    FSite.ShowSuccessPage();
    FSite.StartCloseTimer();
    return;
  }
  // The prefix marks an error that came after the message had gone out. Together with a PKI
  // failure it means that only the handling of the response failed, so the user hears "most likely
  // sent" and is not urged to send again.
  const bool sentOK = errorMessage.rfind(kSentOKPrefix, 0) == 0;
  const bool pkcs = IsPKIFailure(errorMessage);
  const TSendFailure cause = ClassifySendFailure(errorMessage, FSite.ServerAddress());
  LogFailedSend(cause.Cause, errorMessage);
  // The status follows the same three cases as the boxes below: most likely sent, no answer, or
  // not sent with its cause. The two chains must be changed together.
  if (sentOK && pkcs)
    SendRoadStatus(kMostLikelySentStatus);
  else if (cause.Kind == TSendFailureKind::NoAnswer)
    SendRoadStatus(kNoAnswerStatus);
  else
    NotSentStatus(cause.Cause);
  // The letter is back in the window before the box asks about it.
  FSite.RestoreUserDocument();
  bool report = false;
  std::string subject;
  if (sentOK && pkcs) {
    report = FSite.Dialog(TSendDialogKind::Information, kMostlyLikelySent,
                          TSendDialogButtons::OKCancel);
    subject = kErrorOnResponseSubject;
  } else if (cause.Kind == TSendFailureKind::NoAnswer) {
    report = FSite.Dialog(TSendDialogKind::Warning,
                          std::string(kNoAnswerMayBeReceived) + "\r\n" + kOfferErrorReport,
                          TSendDialogButtons::OKCancel);
    subject = kErrorSubject;
  } else {
    // A PKI failure before sending gets a general text here, its details being in the log; other
    // failures show their cause in the box.
    const std::string first =
        pkcs ? std::string(kPKILibraryError) : std::string(kErrorSendingLater) + "\r\n" + cause.Cause;
    report = FSite.Dialog(TSendDialogKind::Error, first + "\r\n" + kOfferErrorReport,
                          TSendDialogButtons::OKCancel);
    subject = kErrorSubject;
  }
  // A report the installation cannot mail is said, not dropped as if it went.
  const std::string refusal = report ? ErrorReportRefusal() : std::string();
  // The refusal is worked out only when the user asked for a report, so declining the offer brings
  // no second box about mail settings.
  if (!refusal.empty()) {
    if (TRef<IebLog> log = Framework()->Log())
      log->SendString(llError, "HalyardThreadback", Format(kErrorReportCannotBeSent, {refusal}));
    FSite.Dialog(TSendDialogKind::Information, Format(kErrorReportCannotBeSent, {refusal}),
                 TSendDialogButtons::OK);
    return;
  }
  if (report) {
    try {
      // The report carries the token name and the unshortened error text, since the classified
      // cause may have dropped the class name.
      if (TRef<IEMailSender> mailer = EMailSender())
        mailer->SendAdminMessage(Framework()->CurrentPKITokenName() + "\r\n" + errorMessage, "",
                                 subject, nullptr, false, "");
    } catch (const Exception& e) {
      // The report is an offer: its failure must not keep the user's document from coming back.
      SendRoadLog(e, "TfrmHalyard.HalyardThreadback");
    }
  }
}

}  // namespace halyard
