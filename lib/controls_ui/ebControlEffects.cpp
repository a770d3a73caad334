#include "controls_ui/ebControlEffects.h"
#include "core/Exception.h"

#include <QCoreApplication>
#include <QTimer>

namespace halyard {

TEffectController::TEffectController() {
  // Parented to the application so that it goes with it; a controller that outlives the
  // application then only finds its timer gone.
  FTimer = new QTimer(QCoreApplication::instance());
  FTimer->setInterval(kIntervalMs);
  QObject::connect(FTimer, &QTimer::timeout, FTimer, [this] { Tick(); });
}

TEffectController::~TEffectController() {
  if (FTimer) {
    FTimer->stop();
    delete FTimer.data();
  }
}

void TEffectController::PerformEffect(const TRef<IEffect>& effect) {
  bool listed = false;
  for (const TRef<IEffect>& known : FEffects)
    listed =
        listed || dynamic_cast<const void*>(known.get()) == dynamic_cast<const void*>(effect.get());
  if (!listed && effect) FEffects.push_back(effect);
  if (FTimer) FTimer->start();
}

void TEffectController::StopEffects() {
  if (FTimer) FTimer->stop();
  FEffects.clear();
}

bool TEffectController::TimerActive() const {
  return FTimer && FTimer->isActive();
}

void TEffectController::Tick() {
  if (FEffects.empty()) {
    if (FTimer) FTimer->stop();
    return;
  }
  const std::vector<TRef<IEffect>> effects = FEffects;
  for (const TRef<IEffect>& effect : effects) {
    bool carryOn = true;
    try {
      effect->Step(carryOn);
    } catch (...) {
      PassOnOutOfMemory();
      // One effect failing must not stop the others.
    }
  }
}

const TRef<IEffectsController>& EffectsController() {
  static const TRef<IEffectsController> controller = MakeRef<TEffectController>();
  return controller;
}

}  // namespace halyard
