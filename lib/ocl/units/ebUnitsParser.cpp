// The semantic actions of the units-definition language.
#include "ocl/units/ebUnitsParser.h"

#include <cmath>
#include <mutex>

#include "core/FormatSettings.h"
#include "core/SysUtils.h"
#include "ocl/OCLExceptions.h"
#include "parsers/SSLexLexeme.h"
#include "parsers/SSRegistry.h"

namespace halyard {

void RegisterUnitsLangGrammar();  // generated from grammars/units.grammar

namespace {

// These are the production numbers the parser hands to Reduce, so they have to match the numbering
// of the grammar tables. A production with no entry here, such as 14 or 16, takes Reduce's default
// branch and just passes on the values of its first symbol.
enum : int {
  prUnitDefinition = 6,
  prUnitSubstanceDefinition = 7,
  prBaseUnitDefinition = 8,
  prSubstanceDefinition = 9,
  prLabelID = 10,
  prLabelString = 11,
  prMultiply = 12,
  prDivide = 13,
  prPower = 15,
  prExponent = 17,
  prNegativeExponent = 18,
  prUnitLabel = 19,
  prScaledUnit = 20,
  prNumberOnly = 21,
  prInteger = 22,
  prReal = 23,
};

[[noreturn]] void Fail(const std::string& text) {
  throw EUnitsParserException(Format(kUnitsParserError, {text}));
}

std::string LexemeText(SSYaccStackElement* element) {
  const SSLexLexeme* lexeme = element ? element->Lexeme() : nullptr;
  return lexeme ? std::string(lexeme->Text()) : std::string();
}

void CheckNewUnitName(const std::string& name) {
  if (FindUnitsByName(name)) Fail("units name already used (" + name + ")");
}

TRef<IGelloMeasureUnits> NamedUnits(const std::string& name) {
  TRef<IGelloMeasureUnits> units = FindUnitsByName(name);
  if (!units) Fail("units name undefined (" + name + ")");
  return units;
}

class TUnitsParser : public TParserBase, public virtual IUnitsParser {
 public:
  using TParserBase::TParserBase;
  // The cast holds because CreateUnitsParser registers TUnitsYacc under kUnitsYaccClass, the class
  // name this parser is constructed with.
  TUnitsYacc* UnitsYaccParser() override { return static_cast<TUnitsYacc*>(GetParser()); }
  THighlight SelectTextAttribute(int) override { return THighlight{}; }
};

}  // namespace

std::string TUnitsStackElement::DebugText() const {
  const SSLexLexeme* lexeme = Lexeme();
  return lexeme ? std::string(lexeme->Text()) : std::string("N/A");
}

TRef<SSYaccStackElement> TUnitsYacc::StackElement() { return MakeRef<TUnitsStackElement>(); }

// Valid only for elements that StackElement or Reduce made, as both create TUnitsStackElement.
TUnitsStackElement* TUnitsYacc::El(int index) const {
  return static_cast<TUnitsStackElement*>(ElementFromProduction(index));
}

// The result starts as a copy of the first symbol's lexeme, number, name and units, and the switch
// then overwrites what the production computes. An empty production (size 0) starts blank.
TRef<SSYaccStackElement> TUnitsYacc::Reduce(int production, int size) {
  TRef<TUnitsStackElement> result = MakeRef<TUnitsStackElement>();
  if (size > 0) {
    TUnitsStackElement* first = El(0);
    if (first->Lexeme()) result->SetLexeme(*first->Lexeme());
    result->FNum = first->FNum;
    result->FName = first->FName;
    result->FUnits = first->FUnits;
  }
  switch (production) {
    case prUnitDefinition: {
      const std::string name = El(0)->FName;
      CheckNewUnitName(name);
      DefineUnits(name, El(2)->FUnits.get(), nullptr);
      break;
    }
    case prUnitSubstanceDefinition: {
      const std::string name = El(0)->FName;
      CheckNewUnitName(name);
      const std::string substanceName = El(4)->FName;
      TRef<IGelloSubstance> substance = FindSubstanceByName(substanceName);
      if (!substance) Fail("substance name undefined (" + substanceName + ")");
      TRef<IGelloMeasureUnits> units = El(2)->FUnits;
      // Units that count moles are turned into units of the named substance by multiplying with
      // its molecular weight; others are defined as written. Only the local reference is rebound,
      // so the stack element keeps its own units.
      if (units->IsMol()) units = units->Multiply(substance->GetMolecularWeight().get());
      DefineUnits(name, units.get(), substance.get());
      break;
    }
    case prBaseUnitDefinition: {
      const std::string name = El(0)->FName;
      CheckNewUnitName(name);
      GetBaseUnitsByName(name);
      break;
    }
    case prSubstanceDefinition: {
      const std::string name = El(0)->FName;
      if (FindSubstanceByName(name)) Fail("substance name already used (" + name + ")");
      GetSubstanceByName(name, El(2)->FNum);
      break;
    }
    case prLabelID:
      result->FName = LexemeText(El(0));
      break;
    case prLabelString: {
      // Drops the first and last character, the quotes: a five-character lexeme "abc" with its
      // quotes gives substr(1, 3), abc. A lexeme under two characters gives an empty name.
      const std::string text = LexemeText(El(0));
      result->FName = text.size() >= 2 ? text.substr(1, text.size() - 2) : std::string();
      break;
    }
    case prMultiply:
      result->FUnits = El(0)->FUnits->Multiply(El(2)->FUnits.get());
      break;
    case prDivide:
      result->FUnits = El(0)->FUnits->Divide(El(2)->FUnits.get());
      break;
    case prPower: {
      // FNum is a double, so it is rounded to a whole exponent. The range check has to come before
      // the cast to a 32-bit integer, and it covers negative exponents through fabs.
      const double exponent = std::round(El(2)->FNum);
      if (std::fabs(exponent) > kMaxUnitExponent)
        throw EGelloMeasureException(kMeasureExponentRange);
      result->FUnits = El(0)->FUnits->Power(static_cast<std::int32_t>(exponent));
      break;
    }
    case prExponent:
    case prInteger:
      result->FNum = StrToInt(LexemeText(El(0)));
      break;
    case prNegativeExponent:
      // Symbol 0 is the sign and symbol 1 the digits, so "-2" reads "2" and stores -2.
      result->FNum = -static_cast<double>(StrToInt(LexemeText(El(1))));
      break;
    case prUnitLabel:
      result->FUnits = NamedUnits(El(0)->FName);
      break;
    case prScaledUnit:
      result->FUnits = NamedUnits(El(1)->FName)->Multiply(El(0)->FNum);
      break;
    case prNumberOnly:
      // A new units object replaces the copied one, so setting the scale cannot alter units
      // already defined under a name.
      result->FUnits = NewGelloMeasureUnits();
      result->FUnits->SetScale(El(0)->FNum);
      break;
    case prReal:
      // The decimal separator of the language is "." whatever the user's settings.
      result->FNum = StrToFloat(LexemeText(El(0)), TFormatSettings{});
      break;
    default:
      break;
  }
  return result;
}

TRef<IUnitsParser> CreateUnitsParser() {
  static std::once_flag registered;
  // Grammar and class must be registered before the first parser is constructed. call_once keeps
  // concurrent first callers waiting until that is done, and tries again on the next call if
  // registration throws.
  std::call_once(registered, [] {
    RegisterUnitsLangGrammar();
    RegisterYaccClassOf<TUnitsYacc>(kUnitsYaccClass);
  });
  TRef<TUnitsParser> parser = MakeRef<TUnitsParser>(TParserBase::tsResource, kUnitsLexResource,
                                                    kUnitsYaccResource, kUnitsLexClass,
                                                    kUnitsYaccClass);
  return parser;
}

// Statements take effect one by one as they are reduced, and nothing here takes them back when a
// later statement fails.
void LoadUnitsText(const std::string& text) {
  TRef<IUnitsParser> parser = CreateUnitsParser();
  parser->Parse(text);
}

}  // namespace halyard
