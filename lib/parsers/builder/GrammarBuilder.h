// A grammar file compiled into its lexer and parser tables, as the generator and the run time's
// table loading both do it.
#pragma once

#include <string>
#include <string_view>

#include "parsers/builder/GrammarTables.h"
#include "parsers/builder/GrammarText.h"

namespace halyard::grammar {

struct TGrammarTables {
  TGrammarSpec spec;
  bool hasLexer = false;   // the file has token lines
  bool hasParser = false;  // the file has %rules
  TLexTables lex;
  TYaccTables yacc;
};

// Raises TGrammarError for any fault of the text, conflicts included.
TGrammarTables BuildGrammar(std::string_view text, const std::string& fileName);
// Reads the file first; a file that cannot be read raises TGrammarError at line 0.
TGrammarTables BuildGrammarFile(const std::string& fileName);

}  // namespace halyard::grammar
