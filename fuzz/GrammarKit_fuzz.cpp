// Arbitrary bytes through a small grammar with lexical states, trailing context and %error
// recovery, fed whole or through small refilling buffers, with and without a kept parse tree.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "core/Streams.h"
#include "parsers/SSException.h"
#include "parsers/SSLex.h"
#include "parsers/SSLexConsumer.h"
#include "parsers/SSTables.h"
#include "parsers/SSYacc.h"
#include "parsers/builder/GrammarBuilder.h"

namespace {

constexpr const char* kGrammar = R"(%name FuzzKit
%lexer FUZZLEX
%parser FUZZYACC
%state tag
1  WS [ \t\n]+ %ignore
2  ID [A-Za-z_][A-Za-z0-9_.-]*
3  STR \"[^"]*\"|'[^']*'
4  "=" =
5  "<" <
6  "</" "</"
7  ">" > %push content
8  "/>" "/>" %push content
9  "<!--" "<!--" %push comment
%state content
10 LINEFEED \n/(<|$) %ignore %pop
11 MARKUP [^<]+
5  "<" < %pop
6  "</" "</" %pop
9  "<!--" "<!--" %push comment
%state comment
12 COMMENT ([^-]|-[^-])+/-{2,}>
13 "-->" -{2,}> %pop
%rules
doc      : items ;
items    : items item | %empty ;
item     : element | comment | MARKUP | %error ">" ;
element  : "<" ID attrs ">" items "</" ID ">" | "<" ID attrs "/>" ;
attrs    : attrs ID "=" STR | %empty ;
comment  : "<!--" COMMENT "-->" | "<!--" "-->" ;
)";

struct TKit {
  halyard::grammar::TGrammarTables tables = halyard::grammar::BuildGrammar(kGrammar, "fuzz.grammar");
  halyard::SSLexTable lex{tables.lex.View()};
  halyard::SSYaccTable yacc{tables.yacc.View()};
};

class TTreeYacc : public halyard::SSYacc {
 public:
  using SSYacc::SSYacc;
  bool keepTree = false;
  halyard::TRef<halyard::SSYaccStackElement> Reduce(int production, int size) override {
    if (keepTree) return AddSubTree();
    for (int i = 0; i < size; ++i) ElementFromProduction(i)->Lexeme();
    return RecycledElement();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static TKit* kit = new TKit();
  if (size == 0) return 0;
  const std::uint8_t mode = data[0];
  std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
  halyard::TMemoryStream stream;
  std::unique_ptr<halyard::SSLexConsumer> consumer;
  auto textMode = (mode & 1) ? halyard::SSLexConsumer::Text : halyard::SSLexConsumer::Binary;
  if (mode & 2) {
    if (!input.empty()) stream.WriteBuffer(input.data(), static_cast<std::int64_t>(input.size()));
    stream.SetPosition(0);
    consumer = std::make_unique<halyard::SSLexStreamConsumer>(stream, 1 + (mode >> 4), (mode >> 2) & 3, textMode);
    consumer->SetMaxBufferSize(64);
  } else {
    consumer = std::make_unique<halyard::SSLexStringConsumer>(input, textMode);
  }
  halyard::SSLex lex(consumer.get(), kit->lex);
  TTreeYacc yacc(&lex, kit->yacc);
  yacc.keepTree = (mode & 0x40) != 0;
  yacc.SetMaxStackDepth(200);
  yacc.OnCodeInsight = [](const halyard::TStringList& names) { (void)names.Count(); };
  yacc.OnError = [](const halyard::SSLexLexeme& lexeme) { (void)lexeme.GetValue(); };
  try {
    yacc.Parse();
  } catch (const halyard::SSException&) {
  }
  return 0;
}
