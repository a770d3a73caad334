#include "wlt/wltMime.h"

#include <algorithm>
#include <cstdint>

#include "core/Exception.h"
#include "core/Encoding.h"
#include "core/Streams.h"
#include "ebobj/EbobjExceptions.h"
#include "util/ebString.h"
#include "wlt/wltLog.h"
#include "wlt/wltTextConnection.h"
#include "wlt/wltUtil.h"

namespace halyard {

namespace {

constexpr int kMimeMaxLineLength = 998;
constexpr const char* kInvalidHeaderValue = "Invalid header value";
constexpr const char* kInvalidCast = "Invalid class typecast";
constexpr const char* kNoBoundary = "no boundary specified for multipart document.";
constexpr const char* kBadBoundary = "bad content boundary - %s";
constexpr const char* kMissingBoundary = "missing content boundary";
constexpr const char* kLogPartHeader = "multipart content header";
constexpr const char* kLogPartLength = "multipart content part.length";

constexpr const char* kBase64 = "base64";
constexpr const char* kQuotedPrintable = "quoted-printable";
// The extensions with a content type of their own, as one word list.
constexpr const char* kKnownExtensions = "txt lst log htm html xml bmp gif jpg jpeg png";

// The value without its enclosing double quotes, which are removed only as a pair.
std::string Unquoted(const std::string& value) {
  if (value.size() > 1 && value.front() == '"' && value.back() == '"')
    return value.substr(1, value.size() - 2);
  return value;
}

// Calls visit(name, value) for each piece of a parameter text cut at ";" (a run counting as
// one), each piece trimmed of control bytes and blanks and cut at its first "=".
template <class Visit>
void ForEachParameter(std::string text, Visit&& visit) {
  while (!text.empty()) {
    std::string piece = TrimControlAnsi(wlt::FetchToken(text, ';'));
    std::size_t equals = piece.find('=');
    if (equals == std::string::npos)
      visit(piece, std::string());
    else
      visit(piece.substr(0, equals), piece.substr(equals + 1));
  }
}

// The bytes at `pos` up to a CR, an LF or the end; `pos` moves past them and then past one CR
// and one LF when present.
std::string_view ReadLineAt(std::string_view data, std::size_t& pos) {
  std::size_t end = data.find_first_of("\r\n", pos);
  if (end == std::string_view::npos) end = data.size();
  std::string_view line = data.substr(pos, end - pos);
  pos = end;
  if (pos < data.size() && data[pos] == '\r') ++pos;
  if (pos < data.size() && data[pos] == '\n') ++pos;
  return line;
}

// The text after the first ":" of a header line, trimmed of control bytes and blanks.
std::string HeaderValue(const std::string& line) {
  std::size_t colon = line.find(':');
  return colon == std::string::npos ? std::string() : TrimControlAnsi(line.substr(colon + 1));
}

// Reads one part header line (already decoded) into the attachment.
void TakePartHeader(TwltMemAttachment& part, const std::string& line) {
  if (line.find("Content-Disposition:") != std::string::npos) {
    std::size_t colon = line.find(':');
    ForEachParameter(line.substr(colon + 1), [&](const std::string& name, const std::string& value) {
      if (name == "name")
        part.SetName(Unquoted(value));
      else if (name == "filename")
        part.SetFileName(Unquoted(value));
    });
  } else if (line.find("Content-Type:") != std::string::npos) {
    part.SetContentType(HeaderValue(line));
  } else if (line.find("Content-Id:") != std::string::npos ||
             line.find("Content-ID:") != std::string::npos) {
    part.SetContentId(HeaderValue(line));
  }
}

}  // namespace

void CheckHeaderValue(std::string_view value) {
  if (value.find_first_of("\r\n") != std::string_view::npos)
    throw EwltException(kInvalidHeaderValue);
}

// ---------------------------------------------------------------------------------------------
// TwltMessagePart

TwltMessagePart::~TwltMessagePart() = default;

void TwltMessagePart::CheckHeaderValues() const {
  CheckHeaderValue(FContentType);
  CheckHeaderValue(FContentEncoding);
}

// ---------------------------------------------------------------------------------------------
// TwltAttachment

TwltAttachment::TwltAttachment() {
  SetFileName(std::string());
}

TwltAttachment& TwltAttachment::Create(TwltMessageParts& parts, const std::string& path) {
  std::unique_ptr<TwltAttachment> part(new TwltAttachment());
  part->SetStoredPathName(path);
  part->SetFileName(path);
  return static_cast<TwltAttachment&>(parts.Add(std::move(part)));
}

void TwltAttachment::SetFileName(const std::string& value) {
  // A name from a form upload may carry the sender's Windows path.
  std::size_t slash = value.find_last_of("/\\");
  FFileName = slash == std::string::npos ? value : value.substr(slash + 1);
  std::string extension = ExtractFileExt(FFileName);
  if (!extension.empty()) extension.erase(0, 1);
  extension = AsciiLowerCase(extension);
  if (extension.empty()) extension = "txt";
  switch (TokenIndex(extension, kKnownExtensions, ' ')) {
    case 1:
    case 2:
    case 3:
      SetContentType("text/plain");
      SetContentEncoding(kQuotedPrintable);
      break;
    case 4:
    case 5:
      SetContentType("text/html");
      SetContentEncoding(kQuotedPrintable);
      break;
    case 6:
      SetContentType("text/xml");
      SetContentEncoding(kQuotedPrintable);
      break;
    case 7:
    case 8:
    case 9:
    case 10:
    case 11:
      SetContentType("image/" + extension);
      SetContentEncoding(kBase64);
      break;
    default:
      SetContentType("application/" + extension);
      SetContentEncoding(kBase64);
      break;
  }
}

void TwltAttachment::SendBase64Body(TwltTextConnection& connection) {
  std::unique_ptr<TStream> stream = OpenStreamForReading();
  connection.encode_base64(*stream);
}

void TwltAttachment::SendTextBody(TwltTextConnection& connection) {
  std::unique_ptr<TStream> stream = OpenStreamForReading();
  connection.encode_quoted_printable(*stream, false, false);
}

void TwltAttachment::SendQuotedPrintableBody(TwltTextConnection& connection) {
  std::unique_ptr<TStream> stream = OpenStreamForReading();
  connection.encode_quoted_printable(*stream, true, true);
}

std::unique_ptr<TStream> TwltAttachment::OpenStreamForReading() {
  return std::make_unique<TFileStream>(FStoredPathName, fmOpenRead | fmShareDenyWrite);
}

void TwltAttachment::send(TwltTextConnection& connection) {
  connection.send_line("Content-Type: " + ContentType(), false, kMimeMaxLineLength);
  connection.send_line("Content-Transfer-Encoding: " + ContentEncoding(), false, kMimeMaxLineLength);
  connection.send_line("Content-Disposition: attachment; filename=\"" + FFileName + "\"", false,
                       kMimeMaxLineLength);
  connection.writeln(std::string());
  if (ContentEncoding() == kBase64)
    SendBase64Body(connection);
  else if (ContentEncoding() == kQuotedPrintable)
    SendQuotedPrintableBody(connection);
  else
    SendTextBody(connection);
}

void TwltAttachment::CheckHeaderValues() const {
  TwltMessagePart::CheckHeaderValues();
  CheckHeaderValue(FFileName);
}

// ---------------------------------------------------------------------------------------------
// TwltMemAttachment

TwltMemAttachment& TwltMemAttachment::Create(TwltMessageParts& parts) {
  std::unique_ptr<TwltMemAttachment> part(new TwltMemAttachment());
  return static_cast<TwltMemAttachment&>(parts.Add(std::move(part)));
}

void TwltMemAttachment::SetContentFromBuffer(const void* buffer, std::size_t length) {
  const auto* bytes = static_cast<const std::uint8_t*>(buffer);
  if (length == 0)
    FContent.clear();
  else
    FContent.assign(bytes, bytes + length);
}

std::unique_ptr<TStream> TwltMemAttachment::OpenStreamForReading() {
  return std::make_unique<TMemStream>(FContent.data(), static_cast<std::int64_t>(FContent.size()));
}

// ---------------------------------------------------------------------------------------------
// TwltMessageParts

TwltMessageParts::TwltMessageParts() = default;
TwltMessageParts::~TwltMessageParts() = default;

TwltMessagePart& TwltMessageParts::Parts(int index) const {
  if (index < 0 || index >= Count())
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  return *FItems[static_cast<std::size_t>(index)];
}

TwltAttachment& TwltMessageParts::Items(int index) const {
  auto* attachment = dynamic_cast<TwltAttachment*>(&Parts(index));
  if (attachment == nullptr) throw EInvalidCast(kInvalidCast);
  return *attachment;
}

TwltMessagePart& TwltMessageParts::Add(std::unique_ptr<TwltMessagePart> part) {
  FItems.push_back(std::move(part));
  return *FItems.back();
}

void TwltMessageParts::Clear() {
  FItems.clear();
}

TwltMessagePart* TwltMessageParts::GetByContentId(const std::string& id) const {
  for (const auto& part : FItems)
    if (part->ContentId() == id) return part.get();
  return nullptr;
}

void TwltMessageParts::ExtractMultiPartDocument(const std::string& contentType,
                                                std::string_view data) {
  std::string boundary;
  ForEachParameter(contentType, [&](const std::string& name, const std::string& value) {
    if (name == "boundary") boundary = Unquoted(value);
  });
  // An empty boundary would match every "--" of the data.
  if (boundary.empty()) throw Exception(kNoBoundary);
  boundary.insert(0, "--");
  const std::string closing = boundary + "--";
  const std::string separator = "\r\n" + boundary;

  std::size_t at = data.find(boundary);
  while (at != std::string_view::npos) {
    std::string_view line = ReadLineAt(data, at);
    if (line == closing) break;
    if (line != boundary) throw EQDException(kBadBoundary, {DecodeText(line, teANSI)});
    TwltMemAttachment& part = TwltMemAttachment::Create(*this);
    for (;;) {
      std::string_view headerLine = ReadLineAt(data, at);
      if (headerLine.empty()) break;
      std::string text = DecodeText(headerLine, teANSI);
      LogText(kLogPartHeader, text);
      TakePartHeader(part, text);
    }
    std::size_t end = data.find(separator, at);
    if (end == std::string_view::npos) throw Exception(kMissingBoundary);
    LogValue(kLogPartLength, static_cast<int>(std::min<std::size_t>(end - at, INT32_MAX)));
    part.SetContentFromBuffer(data.data() + at, end - at);
    at = end + 2;
  }
}

void TwltMessageParts::ExtractMultiPartDocument(const std::string& contentType,
                                                const std::vector<std::uint8_t>& data) {
  ExtractMultiPartDocument(
      contentType, std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
}

void TwltMessageParts::ExtractMultiPartDocument(const std::string& contentType, TStream& stream) {
  std::int64_t left = stream.Size() - stream.Position();
  if (left <= 0) return;
  std::string data(static_cast<std::size_t>(left), '\0');
  stream.ReadBuffer(data.data(), left);
  ExtractMultiPartDocument(contentType, std::string_view(data));
}

}  // namespace halyard
