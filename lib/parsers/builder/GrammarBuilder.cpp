// Reading, lexer tables and parser tables in one call.
#include "parsers/builder/GrammarBuilder.h"

#include <fstream>
#include <sstream>

#include "parsers/builder/LalrBuilder.h"
#include "parsers/builder/LexBuilder.h"

namespace halyard::grammar {

// Parsing and CollectTokens come first because both table builders work from the resulting spec. A
// grammar with neither tokens nor rules returns with both flags false and default tables.
TGrammarTables BuildGrammar(std::string_view text, const std::string& fileName) {
  TGrammarTables tables;
  tables.spec = ParseGrammarText(text, fileName);
  CollectTokens(tables.spec);
  // One lexical state with a token is enough to need a lexer.
  for (const auto& state : tables.spec.states)
    if (!state.tokens.empty()) tables.hasLexer = true;
  if (tables.hasLexer) tables.lex = BuildLexTables(tables.spec);
  tables.hasParser = tables.spec.hasRules;
  if (tables.hasParser) tables.yacc = BuildYaccTables(tables.spec);
  return tables;
}

TGrammarTables BuildGrammarFile(const std::string& fileName) {
  // Binary mode passes line ends to the parser untranslated.
  std::ifstream in(fileName, std::ios::binary);
  if (!in) throw TGrammarError(fileName, 0, "cannot read the file");
  std::ostringstream text;
  text << in.rdbuf();
  return BuildGrammar(text.str(), fileName);
}

}  // namespace halyard::grammar
