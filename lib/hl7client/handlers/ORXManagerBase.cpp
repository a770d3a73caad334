// The results store base.
#include "hl7client/handlers/ORXManagerBase.h"

namespace halyard {

TORXManagerBase::TORXManagerBase(TComponent* owner) : TComponent(owner) {}

TORXManagerBase::~TORXManagerBase() = default;

}  // namespace halyard
