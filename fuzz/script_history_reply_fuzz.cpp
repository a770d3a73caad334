// Fuzz target: a script history reply through the retriever's reader (no server): the reply
// text as it comes, or an MSH followed by MSH, PID, ORC, RXO, RXR and OBX segments of fuzzed
// fields. Reading gives prescriptions or raises one of the program's errors; every prescription
// read has one item that points back to it, and a PID only when the reply holds one.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "hl7/HL7RegistrarFake.h"
#include "hl7/RegisterHL7.h"
#include "prescribing/RegisterPrescribing.h"
#include "prescribing/UPrescriptionHistoryMessageRetriever.h"
#include "prescribing/ebMedicationItem.h"
#include "prescribing/ebPrescriptionData.h"
#include "support/TestFramework.h"

using namespace halyard;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  TTestServices services;
  services.HL7Registrar = MakeRef<TFakeHL7Registrar>();
  StartTestFramework(services);
  RegisterHL7();
  RegisterPrescribing();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const std::string reply = fuzz::ReplyFromInput(
      input, "MSH|^~\\&|SERVER|FAC|HALYARD|FAC|20260301||ORR^R0R|1|P|2.3.1\r",
      {"MSH", "PID", "ORC", "RXO", "RXR", "OBX"}, 200);
  TRef<IQDPrescriptionDataList> list = MakeRef<TQDPrescriptionDataList>();
  TPrescriptionHistoryMessageRetriever retriever;
  retriever.SetParameters("77", list, TDateRangeFilter::drAll);
  fuzz::Guarded([&] { retriever.ReadReply(reply); });
  const bool hasPID = reply.find("PID") != std::string::npos;
  for (int index = 0; index < list->GetCount(); ++index) {
    const TRef<IQDPrescriptionData> prescription = list->GetPrescription(index);
    if (!prescription) __builtin_trap();
    const TRef<IQDMedicationItemList> items = prescription->GetMedicationList();
    if (items->GetCount() != 1) __builtin_trap();
    if (items->GetMedication(0)->GetPrescriptionData() != prescription.get()) __builtin_trap();
    if (prescription->GetPID() && !hasPID) __builtin_trap();
    // What the script history frame reads of every row.
    (void)prescription->GetDate();
    (void)prescription->GetPrescriptionToken()->GetToken();
    (void)items->GetMedication(0)->GetPack()->IsExtemporaneous();
  }
  return 0;
}
