// The parser of terminology query texts (grammars/termquery.grammar): the parser class whose
// Reduce runs the actions against the parse's own item state, and the names it is registered by.
#pragma once

#include <string>

#include "parsers/SSYacc.h"

namespace halyard {

inline constexpr const char* kTermQueryLexResource = "TERMQUERYLEX";
inline constexpr const char* kTermQueryYaccResource = "TERMQUERYYACC";
inline constexpr const char* kTermQueryLexClass = "TermQueryLexClass";
inline constexpr const char* kTermQueryYaccClass = "TermQueryYaccClass";
inline constexpr const char* kTermSyntaxError = "syntax error Line:%d Col: %d Token: %s";
inline constexpr const char* kTermStackOverflow = "yyparse stack overflow";
inline constexpr int kTermMaxStackDepth = 1024;

class ITerminologyStack;

class TTermQueryYacc : public SSYacc {
 public:
  using SSYacc::SSYacc;
  TRef<SSYaccStackElement> Reduce(int production, int size) override;
  // Raises "syntax error Line:%d Col: %d Token: %s" at the first error.
  void Error() override;

  // The item state of the parse running on this parser.
  ITerminologyStack* Stack = nullptr;
};

// Registers the grammar's tables and the parser class.
void RegisterTermQueryParser();

}  // namespace halyard
