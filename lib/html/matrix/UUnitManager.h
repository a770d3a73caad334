// The ways laboratories write one unit of measure ("10^9/L", "X10*9/L", "THOUSAND/UL",
// "FEMTOL"): whether two unit texts denote the same unit, the SI spelling of a unit text, and the
// two expanded unit names of a compound unit text.
#pragma once

#include <string>

#include "core/ebInterfaceBase.h"

namespace halyard {

class IUnitManager : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{C415BBC3-39DE-42C6-BD55-68DA651BA0D8}";
  // Equal when trimmed (case ignored), or one spelling and its canonical spelling (one step:
  // two spellings of one canonical spelling are not the same).
  virtual bool SameUnits(const std::string& units1, const std::string& units2) = 0;
  // The SI spelling, or the input unchanged.
  virtual std::string ConvertToSIUnits(const std::string& input) = 0;
  // The parts before and after the first "/", trimmed and upper-cased, each replaced by its unit
  // name where it has one ("ML/HR" gives "MilliLitres" and "Hours").
  virtual void GetConversionUnits(const std::string& specifiedUnits, std::string& value1,
                                  std::string& value2) = 0;
};

// Its tables are filled on construction and only read afterwards, so any number of threads may
// use one instance at once. Unit texts longer than 64 characters are compared as given but never
// converted.
class TUnitManager : public TebInterfacedObject, public virtual IUnitManager {
 public:
  bool SameUnits(const std::string& units1, const std::string& units2) override;
  std::string ConvertToSIUnits(const std::string& input) override;
  void GetConversionUnits(const std::string& specifiedUnits, std::string& value1,
                          std::string& value2) override;
};

// The process's one unit manager, made on first use under a creation lock.
TRef<IUnitManager> UnitManager();

}  // namespace halyard
