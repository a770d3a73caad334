// Keeps a set of controls disabled while background fetches run, enabling them when the last
// one has ended.
#pragma once

#include <QPointer>
#include <QWidget>
#include <vector>

namespace halyard {

enum TControlStateTypes { istNone, istFetching };

class TebControlState {
 public:
  std::vector<QPointer<QWidget>>& Controls() { return FControls; }
  TControlStateTypes State() const { return FState; }
  // istFetching counts a fetch up, anything else counts one down (never below zero); the controls
  // are enabled exactly while no fetch is counted.
  void SetState(TControlStateTypes value);
  int FetchCount() const { return FCnt; }

 private:
  std::vector<QPointer<QWidget>> FControls;
  TControlStateTypes FState = istNone;
  int FCnt = 0;
};

}  // namespace halyard
