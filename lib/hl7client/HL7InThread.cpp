// The installed request thread and request producers of the message-intake subsystem.
#include <mutex>
#include <utility>

#include "core/Exception.h"
#include "hl7client/HL7InThreadIntf.h"

namespace halyard {

namespace {

struct TInstalled {
  std::mutex Lock;
  THL7RequestThreadFactory Factory;
  TRef<IHL7RequestProducers> Producers;
};

TInstalled& Installed() {
  static TInstalled installed;
  return installed;
}

}  // namespace

void SetHL7RequestThreadFactory(THL7RequestThreadFactory factory) {
  std::lock_guard<std::mutex> guard(Installed().Lock);
  Installed().Factory = std::move(factory);
}

void SetHL7RequestProducers(TRef<IHL7RequestProducers> producers) {
  std::lock_guard<std::mutex> guard(Installed().Lock);
  Installed().Producers = std::move(producers);
}

TRef<IHL7RequestThread> CreateHL7RequestThread() {
  THL7RequestThreadFactory factory;
  {
    std::lock_guard<std::mutex> guard(Installed().Lock);
    factory = Installed().Factory;
  }
  if (!factory) throw EQDException("No request thread is installed");
  return factory();
}

TRef<IHL7RequestProducers> HL7RequestProducers() {
  std::lock_guard<std::mutex> guard(Installed().Lock);
  if (!Installed().Producers) throw EQDException("No request producers are installed");
  return Installed().Producers;
}

}  // namespace halyard
