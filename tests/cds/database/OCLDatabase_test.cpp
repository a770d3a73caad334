// SQL databases as rule values, over a small SQLite database in memory: each rule's select or
// collect beside the statement it became and the rows it gave; row classes and values, index
// access along the one cursor, counting, iterators, and the statements the engine refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cds/database/OCLDatabase.h"
#include "core/Exception.h"
#include "core/StringList.h"
#include "gello/ebGellov2Parser.h"
#include "hl7db/ebSQLiteQuery.h"
#include "json/RegisterJSON.h"
#include "ocl/RegisterOCL.h"
#include "ocl/ebOCLImpl.h"
#include "ocl/ebOCLTuple.h"
#include "rtti/model/RTTIClass.h"
#include "rtti/model/RTTIProperty.h"
#include "store/SQLiteDB.h"

namespace halyard {
namespace {

// Table t, rows in insertion order (index 0 .. 5).
const char* const kSQLFixtureRows[] = {"25, 'Ann', 60.5, NULL",       "35, 'Bob', 80.5, '  lead'",
                                       "45, 'O''Hara', 70.25, 'x  '", "31, 'Cy', NULL, ''",
                                       "52, 'Dee', 90, 'n'",          "19, 'Eve', 55, NULL"};

// A value as the tables below write it: a row as its property values joined by "/" ("-" for an
// unset one), a plain value as its text, "nil" for none, "undefined: ..." for a null value.
std::string SQLRowText(const TRef<IOCLAny>& value) {
  if (!value) return "nil";
  if (value->unDefined()) return "undefined: " + value->GetExceptionMessage();
  TRef<IRTTIClass> type = value->GetInstanceType();
  if (!type || type->GetClassKind() != rtti_class) return value->GetasString();
  std::string text;
  for (int i = 0; i < type->GetPropertyCount(); ++i) {
    TRef<IRTTIClassInstance> member = value->GetPropertyByName(type->GetProperties(i)->GetName());
    text += (i ? "/" : "") + (member ? member->GetasString() : std::string("-"));
  }
  return text;
}

std::string SQLRowsText(const TRef<IOCLAny>& value) {
  TRef<IOCLCollection> rows = Supports<IOCLCollection>(value);
  if (!rows) return "not a collection: " + SQLRowText(value);
  std::string text;
  TRef<IFastIterator> walk = rows->FastIterator();
  for (bool first = true; !walk->Advance(); first = false)
    text += (first ? "" : ", ") + SQLRowText(walk->CurrentElement());
  return text;
}

class OCLDatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterJSON();
    RegisterOCL();
    CreateOCLRegistry();
    Db = new TSQLiteDatabase();
    Db->Open(":memory:");
    Db->Execute("create table t (age INTEGER, name TEXT, weight REAL, note TEXT)");
    for (const char* row : kSQLFixtureRows)
      Db->Execute(std::string("insert into t values (") + row + ")");
    TOCLClassRegistry& registry = OCLRegistry();
    registry.RegisterPackage("DB", {});
    auto root = MakeRef<TRTTIClass>("Root", registry.Globals()->Get_Any());
    Root = TRef<IRTTIClass>(root.get());
    Root->SetClassKind(rtti_class);
    registry.GetPackage("DB")->AddMember(TRef<IRTTIElement>(Root.get()));
    auto database = MakeRef<TOCLDatabase>(Root, Db, SQLiteQueryClass(), true);
    Database = TRef<IOCLDatabase>(static_cast<IOCLDatabase*>(database.get()));
    Table = NewSequence(
        MakeRef<TSQLQueryConstructor>("DB::t", Database, SQLQuoteIdentifier("t"), "", ""));
    Root->AddMember(
        TRef<IRTTIElement>(MakeRef<TRTTIProperty>("t", Table->GetInstanceType()).get()));
    // A property of the context, outside the rows.
    Root->AddMember(
        TRef<IRTTIElement>(MakeRef<TRTTIProperty>("limit", registry.SystemClasses.Integer).get()));
    Root->RebuildPropertyList();
    Database->SetPropertyByName("t",
                                TRef<IRTTIClassInstance>(static_cast<IOCLSequence*>(Table.get())));
  }
  void TearDown() override {
    Table = nullptr;
    if (Database) Database->Clear();
    Database = nullptr;
    ReleaseOCLRegistry();
  }

  TRef<TSQLSequence> NewSequence(const TRef<ISQLQueryConstructor>& constructor) {
    return NewSQLSequence(constructor);
  }
  TRef<TSQLSequence> RawSequence(const std::string& sql) {
    return NewSequence(MakeRef<TSQLQueryConstructor>("DB::raw", Database, sql));
  }
  TRef<IOCLAny> Run(const std::string& body) {
    TRef<IGellov2Parser> parser = CreateGelloParser();
    return parser->ExecuteGello("imports DB\ncontext Root\n" + body,
                                TRef<IOCLAny>(static_cast<IOCLAny*>(Database.get())), nullptr,
                                gello_version_unspecified);
  }
  static std::string StatementOf(const TRef<IOCLAny>& value) {
    auto* sequence = dynamic_cast<TSQLSequence*>(value.get());
    return sequence ? sequence->QueryConstructor()->GetSQL() : "(by element)";
  }

  TSQLiteDatabase* Db = nullptr;
  TRef<IRTTIClass> Root;
  TRef<IOCLDatabase> Database;
  TRef<TSQLSequence> Table;
};

// Each rule, the statement its select and collect became ("(by element)": evaluated row by row
// over the wider statement) and the rows it gave.
TEST_F(OCLDatabaseTest, RulesBecomeStatements) {
  struct {
    const char* rule;
    const char* statement;
    const char* rows;
  } cases[] = {
      {"t", "select * from \"t\"",
       "25/Ann/60.5/-, 35/Bob/80.5/  lead, 45/O'Hara/70.25/x, 31/Cy/-/-, 52/Dee/90/n, 19/Eve/55/-"},
      {"t->select(age > 30)", "select * from \"t\" where (\"age\" > 30)",
       "35/Bob/80.5/  lead, 45/O'Hara/70.25/x, 31/Cy/-/-, 52/Dee/90/n"},
      {"t->select(x | x.age > 30)", "select * from \"t\" where (\"age\" > 30)",
       "35/Bob/80.5/  lead, 45/O'Hara/70.25/x, 31/Cy/-/-, 52/Dee/90/n"},
      // A string literal's quote is doubled.
      {"t->select(name = \"O'Hara\")", "select * from \"t\" where (\"name\" = 'O''Hara')",
       "45/O'Hara/70.25/x"},
      // String + is SQL's concatenation.
      {"t->select(name + 'y' = 'Boby')", "select * from \"t\" where ((\"name\" || 'y') = 'Boby')",
       "35/Bob/80.5/  lead"},
      {"t->select(not (age > 30))", "select * from \"t\" where (not (\"age\" > 30))",
       "25/Ann/60.5/-, 19/Eve/55/-"},
      {"t->select(age > 30 and weight < 75.5)",
       "select * from \"t\" where ((\"age\" > 30) and (\"weight\" < 75.5))", "45/O'Hara/70.25/x"},
      // Division as the rule language divides, not as SQL divides integers.
      {"t->select(age / 2 > 17)", "select * from \"t\" where ((\"age\" / CAST(2 AS REAL)) > 17)",
       "35/Bob/80.5/  lead, 45/O'Hara/70.25/x, 52/Dee/90/n"},
      // A constant let is folded into the literal.
      {"let lim : Integer = 40\nt->select(age >= lim)", "select * from \"t\" where (\"age\" >= 40)",
       "45/O'Hara/70.25/x, 52/Dee/90/n"},
      {"t->select(age > 30)->select(age < 50)",
       "select * from \"t\" where (\"age\" > 30) AND (\"age\" < 50)",
       "35/Bob/80.5/  lead, 45/O'Hara/70.25/x, 31/Cy/-/-"},
      {"t->collect(name)", "select \"name\" as Self from \"t\"", "Ann, Bob, O'Hara, Cy, Dee, Eve"},
      {"t->select(age > 30)->collect(name)",
       "select \"name\" as Self from \"t\" where (\"age\" > 30)", "Bob, O'Hara, Cy, Dee"},
      {"t->collect(name)->collect(n | n + '!')",
       "select (Self || '!') as Self from (select \"name\" as Self from \"t\")",
       "Ann!, Bob!, O'Hara!, Cy!, Dee!, Eve!"},
      {"t->collect(age)->select(a | a > 40)", "select \"age\" as Self from \"t\" where (Self > 40)",
       "45, 52"},
      // A NULL column collects as no element.
      {"t->collect(note)", "select \"note\" as Self from \"t\"", "nil,   lead, x, nil, n, nil"},
      // No SQL form: a method without SQL counterpart, values from outside the row.
      {"t->select(age.abs() > 50)", "(by element)", "52/Dee/90/n"},
      {"let lim : Integer = t->size() * 7\nt->collect(age)->select(a | a > lim)", "(by element)",
       "45, 52"},
      {"t->collect(age)->select(a | a > limit)", "(by element)", ""},
      {"t->select(age > limit)", "(by element)", ""},
      // A nested condition on the enclosing element only is that element's, not the rows'.
      {"t->select(x | t->select(y | x.age > 50)->notEmpty())", "(by element)", "52/Dee/90/n"},
      {"t->select(x | t->collect(y | x.age)->includes(52))", "(by element)", "52/Dee/90/n"},
      {"t->select(x | t->select(y | y.age > x.age)->isEmpty())", "(by element)", "52/Dee/90/n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rule);
    TRef<IOCLAny> result = Run(c.rule);
    ASSERT_TRUE(result);
    EXPECT_EQ(StatementOf(result), c.statement);
    EXPECT_EQ(SQLRowsText(result), c.rows);
  }
  // Counting a selection runs one count statement over it.
  EXPECT_EQ(SQLRowText(Run("t->select(age > 30)->size()")), "4");
  EXPECT_EQ(SQLRowText(Run("t->collect(name)->size()")), "6");
}

// The other operations of a sequence see the rows as any sequence's elements.
TEST_F(OCLDatabaseTest, OtherOperationsOverRows) {
  struct {
    const char* rule;
    const char* value;
  } cases[] = {
      {"t->sortedBy(age).first()", "19/Eve/55/-"},
      {"t->collect(age)->sum()", "207"},
      {"t->collect(weight)->sum()", "356.25"},
      {"t->exists(age = 52)", "true"},
      {"t->forAll(age > 18)", "true"},
      {"t->collect(age)->reverse()", "19, 52, 31, 45, 35, 25"},
      {"t->collect(name)->asSet()->size()", "6"},
      {"t->iterate(x; acc : Integer = 0 | acc + x.age)", "207"},
      {"t->select(age > 100)->isEmpty()", "true"},
      {"t->collect(age)->includes(45)", "true"},
      {"t->collect(name).at(3)", "O'Hara"},
      {"t->reject(age > 30)->size()", "2"},
  };
  for (const auto& c : cases) {
    TRef<IOCLAny> value = Run(c.rule);
    EXPECT_EQ(Supports<IOCLCollection>(value) ? SQLRowsText(value) : SQLRowText(value), c.value)
        << c.rule;
  }
}

TEST_F(OCLDatabaseTest, RowClasses) {
  Db->Execute("create table kinds (n NUMBER, r REAL, i INTEGER, s TEXT, b BLOB, v VARCHAR(5))");
  TRef<IRTTIClass> kinds =
      NewSequence(MakeRef<TSQLQueryConstructor>("DB::kinds", Database, "kinds", "", ""))
          ->GetInstanceType();
  EXPECT_EQ(kinds->QualifiedName(), "DB::Sequence(kinds)");
  EXPECT_TRUE(kinds->IsClass(OCLRegistry().SystemClasses.Sequence));
  TRef<IRTTIClass> row = kinds->GetElementType();
  EXPECT_EQ(row->QualifiedName(), "DB::kinds");
  EXPECT_TRUE(row->IsClass(OCLRegistry().SystemClasses.Any));
  std::string shape;
  for (int i = 0; i < row->GetPropertyCount(); ++i)
    shape += row->GetProperties(i)->GetName() + ":" +
             row->GetProperties(i)->GetPropertyType()->GetName() + " ";
  EXPECT_EQ(shape, "n:Real r:Real i:Integer s:String b:String v:String ");

  // Two columns of one name: the second gets a counter.
  TRef<IRTTIClass> twice =
      RawSequence("select name, age, name, name from t")->GetInstanceType()->GetElementType();
  ASSERT_EQ(twice->GetPropertyCount(), 4);
  EXPECT_EQ(twice->GetProperties(2)->GetName(), "name_1");
  EXPECT_EQ(twice->GetProperties(3)->GetName(), "name_2");

  // One column named self, in any case, gives plain values of the column's class.
  for (const char* self : {"Self", "sElF", "SELF"}) {
    TRef<TSQLSequence> plain = RawSequence(std::string("select age as ") + self + " from t");
    EXPECT_EQ(plain->GetInstanceType()->GetElementType().get(),
              OCLRegistry().SystemClasses.Integer.get())
        << self;
    EXPECT_EQ(plain->GetInstanceType()->QualifiedName(), "System::Sequence(Integer)");
    EXPECT_EQ(SQLRowsText(TRef<IOCLAny>(static_cast<IOCLSequence*>(plain.get()))),
              "25, 35, 45, 31, 52, 19");
  }
  // One column of another name is still a row.
  EXPECT_EQ(SQLRowsText(TRef<IOCLAny>(
                static_cast<IOCLSequence*>(RawSequence("select age from t where age < 30").get()))),
            "25, 19");
  EXPECT_EQ(RawSequence("select age from t")->GetInstanceType()->GetElementType()->GetClassKind(),
            rtti_class);
}

// A row keeps a text, and a number the database gives in the Real's own form, in the row's place
// as a record's load does, and reads every column as the value made from its text.
TEST_F(OCLDatabaseTest, ARowKeepsItsNumbersAndShortTextsAndReadsThemAsMadeFromTheirText) {
  Db->Execute("create table m (v REAL, c TEXT)");
  Db->Execute("insert into m values (60.5, 'kg'), (70.3, 'mm[Hg]'), (-3.25, 'a longer text')");
  const struct Row {
    const char* value;
    bool valueKept;
    const char* code;
    bool codeKept;
  } rows[] = {{"60.5", true, "kg", true}, {"70.3", false, "mm[Hg]", true},
              {"-3.25", true, "a longer text", false}};
  TRef<TSQLSequence> sequence = RawSequence("select v, c from m");
  TRef<IFastIterator> walk = sequence->FastIterator();
  TOCLClassRegistry& registry = OCLRegistry();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.value);
    ASSERT_FALSE(walk->Advance());
    TRef<IOCLAny> element = walk->CurrentElement();
    auto* tuple = dynamic_cast<TOCLTuple*>(element.get());
    ASSERT_TRUE(tuple);
    TRef<IRTTIClass> type = element->GetInstanceType();
    const struct Column {
      const char* name;
      const char* text;
      bool kept;
      TRef<IRTTIClass> columnClass;
    } columns[] = {{"v", row.value, row.valueKept, registry.SystemClasses.Real},
                   {"c", row.code, row.codeKept, registry.SystemClasses.String}};
    for (const Column& column : columns) {
      TRef<IRTTIProperty> prop = type->GetPropertyByName(column.name);
      ASSERT_TRUE(prop);
      const TOCLItemPlace& place = tuple->HeldItemsIfLoaded()->Place(prop->GetPropertyIndex());
      double number = 0;
      std::string text;
      EXPECT_EQ(place.HeldNumber(number) || place.HeldText(text), column.kept) << column.name;
      TRef<IRTTIClassInstance> value = element->GetPropertyByName(column.name);
      ASSERT_TRUE(value);
      TRef<IRTTIClassInstance> reference = column.columnClass->CreateInstanceFromString(column.text);
      EXPECT_EQ(value->GetInstanceType().get(), reference->GetInstanceType().get()) << column.name;
      EXPECT_EQ(value->GetasString(), reference->GetasString()) << column.name;
    }
  }
}

TEST_F(OCLDatabaseTest, IndexAccessAlongOneCursor) {
  EXPECT_EQ(Table->GetCount(), 6);
  // Forward, then back: the rows of the statement's order either way.
  EXPECT_EQ(SQLRowText(Table->GetItems(2)), "45/O'Hara/70.25/x");
  EXPECT_EQ(SQLRowText(Table->GetItems(5)), "19/Eve/55/-");
  EXPECT_EQ(SQLRowText(Table->GetItems(3)), "31/Cy/-/-");
  EXPECT_EQ(SQLRowText(Table->GetItems(3)), "31/Cy/-/-");
  EXPECT_EQ(SQLRowText(Table->GetItems(0)), "25/Ann/60.5/-");
  EXPECT_EQ(SQLRowText(Table->GetItems(6)), "nil");
  EXPECT_EQ(SQLRowText(Table->GetItems(60)), "nil");
  EXPECT_EQ(SQLRowText(Table->GetItems(-1)), "nil");
  EXPECT_EQ(SQLRowText(Table->GetItems(1)), "35/Bob/80.5/  lead");
  // The rule language's 1-based at and its ends go the same way.
  EXPECT_EQ(SQLRowText(Run("t->at(2)")), "35/Bob/80.5/  lead");
  EXPECT_EQ(SQLRowText(Run("t->last()")), "19/Eve/55/-");

  // Past the index limit: the null value instead of a row.
  Table->SetIndexLimit(3);
  EXPECT_EQ(SQLRowText(Table->GetItems(4)), std::string("undefined: ") + kSQLIndexLimitReached);
  EXPECT_EQ(SQLRowText(Table->GetItems(2)), "45/O'Hara/70.25/x");
}

TEST_F(OCLDatabaseTest, RawStatements) {
  TRef<TSQLSequence> young = RawSequence("select name, age from t where age < 40 order by age");
  EXPECT_EQ(young->QueryConstructor()->GetSQL(),
            "select name, age from t where age < 40 order by age");
  // Counting wraps the statement, whatever it ends with.
  EXPECT_EQ(young->GetCount(), 4);
  EXPECT_EQ(SQLRowsText(TRef<IOCLAny>(static_cast<IOCLSequence*>(young.get()))),
            "Eve/19, Ann/25, Cy/31, Bob/35");
  // A narrower statement over a stored one takes it as its source.
  TRef<TSQLSequence> selected =
      NewSequence(young->QueryConstructor()->CloneSelect("(\"age\" > 30)"));
  EXPECT_EQ(
      selected->QueryConstructor()->GetSQL(),
      "select * from (select name, age from t where age < 40 order by age) where (\"age\" > 30)");
  EXPECT_EQ(SQLRowsText(TRef<IOCLAny>(static_cast<IOCLSequence*>(selected.get()))),
            "Cy/31, Bob/35");
  EXPECT_EQ(selected->QueryConstructor()->GetName(), "Select_DB::raw");
  TRef<TSQLSequence> collected = NewSequence(young->QueryConstructor()->CloneCollect("\"name\""));
  EXPECT_EQ(collected->QueryConstructor()->GetSQL(),
            "select \"name\" as Self from (select name, age from t where age < 40 order by age)");
  EXPECT_EQ(collected->GetCount(), 4);
  EXPECT_EQ(collected->QueryConstructor()->GetName(), "Collect_DB::raw");
}

TEST_F(OCLDatabaseTest, IteratorsStreamRowsOnTheirOwn) {
  TRef<IFastIterator> first = Table->FastIterator();
  TRef<IFastIterator> second = Table->FastIterator();
  EXPECT_FALSE(first->Advance());
  EXPECT_EQ(SQLRowText(Table->GetItems(4)), "52/Dee/90/n");
  EXPECT_FALSE(first->Advance());
  EXPECT_FALSE(second->Advance());
  EXPECT_EQ(SQLRowText(first->CurrentElement()), "35/Bob/80.5/  lead");
  EXPECT_EQ(SQLRowText(second->CurrentElement()), "25/Ann/60.5/-");
  EXPECT_EQ(SQLRowText(Table->GetItems(5)), "19/Eve/55/-");
  int rest = 0;
  while (!first->Advance()) ++rest;
  EXPECT_EQ(rest, 4);
  EXPECT_TRUE(first->at_end());
  EXPECT_FALSE(first->CurrentElement());
  // Once done it stays done.
  EXPECT_TRUE(first->Advance());

  try {
    TSQLFastIterator none(nullptr, Table->GetInstanceType()->GetElementType());
    ADD_FAILURE() << "an iterator without query was made";
  } catch (const Exception& e) {
    EXPECT_EQ(std::string(e.what()).rfind("Assertion failure", 0), 0u) << e.what();
  }
}

TEST_F(OCLDatabaseTest, TheDatabaseObject) {
  Db->Execute("create table \"we\"\"ird\" (\"a\"\"b\" INTEGER)");
  Db->Execute("insert into \"we\"\"ird\" values (7)");
  TStringList names;
  Database->GetTableNames(names);
  ASSERT_EQ(names.Count(), 2);
  EXPECT_EQ(names[0], "t");
  EXPECT_EQ(names[1], "we\"ird");
  // A table name quoted for the source, whatever it holds.
  TRef<TSQLSequence> weird = NewSequence(
      MakeRef<TSQLQueryConstructor>("DB::weird", Database, SQLQuoteIdentifier(names[1]), "", ""));
  EXPECT_EQ(weird->QueryConstructor()->GetSQL(), "select * from \"we\"\"ird\"");
  EXPECT_EQ(weird->GetInstanceType()->GetElementType()->GetProperties(0)->GetName(), "a\"b");
  EXPECT_EQ(SQLRowsText(TRef<IOCLAny>(static_cast<IOCLSequence*>(weird.get()))), "7");
  EXPECT_EQ(weird->GetCount(), 1);

  std::unique_ptr<TebSQLQuery> query = Database->CreateQuery();
  ASSERT_TRUE(query);
  EXPECT_EQ(query->Database(), static_cast<TObject*>(Db));

  // Clear drops every table's sequence.
  EXPECT_TRUE(Database->GetPropertyByName("t"));
  Database->Clear();
  EXPECT_FALSE(Database->GetPropertyByName("t"));
}

TEST_F(OCLDatabaseTest, SQLTextForms) {
  struct {
    std::string text, literal, identifier;
  } cases[] = {
      {"plain", "'plain'", "\"plain\""},
      {"O'Hara", "'O''Hara'", "\"O'Hara\""},
      {"''", "''''''", "\"''\""},
      {"a\"b", "'a\"b'", "\"a\"\"b\""},
      {"x'); drop table t; --", "'x''); drop table t; --'", "\"x'); drop table t; --\""},
      {"", "''", "\"\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SQLStringLiteral(c.text), c.literal) << c.text;
    EXPECT_EQ(SQLQuoteIdentifier(c.text), c.identifier) << c.text;
  }
  // A literal holding a statement stays a literal.
  TRef<IOCLAny> none = Run("t->select(name = \"x'); drop table t; --\")");
  EXPECT_EQ(StatementOf(none), "select * from \"t\" where (\"name\" = 'x''); drop table t; --')");
  EXPECT_EQ(SQLRowsText(none), "");
  EXPECT_EQ(Table->GetCount(), 6);

  struct {
    TFieldType type;
    TRef<IRTTIClass> TOCLSystemClasses::*gello;
  } types[] = {
      {ftSmallint, &TOCLSystemClasses::Integer}, {ftInteger, &TOCLSystemClasses::Integer},
      {ftLargeint, &TOCLSystemClasses::Integer}, {ftFloat, &TOCLSystemClasses::Real},
      {ftDate, &TOCLSystemClasses::Real},        {ftDateTime, &TOCLSystemClasses::Real},
      {ftString, &TOCLSystemClasses::String},    {ftBlob, &TOCLSystemClasses::String},
      {ftUnknown, &TOCLSystemClasses::String},
  };
  for (const auto& t : types)
    EXPECT_EQ(SQLFieldTypeClass(t.type).get(), (OCLRegistry().SystemClasses.*t.gello).get())
        << int(t.type);
}

TEST_F(OCLDatabaseTest, BadInput) {
  // The engine's errors reach the caller when a sequence is made.
  EXPECT_THROW(NewSequence(MakeRef<TSQLQueryConstructor>("DB::none", Database, "\"none\"", "", "")),
               ESQLite3);
  EXPECT_THROW(RawSequence("select from where"), ESQLite3);
  // A value that is no number of its column's class: an undefined element, the others read.
  Db->Execute("insert into t values ('old', 'Zed', 1, NULL)");
  TRef<IOCLAny> ages = Run("t->collect(age)");
  EXPECT_EQ(StatementOf(ages), "select \"age\" as Self from \"t\"");
  EXPECT_EQ(SQLRowsText(ages), "25, 35, 45, 31, 52, 19, undefined: bad integer");
  Db->Execute("delete from t where name = 'Zed'");

  // The table changed under its row class: the row and the class disagree.
  TRef<TSQLSequence> before =
      NewSequence(MakeRef<TSQLQueryConstructor>("DB::t", Database, "t", "", ""));
  Db->Execute("alter table t add column extra TEXT");
  try {
    SQLRowText(before->GetItems(0));
    ADD_FAILURE() << "a row of another shape was read";
  } catch (const Exception& e) {
    EXPECT_EQ(std::string(e.what()).rfind("Assertion failure", 0), 0u) << e.what();
  }
}

}  // namespace
}  // namespace halyard
