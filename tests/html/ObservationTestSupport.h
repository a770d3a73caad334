// The observation display and cumulative matrix tests' fixture: a test framework with the fake
// registrar (no code sets, so row keys are codes in capitals and names the observations' own),
// settings in memory (the date formats) and the HL7 classes; lone observations and small
// results loaded into the real result handler.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hl7/HL7RegistrarFake.h"
#include "hl7/IOBXGen.h"
#include "hl7/RegisterHL7.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/structures/HL7MessageAnalysisORXAccess.h"
#include "hl7client/handlers/DORXHandler.h"
#include "support/FakeStorage.h"
#include "support/TestFramework.h"

namespace halyard {

class ObservationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TTestServices services;
    services.HL7Registrar = MakeRef<TFakeHL7Registrar>();
    services.GlobalStorage = MakeRef<TFakeStorage>();
    StartTestFramework(services);
    RegisterHL7();
  }
  void TearDown() override {
    FHandlers.clear();
    StopTestFramework();
  }

  // An OBX standing alone, holding `fields` after its name.
  static TRef<IOBX> Observation(const std::string& fields) {
    TRef<IInterface> segment = THL7ComboBase::SegmentHolder("OBX");
    Supports<IHL7Segment>(segment)->SetSegmentString("OBX|" + fields);
    return Supports<IOBX>(segment);
  }

  // A result whose OBR holds `obrFields` after its name, then the OBX lines (each "OBX|..."
  // with its CR); the handler lives as long as the test.
  TRef<IMESSAGE_ORX> Result(const std::string& obrFields, const std::string& observations) {
    TRef<IORXAccess> access = MakeRef<TdmORXHandler>();
    access->ProcessMessage(
        "MSH|^~\\&|LAB|LABFAC|RCV|RCVFAC|20260101120000||ORU^R01|CTL0001|P|2.3.1\r"
        "PID|1||P1^^^AUTH||FIRST^PATIENT\r"
        "OBR|" + obrFields + "\r" + observations);
    FHandlers.push_back(access);
    return access->ORX(0, 0, 0);
  }

 private:
  std::vector<TRef<IORXAccess>> FHandlers;
};

}  // namespace halyard
