/*
 * Builds the exception's text from its kind: SSMessageText picks the pattern and EQDException
 * takes it with the arguments.
 */
#include "parsers/SSException.h"

namespace halyard {

const char* SSMessageText(TSSErrorKind kind) {
  switch (kind) {
#define SS_MESSAGE(kind, text) \
  case TSSErrorKind::kind:     \
    return text;
#include "parsers/SSMessages.def"
#undef SS_MESSAGE
  }
  return "";
}

SSException::SSException(TSSErrorKind kind, const TArgs& args)
    : EQDException(SSMessageText(kind), args), FKind(kind) {}

}  // namespace halyard
