// The print set-up of HTML pages (margins, scaling, orientation), read from and saved to the
// settings; a page hands a fresh copy to the viewer each time it is asked.
#pragma once

#include "core/ebInterface.h"

namespace halyard {

// The margins are in the units of the print set-up of the viewer that consumes them.
class IPrintMarginSettings : public virtual IInterface {
 public:
  virtual double GetPrintMarginBottom() = 0;
  virtual double GetPrintmarginLeft() = 0;
  virtual double GetPrintMarginRight() = 0;
  virtual double GetPrintMarginTop() = 0;
  virtual double GetPrintScaling() = 0;
  virtual void SetPrintMarginBottom(double value) = 0;
  virtual void SetPrintmarginLeft(double value) = 0;
  virtual void SetPrintMarginRight(double value) = 0;
  virtual void SetPrintMarginTop(double value) = 0;
  virtual void SetPrintScaling(double value) = 0;
  virtual bool GetLandscape() = 0;
  virtual bool GetOverRideMargins() = 0;
  virtual void SetLandscape(bool value) = 0;
  // Writes the seven values back to the settings.
  virtual void SaveSettings() = 0;
  virtual void SetOverRideMargins(bool value) = 0;
};

// The values held in memory; nothing is read or written except by CreateFromSettings and
// SaveSettings, which go through the process framework's print set-up configuration.
class TPrintMarginSettings : public TebInterfacedObject, public virtual IPrintMarginSettings {
 public:
  // The defaults: margins 1.0, scaling 1.25, portrait, margins overridden.
  TPrintMarginSettings() = default;
  static TRef<TPrintMarginSettings> CreateFromSettings();

  double GetPrintMarginBottom() override { return FPrintMarginBottom; }
  double GetPrintmarginLeft() override { return FPrintmarginLeft; }
  double GetPrintMarginRight() override { return FPrintMarginRight; }
  double GetPrintMarginTop() override { return FPrintMarginTop; }
  double GetPrintScaling() override { return FPrintScaling; }
  void SetPrintMarginBottom(double value) override { FPrintMarginBottom = value; }
  void SetPrintmarginLeft(double value) override { FPrintmarginLeft = value; }
  void SetPrintMarginRight(double value) override { FPrintMarginRight = value; }
  void SetPrintMarginTop(double value) override { FPrintMarginTop = value; }
  void SetPrintScaling(double value) override { FPrintScaling = value; }
  bool GetLandscape() override { return FLandscape; }
  bool GetOverRideMargins() override { return FOverRideMargins; }
  void SetLandscape(bool value) override { FLandscape = value; }
  void SaveSettings() override;
  void SetOverRideMargins(bool value) override { FOverRideMargins = value; }

 private:
  double FPrintMarginBottom = 1.0;
  double FPrintmarginLeft = 1.0;
  double FPrintMarginRight = 1.0;
  double FPrintMarginTop = 1.0;
  double FPrintScaling = 1.25;
  bool FLandscape = false;
  bool FOverRideMargins = true;
};

}  // namespace halyard
