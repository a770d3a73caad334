// The fixture of the result-table row tests: the framework with settings in memory and a fake
// registrar, the libraries registered, display parameters and results read through the handler.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HTMLTestSupport.h"
#include "PageTestFramework.h"
#include "config/ConfigObjects.h"
#include "config/HTMLConfig.h"
#include "config/RegisterConfig.h"
#include "hl7/HL7RegistrarFake.h"
#include "hl7/RegisterHL7.h"
#include "html/style/UHTMLDisplayParams.h"
#include "support/FakeStorage.h"
#include "support/TestFramework.h"

namespace halyard {

class OBXRowsTest : public ::testing::Test {
 protected:
  void SetUp() override { StartPageTestFramework(Settings, Registrar); }
  void TearDown() override {
    SetRTFMeasurementFactory(nullptr);
    ReleaseFrameworkConfig();
    StopTestFramework();
  }
  // The observation sequence of a result holding `observations`.
  TRef<IOBXSequence> Group(const std::string& observations) {
    return LoadResultGroup(observations, Accesses);
  }

  TRef<TFakeStorage> Settings = MakeRef<TFakeStorage>();
  TRef<TFakeHL7Registrar> Registrar = MakeRef<TFakeHL7Registrar>();
  TRef<IHTMLDisplayParams> Params = MakeRef<THtmlDisplayParams>();
  std::vector<TRef<IORXAccess>> Accesses;
};

}  // namespace halyard
