// The send road of the main window: the send action's checks of the window's fields, the batch
// built from the composed document (the practice's facility, report time, author, referring
// doctor, file header and trailers), the optional preview, signing, the optional conversion to a
// referral, the sending thread and the outcome's dialogs with the offer to e-mail an error
// report. Everything here runs on the main thread, but for building and signing the batch, which
// the site may run on another thread while the main thread serves its loop; the window answers
// through its site.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "PKI/PKIObjects.h"
#include "core/ebInterface.h"
// kNoProviderWithNumber: "Referral to" holds a provider number the look-up found no provider for.
#include "hl7client/caches/TypedProvider.h"
#include "shell_ui/UHalyardSendingThread.h"

namespace halyard {

class IComposedDocument;
class IHL7XCN;
class THL7ComboBase;

inline constexpr const char* kSurnameRequired = "You must supply a Surname";
inline constexpr const char* kGivenNameRequired = "You must supply a given name";
inline constexpr const char* kDOBInvalid = "DOB is invalid";
inline constexpr const char* kNothingToSend = "Nothing to send!";
inline constexpr const char* kNoOneToSendTo = "No one to send to!";
inline constexpr const char* kUnableToCommunicateRetry =
    "Unable to communicate with server. Would you like to retry?";
inline constexpr const char* kNoServerConnected = "No server connected. Unable to send message!";
inline constexpr const char* kUsingPKIToken = "Using PKI Token: %s";
inline constexpr const char* kMessageNotSent = "Message has not been sent!";
inline constexpr const char* kMessageNotSentTryAgain =
    "Message has not been sent!\r\nPlease try again";
inline constexpr const char* kDigitallySigning = "Digitally signing referral";
inline constexpr const char* kSignatureFailed = "Signature failed";
inline constexpr const char* kCreatingServerConnection = "Creating Server Connection";
inline constexpr const char* kConstructLocation = "TfrmHalyard.ConstructHL7AndSend";
inline constexpr const char* kMostlyLikelySent =
    "Report was most likely sent but PKI error checking response\r\n"
    "OK to send error report to Quandrel?";
inline constexpr const char* kPKILibraryError =
    "Message not sent - Error in PKI library - please try again";
inline constexpr const char* kErrorSendingLater = "Error Sending - Please try again later";
inline constexpr const char* kOfferErrorReport = "OK to send error report to Quandrel?";
// The report offered and asked for, but the installation cannot mail it.
inline constexpr const char* kErrorReportCannotBeSent = "The error report cannot be sent: %s.";
inline constexpr const char* kReportsTurnedOff = "administrator notifications are turned off";
inline constexpr const char* kNoAdministratorAddress =
    "no administrator's e-mail address is configured";
inline constexpr const char* kNoMailServer = "no mail server is configured";
// The cause a failure dialog names, and the time-out's own text: the message went out and no
// answer came, so the server may hold it already.
inline constexpr const char* kCauseNoPKIToken = "no PKI token";
inline constexpr const char* kCauseServerNotReachable = "server %s not reachable";
inline constexpr const char* kCauseNotAMessagingServer = "%s is not a messaging server";
inline constexpr const char* kNoAnswerMayBeReceived =
    "The server did not answer: the message may have been received.\r\n"
    "Sending it again may deliver it twice.";
inline constexpr const char* kSendingUnsigned = "No PKI token: sending without a signature";
// The status line once a send has its outcome (the sending steps' texts end there).
inline constexpr const char* kSendFailedStatus = "Message not sent: %s";
inline constexpr const char* kNoAnswerStatus =
    "No answer from the server: the message may have been received";
inline constexpr const char* kMostLikelySentStatus =
    "Message most likely sent: PKI error checking the response";
inline constexpr const char* kSendFailedLog = "Send failed";
inline constexpr const char* kErrorOnResponseSubject = "Halyard Error on response";
inline constexpr const char* kErrorSubject = "Halyard Error";
// The batch's file name is the registrar's next control ID with this after it.
inline constexpr const char* kBatchFileSuffix = ".oru";

enum class TSendDialogKind { Information, Warning, Error, Confirmation };
enum class TSendDialogButtons { OK, OKCancel, RetryCancel };

// Whether a sending thread's failure text is a failure of the PKI: it names "PKCS", or its
// exception class is of the PKI's family ("EPKI...", after the "SENTOK:" prefix).
bool IsPKIFailure(const std::string& errorMessage);
// Why an error report would not reach the administrator, read from the settings the e-mail
// sender uses ("GENERAL"/"AdminNotification", "EMAIL"/"ADMIN", "EMAIL"/"SMTPHOST"); empty when
// it can be sent. An address or a mail server in a domain reserved never to exist (RFC 2606:
// "example", "invalid", example.com, .net, .org), as the built-in placeholders are, is none.
std::string ErrorReportRefusal();

// What a failed send's text (the sending thread's "Class:Message", perhaps after "SENTOK:", or a
// failure before the thread) says went wrong: the cause the dialog names, `server` standing for
// the messaging server.
enum class TSendFailureKind { NoToken, NotReachable, NoAnswer, NotMessagingServer, Refused, PKI,
                              Other };
struct TSendFailure {
  TSendFailureKind Kind = TSendFailureKind::Other;
  std::string Cause;
};
TSendFailure ClassifySendFailure(const std::string& errorMessage, const std::string& server);

// The settings a send reads, each time.
struct TSendRoadSettings {
  bool SignMessages = false;         // "PKI": a token before every send
  bool SignReferrals = false;        // "PKI": a token for referrals, and the batch signed
  TSignatureType SignatureType = TSignatureType::sgETAV1;
  bool AllowPreview = true;          // "HALYARD"/"AllowPreviewBeforeSending"
  bool RemoteSigning = false;        // "HALYARD"/"REMOTE_PKI_SIGNING"
  bool AllowUnsigned = true;         // "HALYARD"/"ALLOW_UNSIGNED_REFERRALS"
  bool CaptureAsREF = false;         // "COMSERVER"/"CAPTURE_AS_REF"
};
// The settings as the PKI configuration and the framework's configuration hold them.
TSendRoadSettings ReadSendRoadSettings();

// What the road asks of the window.
class IReferralSendSite {
 public:
  virtual ~IReferralSendSite() = default;
  // Once per process (the program's environment).
  virtual void SetupEnvironment() {}
  // The document the window's fields and editor make up, ready to send.
  virtual TRef<IComposedDocument> ComposeDocument() = 0;
  // The editor's text as plain text (the document body while no PDF is sent).
  virtual std::string DocumentPlainText() = 0;
  virtual bool PDFSending() = 0;

  // The server choice (THalyardServerChoice through the window's presenter).
  virtual bool EnsureLoggedIntoLocalTolvaneServer(bool requireUserSelection) = 0;
  virtual bool ServerSelected() = 0;
  // The chosen server as the failure dialogs name it ("host:port"); empty when unknown.
  virtual std::string ServerAddress() { return {}; }
  // Why the server choice chose none, in the words of a failed send (kCauseServerNotReachable,
  // kCauseNotAMessagingServer filled with "host:port"); empty when it does not know.
  virtual std::string NoServerCause() { return {}; }
  virtual TRef<IHL7XCN> LoggedInUser() = 0;
  // Raises EHL7ConnectException, EHL7NoTokenOrTolvaneError, EAbort...
  virtual void SetupToken() = 0;
  virtual bool RemoteSigningActive() = 0;
  virtual std::string SignMessageRemotely(THL7ComboBase& combo) = 0;
  // Runs `work` on another thread while the main thread goes on serving its loop (user input
  // held back) and returns once it is done, with its exception, if any, raised here. The road
  // builds and signs the batch through it; the work calls nothing of the site. The default runs
  // it on the calling thread.
  virtual void RunInBackground(const std::function<void()>& work) { work(); }

  // Dialogs: true for OK or Retry.
  virtual bool Dialog(TSendDialogKind kind, const std::string& text,
                      TSendDialogButtons buttons) = 0;
  // The "Validation Errors" dialog over the failed rules; true when the send may go on.
  virtual bool CanProceed(const std::vector<std::string>& errors) = 0;
  // The preview of the whole batch; true when the user accepts sending.
  virtual bool Preview(const std::string& batch) = 0;

  // The editor while a send is under way and after it.
  virtual void Repaint() {}
  virtual void SendingChanged(bool) {}
  virtual void BackupUserDocument() = 0;
  virtual void ShowSendingPage() = 0;
  virtual void ShowSuccessPage() = 0;
  // A send's outcome brings the window back, also when it was closed meanwhile.
  virtual void ShowWindowForOutcome() {}
  // The editor cleared and the user's document put back.
  virtual void RestoreUserDocument() = 0;
  // The patient and order fields emptied.
  virtual void ClearControls() = 0;
  // Hides the window 2000 ms later.
  virtual void StartCloseTimer() = 0;
  // A PDF message was sent: the window leaves PDF mode.
  virtual void EndPDFMessage() {}
};

// Starts the delivery of a batch; false when it could not be started. The default is the
// sending thread on the global pool.
using TSendingThreadStarter = std::function<bool(const std::string& batch,
                                                 TSendCompleteNotify callback)>;

class TReferralSend {
 public:
  explicit TReferralSend(IReferralSendSite& site);
  ~TReferralSend();
  TReferralSend(const TReferralSend&) = delete;
  TReferralSend& operator=(const TReferralSend&) = delete;

  void SetSettingsReader(std::function<TSendRoadSettings()> reader) {
    FSettings = std::move(reader);
  }
  void SetStarter(TSendingThreadStarter starter) { FStarter = std::move(starter); }

  // The send action: false when the send was refused or did not start.
  bool ActSendExecute();
  // The failed rules, in order; empty when the document may go.
  std::vector<std::string> ValidationErrors(IComposedDocument& document);
  // Builds the batch of `document` and starts the sending thread; false when the user declined
  // in the preview, a check refused or the build failed.
  bool ConstructHL7AndSend(IComposedDocument& document);
  // The sending thread's outcome, on the main thread.
  void HalyardThreadback(bool success, const std::string& errorMessage);

  bool SendingReferral() const { return FSendingReferral; }
  void SetSendingReferral(bool value);
  // The last batch handed to the sending thread.
  const std::string& LastBatch() const { return FLastBatch; }

  // The batch text of `document` as the send road makes it before signing (exposed for the
  // benchmarks and the preview).
  static void BuildBatch(THL7ComboBase& combo, IComposedDocument& document,
                         const TRef<IHL7XCN>& author);

 private:
  bool NeedsToken(IComposedDocument& document, const TSendRoadSettings& settings);
  bool SetupTokenLoop();
  std::string Sign(THL7ComboBase& combo, const TSendRoadSettings& settings, bool& signedFlag);
  // A send that failed before its thread: logged, and the dialog names the cause.
  void RefuseBeforeSending(const std::string& failure);

  IReferralSendSite& FSite;
  std::function<TSendRoadSettings()> FSettings;
  TSendingThreadStarter FStarter;
  TRef<TSendCompletionPort> FPort;
  bool FSendingReferral = false;
  // A PDF message is under way: it ends when its send succeeds.
  bool FPDFUnderWay = false;
  std::string FLastBatch;
};

}  // namespace halyard
