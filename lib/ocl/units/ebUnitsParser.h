// The parser of units-definition texts (grammars/units.grammar). Its semantic actions define each
// unit and substance in the units factory as the statement is reduced, so a text may use every
// unit defined above it.
#pragma once

#include <string>

#include "ocl/units/ebGelloMeasure.h"
#include "parsers/ParserBase.h"
#include "parsers/SSYacc.h"
#include "parsers/SSYaccStackElement.h"

namespace halyard {

inline constexpr const char* kUnitsLexResource = "UnitsLangLEX";
inline constexpr const char* kUnitsYaccResource = "UnitsLangYACC";
inline constexpr const char* kUnitsLexClass = "UnitsLangLexClass";
inline constexpr const char* kUnitsYaccClass = "UnitsLangYaccClass";
inline constexpr const char* kUnitsParserError = "Units Parser: %s";

// The value each grammar symbol carries.
class TUnitsStackElement : public SSYaccStackElement {
 public:
  double FNum = 0;
  TRef<IGelloMeasureUnits> FUnits;
  std::string FName;
  TRef<IGelloSubstance> FSubstance;
  std::string DebugText() const;
};

class TUnitsYacc : public SSYacc {
 public:
  using SSYacc::SSYacc;
  TRef<SSYaccStackElement> StackElement() override;
  TRef<SSYaccStackElement> Reduce(int production, int size) override;

 private:
  TUnitsStackElement* El(int index) const;
};

class IUnitsParser : public virtual IParser {
 public:
  static constexpr const char* kGuid = "{5164E5B8-2019-4D30-B47E-74CEE6E35B90}";
  virtual TUnitsYacc* UnitsYaccParser() = 0;
};

// A new parser for one definition text.
TRef<IUnitsParser> CreateUnitsParser();
// Parses one definition text into the units factory. A syntax error is logged by the parser base
// and raised as the run time's SSException; an action's error is raised as it is.
void LoadUnitsText(const std::string& text);

}  // namespace halyard
