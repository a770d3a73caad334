// Builds the LALR(1) parser tables of a grammar: LR(0) states, lookaheads by spontaneous
// generation and propagation, yacc precedence; unresolved conflicts fail naming state, items,
// lookahead and line.
#pragma once

#include "parsers/builder/GrammarTables.h"
#include "parsers/builder/GrammarText.h"

namespace halyard::grammar {

TYaccTables BuildYaccTables(const TGrammarSpec& spec);

}  // namespace halyard::grammar
