// The aggregated object: a part that has no life of its own and answers for its controller.
#pragma once

#include <cstdint>

#include "core/ebInterface.h"

namespace halyard {

// An object owned by its controller that forwards its reference counting to it: holding any
// interface of the part holds the controller, and the controller frees the part. The controller
// is held without a reference of its own.
class TAggregatedObject : public virtual IInterface {
 public:
  explicit TAggregatedObject(IInterface* controller) : FController(controller) {}
  TAggregatedObject(const TAggregatedObject&) = delete;
  TAggregatedObject& operator=(const TAggregatedObject&) = delete;
  ~TAggregatedObject() override = default;

  std::int32_t _AddRef() override { return FController->_AddRef(); }
  std::int32_t _Release() override { return FController->_Release(); }
  IInterface* Controller() const { return FController; }

 private:
  IInterface* FController;
};

}  // namespace halyard
