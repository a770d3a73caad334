#include "archetype/adl/ADLParse.h"

#include "archetype/adl/ADLFactory.h"
#include "archetype/adl/ADLLexer.h"
#include "archetype/adl/ADLText.h"
#include "archetype/adl/ADLYacc11.h"
#include "archetype/adl/ADLYacc12.h"
#include "core/Exception.h"
#include "parsers/ParserGuard.h"

#include <mutex>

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

// One parse of `text` by the dialect's parser, with its own lexer and factory.
template <typename TParser>
TRef<IArchetype> Parse(const std::string& text) {
  TGuardScope guard;
  TADLLexer lexer(text.substr(0, text.find('\0')));
  TADLFactory factory;
  TParser parser(lexer, factory);
  parser.Run();
  return factory.RetrieveBuiltArchetype();
}

}  // namespace

TRef<IArchetype> ParseADL11(const std::string& text) { return Parse<TADL11Parser>(text); }

TRef<IArchetype> ParseADL12(const std::string& text) { return Parse<TADL12Parser>(text); }

TRef<IArchetype> ParseADL(const std::string& text, const std::string& version) {
  const TADLDialectChoice choice = ChooseADLDialect(text, version);
  if (choice.Version == "1.1") return ParseADL11(choice.Text);
  return ParseADL12(choice.Text);
}

TRef<IArchetype> ParseADLFile(const std::string& fileName, const std::string& version) {
  return ParseADL(ReadADLFileText(fileName), version);
}

TADLManager& GlobalADLManager() {
  static TADLManager manager(
      [](const std::string& text) { return ParseADL(text, kADLAutodetect); });
  return manager;
}

void RegisterADLArchetypeLookup() {
  static std::once_flag once;
  std::call_once(once, [] {
    SetADLArchetypeLookup([](const std::string& archetypeId) {
      TRef<IArchetype> archetype;
      GlobalADLManager().ArchetypebyID(archetypeId, archetype);
      return archetype;
    });
  });
}

}  // namespace halyard::adl
