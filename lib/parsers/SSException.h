// The run time's failure: one exception class with a numeric kind per cause.
#pragma once

#include <string>

#include "core/VarRec.h"
#include "core/ebException.h"

namespace halyard {

enum class TSSErrorKind {
#define SS_MESSAGE(kind, text) kind,
#include "parsers/SSMessages.def"
#undef SS_MESSAGE
};

// The message pattern of a kind, e.g. "SSLex0103e: Lexeme too long, %d".
const char* SSMessageText(TSSErrorKind kind);

class SSException : public EQDException {
 public:
  SSException(TSSErrorKind kind, const TArgs& args = {});
  TSSErrorKind Kind() const { return FKind; }
  std::unique_ptr<Exception> Clone() const override { return std::make_unique<SSException>(*this); }
  [[noreturn]] void Raise() const override { throw *this; }

 private:
  TSSErrorKind FKind;
};

}  // namespace halyard
