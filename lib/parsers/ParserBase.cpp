/*
 * Runs one grammar's lexer and parser over a string or a file. Parse and ParseFile each put a
 * consumer on the stack and hand it to RunParse, which builds a new lexer over it, reuses the one
 * parser, wires both to the owner's handlers and starts the parse. Which handlers are connected is
 * decided before the parse begins, so a first lexeme or code-insight handler set during a parse
 * waits for the next one.
 */
#include "parsers/ParserBase.h"

#include "core/ebLogIntf.h"
#include "parsers/SSLex.h"
#include "parsers/SSLexConsumer.h"
#include "parsers/SSRegistry.h"
#include "parsers/SSTables.h"
#include "parsers/SSYacc.h"

namespace halyard {

TParserBase::TParserBase(TTableSource source, const std::string& lexName, const std::string& yaccName,
                         const std::string& lexClassName, const std::string& yaccClassName)
    : FLexClassname(lexClassName), FYaccClassname(yaccClassName) {
  if (source == tsResource) {
    FLexTable = SSLexTable::CreateResource(lexName);
    FYaccTable = SSYaccTable::CreateResource(yaccName);
  } else {
    FLexTable = SSLexTable::Create(lexName);
    FYaccTable = SSYaccTable::Create(yaccName);
  }
}

TParserBase::TParserBase(std::unique_ptr<SSLexTable> lexTable, std::unique_ptr<SSYaccTable> yaccTable,
                         const std::string& lexClassName, const std::string& yaccClassName)
    : FLexTable(std::move(lexTable)),
      FYaccTable(std::move(yaccTable)),
      FLexClassname(lexClassName),
      FYaccClassname(yaccClassName) {}

// Lexer, parser, lexer table, parser table, in that order.
TParserBase::~TParserBase() {
  // The lexer holds a reference to its table and pointers into the table's arrays, so it goes
  // before the table does.
  FLex.reset();
  FYacc.reset();
  FLexTable.reset();
  FYaccTable.reset();
}

TRef<TParserBase> TParserBase::CreateForParser(const std::string& lexResName, const std::string& yaccResName,
                                               const std::string& lexClassName, const std::string& yaccClassName) {
  TRef<TParserBase> parser = MakeRef<TParserBase>(tsResource, lexResName, yaccResName, lexClassName, yaccClassName);
  parser->InitializeClasses();
  return parser;
}

TRef<TParserBase> TParserBase::CreateForParserTables(std::unique_ptr<SSLexTable> lexTable,
                                                     std::unique_ptr<SSYaccTable> yaccTable,
                                                     const std::string& lexClassName,
                                                     const std::string& yaccClassName) {
  TRef<TParserBase> parser =
      MakeRef<TParserBase>(std::move(lexTable), std::move(yaccTable), lexClassName, yaccClassName);
  parser->InitializeClasses();
  return parser;
}

TRef<TParserBase> TParserBase::CreateForParserTest(const std::string& lexFileName, const std::string& yaccFileName,
                                                   const std::string& lexClassName,
                                                   const std::string& yaccClassName) {
  TRef<TParserBase> parser = MakeRef<TParserBase>(tsFile, lexFileName, yaccFileName, lexClassName, yaccClassName);
  parser->InitializeClasses();
  return parser;
}

SSYacc* TParserBase::GetParser() {
  if (!FYacc) FYacc = CreateYaccClass(FYaccClassname, *FYaccTable);
  return FYacc.get();
}

void TParserBase::RelayError(const SSLexLexeme& lexeme) {
  std::string value = lexeme.GetValue();
  QDLogger().SendFmtMsg(kParseErrorLogFormat, {lexeme.Token(), lexeme.Line(), lexeme.Offset(), value});
  if (FOnError) FOnError(value, lexeme.Line(), lexeme.Offset(), lexeme.Token());
}

bool TParserBase::RunParse(SSLexConsumer& consumer, bool relayLexerErrors) {
  // A fresh lexer carries no handlers from the previous run, which is why OnLexeme and OnError
  // below are set when wanted and not cleared otherwise.
  FLex.reset();
  FLex = CreateLexClass(FLexClassname, &consumer, *FLexTable);
  SSYacc* parser = GetParser();
  parser->SetLex(FLex.get());
  // The lexer must not reach the consumer once this parse is over, whichever way it ends.
  struct TDetach {
    SSLex* lex;
    ~TDetach() { lex->SetConsumer(nullptr); }
  } detach{FLex.get()};
  // Left unset without a handler, so that SSLex::Next can keep its short path for one-byte tokens,
  // which it takes only while OnLexeme is empty.
  if (FOnLexeme) {
    FLex->OnLexeme = [this](const SSLexLexeme& lexeme) {
      FOnLexeme(lexeme.GetValue(), lexeme.Line(), lexeme.Offset(), lexeme.Token());
    };
  }
  auto relay = [this](const SSLexLexeme& lexeme) { RelayError(lexeme); };
  parser->OnError = relay;
  if (relayLexerErrors) FLex->OnError = relay;
  // The parser is kept from run to run, so its event is assigned even when empty; otherwise a
  // handler the owner has since removed would still be called.
  parser->OnCodeInsight = FOnCodeInsight ? SSYacc::TCodeInsightEvent(FOnCodeInsight) : SSYacc::TCodeInsightEvent();
  parser->Reset();
  BeforeParse();
  // SSYacc::Parse returns true when an error was met, so the result is turned round for callers.
  // An exception skips AfterParse, while TDetach still runs.
  bool errorMet = parser->Parse();
  AfterParse();
  return !errorMet;
}

bool TParserBase::Parse(const std::string& input) {
  SSLexStringConsumer consumer(input, SSLexConsumer::Binary);
  return RunParse(consumer, true);
}

bool TParserBase::ParseFile(const std::string& fileName) {
  // Text mode drops carriage returns and end-of-file marks before the lexer counts offsets, so a
  // dropped byte inside a line shifts the offsets after it. A bad token still raises, but the
  // lexer does not relay it to the owner first.
  SSLexFileConsumer consumer(fileName, 32768, 32768, SSLexConsumer::Text);
  return RunParse(consumer, false);
}

}  // namespace halyard
