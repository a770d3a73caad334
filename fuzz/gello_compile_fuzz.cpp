// GELLO source of any bytes through the front end: the first byte picks the parse tree and
// grammar-only mode, the rest is the source. No crash and no leak; every failure is a false
// Parse or, through CompileGello, an EGelloParser.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/StringList.h"
#include "gello/GelloExceptions.h"
#include "gello/ebGellov2Parser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace halyard;
  if (size == 0) return 0;
  const std::uint8_t mode = data[0];
  const std::string source(reinterpret_cast<const char*>(data + 1), size - 1);
  TRef<IGellov2Parser> parser = CreateGelloParser();
  Gello_rev2a_norwYaccClass* yacc = parser->GetGelloYacc();
  yacc->SetBuildParseTree(mode & 1);
  yacc->SetGrammarOnly(mode & 2);
  TStringList messages;
  yacc->SetMessages(&messages);
  const bool ok = parser->Parse(source);
  if (!ok && messages.Count() == 0 && yacc->ErrorCount() == 0) __builtin_trap();  // a silent failure
  yacc->SetMessages(nullptr);
  try {
    if (parser->CompileGello(source, nullptr) != ok) __builtin_trap();
  } catch (const EGelloParser&) {
    if (ok) __builtin_trap();
  }
  return 0;
}
