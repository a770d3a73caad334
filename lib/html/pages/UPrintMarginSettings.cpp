// The print set-up of HTML pages read from and saved to section "PRINT SETUP".
#include "html/pages/UPrintMarginSettings.h"

#include "config/ConfigObjectBase.h"
#include "config/ConfigObjects.h"
#include "config/FrameworkConfigIntf.h"
#include "config/PrintingConfig.h"

namespace halyard {

// Copies the print set-up between the process configuration and an object in memory. One method
// builds a new object from the configuration and the other writes an object's values back, so
// changes made through setters stay in the object until it is saved.
TRef<TPrintMarginSettings> TPrintMarginSettings::CreateFromSettings() {
  TRef<TPrintMarginSettings> settings = MakeRef<TPrintMarginSettings>();
  const TRef<IPrintSetupConfig> config = FrameworkConfig()->PrintSetupConfig();
  // Kept in a named variable so the bracket lasts until the return and covers all seven reads; an
  // unnamed result would be dropped at the end of this statement.
  const TRef<IInterface> bracket = ConfigReadLock();
  settings->FPrintmarginLeft = config->GetMarginLeft();
  settings->FPrintMarginRight = config->GetMarginRight();
  settings->FPrintMarginBottom = config->GetMarginBottom();
  settings->FPrintMarginTop = config->GetMarginTop();
  settings->FPrintScaling = config->GetPrintScaling();
  settings->FLandscape = config->GetPrintLandscape();
  settings->FOverRideMargins = config->GetPrintOverrideMargins();
  return settings;
}

void TPrintMarginSettings::SaveSettings() {
  const TRef<IPrintSetupConfig> config = FrameworkConfig()->PrintSetupConfig();
  // Held to the end of the function, so the seven values are written within one bracket.
  const TRef<IInterface> bracket = ConfigWriteLock();
  config->SetMarginLeft(FPrintmarginLeft);
  config->SetMarginRight(FPrintMarginRight);
  config->SetMarginBottom(FPrintMarginBottom);
  config->SetMarginTop(FPrintMarginTop);
  config->SetPrintScaling(FPrintScaling);
  config->SetPrintLandscape(FLandscape);
  config->SetPrintOverrideMargins(FOverRideMargins);
}

}  // namespace halyard
