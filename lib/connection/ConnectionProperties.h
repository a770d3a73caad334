// The HTTP header values of one exchange, passed between the program's HTTP transports and their
// callers: request values the caller fills, response values the transport fills.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "core/DateUtils.h"
#include "core/StringList.h"
#include "core/ebInterface.h"

namespace halyard {

// An HTTP status code.
using TStatusCode = std::int32_t;
// Whether credentials may go over plain HTTP to the connected peer at that address (the
// transport's clear-text allowance).
using TClearTextAllowance = std::function<bool(const std::string& peerAddress)>;

class IConnectionProperties : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{AED733A3-E850-4176-B922-50E0C4F6D865}";
  virtual std::string Accept() = 0;
  virtual std::string AcceptCharset() = 0;
  virtual std::string AcceptEncoding() = 0;
  virtual bool BasicAuthentication() = 0;
  virtual std::string Connection() = 0;
  virtual std::string ContentEncoding() = 0;
  virtual std::int64_t ContentLength() = 0;
  virtual std::string ContentType() = 0;
  // ContentType up to its first ";" (all of it when there is none).
  virtual std::string ContentTypeMediaType() = 0;
  virtual TDateTime Date() = 0;
  virtual TStatusCode ErrorCode() = 0;
  virtual std::string ETag() = 0;
  virtual TDateTime Expires() = 0;
  virtual TDateTime LastModified() = 0;
  virtual std::string Location() = 0;
  virtual std::string Password() = 0;
  // The raw header lines joined by CR LF, with a final CR LF.
  virtual std::string RawHeaders() = 0;
  // The raw header lines, "name:value" each.
  virtual TStringList& RawHeadersList() = 0;
  virtual std::string Username() = 0;

  virtual void SetAccept(const std::string& value) = 0;
  virtual void SetAcceptCharset(const std::string& value) = 0;
  virtual void SetAcceptEncoding(const std::string& value) = 0;
  virtual void SetBasicAuthentication(bool value) = 0;
  virtual void SetConnection(const std::string& value) = 0;
  virtual void SetContentEncoding(const std::string& value) = 0;
  virtual void SetContentLength(std::int64_t value) = 0;
  virtual void SetContentType(const std::string& value) = 0;
  virtual void SetDate(TDateTime value) = 0;
  virtual void SetErrorCode(TStatusCode value) = 0;
  virtual void SetETag(const std::string& value) = 0;
  virtual void SetExpires(TDateTime value) = 0;
  virtual void SetLastModified(TDateTime value) = 0;
  virtual void SetLocation(const std::string& value) = 0;
  virtual void SetPassword(const std::string& value) = 0;
  // Replaces the raw header lines by the lines of `value`.
  virtual void SetRawHeaders(const std::string& value) = 0;
  // Replaces the raw header lines by a copy of `value`'s lines.
  virtual void SetRawHeadersList(const TStringList& value) = 0;
  virtual void SetUsername(const std::string& value) = 0;
  // Null unless an exchange set it for its own request; never written by WriteValuesToList.
  virtual TClearTextAllowance ClearTextAllowance() = 0;
  virtual void SetClearTextAllowance(TClearTextAllowance value) = 0;

  // Sets the request values in `list` as named values (the list's own separator and its rule
  // for replacing a name apply), each only when it is not empty: "Accept-Types", "Accept-Charset",
  // "Accept-Encoding", "Content-Encoding", "Content-Type", "Dummy-Header" (the raw header lines
  // after a first line "nothing") and, with BasicAuthentication, "Authorization".
  virtual void WriteValuesToList(TStringList& list) = 0;
};

class TConnectionProperties : public TebInterfacedObject, public virtual IConnectionProperties {
 public:
  TConnectionProperties();
  ~TConnectionProperties() override;

  std::string Accept() override { return FAccept; }
  std::string AcceptCharset() override { return FAcceptCharset; }
  std::string AcceptEncoding() override { return FAcceptEncoding; }
  bool BasicAuthentication() override { return FBasicAuthentication; }
  std::string Connection() override { return FConnection; }
  std::string ContentEncoding() override { return FContentEncoding; }
  std::int64_t ContentLength() override { return FContentLength; }
  std::string ContentType() override { return FContentType; }
  std::string ContentTypeMediaType() override;
  TDateTime Date() override { return FDate; }
  TStatusCode ErrorCode() override { return FErrorCode; }
  std::string ETag() override { return FETag; }
  TDateTime Expires() override { return FExpires; }
  TDateTime LastModified() override { return FLastModified; }
  std::string Location() override { return FLocation; }
  std::string Password() override { return FPassword; }
  std::string RawHeaders() override { return FRawHeadersList.Text(); }
  TStringList& RawHeadersList() override { return FRawHeadersList; }
  std::string Username() override { return FUsername; }

  void SetAccept(const std::string& value) override { FAccept = value; }
  void SetAcceptCharset(const std::string& value) override { FAcceptCharset = value; }
  void SetAcceptEncoding(const std::string& value) override { FAcceptEncoding = value; }
  void SetBasicAuthentication(bool value) override { FBasicAuthentication = value; }
  void SetConnection(const std::string& value) override { FConnection = value; }
  void SetContentEncoding(const std::string& value) override { FContentEncoding = value; }
  void SetContentLength(std::int64_t value) override { FContentLength = value; }
  void SetContentType(const std::string& value) override { FContentType = value; }
  void SetDate(TDateTime value) override { FDate = value; }
  void SetErrorCode(TStatusCode value) override { FErrorCode = value; }
  void SetETag(const std::string& value) override { FETag = value; }
  void SetExpires(TDateTime value) override { FExpires = value; }
  void SetLastModified(TDateTime value) override { FLastModified = value; }
  void SetLocation(const std::string& value) override { FLocation = value; }
  void SetPassword(const std::string& value) override { FPassword = value; }
  void SetRawHeaders(const std::string& value) override { FRawHeadersList.SetText(value); }
  void SetRawHeadersList(const TStringList& value) override;
  void SetUsername(const std::string& value) override { FUsername = value; }
  TClearTextAllowance ClearTextAllowance() override { return FClearTextAllowance; }
  void SetClearTextAllowance(TClearTextAllowance value) override {
    FClearTextAllowance = std::move(value);
  }

  void WriteValuesToList(TStringList& list) override;

 private:
  std::string FAccept;
  TStatusCode FErrorCode = 0;
  std::string FAcceptEncoding;
  std::string FAcceptCharset;
  bool FBasicAuthentication = false;
  std::string FConnection;
  std::string FContentEncoding;
  std::string FContentType;
  // 64-bit, so a body over 2 GiB keeps its length.
  std::int64_t FContentLength = 0;
  std::string FPassword;
  std::string FLocation;
  std::string FUsername;
  TDateTime FDate = 0;
  std::string FETag;
  TDateTime FExpires = 0;
  TDateTime FLastModified = 0;
  TStringList FRawHeadersList;
  TClearTextAllowance FClearTextAllowance;
};

}  // namespace halyard
