// The world the SNOMED Lite fuzz targets run in: a test framework whose base folder and
// "SNOMED"/"TablePath" are a scratch folder kept for the run, the HL7 and terminology classes
// registered, and a manager over that folder's database.
#pragma once

#include <filesystem>
#include <string>

#include "hl7/HL7RegistrarFake.h"
#include "hl7/RegisterHL7.h"
#include "support/FakeStorage.h"
#include "support/ScopedFolder.h"
#include "support/TestFramework.h"
#include "terminology/RegisterTerminology.h"
#include "terminology/ebSnomedLite.h"

namespace halyard::fuzz {

inline const std::string& SnomedLiteFolder() {
  static ScopedFolder folder("snomedlite-fuzz");
  return folder.Path();
}

// Starts the framework once.
inline void StartSnomedLiteFuzzFramework() {
  static bool started = [] {
    TRef<TFakeStorage> storage = MakeRef<TFakeStorage>();
    storage->Set("SNOMED", "TablePath", SnomedLiteFolder() + "/");
    TTestServices services;
    services.GlobalStorage = storage;
    services.HL7Registrar = MakeRef<TFakeHL7Registrar>();
    services.BaseDirectory = SnomedLiteFolder() + "/";
    StartTestFramework(services);
    RegisterHL7();
    RegisterTerminology();
    return true;
  }();
  (void)started;
}

// A manager over a fresh, empty database file.
inline TRef<TSnomedLiteManager> FreshSnomedLiteManager() {
  std::error_code ignored;
  std::filesystem::remove(SnomedLiteFolder() + "/" + kSnomedLiteFile, ignored);
  return MakeRef<TSnomedLiteManager>();
}

}  // namespace halyard::fuzz
