#include "wlt/wltMessage.h"

#include <string_view>

#include "core/Encoding.h"
#include "core/Exception.h"
#include "core/Guid.h"
#include "wlt/wltHex.h"
#include "wlt/wltLog.h"
#include "wlt/wltSockAddr.h"
#include "wlt/wltTextConnection.h"
#include "wlt/wltUtil.h"

namespace halyard {

namespace {

// RFC 5322's limit for a line without its CR LF.
constexpr int kMaxLineLength = 998;
constexpr const char* kMailer = "X-Mailer: WLT SMTP Sender";
constexpr const char* kMultipartPreamble = "This is a message with multiple parts in MIME format.";
constexpr const char* kBoundaryPrefix = "----=_";

// The text without enclosing angle brackets (blanks around them ignored); unchanged otherwise.
std::string WithoutAngleBrackets(const std::string& text) {
  std::string trimmed = TrimBlanks(text);
  if (trimmed.size() >= 2 && trimmed.front() == '<' && trimmed.back() == '>')
    return trimmed.substr(1, trimmed.size() - 2);
  return text;
}

// A new boundary: the prefix and a GUID in upper-case hexadecimal groups, without braces.
std::string NewBoundary() {
  std::string guid = GUIDToString(NewGUID());
  return kBoundaryPrefix + guid.substr(1, guid.size() - 2);
}

// Writes one body line in the system code page: doubled leading "." (so no line reads as the
// SMTP end of data) and pieces of at most 998 characters, each continuation checked the same way.
void SendBodyLine(TwltTextConnection& connection, std::string_view line) {
  std::string rest = EncodeText(line, teANSI);
  std::size_t at = 0;
  do {
    std::string piece;
    if (at < rest.size() && rest[at] == '.') {
      std::string taken = rest.substr(at, kMaxLineLength - 1);
      at += taken.size();
      piece = "." + taken;
    } else {
      piece = rest.substr(at, kMaxLineLength);
      at += piece.size();
    }
    connection.writeln(piece);
  } while (at < rest.size());
}

// Calls SendBodyLine for each line of a body entry: CR LF, CR or LF inside it starts a new line.
void SendBodyEntry(TwltTextConnection& connection, std::string_view entry) {
  std::size_t start = 0;
  for (;;) {
    std::size_t end = entry.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      SendBodyLine(connection, entry.substr(start));
      return;
    }
    SendBodyLine(connection, entry.substr(start, end - start));
    start = end + (entry[end] == '\r' && end + 1 < entry.size() && entry[end + 1] == '\n' ? 2 : 1);
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TwltRFC822Address

std::string TwltRFC822Address::Address() const {
  if (FUserName.empty()) return std::string();
  if (FDomain.empty()) return FUserName;
  return FUserName + "@" + FDomain;
}

void TwltRFC822Address::SetAddress(const std::string& value) {
  std::string rest = value;
  FUserName = TrimBlanks(FetchQuotedToken(rest, CharSetOf("@")));
  FDomain = TrimBlanks(rest);
}

std::string TwltRFC822Address::Text() const {
  std::string text;
  if (!FUserName.empty() && !FDomain.empty()) text = "<" + Address() + ">";
  if (!FDisplayName.empty()) text = "\"" + FDisplayName + "\" " + text;
  return text;
}

void TwltRFC822Address::SetText(const std::string& value) {
  std::string rest = value;
  std::string word = FetchQuotedToken(rest, CharSetOf(" \t"));
  if (word.size() > 1 && word.front() == '"' && word.back() == '"') {
    FDisplayName = word.substr(1, word.size() - 2);
    SetAddress(WithoutAngleBrackets(rest));
  } else {
    SetAddress(WithoutAngleBrackets(word));
  }
}

// ---------------------------------------------------------------------------------------------
// TwltRecipients

TwltRFC822Address& TwltRecipients::Items(int index) const {
  if (index < 0 || index >= Count())
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  return *FItems[static_cast<std::size_t>(index)];
}

TwltRFC822Address& TwltRecipients::Add(const std::string& text) {
  FItems.push_back(std::make_unique<TwltRFC822Address>(text));
  return *FItems.back();
}

std::string TwltRecipients::EMailAddresses() const {
  std::string joined;
  for (std::size_t i = 0; i < FItems.size(); ++i) {
    if (i > 0) joined += ',';
    joined += FItems[i]->Text();
  }
  return joined;
}

void TwltRecipients::SetEMailAddresses(const std::string& value) {
  Clear();
  std::string rest = value;
  const TCharSet comma = CharSetOf(",");
  while (!rest.empty()) {
    std::string piece = FetchQuotedToken(rest, comma);
    if (!piece.empty()) Add(piece);
  }
}

// ---------------------------------------------------------------------------------------------
// TwltRFC822Message

TwltRFC822Message::TwltRFC822Message(TComponent* owner) : TComponent(owner) {}

TwltRFC822Message::~TwltRFC822Message() = default;

void TwltRFC822Message::AddHeader(const std::string& line) {
  FCustomHeaders.Add(line);
}

void TwltRFC822Message::Clear() {
  FHeaders.Clear();
  FCustomHeaders.Clear();
  FRecipients.Clear();
  FCCList.Clear();
  FMessageParts.Clear();
  FBody.Clear();
  FFrom.SetText(std::string());
  FSender.SetText(std::string());
}

void TwltRFC822Message::CheckHeaderValues() {
  CheckHeaderValue(FRecipients.EMailAddresses());
  CheckHeaderValue(FFrom.Text());
  CheckHeaderValue(FCCList.EMailAddresses());
  CheckHeaderValue(FSender.Text());
  CheckHeaderValue(FSubject);
  for (const std::string& line : FCustomHeaders) CheckHeaderValue(line);
  for (int i = 0; i < FMessageParts.Count(); ++i) FMessageParts.Parts(i).CheckHeaderValues();
}

void TwltRFC822Message::send(TwltTextConnection& connection) {
  CheckHeaderValues();
  auto line = [&](const std::string& text) { connection.send_line(text, false, kMaxLineLength); };
  auto folded = [&](const std::string& text) {
    connection.send_line(text, true, kMaxLineLength);
  };

  folded("To: " + FRecipients.EMailAddresses());
  folded("From: " + FFrom.Text());
  if (!FCCList.Empty()) line("Cc: " + FCCList.EMailAddresses());
  if (!FSender.Text().empty()) line("Sender: " + FSender.Text());
  line("Subject: " + FSubject);
  line("Date: " + RFC822DateNow());
  line("Message-ID: <" + IntToHex8(static_cast<std::int32_t>(TickNow())) + "@" + LocalHostIP() +
       ">");
  line(kMailer);
  for (const std::string& header : FCustomHeaders) line(header);

  const bool multipart = !FMessageParts.Empty();
  std::string boundary;
  if (multipart) {
    line("MIME-version: 1.0");
    boundary = NewBoundary();
    line("Content-type: multipart/mixed; boundary=\"" + boundary + "\"");
    connection.writeln(std::string());
    connection.writeln(kMultipartPreamble);
    connection.writeln("--" + boundary);
    line("Content-Type: text/plain");
  }
  connection.writeln(std::string());

  for (const std::string& entry : FBody) SendBodyEntry(connection, entry);

  for (int i = 0; i < FMessageParts.Count(); ++i) {
    connection.writeln("--" + boundary);
    FMessageParts.Parts(i).send(connection);
  }
  if (multipart) connection.writeln("--" + boundary + "--");
}

}  // namespace halyard
