// Fuzzed repository rows: RDF column texts, RDT row texts and row JSON through the column and row
// records (RDF, RDT and JSON forms), the row view and its order-code reading, and a list over a
// message of rows. Only the program's exceptions may come out; a plain value written from JSON
// into a string column reads back as written.
#include <string>

#include "FuzzSupport.h"
#include "core/CharClass.h"
#include "core/SysUtils.h"
#include "hl7/IRDFGen.h"
#include "hl7/RegisterHL7.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/model/HL7RDTIntf.h"
#include "json/JSONParser.h"
#include "json/JSONValueIntf.h"
#include "json/RegisterJSON.h"
#include "repository/DataRepositoryRDT.h"
#include "repository/DataRepositoryTypes.h"
#include "repository/RegisterRepository.h"

using namespace halyard;

namespace {

// Reads the row first and edits it last, so valid and count describe the row as it came; the
// caller's row is left changed.
void ReadRowView(const TRef<IDataRepositoryRDT>& row) {
  fuzz::Guarded([&] { (void)row->Key(); });
  fuzz::Guarded([&] { (void)row->DeleteDate(); });
  const bool valid = row->Valid();
  const std::int32_t count = row->Count();
  // Runs from one below the first index to one past the last: a count of 3 tries -1, 0, 1, 2 and
  // 3. The limit of 40 keeps a long row from slowing the run.
  for (std::int32_t index = -1; index <= count && index < 40; ++index) {
    std::string value;
    // Retrieve stands outside Guarded, so it has to answer a bad index by its result and not by an
    // exception. Success on a row that is not valid is a finding.
    if (row->Retrieve(index, value) && !valid) __builtin_trap();
    fuzz::Guarded([&] { (void)row->GetValue(index); });
  }
  TRef<IOrderCodeCE> orderCode;
  // A true answer promises a valid row and an order code that is not null; a false one promises
  // nothing.
  if (OrderCodeCEFromRow(row, orderCode) && (!valid || !orderCode)) __builtin_trap();
  (void)OrderCodeSecondValue(row);
  fuzz::Guarded([&] {
    row->SetValue(0, "x");
    row->Add("y");
    row->SetDeleteDate(0);
    (void)row->AsString();
  });
}

// The user column a member name gives: the integer after its first ":".
bool ColumnOf(const std::string& name, int& column) {
  // The part before the colon is not looked at, so "column:4" and "x:4" both give 4. Without a
  // colon the answer is false and column keeps its value.
  const std::size_t colon = name.find(':');
  return colon != std::string::npos && TryStrToInt(name.substr(colon + 1), column);
}

// Letters and digits only, so the round-trip check never meets HL7 delimiters or escapes; empty
// text is left out as well.
bool PlainText(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text)
    if (!IsAsciiAlnum(c)) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool registered = (RegisterJSON(), RegisterHL7(), RegisterRepository(), true);
  (void)registered;
  FuzzedDataProvider input(data, size);
  // The order and limits of these takes decide which bytes of an input become which text, so
  // changing them changes what a stored corpus file tests.
  const std::string columnsText = fuzz::TakeText(input, 200);
  const std::string rowText = fuzz::TakeText(input, 300);
  const std::string jsonText = fuzz::TakeText(input, 400);
  const std::string messageRows = input.ConsumeRemainingBytesAsString();

  TRef<IDataRepositoryColumnData> columns = TDataRepositoryColumnData::CreateValued(0, columnsText);
  // Stays null when AsRDF throws; the row conversions below are then run without column
  // definitions.
  TRef<IRDF> rdf;
  fuzz::Guarded([&] { rdf = columns->AsRDF(); });
  fuzz::Guarded([&] { (void)columns->AsJSONArray()->GetcompactText(); });

  TRef<IDataRepositoryRowData> row = TDataRepositoryRowData::CreateValued(3, rowText);
  fuzz::Guarded([&] { (void)row->AsJSON(rdf)->GetcompactText(); });
  fuzz::Guarded([&] {
    TRef<IRDT> rdt = row->AsRDT();
    if (rdt) ReadRowView(DataRepositoryRDTFromRDT(rdt));
  });
  // The same row text again, set straight on an empty view instead of passing through the row
  // record and its RDT.
  fuzz::Guarded([&] {
    TRef<IDataRepositoryRDT> view = NewDataRepositoryRDTForKey(0);
    view->SetAsString(rowText);
    ReadRowView(view);
  });

  TRef<IJSONValue> json;
  fuzz::Guarded([&] { json = ParseJSONText(jsonText); });
  if (json && json->GetJSONType() == TJSONType::jt_array) {
    fuzz::Guarded([&] {
      TRef<IDataRepositoryColumnData> made =
          TDataRepositoryColumnData::CreateFromJSON(json->GetasArray());
      (void)made->AsJSONArray();
    });
  }
  if (json && json->GetJSONType() == TJSONType::jt_object) {
    TRef<IJSONObject> object = json->GetasObject();
    TRef<IDataRepositoryRowData> made;
    fuzz::Guarded([&] { made = TDataRepositoryRowData::CreateFromJSON(9, object, rdf); });
    if (made) {
      TRef<IJSONObject> back;
      fuzz::Guarded([&] { back = made->AsJSON(nullptr); });
      // Without an RDF every column is a string column: plain values read back as written.
      TRef<IDataRepositoryRowData> plain;
      // Only this row is compared. The one made with the fuzzed RDF may have columns of other
      // types, whose values need not read back as the same text.
      fuzz::Guarded([&] { plain = TDataRepositoryRowData::CreateFromJSON(9, object, nullptr); });
      TRef<IJSONObject> plainBack;
      if (plain) fuzz::Guarded([&] { plainBack = plain->AsJSON(nullptr); });
      for (int index = 0; plainBack && index < object->GetCount(); ++index) {
        const std::string name = object->GetNames(index);
        int column = 0;
        if (name == "dataKey" || !ColumnOf(name, column)) continue;
        TRef<IJSONValue> member = object->GetMembers(index);
        if (!member || member->GetJSONType() != TJSONType::jt_string) continue;
        const std::string text = member->GetasString();
        if (!PlainText(text)) continue;
        // The row writes a user column under a number two higher: a value given as "column:1" is
        // looked for as "column:3". The default has parentheses, which PlainText refuses, so a
        // lost column can never pass as equal.
        const std::string readBack = plainBack->GetMemberStringDef(
            "column:" + std::to_string(column + 2), std::string("(missing)"));
        // A later member may name the same column again.
        bool overwritten = false;
        // With "a:1" and then "b:1", the first is skipped and only the second is compared. A later
        // member counts whatever the type of its value.
        for (int later = index + 1; later < object->GetCount(); ++later) {
          int laterColumn = -1;
          if (object->GetNames(later) != "dataKey" &&
              ColumnOf(object->GetNames(later), laterColumn) && laterColumn == column)
            overwritten = true;
        }
        if (!overwritten && readBack != text) __builtin_trap();
      }
    }
  }

  THL7ComboBase message;
  bool loaded = false;
  fuzz::Guarded([&] {
    // The fixed MSH supplies the header and delimiters, so the fuzzed bytes are read as the
    // segments after it. loaded is set last and stays false if the load throws.
    message.LoadFromString("MSH|^~\\&|SRV|FAC||C|20240601||TBR^R08|R1|P|2.3.1\r" + messageRows);
    loaded = true;
  });
  if (!loaded) return 0;
  fuzz::Guarded([&] {
    TRef<IDataRepositoryRDTList> list = NewDataRepositoryRDTList();
    const std::int32_t count = list->Load(message.HL7Decoder());
    // At most 16 rows are read, and a null row within the count is passed over, not trapped.
    for (std::int32_t index = 0; index < count && index < 16; ++index) {
      TRef<IDataRepositoryRDT> item = list->GetRDT(index);
      if (item) ReadRowView(item);
    }
  });
  return 0;
}
