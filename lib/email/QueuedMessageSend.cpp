// The sending attempt of a queued e-mail: by SMTP with STARTTLS, or to the administration web
// service for an XML report; failure counting, redirection and setting aside.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "config/ConfigObjects.h"
#include "config/EmailUpgradeConfig.h"
#include "core/Exception.h"
#include "core/FrameworkLog.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "core/ebLogIntf.h"
#include "email/AdminXMLSender.h"
#include "email/QueuedMessage.h"
#include "hl7/util/HL7UtilFiles.h"
#include "platform/Paths.h"
#include "tcp/EMailHeaderValue.h"
#include "util/UtilExceptions.h"
#include "util/ebString.h"
#include "wlt/wltCertStorage.h"
#include "wlt/wltMime.h"
#include "wlt/wltSMTP.h"

namespace halyard {
namespace {

constexpr const char* kInsufficient = "There are insufficient parameters setup to send emails";
constexpr const char* kNoTempFile = "Could not create temporary file for the email attachment.";
constexpr const char* kTempFileFailed =
    "Could not create save content to the temporary file for the email attachment";
constexpr const char* kStoredOutboundName = "X-SNP-StoredOutboundName: ";

void LogQueueException(const Exception& e, const std::string& place) {
  // Without a framework log the entry is dropped, and the caller goes on to raise or handle its
  // own error.
  if (TRef<IebLog> log = FrameworkLog()) log->SendException(e, place, false);
}
void LogQueueString(int level, const std::string& msg, const std::string& value) {
  if (TRef<IebLog> log = FrameworkLog()) log->SendString(level, msg, value);
}

// A quote inside the text is doubled: it's becomes 'it''s'.
std::string Quoted(const std::string& text) {
  std::string out = "'";
  for (char ch : text) {
    out += ch;
    if (ch == '\'') out += '\'';
  }
  return out + "'";
}

// A new empty file in the program's own temporary folder ending in ".HL7"; "" when none could be
// made.
std::string MakeTempFile() {
  try {
    return MakeUniqueTempFileName(kQueueFileExtension);
  } catch (const Exception&) {
    return {};
  }
}

// Removes the files when SendBySMTP ends, by return or by exception. Being declared there before
// the message and the client, it is destroyed after both, so the files last as long as they do.
struct TTempFiles {
  std::vector<std::string> Paths;
  ~TTempFiles() {
    for (const std::string& path : Paths) std::remove(path.c_str());
  }
};

}  // namespace

int TBaseMessage::SmtpPortForAttempt() const {
  if (Mailserver == FrameworkConfig()->EmailConfig()->GetFallbackSMTPHost() &&
      (ConnectFailures / 3) % 2 == 1) {
    return FallbackSmtpPort;
  }
  return SmtpPort;
}

bool TBaseMessage::SendToRESTService() {
  return CreateAdminXMLSender()->SendXMLAdminMessage(GetAttachment(0), "");
}

void TBaseMessage::SendMessage() {
  if (isXMLAdminMessage()) {
    // ExecuteInThread learns of a failure only through an exception, so a false result has to
    // become one.
    if (!SendToRESTService()) throw EHL7RoutingExternalError("Failed send to REST Service");
    return;
  }
  // Looking at the first recipient is enough to find a blank one: the list is sorted, and an empty
  // string or one of spaces comes before ordinary addresses.
  if (Trim(Mailserver).empty() || FMailTo.empty() || Trim(FMailTo.front()).empty()) {
    LogQueueString(llError, Format("Could not send %s", {PersistFile}), kInsufficient);
    throw EHL7RoutingInsufficientConfiguration(kInsufficient);
  }
  SendBySMTP();
}

void TBaseMessage::CheckHeaderValues() const {
  for (const std::string* value : {&Subject, &MailFrom}) CheckEMailHeaderValue(*value);
  for (const auto* list : {&FMailTo, &FMailCC, &MessageHeaders, &FAttachmentFileNames}) {
    for (const std::string& value : *list) CheckEMailHeaderValue(value);
  }
}

void TBaseMessage::SendBySMTP() {
  // Comes before any temporary file or connection, so a refused value leaves nothing to undo.
  CheckHeaderValues();

  TTempFiles files;
  std::vector<std::size_t> indexes;
  for (std::size_t i = 0; i < FAttachment.size(); ++i) {
    if (FAttachment[i].empty()) continue;
    const std::string path = MakeTempFile();
    if (path.empty()) throw EHL7RoutingInternalError(kNoTempFile);
    // Noted before the file is written, so that it is removed even when saving raises.
    files.Paths.push_back(path);
    // Empty attachments get no file, so the two numberings drift apart. With texts at 0 and 2, the
    // second file has indexes[1] = 2, and its shown name is looked up at 2.
    indexes.push_back(i);
    try {
      SaveStringToFile(path, FAttachment[i]);
    } catch (const Exception& e) {
      LogQueueString(llError, "Could not send " + PersistFile, kTempFileFailed);
      throw EHL7RoutingInternalError(std::string(kTempFileFailed) + " - " + Quoted(e.Message()));
    }
  }

  TwltRFC822Message message;
  // The line is a copy: the temporary file's name goes into this attempt only, and MessageHeaders
  // keeps the bare header for the next one.
  for (std::string line : MessageHeaders) {
    // The whole line has to equal the header with nothing after it; one that already carries a
    // value is sent unchanged.
    if (SameText(line, kStoredOutboundName) && !files.Paths.empty()) {
      line += std::filesystem::path(files.Paths.front()).filename().string();
    }
    message.AddHeader(line);
  }
  message.SetSubject(Subject);
  if (!Trim(MailFrom).empty()) message.From().SetText(MailFrom);
  for (const std::string& address : FMailTo) message.Recipients().Add(address);
  for (const std::string& address : FMailCC) message.CCList().Add(address);
  message.Body().SetText(MessageBody);
  for (std::size_t k = 0; k < files.Paths.size(); ++k) {
    TwltAttachment& part = TwltAttachment::Create(message.MessageParts(), files.Paths[k]);
    const std::string shown = GetAttachmentFileNames(indexes[k]);
    if (!shown.empty()) part.SetFileName(shown);
  }

  TwltSMTPClient client;
  client.SetUseStartTLS(true);
  if (TrustedCAs) {
    client.SetCACertStorage(TrustedCAs());
  } else {
    auto trust = MakeRef<TwltMemoryCertStorage>();
    trust->SetTrustSystemStorages(true);
    client.SetCACertStorage(trust);
  }
  client.SetHost(Mailserver);
  client.SetPort(SmtpPortForAttempt());
  try {
    client.Connect();
  } catch (const Exception&) {
    // Counted before the raise, so that a save in ExecuteInThread includes it.
    ++ConnectFailures;
    throw EHL7RoutingExternalError("Could not connect to the mail server: " + Mailserver);
  }
  ConnectFailures = 0;
  try {
    client.Send(message);
    // Set as soon as Send returns, so that an exception from the Disconnect below is not taken for
    // a failed delivery.
    MessageSent = true;
  } catch (const Exception& e) {
    LogQueueException(e, "TBaseMessage.SendMessage");
    if (client.Connected()) client.Disconnect();
    throw EHL7FailedMethod("The Email could not be sent - " + Quoted(e.Message()));
  }
  if (client.Connected()) client.Disconnect();
}

// The note is composed first, because afterwards the server and recipients hold the fallback
// values. FMailCC is listed in it but not changed, so the copies still go out.
void TBaseMessage::Redirect() {
  std::string note = "EMail sender has Changed original settings!\r\nOriginal MailTo: ";
  for (const std::string& address : FMailTo) note += address + "\r\n";
  note += "\r\nOriginal MailServer: " + Mailserver + "\r\nCopiesTo: ";
  for (const std::string& address : FMailCC) note += address + "\r\n";
  note += "\r\n";
  // An index equal to the size appends: with one attachment at 0, the note lands at 1.
  SetAttachment(FAttachment.size(), note);
  TRef<IEmailConfig> config = FrameworkConfig()->EmailConfig();
  Mailserver = config->GetFallbackSMTPHost();
  SetMailTo({config->GetFallbackAdminAddress()});
}

void TBaseMessage::ExecuteInThread() {
  // A flag left from an earlier attempt would make a new failure look like a sent message.
  MessageSent = false;
  try {
    SendMessage();
    // Set before the removal, which can itself raise; the handler then sees that only the clean-up
    // failed.
    MessageSent = true;
    if (FileExists(PersistFile)) std::filesystem::remove(PersistFile);
  } catch (const std::exception& raised) {
    PassOnOutOfMemory(raised);
    if (const auto* e = dynamic_cast<const Exception*>(&raised)) {
      LogQueueException(*e, "TBaseMessage.ExecuteInThread-1");
    }
    ++FailCount;
    // The mail is out, so the attempt ends without an exception. The file is tried once more, this
    // time with an error code in place of a throw.
    if (MessageSent) {
      std::error_code error;
      if (FileExists(PersistFile) && !std::filesystem::remove(PersistFile, error)) {
        LogQueueException(EInOutError(error.message()), "TBaseMessage.ExecuteInThread-2");
        LogQueueString(llError, "Failed to delete email file", PersistFile);
      }
      return;
    }
    if (FailCount > 5) {
      TRef<IEmailConfig> config = FrameworkConfig()->EmailConfig();
      // After Redirect both comparisons hold, so with the same configuration the next failure does
      // not redirect again or add a second note.
      const bool atFallback = Mailserver == config->GetFallbackSMTPHost() && !FMailTo.empty() &&
                              FMailTo.front() == config->GetFallbackAdminAddress();
      if (!atFallback) {
        Redirect();
        if (!PersistFile.empty()) SaveToFile(PersistFile);
      }
      // trunc counts whole days: an age of 5.9 days gives 5 and is not enough, 6.0 is. The failure
      // count must be at least 11 as well.
      if (FailCount > 10 && std::trunc(std::fabs(Clock() - CreationDate)) > 5 &&
          FileExists(PersistFile)) {
        std::error_code error;
        std::filesystem::rename(PersistFile,
                                std::filesystem::path(PersistFile).replace_extension(".FAILED"),
                                error);
        return;
      }
      throw;
    }
    // Writes the raised counters to the queue file so that they survive a restart; a message
    // without a PersistFile keeps them in memory only.
    if (!PersistFile.empty()) SaveToFile(PersistFile);
    throw;
  }
}

}  // namespace halyard
