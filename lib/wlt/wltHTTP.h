// The HTTP/1.1 client of the transport library: a TCP client session that writes a request and
// its body (whole or as one chunk), reads the response head and body (Content-Length, chunked or
// to the end of the data), keeps the connection alive between commands, follows redirects on the
// same server, retries once when a reused connection turns out dead before a request that may not
// be repeated was written (an idempotent one also after), keeps simple cookies and
// opens CONNECT tunnels. Also a streaming form: a writer stream for a chunked request body and a
// reader stream over the response body.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "core/Streams.h"
#include "core/StringList.h"
#include "wlt/wltClient.h"
#include "wlt/wltHTTPHeaderInfo.h"
#include "wlt/wltURI.h"

namespace halyard {

class TwltHTTPClient;

inline constexpr int kHTTPFailedExchange = 999;
inline constexpr const char* kTimeoutOnHTTPResponse = "Timeout on HTTP Response";
inline constexpr const char* kCredentialsOverPlainHTTP = "Credentials are not sent over plain HTTP";

// The host is a loopback one: 127.0.0.0/8, ::1 (with or without brackets) or "localhost" (any
// case).
bool IsLoopbackHost(const std::string& host);
inline constexpr const char* kNoHTTPResponseOrEOF = "No HTTP Response or EOF";
inline constexpr const char* kInvalidHTTPResponseCode = "Invalid HTTP Response Code (%d)";
// How the texts of an answer that is no HTTP success begin (the protocol error's message and
// kInvalidHTTPResponseCode), for callers that tell such an answer from no answer at all.
inline constexpr const char* kHTTPResponseCodeMessageStart = "WLT HTTP Client Response code #";
inline constexpr const char* kInvalidHTTPResponseCodeStart = "Invalid HTTP Response Code";
inline constexpr const char* kInvalidChunkSize = "Invalid chunk size (%s)";
inline constexpr const char* kResponseTooLarge = "Response too large (more than %d bytes)";
inline constexpr const char* kHTTPCommandAborted = "HTTP command aborted";
inline constexpr const char* kClearTextPeerOffLAN =
    "Credentials are not sent over plain HTTP to %s: its address %s is not on the local network";
inline constexpr const char* kHTTPRedirectNotFollowed = "HTTP redirect not followed: %s";
// A request that may not be repeated went out whole on a kept connection that then ended unanswered.
inline constexpr const char* kNoReplyMayHaveBeenReceived =
    "No reply from %s; the message may have been received";

// Fired after each chunk of a chunked response has been appended to the output stream.
using TwltHTTPChunkEvent = std::function<void(TwltHTTPClient& sender, TStream& output)>;

// The cookies a client has been given: name "=" value entries, unsorted, duplicates kept.
class TwltCookieManager {
 public:
  TStringList& Cookies() { return FCookieList; }
  // The entries joined by "; ", as the Cookie header value.
  std::string CookieList() const;
  // Cuts the text at each run of ";" and keeps every trimmed piece that holds a "=".
  void AddCookies(const std::string& text);

 private:
  TStringList FCookieList;
};

class TwltHTTPStreamBase : public TStream {
 public:
  TwltHTTPStreamBase(TwltHTTPClient& http, bool chunked) : http(http), chunked(chunked) {}

 protected:
  TwltHTTPClient& http;
  bool chunked;
};

// The body of a streaming request: each Write is one chunk (or the bytes alone when the request
// was not chunked). It cannot be read.
class TwltHTTPWriterStream : public TwltHTTPStreamBase {
 public:
  using TwltHTTPStreamBase::TwltHTTPStreamBase;
  std::int64_t Read(void* buffer, std::int64_t count) override;
  std::int64_t Write(const void* buffer, std::int64_t count) override;
  // The number of bytes written; the stream cannot move.
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;

 private:
  std::int64_t FWritten = 0;
};

// The body of a streaming response, read as it arrives. It moves forward only: seeking ahead
// reads and drops, seeking back or from the end raises, so position queries work and sizes do
// not. It cannot be written.
class TwltHTTPReaderStream : public TwltHTTPStreamBase {
 public:
  TwltHTTPReaderStream(TwltHTTPClient& http, bool chunked, std::int64_t avail);
  std::int64_t Read(void* buffer, std::int64_t count) override;
  std::int64_t Write(const void* buffer, std::int64_t count) override;
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;

 private:
  std::int64_t Avail;
  std::int64_t Fpos = 0;
};

class TwltHTTPClient : public TwltTCPClientSession {
 public:
  explicit TwltHTTPClient(TComponent* owner = nullptr);
  ~TwltHTTPClient() override;

  // The full exchange: status code, or 999 for an exchange that produced no usable response.
  // Holds the client's lock throughout.
  int HTTPCommandEx(const std::string& command, const std::string& url, TStream& input,
                    TStream& output);
  // HTTPCommandEx; with ExceptOnError a status outside 2xx raises EwltHTTPProtocolException.
  int HTTPCommand(const std::string& command, const std::string& url, TStream& input,
                  TStream& output);
  // The content goes in the system code page; the reply comes back from it.
  std::string HTTPCommand(const std::string& command, const std::string& url,
                          const std::string& content);
  std::string Get(const std::string& url);
  int Get(const std::string& url, TStream& output);
  int Post(const std::string& url, TStream& input, TStream& output);
  std::string Post(const std::string& url, const std::string& text);

  // Sends a chunked request head and hands back the stream the caller writes the body into.
  // Takes no lock, does not retry and follows no redirect.
  std::unique_ptr<TwltHTTPWriterStream> HTTPCommand_Request(const std::string& command,
                                                            const std::string& url);
  std::unique_ptr<TwltHTTPWriterStream> POST_Request(const std::string& url);
  // Ends the chunked body, reads the response head and hands back a stream over the body.
  std::unique_ptr<TwltHTTPReaderStream> HTTPCommand_Reply(int& statusCode);
  std::unique_ptr<TwltHTTPReaderStream> POST_Reply(int& statusCode);
  // Opens a tunnel through the proxy to host:port. On 2xx the connected transport is released
  // to the caller, who owns it from then on; otherwise null.
  TwltTransport* HTTP_CONNECT(const std::string& proxyUrl, const std::string& host, int port);
  // Stores the Set-Cookie values of the last response.
  void ProcessCookies();
  // Aborts the command in progress from any thread: shuts the socket down under a blocked call,
  // and the command neither connects nor sends again (no retry, no redirect). An abort before a
  // command starts does not reach that command.
  void AbortSession() override;
  // The request to `uri` runs over TLS (this client: never).
  virtual bool SecureScheme(const TwltURI& uri) const;
  // Raises EwltException "Credentials are not sent over plain HTTP" when the request carries a
  // password, a bearer token or an Authorization line and would go to `uri` without TLS to a
  // host other than a loopback one, unless the request carries a clear-text allowance; checked
  // before every attempt, redirects included. With the allowance, the connected peer's address
  // must satisfy it before the first byte goes out.
  void CheckCredentialsTarget(const TwltURI& uri);

  bool AllowCookies() const { return FAllowCookies; }
  void SetAllowCookies(bool value) { FAllowCookies = value; }
  // Made on first use.
  TwltCookieManager& Cookies();
  bool Debug() const { return FDebug; }
  void SetDebug(bool value) { FDebug = value; }
  bool ExceptOnError() const { return FExceptOnError; }
  void SetExceptOnError(bool value) { FExceptOnError = value; }
  bool HandleRedirects() const { return FHandleRedirects; }
  void SetHandleRedirects(bool value) { FHandleRedirects = value; }
  bool KeepAlive() const { return FKeepAlive; }
  void SetKeepAlive(bool value) { FKeepAlive = value; }
  const std::string& ProtocolVersion() const { return FProtocolVersion; }
  void SetProtocolVersion(std::string value) { FProtocolVersion = std::move(value); }
  int RedirectMaximum() const { return FRedirectMaximum; }
  void SetRedirectMaximum(int value) { FRedirectMaximum = value; }
  // The most body bytes a response may carry (0: no limit); more raises EwltBadHTTPResponse
  // "Response too large (more than %d bytes)" and drops the connection.
  std::int64_t MaxResponseSize() const { return FMaxResponseSize; }
  void SetMaxResponseSize(std::int64_t bytes) { FMaxResponseSize = bytes; }
  TwltHTTPRequestInfo& Request() { return *FRequest; }
  TwltHTTPResponseInfo& Response() { return *FResponse; }
  int ResponseCode() const { return FResponse->ResponseNo; }
  // The URL of the command in progress; null between commands.
  const TwltURI* URI() const { return FURI.get(); }
  bool ConnectionAlive() const { return FConnectionAlive; }
  bool KeepAliveActive() const { return FKeepAliveActive; }
  TwltHTTPChunkEvent OnReceiveChunk;

 protected:
  void SendRequestHead(const std::string& command, const TwltURI& uri);
  // The status; 999 with its text when nothing came within Timeout or the data ended.
  int ReadResponseHead();
  std::int64_t ReadChunkSize();
  void WriteChunkSize(std::int64_t count);

 private:
  friend class TwltHTTPReaderStream;
  friend class TwltHTTPWriterStream;

  // Why the last attempt reported 999, for the retry rule.
  enum class TFailure { None, Timeout, EndOfData, Reset, Other };

  int RunAttempt(const std::string& command, TStream& input, TStream& output);
  void ReadResponseBody(TStream& output);
  void ReadChunkedBody(TStream& output);
  void ReadTrailer();
  // One head line: CR dropped, bytes beyond 1024 dropped, the end of the data ending it (then
  // `cut`, when given, is set). Every byte counts against the head's budget.
  std::string ReadHeadLine(bool* cut = nullptr);
  int FailResponseHead(TFailure failure, const char* text);
  // Raises EwltSocketError 10053 when AbortSession came after the command started.
  void CheckNotAborted() const;
  bool AbortedSinceCommandStart() const;
  void StartHeadBudget();
  bool RetryAllowed(const std::string& command) const;
  // The kept connection ended with no byte of answer after the whole request went out.
  bool EndedUnansweredAfterWriting() const;
  bool RedirectAllowed(const TwltURI& target) const;
  void DropConnection();
  void SendWithoutDelay();
  void DebugLog(const std::string& fmt, const TArgs& args) const;
  void DebugLogText(const std::string& fmt, const TArgs& args, const std::string& text) const;

  std::recursive_mutex FCS;
  bool FConnectionAlive = false;
  // Counts AbortSession calls; a command remembers the count it started with.
  std::atomic<std::uint64_t> FAbortGeneration{0};
  std::uint64_t FCommandGeneration = 0;
  bool FAllowCookies = false;
  std::unique_ptr<TwltCookieManager> FCookies;
  bool FDebug = false;
  bool FExceptOnError = true;
  bool FHandleRedirects = true;
  bool FKeepAlive = false;
  int FRedirectMaximum = 5;
  std::string FProtocolVersion = "1.1";
  std::int64_t FMaxResponseSize = 0;
  std::unique_ptr<TwltHTTPRequestInfo> FRequest;
  std::unique_ptr<TwltHTTPResponseInfo> FResponse;
  std::unique_ptr<TwltURI> FURI;
  bool FKeepAliveActive = false;

  // The state of the attempt in progress.
  bool FReusedConnection = false;
  // The request and its body were handed whole to the connection (the last flush returned).
  bool FRequestWritten = false;
  bool FResponseStarted = false;
  bool FResponseIs11 = true;
  // The request goes in clear under its allowance: the peer's address is checked after connecting.
  bool FClearTextPeerCheck = false;
  TFailure FFailure = TFailure::None;
  int FHeadLines = 0;
  std::int64_t FHeadBytes = 0;
};

}  // namespace halyard
