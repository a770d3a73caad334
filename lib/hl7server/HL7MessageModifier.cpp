// The registered outgoing-message modifier factory.
#include "hl7server/HL7MessageModifier.h"

#include <mutex>

#include "core/Exception.h"

namespace halyard {
namespace {

std::mutex gFactoryLock;
TRef<IMessageModifierFactory> gFactory;

}  // namespace

TRef<IMessageModifierFactory> RegisteredMessageModifierFactory() {
  std::lock_guard<std::mutex> guard(gFactoryLock);
  return gFactory;
}

TRef<IMessageModifierFactory> MessageModifierFactory() {
  TRef<IMessageModifierFactory> factory = RegisteredMessageModifierFactory();
  if (!factory) throw Exception(kMessageModifierFactoryIsNil);
  return factory;
}

void SetMessageModifierFactory(TRef<IMessageModifierFactory> factory) {
  std::lock_guard<std::mutex> guard(gFactoryLock);
  gFactory.swap(factory);
}

}  // namespace halyard
