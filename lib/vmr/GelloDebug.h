// The registry of archetype node events whose GELLO is to be traced: keys "<archetype id>:<at-code>"
// plus the event's suffix, kept sorted and compared without regard to case, so "@OnInitialize"
// as the archetype model writes it matches "@onInitialize". The archetype panels ask it before
// they run a node's rule.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "core/StringList.h"
#include "core/ebInterfaceBase.h"

namespace halyard::HL7_v2_VMR_V1 {

enum class TGelloEventType { gtInitialize, gtCalculated, gtReferenceRange, gtVisible, gtValid };

// "@onInitialize", "@isCalculated", "@onCalcReferenceRange", "@isVisible", "@isValid".
const char* GelloEventSuffix(TGelloEventType eventType);

class IGelloArchetypeDebug : public virtual IInterface {
 public:
  // A key already held is not added again.
  virtual void AddEvent(const std::string& EventName) = 0;
  virtual void clear() = 0;
  virtual std::int32_t Count() = 0;
  virtual bool LogThis(const std::string& EventName) = 0;
  // False at once while no key is registered.
  virtual bool LogThisEvent(TGelloEventType EventType, const std::string& ArchetypeID,
                            const std::string& LocalCode) = 0;
  // AList holds the keys that begin with ArchetypeID (case-sensitive), sorted; none for "".
  virtual void RegisteredEvents(TStringList& AList, const std::string& ArchetypeID) = 0;
};

// Used from the form thread; the lock only keeps a tool on another thread from tearing the list.
class TGelloArchetypeDebug : public TebInterfacedObject, public virtual IGelloArchetypeDebug {
 public:
  TGelloArchetypeDebug();
  void AddEvent(const std::string& EventName) override;
  void clear() override;
  std::int32_t Count() override;
  bool LogThis(const std::string& EventName) override;
  bool LogThisEvent(TGelloEventType EventType, const std::string& ArchetypeID,
                    const std::string& LocalCode) override;
  void RegisteredEvents(TStringList& AList, const std::string& ArchetypeID) override;

 private:
  std::mutex FLock;
  TStringList FRegisteredEvents;
};

// The process-wide registry, made on first use.
TRef<IGelloArchetypeDebug> GelloArchetypeDebug();

}  // namespace halyard::HL7_v2_VMR_V1
