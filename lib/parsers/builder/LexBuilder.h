// Builds the lexer tables of a grammar: byte patterns to automata, one deterministic automaton per
// lexical state over shared byte classes, minimised; longest match, first listed token on a tie.
#pragma once

#include <map>
#include <string>

#include "parsers/builder/GrammarTables.h"
#include "parsers/builder/GrammarText.h"

namespace halyard::grammar {

// Every token name of the grammar with its number (token lines and %token), checked: a number
// stands for one name and a name for one number, numbers 0 to 16383.
std::map<std::string, int> CollectTokens(const TGrammarSpec& spec);

TLexTables BuildLexTables(const TGrammarSpec& spec);

}  // namespace halyard::grammar
