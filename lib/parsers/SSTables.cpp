#include "parsers/SSTables.h"

#include <fstream>

#include "parsers/SSException.h"
#include "parsers/SSRegistry.h"
#include "parsers/builder/GrammarBuilder.h"

namespace halyard {

namespace {

grammar::TGrammarTables BuildFromFile(const std::string& fileName, TSSErrorKind faultKind) {
  std::ifstream probe(fileName, std::ios::binary);
  if (!probe) throw SSException(TSSErrorKind::ssFileOpen, {fileName});
  try {
    return grammar::BuildGrammarFile(fileName);
  } catch (const grammar::TGrammarError& e) {
    throw SSException(faultKind, {std::string(e.what())});
  }
}

}  // namespace

SSLexTable::SSLexTable(const grammar::TLexTableView& view) : FView(view), FName(view.grammar ? view.grammar : "") {}
SSLexTable::~SSLexTable() = default;

std::unique_ptr<SSLexTable> SSLexTable::CreateResource(const std::string& resourceName) {
  const grammar::TLexTableView* view = FindLexTable(resourceName);
  if (!view) throw SSException(TSSErrorKind::ssLexTableNotFound, {resourceName});
  return std::make_unique<SSLexTable>(*view);
}

std::unique_ptr<SSLexTable> SSLexTable::Create(const std::string& fileName) {
  grammar::TGrammarTables built = BuildFromFile(fileName, TSSErrorKind::ssLexTableInvalid);
  if (!built.hasLexer) throw SSException(TSSErrorKind::ssLexTableInvalid, {fileName + ": no tokens"});
  std::unique_ptr<SSLexTable> table(new SSLexTable());
  table->FOwned = std::make_unique<grammar::TLexTables>(std::move(built.lex));
  table->FView = table->FOwned->View();
  table->FName = table->FOwned->grammar;
  return table;
}

SSYaccTable::SSYaccTable(const grammar::TYaccTableView& view) : FView(view), FName(view.grammar ? view.grammar : "") {}
SSYaccTable::~SSYaccTable() = default;

std::unique_ptr<SSYaccTable> SSYaccTable::CreateResource(const std::string& resourceName) {
  const grammar::TYaccTableView* view = FindYaccTable(resourceName);
  if (!view) throw SSException(TSSErrorKind::ssYaccTableNotFound, {resourceName});
  return std::make_unique<SSYaccTable>(*view);
}

std::unique_ptr<SSYaccTable> SSYaccTable::Create(const std::string& fileName) {
  grammar::TGrammarTables built = BuildFromFile(fileName, TSSErrorKind::ssYaccTableInvalid);
  if (!built.hasParser) throw SSException(TSSErrorKind::ssYaccTableInvalid, {fileName + ": no rules"});
  std::unique_ptr<SSYaccTable> table(new SSYaccTable());
  table->FOwned = std::make_unique<grammar::TYaccTables>(std::move(built.yacc));
  table->FView = table->FOwned->View();
  table->FName = table->FOwned->grammar;
  return table;
}

}  // namespace halyard
