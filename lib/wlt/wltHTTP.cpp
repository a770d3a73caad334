#include "wlt/wltHTTP.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>

#include <algorithm>
#include <limits>

#include "core/CharClass.h"
#include "core/Encoding.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "wlt/WltExceptions.h"
#include "wlt/wltLog.h"
#include "wlt/wltSockAddr.h"
#include "wlt/wltUtil.h"

namespace halyard {

namespace {

constexpr const char* kLogName = "HTTP";
constexpr const char* kChunked = "chunked";
constexpr const char* kConnectCommand = "CONNECT";
constexpr const char* kHeadCommand = "HEAD";
constexpr const char* kCannotReadWriter = "cannot read from HTTP writer stream.";
constexpr const char* kCannotWriteReader = "cannot write to HTTP reader stream.";
constexpr const char* kSeekBackwards = "seek error on HTTP reader stream. (can't seek backwards)";
constexpr const char* kSeekEndOfStream = "seek error on HTTP reader stream. (end of stream)";
constexpr const char* kSeekError = "seek error on HTTP reader stream.";
constexpr const char* kProtocolErrorMessage = "WLT HTTP Client Response code #%d, %s";
constexpr const char* kSocketErrorText = "HTTP socket error (";
constexpr const char* kMasked = "<<masked>>";

constexpr int kDefaultPort = 80;
constexpr int kDefaultSecurePort = 443;
constexpr int kClientTimeoutMs = 60000;
constexpr std::size_t kMaxLine = 1024;
// What a response head may hold: a server that never ends its head cannot grow it without bound.
constexpr int kMaxHeadLines = 100;
constexpr std::int64_t kMaxHeadBytes = 64 * 1024;
constexpr std::int64_t kMaxChunkSize = std::int64_t{1} << 62;
constexpr std::int64_t kSeekPiece = 1024;

int DefaultPortFor(const std::string& protocol) {
  std::string lower = AsciiLowerCase(protocol);
  return lower == "https" || lower == "wss" ? kDefaultSecurePort : kDefaultPort;
}

int PortOf(const TwltURI& uri) {
  return uri.Port().empty() ? DefaultPortFor(uri.Protocol()) : StrToInt(uri.Port());
}

// A header line as the debug log shows it: credentials and cookies never appear in clear.
std::string LoggableHeader(const std::string& line) {
  std::size_t colon = line.find(':');
  if (colon == std::string::npos) return line;
  std::string name = AsciiLowerCase(TrimBlanks(std::string_view(line).substr(0, colon)));
  if (name == "authorization" || name == "proxy-authorization" || name == "cookie" ||
      name == "set-cookie") {
    return line.substr(0, colon + 1) + " " + kMasked;
  }
  return line;
}

// A stream that passes writes on to another and refuses to grow past a limit.
class TBoundedStream : public TStream {
 public:
  TBoundedStream(TStream& target, std::int64_t limit) : FTarget(target), FLimit(limit) {}
  std::int64_t Read(void* buffer, std::int64_t count) override {
    return FTarget.Read(buffer, count);
  }
  std::int64_t Write(const void* buffer, std::int64_t count) override {
    Check(count);
    FWritten += count;
    return FTarget.Write(buffer, count);
  }
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override {
    return FTarget.Seek(offset, origin);
  }
  void Check(std::int64_t more) const {
    if (FLimit > 0 && more > FLimit - FWritten) {
      throw EwltBadHTTPResponse(kResponseTooLarge, {FLimit});
    }
  }

 private:
  TStream& FTarget;
  std::int64_t FLimit;
  std::int64_t FWritten = 0;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Cookies

std::string TwltCookieManager::CookieList() const {
  std::string joined;
  for (const std::string& entry : FCookieList) {
    if (!joined.empty()) joined += "; ";
    joined += entry;
  }
  return joined;
}

void TwltCookieManager::AddCookies(const std::string& text) {
  std::string rest = text;
  while (!rest.empty()) {
    std::string piece = TrimControlAnsi(wlt::FetchToken(rest, ';'));
    if (!piece.empty() && piece.find('=') != std::string::npos) FCookieList.Add(piece);
  }
}

// ---------------------------------------------------------------------------------------------
// Streams

std::int64_t TwltHTTPWriterStream::Read(void*, std::int64_t) {
  throw Exception(kCannotReadWriter);
}

std::int64_t TwltHTTPWriterStream::Write(const void* buffer, std::int64_t count) {
  if (count <= 0) return 0;
  TwltTextConnection& sess = *http.Sess();
  const char* bytes = static_cast<const char*>(buffer);
  if (chunked) http.WriteChunkSize(count);
  for (std::int64_t left = count; left > 0;) {
    int piece = static_cast<int>(std::min<std::int64_t>(left, std::numeric_limits<int>::max()));
    sess.write_buffer(bytes, piece);
    bytes += piece;
    left -= piece;
  }
  if (chunked) sess.writeln({});
  FWritten += count;
  return count;
}

std::int64_t TwltHTTPWriterStream::Seek(std::int64_t, TSeekOrigin) {
  return FWritten;
}

TwltHTTPReaderStream::TwltHTTPReaderStream(TwltHTTPClient& http, bool chunked, std::int64_t avail)
    : TwltHTTPStreamBase(http, chunked), Avail(avail) {}

std::int64_t TwltHTTPReaderStream::Read(void* buffer, std::int64_t count) {
  if (Avail < 1 || count < 1) return 0;
  count = std::min({count, Avail, std::int64_t{std::numeric_limits<int>::max()}});
  http.Sess()->read_buffer(buffer, static_cast<int>(count));
  Avail -= count;
  if (chunked && Avail == 0) {
    http.StartHeadBudget();
    http.ReadHeadLine();
    Avail = http.ReadChunkSize();
    if (Avail == 0) http.ReadTrailer();
  }
  Fpos += count;
  return count;
}

std::int64_t TwltHTTPReaderStream::Write(const void*, std::int64_t) {
  throw Exception(kCannotWriteReader);
}

std::int64_t TwltHTTPReaderStream::Seek(std::int64_t offset, TSeekOrigin origin) {
  std::int64_t target;
  switch (origin) {
    case soBeginning:
      target = offset;
      break;
    case soCurrent:
      target = offset + Fpos;
      break;
    case soEnd:
      throw Exception(kSeekError);
    default:
      return Fpos;
  }
  if (target < Fpos) throw Exception(kSeekBackwards);
  char piece[kSeekPiece];
  while (Fpos < target) {
    std::int64_t want = std::min(kSeekPiece, target - Fpos);
    // A read stops at the end of each chunk; only a read of nothing is the end of the body.
    if (Read(piece, want) <= 0) throw Exception(kSeekEndOfStream);
  }
  return Fpos;
}

// ---------------------------------------------------------------------------------------------
// The client

TwltHTTPClient::TwltHTTPClient(TComponent* owner)
    : TwltTCPClientSession(owner),
      FRequest(std::make_unique<TwltHTTPRequestInfo>()),
      FResponse(std::make_unique<TwltHTTPResponseInfo>()) {
  SetPort(kDefaultPort);
  SetTimeout(kClientTimeoutMs);
}

TwltHTTPClient::~TwltHTTPClient() = default;

TwltCookieManager& TwltHTTPClient::Cookies() {
  if (!FCookies) FCookies = std::make_unique<TwltCookieManager>();
  return *FCookies;
}

void TwltHTTPClient::DebugLog(const std::string& fmt, const TArgs& args) const {
  if (FDebug) LogFmt(fmt, args);
}

void TwltHTTPClient::DebugLogText(const std::string& fmt, const TArgs& args,
                                  const std::string& text) const {
  if (FDebug) LogFmtText(fmt, args, text);
}

void TwltHTTPClient::AbortSession() {
  FAbortGeneration.fetch_add(1, std::memory_order_acq_rel);
  TwltTCPClientSession::AbortSession();
}

bool TwltHTTPClient::AbortedSinceCommandStart() const {
  return FAbortGeneration.load(std::memory_order_acquire) != FCommandGeneration;
}

void TwltHTTPClient::CheckNotAborted() const {
  // The socket forgets an abort that came while it had no handle (between attempts, before the
  // first connect); the command must not.
  if (AbortedSinceCommandStart()) throw EwltSocketError(kHTTPCommandAborted, kWSAECONNABORTED);
}

void TwltHTTPClient::DropConnection() {
  ResetSocket();
  Disconnect();
  SetHost({});
}

void TwltHTTPClient::SendWithoutDelay() {
  // Every request and its body end in an explicit flush, so holding back a short last segment
  // until the previous one is acknowledged only adds the peer's delayed acknowledgement to each
  // exchange (a 5 MB POST took three times as long). A transport without the option keeps its
  // default.
  int one = 1;
  try {
    Sess()->setsockopt(IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  } catch (const Exception&) {
  }
}

void TwltHTTPClient::SendRequestHead(const std::string& command, const TwltURI& uri) {
  FResponse->Clear();
  const int defaultPort = DefaultPortFor(uri.Protocol());
  const int port = PortOf(uri);

  // A kept-alive connection the server has closed reads as readable with nothing to peek.
  if (Connected() && !Host().empty()) {
    try {
      char probe;
      if (Sess()->Readable(0) && Sess()->Peek(&probe, 1) == 0) SetHost({});
    } catch (const EwltSocketError&) {
      SetHost({});
    }
  }

  FReusedConnection = false;
  if (uri.Host() != Host() || port != Port() || !Connected()) {
    SetHost(uri.Host());
    SetPort(port);
    DebugLog("%s Disconnect", {kLogName});
    Disconnect();
    CheckNotAborted();
    DebugLog("%s connect %s:%d", {kLogName, Host(), Port()});
    Connect();
    SendWithoutDelay();
    DebugLog("%s connected to %s:%d, local:%s:%d",
             {kLogName, Host(), Port(), Sess()->LocalIP(), Sess()->LocalPort()});
    FKeepAliveActive = FKeepAlive;
  } else {
    FReusedConnection = true;
    DebugLog("%s reusing current connection %s:%d, local:%s:%d",
             {kLogName, Host(), Port(), Sess()->LocalIP(), Sess()->LocalPort()});
  }

  FRequest->Command = command;
  if (command != kConnectCommand) {
    FRequest->Host = uri.Host();
    if (!uri.Port().empty() && StrToIntLenient(uri.Port()) != defaultPort) {
      FRequest->Host += ":" + uri.Port();
    }
    FRequest->Document = uri.Path();
  }
  FRequest->ProcessHeaders();
  if (FAllowCookies && FCookies) FRequest->AddHeader("Cookie", FCookies->CookieList(), {});

  TwltTextConnection& sess = *Sess();
  if (FClearTextPeerCheck) {
    // The host was judged by its name; the bytes go to the address the connection reached.
    const std::string peer = sess.PeerIP();
    if (!FRequest->ClearTextAllowance || !FRequest->ClearTextAllowance(peer)) {
      throw EwltException(kClearTextPeerOffLAN, {uri.Host(), peer});
    }
  }
  CheckNotAborted();
  std::string requestLine = command + " " + FRequest->Document + " HTTP/" + FProtocolVersion;
  DebugLog("%s sending first command", {kLogName});
  sess.writeln_text(requestLine);
  DebugLogText("%s request", {kLogName}, requestLine);
  DebugLog("%s request sent", {kLogName});
  for (const std::string& line : FRequest->RawHeaders()) {
    sess.writeln_text(line);
    DebugLogText("%s request hdr", {kLogName}, LoggableHeader(line));
  }
  sess.writeln({});
}

void TwltHTTPClient::StartHeadBudget() {
  FHeadLines = 0;
  FHeadBytes = 0;
}

std::string TwltHTTPClient::ReadHeadLine(bool* cut) {
  std::string line;
  TwltTextConnection& sess = *Sess();
  if (cut != nullptr) *cut = false;
  for (;;) {
    char byte;
    try {
      sess.read_buffer(&byte, 1);
    } catch (const EwltTextSocketEOF&) {
      if (cut != nullptr) *cut = true;
      break;
    }
    if (++FHeadBytes > kMaxHeadBytes) throw EwltBadHTTPResponse(kInvalidHttpHeader);
    if (byte == '\n') break;
    if (byte == '\r') continue;
    if (line.size() < kMaxLine) line.push_back(byte);
  }
  return DecodeText(line, teANSI);
}

int TwltHTTPClient::FailResponseHead(TFailure failure, const char* text) {
  FResponse->Clear();
  FFailure = failure;
  FResponse->ResponseNo = kHTTPFailedExchange;
  FResponse->ResponseText = text;
  return FResponse->ResponseNo;
}

int TwltHTTPClient::ReadResponseHead() {
  FResponse->Clear();
  FResponseStarted = false;
  FResponseIs11 = true;
  StartHeadBudget();
  TwltTextConnection& sess = *Sess();
  const TwltTextBuffer& buffered = sess.InBuffer();
  const bool waiting = buffered.BufPos < buffered.BufEnd;
  // Timeout 0 means no limit here as everywhere else in the session, never a bare poll.
  if (!waiting && !sess.Readable(Timeout() > 0 ? Timeout() : -1)) {
    return FailResponseHead(TFailure::Timeout, kTimeoutOnHTTPResponse);
  }
  if (sess.eof()) return FailResponseHead(TFailure::EndOfData, kNoHTTPResponseOrEOF);
  FResponseStarted = true;
  // The data ending anywhere before the empty line that closes the head leaves no response,
  // only its beginning.
  bool cut = false;
  std::string line = ReadHeadLine(&cut);
  if (line.empty() || cut) return FailResponseHead(TFailure::Other, kNoHTTPResponseOrEOF);
  DebugLogText("%s response", {kLogName}, line);
  std::string rest = line;
  std::string protocol = wlt::FetchToken(rest, ' ');
  wlt::FetchToken(protocol, '/');
  if (protocol != "1.1") {
    FKeepAliveActive = false;
    FResponseIs11 = false;
  }
  FResponse->ResponseNo = StrToIntLenient(wlt::FetchToken(rest, ' '));
  if (FResponse->ResponseNo < 100 || FResponse->ResponseNo > 599) {
    throw EwltBadHTTPResponse(kInvalidHTTPResponseCode, {FResponse->ResponseNo});
  }
  FResponse->ResponseText = rest;
  FResponse->ContentLength = 0;
  for (;;) {
    std::string header = ReadHeadLine(&cut);
    if (cut) return FailResponseHead(TFailure::Other, kNoHTTPResponseOrEOF);
    if (header.empty()) break;
    if (++FHeadLines > kMaxHeadLines) throw EwltBadHTTPResponse(kInvalidHttpHeader);
    DebugLogText("%s response hdr", {kLogName}, LoggableHeader(header));
    FResponse->RawHeaders().Add(header);
  }
  FResponse->ParseHeaders();
  if (FAllowCookies) ProcessCookies();
  return FResponse->ResponseNo;
}

std::int64_t TwltHTTPClient::ReadChunkSize() {
  std::string line = ReadHeadLine();
  std::int64_t size = 0;
  std::size_t digits = 0;
  for (; digits < line.size() && IsHexDigit(line[digits]); ++digits) {
    const int digit = HexDigitValue(line[digits]);
    if (size > (kMaxChunkSize - digit) / 16) throw EwltBadHTTPResponse(kInvalidChunkSize, {line});
    size = size * 16 + digit;
  }
  if (digits == 0) throw EwltBadHTTPResponse(kInvalidChunkSize, {line});
  return size;
}

void TwltHTTPClient::WriteChunkSize(std::int64_t count) {
  std::string hex;
  do {
    hex.insert(hex.begin(), HexDigit(static_cast<unsigned>(count & 0xF)));
    count >>= 4;
  } while (count > 0);
  Sess()->writeln(hex);
}

void TwltHTTPClient::ReadTrailer() {
  StartHeadBudget();
  for (;;) {
    if (ReadHeadLine().empty()) return;
    if (++FHeadLines > kMaxHeadLines) throw EwltBadHTTPResponse(kInvalidHttpHeader);
  }
}

void TwltHTTPClient::ReadChunkedBody(TStream& output) {
  TBoundedStream bounded(output, FMaxResponseSize);
  TwltTextConnection& sess = *Sess();
  StartHeadBudget();
  std::int64_t size = ReadChunkSize();
  while (size > 0) {
    bounded.Check(size);
    sess.read_stream(bounded, size);
    if (OnReceiveChunk) OnReceiveChunk(*this, output);
    StartHeadBudget();
    ReadHeadLine();
    size = ReadChunkSize();
  }
  ReadTrailer();
}

void TwltHTTPClient::ReadResponseBody(TStream& output) {
  TwltHTTPResponseInfo& response = *FResponse;
  const int status = response.ResponseNo;
  // These never carry a body, whatever their Content-Length or Transfer-Encoding announce.
  if (FRequest->Command == kHeadCommand || status / 100 == 1 || status == 204 || status == 304) {
    return;
  }
  if (response.TransferEncoding == kChunked) {
    ReadChunkedBody(output);
    return;
  }
  TBoundedStream bounded(output, FMaxResponseSize);
  if (!response.HasContentLength && !response.TransferEncoding.empty()) {
    Sess()->read_stream(bounded, 0);
  } else if (response.ContentLength > 0) {
    bounded.Check(response.ContentLength);
    Sess()->read_stream(bounded, response.ContentLength);
  } else if (!response.HasContentLength && FRequest->Command != kConnectCommand &&
             (response.CloseConnection || !FResponseIs11)) {
    // Neither length nor encoding, and the server closes after this reply: the body runs to the
    // end of the data (dropping it would lose what an HTTP/1.0 server sent).
    Sess()->read_stream(bounded, 0);
  }
}

int TwltHTTPClient::RunAttempt(const std::string& command, TStream& input, TStream& output) {
  FFailure = TFailure::None;
  FRequestWritten = false;
  FResponseStarted = false;
  try {
    const std::int64_t remaining = std::max<std::int64_t>(input.Size() - input.Position(), 0);
    FRequest->ContentLength = remaining;
    SendRequestHead(command, *FURI);
    TwltTextConnection& sess = *Sess();
    if (FRequest->TransferEncoding == kChunked) {
      if (remaining > 0) {
        WriteChunkSize(remaining);
        sess.write_stream(input, remaining);
        sess.writeln({});
      }
      sess.writeln("0");
      sess.writeln({});
    } else {
      sess.write_stream(input, remaining);
    }
    sess.flush();
    FRequestWritten = true;
    if (ReadResponseHead() != kHTTPFailedExchange) {
      ReadResponseBody(output);
      FConnectionAlive = true;
    }
  } catch (const EwltSocketError& e) {
    LogFmt("%s client socket error ignored. (%s)", {kLogName, e.Message()});
    FFailure = e.ErrNo() == kWSAECONNRESET ? TFailure::Reset : TFailure::Other;
    FResponse->ResponseNo = kHTTPFailedExchange;
    FResponse->ResponseText = kSocketErrorText + e.Message() + ")";
  } catch (...) {
    LogFmt("%s client socket unknown exception caught", {kLogName});
    DropConnection();
    throw;
  }
  return FResponse->ResponseNo;
}

namespace {

// Methods a client may repeat on its own: the server's state is the same after one request or
// two.
bool IdempotentMethod(const std::string& command) {
  static constexpr const char* kIdempotent[] = {"GET", "HEAD", "OPTIONS", "TRACE", "PUT", "DELETE"};
  for (const char* method : kIdempotent) {
    if (command == method) return true;
  }
  return false;
}

}  // namespace

bool TwltHTTPClient::EndedUnansweredAfterWriting() const {
  return FReusedConnection && FRequestWritten && !FResponseStarted &&
         (FFailure == TFailure::EndOfData || FFailure == TFailure::Reset);
}

bool TwltHTTPClient::RetryAllowed(const std::string& command) const {
  // Only a request that went out on a reused connection, got not one byte of answer, and whose
  // connection ended or was reset goes again. After a response time-out the server may well have
  // the request, and an abort means stop. A request that may not be repeated (a POST: a referral
  // must not arrive twice) goes again only when it never went out whole; once written, the server
  // may hold it even though the connection ended unanswered.
  if (!FKeepAliveActive || !FConnectionAlive || AbortedSinceCommandStart() || !FReusedConnection ||
      FResponseStarted || (FFailure != TFailure::EndOfData && FFailure != TFailure::Reset)) {
    return false;
  }
  return !FRequestWritten || IdempotentMethod(command);
}

bool TwltHTTPClient::RedirectAllowed(const TwltURI& target) const {
  const std::string from = AsciiLowerCase(FURI->Protocol());
  const std::string to = AsciiLowerCase(target.Protocol());
  if (!SameText(target.Host(), FURI->Host())) return false;
  int fromPort = 0;
  int toPort = 0;
  try {
    fromPort = PortOf(*FURI);
    toPort = PortOf(target);
  } catch (const Exception&) {
    return false;
  }
  if (from == to) return fromPort == toPort;
  // http -> https keeps the server: the same port, or each scheme's own default.
  if (from == "http" && to == "https") {
    return fromPort == toPort || (fromPort == kDefaultPort && toPort == kDefaultSecurePort);
  }
  return false;
}

bool IsLoopbackHost(const std::string& host) {
  if (SameText(host, "localhost")) return true;
  std::string bare = host;
  if (bare.size() >= 2 && bare.front() == '[' && bare.back() == ']') {
    bare = bare.substr(1, bare.size() - 2);
  }
  in_addr v4{};
  if (inet_pton(AF_INET, bare.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  in6_addr v6{};
  if (inet_pton(AF_INET6, bare.c_str(), &v6) == 1) return IN6_IS_ADDR_LOOPBACK(&v6);
  return false;
}

bool TwltHTTPClient::SecureScheme(const TwltURI&) const { return false; }

namespace {

// A password (Basic), a bearer token or an Authorization line of the caller's own.
bool CarriesCredentials(TwltHTTPRequestInfo& request) {
  if (request.BasicAuthentication() && !request.Password().empty()) return true;
  if (request.OAuthAuthentication() && !request.Authentication().Credentials().empty()) {
    return true;
  }
  const TStringList& custom = request.CustomHeaders().Lines();
  for (int i = 0; i < custom.Count(); ++i) {
    if (SameText(custom.Names(i), "Authorization")) return true;
  }
  return false;
}

}  // namespace

void TwltHTTPClient::CheckCredentialsTarget(const TwltURI& uri) {
  FClearTextPeerCheck = false;
  if (SecureScheme(uri) || IsLoopbackHost(uri.Host())) return;
  if (!CarriesCredentials(*FRequest)) return;
  if (!FRequest->ClearTextAllowance) throw EwltException(kCredentialsOverPlainHTTP);
  FClearTextPeerCheck = true;
}

int TwltHTTPClient::HTTPCommandEx(const std::string& command, const std::string& url,
                                  TStream& input, TStream& output) {
  DebugLogText("%s HTTPCommand", {kLogName}, url);
  std::lock_guard<std::recursive_mutex> lock(FCS);
  FCommandGeneration = FAbortGeneration.load(std::memory_order_acquire);
  FKeepAliveActive = FKeepAlive;
  FURI = std::make_unique<TwltURI>(url);
  if (!FKeepAliveActive) SetHost({});
  try {
    int attemptsLeft = FHandleRedirects ? FRedirectMaximum : 1;
    const std::int64_t outputSize = output.Size();
    const std::int64_t inputPosition = input.Position();
    bool retry;
    bool redirect;
    do {
      retry = false;
      redirect = false;
      if (output.Size() != outputSize) output.SetSize(outputSize);
      output.SetPosition(outputSize);
      input.SetPosition(inputPosition);
      if (command != kConnectCommand) CheckCredentialsTarget(*FURI);
      else FClearTextPeerCheck = false;
      int status = RunAttempt(command, input, output);
      if (status == kHTTPFailedExchange) {
        bool again = RetryAllowed(command);
        if (!again && !IdempotentMethod(command) && EndedUnansweredAfterWriting()) {
          FResponse->ResponseText = Format(kNoReplyMayHaveBeenReceived, {FURI->Host()});
          LogFmt("%s %s", {kLogName, FResponse->ResponseText});
        }
        DropConnection();
        if (again) {
          FConnectionAlive = false;
          retry = true;
        }
      } else if (status / 100 == 3 && FHandleRedirects) {
        TwltURI target = *FURI;
        target.ReParse(FResponse->Location);
        if (FResponse->Location.empty() || !RedirectAllowed(target)) {
          LogFmt(kHTTPRedirectNotFollowed, {FResponse->Location});
        } else {
          *FURI = target;
          --attemptsLeft;
          // A maximum of 0 or less follows nothing instead of counting down for ever.
          redirect = attemptsLeft > 0;
        }
      }
    } while (retry || redirect);
  } catch (...) {
    if (!FKeepAliveActive && command != kConnectCommand) {
      Disconnect();
      FConnectionAlive = false;
    }
    FURI.reset();
    throw;
  }
  if (!FKeepAliveActive && command != kConnectCommand) {
    Disconnect();
    FConnectionAlive = false;
  }
  FURI.reset();
  return ResponseCode();
}

int TwltHTTPClient::HTTPCommand(const std::string& command, const std::string& url, TStream& input,
                                TStream& output) {
  int status = HTTPCommandEx(command, url, input, output);
  if (status / 100 != 2 && FExceptOnError) {
    const std::string& text = FResponse->ResponseText;
    throw EwltHTTPProtocolException(status, text, Format(kProtocolErrorMessage, {status, text}));
  }
  return status;
}

std::string TwltHTTPClient::HTTPCommand(const std::string& command, const std::string& url,
                                        const std::string& content) {
  TStringStream input(EncodeText(content, teANSI));
  TStringStream output;
  HTTPCommand(command, url, input, output);
  return DecodeText(output.DataString(), teANSI);
}

std::string TwltHTTPClient::Get(const std::string& url) {
  return HTTPCommand("GET", url, std::string());
}

int TwltHTTPClient::Get(const std::string& url, TStream& output) {
  TMemoryStream empty;
  return HTTPCommand("GET", url, empty, output);
}

int TwltHTTPClient::Post(const std::string& url, TStream& input, TStream& output) {
  return HTTPCommand("POST", url, input, output);
}

std::string TwltHTTPClient::Post(const std::string& url, const std::string& text) {
  return HTTPCommand("POST", url, text);
}

std::unique_ptr<TwltHTTPWriterStream> TwltHTTPClient::HTTPCommand_Request(
    const std::string& command, const std::string& url) {
  FCommandGeneration = FAbortGeneration.load(std::memory_order_acquire);
  FClearTextPeerCheck = false;
  FRequest->TransferEncoding = kChunked;
  FRequest->ContentLength = 0;
  FURI = std::make_unique<TwltURI>(url);
  try {
    SendRequestHead(command, *FURI);
  } catch (...) {
    FURI.reset();
    throw;
  }
  FURI.reset();
  return std::make_unique<TwltHTTPWriterStream>(*this, FRequest->TransferEncoding == kChunked);
}

std::unique_ptr<TwltHTTPWriterStream> TwltHTTPClient::POST_Request(const std::string& url) {
  return HTTPCommand_Request("POST", url);
}

std::unique_ptr<TwltHTTPReaderStream> TwltHTTPClient::HTTPCommand_Reply(int& statusCode) {
  TwltTextConnection& sess = *Sess();
  sess.writeln("0");
  sess.writeln({});
  sess.flush();
  statusCode = ReadResponseHead();
  const bool chunked = FResponse->TransferEncoding == kChunked;
  std::int64_t avail = 0;
  if (chunked) {
    StartHeadBudget();
    avail = ReadChunkSize();
    if (avail == 0) ReadTrailer();
  } else {
    avail = FResponse->ContentLength;
  }
  return std::make_unique<TwltHTTPReaderStream>(*this, chunked, avail);
}

std::unique_ptr<TwltHTTPReaderStream> TwltHTTPClient::POST_Reply(int& statusCode) {
  return HTTPCommand_Reply(statusCode);
}

TwltTransport* TwltHTTPClient::HTTP_CONNECT(const std::string& proxyUrl, const std::string& host,
                                            int port) {
  FRequest->Host = host + ":" + std::to_string(port);
  FRequest->Document = FRequest->Host;
  TMemoryStream input;
  TMemoryStream output;
  int status = HTTPCommand(kConnectCommand, proxyUrl, input, output);
  if (status / 100 != 2) return nullptr;
  TwltTextConnection& sess = *Sess();
  TwltTransport* transport = &sess.Transport();
  if (transport->Owner() != nullptr) transport->Owner()->RemoveComponent(transport);
  sess.SetTransport(nullptr);
  // The tunnel belongs to the caller now; the next command connects anew.
  SetHost({});
  FConnectionAlive = false;
  return transport;
}

void TwltHTTPClient::ProcessCookies() {
  for (const std::string& line : FResponse->RawHeaders()) {
    std::size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    if (AsciiLowerCase(std::string_view(line).substr(0, colon)) == "set-cookie") {
      Cookies().AddCookies(line.substr(colon + 1));
    }
  }
}

}  // namespace halyard
