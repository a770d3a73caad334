// The parser classes of the SNOMED CT expression grammar (grammars/snomedct.grammar): the stack
// element that carries each production's expression object, the parser class whose Reduce builds
// the expression model, and the lexer class that names the grammar's tokens.
#pragma once

#include <string>

#include "parsers/SSLex.h"
#include "parsers/SSYacc.h"
#include "parsers/SSYaccStackElement.h"
#include "terminology/ebSnomedGrammar.h"

namespace halyard {

inline constexpr const char* kSnomedCTLexResource = "SNOMEDCTLEX";
inline constexpr const char* kSnomedCTYaccResource = "SNOMEDCTYACC";
inline constexpr const char* kSnomedCTLexClass = "SnomedCTLexClass";
inline constexpr const char* kSnomedCTYaccClass = "SnomedCTYaccClass";
inline constexpr const char* kTokenNotFound = "Token Not Found";

// The semantic value of one grammar symbol: an utterance, attribute, group or interface list.
class TSnomedStackElement : public SSYaccStackElement {
 public:
  TRef<IInterface> FSnomedObject;
};

class SSYaccSM : public SSYacc {
 public:
  using SSYacc::SSYacc;
  TRef<SSYaccStackElement> StackElement() override;
  // Element `index` (from 1) of the production being reduced.
  TSnomedStackElement* El(int index) const;

  // The outermost expression reduced last.
  TRef<IebSnomedUtterance> FParseResult;
};

class SnomedCTYaccClass : public SSYaccSM {
 public:
  using SSYaccSM::SSYaccSM;
  TRef<SSYaccStackElement> Reduce(int production, int size) override;
};

class SnomedCTLexClass : public SSLex {
 public:
  using SSLex::SSLex;
  // The grammar's token names, "eof" for -1, "%error" for -2, else "Token Not Found".
  std::string TokenToString(int token) override;
};

// Registers the grammar's tables and both classes by name.
void RegisterSnomedCTParser();

}  // namespace halyard
