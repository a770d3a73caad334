// A fuzzed ER7 text loaded into the referral handler: every part, history group, drug group and
// care-plan group read within its count. Only the program's exceptions may come out, and a read
// within a count must find its segment.
#include <string>

#include "HandlerFuzzSupport.h"
#include "hl7/IAL1Gen.h"
#include "hl7/IDG1Gen.h"
#include "hl7/IGOLGen.h"
#include "hl7/IMSHGen.h"
#include "hl7/IOBRGen.h"
#include "hl7/IOBXGen.h"
#include "hl7/IORCGen.h"
#include "hl7/IPIDGen.h"
#include "hl7/IPRBGen.h"
#include "hl7/IPRDGen.h"
#include "hl7/IPTHGen.h"
#include "hl7/IPV1Gen.h"
#include "hl7/IPV2Gen.h"
#include "hl7/IRF1Gen.h"
#include "hl7/IROLGen.h"
#include "hl7/IRXCGen.h"
#include "hl7/IRXOGen.h"
#include "hl7/IRXRGen.h"
#include "hl7/IVARGen.h"
#include "hl7client/handlers/DREFHandler.h"

using namespace halyard;

namespace {

using fuzz::Bounded;

// Walks one kind of care-plan group. Problems, goals and pathways name their group calls
// differently, so those come in as callables, while the role and OBX calls share their names
// across the three views. select has to run first in each pass: the read and the inner counts take
// no group argument and answer for the selected one.
template <class View, class Count, class Select, class Read>
void WalkCarePlan(View& view, Count count, Select select, Read read) {
  for (std::int32_t group = 0; group < Bounded(count()); ++group) {
    select(group);
    // A trap and not a throw: the program's exceptions count as answers, so a segment missing
    // within its count has to end the process.
    if (!read()) __builtin_trap();
    for (std::int32_t role = 0; role < Bounded(view->RoleCount()); ++role) {
      view->SetRoleIndex(role);
      if (!view->GetROL()) __builtin_trap();
      // No count promises a variance for a role, so a null result is accepted here.
      view->GetROL_VAR();
    }
    for (std::int32_t obx = 0; obx < Bounded(view->OBXCount()); ++obx)
      if (!view->GetOBX(obx)) __builtin_trap();
  }
}

void WalkReferral(TdmREFHandler& handler) {
  // No count vouches for these five segments either; the calls only have to return or throw one of
  // the program's exceptions.
  handler.GetMSH();
  handler.GetPID();
  handler.GetRF1();
  handler.GetPV1();
  handler.GetPV2();
  for (std::int32_t index = 0; index < Bounded(handler.PRDCount()); ++index)
    if (!handler.GetPRD(index)) __builtin_trap();
  for (std::int32_t index = 0; index < Bounded(handler.DG1Count()); ++index)
    if (!handler.GetDG1(index)) __builtin_trap();
  for (std::int32_t index = 0; index < Bounded(handler.AL1Count()); ++index)
    if (!handler.GetAL1(index)) __builtin_trap();
  for (std::int32_t history = 0; history < Bounded(handler.HistoryCount()); ++history) {
    // The OBR, ORC and OBX calls below take no history argument, so the index is set before them,
    // the counts included.
    handler.SetHistoryIndex(history);
    if (!handler.GetOBR()) __builtin_trap();
    // The ORC is optional in a history group: a count of 0 skips the read, and only a count above
    // 0 makes a null ORC a finding.
    if (handler.GetORCCount() > 0 && !handler.GetORC()) __builtin_trap();
    for (std::int32_t obx = 0; obx < Bounded(handler.OBXCount()); ++obx) {
      handler.SetOBXIndex(obx);
      if (!handler.GetOBX()) __builtin_trap();
    }
  }
  for (std::int32_t drug = 0; drug < Bounded(handler.GetMedicationCount()); ++drug) {
    handler.SetMedicationIndex(drug);
    // Unlike a history group, a drug group must give both its RXO and the ORC that goes with it,
    // with no count asked first.
    if (!handler.GetRXO() || !handler.GetRXO_ORC()) __builtin_trap();
    for (std::int32_t index = 0; index < Bounded(handler.GetRXRCount()); ++index) {
      handler.SetRXRIndex(index);
      if (!handler.GetRXR()) __builtin_trap();
    }
    for (std::int32_t index = 0; index < Bounded(handler.GetRXCCount()); ++index) {
      handler.SetRXCIndex(index);
      if (!handler.GetRXC()) __builtin_trap();
    }
    for (std::int32_t index = 0; index < Bounded(handler.GetRXO_OBXCount()); ++index) {
      handler.SetRXO_OBXIndex(index);
      if (!handler.GetRXO_OBX()) __builtin_trap();
    }
  }
  TRef<IMESSAGE_Problems> problems = handler.GetProblems();
  WalkCarePlan(problems, [&] { return problems->ProblemCount(); },
               [&](std::int32_t group) { problems->SetProblemIndex(group); },
               [&] { return static_cast<bool>(problems->GetPRB()); });
  TRef<IMESSAGE_Goal> goals = handler.GetGoals();
  WalkCarePlan(goals, [&] { return goals->GoalCount(); },
               [&](std::int32_t group) { goals->SetGoalIndex(group); },
               [&] { return static_cast<bool>(goals->GetGOL()); });
  TRef<IMESSAGE_Pathway> pathways = handler.GetPathways();
  WalkCarePlan(pathways, [&] { return pathways->PathwayCount(); },
               [&](std::int32_t group) { pathways->SetPathwayIndex(group); },
               [&] { return static_cast<bool>(pathways->GetPTH()); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return fuzz::LoadAndWalkEveryMessage<TdmREFHandler>(
      data, size, [](TdmREFHandler& handler, std::int32_t message) {
        // The message is selected before the walk because WalkReferral sets history, drug and
        // care-plan indexes but no message index.
        handler.SetMessageIndex(message);
        WalkReferral(handler);
      });
}
