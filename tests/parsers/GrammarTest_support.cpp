/*
 * Supplies what the parser tests share: a grammar compiled from text, its lexemes as strings, and
 * a parser that turns reductions into text. ParseText runs the whole chain: a consumer feeds
 * SSLex, SSLex feeds TRecordingYacc, and Reduce builds the root's text from the leaves up. The
 * consumer and the lexer are declared before the parser there, so both outlive it.
 */
#include "GrammarTestSupport.h"

#include "core/Exception.h"

namespace halyard {

int TTextElement::Live = 0;

// FTables is declared before FLex and FYacc, so it exists before they are built from its views and
// is destroyed after them. A grammar without a lexer or parser part leaves that pointer null, and
// Lex or Yacc must then not be called.
TTestGrammar::TTestGrammar(const std::string& text) : FTables(grammar::BuildGrammar(text, "test.grammar")) {
  if (FTables.hasLexer) FLex = std::make_unique<SSLexTable>(FTables.lex.View());
  if (FTables.hasParser) FYacc = std::make_unique<SSYaccTable>(FTables.yacc.View());
}

std::vector<std::string> TTestGrammar::Lexemes(SSLexConsumer& consumer) {
  SSLex lex(&consumer, *FLex);
  std::vector<std::string> out;
  while (const SSLexLexeme* lexeme = lex.Next())
    out.push_back(std::to_string(lexeme->Token()) + ":" + std::to_string(lexeme->Line()) + ":" +
                  std::to_string(lexeme->Offset()) + ":" + std::string(lexeme->Text()));
  return out;
}

std::vector<std::string> TTestGrammar::Lexemes(const std::string& input) {
  SSLexStringConsumer consumer(input);
  return Lexemes(consumer);
}

TRef<SSYaccStackElement> TRecordingYacc::StackElement() { return MakeRef<TTextElement>(); }

TRef<SSYaccStackElement> TRecordingYacc::Reduce(int production, int size) {
  // Recorded before the abort and throw checks, so a production that fails still shows in
  // Reductions.
  Reductions.push_back(production);
  if (production == AbortAt) return nullptr;
  if (production == ThrowAt) throw Exception("reduce failed");
  TRef<SSYaccStackElement> made = StackElement();
  auto* element = static_cast<TTextElement*>(made.get());
  element->Text = SymbolToString(Leftside()) + "(";
  for (int i = 0; i < size; ++i) {
    SSYaccStackElement* child = ElementFromProduction(i);
    if (i > 0) element->Text += " ";
    // A child with a lexeme is a token; another carries the text its own reduction gave it. With
    // stmt : ID ";" the input "a;" becomes "stmt(a ;)".
    element->Text += child->Lexeme() ? std::string(child->Lexeme()->Text()) : static_cast<TTextElement*>(child)->Text;
  }
  element->Text += ")";
  return made;
}

std::string ParseText(TTestGrammar& grammar, const std::string& input) {
  SSLexStringConsumer consumer(input);
  SSLex lex(&consumer, grammar.Lex());
  TRecordingYacc yacc(&lex, grammar.Yacc());
  yacc.OnError = [&yacc](const SSLexLexeme& lexeme) { yacc.Errors.push_back(std::string(lexeme.Text())); };
  bool error = yacc.Parse();
  std::string text;
  if (TRef<SSYaccStackElement> root = yacc.TreeRoot()) text = static_cast<TTextElement*>(root.get())->Text;
  return error ? "ERROR:" + text : text;
}

}  // namespace halyard
