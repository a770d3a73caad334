// The framework of the results-store tests: settings in memory, a log that keeps its lines, the
// order-message handler installed, and a store.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "PageTestFramework.h"
#include "ResultsInboxTestSupport.h"
#include "config/ConfigObjects.h"
#include "html/lists/UORXManager.h"
#include "hl7client/handlers/ORMHandler.h"
#include "support/LinesLog.h"

namespace halyard {

class ResultsInboxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterXML();
    RegisterConfig();
    RegisterHL7();
    RegisterHTML();
    TTestServices services;
    services.Log = Log;
    services.GlobalStorage = Settings;
    services.HL7Registrar = MakeRef<TFakeHL7Registrar>();
    StartTestFramework(services);
    RegisterORMAccess();
  }
  void TearDown() override {
    UnregisterORMAccess();
    ReleaseFrameworkConfig();
    StopTestFramework();
  }

  // The texts the store lists for a patient, newest first.
  std::vector<std::string> ListTexts(std::int32_t patientIndex) {
    std::vector<std::string> texts;
    for (const TResultLine& line : Store.GetResults(patientIndex)) texts.push_back(line.Text);
    return texts;
  }

  // The key of the row with that filler order number (or other identifier), 0 for none.
  std::int32_t KeyOf(const std::string& entity, const std::string& nameSpace = "",
                     const std::string& universal = "", const std::string& type = "") {
    TRef<TLocation> identifier = MakeRef<TLocation>();
    identifier->EntityIdentifier = entity;
    identifier->NameSpaceID = nameSpace;
    identifier->UniversalID = universal;
    identifier->UniversalIDType = type;
    return Store.FindResultKey(identifier);
  }

  TRef<TLinesLog> Log = MakeRef<TLinesLog>();
  TRef<TFakeStorage> Settings = MakeRef<TFakeStorage>();
  TORXManager Store;
};

}  // namespace halyard
