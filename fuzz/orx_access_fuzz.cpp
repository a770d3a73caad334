// A fuzzed ER7 text loaded into the result-message handler, every count and read walked over
// every cursor of every message. Only the program's exceptions may come out, a read within the
// counts must find its segment, and a message reads the same whichever messages came before.
#include <string>
#include <vector>

#include "HandlerFuzzSupport.h"
#include "hl7/IFHSGen.h"
#include "hl7/IMSHGen.h"
#include "hl7/INTEGen.h"
#include "hl7/IOBRGen.h"
#include "hl7/IOBXGen.h"
#include "hl7/IORCGen.h"
#include "hl7/IPIDGen.h"
#include "hl7/IPV1Gen.h"
#include "hl7/IPV2Gen.h"
#include "hl7client/handlers/DORXHandler.h"

using namespace halyard;

namespace {

using fuzz::Bounded;

// What a walk of one message read, in order: each count, and for each read a value that tells
// its segment from its neighbours ("-" for none).
class TWalkRecord {
 public:
  void Count(std::int32_t count) { FText.append(std::to_string(count)).push_back(';'); }
  template <class I, class Value>
  void Read(const TRef<I>& segment, Value value) {
    FText.append(segment ? value(segment) : "-").push_back(';');
  }
  const std::string& Text() const { return FText; }

 private:
  std::string FText;
};

// `count` notes, each read by `read(index)`; a note within the count must be found.
template <class ReadNote>
void RecordNotes(TWalkRecord& record, std::int32_t count, ReadNote read) {
  record.Count(count);
  for (std::int32_t index = 0; index < Bounded(count); ++index) {
    TRef<INTE> note = read(index);
    if (!note) __builtin_trap();
    record.Read(note, [](const TRef<INTE>& s) { return s->getSet_ID_NTE(); });
  }
}

void WalkMessage(TdmORXHandler& handler, TWalkRecord& record) {
  const std::int32_t patients = handler.GetPIDCount();
  record.Count(patients);
  for (std::int32_t pid = 0; pid < Bounded(patients); ++pid) {
    handler.SetPIDIndex(pid);
    TRef<IPID> patient = handler.GetPID();
    if (!patient) __builtin_trap();
    record.Read(patient, [](const TRef<IPID>& s) { return s->GetSetID(); });
    record.Read(handler.GetPV1(), [](const TRef<IPV1>& s) { return s->GetSet_ID(); });
    record.Read(handler.GetPV2(), [](const TRef<IPV2>&) { return std::string("PV2"); });
    record.Count(handler.GetPV1Count());
    record.Count(handler.GetPV2Count());
    const std::int32_t orders = handler.GetOBRCount();
    record.Count(orders);
    for (std::int32_t obr = 0; obr < Bounded(orders); ++obr) {
      handler.SetOBRIndex(obr);
      TRef<IOBR> order = handler.GetOBR();
      if (!order) __builtin_trap();
      record.Read(order, [](const TRef<IOBR>& s) { return s->GetSet_ID(); });
      record.Read(handler.GetORC(), [](const TRef<IORC>& s) { return s->getOrder_Control(); });
      record.Count(handler.GetORCCount());
      RecordNotes(record, handler.GetOBR_NTECount(),
                  [&](std::int32_t note) { return handler.GetOBR_NTE(note); });
      const std::int32_t observations = handler.GetOBXCount();
      record.Count(observations);
      for (std::int32_t obx = 0; obx < Bounded(observations); ++obx) {
        handler.SetOBXIndex(obx);
        TRef<IOBX> observation = handler.GetOBX();
        if (!observation) __builtin_trap();
        record.Read(observation, [](const TRef<IOBX>& s) { return s->GetSet_ID(); });
        RecordNotes(record, handler.GetOBX_NTECount(),
                    [&](std::int32_t note) { return handler.GetOBX_NTE(note); });
      }
    }
  }
}

// The record of message `message` selected and walked; a raise ends the record where it came.
std::string Walked(TdmORXHandler& handler, std::int32_t message) {
  TWalkRecord record;
  fuzz::Guarded([&] {
    handler.SetMessageIndex(message);
    WalkMessage(handler, record);
  });
  return record.Text();
}

}  // namespace

// Each message's walk reads the same whatever was selected and read before it: the messages are
// walked in order, walked again after the text is loaded anew (the handler keeping what it
// learnt of their structures), and walked last to first by a second handler.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The handler loads even a text it finds in error, so the whole-text reads run first.
  static bool started = (fuzz::StartSecurityFuzzFramework(), true);
  (void)started;
  FuzzedDataProvider input(data, size);
  const std::string text = input.ConsumeRemainingBytesAsString();
  TRef<TdmORXHandler> handler = MakeRef<TdmORXHandler>();
  fuzz::Guarded([&] { handler->ProcessMessage(text); });
  fuzz::Guarded([&] { handler->GetMessageID(); });
  fuzz::Guarded([&] { handler->FHS(); });
  const std::int32_t messages = Bounded(handler->MessageCount());
  std::vector<std::string> records;
  for (std::int32_t message = 0; message < messages; ++message)
    records.push_back(Walked(*handler, message));
  if (messages == 0) return 0;
  fuzz::Guarded([&] { handler->ProcessMessage(text); });
  for (std::int32_t message = 0; message < messages; ++message)
    if (Walked(*handler, message) != records[static_cast<std::size_t>(message)]) __builtin_trap();
  TRef<TdmORXHandler> second = MakeRef<TdmORXHandler>();
  fuzz::Guarded([&] { second->ProcessMessage(text); });
  for (std::int32_t message = messages - 1; message >= 0; --message)
    if (Walked(*second, message) != records[static_cast<std::size_t>(message)]) __builtin_trap();
  return 0;
}
