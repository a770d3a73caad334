// The archetype event registry.
#include "vmr/GelloDebug.h"

namespace halyard::HL7_v2_VMR_V1 {

const char* GelloEventSuffix(TGelloEventType eventType) {
  switch (eventType) {
    case TGelloEventType::gtInitialize:
      return "@onInitialize";
    case TGelloEventType::gtCalculated:
      return "@isCalculated";
    case TGelloEventType::gtReferenceRange:
      return "@onCalcReferenceRange";
    case TGelloEventType::gtVisible:
      return "@isVisible";
    case TGelloEventType::gtValid:
      return "@isValid";
  }
  // Only a value outside the enumeration gets here; its key then ends at the local code.
  return "";
}

TGelloArchetypeDebug::TGelloArchetypeDebug() {
  // The case rule is set before any key goes in, so that ordering and look-up follow one rule from
  // the first key on.
  FRegisteredEvents.SetCaseSensitive(false);
  FRegisteredEvents.SetDuplicates(dupIgnore);
  FRegisteredEvents.SetSorted(true);
}

void TGelloArchetypeDebug::AddEvent(const std::string& EventName) {
  std::lock_guard<std::mutex> lock(FLock);
  FRegisteredEvents.Add(EventName);
}

void TGelloArchetypeDebug::clear() {
  std::lock_guard<std::mutex> lock(FLock);
  FRegisteredEvents.Clear();
}

std::int32_t TGelloArchetypeDebug::Count() {
  std::lock_guard<std::mutex> lock(FLock);
  return FRegisteredEvents.Count();
}

bool TGelloArchetypeDebug::LogThis(const std::string& EventName) {
  std::lock_guard<std::mutex> lock(FLock);
  int index = 0;
  return FRegisteredEvents.Find(EventName, index);
}

bool TGelloArchetypeDebug::LogThisEvent(TGelloEventType EventType, const std::string& ArchetypeID,
                                        const std::string& LocalCode) {
  {
    // The block releases the lock before LogThis takes it again: std::mutex is not recursive, so
    // holding it across that call would deadlock. For archetype "A", code "at0004" and gtValid,
    // the key looked up is "A:at0004@isValid".
    std::lock_guard<std::mutex> lock(FLock);
    if (FRegisteredEvents.Count() == 0) return false;
  }
  return LogThis(ArchetypeID + ":" + LocalCode + GelloEventSuffix(EventType));
}

void TGelloArchetypeDebug::RegisteredEvents(TStringList& AList, const std::string& ArchetypeID) {
  {
    // Only the copy needs the lock; the filtering below works on the caller's list.
    std::lock_guard<std::mutex> lock(FLock);
    AList.Assign(FRegisteredEvents);
  }
  // Runs backwards so that a deletion does not shift the entries still to be visited.
  for (int index = AList.Count() - 1; index >= 0; --index) {
    if (ArchetypeID.empty() || AList[index].rfind(ArchetypeID, 0) != 0) AList.Delete(index);
  }
}

TRef<IGelloArchetypeDebug> GelloArchetypeDebug() {
  // Initialised once even when threads race here, and the static reference keeps the registry
  // alive between callers.
  static const TRef<IGelloArchetypeDebug> registry(MakeRef<TGelloArchetypeDebug>().get());
  return registry;
}

}  // namespace halyard::HL7_v2_VMR_V1
