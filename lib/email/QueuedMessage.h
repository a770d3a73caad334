// One e-mail of the administrative mail queue: its addresses, subject, body, extra header lines
// and text attachments, its failure counters, and its queue file, which keeps it across restarts.
//
// The queue file holds, in this order, in a tagged binary encoding (numbers little-endian):
// mail server, sender, subject, body (strings); fail count (integer); creation date; recipients,
// copy recipients, attachments (positions 0 to the highest set, holes empty), header lines,
// attachment file names (lists of strings); file extension (string); connect failures
// (integer). The last two are missing in files of older versions.
//   string, printable as ASCII, 1..255 bytes   6, 1-byte length, the bytes
//   ASCII over 255 bytes                        12, 4-byte length, the bytes
//   other, UTF-8 shorter than twice UTF-16      20, 4-byte length, the UTF-8 bytes
//   any other string (the empty one too)        18, 4-byte count of UTF-16 units, UTF-16LE
//   integer                                     2 (1 byte), 3 (2 bytes) or 4 (4 bytes), signed
//   date                                        17, 8-byte double: days since 1899-12-30
//   list                                        1, the strings, 0
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/DateUtils.h"
#include "core/ebInterface.h"

namespace halyard {

class IwltCertStorage;
class TStream;

inline constexpr const char* kXMLReportMarker = "->Attachment with XML Report follows<-";
inline constexpr const char* kQueueFileExtension = ".HL7";
inline constexpr const char* kQueueFileDamaged = "The e-mail queue file is damaged";

class TBaseMessage : public TebInterfacedObject {
 public:
  // CreationDate is now.
  TBaseMessage();

  std::string Mailserver;
  std::string MailFrom;
  std::string Subject;
  std::string MessageBody;
  std::vector<std::string> MessageHeaders;
  std::int32_t FailCount = 0;
  TDateTime CreationDate = 0;
  std::string FileExtension = kQueueFileExtension;
  std::int32_t ConnectFailures = 0;
  // Not stored in the file.
  std::string PersistFile;
  // Why the last load did not take its file whole (bytes after the last item, an item that does
  // not read where the file goes on, text that is no UTF-8 or UTF-16 read as U+FFFD); empty when
  // it did.
  std::string LoadLeftOut;
  bool MessageSent = false;

  // Sorted, duplicates ignored: the first recipient is the first in sorted order.
  const std::vector<std::string>& MailTo() const { return FMailTo; }
  const std::vector<std::string>& MailCC() const { return FMailCC; }
  void SetMailTo(const std::vector<std::string>& list);
  void SetMailCC(const std::vector<std::string>& list);
  void AddMailTo(const std::string& address);
  void AddMailCC(const std::string& address);

  // Positions never set read as empty.
  std::string GetAttachment(std::size_t index) const;
  void SetAttachment(std::size_t index, const std::string& text);
  std::string GetAttachmentFileNames(std::size_t index) const;
  void SetAttachmentFileNames(std::size_t index, const std::string& name);
  // One past the highest position set.
  std::size_t AttachmentCount() const { return FAttachment.size(); }

  // Raises EInvalidEMailHeader when the subject, the sender, a recipient, a header line or an
  // attachment's file name holds CR, LF or NUL: nothing such may end a header line or an SMTP
  // command.
  void CheckHeaderValues() const;

  // The body carries the XML report marker: the attachment at 0 is a report for the
  // administration web service.
  bool isXMLAdminMessage() const;

  // ---- Sending (on the sending thread)
  // One attempt. A failure is counted and the file rewritten; after more than 5 failures the
  // message goes to the fallback SMTP host and administrator mailbox with a note of its original
  // settings as one more attachment; after more than 10 failures and more than 5 whole days since
  // its creation its file is set aside as ".FAILED" and the attempt returns normally. Otherwise
  // the failure is raised again.
  void ExecuteInThread();
  // An XML report goes to the administration web service, anything else by SMTP.
  virtual void SendMessage();
  virtual bool SendToRESTService();
  // The SMTP port for this attempt: `SmtpPort`, except that for the fallback host the two ports
  // alternate after every three failed connections.
  int SmtpPortForAttempt() const;
  int SmtpPort = 25;
  int FallbackSmtpPort = 2125;
  std::function<TDateTime()> Clock = [] { return Now(); };
  // The authorities trusted for the mail server's STARTTLS certificate; when empty, the system's.
  std::function<TRef<IwltCertStorage>()> TrustedCAs;

  // The queue-file form.
  std::string AsString() const;
  void SaveToStream(TStream& stream) const;
  // From the stream's position to its end. A file that is cut short, holds an unknown tag or a
  // length beyond its end raises EReadError "The e-mail queue file is damaged"; the message is
  // then unchanged.
  void LoadFromStream(TStream& stream);
  void LoadFromString(std::string_view bytes);
  // Replaces the file whole: a crash leaves the old file or the new one, never a torn one. The
  // file the message was loaded from, when the load left something out, is first set aside
  // beside itself (SetAsideUnreadableFile); raises EInOutError when it cannot be.
  void SaveToFile(const std::string& fileName);
  void LoadFromFile(const std::string& fileName);

 private:
  std::vector<std::string> FMailTo;
  std::vector<std::string> FMailCC;
  std::vector<std::string> FAttachment;
  std::vector<std::string> FAttachmentFileNames;
  std::string FLoadedFrom;  // the file of the last LoadFromFile

  void SendBySMTP();
  void Redirect();
};

// The tag a string is stored with (6, 12, 20 or 18).
std::uint8_t QueueStringTag(std::string_view utf8);

}  // namespace halyard
