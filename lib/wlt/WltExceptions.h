// The exception classes of lib/wlt (rows of wlt/WltExceptions.def).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "core/Exception.h"
#include "ebobj/EbobjExceptions.h"

namespace halyard {

// "Socket error in <context>: <code>". ErrNo is the Winsock number that callers compare and
// texts show; SysErrno keeps the operating system's errno behind it (0 when there was none) for
// the log.
class EwltSocketError : public EwltException {
 public:
  EwltSocketError(std::string_view context, int errNo, int sysErrno = 0);
  EwltSocketError(std::string_view contextFmt, const TArgs& contextArgs, int errNo,
                  int sysErrno = 0);
  int ErrNo() const { return FErrNo; }
  int SysErrno() const { return FSysErrno; }
  std::unique_ptr<Exception> Clone() const override {
    return std::make_unique<EwltSocketError>(*this);
  }
  [[noreturn]] void Raise() const override { throw *this; }

 private:
  int FErrNo;
  int FSysErrno;
};

// A protocol reply that reports an error: the message is the reply text.
class EwltProtocolReplyError : public EwltException {
 public:
  EwltProtocolReplyError(int code, std::string reply)
      : EwltException(std::move(reply)), FReplyErrorCode(code) {}
  int ReplyErrorCode() const { return FReplyErrorCode; }
  std::unique_ptr<Exception> Clone() const override {
    return std::make_unique<EwltProtocolReplyError>(*this);
  }
  [[noreturn]] void Raise() const override { throw *this; }

 private:
  int FReplyErrorCode;
};

// An HTTP status outside 2xx: the message is the response text, ReplyErrorCode the status and
// ErrorMessage "WLT HTTP Client Response code #<status>, <text>".
class EwltHTTPProtocolException : public EwltProtocolReplyError {
 public:
  EwltHTTPProtocolException(int code, std::string reply, std::string errorMessage)
      : EwltProtocolReplyError(code, std::move(reply)), FErrorMessage(std::move(errorMessage)) {}
  const std::string& ErrorMessage() const { return FErrorMessage; }
  std::unique_ptr<Exception> Clone() const override {
    return std::make_unique<EwltHTTPProtocolException>(*this);
  }
  [[noreturn]] void Raise() const override { throw *this; }

 private:
  std::string FErrorMessage;
};

#define HALYARD_EXCEPTION_TABLE "wlt/WltExceptions.def"
#include "core/ExceptionTableDeclarations.inc"

}  // namespace halyard
