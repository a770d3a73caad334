// The process's administrative e-mail sender: notices and XML reports are written to queue files
// in "EMAIL_OUT", put on an in-memory queue and sent one at a time by a background thread; a
// second thread puts back the queue files that earlier runs left behind.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/DateUtils.h"
#include "ebobj/ebTransportServices.h"

namespace halyard {

class Exception;
class IwltCertStorage;
class TBaseMessage;
class TStringList;

inline constexpr const char* kEMailQueueFolder = "EMAIL_OUT";
inline constexpr const char* kEMailSenderUnit = "EMailSender";
inline constexpr int kEMailSenderPriority = 65;

// The whole e-mail sender; other subsystems need only the administrative message of
// IEMailSender.
class IEMailManager : public virtual IEMailSender {
 public:
  static constexpr const char* kGuid = "{5F1C7A3E-2B84-4D6A-9E1F-0C3B7D5A8E21}";
  // Wakes the loader for another scan of the queue folder, while its first full pass lasts.
  virtual void LoadFailedMessages() = 0;
  // Writes the message's queue file (errors reach the caller) and queues it while the in-memory
  // queue has room. Header values holding CR, LF or NUL are refused first, with nothing written.
  virtual void SendBaseMessage(const TRef<TBaseMessage>& message) = 0;
  // An administrative message whose body tells the exception's class, its message and the
  // current call stack after `body`.
  virtual void SendExceptionStackTraceMessage(const Exception& e, const std::string& body,
                                              const std::string& attachment,
                                              const std::string& subject,
                                              const TStringList* extraRecipients,
                                              bool attachmentIsXMLReport) = 0;
};

// What tests replace: the folder, the waits, the clock and the mail server's ports and trust.
struct TEMailManagerOptions {
  // The queue folder; empty: the data folder's "EMAIL_OUT".
  std::string Folder;
  // How long the loader waits between scans of the folder.
  std::chrono::milliseconds ScanInterval{10000};
  // The unit of the sending thread's two wait settings, which count seconds.
  std::chrono::milliseconds WaitUnit{1000};
  // "Now" for the loader's age check and for every queued message.
  std::function<TDateTime()> Clock = [] { return Now(); };
  // Given to every queued message when set.
  std::optional<int> SmtpPort;
  std::optional<int> FallbackSmtpPort;
  std::function<TRef<IwltCertStorage>()> TrustedCAs;
  // Called on the loader thread when it ends after its first full pass of the folder: from then
  // on only messages sent anew are queued.
  std::function<void()> LoaderDone;
  // Runs each scan of the loader thread (default: the scan itself); tests fail a scan's
  // allocations through it, on the loader thread.
  std::function<void(const std::function<void()>& scan)> AroundScan;
};

// The in-memory queue, the sending thread and the loader thread of one queue folder.
class TEMailManager;

// The process's sender, made on first use; after ReleaseEMailSender the next call makes a new
// one.
TRef<IEMailManager> GetEMailSender();
// Ends the sender's threads (a message being sent finishes its attempt first) and drops it.
void ReleaseEMailSender();
// A sender of its own, for tests.
TRef<IEMailManager> CreateEMailManager(const TEMailManagerOptions& options);

// Installs GetEMailSender as the transport services' e-mail sender and registers the
// "EMailSender" shut-down procedure (priority 65) that releases it.
void RegisterEMailSender();

}  // namespace halyard
