// A fuzzed ORM or OSR text loaded into the order-message handler: every message selected and
// checked, then the patient block and every order group read through its cursors. Only the
// program's exceptions may come out, and a read within a count must find its segment.
#include <string>

#include "HandlerFuzzSupport.h"
#include "core/Exception.h"
#include "hl7/IAL1Gen.h"
#include "hl7/IBLGGen.h"
#include "hl7/ICTIGen.h"
#include "hl7/IDG1Gen.h"
#include "hl7/IGT1Gen.h"
#include "hl7/IIN1Gen.h"
#include "hl7/IIN2Gen.h"
#include "hl7/IIN3Gen.h"
#include "hl7/IMSHGen.h"
#include "hl7/IOBRGen.h"
#include "hl7/IOBXGen.h"
#include "hl7/IORCGen.h"
#include "hl7/IPD1Gen.h"
#include "hl7/IPIDGen.h"
#include "hl7/IPV1Gen.h"
#include "hl7/IPV2Gen.h"
#include "hl7/IRXCGen.h"
#include "hl7/IRXOGen.h"
#include "hl7/IRXRGen.h"
#include "hl7client/handlers/ORMHandler.h"

using namespace halyard;

namespace {

using fuzz::Bounded;

// Reads each of `count` repetitions after selecting it; a missing segment is a finding.
template <class Count, class Select, class Read>
void WalkORMCursor(Count count, Select select, Read read) {
  for (std::int32_t index = 0; index < Bounded(count()); ++index) {
    select(index);
    if (!read()) __builtin_trap();
  }
}

void WalkOrderGroup(TdmORMHandler& orm) {
  if (!orm.ORC()) __builtin_trap();
  WalkORMCursor([&] { return orm.CTICount(); }, [&](std::int32_t i) { orm.SetCTIIndex(i); },
                [&] { return static_cast<bool>(orm.CTI()); });
  if (orm.BLGCount() > 0 && !orm.BLG()) __builtin_trap();
  const TORCType type = orm.ORCType();
  if (type == TORCType::orctUnknown) {
    fuzz::Guarded([&] { orm.OBXCount(); });
    return;
  }
  if (type == TORCType::orctOBR) {
    if (!orm.OBR()) __builtin_trap();
    WalkORMCursor([&] { return orm.DG1Count(); }, [&](std::int32_t i) { orm.SetDG1Index(i); },
                  [&] { return static_cast<bool>(orm.DG1()); });
  } else {
    if (!orm.RXO()) __builtin_trap();
    WalkORMCursor([&] { return orm.RXRCount(); }, [&](std::int32_t i) { orm.SetRXRIndex(i); },
                  [&] { return static_cast<bool>(orm.RXR()); });
    WalkORMCursor([&] { return orm.RXCCount(); }, [&](std::int32_t i) { orm.SetRXCIndex(i); },
                  [&] { return static_cast<bool>(orm.RXC()); });
  }
  WalkORMCursor([&] { return orm.OBXCount(); }, [&](std::int32_t i) { orm.SetOBXIndex(i); },
                [&] { return static_cast<bool>(orm.OBX()); });
}

void WalkOrderMessage(TdmORMHandler& orm) {
  orm.MSH();
  orm.PV1();
  if (orm.PIDCount() > 0 && !orm.PID()) __builtin_trap();
  if (orm.PD1Count() > 0 && !orm.PD1()) __builtin_trap();
  if (orm.PV2Count() > 0 && !orm.PV2()) __builtin_trap();
  if (orm.GT1Count() > 0 && !orm.GT1()) __builtin_trap();
  if (orm.IN1Count() > 0 && !orm.IN1()) __builtin_trap();
  for (std::int32_t group = 0; group < Bounded(orm.IN1Count()); ++group) {
    orm.SetIN1Index(group);
    if (orm.IN3Count() > 0 && !orm.IN3()) __builtin_trap();
    orm.IN2Count();
  }
  WalkORMCursor([&] { return orm.AL1Count(); }, [&](std::int32_t i) { orm.SetAL1Index(i); },
                [&] { return static_cast<bool>(orm.AL1()); });
  for (std::int32_t group = 0; group < Bounded(orm.ORCCount()); ++group) {
    orm.SetORCIndex(group);
    WalkOrderGroup(orm);
  }
  // The two questions put the cursors back, also when they raise. The scanned-order question
  // reads the first group's ORC, and its OBR only when it has one, so no index error comes out
  // (a field it cannot decode still raises).
  const std::int32_t order = orm.ORCIndex();
  const std::int32_t obx = orm.OBXIndex();
  fuzz::Guarded([&] { orm.HasImage(); });
  fuzz::Guarded([&] {
    try {
      orm.IsScannedImageOrder();
    } catch (const EListError&) {
      __builtin_trap();
    }
  });
  if (orm.ORCIndex() != order || orm.OBXIndex() != obx) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return fuzz::LoadAndWalkEveryMessage<TdmORMHandler>(
      data, size, [](TdmORMHandler& handler, std::int32_t message) {
        handler.SetMessageIndex(message);
        handler.CheckMessageIsValid();
        WalkOrderMessage(handler);
      });
}
