// The ADL 1.1 parser: the table "ADL11YACC" read from the ADL lexer. Its grammar is the 1.2
// grammar less the language section, keyed entries, dADL intervals, ";" between codes, archetype
// slots and c_quantity; most of its productions act as their 1.2 counterparts do.
#pragma once

#include "archetype/adl/ADLYacc12.h"

namespace halyard::adl {

class TADL11Parser : public TADL12Parser {
 public:
  // Neither the lexer nor the factory is owned.
  TADL11Parser(TADLLexer& lexer, TADLFactory& factory);

  // Run() as the 1.2 parser: the same messages.
  TRef<SSYaccStackElement> Reduce(int production, int size) override;
};

// Registers the parser table (idempotent).
void RegisterADL11Parser();

}  // namespace halyard::adl
