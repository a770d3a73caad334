// The front end of the SNOMED CT expression parser: a parser over the registered grammar that
// keeps the last text given and reports syntax errors as a false answer with their message.
#pragma once

#include <string>

#include "parsers/ParserBase.h"
#include "terminology/SnomedCTParser.h"

namespace halyard {

// Expressions nested deeper than this in parentheses are refused as syntax errors, which keeps
// the recursion of printing and releasing them bounded.
inline constexpr int kMaxSnomedExpressionDepth = 200;
inline constexpr const char* kExpressionTooDeep = "Expression nested deeper than %d parentheses";

class ISnomedCTParser : public virtual IParser {
 public:
  static constexpr const char* kGuid = "{B5B5C9D0-61E8-4C2B-9A5F-2F1A6E0C7D41}";
  virtual SSYaccSM* GetSnomedYacc() = 0;
  // The message of the last syntax error, "" after a parse that succeeded.
  virtual std::string LastError() = 0;
};

class TSnomedCTParser : public TParserBase, public virtual ISnomedCTParser {
 public:
  TSnomedCTParser();
  // True when the text is an expression; a syntax error (the run time's exception) is false,
  // its message kept.
  bool Parse(const std::string& input) override;
  THighlight SelectTextAttribute(int token) override;
  SSYaccSM* GetSnomedYacc() override;
  std::string LastError() override { return FLastError; }
  const std::string& RawInput() const { return FRawInput; }

 private:
  std::string FRawInput;
  std::string FLastError;
};

TRef<ISnomedCTParser> CreateSnomedCTParser();

}  // namespace halyard
