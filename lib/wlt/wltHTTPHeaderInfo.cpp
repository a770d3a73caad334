/*
 * Turns typed request fields into header lines and raw header lines into typed request or response
 * fields. When writing, ProcessHeaders passes the fields through AddHeader into the raw list, and
 * the custom headers follow so that they can replace a typed line. When reading, ParseHeaders
 * offers the raw lines to the virtual ParseKnownHeader and files what it declines among the custom
 * headers. Both directions share the raw list, which refuses control characters on entry. Set the
 * fields before ProcessHeaders, and call Clear before an object is reused, since lines from an
 * earlier exchange otherwise stay in the list.
 */
#include "wlt/wltHTTPHeaderInfo.h"

#include <limits>

#include "core/CharClass.h"
#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/Streams.h"
#include "wlt/WltExceptions.h"
#include "wlt/wltUtil.h"

namespace halyard {

namespace {

constexpr char kHeaderSeparator = ':';
constexpr const char* kSetCookie = "Set-Cookie";
constexpr const char* kChunkedCoding = "chunked";

// The value of `line` when it is `name` (ASCII case ignored), a colon right after it (no blank
// before the colon) and the value with its leading spaces and tabs skipped.
bool MatchHeader(std::string_view name, std::string_view line, std::string& value) {
  // Guarantees that the index name.size() used below lies inside the line, and refuses a bare name
  // without a colon.
  if (line.size() <= name.size()) return false;
  if (!SameText(line.substr(0, name.size()), name)) return false;
  // Demanding the colon right here keeps "accept" from taking "Accept-Charset: x", so callers may
  // test names in any order.
  if (line[name.size()] != kHeaderSeparator) return false;
  std::size_t start = name.size() + 1;
  while (start < line.size() && IsBlank(line[start])) ++start;
  // Trailing blanks stay in the value. "Host:" alone matches and yields an empty value.
  value.assign(line.substr(start));
  return true;
}

// The leading decimal number after blanks, with an optional sign; 0 when there is none. Saturates
// instead of wrapping, so a length beyond 2^63 cannot turn small or negative.
std::int64_t StrToInt64Lenient(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size() && IsBlank(text[pos])) ++pos;
  bool negative = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    // The sign is applied at the end. "-12abc" gives -12, because reading stops at the first byte
    // that is not a digit.
    negative = text[pos] == '-';
    ++pos;
  }
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  std::int64_t value = 0;
  for (; pos < text.size() && IsAsciiDigit(text[pos]); ++pos) {
    int digit = DigitValue(text[pos]);
    // Tests before multiplying, as signed overflow is undefined. For 9223372036854775808 the value
    // so far is 922337203685477580 and the digit 8; (kMax - 8) / 10 is 922337203685477579, which
    // is smaller, so the result saturates.
    if (value > (kMax - digit) / 10) {
      value = kMax;
      break;
    }
    value = value * 10 + digit;
  }
  // Negation cannot overflow, because value is at most kMax and -kMax is representable.
  return negative ? -value : value;
}

// A response's Content-Length: decimal digits only, fitting 63 bits. A list of equal values (what
// a proxy makes of repeated headers) is that value; anything else cannot say where the body ends.
std::int64_t StrictContentLength(std::string_view text) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  auto refuse = [&] { throw EwltBadHTTPResponse(kInvalidContentLength, {std::string(text)}); };
  // -1 marks that no element has been read yet; parsed values cannot be negative, so 0 remains a
  // real length.
  std::int64_t length = -1;
  std::string_view rest = text;
  for (;;) {
    const std::size_t comma = rest.find(',');
    // Without a comma, find returns npos and substr takes the whole rest, so a single number
    // passes through the same loop as a list.
    const std::string element = TrimBlanks(rest.substr(0, comma));
    // Catches an empty header as well as a stray comma: "5," leaves an empty second element and is
    // refused.
    if (element.empty()) refuse();
    std::int64_t value = 0;
    for (char ch : element) {
      if (!IsAsciiDigit(ch)) refuse();
      const int digit = DigitValue(ch);
      // Unlike the lenient reader, an overflowing number is refused here rather than saturated,
      // since a wrong length would misplace the end of the body.
      if (value > (kMax - digit) / 10) refuse();
      value = value * 10 + digit;
    }
    // "5, 5" passes and returns 5, while "5, 6" raises at the second element.
    if (length >= 0 && value != length) refuse();
    length = value;
    if (comma == std::string_view::npos) return length;
    rest = rest.substr(comma + 1);
  }
}

// Leaves value untouched when the name does not match; on a match without a number it becomes 0.
bool MatchHeaderInt(std::string_view name, std::string_view line, std::int64_t& value) {
  std::string text;
  if (!MatchHeader(name, line, text)) return false;
  value = StrToInt64Lenient(text);
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Header lists

TwltHttpHeaderStringList::TwltHttpHeaderStringList() {
  // IndexOfName then finds "content-type" under "Content-Type", on which the replacing in
  // AddHeader and the lookup in GetHeader depend.
  SetCaseSensitive(false);
  // Makes the list split entries at the colon, so that names and values here are those of header
  // lines.
  SetNameValueSeparator(kHeaderSeparator);
}

void TwltHttpHeaderStringList::CheckLine(std::string_view line) {
  for (char ch : line) {
    // The cast matters where char is signed: bytes from 128 up would be negative there and would
    // be refused as control characters.
    if (static_cast<unsigned char>(ch) < 32) throw EInvalidHttpHeader(kInvalidHttpHeader);
  }
}

int TwltHttpHeaderStringList::Add(std::string_view line) {
  CheckLine(line);
  // The qualified call reaches the base list; an unqualified one would call this method again
  // without end.
  return TStringList::Add(line);
}

int TwltHttpHeaderStringList::AddObject(std::string_view line, void* object) {
  CheckLine(line);
  return TStringList::AddObject(line, object);
}

void TwltHttpHeaderStringList::Put(int index, std::string_view line) {
  CheckLine(line);
  TStringList::Put(index, line);
}

void TwltHttpHeaderStringList::Insert(int index, std::string_view line) {
  CheckLine(line);
  TStringList::Insert(index, line);
}

void TwltHttpHeaderStringList::AddStrings(const TwltHttpHeaderStringList& other) {
  for (int index = 0; index < other.Count(); ++index) {
    // Going through Add checks each rebuilt line. If one raises, the entries added before it stay.
    Add(other.Names(index) + kHeaderSeparator + other.ValueFromIndex(index));
  }
}

void TwltHttpHeaderStringList::SetValue(std::string_view name, std::string_view value) {
  // Both parts are checked before the list is touched, so a bad value cannot leave a half-made
  // change or delete an entry.
  CheckLine(name);
  CheckLine(value);
  TStringList::SetValue(name, value);
}

// ---------------------------------------------------------------------------------------------
// Common

TwltHTTPHeaders::~TwltHTTPHeaders() = default;

void TwltHTTPHeaders::Clear() {
  FRawHeaders.Clear();
  FCustomHeaders.Clear();
}

void TwltHTTPHeaders::AddHeader(std::string_view name, std::string_view value,
                                std::string_view defaultValue) {
  std::string_view chosen = value.empty() ? defaultValue : value;
  // Writing nothing also means that an existing line of this name stays as it was; an empty value
  // does not remove it.
  if (chosen.empty()) return;
  std::string line = std::string(name) + ": " + std::string(chosen);
  int index = FRawHeaders.IndexOfName(name);
  // Several cookies need a line each, so this name is appended even when present. Replacing other
  // lines in place keeps their position in the head.
  if (index >= 0 && name != kSetCookie) {
    FRawHeaders.Put(index, line);
  } else {
    FRawHeaders.Add(line);
  }
}

std::string TwltHTTPHeaders::GetHeader(std::string_view name) const {
  int index = FRawHeaders.IndexOfName(name);
  if (index < 0) return {};
  // The stored lines have a blank after the colon, which belongs to the value for the list and is
  // skipped below.
  std::string value = FRawHeaders.ValueFromIndex(index);
  std::size_t start = 0;
  while (start < value.size() && static_cast<unsigned char>(value[start]) <= ' ') ++start;
  return value.substr(start);
}

bool TwltHTTPHeaders::SplitHeader(std::string_view line, std::string& name, std::string& value) {
  std::size_t colon = line.find(kHeaderSeparator);
  if (colon == std::string_view::npos) return false;
  name.assign(line.substr(0, colon));
  std::size_t start = colon + 1;
  while (start < line.size() && IsBlank(line[start])) ++start;
  value.assign(line.substr(start));
  return true;
}

void TwltHTTPHeaders::AddCustomHeaders() {
  for (int index = 0; index < FCustomHeaders.Count(); ++index) {
    // Because this runs after the typed fields, a custom "Host" replaces the typed one, while a
    // custom header with an empty value changes nothing.
    AddHeader(FCustomHeaders.Names(index), FCustomHeaders.ValueFromIndex(index), {});
  }
}

void TwltHTTPHeaders::ParseHeaders() {
  std::string name;
  std::string value;
  for (int index = 0; index < FRawHeaders.Count(); ++index) {
    // This is a reference into the raw list, so a ParseKnownHeader override must not add or delete
    // raw lines.
    const std::string& line = FRawHeaders[index];
    if (ParseKnownHeader(line)) continue;
    // A line without a colon is dropped silently.
    if (SplitHeader(line, name, value)) FCustomHeaders.SetValue(name, value);
  }
}

// ---------------------------------------------------------------------------------------------
// Request

TwltHTTPRequestInfo::TwltHTTPRequestInfo() {
  // Inside a constructor this runs the Clear of this class, so a new request and a cleared one
  // start from the same state.
  Clear();
}

TwltHTTPRequestInfo::~TwltHTTPRequestInfo() = default;

void TwltHTTPRequestInfo::Clear() {
  TwltHTTPHeaders::Clear();
  UserAgent = kDefaultHttpUserAgent;
  Accept.clear();
  AcceptCharset.clear();
  AcceptEncoding.clear();
  Connection.clear();
  ContentEncoding.clear();
  ContentType.clear();
  RemoteIP.clear();
  Command.clear();
  Document.clear();
  SetUnparsedParams({});
  QueryParams.clear();
  FParams.Clear();
  // Dropping the authentication object drops the user name and password with it.
  FAuthType = TwltAuthType::authNone;
  FAuthentication.reset();
  // The allowance goes together with the credentials, so it has to be granted again for the next
  // request.
  ClearTextAllowance = nullptr;
}

void TwltHTTPRequestInfo::ProcessHeaders() {
  AddHeader("Host", Host, {});
  AddHeader("Accept", Accept, {});
  AddHeader("Accept-Charset", AcceptCharset, {});
  AddHeader("Accept-Encoding", AcceptEncoding, {});
  AddHeader("Content-Type", ContentType, {});
  AddHeader("Content-Encoding", ContentEncoding, {});
  AddHeader("Transfer-Encoding", TransferEncoding, {});
  // The number is turned into text first, so a length of 0 becomes "0", which AddHeader does not
  // treat as empty.
  if (TransferEncoding != kChunkedCoding) AddHeader("Content-Length", std::to_string(ContentLength), {});
  AddHeader("User-Agent", UserAgent, {});
  AddHeader("Authorization", Authentication().Authentication(), {});
  AddHeader("Upgrade", Upgrade, {});
  AddHeader("Connection", Connection, {});
  AddCustomHeaders();
}

bool TwltHTTPRequestInfo::ParseKnownHeader(const std::string& line) {
  if (MatchHeader("host", line, Host)) return true;
  if (MatchHeader("accept", line, Accept)) return true;
  if (MatchHeader("accept-charset", line, AcceptCharset)) return true;
  if (MatchHeader("accept-encoding", line, AcceptEncoding)) return true;
  if (MatchHeader("content-type", line, ContentType)) return true;
  if (MatchHeader("content-encoding", line, ContentEncoding)) return true;
  if (MatchHeader("transfer-encoding", line, TransferEncoding)) return true;
  if (MatchHeaderInt("content-length", line, ContentLength)) return true;
  if (MatchHeader("User-Agent", line, UserAgent)) return true;
  std::string value;
  if (MatchHeader("authorization", line, value)) {
    // Only Basic credentials are taken apart; other schemes are accepted and dropped.
    if (AsciiLowerCase(value).rfind("basic ", 0) == 0) {
      // Must come before Authentication(): changing the type discards the current object, and the
      // credentials have to land in a Basic one.
      SetBasicAuthentication(true);
      // Passes the value in its original case; the lower-case copy serves just the scheme test, as
      // Base64 text is case-sensitive.
      Authentication().SetAuthentication(value);
    }
    return true;
  }
  if (MatchHeader("connection", line, Connection)) {
    // Parsing can turn the flag on but does not turn it off.
    if (AsciiLowerCase(Connection) == "keep-alive") KeepAlive = true;
    return true;
  }
  return MatchHeader("upgrade", line, Upgrade);
}

TwltAuthentication& TwltHTTPRequestInfo::Authentication() {
  if (!FAuthentication) {
    switch (FAuthType) {
      case TwltAuthType::authNone:
        FAuthentication = std::make_unique<TwltNoAuthentication>();
        break;
      case TwltAuthType::authBasic:
        FAuthentication = std::make_unique<TwltBasicAuthentication>();
        break;
      case TwltAuthType::authOauth:
        FAuthentication = std::make_unique<TwltOAuthAuthentication>();
        break;
      default:
        throw ENotSupportedException(kAuthTypeNotSupported);
    }
  }
  return *FAuthentication;
}

void TwltHTTPRequestInfo::SetAuthType(TwltAuthType type) {
  // Choosing the current type again keeps the credentials. Select the type before setting user
  // name and password, as a real change discards them.
  if (type == FAuthType) return;
  FAuthentication.reset();
  FAuthType = type;
}

void TwltHTTPRequestInfo::SetBasicAuthentication(bool value) {
  if (value) {
    // Turning Basic off has an effect only while Basic is the current type, so it leaves OAuth
    // credentials alone.
    SetAuthType(TwltAuthType::authBasic);
  } else if (FAuthType == TwltAuthType::authBasic) {
    SetAuthType(TwltAuthType::authNone);
  }
}

void TwltHTTPRequestInfo::SetOAuthAuthentication(bool value) {
  if (value) {
    SetAuthType(TwltAuthType::authOauth);
  } else if (FAuthType == TwltAuthType::authOauth) {
    SetAuthType(TwltAuthType::authNone);
  }
}

std::string TwltHTTPRequestInfo::UnparsedParams() const {
  std::string_view bytes(reinterpret_cast<const char*>(FUnparsedParamsBuffer.data()),
                         FUnparsedParamsBuffer.size());
  return DecodeText(bytes, FUnparsedParamsEncoding);
}

void TwltHTTPRequestInfo::SetUnparsedParams(std::string_view text) {
  // The bytes are stored without conversion and labelled UTF-8, so the caller has to pass UTF-8
  // text.
  FUnparsedParamsBuffer.assign(text.begin(), text.end());
  FUnparsedParamsEncoding = teUTF8;
}

void TwltHTTPRequestInfo::SetUnparsedParamsBuffer(std::vector<std::uint8_t> bytes) {
  FUnparsedParamsBuffer = std::move(bytes);
  // Resets the label too, so UnparsedParams will decode the new bytes as UTF-8.
  FUnparsedParamsEncoding = teUTF8;
}

void TwltHTTPRequestInfo::SetPostStream(std::unique_ptr<TStream> stream) {
  // Takes ownership and frees a stream set earlier.
  FPostStream = std::move(stream);
}

// ---------------------------------------------------------------------------------------------
// Response

TwltHTTPResponseInfo::TwltHTTPResponseInfo() = default;

TwltHTTPResponseInfo::~TwltHTTPResponseInfo() {
  ReleaseContentStream();
}

void TwltHTTPResponseInfo::ReleaseContentStream() {
  // The flag is read at release, not when the stream was set, so its value at this moment decides
  // who frees the stream.
  if (FFreeContentStream) delete FContentStream;
  // Forgets the stream even when the caller owns it, which makes a second release harmless.
  FContentStream = nullptr;
}

void TwltHTTPResponseInfo::Clear() {
  TwltHTTPHeaders::Clear();
  AuthRealm.clear();
  Connection.clear();
  ContentEncoding.clear();
  ContentText.clear();
  ContentType.clear();
  ResponseText.clear();
  TransferEncoding.clear();
  Location.clear();
  ContentLength = 0;
  HasContentLength = false;
  ResponseNo = 0;
  ReleaseContentStream();
  // Has to follow the release: set earlier, it would delete a stream that belongs to the caller.
  // Afterwards a new stream is owned again unless the caller turns the flag off.
  FFreeContentStream = true;
}

bool TwltHTTPResponseInfo::ParseKnownHeader(const std::string& line) {
  bool taken = MatchHeader("content-type", line, ContentType) ||
               MatchHeader("content-encoding", line, ContentEncoding);
  std::string length;
  if (!taken && MatchHeader("content-length", line, length)) {
    // Parsed into a local first, so a refused header leaves ContentLength and its flag unchanged.
    const std::int64_t value = StrictContentLength(length);
    // Two lines of "10" are accepted, while "10" followed by "12" raises, because the end of the
    // body would be ambiguous.
    if (HasContentLength && value != ContentLength) {
      throw EwltBadHTTPResponse(kInvalidContentLength, {length});
    }
    ContentLength = value;
    // Tells a stated length of 0 from a missing header, which also leaves ContentLength at 0.
    HasContentLength = true;
    taken = true;
  }
  if (!taken) taken = MatchHeader("connection", line, Connection);
  // Stands before the return so that a Connection line just taken is examined. On later lines it
  // repeats the same result from the stored value.
  if (AsciiLowerCase(Connection) == "close") CloseConnection = true;
  if (taken) return true;
  return MatchHeader("location", line, Location) ||
         MatchHeader("transfer-encoding", line, TransferEncoding) ||
         MatchHeader("upgrade", line, Upgrade);
}

void TwltHTTPResponseInfo::ProcessHeaders() {
  AddHeader("Upgrade", Upgrade, {});
  AddHeader("Connection", Connection, {});
  AddHeader("Content-Type", ContentType, {});
  AddHeader("Content-Encoding", ContentEncoding, {});
  AddHeader("Transfer-Encoding", TransferEncoding, {});
  if (TransferEncoding != kChunkedCoding) {
    // A content stream takes precedence over ContentText; the text counts in bytes.
    std::int64_t length = FContentStream != nullptr ? FContentStream->Size()
                                                    : static_cast<std::int64_t>(ContentText.size());
    AddHeader("Content-Length", std::to_string(length), {});
  }
  AddHeader("Server", ServerSoftware(), {});
  if (LastModified != 0) AddHeader("Last-Modified", HTTPDateGMT(LastModified), {});
  AddCustomHeaders();
}

void TwltHTTPResponseInfo::SetContentStream(TStream* stream) {
  // Without this return, setting the same stream again would free an owned one and then store the
  // dangling pointer.
  if (stream == FContentStream) return;
  ReleaseContentStream();
  FContentStream = stream;
}

void TwltHTTPResponseInfo::SetQueued(bool value) {
  FQueued = value;
  // The flag is stored first, so the handler already sees Queued as false. It fires on each write
  // of false, even if the flag was false before.
  if (!value && OnDeQueue) OnDeQueue(*this);
}

std::string TwltHTTPResponseInfo::ServerSoftware() const {
  return FServerSoftware.empty() ? std::string(kDefaultHttpServerSoftware) : FServerSoftware;
}

void TwltHTTPResponseInfo::SetPostStream(std::unique_ptr<TStream> stream) {
  FPostStream = std::move(stream);
}

}  // namespace halyard
