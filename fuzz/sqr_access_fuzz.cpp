// A fuzzed ER7 text loaded into the appointment-reply handler: every appointment, patient, group
// and resource read within its count, and the appointment read out. Only the program's exceptions
// may come out, and a read within a count must find its segment.
#include <string>

#include "HandlerFuzzSupport.h"
#include "hl7/IAIGGen.h"
#include "hl7/IAILGen.h"
#include "hl7/IAIPGen.h"
#include "hl7/IAISGen.h"
#include "hl7/IERRGen.h"
#include "hl7/IMSHGen.h"
#include "hl7/INTEGen.h"
#include "hl7/IPIDGen.h"
#include "hl7/IRGSGen.h"
#include "hl7/ISCHGen.h"
#include "hl7client/handlers/DAppointHolder.h"

using namespace halyard;

namespace {

using fuzz::Bounded;

void WalkGroup(IMESSAGE_SQR& sqr) {
  for (std::int32_t index = 0; index < Bounded(sqr.AIS_Count()); ++index) {
    sqr.SetAIS_Index(index);
    if (!sqr.AIS()) __builtin_trap();
  }
  for (std::int32_t index = 0; index < Bounded(sqr.AIG_Count()); ++index) {
    sqr.SetAIG_Index(index);
    if (!sqr.AIG()) __builtin_trap();
  }
  for (std::int32_t index = 0; index < Bounded(sqr.AIL_Count()); ++index) {
    sqr.SetAIL_Index(index);
    if (!sqr.AIL()) __builtin_trap();
  }
  for (std::int32_t index = 0; index < Bounded(sqr.AIP_Count()); ++index) {
    sqr.SetAIP_Index(index);
    if (!sqr.AIP()) __builtin_trap();
  }
}

void WalkMessage(IMESSAGE_SQR& sqr) {
  sqr.MSH();
  for (std::int32_t index = 0; index < Bounded(sqr.ERR_Count()); ++index)
    if (!sqr.ERR(index)) __builtin_trap();
  for (std::int32_t appointment = 0; appointment < Bounded(sqr.SCH_Count()); ++appointment) {
    sqr.SetSCH_Index(appointment);
    if (!sqr.SCH()) __builtin_trap();
    for (std::int32_t index = 0; index < Bounded(sqr.SCH_NTE_Count()); ++index)
      if (!sqr.SCH_NTE(index)) __builtin_trap();
    for (std::int32_t index = 0; index < Bounded(sqr.PID_Count()); ++index) {
      sqr.SetPID_Index(index);
      if (!sqr.PID()) __builtin_trap();
    }
    sqr.PV1_Count();
    sqr.DG1_Count();
    for (std::int32_t group = 0; group < Bounded(sqr.RGS_Count()); ++group) {
      sqr.SetRGS_Index(group);
      if (!sqr.RGS()) __builtin_trap();
      WalkGroup(sqr);
    }
    sqr.SetRGS_Index(0);
    sqr.CurrentAppointment();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return fuzz::LoadAndWalkEveryMessage<TdmSQRHandler>(
      data, size,
      [](TdmSQRHandler& handler, std::int32_t message) { WalkMessage(*handler.SQR(message)); });
}
