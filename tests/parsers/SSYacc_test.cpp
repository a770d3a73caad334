/*
 * Runs SSYacc over small grammars compiled from text and checks its reductions, error recovery,
 * messages, parse trees, element reuse and stack bound. A consumer feeds SSLex, SSLex feeds the
 * parser, and the parser calls Reduce, or ReduceText in token-text mode, once a right-hand side is
 * complete. The parser and the lexer work through pointers to what feeds them, so consumer and
 * lexer must stay alive while a parse runs. Parse answers true when there was an error, even one
 * it recovered from.
 */
#include "parsers/SSYacc.h"

#include <gtest/gtest.h>

#include "GrammarTestSupport.h"
#include "core/Streams.h"
#include "parsers/SSException.h"
#include "parsers/SSRegistry.h"
#include "support/ScopedFolder.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

// The number in braces is the production handed to Reduce. The list is left-recursive, so the
// first statement closes with 2 and each later one with 1: "a; b = c;" reduces as 3, 2, 4, 1.
// Production 5 is the error rule, which resumes at the next ";".
constexpr const char* kStatements = R"(%name St
%lexer StL
%parser StY
1 ID [a-z]+
2 ";" ;
3 "=" =
4 SP [ \n]+ %ignore
%rules
list : list stmt {1} | stmt {2} ;
stmt : ID ";" {3} | ID "=" ID ";" {4} | %error ";" {5} ;
)";

// Owns one parse set-up. Members are destroyed in reverse order, so the parser goes before the
// lexer and the lexer before the consumer, each having been built on a pointer to the one before
// it.
struct TRun {
  std::unique_ptr<SSLexStringConsumer> consumer;
  std::unique_ptr<SSLex> lex;
  std::unique_ptr<TRecordingYacc> yacc;
  std::vector<std::string> codeInsight;
};

std::unique_ptr<TRun> Start(TTestGrammar& grammar, const std::string& input) {
  auto run = std::make_unique<TRun>();
  run->consumer = std::make_unique<SSLexStringConsumer>(input);
  run->lex = std::make_unique<SSLex>(run->consumer.get(), grammar.Lex());
  run->yacc = std::make_unique<TRecordingYacc>(run->lex.get(), grammar.Yacc());
  TRecordingYacc* yacc = run->yacc.get();
  // The handlers capture plain pointers to objects on the heap. Returning the unique_ptr moves
  // only the pointer, so these addresses stay valid for as long as the caller keeps the run.
  TRun* raw = run.get();
  yacc->OnError = [yacc](const SSLexLexeme& lexeme) {
    yacc->Errors.push_back(std::to_string(lexeme.Line()) + ":" + std::to_string(lexeme.Offset()) + ":" +
                           std::string(lexeme.Text()));
  };
  yacc->OnCodeInsight = [raw](const TStringList& names) {
    std::string joined;
    for (int i = 0; i < names.Count(); ++i) joined += (i ? "," : "") + names[i];
    raw->codeInsight.push_back(joined);
  };
  return run;
}

// Where the lexemes of shifted tokens live: in the consumer's buffer only when asked for and
// when the consumer holds its whole input; copies otherwise. The parse is the same either way.
TEST(SSYacc, LexemeViewsOnlyOverAConsumerHoldingItsWholeInput) {
  class TWhereYacc : public TRecordingYacc {
   public:
    using TRecordingYacc::TRecordingYacc;
    TRef<SSYaccStackElement> Reduce(int production, int size) override {
      // The buffer's bounds are read again at each reduction, because a stream consumer may refill
      // or replace its buffer between two of them.
      const SSLexConsumer& consumer = *Lex()->Consumer();
      const char* begin = reinterpret_cast<const char*>(consumer.Data());
      for (int i = 0; i < size; ++i)
        if (const SSLexLexeme* lexeme = ElementFromProduction(i)->Lexeme())
          (lexeme->Text().data() >= begin && lexeme->Text().data() < begin + consumer.Filled() ? inside : outside)++;
      return TRecordingYacc::Reduce(production, size);
    }
    int inside = 0;
    int outside = 0;
  };
  struct Case {
    const char* name;
    bool stream;
    bool views;
    bool inside;
  };
  const std::string input = "a; b = c;\nd;";
  TTestGrammar grammar(kStatements);
  // The third case asks for views over a stream read four bytes at a time. The input is longer
  // than that buffer, so the texts must be copies all the same.
  for (const Case& c : {Case{"string, views", false, true, true}, Case{"string, copies", false, false, false},
                        Case{"stream, views asked", true, true, false}}) {
    SCOPED_TRACE(c.name);
    TMemoryStream stream;
    stream.WriteBuffer(input.data(), static_cast<std::int64_t>(input.size()));
    stream.SetPosition(0);
    std::unique_ptr<SSLexConsumer> consumer;
    if (c.stream) consumer = std::make_unique<SSLexStreamConsumer>(stream, 4, 4, SSLexConsumer::Binary);
    else consumer = std::make_unique<SSLexStringConsumer>(input);
    SSLex lex(consumer.get(), grammar.Lex());
    TWhereYacc yacc(&lex, grammar.Yacc());
    yacc.SetLexemeViews(c.views);
    EXPECT_FALSE(yacc.Parse());
    // "a;" gives 3 and 2, "b = c;" gives 4 and 1, "d;" gives 3 and 1.
    EXPECT_EQ(yacc.Reductions, (std::vector<int>{3, 2, 4, 1, 3, 1}));
    // Without this check the next one would also pass if no lexeme had been counted at all.
    EXPECT_GT(c.inside ? yacc.inside : yacc.outside, 0);
    EXPECT_EQ(c.inside ? yacc.outside : yacc.inside, 0);
  }
}

TEST(SSYacc, RecoversThroughErrorRulesAndKeepsTheErrorFlag) {
  TTestGrammar grammar(kStatements);
  auto run = Start(grammar, "a; b c d; e = f;");
  // True although the parser recovered and read on to the end: the error flag outlives the
  // recovery.
  EXPECT_TRUE(run->yacc->Parse());
  EXPECT_TRUE(run->yacc->ErrorInd());
  EXPECT_EQ(run->yacc->Errors, (std::vector<std::string>{"1:6:c"}));
  // Exactly what the parser accepts after "b": ";" or "=".
  EXPECT_EQ(run->codeInsight, (std::vector<std::string>{";,="}));
  // "b c d;" comes out as the single production 5. The b already shifted is dropped, c and d are
  // skipped, and the ";" completes the error rule; "e = f;" then reduces normally as 4 and 1.
  EXPECT_EQ(run->yacc->Reductions, (std::vector<int>{3, 2, 5, 1, 4, 1}));
}

TEST(SSYacc, LexicalErrorsInTheSkippedTailStillRaise) {
  TTestGrammar grammar(kStatements);
  // The c starts the recovery, which reads on in search of ";". The "#" it meets on the way starts
  // no token, and error rules cover syntax errors only, so the lexer's exception passes out.
  auto run = Start(grammar, "a; b c # d;");
  ExpectRaises<SSException>([&] { run->yacc->Parse(); }, "SSLex0105e: Invalid token, Line 1, Offset 8, #");
}

TEST(SSYacc, KitMessages) {
  // This grammar has an error rule and plain has none, so their syntax errors end differently. In
  // "a; b c d" the recovery looks for a ";" and meets the end of the input; in "aaba" there is no
  // rule to recover with.
  TTestGrammar statements(kStatements);
  TTestGrammar plain(R"(%name P
%lexer PL
%parser PY
1 A a
2 B b
%rules
s : A B | A s B ;
)");
  ScopedFolder folder;
  // Each call is stored and runs only inside ExpectRaises. The parsing cases build their own
  // consumer, lexer and parser, so one failure leaves nothing behind for the next case.
  struct Case {
    const char* what;
    std::function<void()> call;
    std::string message;
  } cases[] = {
      {"file that does not exist", [&] { SSLexFileConsumer consumer(folder.File("missing.txt")); },
       "SSLex0101e: Error opening file, " + folder.File("missing.txt")},
      {"byte where no token starts", [&] { Start(plain, "a?")->yacc->Parse(); },
       "SSLex0105e: Invalid token, Line 1, Offset 2, ?"},
      {"syntax error without error rules", [&] { Start(plain, "aaba")->yacc->Parse(); },
       "SSYacc0105e: SyncErr failed, no valid token"},
      {"input ends early", [&] { Start(plain, "aab")->yacc->Parse(); }, "SSYacc0106e: SyncErr failed, eof"},
      {"error rules that cannot resynchronise before the end",
       [&] { Start(statements, "a; b c d")->yacc->Parse(); }, "SSYacc0106e: SyncErr failed, eof"},
      {"stack past its bound",
       [&] {
         // No reduction is possible before the first b, so all 20 a's would have to be on the
         // stack; the bound of 10 is passed while they are still being shifted.
         auto run = Start(plain, std::string(20, 'a') + std::string(20, 'b'));
         run->yacc->SetMaxStackDepth(10);
         run->yacc->Parse();
       },
       "SSYacc0107e: Parse stack overflow, 10"},
      {"element index outside the production",
       [&] {
         auto run = Start(plain, "ab");
         run->yacc->Parse();
         // The parse is over and no production is being reduced, so even index 0 is invalid.
         run->yacc->ElementFromProduction(0);
       },
       "SSYacc0108e: Invalid index on ElementFromxxx"},
      {"unknown lexer table", [&] { SSLexTable::CreateResource("NOSUCHLEX"); },
       "SSLex0102e: Lexer table not found, NOSUCHLEX"},
      {"unknown parser table", [&] { SSYaccTable::CreateResource("NOSUCHYACC"); },
       "SSYacc0101e: Parser table not found, NOSUCHYACC"},
      {"unknown lexer class", [&] { CreateLexClass("NoSuchLexClass", nullptr, plain.Lex()); },
       "SSLex0107e: Lexer class not registered, NoSuchLexClass"},
      {"unknown parser class", [&] { CreateYaccClass("NoSuchYaccClass", plain.Yacc()); },
       "SSYacc0104e: Parser class not registered, NoSuchYaccClass"},
      {"parser without a lexer", [&] { SSYacc(plain.Yacc()).Parse(); }, "SSYacc0103e: Lexer missing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectRaises<SSException>(c.call, c.message);
  }
}

TEST(SSYacc, ReduceReturningNullAbortsTheParse) {
  TTestGrammar grammar(kStatements);
  auto run = Start(grammar, "a; b; c;");
  run->yacc->AbortAt = 1;
  EXPECT_TRUE(run->yacc->Parse());
  EXPECT_TRUE(run->yacc->ErrorInd());
  // The aborted production 1 is the last entry, since Reduce records it before returning null. The
  // statement "c;" is never reduced.
  EXPECT_EQ(run->yacc->Reductions, (std::vector<int>{3, 2, 3, 1}));
  EXPECT_EQ(run->yacc->TreeRoot(), nullptr);
}

TEST(SSYacc, AFailureInReduceReleasesEveryElement) {
  TTestGrammar grammar(kStatements);
  {
    auto run = Start(grammar, "a; b; c = d; e;");
    run->yacc->ThrowAt = 4;
    ExpectRaises<Exception>([&] { run->yacc->Parse(); }, "reduce failed");
    // Checked while the parser still exists and before any Reset: the elements must be released as
    // the exception leaves Parse, not later by the destructor.
    EXPECT_EQ(TTextElement::Live, 0);
    // The parser can be used again after a reset.
    run->yacc->ThrowAt = -1;
    // Reset readies the parser but supplies no input; that comes from the lexer, which needs a new
    // consumer. The assignment below destroys the old consumer, so SetConsumer has to follow
    // before anything is read.
    run->yacc->Reset();
    run->consumer = std::make_unique<SSLexStringConsumer>("x;");
    run->lex->SetConsumer(run->consumer.get());
    EXPECT_FALSE(run->yacc->Parse());
  }
  // The run is gone by now, so this also covers the elements of the second, successful parse.
  EXPECT_EQ(TTextElement::Live, 0);
}

// A parser that keeps the parse tree with AddSubTree.
class TTreeYacc : public SSYacc {
 public:
  using SSYacc::SSYacc;
  // The returned element keeps the elements of the right-hand side as its children, so the root
  // ends up holding the whole tree.
  TRef<SSYaccStackElement> Reduce(int, int) override { return AddSubTree(); }
};

TEST(SSYacc, KeepsTheParseTree) {
  TTestGrammar grammar(kStatements);
  SSLexStringConsumer consumer("a; b = c;");
  SSLex lex(&consumer, grammar.Lex());
  TTreeYacc yacc(&lex, grammar.Yacc());
  EXPECT_FALSE(yacc.Parse());
  TRef<SSYaccStackElement> root = yacc.TreeRoot();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(yacc.SymbolToString(root->Symbol()), "list");
  // The root is the reduction of list : list stmt, with "a;" under child 0 and "b = c;" under
  // child 1.
  ASSERT_EQ(root->SubTreeSize(), 2);
  SSYaccStackElement* second = root->GetSubTree(1);
  EXPECT_EQ(yacc.SymbolToString(second->Symbol()), "stmt");
  // The children are b, "=", c and ";", tokens included, which puts c at index 2.
  ASSERT_EQ(second->SubTreeSize(), 4);
  EXPECT_EQ(second->GetSubTree(2)->Lexeme()->Text(), "c");
  EXPECT_EQ(second->GetSubTree(2)->Symbol(), 1);
  EXPECT_EQ(yacc.SymbolToString(second->GetSubTree(1)->Symbol()), "=");
  // An index outside the children answers null here, whereas ElementFromProduction raises.
  EXPECT_EQ(second->GetSubTree(4), nullptr);
  EXPECT_EQ(second->GetSubTree(-1), nullptr);
  EXPECT_EQ(yacc.SymbolToString(grammar::kTokenEof), "eof");
  EXPECT_EQ(yacc.SymbolToString(16384 + 2), "start");
}

// Plain elements go back to the parser's pool when popped; one that Reduce still holds must not,
// and a recycled one comes back as if new.
TEST(SSYacc, RecyclesOnlyElementsNothingElseHolds) {
  class TKeepingYacc : public SSYacc {
   public:
    using SSYacc::SSYacc;
    TRef<SSYaccStackElement> Reduce(int, int size) override {
      for (int i = 0; i < size; ++i) {
        SSYaccStackElement* element = ElementFromProduction(i);
        // Kept takes a reference of its own, so the element is still held after the parser pops it
        // and must stay out of the pool.
        if (element->Lexeme()) Kept.emplace_back(element);
      }
      TRef<SSYaccStackElement> made = RecycledElement();
      // A recycled element that still showed its former lexeme, state, symbol or children would be
      // counted here.
      if (made->Lexeme() || made->State() != 0 || made->Symbol() != 0 || made->SubTreeSize() != 0) ++Dirty;
      return made;
    }
    std::vector<TRef<SSYaccStackElement>> Kept;
    int Dirty = 0;
  };
  TTestGrammar grammar(kStatements);
  const std::string input = "a; b = c; d; e = f; g;";
  SSLexStringConsumer consumer(input);
  SSLex lex(&consumer, grammar.Lex());
  TKeepingYacc yacc(&lex, grammar.Yacc());
  EXPECT_FALSE(yacc.Parse());
  EXPECT_EQ(yacc.Dirty, 0);
  std::string texts;
  for (const auto& element : yacc.Kept) texts += std::string(element->Lexeme()->Text()) + " ";
  // Had a kept element been reused, its place would show the text of a later token.
  EXPECT_EQ(texts, "a ; b = c ; d ; e = f ; g ; ");
}

// Records each reduction as "<production>(<token texts, empty for nonterminals>)", from the
// elements or, in token-text mode, from TokenText; with ValidTokensToo, followed by "[<the
// tokens the parser accepts then>]".
class TTextRecordingYacc : public SSYacc {
 public:
  using SSYacc::SSYacc;
  // A nonterminal has no lexeme and is written as an empty text, so production 1 with its two
  // nonterminals gives "1( )", the blank being the separator.
  TRef<SSYaccStackElement> Reduce(int production, int size) override {
    std::string record = std::to_string(production) + "(";
    for (int i = 0; i < size; ++i) {
      const SSLexLexeme* lexeme = ElementFromProduction(i)->Lexeme();
      record += (i ? " " : "") + (lexeme ? std::string(lexeme->Text()) : std::string());
    }
    Records.push_back(record + ")" + Valid());
    return RecycledElement();
  }
  bool ReduceText(int production, int size) override {
    // Raised before anything is recorded, whereas a production that aborts is recorded first and
    // then answers false.
    if (production == ThrowAt) throw Exception("reduce failed");
    std::string record = std::to_string(production) + "(";
    for (int i = 0; i < size; ++i) record += (i ? " " : "") + std::string(TokenText(i));
    Records.push_back(record + ")" + Valid());
    return production != AbortAt;
  }
  // Asked in the middle of a reduction, so comparing the records also compares the parser's state
  // at that point in both modes.
  std::string Valid() const { return ValidTokensToo ? "[" + ValidTokens().CommaText() + "]" : ""; }
  std::vector<std::string> Records;
  bool ValidTokensToo = false;
  // Only ReduceText looks at these two; Reduce ignores them.
  int AbortAt = -1;
  int ThrowAt = -1;
};

// Token-text mode reduces exactly as the element mode and hands over the same texts, whether
// they view the input or are copies (a stream read four bytes at a time), through error
// recovery and through a stack deeper than its first allocation.
TEST(SSYacc, TokenTextModeReducesAsTheElementModeWithTheSameTexts) {
  TTestGrammar statements(kStatements);
  TTestGrammar nested(R"(%name N
%lexer NL
%parser NY
1 A a
2 B b
%rules
s : A B {1} | A s B {2} ;
)");
  // Right-hand sides of 300 symbols, longer than the parse table's rows can say.
  std::string longRule;
  for (int i = 0; i < 300; ++i) longRule += " A";
  // A sentence is two t's, each either one b or 300 a's. So "b" and 300 a's reduce as 3, 2, 1, and
  // 600 a's as 2, 2, 1.
  TTestGrammar longRules("%name L\n%lexer LL\n%parser LY\n1 A a\n2 B b\n%rules\ns : t t {1} ;\nt :" +
                         longRule + " {2} | B {3} ;\n");
  struct Case {
    const char* name;
    TTestGrammar& grammar;
    std::string input;
    bool error;
  };
  // The deep stack case shifts 300 a's before its first reduction, then reduces production 1 once
  // and production 2 for the remaining 299 pairs.
  const Case cases[] = {
      {"statements", statements, "ab; c = de;\nf;", false},
      {"error recovery", statements, "a; b c d; e = f;", true},
      {"deep stack", nested, std::string(300, 'a') + std::string(300, 'b'), false},
      {"long rule", longRules, "b" + std::string(300, 'a'), false},
      {"long rules", longRules, std::string(600, 'a'), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Element mode over a string gives the expected records once; both token-text runs below are
    // compared with them.
    SSLexStringConsumer reference(c.input);
    SSLex referenceLex(&reference, c.grammar.Lex());
    TTextRecordingYacc elements(&referenceLex, c.grammar.Yacc());
    elements.ValidTokensToo = true;
    EXPECT_EQ(elements.Parse(), c.error);
    for (const bool stream : {false, true}) {
      SCOPED_TRACE(stream ? "stream" : "string");
      TMemoryStream bytes;
      bytes.WriteBuffer(c.input.data(), static_cast<std::int64_t>(c.input.size()));
      bytes.SetPosition(0);
      std::unique_ptr<SSLexConsumer> consumer;
      if (stream) consumer = std::make_unique<SSLexStreamConsumer>(bytes, 4, 4, SSLexConsumer::Binary);
      else consumer = std::make_unique<SSLexStringConsumer>(c.input);
      SSLex lex(consumer.get(), c.grammar.Lex());
      TTextRecordingYacc texts(&lex, c.grammar.Yacc());
      texts.ValidTokensToo = true;
      texts.SetTokenTextMode(true);
      EXPECT_EQ(texts.Parse(), c.error);
      EXPECT_EQ(texts.Records, elements.Records);
      // Token-text mode leaves no root, even after a successful parse.
      EXPECT_EQ(texts.TreeRoot(), nullptr);
    }
  }
}

// ReduceText answering false aborts as Reduce's null does; a failure in it passes out and the
// parser is usable after a reset; TokenText outside a reduction is the kit's index error.
TEST(SSYacc, TokenTextModeAbortsFailsAndChecksItsIndex) {
  TTestGrammar grammar(kStatements);
  SSLexStringConsumer consumer("a; b; c = d; e;");
  SSLex lex(&consumer, grammar.Lex());
  TTextRecordingYacc yacc(&lex, grammar.Yacc());
  yacc.SetTokenTextMode(true);
  yacc.AbortAt = 1;
  EXPECT_TRUE(yacc.Parse());
  EXPECT_TRUE(yacc.ErrorInd());
  // The abort comes at the second statement, on the first use of production 1; "c = d;" and "e;"
  // leave no record.
  EXPECT_EQ(yacc.Records, (std::vector<std::string>{"3(a ;)", "2()", "3(b ;)", "1( )"}));
  ExpectRaises<SSException>([&] { yacc.TokenText(0); }, "SSYacc0108e: Invalid index on ElementFromxxx");

  yacc.Reset();
  yacc.Records.clear();
  yacc.AbortAt = -1;
  yacc.ThrowAt = 4;
  SSLexStringConsumer failing("a; b = c;");
  // The lexer stays the same and is only pointed at new input, while Reset clears what the aborted
  // parse left in the parser.
  lex.SetConsumer(&failing);
  ExpectRaises<Exception>([&] { yacc.Parse(); }, "reduce failed");
  yacc.Reset();
  yacc.ThrowAt = -1;
  SSLexStringConsumer again("x;");
  lex.SetConsumer(&again);
  EXPECT_FALSE(yacc.Parse());
  // Ending with 2 and not 1 shows that the list began anew, with nothing left from the failed
  // parse.
  EXPECT_EQ(yacc.Records.back(), "2()");
}

// A bound lowered while the parse runs holds from the next push on.
TEST(SSYacc, AStackBoundLoweredDuringTheParseHolds) {
  class TLoweringYacc : public SSYacc {
   public:
    using SSYacc::SSYacc;
    TRef<SSYaccStackElement> Reduce(int production, int) override {
      // Production 2 is reduced right after "a;", with the rest still to come. By "c = d;" at the
      // latest the stack would need the list and four tokens, five entries against a bound of 3.
      if (production == 2) SetMaxStackDepth(3);
      return RecycledElement();
    }
  };
  TTestGrammar grammar(kStatements);
  SSLexStringConsumer consumer("a; b; c = d;");
  SSLex lex(&consumer, grammar.Lex());
  TLoweringYacc yacc(&lex, grammar.Yacc());
  ExpectRaises<SSException>([&] { yacc.Parse(); }, "SSYacc0107e: Parse stack overflow, 3");
}

TEST(SSYacc, ADeepTreeIsReleasedWithoutRecursion) {
  TTestGrammar grammar(kStatements);
  std::string input;
  // Each list becomes the first child of the next, so the tree gains one level per statement while
  // the parse stack stays short. Releasing it by nested destructor calls would take call-stack
  // space for every level and could exhaust it.
  for (int i = 0; i < 200000; ++i) input += "a;";
  SSLexStringConsumer consumer(input);
  SSLex lex(&consumer, grammar.Lex());
  TTreeYacc yacc(&lex, grammar.Yacc());
  EXPECT_FALSE(yacc.Parse());
  yacc.Reset();  // drops a tree 200,000 levels deep
  EXPECT_EQ(yacc.TreeRoot(), nullptr);
}

}  // namespace
}  // namespace halyard
