// The header model of the HTTP client: a request whose typed fields are written out as header
// lines and a response filled from the lines read off the wire, both keeping the raw lines in a
// list that refuses control characters. The server-side halves (reading a request's lines,
// writing a response's) are kept small.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/DateUtils.h"
#include "core/Encoding.h"
#include "core/StringList.h"
#include "wlt/wltAuthentication.h"

namespace halyard {

class TStream;

inline constexpr const char* kInvalidHttpHeader = "Invalid http header";
inline constexpr const char* kInvalidContentLength = "Invalid Content-Length (%s)";
inline constexpr const char* kAuthTypeNotSupported = "auth type not supported";
inline constexpr const char* kDefaultHttpUserAgent = "WLT/1.0";
inline constexpr const char* kDefaultHttpServerSoftware = "WLT HTTP Server";

// Header lines (name ":" value) whose every way in checks the line first: a byte from 0 to 31
// (tab, CR and LF included) raises EInvalidHttpHeader "Invalid http header" and stores nothing,
// so no line can smuggle a further header or end the head early. Names compare without regard to
// ASCII case. The list is held privately so that no unchecked way of storing is reachable.
class TwltHttpHeaderStringList : private TStringList {
 public:
  TwltHttpHeaderStringList();

  int Add(std::string_view line);
  int AddObject(std::string_view line, void* object);
  void Put(int index, std::string_view line);
  void Insert(int index, std::string_view line);
  // Adds name ":" value for every entry of `other` through Add.
  void AddStrings(const TwltHttpHeaderStringList& other);
  // Replaces the entry's line by name ":" value or adds it; an empty value deletes the entry.
  void SetValue(std::string_view name, std::string_view value);

  using TStringList::begin;
  using TStringList::Clear;
  using TStringList::Count;
  using TStringList::Delete;
  using TStringList::end;
  using TStringList::Get;
  using TStringList::IndexOf;
  using TStringList::IndexOfName;
  using TStringList::Names;
  using TStringList::Objects;
  using TStringList::Text;
  using TStringList::ValueFromIndex;
  using TStringList::Values;
  using TStringList::operator[];

  // The lines as a plain list, for reading.
  const TStringList& Lines() const { return *this; }

  static void CheckLine(std::string_view line);
};

enum class TwltAuthType { authNone, authBasic, authOauth };

// The base of both header objects: the raw lines and the lines no typed field took.
class TwltHTTPHeaders {
 public:
  TwltHTTPHeaders() = default;
  TwltHTTPHeaders(const TwltHTTPHeaders&) = delete;
  TwltHTTPHeaders& operator=(const TwltHTTPHeaders&) = delete;
  virtual ~TwltHTTPHeaders();

  // Takes one raw line into a typed field; false when no typed field takes it.
  virtual bool ParseKnownHeader(const std::string& line) = 0;
  virtual void Clear();

  // The header lines as they go on or come off the wire (name ": " value).
  TwltHttpHeaderStringList& RawHeaders() { return FRawHeaders; }
  const TwltHttpHeaderStringList& RawHeaders() const { return FRawHeaders; }
  // Request: extra headers to send. Response: the headers no typed field took (name ":" value).
  TwltHttpHeaderStringList& CustomHeaders() { return FCustomHeaders; }
  const TwltHttpHeaderStringList& CustomHeaders() const { return FCustomHeaders; }

  // The value, or `defaultValue` when it is empty; nothing when both are. A line of the same
  // name (any case) is replaced, except for "Set-Cookie", whose lines accumulate.
  void AddHeader(std::string_view name, std::string_view value, std::string_view defaultValue);
  void SetHeader(std::string_view name, std::string_view value) { AddHeader(name, value, {}); }
  // The value of the first raw line of that name (any case) without its leading blanks and
  // control characters; empty when there is none.
  std::string GetHeader(std::string_view name) const;
  // False without a ":"; else the name before the first ":" (as it is) and the value after it
  // without its leading spaces and tabs.
  static bool SplitHeader(std::string_view line, std::string& name, std::string& value);
  // Every raw line in order through ParseKnownHeader; the others into CustomHeaders, where a
  // later line of a name replaces an earlier one and an empty value removes it.
  void ParseHeaders();

 protected:
  // Writes every custom header into RawHeaders through AddHeader, in list order.
  void AddCustomHeaders();

 private:
  TwltHttpHeaderStringList FRawHeaders;
  TwltHttpHeaderStringList FCustomHeaders;
};

// The request of the HTTP client. Plain header values are fields; what has behaviour has
// accessors.
// Whether credentials may go in clear to the connected peer at `peerAddress` (its numeric text).
using TwltClearTextAllowance = std::function<bool(const std::string& peerAddress)>;

class TwltHTTPRequestInfo : public TwltHTTPHeaders {
 public:
  TwltHTTPRequestInfo();
  ~TwltHTTPRequestInfo() override;

  std::string Accept;
  std::string AcceptCharset;
  std::string AcceptEncoding;
  std::string Command;
  std::string Connection;
  std::string ContentEncoding;
  std::int64_t ContentLength = 0;
  std::string ContentType;
  // The request target: a path, or host:port for CONNECT.
  std::string Document;
  std::string FormParams;
  std::string Host;
  std::string HTTPVersion;
  TDateTime IfModified = 0;
  // Set when a parsed Connection value is "keep-alive".
  bool KeepAlive = false;
  std::string QueryParams;
  std::string RawHTTPCommand;
  std::string RemoteIP;
  // "chunked" (exactly) selects a chunked body.
  std::string TransferEncoding;
  std::string Upgrade;
  std::string UserAgent = kDefaultHttpUserAgent;
  // Lets this request carry credentials over plain HTTP to a peer whose address it accepts;
  // null (the default, and after Clear) never.
  TwltClearTextAllowance ClearTextAllowance;

  // Empties the header lists and the per-request values; Host, ContentLength, TransferEncoding,
  // Upgrade and the server-side dates and buffers keep theirs. UserAgent goes back to "WLT/1.0",
  // the authentication to none and the clear-text allowance to null.
  void Clear() override;
  // Writes the typed fields into RawHeaders: Host, Accept, Accept-Charset, Accept-Encoding,
  // Content-Type, Content-Encoding, Transfer-Encoding, Content-Length (unless chunked, "0"
  // included), User-Agent, Authorization, Upgrade, Connection, then the custom headers. Empty
  // values write no line.
  void ProcessHeaders();
  bool ParseKnownHeader(const std::string& line) override;

  // The authentication object of the current AuthType, made on first use; raises
  // ENotSupportedException "auth type not supported" for a type outside the enumeration.
  TwltAuthentication& Authentication();
  TwltAuthType AuthType() const { return FAuthType; }
  // A different type drops the authentication object (and with it the credentials).
  void SetAuthType(TwltAuthType type);
  bool BasicAuthentication() const { return FAuthType == TwltAuthType::authBasic; }
  void SetBasicAuthentication(bool value);
  bool OAuthAuthentication() const { return FAuthType == TwltAuthType::authOauth; }
  void SetOAuthAuthentication(bool value);
  std::string Username() { return Authentication().Username(); }
  void SetUsername(std::string_view value) { Authentication().SetUsername(value); }
  std::string Password() { return Authentication().Password(); }
  void SetPassword(std::string_view value) { Authentication().SetPassword(value); }
  std::string AuthUsername() { return Username(); }
  void SetAuthUsername(std::string_view value) { SetUsername(value); }
  std::string AuthPassword() { return Password(); }
  void SetAuthPassword(std::string_view value) { SetPassword(value); }

  TStringList& Params() { return FParams; }
  // The text of the parameter bytes in their encoding; writing stores the UTF-8 bytes.
  std::string UnparsedParams() const;
  void SetUnparsedParams(std::string_view text);
  const std::vector<std::uint8_t>& UnparsedParamsBuffer() const { return FUnparsedParamsBuffer; }
  void SetUnparsedParamsBuffer(std::vector<std::uint8_t> bytes);
  TTextEncoding UnparsedParamsBufferEncoding() const { return FUnparsedParamsEncoding; }

  TStream* PostStream() const { return FPostStream.get(); }
  void SetPostStream(std::unique_ptr<TStream> stream);

 private:
  std::unique_ptr<TwltAuthentication> FAuthentication;
  TwltAuthType FAuthType = TwltAuthType::authNone;
  TStringList FParams;
  std::vector<std::uint8_t> FUnparsedParamsBuffer;
  TTextEncoding FUnparsedParamsEncoding = teUTF8;
  std::unique_ptr<TStream> FPostStream;
};

// The response of the HTTP client.
class TwltHTTPResponseInfo : public TwltHTTPHeaders {
 public:
  TwltHTTPResponseInfo();
  ~TwltHTTPResponseInfo() override;

  std::string AuthRealm;
  // Set when a parsed Connection value is "close".
  bool CloseConnection = false;
  std::string Connection;
  std::string ContentEncoding;
  std::int64_t ContentLength = 0;
  bool HasContentLength = false;
  std::string ContentText;
  std::string ContentType;
  TDateTime Date = 0;
  TDateTime Expires = 0;
  // Written as Last-Modified when not 0.
  TDateTime LastModified = 0;
  std::string Location;
  std::int32_t ResponseNo = 0;
  std::string ResponseText;
  std::string TransferEncoding;
  std::string Upgrade;
  std::function<void(TwltHTTPResponseInfo& sender)> OnDeQueue;

  // Empties the header lists and the per-response values; CloseConnection, Upgrade, the dates,
  // Queued and ServerSoftware keep theirs. The content stream is freed when owned.
  void Clear() override;
  // A Content-Length that is not decimal digits fitting 63 bits (or a list of equal ones), or
  // that differs from an earlier one, raises EwltBadHTTPResponse "Invalid Content-Length (%s)".
  bool ParseKnownHeader(const std::string& line) override;
  // Server side: writes Upgrade, Connection, Content-Type, Content-Encoding, Transfer-Encoding,
  // Content-Length (unless chunked), Server, Last-Modified and the custom headers.
  void ProcessHeaders();

  TStream* ContentStream() const { return FContentStream; }
  // Owned (and freed by Clear and the destructor) while FreeContentStream is true.
  void SetContentStream(TStream* stream);
  bool FreeContentStream() const { return FFreeContentStream; }
  void SetFreeContentStream(bool value) { FFreeContentStream = value; }
  bool Queued() const { return FQueued; }
  // Writing false fires OnDeQueue.
  void SetQueued(bool value);
  // "WLT HTTP Server" while nothing else was written.
  std::string ServerSoftware() const;
  void SetServerSoftware(std::string value) { FServerSoftware = std::move(value); }
  TStream* PostStream() const { return FPostStream.get(); }
  void SetPostStream(std::unique_ptr<TStream> stream);

 private:
  void ReleaseContentStream();

  TStream* FContentStream = nullptr;
  bool FFreeContentStream = true;
  bool FQueued = false;
  std::string FServerSoftware;
  std::unique_ptr<TStream> FPostStream;
};

}  // namespace halyard
