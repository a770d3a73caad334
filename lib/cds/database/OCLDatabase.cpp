#include "cds/database/OCLDatabase.h"

#include <cctype>

#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "core/ebLogIntf.h"
#include "hl7db/ebSQLiteQuery.h"
#include "ocl/ebOCLImpl.h"
#include "rtti/model/RTTIClass.h"
#include "rtti/model/RTTIProperty.h"
#include "rtti/values/RttiReferences.h"
#include "store/SQLiteDB.h"
#include "util/ebString.h"

namespace halyard {

namespace {

constexpr const char* kSQLAssertionFailure = "Assertion failure";
constexpr const char* kSQLElementIntfNotSupported = "Interface not supported (%s)";

TRef<IOCLAny> SQLValueOf(IInterface* value) {
  return TRef<IOCLAny>(InterfaceCast<IOCLAny>(value));
}

// The query layer's answer as one owned object: a query class that makes nothing is a fault of
// the caller that built the database.
std::unique_ptr<TebSQLQuery> NewSQLQueryOf(const TSQLQueryClass& queryClass, TObject* database) {
  HALYARD_ASSERT(queryClass, kSQLAssertionFailure);
  std::unique_ptr<TebSQLQuery> query = queryClass();
  HALYARD_ASSERT(query != nullptr, kSQLAssertionFailure);
  query->SetDatabase(database);
  return query;
}

// The result columns of a prepared statement (the query layer lists its fields only once the
// statement is open).
int SQLColumnCount(TebSQLQuery& query) {
  if (auto* sqlite = dynamic_cast<TebSQLiteQuery*>(&query))
    return sqlite->Statement().ColumnCount();
  return query.FieldCount();
}

void SetSQLStatementText(TebSQLQuery& query, const std::string& sql) {
  query.SQL().Clear();
  query.SQL().Add(sql);
}

// A column's text with trailing blanks removed (leading blanks stay).
std::string SQLColumnText(TebSQLQuery& query, int column) {
  return TrimTrailingSpaces(query.GetFields(column).AsString());
}

// The current row of `query` as a value of `rowClass`: a plain value from column 0, or a tuple
// with one property per column; empty columns stay unset.
TRef<IOCLAny> SQLRowValue(TebSQLQuery& query, const TRef<IRTTIClass>& rowClass) {
  HALYARD_ASSERT(rowClass, kSQLAssertionFailure);
  if (rowClass->GetClassKind() != rtti_class) {
    const std::string text = SQLColumnText(query, 0);
    if (text.empty()) return nullptr;
    return SQLValueOf(rowClass->CreateInstanceFromString(text).get());
  }
  auto tuple = MakeRef<TOCLTuple>(rowClass);
  const int columns = SQLColumnCount(query);
  HALYARD_ASSERT(columns == rowClass->GetPropertyCount(), kSQLAssertionFailure);
  for (int i = 0; i < columns; ++i) {
    const std::string text = SQLColumnText(query, i);
    if (text.empty()) continue;
    TRef<IRTTIProperty> prop = rowClass->GetProperties(i);
    TRef<IRTTIClass> type = prop ? prop->GetPropertyType() : nullptr;
    HALYARD_ASSERT(type, kSQLAssertionFailure);
    // A text, and a number in the Real's own form, are kept in the tuple as a record's load
    // keeps them; any other value is made from its text.
    if (!tuple->SetPropertyFromText(prop, type, text))
      tuple->SetProperty(prop, TRef<IInterface>(type->CreateInstanceFromString(text).get()));
  }
  return TRef<IOCLAny>(static_cast<IOCLTuple*>(tuple.get()));
}

// A literal number as the rule wrote it: digits with an optional sign, fraction and exponent.
// Anything else (a locale's separator, "NAN", "INF") has no SQL form here.
bool IsPlainSQLNumber(const std::string& text) {
  std::size_t at = 0;
  auto digits = [&] {
    const std::size_t start = at;
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) ++at;
    return at > start;
  };
  if (at < text.size() && (text[at] == '-' || text[at] == '+')) ++at;
  if (!digits()) return false;
  if (at < text.size() && text[at] == '.') {
    ++at;
    if (!digits()) return false;
  }
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    ++at;
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) ++at;
    if (!digits()) return false;
  }
  return at == text.size();
}

// A method name that may stand in SQL text as an operator or function word: a plain word, or
// operator characters only. A name with quotes, blanks or separators has no SQL form.
bool IsSQLOperatorName(const std::string& name) {
  // Two dashes or a slash and a star would open an SQL comment.
  if (name.empty() || name.find("--") != std::string::npos || name.find("/*") != std::string::npos)
    return false;
  const bool word = std::isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_';
  for (char ch : name) {
    const auto c = static_cast<unsigned char>(ch);
    if (word ? !(std::isalnum(c) || c == '_')
             : std::string_view("<>=!+-*/%|&").find(ch) == std::string_view::npos)
      return false;
  }
  return true;
}

TRef<IRTTIValue> SQLParamAt(const TRef<IRTTIElementList>& params, int index) {
  return Supports<IRTTIValue>(params->GetItems(index));
}

std::string SQLLiteralText(const TRef<IRTTILiteral>& literal) {
  TRef<IRTTIClass> type = literal->GetValueType();
  const TRTTIClassKind kind = type ? type->GetClassKind() : rtti_undefined;
  const std::string text = literal->GetasString();
  switch (kind) {
    case rtti_string:
      return SQLStringLiteral(text);
    case rtti_integer:
    case rtti_real:
      return IsPlainSQLNumber(text) ? text : std::string();
    case rtti_boolean:
      return text == "true" || text == "false" ? text : std::string();
    default:
      return {};
  }
}

// Turns an iterator expression into SQL text over the rows of one statement. `rowClasses` are
// the classes the iteration variable may have: the row class and those of the wider sequences it
// was selected from (a select keeps the columns but names a new class). Empty text: no SQL form.
class TSQLExprTranslator {
 public:
  // `iteratorAddress` is the address of the operation's own iteration variable; kAnyIterator
  // takes the one row variable the expression names.
  static constexpr std::int32_t kAnyIterator = -1;
  TSQLExprTranslator(const std::vector<TRef<IRTTIClass>>& rowClasses,
                     const TRef<IRTTIClass>& rowClass, std::int32_t iteratorAddress)
      : FRowClasses(rowClasses), FRowClass(rowClass), FIteratorAddress(iteratorAddress) {}

  std::string Translate(const TRef<IRTTIValue>& expr) {
    const std::string text = Text(expr);
    return FFailed ? std::string() : text;
  }

 private:
  std::string Text(const TRef<IRTTIValue>& expr) {
    if (!expr || FFailed) return {};
    if (TRef<IRTTIMethodCall> call = Supports<IRTTIMethodCall>(expr)) return CallText(call);
    if (TRef<IRTTIPropertyRef> ref = Supports<IRTTIPropertyRef>(expr)) return RefText(ref);
    if (TRef<IRTTILiteral> literal = Supports<IRTTILiteral>(expr)) return SQLLiteralText(literal);
    return {};
  }

  std::string CallText(const TRef<IRTTIMethodCall>& call) {
    const std::string name = call->GetName();
    if (!IsSQLOperatorName(name)) return {};
    TRef<IRTTIElementList> params = call->Getparams();
    const int count = params ? params->GetCount() : 0;
    if (count > 1) return {};
    TRef<IRTTIValue> target = call->Getclassref();
    const std::string targetText = Text(target);
    if (targetText.empty()) return {};
    if (count == 0) return "(" + name + " " + targetText + ")";
    const std::string paramText = Text(SQLParamAt(params, 0));
    if (paramText.empty()) return {};
    std::string op = name;
    TRef<IRTTIClass> targetType = target ? target->GetValueType() : nullptr;
    if ((op == "+" || op == "concat") && targetType && targetType->GetClassKind() == rtti_string)
      op = "||";
    // The rule language's / always divides as reals; SQL's divides integers to an integer.
    if (op == "/") return "(" + targetText + " / CAST(" + paramText + " AS REAL))";
    return "(" + targetText + " " + op + " " + paramText + ")";
  }

  std::string RefText(const TRef<IRTTIPropertyRef>& ref) {
    const bool rows = FRowClass && FRowClass->GetClassKind() == rtti_class;
    // The element itself: a plain value is the collected column; a whole row has no SQL form.
    if (IsIterator(ref)) return rows ? std::string() : std::string("Self");
    // A member of the element: its column.
    TRef<IRTTIPropertyRef> receiver = Supports<IRTTIPropertyRef>(ref->Getclassref());
    TRef<IRTTIProperty> column = rows && receiver && IsIterator(receiver)
                                     ? FRowClass->GetPropertyByName(ref->GetName())
                                     : nullptr;
    // Anything else (a variable or property outside the element) is left to the caller.
    return column ? SQLQuoteIdentifier(column->GetName()) : std::string();
  }

  // The iteration variable: a reference without receiver to a variable of a row class that has
  // no declared value (a let has one). A second such variable, or one that is not the
  // operation's own (an enclosing iteration's, fixed for each of its elements), makes the
  // expression one without SQL form.
  bool IsIterator(const TRef<IRTTIPropertyRef>& ref) {
    TRef<IRTTIProperty> variable = ref->Getpropertyref();
    if (ref->Getclassref() || !variable || variable->GetPropertyValue()) return false;
    TRef<IRTTIClass> type = variable->GetPropertyType();
    bool ofRows = false;
    for (const TRef<IRTTIClass>& rowClass : FRowClasses)
      ofRows = ofRows || rowClass.get() == type.get();
    if (!ofRows) return false;
    if (FIteratorAddress != kAnyIterator && variable->GetPropertyAddress() != FIteratorAddress)
      FFailed = true;
    if (FIterator && FIterator != variable.get()) FFailed = true;
    FIterator = variable.get();
    return !FFailed;
  }

  const std::vector<TRef<IRTTIClass>>& FRowClasses;
  TRef<IRTTIClass> FRowClass;
  std::int32_t FIteratorAddress;
  IRTTIProperty* FIterator = nullptr;
  bool FFailed = false;
};

}  // namespace

TSQLQueryClass SQLiteQueryClass() {
  return [] { return std::unique_ptr<TebSQLQuery>(std::make_unique<TebSQLiteQuery>()); };
}

// ----------------------------------------------------------------------------------------------
// SQL text

namespace {

// `text` enclosed in `quote`, each inner `quote` doubled.
std::string SQLQuoted(const std::string& text, char quote) {
  std::string quoted(1, quote);
  for (char ch : text) {
    if (ch == quote) quoted += quote;
    quoted += ch;
  }
  return quoted + quote;
}

}  // namespace

std::string SQLStringLiteral(const std::string& text) {
  return SQLQuoted(text, '\'');
}

std::string SQLQuoteIdentifier(const std::string& name) {
  return SQLQuoted(name, '"');
}

TRef<IRTTIClass> SQLFieldTypeClass(TFieldType fieldType) {
  switch (fieldType) {
    case ftSmallint:
    case ftInteger:
    case ftLargeint:
      return OCLSystemClass(&TOCLSystemClasses::Integer);
    case ftFloat:
    case ftDate:
    case ftDateTime:
      return OCLSystemClass(&TOCLSystemClasses::Real);
    default:
      return OCLSystemClass(&TOCLSystemClasses::String);
  }
}

std::string GelloExprToSQL(const TRef<IRTTIValue>& expr, const TRef<IRTTIClass>& rowClass) {
  const std::vector<TRef<IRTTIClass>> rowClasses{rowClass};
  return TSQLExprTranslator(rowClasses, rowClass, TSQLExprTranslator::kAnyIterator).Translate(expr);
}

// ----------------------------------------------------------------------------------------------
// TOCLDatabase

TOCLDatabase::TOCLDatabase(const TRef<IRTTIClass>& instanceType, TObject* database,
                           TSQLQueryClass queryClass, bool ownDBObject)
    : TOCLTuple(instanceType),
      FDBObjectOwned(ownDBObject),
      FDatabase(database),
      Fqry_class(std::move(queryClass)) {}

TOCLDatabase::~TOCLDatabase() {
  if (FDBObjectOwned) delete FDatabase;
}

void TOCLDatabase::Clear() {
  TRef<IRTTIClass> type = GetInstanceType();
  const int count = type ? type->GetPropertyCount() : 0;
  for (int i = 0; i < count; ++i) SetProperty(type->GetProperties(i), nullptr);
}

std::unique_ptr<TebSQLQuery> TOCLDatabase::CreateQuery() {
  return NewSQLQueryOf(Fqry_class, FDatabase);
}

void TOCLDatabase::GetTableNames(TStringList& list) {
  std::unique_ptr<TebSQLQuery> query = NewSQLQueryOf(Fqry_class, nullptr);
  query->GetTableNames(FDatabase, list);
}

// ----------------------------------------------------------------------------------------------
// TSQLQueryConstructor

TSQLQueryConstructor::TSQLQueryConstructor(const std::string& name,
                                           const TRef<IOCLDatabase>& database,
                                           const std::string& source,
                                           const std::string& collectClause,
                                           const std::string& selectClause)
    : FCollectClause(collectClause),
      Fdatabase(database),
      FName(name),
      FSource(source),
      FSelectClause(selectClause) {
  QDLogger().SendFmtMsg("TSQLQueryConstructor.Create %s", {GetSQL()});
}

TSQLQueryConstructor::TSQLQueryConstructor(const std::string& name,
                                           const TRef<IOCLDatabase>& database,
                                           const std::string& rawQuery)
    : Fdatabase(database), FName(name), FRawSQL(rawQuery) {
  QDLogger().SendFmtMsg("TSQLQueryConstructor.Create %s", {GetSQL()});
}

std::string TSQLQueryConstructor::GetSQL() {
  std::string sql;
  if (!FRawSQL.empty())
    sql = FRawSQL;
  else if (!FCollectClause.empty())
    sql = "select " + FCollectClause + " as Self from " + FSource;
  else
    sql = "select * from " + FSource;
  if (!FSelectClause.empty()) sql += " where " + FSelectClause;
  return sql;
}

std::unique_ptr<TebSQLQuery> TSQLQueryConstructor::CreateQuery() {
  HALYARD_ASSERT(Fdatabase, kSQLAssertionFailure);
  std::unique_ptr<TebSQLQuery> query = Fdatabase->CreateQuery();
  const std::string sql = GetSQL();
  SetSQLStatementText(*query, sql);
  QDLogger().SendFmtMsg("query created %s", {sql});
  return query;
}

std::int64_t TSQLQueryConstructor::Count() {
  HALYARD_ASSERT(Fdatabase, kSQLAssertionFailure);
  std::string sql;
  if (!FRawSQL.empty())
    sql = "select count(1) from (" + FRawSQL + ")";
  else if (!FCollectClause.empty() || !FSelectClause.empty())
    sql = "select count(1) from (" + GetSQL() + ")";
  else
    sql = "select count(1) from " + FSource;
  std::unique_ptr<TebSQLQuery> query = Fdatabase->CreateQuery();
  SetSQLStatementText(*query, sql);
  query->Prepare();
  query->Open();
  const std::int64_t count = query->GetEOF() ? 0 : query->GetFields(0).AsInt64();
  QDLogger().SendFmtMsg("count = %d", {query->RowsAffected()});
  query->Close();
  return count;
}

TRef<ISQLQueryConstructor> TSQLQueryConstructor::CloneSelect(const std::string& selectClause) {
  const std::string where =
      FSelectClause.empty() ? selectClause : FSelectClause + " AND " + selectClause;
  if (!FRawSQL.empty()) {
    // A stored statement is the source of the narrower one.
    return MakeRef<TSQLQueryConstructor>("Select_" + FName, Fdatabase, "(" + FRawSQL + ")", "",
                                         selectClause);
  }
  return MakeRef<TSQLQueryConstructor>("Select_" + FName, Fdatabase, FSource, FCollectClause,
                                       where);
}

TRef<ISQLQueryConstructor> TSQLQueryConstructor::CloneCollect(const std::string& collectClause) {
  if (!FRawSQL.empty())
    return MakeRef<TSQLQueryConstructor>("Collect_" + FName, Fdatabase, "(" + FRawSQL + ")",
                                         collectClause, "");
  if (!FCollectClause.empty())
    return MakeRef<TSQLQueryConstructor>("Collect_" + FName, Fdatabase, "(" + GetSQL() + ")",
                                         collectClause, "");
  return MakeRef<TSQLQueryConstructor>("Collect_" + FName, Fdatabase, FSource, collectClause,
                                       FSelectClause);
}

TRef<IRTTIClass> TSQLQueryConstructor::BuildQueryClass() {
  std::unique_ptr<TebSQLQuery> query = CreateQuery();
  query->Prepare();
  const int columns = SQLColumnCount(*query);
  TRef<IRTTIClass> rowClass;
  if (columns == 1 && UpperCase(query->FieldNameAtIndex(0)) == "SELF") {
    rowClass = SQLFieldTypeClass(query->FieldType(0));
  } else {
    auto made = MakeRef<TRTTIClass>(FName, OCLSystemClass(&TOCLSystemClasses::Any));
    rowClass = TRef<IRTTIClass>(static_cast<IRTTIClass*>(made.get()));
    rowClass->SetClassKind(rtti_class);
    rowClass->SetInstanceImpl(&TOCLTuple::Factory());
    rowClass->SetResolved(true);
    for (int i = 0; i < columns; ++i) {
      const std::string column = query->FieldNameAtIndex(i);
      // The class refuses a name it already knows, also an inherited member's ("=", "oclType"),
      // and a name holding "::" keeps only its part after it: either way the next counter.
      std::string name = column;
      for (int counter = 1;; ++counter) {
        auto property = MakeRef<TRTTIProperty>(name, SQLFieldTypeClass(query->FieldType(i)));
        if (!rowClass->GetPropertyByName(property->GetName()) &&
            rowClass->AddMember(TRef<IRTTIElement>(property.get())))
          break;
        name = column + "_" + std::to_string(counter);
      }
    }
    HALYARD_ASSERT(rowClass->GetPropertyCount() == columns, kSQLAssertionFailure);
  }
  const std::string qualifier = rowClass->GetQualifier();
  const std::string name = (qualifier.empty() ? std::string() : qualifier + "::") + "Sequence(" +
                           rowClass->GetName() + ")";
  auto sequence = MakeRef<TRTTIClass>(name, OCLSystemClass(&TOCLSystemClasses::Sequence), rowClass);
  TRef<IRTTIClass> sequenceClass(static_cast<IRTTIClass*>(sequence.get()));
  sequenceClass->SetClassKind(rtti_sequence);
  sequenceClass->SetElementType(rowClass);
  return sequenceClass;
}

// ----------------------------------------------------------------------------------------------
// TSQLSequence

TSQLSequence::TSQLSequence(const TRef<ISQLQueryConstructor>& queryConstructor)
    : TSQLSequence(queryConstructor,
                   queryConstructor ? queryConstructor->BuildQueryClass() : TRef<IRTTIClass>()) {}

TSQLSequence::TSQLSequence(const TRef<ISQLQueryConstructor>& queryConstructor,
                           const TRef<IRTTIClass>& sequenceClass)
    : TOCLSequence(nullptr, false), FQueryConstructor(queryConstructor) {
  HALYARD_ASSERT(FQueryConstructor && sequenceClass, kSQLAssertionFailure);
  sequenceClass->SetResolved(true);
  SetInstanceType(sequenceClass);
  FRowClasses.push_back(ElementType());
}

namespace {

// A sequence of plain values seen through the typed interface of the System sequence of their
// class. Like every SQL sequence it is read only: storing elements does nothing.
template <class TSequenceIntf, class TElementIntf>
class TSQLTypedSequence : public TSQLSequence, public virtual TSequenceIntf {
 public:
  TSQLTypedSequence(const TRef<ISQLQueryConstructor>& queryConstructor,
                    const TRef<IRTTIClass>& sequenceClass)
      : TSQLSequence(queryConstructor, sequenceClass) {}
  using TOCLCollection::Add;
  using TOCLCollection::SetItems;
  void SetItems(std::int32_t, const TRef<TElementIntf>&) override {}

 protected:
  TRef<TElementIntf> Typed(int index) {
    TRef<IOCLAny> element = GetItems(index);
    TElementIntf* typed = element ? InterfaceCast<TElementIntf>(element.get()) : nullptr;
    if (element && !typed)
      throw EInvalidCast(
          Format(kSQLElementIntfNotSupported, {std::string(TElementIntf::kInterfaceName)}));
    return TRef<TElementIntf>(typed);
  }
};

class TSQLSequence_String_ : public TSQLTypedSequence<ISequence_String_, IOCLString> {
 public:
  using TSQLTypedSequence::TSQLTypedSequence;
  void Add(const std::string&) override {}
  TRef<IOCLString> GetItemsString(std::int32_t index) override { return Typed(index); }
};

class TSQLSequence_Integer_ : public TSQLTypedSequence<ISequence_Integer_, IOCLInteger> {
 public:
  using TSQLTypedSequence::TSQLTypedSequence;
  TRef<IOCLInteger> GetItemsInteger(std::int32_t index) override { return Typed(index); }
};

class TSQLSequence_Real_ : public TSQLTypedSequence<ISequence_Real_, IOCLReal> {
 public:
  using TSQLTypedSequence::TSQLTypedSequence;
  TRef<IOCLReal> GetItemsReal(std::int32_t index) override { return Typed(index); }
};

}  // namespace

TRef<TSQLSequence> NewSQLSequence(const TRef<ISQLQueryConstructor>& queryConstructor) {
  HALYARD_ASSERT(queryConstructor, kSQLAssertionFailure);
  TRef<IRTTIClass> sequenceClass = queryConstructor->BuildQueryClass();
  IRTTIClass* element = sequenceClass->GetElementType().get();
  if (element == OCLSystemClass(&TOCLSystemClasses::String).get())
    return MakeRef<TSQLSequence_String_>(queryConstructor, sequenceClass);
  if (element == OCLSystemClass(&TOCLSystemClasses::Integer).get())
    return MakeRef<TSQLSequence_Integer_>(queryConstructor, sequenceClass);
  if (element == OCLSystemClass(&TOCLSystemClasses::Real).get())
    return MakeRef<TSQLSequence_Real_>(queryConstructor, sequenceClass);
  return MakeRef<TSQLSequence>(queryConstructor, sequenceClass);
}

TSQLSequence::~TSQLSequence() {
  if (FIndexQuery && FIndex >= 0) FIndexQuery->Close();
}

int TSQLSequence::GetCount() {
  if (FCount < 0) FCount = FQueryConstructor->Count();
  return FCount > kSQLIndexLimit ? kSQLIndexLimit : static_cast<int>(FCount);
}

TRef<IOCLAny> TSQLSequence::GetItems(int index) {
  if (index < 0) return nullptr;
  // One forward cursor: a row before its position is reached by starting over.
  if (FIndexQuery && index < FIndex) {
    FIndexQuery->Close();
    FIndex = -1;
  }
  if (!FIndexQuery) FIndexQuery = FQueryConstructor->CreateQuery();
  if (FIndex < 0) {
    FIndexQuery->Open();
    FIndex = 0;
  }
  while (!FIndexQuery->GetEOF() && FIndex < index && FIndex < FIndexLimit) {
    FIndexQuery->Next();
    ++FIndex;
  }
  if (FIndexQuery->GetEOF()) return nullptr;
  if (FIndex >= FIndexLimit)
    return TRef<IOCLAny>(static_cast<IOCLAny*>(TOCLAny::CreateNull(kSQLIndexLimitReached).get()));
  return SQLRowValue(*FIndexQuery, ElementType());
}

TRef<IFastIterator> TSQLSequence::FastIterator() {
  return TRef<IFastIterator>(
      MakeRef<TSQLFastIterator>(FQueryConstructor->CreateQuery(), ElementType()).get());
}

namespace {
// The sequence of a narrowed statement, or null when the engine refuses the statement (a method
// with no SQL counterpart, a name that is no column): the caller then evaluates the expression
// element by element over the rows of the wider statement.
TRef<TSQLSequence> NarrowedSQLSequence(const TRef<ISQLQueryConstructor>& narrowed) {
  try {
    return NewSQLSequence(narrowed);
  } catch (const ESQLite3& e) {
    QDLogger().SendFmtMsg("SQL statement not usable, evaluating by element: %s : %s",
                          {narrowed->GetSQL(), std::string(e.what())});
    return nullptr;
  }
}

}  // namespace

TRef<IOCLCollection> TSQLSequence::optimized_select(const TRef<IRTTIValue>& iterator_expr,
                                                    std::int32_t iterator_address) {
  const std::string sql =
      TSQLExprTranslator(FRowClasses, ElementType(), iterator_address).Translate(iterator_expr);
  if (sql.empty()) return nullptr;
  TRef<TSQLSequence> selected = NarrowedSQLSequence(FQueryConstructor->CloneSelect(sql));
  if (!selected) return nullptr;
  // The same columns under a new class: variables of the classes before it stay its elements.
  selected->FRowClasses.insert(selected->FRowClasses.begin(), FRowClasses.begin(),
                               FRowClasses.end());
  return TRef<IOCLCollection>(static_cast<IOCLSequence*>(selected.get()));
}

TRef<IOCLCollection> TSQLSequence::optimized_collect(const TRef<IRTTIValue>& iterator_expr,
                                                     const TRef<IRTTIClass>&,
                                                     std::int32_t iterator_address) {
  const std::string sql =
      TSQLExprTranslator(FRowClasses, ElementType(), iterator_address).Translate(iterator_expr);
  if (sql.empty()) return nullptr;
  TRef<TSQLSequence> collected = NarrowedSQLSequence(FQueryConstructor->CloneCollect(sql));
  return collected ? TRef<IOCLCollection>(static_cast<IOCLSequence*>(collected.get())) : nullptr;
}

void TSQLSequence::SetIndexLimit(std::int32_t limit) {
  FIndexLimit = limit;
}

// ----------------------------------------------------------------------------------------------
// TSQLFastIterator

TSQLFastIterator::TSQLFastIterator(std::unique_ptr<TebSQLQuery> query,
                                   const TRef<IRTTIClass>& elementType)
    : FElementType(elementType), FQuery(std::move(query)) {
  HALYARD_ASSERT(FQuery != nullptr, kSQLAssertionFailure);
  FQuery->Open();
}

TSQLFastIterator::~TSQLFastIterator() {
  if (FQuery) FQuery->Close();
}

bool TSQLFastIterator::get_next_row() {
  if (!FQuery) {
    FElement = nullptr;
    return true;
  }
  if (FQuery->GetEOF()) {
    FElement = nullptr;
    FQuery->Close();
    return true;
  }
  FElement = SQLRowValue(*FQuery, FElementType);
  FQuery->Next();
  return false;
}

bool TSQLFastIterator::at_end() {
  return !FQuery || FQuery->GetEOF();
}

TRef<IRTTIClassInstance> TSQLFastIterator::GetValue() {
  return TRef<IRTTIClassInstance>(FElement.get());
}

}  // namespace halyard
