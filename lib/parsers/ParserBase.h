// The base of the program's grammar parsers: owns one grammar's two tables, makes its lexer and
// parser by registered class name, parses a string or a file, and relays lexeme, error and
// code-insight events to its owner.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "core/StringList.h"
#include "core/ebInterface.h"

namespace halyard {

class SSLex;
class SSLexConsumer;
class SSLexLexeme;
class SSLexTable;
class SSYacc;
class SSYaccTable;

// handler(lexeme text, line, offset, token); line and offset from 1, the offset in bytes.
using THaveLexeme = std::function<void(const std::string& lexeme, int line, int offset, int token)>;
// handler(names of the tokens valid where a syntax error was met).
using THaveCodeInsight = std::function<void(const TStringList& lookAheads)>;

// The display class of a token for syntax colouring.
enum THighlight { hlNormal, hlBold, hlIdentifier, hlKeyword, hlString, hlNumber, hlError };

// The error relay's log line.
inline constexpr const char* kParseErrorLogFormat = "Parse Error: %d Line: %d Offset: %d Value: %s";

class IParser : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{6DC29ED1-B102-4D99-897A-F0F55956D677}";
  virtual SSLex* GetLexer() = 0;
  virtual THaveLexeme GetOnLexeme() = 0;
  virtual THaveLexeme GetOnError() = 0;
  virtual THaveCodeInsight GetOnCodeInsight() = 0;
  virtual SSYacc* GetParser() = 0;
  virtual bool Parse(const std::string& input) = 0;
  virtual bool ParseFile(const std::string& fileName) = 0;
  virtual THighlight SelectTextAttribute(int token) = 0;
  virtual void SetOnLexeme(THaveLexeme handler) = 0;
  virtual void SetOnError(THaveLexeme handler) = 0;
  virtual void SetOnCodeInsight(THaveCodeInsight handler) = 0;
};

class TParserBase : public TebInterfacedObject, public virtual IParser {
 public:
  // Where the constructor with names finds the tables: registered resources, or grammar files
  // compiled on the spot (a developer's tables).
  enum TTableSource { tsResource, tsFile };

  // Loads both tables (SSException when one cannot be found or read) and keeps the class names.
  TParserBase(TTableSource source, const std::string& lexName, const std::string& yaccName,
              const std::string& lexClassName, const std::string& yaccClassName);
  // Takes two loaded tables and owns them.
  TParserBase(std::unique_ptr<SSLexTable> lexTable, std::unique_ptr<SSYaccTable> yaccTable,
              const std::string& lexClassName, const std::string& yaccClassName);
  ~TParserBase() override;

  // The three ways of making a plain parser; each calls InitializeClasses on the new object.
  static TRef<TParserBase> CreateForParser(const std::string& lexResName, const std::string& yaccResName,
                                           const std::string& lexClassName, const std::string& yaccClassName);
  static TRef<TParserBase> CreateForParserTables(std::unique_ptr<SSLexTable> lexTable,
                                                 std::unique_ptr<SSYaccTable> yaccTable,
                                                 const std::string& lexClassName, const std::string& yaccClassName);
  static TRef<TParserBase> CreateForParserTest(const std::string& lexFileName, const std::string& yaccFileName,
                                               const std::string& lexClassName, const std::string& yaccClassName);

  virtual void AfterParse() {}
  virtual void BeforeParse() {}
  virtual void InitializeClasses() {}

  SSLex* GetLexer() override { return FLex.get(); }
  THaveLexeme GetOnLexeme() override { return FOnLexeme; }
  THaveLexeme GetOnError() override { return FOnError; }
  THaveCodeInsight GetOnCodeInsight() override { return FOnCodeInsight; }
  // The parser, made on first use from the class registered under the parser class name.
  SSYacc* GetParser() override;
  bool Parse(const std::string& input) override;
  bool ParseFile(const std::string& fileName) override;
  THighlight SelectTextAttribute(int token) override { return hlNormal; }
  void SetOnLexeme(THaveLexeme handler) override { FOnLexeme = std::move(handler); }
  void SetOnError(THaveLexeme handler) override { FOnError = std::move(handler); }
  void SetOnCodeInsight(THaveCodeInsight handler) override { FOnCodeInsight = std::move(handler); }

  SSLexTable& LexTable() const { return *FLexTable; }
  SSYaccTable& YaccTable() const { return *FYaccTable; }

 private:
  bool RunParse(SSLexConsumer& consumer, bool relayLexerErrors);
  void RelayError(const SSLexLexeme& lexeme);

  std::unique_ptr<SSLexTable> FLexTable;
  std::unique_ptr<SSYaccTable> FYaccTable;
  std::string FLexClassname;
  THaveLexeme FOnLexeme;
  THaveLexeme FOnError;
  THaveCodeInsight FOnCodeInsight;
  std::string FYaccClassname;
  std::unique_ptr<SSLex> FLex;
  std::unique_ptr<SSYacc> FYacc;
};

}  // namespace halyard
