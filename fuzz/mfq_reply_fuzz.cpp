// Fuzzed replies into the master-file query readers and the continuation query: a custom
// executor hands each query the fuzzed text as its reply. Only the program's exceptions may come
// out, and an index a finder returns must be a provider segment that GetSTF hands out.
#include <string>

#include "FuzzSupport.h"
#include "SecurityFuzzSupport.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/ISTFGen.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/types/HL7DTDecoder.h"
#include "hl7client/caches/ebSTFList.h"
#include "hl7client/masterfiles/DMFQCreate.h"

using namespace halyard;

namespace {

// Each input picks one of nine query readers and supplies the one reply that reader parses, with
// no server involved. Readers that return a segment index hand it to CheckSTFIndex, which takes a
// negative index as "nothing found" and otherwise demands an STF segment that the query can also
// return as an object.
void CheckSTFIndex(TMFQCreate& query, std::int32_t index) {
  if (index < 0) return;
  if (query.HL7Decoder().GetSegmentName(index) != "STF") __builtin_trap();
  if (!query.GetSTF(index)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The static initialiser runs once per process, so later inputs reuse the started framework.
  static bool started = (fuzz::StartSecurityFuzzFramework(), true);
  (void)started;
  FuzzedDataProvider input(data, size);
  // The provider takes integers from the end of the data: a last byte of 11 gives 11 % 9 = 2, the
  // bulk reader. Empty data gives reader 0 and an empty reply.
  const int reader = input.ConsumeIntegralInRange<int>(0, 8);
  const std::string reply = input.ConsumeRemainingBytesAsString();

  TMFQCreate query;
  // The message type and the text argument are ignored, so a reader that executes more than once
  // gets the same reply each time. The lambda holds the reply by reference, so the string must
  // outlive the query.
  query.SetOnCustomExecute([&](THL7Combo& combo, THL7MessageType, const std::string&) {
    combo.LoadFromString(reply);
  });
  TStringList numbers;
  numbers.Add("1234W");
  // A trap is not an exception, so no handler around this lambda can swallow a failed check.
  fuzz::Guarded([&] {
    switch (reader) {
      case 0:
        CheckSTFIndex(query,
                      query.GetSTFByProviderNumber("1234W", THL7MessageType::mtSTF, "", -1, ""));
        break;
      case 1: {
        TRef<ISTFList> list =
            query.GetSTFByProviderNumberList(numbers, THL7MessageType::mtSTF, "", "");
        for (std::int32_t index = 0; index < list->Count(); ++index)
          if (!list->GetSTF(index)) __builtin_trap();
        break;
      }
      case 2: {
        std::string returnDate;
        CheckSTFIndex(query, query.GetBulk_STF_For_Local_Backup("20240101", returnDate,
                                                                THL7MessageType::mtSTF, ""));
        break;
      }
      case 3:
        (void)query.GetConfigSection("SECT", THL7MessageType::mtORU_R);
        break;
      case 4:
        if (TRef<IZDL> zdl = query.GetRoutingConfig("")) (void)query.Segment_Index();
        break;
      case 5: {
        std::int32_t base = 0, count = 0;
        std::string prefix;
        query.GetNewOrderNumber_Range(base, count, prefix, "");
        break;
      }
      case 6: {
        std::string keyName, publicKey;
        // Set to etNone so that the range check below has a defined value even when the reader
        // leaves it untouched.
        TEncryptionType type = etNone;
        query.GetEncryptionKeyForUser("X1", keyName, publicKey, type, "");
        if (type > etPKICA) __builtin_trap();
        break;
      }
      case 7: {
        std::string keyName;
        auto list = MakeRef<TXCNDecoder>();
        query.GetPracticeDetailsForUser("X1", keyName, list, "");
        break;
      }
      default: {
        std::string dsc = "IN";
        const std::int32_t stfs = query.DoDSCQuery(dsc, "");
        // Count and index must agree: 0 goes with -1, and a positive count with some other index.
        // A count of 2 with index -1 traps, as does 0 with index 3.
        if (stfs < 0 || (stfs == 0) != (query.Segment_Index() == -1)) __builtin_trap();
        CheckSTFIndex(query, query.Segment_Index());
        break;
      }
    }
  });
  return 0;
}
