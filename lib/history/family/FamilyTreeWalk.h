// The bookkeeping of one walk over a family tree: the persons on the walk's current path, so that
// a person recorded among its own ancestors is not entered again, and the one log line that says
// so.
#pragma once

#include <string>
#include <unordered_set>
#include <vector>

#include "history/family/FamilyHistoryIntf.h"

namespace halyard {

// Levels a walk may assign; the walk does not go past them (an edited file may carry any level).
inline constexpr long long kMinWalkLevel = -1000000;
inline constexpr long long kMaxWalkLevel = 1000000;

// The text of the line a walk logs at level 3 when it meets a cycle; %s is the identifier.
inline constexpr const char* kAncestryCycleMessage =
    "Family history: relative %s is recorded among its own ancestors";

// While one is alive on a thread, the walks of that thread log a cycle once between them (the
// outermost scope counts): a task that runs many walks over one family says it once.
class TCycleReportScope {
 public:
  TCycleReportScope();
  ~TCycleReportScope();
  TCycleReportScope(const TCycleReportScope&) = delete;
  TCycleReportScope& operator=(const TCycleReportScope&) = delete;

  // False when a walk inside the scope has logged already; marks it logged.
  static bool TakeReport();

 private:
  bool FOwner = false;
  bool FReported = false;
};

class TFamilyTreeWalk {
 public:
  // A person's place on the path for the duration of a scope.
  class TStep {
   public:
    // `downwards`: the person was reached as a child of the one before it on the path.
    TStep(TFamilyTreeWalk& walk, const TRef<IRelative>& person, bool downwards = false);
    ~TStep();
    TStep(const TStep&) = delete;
    TStep& operator=(const TStep&) = delete;

   private:
    TFamilyTreeWalk& FWalk;
  };

  bool OnPath(const TRef<IRelative>& person) const;
  // The person is on the path and every step after it went down to a child: reaching it again as
  // a child closes a cycle of parent links.
  bool OnPathAbove(const TRef<IRelative>& person) const;
  // Persons the walk has entered at any time (for walks whose answer does not depend on the way
  // a person was reached).
  bool Visited(const TRef<IRelative>& person) const;
  void MarkVisited(const TRef<IRelative>& person);
  // Logs the cycle once for the walk, naming the person by identifier (never by name).
  void ReportCycle(const TRef<IRelative>& person);
  bool CycleReported() const { return FReported; }

 private:
  static const IInterface* Identity(const TRef<IRelative>& person);

  struct TPathEntry {
    const IInterface* Person;
    bool Downwards;
  };

  std::vector<TPathEntry> FPath;
  std::unordered_set<const IInterface*> FVisited;
  bool FReported = false;
};

}  // namespace halyard
