// Fuzzed text through the ADL lexer: every token comes with a start condition of the table, a
// value that fits its kind and a column on its line; an integer or date that does not convert
// raises EConvertError, and a NUL byte (which the readers cut off before lexing) the lexer's
// invalid-token error. Nothing else may escape.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "archetype/adl/ADLLexer.h"
#include "core/Exception.h"
#include "parsers/SSException.h"

using namespace halyard;
using namespace halyard::adl;

namespace {

void CheckTokens(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const bool hasNul = text.find('\0') != std::string::npos;
  try {
    TADLLexer lexer(text);
    int lastLine = 1;
    while (const SSLexLexeme* lexeme = lexer.Next()) {
      CheckTokens(lexer.StartCondition() >= scInitial && lexer.StartCondition() <= scInvariant);
      CheckTokens(lexeme->Line() >= lastLine);
      lastLine = lexeme->Line();
      CheckTokens(lexeme->Length() > 0);
      CheckTokens(lexer.LastColumn(*lexeme) >= 0);
      const int token = lexeme->Token();
      if (token == tkINTERVAL_LT || token == tkINTERVAL_GT) CheckTokens(lexer.IntervalFlag());
      if (token == tkNAMESPACE) CheckTokens(lexeme->Text().ends_with("::"));
      CheckTokens(!lexer.TokenName(token).empty());
    }
  } catch (const EConvertError&) {
  } catch (const SSException&) {
    CheckTokens(hasNul);
  }
  return 0;
}
