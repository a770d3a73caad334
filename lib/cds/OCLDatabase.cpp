/*
 * Keeps the parts of a database query as they are given at construction and answers requests made
 * of them with fixed results. A query constructor holds either separate clauses or one raw text, a
 * sequence holds a query constructor, and an iterator holds a query with its element type. No call
 * here opens a query: requests for a query, an element or generated SQL give null, zero or an
 * empty string, so callers must test a reference before using it.
 */
#include "cds/OCLDatabase.h"

#include "core/Exception.h"

namespace halyard {

TSQLQueryClass SQLiteQueryClass() { return {}; }
std::string SQLStringLiteral(const std::string& text) { return "'" + text + "'"; }
std::string SQLQuoteIdentifier(const std::string& name) { return "\"" + name + "\""; }
// The field type is not looked at: the class is null for each of them.
TRef<IRTTIClass> SQLFieldTypeClass(TFieldType) { return nullptr; }
std::string GelloExprToSQL(const TRef<IRTTIValue>&, const TRef<IRTTIClass>&) { return {}; }

// The query class is taken by value and moved in, so the caller's own copy stays usable.
TOCLDatabase::TOCLDatabase(const TRef<IRTTIClass>& instanceType, TObject* database,
                           TSQLQueryClass queryClass, bool ownDBObject)
    : TOCLTuple(instanceType), FDBObjectOwned(ownDBObject), FDatabase(database),
      Fqry_class(std::move(queryClass)) {}
TOCLDatabase::~TOCLDatabase() = default;
void TOCLDatabase::Clear() {}
std::unique_ptr<TebSQLQuery> TOCLDatabase::CreateQuery() { return nullptr; }
void TOCLDatabase::GetTableNames(TStringList&) {}

// Sets the clauses and leaves FRawSQL as its type's default; the other constructor does the
// reverse.
TSQLQueryConstructor::TSQLQueryConstructor(const std::string& name,
                                           const TRef<IOCLDatabase>& database,
                                           const std::string& source,
                                           const std::string& collectClause,
                                           const std::string& selectClause)
    : FCollectClause(collectClause), Fdatabase(database), FName(name), FSource(source),
      FSelectClause(selectClause) {}
TSQLQueryConstructor::TSQLQueryConstructor(const std::string& name,
                                           const TRef<IOCLDatabase>& database,
                                           const std::string& rawQuery)
    : Fdatabase(database), FName(name), FRawSQL(rawQuery) {}
TRef<IRTTIClass> TSQLQueryConstructor::BuildQueryClass() { return nullptr; }
TRef<ISQLQueryConstructor> TSQLQueryConstructor::CloneCollect(const std::string&) { return nullptr; }
TRef<ISQLQueryConstructor> TSQLQueryConstructor::CloneSelect(const std::string&) { return nullptr; }
std::int64_t TSQLQueryConstructor::Count() { return 0; }
std::unique_ptr<TebSQLQuery> TSQLQueryConstructor::CreateQuery() { return nullptr; }
std::string TSQLQueryConstructor::GetSQL() { return {}; }

// Shares the query constructor by reference and asks nothing of it, so creating a sequence costs
// no query.
TSQLSequence::TSQLSequence(const TRef<ISQLQueryConstructor>& queryConstructor)
    : FQueryConstructor(queryConstructor) {}
TSQLSequence::~TSQLSequence() = default;
int TSQLSequence::GetCount() { return 0; }
// The index is ignored, which agrees with a count of 0: no index is valid.
TRef<IOCLAny> TSQLSequence::GetItems(int) { return nullptr; }
TRef<IFastIterator> TSQLSequence::FastIterator() { return nullptr; }
TRef<IOCLCollection> TSQLSequence::optimized_select(const TRef<IRTTIValue>&) { return nullptr; }
TRef<IOCLCollection> TSQLSequence::optimized_collect(const TRef<IRTTIValue>&,
                                                     const TRef<IRTTIClass>&) {
  return nullptr;
}

// Takes the query over from the caller, whose pointer is null afterwards; it is freed with the
// iterator.
TSQLFastIterator::TSQLFastIterator(std::unique_ptr<TebSQLQuery> query,
                                   const TRef<IRTTIClass>& elementType)
    : FElementType(elementType), FQuery(std::move(query)) {}
TSQLFastIterator::~TSQLFastIterator() = default;
bool TSQLFastIterator::get_next_row() { return true; }
bool TSQLFastIterator::at_end() { return true; }
TRef<IRTTIClassInstance> TSQLFastIterator::GetValue() { return nullptr; }

}  // namespace halyard
