// Internet mail messages: addresses, recipient lists, a plain-text body and attachments, written
// onto a text connection in RFC 822 form (MIME multipart/mixed when there are attachments).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/Component.h"
#include "core/StringList.h"
#include "wlt/wltHeaderList.h"
#include "wlt/wltMime.h"

namespace halyard {

class TwltTextConnection;

// One mail address: a display name, a user name and a domain. Name is free text no formatting
// uses.
class TwltRFC822Address {
 public:
  TwltRFC822Address() = default;
  explicit TwltRFC822Address(const std::string& text) { SetText(text); }

  const std::string& DisplayName() const { return FDisplayName; }
  void SetDisplayName(const std::string& value) { FDisplayName = value; }
  const std::string& Domain() const { return FDomain; }
  void SetDomain(const std::string& value) { FDomain = value; }
  const std::string& Name() const { return FName; }
  void SetName(const std::string& value) { FName = value; }
  const std::string& UserName() const { return FUserName; }
  void SetUserName(const std::string& value) { FUserName = value; }

  // "user@domain", "user" without a domain, empty without a user name.
  std::string Address() const;
  // The text before the first "@" outside double quotes becomes UserName, what follows the run
  // of "@" the Domain, both trimmed of blanks.
  void SetAddress(const std::string& value);
  // "<user@domain>" when both are set, else empty; a display name goes in front in double
  // quotes with a space after it.
  std::string Text() const;
  // A first word in double quotes is the display name and the rest the address; otherwise the
  // first word is the address and the rest is ignored. An address in angle brackets is taken
  // without them, so Text reads back what it wrote.
  void SetText(const std::string& value);

 private:
  std::string FDisplayName;
  std::string FDomain;
  std::string FName;
  std::string FUserName;
};

// A list of addresses, owned.
class TwltRecipients {
 public:
  int Count() const { return static_cast<int>(FItems.size()); }
  bool Empty() const { return FItems.empty(); }
  // EListError outside the list.
  TwltRFC822Address& Items(int index) const;
  // Appends an address made from the text.
  TwltRFC822Address& Add(const std::string& text);
  void Clear() { FItems.clear(); }

  // Every address's Text joined with "," and no space.
  std::string EMailAddresses() const;
  // Replaces the list by the pieces of `value` cut at "," outside double quotes (a run counting
  // as one); empty pieces are skipped, the others are not trimmed.
  void SetEMailAddresses(const std::string& value);

 private:
  std::vector<std::unique_ptr<TwltRFC822Address>> FItems;
};

// A mail message and its RFC 822 writer.
class TwltRFC822Message : public TComponent {
 public:
  explicit TwltRFC822Message(TComponent* owner = nullptr);
  ~TwltRFC822Message() override;

  // One line of the text per entry.
  TStringList& Body() { return FBody; }
  void SetBody(const TStringList& lines) { FBody.Assign(lines); }
  TwltRecipients& CCList() { return FCCList; }
  // Extra header lines, one complete line per entry.
  TStringList& CustomHeaders() { return FCustomHeaders; }
  TwltRFC822Address& From() { return FFrom; }
  // Kept with the message; send does not write it.
  TwltHeaderList& Headers() { return FHeaders; }
  TwltMessageParts& MessageParts() { return FMessageParts; }
  TwltRecipients& Recipients() { return FRecipients; }
  TwltRFC822Address& Sender() { return FSender; }
  const std::string& Subject() const { return FSubject; }
  void SetSubject(const std::string& value) { FSubject = value; }

  // Appends the line to CustomHeaders.
  void AddHeader(const std::string& line);
  // Empties the lists, frees the parts and writes the empty text to From and Sender (their
  // display names stay).
  void Clear();
  // Writes the whole message, header, text and parts; the SMTP end-of-data line is the client's.
  // Raises EwltException "Invalid header value", before writing anything, when an address, the
  // subject, a custom header line or a part's header value holds a CR or LF. A body entry that
  // holds line breaks goes out as several lines.
  void send(TwltTextConnection& connection);
  // Kept for callers of the message interface; it writes nothing.
  void SaveToFile(const std::string&) {}

 private:
  void CheckHeaderValues();

  TStringList FBody;
  TwltRecipients FCCList;
  TStringList FCustomHeaders;
  TwltRFC822Address FFrom;
  TwltHeaderList FHeaders;
  TwltMessageParts FMessageParts;
  TwltRecipients FRecipients;
  TwltRFC822Address FSender;
  std::string FSubject;
};

}  // namespace halyard
