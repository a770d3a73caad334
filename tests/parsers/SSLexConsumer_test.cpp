// Consumers that keep the lexer's views in place across refills.
#include "parsers/SSLexConsumer.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "GrammarTestSupport.h"
#include "core/Streams.h"

namespace halyard {
namespace {

// Says that blanks never hold a lexeme anyone reads, so buffers of blanks may be reused.
class TBlankAwareConsumer : public SSLexStreamConsumer {
 public:
  using SSLexStreamConsumer::SSLexStreamConsumer;

 protected:
  bool MayHoldViews(std::string_view passed) const override {
    return passed.find_first_not_of(" \n") != std::string_view::npos;
  }
};

// Every token's view, taken as the lexer hands it out and read only after the whole input: with
// views kept, each still shows its token, whatever the buffer size and however often it refilled.
TEST(SSLexConsumer, KeptViewsStayValidUntilReleased) {
  TTestGrammar grammar(R"(%name K
%lexer KL
1 WORD [a-z]+
2 STRING \"[^"]*\"
3 PUNCT [{}:,]
4 SP [ \n]+ %ignore
)");
  const std::vector<std::string> pieces = {"{", "}", ":", ",", "\"ab c\"", "\"\"", "word", "x",
                                           " ", "\n", "      ", "\"a long string of words\""};
  std::mt19937 random(20261218);
  for (int round = 0; round < 30; ++round) {
    std::string input;
    const int count = 1 + static_cast<int>(random() % 50);
    for (int i = 0; i < count; ++i) input += pieces[random() % pieces.size()];
    SCOPED_TRACE(input);
    std::vector<std::string> expected;
    for (const std::string& lexeme : grammar.Lexemes(input))
      expected.push_back(lexeme.substr(lexeme.find(':', lexeme.find(':', lexeme.find(':') + 1) + 1) + 1));
    for (const bool blankAware : {false, true}) {
      for (const std::size_t length : {1u, 3u, 8u}) {
        SCOPED_TRACE(std::string(blankAware ? "blank-aware" : "plain") + " length " + std::to_string(length));
        TMemoryStream stream;
        stream.WriteBuffer(input.data(), static_cast<std::int64_t>(input.size()));
        stream.SetPosition(0);
        std::unique_ptr<SSLexStreamConsumer> consumer =
            blankAware ? std::make_unique<TBlankAwareConsumer>(stream, length, 2, SSLexConsumer::Binary)
                       : std::make_unique<SSLexStreamConsumer>(stream, length, 2, SSLexConsumer::Binary);
        consumer->SetKeepViews(true);
        EXPECT_TRUE(consumer->Stable());
        SSLex lex(consumer.get(), grammar.Lex());
        std::vector<std::string_view> views;
        while (const SSLexLexeme* lexeme = lex.Next()) views.push_back(lexeme->Text());
        EXPECT_EQ(std::vector<std::string>(views.begin(), views.end()), expected);
      }
    }
  }
}

// Released views may go, while the lexer still reads the right bytes; once views are no longer
// kept, the consumer is no longer stable.
TEST(SSLexConsumer, ReleasingAndStoppingKeepTheLexemes) {
  TTestGrammar grammar("%name R\n%lexer RL\n1 W [a-z]+\n2 SP \" \" %ignore\n");
  const std::string input = "ab cde f ghij kl mnopq r st uvw xyz";
  TMemoryStream stream;
  stream.WriteBuffer(input.data(), static_cast<std::int64_t>(input.size()));
  stream.SetPosition(0);
  SSLexStreamConsumer consumer(stream, 4, 2, SSLexConsumer::Binary);
  consumer.SetKeepViews(true);
  SSLex lex(&consumer, grammar.Lex());
  std::vector<std::string> words;
  while (const SSLexLexeme* lexeme = lex.Next()) {
    words.emplace_back(lexeme->Text());
    if (words.size() % 2 == 0) consumer.ReleaseViews();
    if (words.size() == 6) consumer.SetKeepViews(false);
  }
  EXPECT_FALSE(consumer.Stable());
  EXPECT_EQ(words, (std::vector<std::string>{"ab", "cde", "f", "ghij", "kl", "mnopq", "r", "st", "uvw", "xyz"}));
}

}  // namespace
}  // namespace halyard
