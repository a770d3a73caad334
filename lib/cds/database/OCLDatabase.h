// An SQL database as a rule value: one object whose properties are lazy sequences, one per table
// or stored query. Nothing is read until a rule counts, indexes or iterates a sequence; a select
// or collect over such a sequence becomes a narrower statement (WHERE and SELECT clauses) instead
// of a walk over every row. A narrowed statement the engine refuses falls back to that walk.
//
// SQL text built from rule expressions is safe by construction: string literals are quoted with
// inner quotes doubled, column names are double-quoted with inner double quotes doubled, numbers
// are written without the locale. Callers that name tables (the data packages) quote them with
// SQLQuoteIdentifier before handing them over as a source.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "hl7db/ebSQLQueryBase.h"
#include "ocl/ebOCLCollections.h"
#include "ocl/ebOCLTuple.h"
#include "rtti/values/RttiValues.h"

namespace halyard {

class TStringList;

// A query class: makes a new query of one TebSQLQuery descendant, without owner.
using TSQLQueryClass = std::function<std::unique_ptr<TebSQLQuery>()>;
// The query class of SQLite connections (TebSQLiteQuery over a TSQLiteDatabase).
TSQLQueryClass SQLiteQueryClass();

inline constexpr const char* kSQLIndexLimitReached = "SQL index limit reached";
inline constexpr std::int32_t kSQLIndexLimit = 2147483647;

// ---- SQL text

// 'text' with every inner single quote doubled.
std::string SQLStringLiteral(const std::string& text);
// "name" with every inner double quote doubled.
std::string SQLQuoteIdentifier(const std::string& name);
// The GELLO class of a result column's field type: System::Integer, System::Boolean, System::Real
// or System::String.
TRef<IRTTIClass> SQLFieldTypeClass(TFieldType fieldType);
// The SQL text of an iterator expression over elements of `rowClass`; empty when some part has
// no SQL form (the caller then evaluates the expression element by element).
std::string GelloExprToSQL(const TRef<IRTTIValue>& expr, const TRef<IRTTIClass>& rowClass);

// ---- The database

class IOCLDatabase : public virtual IOCLTuple {
 public:
  static constexpr TGUID kIID = GUIDLiteral("8D3F6A21-4C7B-4E95-A2D8-1B6E0F9C3A57");
  static constexpr std::string_view kInterfaceName = "IOCLDatabase";
  // Sets every property value to nil; run before the package is freed (the sequences refer back
  // to the database).
  virtual void Clear() = 0;
  // A new query attached to the connection; the caller owns it.
  virtual std::unique_ptr<TebSQLQuery> CreateQuery() = 0;
  // The tables of the connection, in the order the engine lists them.
  virtual void GetTableNames(TStringList& list) = 0;
};

// A tuple of a root class whose properties are the tables or queries (the data package adds them
// and stores a TSQLSequence in each).
class TOCLDatabase : public TOCLTuple, public virtual IOCLDatabase {
 public:
  // `database` is the connection (a TSQLiteDatabase for SQLite); with `ownDBObject` it is freed
  // with the object.
  TOCLDatabase(const TRef<IRTTIClass>& instanceType, TObject* database, TSQLQueryClass queryClass,
               bool ownDBObject);
  ~TOCLDatabase() override;

  void Clear() override;
  std::unique_ptr<TebSQLQuery> CreateQuery() override;
  void GetTableNames(TStringList& list) override;
  TObject* Database() const { return FDatabase; }

 private:
  bool FDBObjectOwned = false;
  TObject* FDatabase = nullptr;
  TSQLQueryClass Fqry_class;
};

// ---- The statement

class ISQLQueryConstructor : public virtual IInterface {
 public:
  static constexpr TGUID kIID = GUIDLiteral("3A7C1E94-6B28-4D0F-9E53-C4A1F72B8D06");
  static constexpr std::string_view kInterfaceName = "ISQLQueryConstructor";
  // The sequence class of the statement's rows (the statement is prepared, not run).
  virtual TRef<IRTTIClass> BuildQueryClass() = 0;
  virtual TRef<ISQLQueryConstructor> CloneCollect(const std::string& collectClause) = 0;
  virtual TRef<ISQLQueryConstructor> CloneSelect(const std::string& selectClause) = 0;
  // The number of rows of the statement (one count statement).
  virtual std::int64_t Count() = 0;
  // A new query with the statement text set; the caller owns it.
  virtual std::unique_ptr<TebSQLQuery> CreateQuery() = 0;
  virtual std::string GetName() = 0;
  virtual std::string GetSQL() = 0;
};

// An immutable description of one SELECT statement.
class TSQLQueryConstructor : public TebInterfacedObject, public virtual ISQLQueryConstructor {
 public:
  // A statement over a source: a quoted table name or a parenthesised statement.
  TSQLQueryConstructor(const std::string& name, const TRef<IOCLDatabase>& database,
                       const std::string& source, const std::string& collectClause,
                       const std::string& selectClause);
  // A complete statement given as is.
  TSQLQueryConstructor(const std::string& name, const TRef<IOCLDatabase>& database,
                       const std::string& rawQuery);

  TRef<IRTTIClass> BuildQueryClass() override;
  TRef<ISQLQueryConstructor> CloneCollect(const std::string& collectClause) override;
  TRef<ISQLQueryConstructor> CloneSelect(const std::string& selectClause) override;
  std::int64_t Count() override;
  std::unique_ptr<TebSQLQuery> CreateQuery() override;
  std::string GetName() override { return FName; }
  std::string GetSQL() override;

 private:
  std::string FCollectClause;
  TRef<IOCLDatabase> Fdatabase;
  std::string FName;
  std::string FRawSQL;
  std::string FSource;
  std::string FSelectClause;
};

// ---- The lazy sequence and its iterator

// The rows of a constructor's statement as a sequence: counted by one count statement, indexed
// along one forward cursor kept open between calls, iterated by streaming. Make them with
// NewSQLSequence, which gives a sequence of plain values (one column named self) the System
// typed-sequence interface that rules compiled against Sequence(String) and its kin call.
class TSQLSequence : public TOCLSequence {
 public:
  // Prepares the statement (its errors are raised here) to build the sequence's class.
  explicit TSQLSequence(const TRef<ISQLQueryConstructor>& queryConstructor);
  // With the class BuildQueryClass of the constructor gave.
  TSQLSequence(const TRef<ISQLQueryConstructor>& queryConstructor,
               const TRef<IRTTIClass>& sequenceClass);
  ~TSQLSequence() override;

  int GetCount() override;
  TRef<IOCLAny> GetItems(int index) override;
  TRef<IFastIterator> FastIterator() override;
  // The expression as SQL over these rows when its only row variable is the operation's own
  // (the one at `iterator_address`); a condition on an enclosing iteration's variable is left to
  // the element-by-element evaluation.
  TRef<IOCLCollection> optimized_select(const TRef<IRTTIValue>& iterator_expr,
                                        std::int32_t iterator_address) override;
  TRef<IOCLCollection> optimized_collect(const TRef<IRTTIValue>& iterator_expr,
                                         const TRef<IRTTIClass>& result_class,
                                         std::int32_t iterator_address) override;

  const TRef<ISQLQueryConstructor>& QueryConstructor() const { return FQueryConstructor; }
  // Lowers the index limit (tests reach it with a few rows).
  void SetIndexLimit(std::int32_t limit);

 private:
  // The row classes an iteration variable over these rows may have: this sequence's and those
  // of the sequences it was selected from.
  std::vector<TRef<IRTTIClass>> FRowClasses;
  std::int64_t FCount = -1;
  std::int32_t FIndex = -1;
  std::int32_t FIndexLimit = kSQLIndexLimit;
  std::unique_ptr<TebSQLQuery> FIndexQuery;
  TRef<ISQLQueryConstructor> FQueryConstructor;
};

// A new sequence over the statement: of the typed System sequence class (String, Integer, Real,
// Boolean) when its elements are plain values of one of them.
TRef<TSQLSequence> NewSQLSequence(const TRef<ISQLQueryConstructor>& queryConstructor);

// Streams the rows of one query (owned, opened at creation, closed when exhausted).
class TSQLFastIterator : public TebInterfacedObject, public virtual IFastIterator {
 public:
  // Raises "Assertion failure" without a query.
  TSQLFastIterator(std::unique_ptr<TebSQLQuery> query, const TRef<IRTTIClass>& elementType);
  ~TSQLFastIterator() override;

  // False while a row was taken into Element; true (Element cleared) once the rows are done.
  bool get_next_row();
  bool Advance() override { return get_next_row(); }
  void get_next() override { get_next_row(); }
  bool at_end() override;
  TRef<IOCLAny> CurrentElement() override { return FElement; }
  TRef<IOCLAny> Element() const { return FElement; }
  TRef<IRTTIClassInstance> GetValue() override;

 private:
  TRef<IOCLAny> FElement;
  TRef<IRTTIClass> FElementType;
  std::unique_ptr<TebSQLQuery> FQuery;
};

}  // namespace halyard
