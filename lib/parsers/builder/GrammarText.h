// The grammar file as written: header directives, lexical states with their token lines, and the
// productions in order. Reading checks the file's own form; meaning is checked by the builders.
#pragma once

#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace halyard::grammar {

// A fault in a grammar file; what() reads "<file>:<line>: <message>".
class TGrammarError : public std::runtime_error {
 public:
  TGrammarError(const std::string& file, int line, const std::string& message);
  const std::string& File() const { return FFile; }
  int Line() const { return FLine; }
  const std::string& Message() const { return FMessage; }

 private:
  std::string FFile;
  int FLine;
  std::string FMessage;
};

enum class TStateAction { None, Push, Pop, Goto };

struct TTokenLine {
  int line = 0;
  int number = 0;
  std::string name;
  std::string pattern;
  bool ignore = false;
  bool nocase = false;
  TStateAction action = TStateAction::None;
  std::string target;
};

struct TLexStateSpec {
  int line = 0;
  std::string name;
  std::vector<TTokenLine> tokens;
};

enum class TAssoc { Left, Right, Nonassoc };

struct TPrecedenceLine {
  int line = 0;
  TAssoc assoc = TAssoc::Left;
  std::vector<std::string> names;
};

struct TProductionSpec {
  int line = 0;
  std::string lhs;
  std::vector<std::string> rhs;
  std::string prec;        // empty: none
  int statedNumber = -1;   // the {N} check, -1 when absent
};

struct TDeclaredToken {
  int line = 0;
  int number = 0;
  std::string name;
};

struct TGrammarSpec {
  std::string file;
  std::string name;
  std::string lexResource;
  std::string lexClass;
  std::string yaccResource;
  bool nocase = false;
  std::map<std::string, std::string> defines;
  std::vector<TDeclaredToken> declaredTokens;
  std::vector<TLexStateSpec> states;
  std::vector<TPrecedenceLine> precedence;
  int expect = 0;
  std::string start;
  int startLine = 0;
  bool hasRules = false;
  int rulesLine = 0;
  std::vector<TProductionSpec> productions;
};

// Reads a grammar file's text; `fileName` names it in errors.
TGrammarSpec ParseGrammarText(std::string_view text, const std::string& fileName);

}  // namespace halyard::grammar
