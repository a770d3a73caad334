/*
 * Runs the registered SNOMED CT grammar over an expression and turns syntax errors into a false
 * answer with a stored message. Registration ties the lexer and parser classes to the names that
 * the constructor hands to the base class. Each parse first resets the message and the previous
 * result, then checks the nesting, and only then starts the grammar.
 */
#include "terminology/ebSnomedCTParser.h"

#include "core/SysUtils.h"
#include "parsers/SSException.h"
#include "parsers/SSRegistry.h"

namespace halyard {

void RegisterSnomedCTGrammar();  // generated from grammars/snomedct.grammar

namespace {

// The deepest nesting of parentheses outside terms.
int ParenthesisDepth(const std::string& text) {
  int depth = 0;
  int deepest = 0;
  bool inTerm = false;
  for (char c : text) {
    // Parentheses between two bars belong to a term and do not count: "1 |a (b)| : (2)" has depth
    // 1.
    if (c == '|') inTerm = !inTerm;
    if (inTerm) continue;
    if (c == '(') deepest = std::max(deepest, ++depth);
    if (c == ')') --depth;
  }
  return deepest;
}

}  // namespace

void RegisterSnomedCTParser() {
  RegisterSnomedCTGrammar();
  RegisterLexClass(kSnomedCTLexClass, [](SSLexConsumer* consumer, SSLexTable& table) {
    return std::unique_ptr<SSLex>(std::make_unique<SnomedCTLexClass>(consumer, table));
  });
  RegisterYaccClassOf<SnomedCTYaccClass>(kSnomedCTYaccClass);
}

TSnomedCTParser::TSnomedCTParser()
    : TParserBase(tsResource, kSnomedCTLexResource, kSnomedCTYaccResource, kSnomedCTLexClass,
                  kSnomedCTYaccClass) {}

SSYaccSM* TSnomedCTParser::GetSnomedYacc() {
  return static_cast<SSYaccSM*>(GetParser());
}

bool TSnomedCTParser::Parse(const std::string& input) {
  FRawInput = input;
  FLastError.clear();
  GetSnomedYacc()->FParseResult = nullptr;
  // Checked before the grammar runs, so text that is too deep never builds a result.
  if (ParenthesisDepth(input) > kMaxSnomedExpressionDepth) {
    FLastError = Format(kExpressionTooDeep, {kMaxSnomedExpressionDepth});
    return false;
  }
  try {
    if (TParserBase::Parse(input)) return true;
    FLastError = "Syntax error";
  } catch (const SSException& e) {
    FLastError = e.Message();
  }
  // Both kinds of failure reach this line, so no partial result is left for the caller.
  GetSnomedYacc()->FParseResult = nullptr;
  return false;
}

THighlight TSnomedCTParser::SelectTextAttribute(int token) {
  switch (token) {
    case 52:
    case 62:
      return hlString;
    case 53:
    case 54:
    case 55:
    case 56:
    case 57:
    case 59:
    case 60:
    case 61:
      return hlBold;
    case 58:
      return hlNumber;
    default:
      return hlNormal;
  }
}

TRef<ISnomedCTParser> CreateSnomedCTParser() {
  TRef<TSnomedCTParser> parser = MakeRef<TSnomedCTParser>();
  parser->InitializeClasses();
  return parser;
}

}  // namespace halyard
