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

void Check(bool condition) {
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
      Check(lexer.StartCondition() >= scInitial && lexer.StartCondition() <= scInvariant);
      Check(lexeme->Line() >= lastLine);
      lastLine = lexeme->Line();
      Check(lexeme->Length() > 0);
      Check(lexer.LastColumn(*lexeme) >= 0);
      const int token = lexeme->Token();
      if (token == tkINTERVAL_LT || token == tkINTERVAL_GT) Check(lexer.IntervalFlag());
      if (token == tkNAMESPACE) Check(lexeme->Text().ends_with("::"));
      Check(!lexer.TokenName(token).empty());
    }
  } catch (const EConvertError&) {
  } catch (const SSException&) {
    Check(hasNul);
  }
  return 0;
}
