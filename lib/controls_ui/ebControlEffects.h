// Visual effects stepped on the user-interface thread every 100 milliseconds by one process-wide
// controller.
#pragma once

#include <QPointer>
#include <vector>

#include "core/ebInterface.h"

class QTimer;

namespace halyard {

class IEffect : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{F483FCDF-FA7F-45FE-9072-5621B7FDC7F1}";
  // One step; `carryOn` comes in true.
  virtual void Step(bool& carryOn) = 0;
};

class IEffectsController : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{7CC6C829-C18F-4302-850B-0602403EB2C4}";
  virtual void PerformEffect(const TRef<IEffect>& effect) = 0;
  virtual void StopEffects() = 0;
};

class TEffectController : public TebInterfacedObject, public virtual IEffectsController {
 public:
  static constexpr int kIntervalMs = 100;

  TEffectController();
  ~TEffectController() override;

  // Adds the effect unless it is listed already, and starts the timer.
  void PerformEffect(const TRef<IEffect>& effect) override;
  void StopEffects() override;

  // One tick: stops the timer when nothing is listed, else steps every effect in order; an
  // effect that raises is passed over. Effects stay listed until StopEffects.
  void Tick();
  bool TimerActive() const;
  int EffectCount() const { return static_cast<int>(FEffects.size()); }

 private:
  std::vector<TRef<IEffect>> FEffects;
  QPointer<QTimer> FTimer;
};

// The process-wide controller, made on first use (from the user-interface thread).
const TRef<IEffectsController>& EffectsController();

}  // namespace halyard
