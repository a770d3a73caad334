// Registries of the grammar run time: table resources by name and lexer and parser classes by
// name. They are filled by explicit registration calls at start-up (each library's
// Register<Library>()), read by TParserBase; safe to use from any thread.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "parsers/builder/GrammarTables.h"

namespace halyard {

class SSLex;
class SSLexConsumer;
class SSLexTable;
class SSYacc;
class SSYaccTable;

// Registering a name again replaces the earlier entry.
void RegisterLexTable(const std::string& resourceName, const grammar::TLexTableView* table);
void RegisterYaccTable(const std::string& resourceName, const grammar::TYaccTableView* table);
// Null when the name is not registered.
const grammar::TLexTableView* FindLexTable(const std::string& resourceName);
const grammar::TYaccTableView* FindYaccTable(const std::string& resourceName);

using TLexClassFactory = std::function<std::unique_ptr<SSLex>(SSLexConsumer* consumer, SSLexTable& table)>;
using TYaccClassFactory = std::function<std::unique_ptr<SSYacc>(SSYaccTable& table)>;

void RegisterLexClass(const std::string& className, TLexClassFactory factory);
void RegisterYaccClass(const std::string& className, TYaccClassFactory factory);
// Registers `className` as a plain SSLex, whose token names come from its table.
void RegisterTableLexClass(const std::string& className);

template <class T>
void RegisterYaccClassOf(const std::string& className) {
  RegisterYaccClass(className, [](SSYaccTable& table) -> std::unique_ptr<SSYacc> { return std::make_unique<T>(table); });
}

// Raise SSException "SSLex0107e" / "SSYacc0104e" naming a class that is not registered.
std::unique_ptr<SSLex> CreateLexClass(const std::string& className, SSLexConsumer* consumer, SSLexTable& table);
std::unique_ptr<SSYacc> CreateYaccClass(const std::string& className, SSYaccTable& table);

}  // namespace halyard
