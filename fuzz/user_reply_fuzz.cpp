// Replies of the user subsystem's server calls: any columns and rows are either read or refused
// with the program's own exception, for every operation of the table.
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "SecurityFuzzSupport.h"
#include "security/UserSubsystemRemote.h"
#include "support/FakeStoredProcedureClient.h"

using namespace halyard;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartSecurityFuzzFramework();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const auto& operations = UserOperations();
  const TUserOperation& operation =
      operations[input.ConsumeIntegralInRange<std::size_t>(0, operations.size() - 1)];
  TStoredProcedureResult result;
  const int columns = input.ConsumeIntegralInRange<int>(0, 3);
  for (int i = 0; i < columns; ++i) {
    // Mostly the names and types the table expects, so that the readers run.
    const bool expected = input.ConsumeBool();
    std::string name = expected ? operation.Column : fuzz::TakeText(input, 24);
    if (expected && i == 1) {
      name = input.ConsumeBool() ? "User Level" : "LastAccessDate";
    }
    std::string type = input.ConsumeBool() ? std::string(operation.DataType)
                                           : (input.ConsumeBool() ? "DT" : fuzz::TakeText(input, 3));
    result.Columns.push_back({name, type});
  }
  const int rows = input.ConsumeIntegralInRange<int>(0, 3);
  for (int r = 0; r < rows; ++r) {
    std::vector<std::string> fields;
    const int count = input.ConsumeIntegralInRange<int>(0, 3);
    for (int f = 0; f < count; ++f) fields.push_back(fuzz::TakeText(input, 128));
    result.Rows.push_back(MakeRef<TFakeRDT>(fields));
  }
  TStringList list;
  list.Add("kept");
  fuzz::Guarded([&] {
    const TUserReply reply = ReadUserReply(operation, result, &list);
    if (reply.XCNList) {
      for (std::int32_t i = 0; i < reply.XCNList->GetCount(); ++i) reply.XCNList->GetItem(i);
    }
  });
  if (operation.Reply == TUserReplyKind::List && (list.Count() < 1 || list[0] != "kept"))
    __builtin_trap();
  return 0;
}
