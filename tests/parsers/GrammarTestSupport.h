// Grammars compiled from text inside a test, and a parser that records its reductions.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "parsers/SSLex.h"
#include "parsers/SSLexConsumer.h"
#include "parsers/SSTables.h"
#include "parsers/SSYacc.h"
#include "parsers/builder/GrammarBuilder.h"

namespace halyard {

// The grammar text built with the same builder the generator uses; the tables stay in place.
class TTestGrammar {
 public:
  explicit TTestGrammar(const std::string& text);
  TTestGrammar(const TTestGrammar&) = delete;
  TTestGrammar& operator=(const TTestGrammar&) = delete;

  SSLexTable& Lex() { return *FLex; }
  SSYaccTable& Yacc() { return *FYacc; }

  // All lexemes of `input`, each as "<token>:<line>:<offset>:<text>".
  std::vector<std::string> Lexemes(SSLexConsumer& consumer);
  std::vector<std::string> Lexemes(const std::string& input);

 private:
  grammar::TGrammarTables FTables;
  std::unique_ptr<SSLexTable> FLex;
  std::unique_ptr<SSYaccTable> FYacc;
};

// Keeps a text per element: a token's text, or "<lhs>(<children' texts>)" for a reduction.
class TTextElement : public SSYaccStackElement {
 public:
  static int Live;  // elements in existence
  TTextElement() { ++Live; }
  ~TTextElement() override { --Live; }
  std::string Text;
};

class TRecordingYacc : public SSYacc {
 public:
  using SSYacc::SSYacc;
  TRef<SSYaccStackElement> StackElement() override;
  TRef<SSYaccStackElement> Reduce(int production, int size) override;

  std::vector<int> Reductions;
  int AbortAt = -1;  // production whose Reduce returns null
  int ThrowAt = -1;  // production whose Reduce raises
  std::vector<std::string> Errors;  // lexeme texts given to OnError
};

// Parses `input` with the grammar; returns the root's text, or "ERROR:" and the root's text when
// the parser reported an error.
std::string ParseText(TTestGrammar& grammar, const std::string& input);

}  // namespace halyard
