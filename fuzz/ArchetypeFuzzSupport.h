// The start of the archetype fuzz targets: the archetype and HL7 classes registered and a test
// framework over fake settings, as the archetype tests run.
#pragma once

#include "archetype/RegisterArchetype.h"
#include "hl7/RegisterHL7.h"
#include "support/FakeStorage.h"
#include "support/TestFramework.h"

namespace halyard::fuzz {

inline void StartArchetypeFuzzFramework() {
  RegisterArchetype();
  RegisterHL7();
  TTestServices services;
  services.GlobalStorage = MakeRef<TFakeStorage>();
  StartTestFramework(services);
}

}  // namespace halyard::fuzz
