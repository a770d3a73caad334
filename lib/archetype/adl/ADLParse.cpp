#include "archetype/adl/ADLParse.h"

#include "archetype/adl/ADLFactory.h"
#include "archetype/adl/ADLLexer.h"
#include "archetype/adl/ADLYacc12.h"
#include "parsers/ParserGuard.h"

namespace halyard::adl {

namespace {

// Enters the guard for the scope and always leaves it.
class TGuardScope {
 public:
  TGuardScope() : FGuard(ParserGuard()) { FGuard->Enter(); }
  ~TGuardScope() { FGuard->Leave(); }
  TGuardScope(const TGuardScope&) = delete;
  TGuardScope& operator=(const TGuardScope&) = delete;

 private:
  TRef<IParserGuard> FGuard;
};

}  // namespace

TRef<IArchetype> ParseADL12(const std::string& text) {
  TGuardScope guard;
  TADLLexer lexer(text.substr(0, text.find('\0')));
  TADLFactory factory;
  TADL12Parser parser(lexer, factory);
  parser.Run();
  return factory.RetrieveBuiltArchetype();
}

}  // namespace halyard::adl
