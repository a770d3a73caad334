// The framework the controls' tests run in: the user-interface services, and the configuration
// that the RTF-to-FT conversion reads, released again before the framework stops.
#pragma once

#include <gtest/gtest.h>

#include "config/ConfigObjects.h"
#include "config/RegisterConfig.h"
#include "ui/UiTestSupport.h"

namespace halyard {

class TControlsUiConfigRegistration {
 public:
  TControlsUiConfigRegistration() { RegisterConfig(); }
};

class TControlsUiTest : public ::testing::Test, private TControlsUiConfigRegistration {
 protected:
  ~TControlsUiTest() override { ReleaseFrameworkConfig(); }
  TUiFramework FFramework;
};

}  // namespace halyard
