// The repository's value types: data types, the RDF builder, column and row records and JSON.
#include "repository/DataRepositoryTypes.h"

#include <gtest/gtest.h>

#include "RepositoryFixture.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IRDFGen.h"
#include "hl7/model/HL7RDTIntf.h"
#include "json/JSONParser.h"
#include "json/JSONValueIntf.h"
#include "repository/RepositoryExceptions.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

using DataRepositoryTypesTest = RepositoryTest;

TEST_F(DataRepositoryTypesTest, HL7CodesMapToTypesIgnoringCase) {
  struct Case {
    const char* code;
    bool known;
    TDataRepositoryDataType type;
    const char* name;
  };
  const Case cases[] = {
      {"ST", true, TDataRepositoryDataType::dtString, "string"},
      {"nm", true, TDataRepositoryDataType::dtInteger, "integer"},
      {"Boolean", true, TDataRepositoryDataType::dtBoolean, "boolean"},
      {"TS", true, TDataRepositoryDataType::dtDateTime, "date"},
      {"text", true, TDataRepositoryDataType::dtText, "text"},
      {"BINARY", true, TDataRepositoryDataType::dtBinary, "binary"},
      {"CE", false, TDataRepositoryDataType::dtString, ""},
      {"", false, TDataRepositoryDataType::dtString, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    TDataRepositoryDataType type = TDataRepositoryDataType::dtString;
    std::string name;
    EXPECT_EQ(HL7ToDataRepositoryDataType(c.code, type), c.known);
    EXPECT_EQ(HL7ToDataRepositoryDataTypeName(c.code, name), c.known);
    if (!c.known) continue;
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(name, c.name);
    EXPECT_TRUE(SameText(DataRepositoryDataTypeToHL7(type), c.code));
  }
  EXPECT_EQ(DataRepositorySearchTableName("Lab Tests"), "Lab Tests_SEARCH");
}

TEST_F(DataRepositoryTypesTest, NewRDFHoldsOnlyTheKeyAndDeleteDateColumns) {
  TRef<IDataRepositoryRDF> rdf = NewDataRepositoryRDF();
  EXPECT_EQ(rdf->Count(), 0);
  EXPECT_EQ(rdf->AsString(), "RDF||Key^ST~DeleteDate^TS");
  EXPECT_EQ(rdf->Add("Code", TDataRepositoryDataType::dtString), 0);
  EXPECT_EQ(rdf->Add("Seen", TDataRepositoryDataType::dtDateTime), 1);
  EXPECT_EQ(rdf->Count(), 2);
  EXPECT_EQ(rdf->GetName(1), "Seen");
  EXPECT_EQ(rdf->GetDataType(1), TDataRepositoryDataType::dtDateTime);
  EXPECT_EQ(rdf->AsString(), "RDF||Key^ST~DeleteDate^TS~Code^ST~Seen^TS");
}

TEST_F(DataRepositoryTypesTest, ColumnTypeCodesAreReadIgnoringCaseAndUnknownIsString) {
  TRef<IDataRepositoryColumnData> columns = TDataRepositoryColumnData::CreateValued(
      7, "RDF||Key^ST~DeleteDate^TS~Count^nm~Odd^XX");
  TRef<IRDF> rdf = columns->AsRDF();
  ASSERT_TRUE(rdf);
  EXPECT_EQ(rdf->GetColumn_Desc_Count(), 4);
  const std::string json = columns->AsJSONArray()->GetcompactText();
  EXPECT_EQ(json,
            "[{\"identifier\":\"dataKey\",\"name\":\"dataKey\",\"dataType\":\"integer\","
            "\"visible\":false},{\"identifier\":\"column:0\",\"name\":\"Count\",\"visible\":true,"
            "\"dataType\":\"integer\"},{\"identifier\":\"column:1\",\"name\":\"Odd\","
            "\"visible\":true,\"dataType\":\"string\"}]");
}

TEST_F(DataRepositoryTypesTest, ColumnsFromJSONAreStringColumnsNamedByTheElements) {
  TRef<IJSONArray> names = ParseJSONText("[\"Code\", \"Name\"]")->GetasArray();
  TRef<IDataRepositoryColumnData> columns = TDataRepositoryColumnData::CreateFromJSON(names);
  EXPECT_EQ(columns->Key(), 0);
  EXPECT_EQ(columns->Data(), "RDF||Key^ST~DeleteDate^TS~Code^ST~Name^ST");
  TRef<IDataRepositoryColumnData> none =
      TDataRepositoryColumnData::CreateFromJSON(ParseJSONText("[]")->GetasArray());
  EXPECT_EQ(none->AsJSONArray()->GetCount(), 1) << "only the dataKey column";
}

TEST_F(DataRepositoryTypesTest, RowJSONNumbersRawFieldsAndReadsDateColumns) {
  TRef<IRDF> rdf = TDataRepositoryColumnData::CreateValued(
                       0, "RDF||Key^ST~DeleteDate^TS~Code^ST~Seen^TS~Bad^TS")
                       ->AsRDF();
  TRef<IDataRepositoryRowData> row =
      TDataRepositoryRowData::CreateValued(42, "RDT|42||ABC|20260102030400|notadate|extra");
  TRef<IJSONObject> json = row->AsJSON(rdf);
  EXPECT_EQ(json->GetMemberInteger("rowID"), 42);
  EXPECT_EQ(json->GetMemberString("column:0"), "42");
  EXPECT_EQ(json->GetMemberString("column:1"), "") << "an empty TS field";
  EXPECT_EQ(json->GetMemberString("column:2"), "ABC");
  EXPECT_EQ(json->GetMemberDateTime("column:3"), EncodeDateTime(2026, 1, 2, 3, 4, 0, 0));
  EXPECT_EQ(json->GetMemberString("column:4"), "") << "not a TS";
  EXPECT_EQ(json->GetMemberString("column:5"), "extra") << "beyond the RDF's columns";
}

TEST_F(DataRepositoryTypesTest, RowFromJSONFillsUserColumnsAndConvertsDates) {
  TRef<IRDF> rdf =
      TDataRepositoryColumnData::CreateValued(0, "RDF||Key^ST~DeleteDate^TS~Code^ST~Seen^TS")
          ->AsRDF();
  TRef<IJSONObject> json = ParseJSONText(
                               "{\"dataKey\":\"9\",\"column:1\":\"2026-01-02T03:04:00\","
                               "\"column:0\":\"A|B\",\"column:3\":\"x\"}")
                               ->GetasObject();
  TRef<IDataRepositoryRowData> row = TDataRepositoryRowData::CreateFromJSON(5, json, rdf);
  EXPECT_EQ(row->Key(), 5);
  EXPECT_EQ(row->Data(), "RDT|5||A\\F\\B|202601020304||x");
  TRef<IRDT> rdt = row->AsRDT();
  EXPECT_EQ(rdt->GetField_Value(2), "A|B") << "the value round-trips through the escape";
  TRef<IJSONObject> empty = ParseJSONText("{\"column:1\":\"\"}")->GetasObject();
  EXPECT_EQ(TDataRepositoryRowData::CreateFromJSON(6, empty, rdf)->Data(), "RDT|6")
      << "an empty date leaves the field empty";
}

TEST_F(DataRepositoryTypesTest, BadRowJSONRaisesTheConversionTexts) {
  TRef<IRDF> rdf =
      TDataRepositoryColumnData::CreateValued(0, "RDF||Key^ST~DeleteDate^TS~Seen^TS")->AsRDF();
  struct Case {
    const char* json;
    const char* message;
  };
  const Case cases[] = {
      {"{\"column\":\"x\"}", "'' is not a valid integer value"},
      {"{\"column:x\":\"x\"}", "'x' is not a valid integer value"},
      {"{\"column:0\":\"yesterday\"}", "XML DateTime conversion error (yesterday)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    TRef<IJSONObject> json = ParseJSONText(c.json)->GetasObject();
    ExpectRaises<Exception>([&] { TDataRepositoryRowData::CreateFromJSON(1, json, rdf); },
                            c.message);
  }
  for (const char* name : {"column:-1", "column:10000"}) {
    SCOPED_TRACE(name);
    TRef<IJSONObject> json = ParseJSONText(std::string("{\"") + name + "\":\"x\"}")->GetasObject();
    ExpectRaises<EDataRepository>(
        [&] { TDataRepositoryRowData::CreateFromJSON(1, json, rdf); },
        std::string("Invalid column \"") + name + "\" in a repository row");
  }
}

TEST_F(DataRepositoryTypesTest, RowWithoutKeyTakesTheNextLocalID) {
  TRef<IJSONObject> json = ParseJSONText("{\"column:0\":\"a\"}")->GetasObject();
  TRef<IRDF> rdf = NewDataRepositoryRDF()->RDF();
  const std::int32_t first = TDataRepositoryRowData::CreateFromJSON(json, rdf)->Key();
  EXPECT_EQ(TDataRepositoryRowData::CreateFromJSON(json, rdf)->Key(), first + 1);
}

TEST_F(DataRepositoryTypesTest, MetaDataListKeepsItemsInOrder) {
  TRef<IDataRepositoryTableMetaData> list = NewDataRepositoryTableMetaData("ABC");
  EXPECT_EQ(list->Add("One", "UNKNOWN", "12", 3, true, "G1"), 0);
  EXPECT_EQ(list->Add("Two", "5", "0", -1, false, ""), 1);
  EXPECT_EQ(list->DatabaseIdentifier(), "ABC");
  ASSERT_EQ(list->Count(), 2);
  TRef<IDataRepositoryTableMetaDataItem> item = list->GetItem(0);
  EXPECT_EQ(item->TableName(), "One");
  EXPECT_EQ(item->OurContinuationPointer(), "UNKNOWN");
  EXPECT_EQ(item->UpstreamContinuationPointer(), "12");
  EXPECT_EQ(item->RecordCount(), 3);
  EXPECT_TRUE(item->FullTextSearch());
  EXPECT_EQ(item->UniqueIdentifier(), "G1");
  EXPECT_FALSE(list->GetItem(1)->FullTextSearch());
}

}  // namespace
}  // namespace halyard
