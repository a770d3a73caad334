// The administrative e-mail sender: queue files, the in-memory queue, the sending thread and the
// loader of files left by earlier runs.
#include "email/EMailSender.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "XML/XMLLite.h"
#include "collections/ebThreadSafeContainers.h"
#include "config/ConfigObjects.h"
#include "config/EmailUpgradeConfig.h"
#include "config/GeneralConfig.h"
#include "core/Exception.h"
#include "core/FailureKit.h"
#include "core/FrameworkLog.h"
#include "core/StrCase.h"
#include "core/StringList.h"
#include "core/SysUtils.h"
#include "core/Thread.h"
#include "core/ebCommon.h"
#include "core/ebFrame.h"
#include "core/ebLogIntf.h"
#include "core/ebPxaSync.h"
#include "core/ebStackTrace.h"
#include "email/QueuedMessage.h"
#include "email/WatcherXML.h"
#include "hl7/util/HL7UtilFiles.h"
#include "platform/FolderWalk.h"
#include "platform/Paths.h"
#include "platform/SetAsideFiles.h"
#include "util/UtilExceptions.h"
#include "util/ebTimeZone.h"

namespace halyard {
namespace {

namespace fs = std::filesystem;

constexpr int kMaxLoadedFailCount = 100;
constexpr double kMaxLoadedAgeDays = 14;
constexpr const char* kOversizeReportName = "oversizedXmlAdminReport";
// Where the sending thread logs a failed pass.
constexpr const char* kSendingPlace = "TEmailThread.Execute";
// The waits after a failure before any could be read: the settings' defaults.
constexpr int kDefaultWaitOnRoutingError_Secs = 1800;
constexpr int kDefaultWaitOnFailure_Secs = 600;

TRef<IebLog> Log() { return FrameworkLog(); }

void LogSenderString(int level, const std::string& msg, const std::string& value) {
  if (TRef<IebLog> log = Log()) log->SendString(level, msg, value);
}
void LogInteger(int level, const std::string& msg, std::int64_t value) {
  LogSenderString(level, msg, std::to_string(value));
}
void LogSenderException(const Exception& e, const std::string& place) {
  if (TRef<IebLog> log = Log()) log->SendException(e, place, false);
}

// The process-wide critical section: the singleton's creation and the choice of queue-file names.
std::mutex& SenderLock() {
  static std::mutex lock;
  return lock;
}

TRef<IEmailConfig> EmailConfig() { return FrameworkConfig()->EmailConfig(); }

// A file's modification time as local date-time; false when it cannot be read.
bool FileLocalTime(const fs::path& path, TDateTime& value) {
  std::error_code error;
  const fs::file_time_type written = fs::last_write_time(path, error);
  if (error) return false;
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
      std::chrono::file_clock::to_sys(written).time_since_epoch());
  value = UTCToLocalTime(UnixToDateTime(seconds.count()));
  return true;
}

// Sends the head of the queue until the stop event.
class TEmailThread : public TThread {
 public:
  explicit TEmailThread(TEMailManager& owner) : TThread(true), FOwner(owner) {}
  ~TEmailThread() override { TerminateAndWait(); }

 protected:
  void Execute() override;

 private:
  TEMailManager& FOwner;
};

// Puts the queue files of earlier runs back on the queue, until one full pass is done.
class TLoadAndQueueEmailsThread : public TThread {
 public:
  explicit TLoadAndQueueEmailsThread(TEMailManager& owner) : TThread(true), FOwner(owner) {}
  ~TLoadAndQueueEmailsThread() override { TerminateAndWait(); }

 protected:
  void Execute() override;

 private:
  TEMailManager& FOwner;
};

}  // namespace

class TEMailManager : public TebInterfacedObject, public virtual IEMailManager {
 public:
  explicit TEMailManager(TEMailManagerOptions options);
  ~TEMailManager() override;

  void SendAdminMessage(const std::string& body, const std::string& attachment,
                        const std::string& subject, const TStringList* extraRecipients,
                        bool attachmentIsXMLReport, const std::string& primaryRecipient) override;
  void LoadFailedMessages() override { FLoadEvent.Signal(); }
  void SendBaseMessage(const TRef<TBaseMessage>& message) override;
  void SendExceptionStackTraceMessage(const Exception& e, const std::string& body,
                                      const std::string& attachment, const std::string& subject,
                                      const TStringList* extraRecipients,
                                      bool attachmentIsXMLReport) override;

  void RunSending(TThread& thread);
  void RunLoader(TThread& thread);

 private:
  // The wait of `seconds` in the options' unit, in milliseconds for a wait on an event.
  std::uint32_t SendingWait(int seconds) const;
  void SendAdmin(const std::string& body, const std::string& attachment,
                 const std::string& subject, const TStringList* extraRecipients,
                 bool attachmentIsXMLReport, const std::string& primaryRecipient,
                 bool oversizeNoticeAllowed);
  void SendOversizeNotice(const std::string& subject, std::size_t size, std::size_t limit);
  void Prepare(TBaseMessage& message) const;
  // Appends the message while the queue holds fewer than `maxLength`; false when it is full.
  bool Enqueue(const TRef<TBaseMessage>& message, int maxLength);
  void RemoveHead();
  bool IsKnownFile(const std::string& path);
  // One scan of the folder; true when it went through every file.
  bool ScanFolder();

  TEMailManagerOptions FOptions;
  std::string FPersistFolder;
  TPxaEvent FStopEvent{true, false};
  TPxaEvent FLoadEvent{false, false};
  TRef<TThreadSafeQueue> FActiveObjects;
  // The queue files of messages held in memory (queued, being sent or being written): the loader
  // leaves them alone, so that no message is queued twice.
  std::mutex FFilesLock;
  std::set<std::string> FKnownFiles;
  int FLoaderMaxQueueLength = 0;
  std::unique_ptr<TEmailThread> FDrivingThread;
  std::unique_ptr<TLoadAndQueueEmailsThread> FLoadAndQueueEmailsThread;
};

namespace {

void TEmailThread::Execute() { FOwner.RunSending(*this); }
void TLoadAndQueueEmailsThread::Execute() { FOwner.RunLoader(*this); }

}  // namespace

TEMailManager::TEMailManager(TEMailManagerOptions options) : FOptions(std::move(options)) {
  FLoaderMaxQueueLength = EmailConfig()->GetMaxQueueLength();
  FPersistFolder = FOptions.Folder.empty()
                       ? Framework()->Base_Directory() + kEMailQueueFolder + "/"
                       : IncludeTrailingPathDelimiter(FOptions.Folder);
  if (!ForceDirectories(FPersistFolder)) {
    throw EInOutError("Cannot create directory " + FPersistFolder);
  }
  FActiveObjects = MakeRef<TThreadSafeQueue>(true, TebDataType::dtInterface);
  FLoadEvent.Signal();
  FDrivingThread = std::make_unique<TEmailThread>(*this);
  FLoadAndQueueEmailsThread = std::make_unique<TLoadAndQueueEmailsThread>(*this);
  FDrivingThread->Start();
  FLoadAndQueueEmailsThread->Start();
}

TEMailManager::~TEMailManager() {
  FStopEvent.Signal();
  FLoadAndQueueEmailsThread.reset();
  FDrivingThread.reset();
}

void TEMailManager::Prepare(TBaseMessage& message) const {
  if (FOptions.Clock) message.Clock = FOptions.Clock;
  if (FOptions.SmtpPort) message.SmtpPort = *FOptions.SmtpPort;
  if (FOptions.FallbackSmtpPort) message.FallbackSmtpPort = *FOptions.FallbackSmtpPort;
  if (FOptions.TrustedCAs) message.TrustedCAs = FOptions.TrustedCAs;
}

// ---------------------------------------------------------------------------------------------
// Callers' side

void TEMailManager::SendAdminMessage(const std::string& body, const std::string& attachment,
                                     const std::string& subject,
                                     const TStringList* extraRecipients,
                                     bool attachmentIsXMLReport,
                                     const std::string& primaryRecipient) {
  SendAdmin(body, attachment, subject, extraRecipients, attachmentIsXMLReport, primaryRecipient,
            true);
}

void TEMailManager::SendAdmin(const std::string& body, const std::string& attachment,
                              const std::string& subject, const TStringList* extraRecipients,
                              bool attachmentIsXMLReport, const std::string& primaryRecipient,
                              bool oversizeNoticeAllowed) {
  TRef<IebLog> log = Log();
  TRef<IInterface> trace = log ? log->EnterMethodAutoExit(this, "SendAdminMessage") : nullptr;
  const std::size_t size = attachment.size();
  if (!FrameworkConfig()->GeneralConfig()->GetAdminNotification()) {
    if (log) {
      log->SendString(llDebug, "Suppressed admin email notification Subject: %s", {subject}, "");
      log->SendString(llDebug, "Suppressed admin email notification Body: %s", {body}, "");
      log->SendString(llDebug, "Suppressed admin email notification Attachment: %s", {attachment},
                      "");
    }
    return;
  }
  const std::string program = ExecutablePath();
  const std::string sentSubject =
      subject.empty() ? "Admin Message: " + program : subject + " " + program;
  TRef<IEmailConfig> config = EmailConfig();
  if (!attachmentIsXMLReport) {
    const std::size_t limit =
        static_cast<std::size_t>(std::max(config->GetMaxAdminEmailAttachmentSizeKB(), 0)) * 1024;
    if (size > limit) {
      LogSenderString(llError, "Oversized admin email message dropped. Subject", sentSubject);
      LogInteger(llError, "Oversized admin email message dropped. Size in bytes",
                 static_cast<std::int64_t>(size));
      return;
    }
  } else {
    const std::size_t limit =
        static_cast<std::size_t>(std::max(config->GetMaxAdminXmlReportSizeKB(), 0)) * 1024;
    if (size > limit) {
      LogSenderString(llError, "Oversized admin xml report dropped. Subject", sentSubject);
      LogInteger(llError, "Oversized admin xml report dropped. Size in bytes",
                 static_cast<std::int64_t>(size));
      // A notice that is itself over the limit is only logged: it would otherwise ask for a
      // notice of its own without end.
      if (oversizeNoticeAllowed) SendOversizeNotice(sentSubject, size, limit);
      return;
    }
  }

  auto message = MakeRef<TBaseMessage>();
  message->Mailserver = config->GetSMTPHost();
  message->SetMailTo({primaryRecipient.empty() ? config->GetAdminAddress() : primaryRecipient});
  if (extraRecipients) {
    for (int i = 0; i < extraRecipients->Count(); ++i) message->AddMailTo((*extraRecipients)[i]);
  }
  message->MailFrom = config->GetFromAddress();
  message->Subject = sentSubject;
  message->MessageBody = body;
  if (!attachment.empty()) {
    if (attachmentIsXMLReport) message->MessageBody = body + "\r\n" + kXMLReportMarker;
    message->SetAttachment(0, attachment);
  }
  SendBaseMessage(message);
}

void TEMailManager::SendOversizeNotice(const std::string& subject, std::size_t size,
                                       std::size_t limit) {
  try {
    TRef<IWatcherXML> report = CreateWatcherXML(kOversizeReportName, true, TReportUrgency::reError);
    TXMLNode& node = report->TargetNode();
    node.AttributeAdd("Subject", subject);
    node.AttributeAdd("ActualSizeBytes", std::to_string(size));
    node.AttributeAdd("ConfigSizeBytesMax", std::to_string(limit));
    SendAdmin("", report->asXML(), "Oversized Xml Admin Report " + ExecutablePath(), nullptr, true,
              "", false);
  } catch (const Exception& e) {
    // Oversized reports never raise to their sender.
    LogSenderException(e, "TEMailManager.SendAdminMessage");
  }
}

void TEMailManager::SendBaseMessage(const TRef<TBaseMessage>& message) {
  TRef<IebLog> log = Log();
  TRef<IInterface> trace = log ? log->EnterMethodAutoExit(this, "SendBaseMessage") : nullptr;
  // Nothing that could end a header line or an SMTP command is stored.
  message->CheckHeaderValues();

  std::string path;
  {
    std::lock_guard<std::mutex> guard(SenderLock());
    path = MakeUniqueFileName(FPersistFolder, kQueueFileExtension);
    std::lock_guard<std::mutex> files(FFilesLock);
    FKnownFiles.insert(path);
  }
  if (message->Mailserver.empty()) message->Mailserver = EmailConfig()->GetSMTPHost();
  Prepare(*message);
  try {
    message->SaveToFile(path);
  } catch (...) {
    std::error_code error;
    fs::remove(path, error);
    std::lock_guard<std::mutex> files(FFilesLock);
    FKnownFiles.erase(path);
    throw;
  }
  message->PersistFile = path;
  if (!Enqueue(message, EmailConfig()->GetMaxQueueLength())) {
    // Only on disk now: the loader or the next start of the program queues it.
    std::lock_guard<std::mutex> files(FFilesLock);
    FKnownFiles.erase(path);
  }
}

void TEMailManager::SendExceptionStackTraceMessage(const Exception& e, const std::string& body,
                                                   const std::string& attachment,
                                                   const std::string& subject,
                                                   const TStringList* extraRecipients,
                                                   bool attachmentIsXMLReport) {
  TRef<IebLog> log = Log();
  TRef<IInterface> trace =
      log ? log->EnterMethodAutoExit(this, "SendExceptionStackTraceMessage") : nullptr;
  const std::string text = body + "\r\nAn unhandled exception occurred: " + e.ClassName() +
                           "\r\nException message: " + e.Message() + "\r\nStack Trace: \r\n" +
                           StackTraceReport(false);
  SendAdminMessage(text, attachment, subject, extraRecipients, attachmentIsXMLReport, "");
}

// ---------------------------------------------------------------------------------------------
// The queue

bool TEMailManager::Enqueue(const TRef<TBaseMessage>& message, int maxLength) {
  std::lock_guard<std::mutex> files(FFilesLock);
  if (FActiveObjects->Count() >= maxLength) return false;
  FKnownFiles.insert(message->PersistFile);
  FActiveObjects->Put(TRef<IInterface>(message.get()));
  return true;
}

void TEMailManager::RemoveHead() {
  std::lock_guard<std::mutex> files(FFilesLock);
  TRef<IInterface> head;
  if (!FActiveObjects->Pop(head, 0)) return;
  if (auto* message = dynamic_cast<TBaseMessage*>(head.get())) {
    FKnownFiles.erase(message->PersistFile);
  }
}

bool TEMailManager::IsKnownFile(const std::string& path) {
  std::lock_guard<std::mutex> files(FFilesLock);
  return FKnownFiles.count(path) != 0;
}

void TEMailManager::RunSending(TThread& thread) {
  // The waits after a failed send, read before each send (a read that fails keeps the last
  // figures): waiting asks for no memory, so memory that stays short after a failure never ends
  // the thread. Until the first read, the settings' defaults.
  int onRoutingError = kDefaultWaitOnRoutingError_Secs;
  int onOtherFailure = kDefaultWaitOnFailure_Secs;
  while (!thread.Terminated() && FStopEvent.Wait(0) == WAIT_TIMEOUT) {
    bool stop = false;
    bool failed = false;
    std::uint32_t waitMs = SendingWait(onOtherFailure);
    const bool passed = RunServicePass(kSendingPlace, [&] {
      TRef<IInterface> head;
      if (!FActiveObjects->Peek(head, INFINITE, &FStopEvent)) {
        stop = true;
        return;
      }
      auto* message = dynamic_cast<TBaseMessage*>(head.get());
      if (!message) {
        RemoveHead();
        return;
      }
      RunWithoutRaising(kSendingPlace, [&] {
        TRef<IEmailConfig> config = EmailConfig();
        const int routing = config->GetWaitTimeOnEHL7RoutingExternalError_Secs();
        onOtherFailure = config->GetWaitTimeOnException_Secs();
        onRoutingError = routing;
      });
      // Failures from outside the program's own exceptions (std::bad_alloc, std::system_error)
      // are logged and waited out like any other: the thread must outlive them, or the queue
      // would wait for the next start.
      const std::shared_ptr<const Exception> failure =
          RunKeepingFailure([&] { message->ExecuteInThread(); });
      if (!failure) {
        RemoveHead();
        return;
      }
      failed = true;
      const Exception& e = *failure;
      const int seconds =
          dynamic_cast<const EHL7RoutingExternalError*>(&e) ? onRoutingError : onOtherFailure;
      // A line lost while memory is short is allowed; the thread is not lost.
      LogWithoutRaising([&] { LogSenderException(e, kSendingPlace); });
      LogWithoutRaising(
          [&] { LogInteger(llError, "Email Routing Exception, will wait for seconds", seconds); });
      waitMs = SendingWait(seconds);
    });
    if (stop) return;
    // The same message stays at the head and is tried again; later ones wait behind it. A pass
    // that failed outside its send waits as a failed send would.
    if ((failed || !passed) && FStopEvent.Wait(waitMs) != WAIT_TIMEOUT) return;
  }
}

std::uint32_t TEMailManager::SendingWait(int seconds) const {
  const auto wait = FOptions.WaitUnit * std::max(seconds, 0);
  return static_cast<std::uint32_t>(
      std::min<std::int64_t>(wait.count(), static_cast<std::int64_t>(INFINITE) - 1));
}

void TEMailManager::RunLoader(TThread& thread) {
  const auto interval = static_cast<std::uint32_t>(FOptions.ScanInterval.count());
  // Before the first scan: what senders killed half-way left, neither message nor queue file.
  if (const std::shared_ptr<const Exception> failure = RunKeepingFailure(
          [&] { RemoveAbandonedUniqueFiles(FPersistFolder, kQueueFileExtension); }))
    LogWithoutRaising([&] { LogSenderException(*failure, "TLoadAndQueueEmailsThread.Execute"); });
  while (!thread.Terminated()) {
    const std::uint32_t woken = FStopEvent.WaitforTwo(FLoadEvent, false, interval);
    if (woken != 1 && woken != WAIT_TIMEOUT) return;
    bool done = false;
    // Whatever ended this scan, the files it left are found by the next one.
    if (const std::shared_ptr<const Exception> failure = RunKeepingFailure([&] {
          const std::function<void()> scan = [&] {
            if (ScanFolder()) {
              if (FOptions.LoaderDone) FOptions.LoaderDone();
              done = true;
            }
          };
          if (FOptions.AroundScan)
            FOptions.AroundScan(scan);
          else
            scan();
        }))
      LogWithoutRaising([&] { LogSenderException(*failure, "TLoadAndQueueEmailsThread.Execute"); });
    if (done) return;
  }
}

bool TEMailManager::ScanFolder() {
  if (FActiveObjects->Count() >= FLoaderMaxQueueLength) return false;
  std::vector<fs::path> files;
  std::error_code error;
  for (const fs::directory_entry& entry : FolderEntries(FPersistFolder, error)) {
    const fs::path& path = entry.path();
    if (SameText(path.extension().string(), kQueueFileExtension)) files.push_back(path);
  }
  std::sort(files.begin(), files.end());

  for (const fs::path& file : files) {
    if (FStopEvent.Wait(0) != WAIT_TIMEOUT) return true;
    const std::string path = file.string();
    TDateTime written = 0;
    if (IsKnownFile(path) || !FileLocalTime(file, written)) continue;
    auto message = MakeRef<TBaseMessage>();
    Prepare(*message);
    message->PersistFile = path;
    try {
      message->LoadFromFile(path);
    } catch (const Exception& e) {
      if (TRef<IebLog> log = Log()) {
        log->SendString(llError, "TLoadAndQueueEmailsThread.LoadFailedMessages", "File: %s", {path});
      }
      LogSenderException(e, "TLoadAndQueueEmailsThread.LoadFailedMessages-2");
      // Kept beside under a name no later scan lists, never deleted unread; a file that cannot
      // be moved stays and is told once.
      SetAsideUnreadableFile(path, e.Message(), "TLoadAndQueueEmailsThread.LoadFailedMessages-3");
      continue;
    }
    const TDateTime now = FOptions.Clock ? FOptions.Clock() : Now();
    if (message->FailCount <= kMaxLoadedFailCount && now - written <= kMaxLoadedAgeDays) {
      if (!Enqueue(message, FLoaderMaxQueueLength)) return false;
    } else {
      if (TRef<IebLog> log = Log()) {
        log->SendString(llInfo, "TLoadAndQueueEmailsThread - Deleting email exceeding FailCount = %d",
                        {message->FailCount}, "File: %s", {path});
      }
      if (!fs::remove(file, error) && error) {
        LogSenderException(EInOutError(error.message()), "TLoadAndQueueEmailsThread.LoadFailedMessages-1");
      }
    }
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// The process's sender

namespace {

TRef<TEMailManager>& Singleton() {
  static TRef<TEMailManager> sender;
  return sender;
}

}  // namespace

TRef<IEMailManager> CreateEMailManager(const TEMailManagerOptions& options) {
  return MakeRef<TEMailManager>(options);
}

TRef<IEMailManager> GetEMailSender() {
  std::lock_guard<std::mutex> guard(SenderLock());
  if (!Singleton()) Singleton() = MakeRef<TEMailManager>(TEMailManagerOptions{});
  return Singleton();
}

void ReleaseEMailSender() {
  TRef<TEMailManager> released;
  {
    std::lock_guard<std::mutex> guard(SenderLock());
    released = std::move(Singleton());
    Singleton() = nullptr;
  }
  // The threads end outside the lock: a message being sent may still take a queue-file name.
}

void RegisterEMailSender() {
  SetEMailSenderAccessor([] { return TRef<IEMailSender>(GetEMailSender()); });
  static std::once_flag once;
  std::call_once(once, [] {
    try {
      FrameworkReg().RegisterStartupShutDownProcedure(kEMailSenderPriority, kEMailSenderUnit,
                                                      nullptr, [] { ReleaseEMailSender(); });
    } catch (const EFrameworkAlreadyRunning&) {
      // Registered after start-up: the program's end releases the sender.
    }
  });
}

}  // namespace halyard
