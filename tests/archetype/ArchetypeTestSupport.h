// The framework, the archetype settings and the hand-made documents the archetype tests share.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "archetype/Archetype.h"
#include "archetype/ArchetypeCollection.h"
#include "archetype/RegisterArchetype.h"
#include "config/ConfigObjects.h"
#include "hl7/RegisterHL7.h"
#include "support/FakeStorage.h"
#include "support/TestFramework.h"

namespace halyard {

// Appended in place: GCC 12 at -O2 takes `std::string(literal) + "/" + name` for a copy past
// the temporary's inline buffer (-Warray-bounds), a known false alarm of its string inlining.
inline std::string ArchetypeFixture(const std::string& name) {
  std::string path(HALYARD_ARCHETYPE_DATA);
  path += '/';
  path += name;
  return path;
}

// A running test framework whose global settings a test may change.
class ArchetypeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterArchetype();
    // The coded-element lists the look-ups fill.
    RegisterHL7();
    TTestServices services;
    services.GlobalStorage = Storage;
    StartTestFramework(services);
    ReleaseFrameworkConfig();
  }
  void TearDown() override {
    ReleaseFrameworkConfig();
    StopTestFramework();
  }
  void Setting(const std::string& key, const std::string& value) {
    Storage->Set("ARCHETYPE_SETUP", key, value);
    ReleaseFrameworkConfig();
  }
  // A document read from the text of a document element's children.
  static TRef<IArchetypeCollection> FromArchetypes(const std::string& archetypes) {
    TRef<IArchetypeCollection> doc = TArchetypeCollection::Create();
    doc->LoadFromString("<qda:qdArchetypes>" + archetypes + "</qda:qdArchetypes>", "");
    return doc;
  }

  TRef<TFakeStorage> Storage = MakeRef<TFakeStorage>();
};

}  // namespace halyard
