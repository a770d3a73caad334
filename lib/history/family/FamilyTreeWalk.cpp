/*
 * Tracks where a recursive family walk stands: a path that grows and shrinks with the caller's
 * TStep objects, and a visited set that only grows. Persons are matched by interface pointer, not
 * by identifier. A cycle report passes one gate per walk and one per thread scope before it is
 * logged.
 */
#include "history/family/FamilyTreeWalk.h"

#include <algorithm>

#include "core/FrameworkLog.h"
#include "core/SysUtils.h"
#include "core/ebLogIntf.h"

namespace halyard {

TFamilyTreeWalk::TStep::TStep(TFamilyTreeWalk& walk, const TRef<IRelative>& person,
                              bool downwards)
    : FWalk(walk) {
  FWalk.FPath.push_back({Identity(person), downwards});
  FWalk.FVisited.insert(Identity(person));
}

TFamilyTreeWalk::TStep::~TStep() { FWalk.FPath.pop_back(); }

const IInterface* TFamilyTreeWalk::Identity(const TRef<IRelative>& person) {
  return static_cast<const IInterface*>(person.get());
}

bool TFamilyTreeWalk::OnPath(const TRef<IRelative>& person) const {
  const IInterface* identity = Identity(person);
  return std::any_of(FPath.begin(), FPath.end(),
                     [&](const TPathEntry& entry) { return entry.Person == identity; });
}

bool TFamilyTreeWalk::OnPathAbove(const TRef<IRelative>& person) const {
  const IInterface* identity = Identity(person);
  // Searches from the newest entry back, testing the person before the direction. With A entered
  // upwards, then B and C downwards, A is found; had B been entered upwards, the search would stop
  // there.
  for (auto it = FPath.rbegin(); it != FPath.rend(); ++it) {
    if (it->Person == identity) return true;
    if (!it->Downwards) return false;
  }
  return false;
}

bool TFamilyTreeWalk::Visited(const TRef<IRelative>& person) const {
  return FVisited.count(Identity(person)) > 0;
}

void TFamilyTreeWalk::MarkVisited(const TRef<IRelative>& person) {
  FVisited.insert(Identity(person));
}

namespace {
thread_local TCycleReportScope* CurrentCycleScope = nullptr;
}  // namespace

TCycleReportScope::TCycleReportScope() {
  if (!CurrentCycleScope) {
    CurrentCycleScope = this;
    FOwner = true;
  }
}

TCycleReportScope::~TCycleReportScope() {
  if (FOwner) CurrentCycleScope = nullptr;
}

bool TCycleReportScope::TakeReport() {
  if (!CurrentCycleScope) return true;
  if (CurrentCycleScope->FReported) return false;
  CurrentCycleScope->FReported = true;
  return true;
}

void TFamilyTreeWalk::ReportCycle(const TRef<IRelative>& person) {
  if (FReported) return;
  // Set before the scope is asked, so CycleReported() is true even when another walk has used up
  // the scope's one line.
  FReported = true;
  if (!TCycleReportScope::TakeReport()) return;
  if (const TRef<IebLog> log = FrameworkLog())
    log->SendString(llInfo, Format(kAncestryCycleMessage, {person->GetRelativeID()}), "");
}

}  // namespace halyard
