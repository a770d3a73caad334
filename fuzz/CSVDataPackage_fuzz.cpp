// Any bytes as CSV data made into a data package (an in-memory SQLite table "csv"), then the
// table read back two ways: directly, to see that every value of an INTEGER or NUMBER column is
// stored as a number (or is blank), and through the package's sequence, a select by the first
// column and the row tuples. The only failure CSV data may give is the size bound.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "cds/database/CSVSQLiteImporter.h"
#include "cds/database/SQLPackage.h"
#include "core/Exception.h"
#include "core/Streams.h"
#include "core/SysUtils.h"
#include "ocl/RegisterOCL.h"
#include "ocl/ebOCLImpl.h"
#include "rtti/model/RTTIClassIntf.h"
#include "rtti/model/RTTIElement.h"
#include "rtti/values/RttiReferences.h"
#include "rtti/values/RttiValues.h"
#include "store/SQLiteDB.h"

using namespace halyard;

namespace {

[[noreturn]] void CsvFuzzFault(const std::string& what) {
  std::fprintf(stderr, "csv_data_package: %s\n", what.c_str());
  std::abort();
}

// Every value of a typed column is a number, or blank text (an empty or missing CSV value).
void CheckStoredTypes(TSQLiteDatabase& db) {
  TSQLiteStatement columns = db.Prepare("select name, type from pragma_table_info('csv')");
  while (columns.Step()) {
    std::string type = columns.ColumnText(1);
    if (type != "INTEGER" && type != "NUMBER") continue;
    std::string name = columns.ColumnText(0);
    std::string quoted = "\"";
    for (char c : name) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    quoted += "\"";
    TSQLiteStatement values = db.Prepare("select typeof(" + quoted + "), " + quoted + " from csv");
    while (values.Step()) {
      std::string kind = values.ColumnText(0);
      if (kind == "integer" || (kind == "real" && type == "NUMBER")) continue;
      if (kind == "text" && Trim(values.ColumnText(1)).empty()) continue;
      CsvFuzzFault("column " + name + " of type " + type + " holds " + kind + " '" +
                   values.ColumnText(1) + "'");
    }
  }
}

// A row's typed properties hold defined values.
void CheckRow(const TRef<IOCLAny>& element) {
  TRef<IRTTIClassInstance> row = Supports<IRTTIClassInstance>(element);
  if (!row) CsvFuzzFault("a row that is no instance");
  for (int i = 0; i < row->GetPropertyCount(); ++i) {
    TRef<IRTTIClassInstance> value = Supports<IRTTIClassInstance>(row->GetPropertyValue(i));
    if (!value) continue;
    TRef<IOCLAny> any = Supports<IOCLAny>(value);
    if (any && any->unDefined())
      CsvFuzzFault("property " + row->GetPropertyName(i) + " undefined: " +
                   any->GetExceptionMessage());
    value->GetasString();
  }
}

void ReadThroughSequence(const TRef<TSQLPackage>& package, int choice) {
  TRef<TSQLSequence> rows = TRef<TSQLSequence>(
      dynamic_cast<TSQLSequence*>(package->Root()->GetPropertyByName("csv").get()));
  if (!rows) CsvFuzzFault("no csv member");
  TRef<IRTTIClass> rowClass = rows->GetInstanceType()->GetElementType();
  int count = rows->GetCount();
  if (count > 0) CheckRow(rows->GetItems(choice % count));

  // select by the first CSV column (the key is property 0): compared with a number or a text.
  TRef<IOCLCollection> selected;
  if (rowClass->GetPropertyCount() > 1) {
    TRef<IRTTIProperty> column = rowClass->GetProperties(1);
    TRef<IRTTIClass> columnType = column->GetPropertyType();
    TRef<IRTTIValue> literal;
    TOCLClassRegistry& registry = OCLRegistry();
    if (columnType->GetClassKind() == rtti_string)
      literal = TRef<IRTTIValue>(
          MakeRef<TRTTIStringLiteral>(registry.Globals()->Get_String(), "a'b").get());
    else
      literal = TRef<IRTTIValue>(
          MakeRef<TRTTIIntegerLiteral>(registry.Globals()->Get_Integer(), "0").get());
    TRef<IRTTIValue> property = TRef<IRTTIValue>(
        MakeRef<TRTTIPropertyRef>(column->GetName(), columnType, column).get());
    TRef<IRTTIElementList> params = NewElementList();
    params->Add(TRef<IRTTIElement>(literal.get()));
    TRef<IRTTIValue> condition = TRef<IRTTIValue>(
        MakeRef<TRTTIMethodCall>(choice & 1 ? ">" : "<>", registry.Globals()->Get_Boolean(),
                                 property, params)
            .get());
    // -1: whichever row variable the condition names (the fuzzed condition names none).
    selected = rows->optimized_select(condition, -1);
  }
  TRef<IOCLCollection> source = selected ? selected : Supports<IOCLCollection>(rows);
  TRef<IFastIterator> iterator = source ? source->FastIterator() : nullptr;
  if (!iterator) return;
  int seen = 0;
  while (!iterator->Advance() && seen < 64) {
    CheckRow(iterator->CurrentElement());
    ++seen;
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  RegisterOCL();
  CreateOCLRegistry();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const int choice = data[0];
  TStringStream stream(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
  TRef<TSQLPackage> package;
  try {
    package = TSQLPackage::CreateFromCSVStream("fuzz data.csv", stream);
  } catch (const Exception& e) {
    if (e.Message() == kCSVDataTooLarge) return 0;
    CsvFuzzFault("import raised " + e.ClassName() + ": " + e.Message());
  }
  if (!package->Root()) CsvFuzzFault("a package without Root");
  auto* database = dynamic_cast<TOCLDatabase*>(package->Root().get());
  auto* connection = database ? dynamic_cast<TSQLiteDatabase*>(database->Database()) : nullptr;
  if (!connection) CsvFuzzFault("no SQLite connection under Root");
  try {
    CheckStoredTypes(*connection);
    ReadThroughSequence(package, choice);
  } catch (const Exception& e) {
    CsvFuzzFault("reading raised " + e.ClassName() + ": " + e.Message());
  }
  return 0;
}
