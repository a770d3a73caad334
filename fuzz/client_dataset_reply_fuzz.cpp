// Fuzzed table replies (RDF column descriptions, RDT rows and whatever else) read into the client
// dataset's table, with and without field definitions of its own. Only the program's exceptions
// may come out; a reply that is taken gives a table whose every value converts back to the text
// the server takes, and whose packet loads into another table.
#include <string>

#include "FuzzSupport.h"
#include "hl7/RegisterHL7.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7client/datasets/HL7ClientDataSet.h"

using namespace halyard;

namespace {

constexpr TFieldType kPresetTypes[] = {TFieldType::ftInteger, TFieldType::ftWideString,
                                       TFieldType::ftTimeStamp, TFieldType::ftBlob,
                                       TFieldType::ftDate,      TFieldType::ftTime,
                                       TFieldType::ftBoolean,   TFieldType::ftFloat};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool registered = (RegisterHL7(), true);
  (void)registered;
  FuzzedDataProvider input(data, size);
  THL7ClientDataSet dataSet;
  dataSet.SetTableName("HL7ZSC");
  const int preset = input.ConsumeIntegralInRange(0, 4);
  for (int field = 0; field < preset; ++field)
    dataSet.AddFieldDef("F" + std::to_string(field),
                        kPresetTypes[input.ConsumeIntegralInRange<std::size_t>(
                            0, std::size(kPresetTypes) - 1)]);
  const std::string text = input.ConsumeRemainingBytesAsString();

  TClientTablePacket packet;
  bool taken = false;
  fuzz::Guarded([&] {
    THL7ComboBase reply;
    reply.LoadFromString(text);
    packet = dataSet.ReadTableReply(reply);
    taken = true;
  });
  if (!taken) return 0;
  if (preset > 0 && static_cast<int>(packet.FieldDefs.size()) != preset) __builtin_trap();
  TClientTable table;
  table.SetData(packet);
  for (std::int32_t record = 0; record < table.RecordCount(); ++record)
    for (std::int32_t field = 0; field < table.FieldCount(); ++field)
      (void)FieldToHL7Text(table, field, table.RowValue(record, field));
  if (table.ChangeCount() != 0) __builtin_trap();
  return 0;
}
