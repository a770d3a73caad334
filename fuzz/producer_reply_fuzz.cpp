// Fuzzed reply texts into each producer's reply load and check (the plain producer, the
// stored-procedure call, the comment retrieval, the security-token call), then the reads a caller
// makes: rows by position and column name, the comment sequence. Only the program's exceptions
// may come out; a checked reply hands out every row it counted by name, and a comment sequence
// holds only OBX segments.
#include <string>

#include "FuzzSupport.h"
#include "hl7/IMSHGen.h"
#include "hl7/IOBXGen.h"
#include "hl7/RegisterHL7.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7client/calls/GetSecurityToken.h"
#include "hl7client/lookups/HL7Producer.h"
#include "hl7client/lookups/SPRBase.h"

using namespace halyard;

namespace {

// Each producer with its reply handed in, as a send would have left it.
template <class Base>
class TFedProducer : public Base {
 public:
  using Base::Base;
  void Feed(const std::string& reply) {
    this->SetResponse(reply);
    this->ProcessResponse();
  }
};

class TFedPlainProducer : public THL7Producer {
 public:
  TFedPlainProducer() : THL7Producer(0, THL7MessageType::mtORU_R) {}
  void Feed(const std::string& reply) {
    SetResponse(reply);
    LoadResponse(false);
  }
};

class TFedSPR : public TFedProducer<TSPRBase> {
 public:
  TFedSPR() : TFedProducer<TSPRBase>(0, THL7MessageType::mtORU_R) {}
};

void ReadRows(TSPRBase& call, const std::string& columnName) {
  for (std::int32_t row = 0; row < call.RDT_Count() && row < 64; ++row) {
    fuzz::Guarded([&] {
      TRef<IRDT> rdt = call.GetRDT(row);
      if (!rdt) __builtin_trap();
      for (std::int32_t field = 0; field < rdt->GetField_Count() && field < 16; ++field)
        (void)rdt->GetField_Value(field);
    });
    fuzz::Guarded([&] { (void)call.GetFieldValue(row, columnName); });
  }
  if (!call.GetFieldValue(call.RDT_Count(), columnName).empty()) __builtin_trap();
  fuzz::Guarded([&] { (void)call.GetMSH(); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool registered = (RegisterHL7(), true);
  (void)registered;
  FuzzedDataProvider input(data, size);
  const std::string columnName = fuzz::TakeText(input, 16);
  const std::string text = input.ConsumeRemainingBytesAsString();

  fuzz::Guarded([&] { MakeRef<TFedPlainProducer>()->Feed(text); });

  TRef<TFedSPR> call = MakeRef<TFedSPR>();
  bool checked = false;
  fuzz::Guarded([&] {
    call->Feed(text);
    checked = true;
  });
  if (checked) ReadRows(*call, columnName);

  TRef<TFedProducer<TResultCommentRetrieve>> comments =
      MakeRef<TFedProducer<TResultCommentRetrieve>>(MakeRef<TDefaultEI>("1", "N", "U", "T"));
  fuzz::Guarded([&] {
    comments->Feed(text);
    TRef<IOBXSequence> sequence = Supports<IOBXSequence>(comments->GetServerResponse());
    if (!sequence) __builtin_trap();
    for (std::int32_t index = 0; index < sequence->GetOBXCount() && index < 64; ++index) {
      sequence->SetOBXIndex(index);
      if (!sequence->GetOBX()) __builtin_trap();
    }
  });

  // Without a registrar a reply of two rows raises when it would update it.
  TRef<TFedProducer<TGetSecurityToken>> token = MakeRef<TFedProducer<TGetSecurityToken>>();
  fuzz::Guarded([&] { token->Feed(text); });
  return 0;
}
