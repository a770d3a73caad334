// The vitals history: the measurement classes with their display texts and input checks, the
// baseline group of a height, a weight and a BMI, and the vitals list with its look-ups.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/ebInterface.h"
#include "history/model/VitalsHistoryIntf.h"

namespace halyard {

class TStringList;

// Dated now, of the kind its concrete class gives.
class TMeasuredValue : public TebInterfacedObject, public virtual IMeasuredValue {
 public:
  TDateTime GetMeasurementDate() override { return FMeasurementDate; }
  const void* GetObjectPointer() override { return this; }
  TVitalsType GetVitalsType() override { return FVitalsType; }
  std::string MeasurementDateString() override;
  void SetMeasurementDate(TDateTime value) override { FMeasurementDate = value; }
  void SetVitalsType(TVitalsType value) override { FVitalsType = value; }

 protected:
  explicit TMeasuredValue(TVitalsType vitalsType);
  // The bold, black "<name>: " that starts every AsHTML line.
  std::string HTMLHeader();

  TDateTime FMeasurementDate;
  TVitalsType FVitalsType;
};

class TBaseSingleMetric : public TMeasuredValue, public virtual IBaseSingleMetric {
 public:
  TRef<IHL7CE> GetUnits() override;
  void SetUnits(const TRef<IHL7CE>& value) override { FUnits = value; }
  bool HasUnits() override;
  // The name, the value and the units' identifier.
  std::string AsHTML() override;

 protected:
  // Units `unitsCode` in "ISO+", no text.
  TBaseSingleMetric(TVitalsType vitalsType, const char* unitsCode);

  TRef<IHL7CE> FUnits;
};

class TIntegerMeasurement : public TBaseSingleMetric, public virtual IIntegerMeasurement {
 public:
  std::int32_t GetMeasurement() override { return FMeasurement; }
  void SetMeasurement(std::int32_t value) override { FMeasurement = value; }
  void Copy(const TRef<IIntegerMeasurement>& source) override;

 protected:
  using TBaseSingleMetric::TBaseSingleMetric;

  std::int32_t FMeasurement = 0;
};

class TDoubleMeasurement : public TBaseSingleMetric, public virtual IDoubleMeasurement {
 public:
  double GetMeasurement() override { return FMeasurement; }
  void SetMeasurement(double value) override { FMeasurement = value; }
  void Copy(const TRef<IDoubleMeasurement>& source) override;

 protected:
  using TBaseSingleMetric::TBaseSingleMetric;

  double FMeasurement = 0;
};

// The input checks never raise: each problem adds one line to `errors`; a text that is not a
// number is false with no line.

class TPulseRate : public TIntegerMeasurement, public virtual IPulseRate {
 public:
  TPulseRate();
  std::string AsString() override;
  // 0 to 300. The text is trimmed first.
  static bool IsValid(std::int32_t pulseRate, const TRef<IHL7CE>& units, TStringList& errors);
  static bool IsValid(const std::string& pulseRate, const TRef<IHL7CE>& units, TStringList& errors);
};

class TRespiratoryRate : public TIntegerMeasurement, public virtual IRespiratoryRate {
 public:
  TRespiratoryRate();
  // Shows any value but 0, negative ones with their sign.
  std::string AsString() override;
  // 0 to 80. The text is read as given, so blanks around the digits make it no number.
  static bool IsValid(std::int32_t respiratoryRate, const TRef<IHL7CE>& units, TStringList& errors);
  static bool IsValid(const std::string& respiratoryRate, const TRef<IHL7CE>& units,
                      TStringList& errors);
};

class TOxygenSaturation : public TDoubleMeasurement, public virtual IOxygenSaturation {
 public:
  TOxygenSaturation();
  std::string AsString() override;
  // 0 to 100.
  static bool IsValid(double oxygenSaturation, const TRef<IHL7CE>& units, TStringList& errors);
  static bool IsValid(const std::string& oxygenSaturation, const TRef<IHL7CE>& units,
                      TStringList& errors);
};

class TTemperature : public TDoubleMeasurement, public virtual ITemperature {
 public:
  TTemperature();
  std::string AsString() override;
  // 0 to 50 degrees C; units "DegF" (any case) convert the value from Fahrenheit first. Null
  // units count as degrees C.
  static bool IsValid(double temperature, const TRef<IHL7CE>& units, TStringList& errors);
  static bool IsValid(const std::string& temperature, const TRef<IHL7CE>& units,
                      TStringList& errors);
};

class TWeight : public TDoubleMeasurement, public virtual IWeight {
 public:
  TWeight();
  std::string AsString() override;
};

class THeight : public TDoubleMeasurement, public virtual IHeight {
 public:
  THeight();
  // Whole centimetres, truncated.
  std::string AsString() override;
};

class TBloodPressure : public TMeasuredValue, public virtual IBloodPressure {
 public:
  TBloodPressure();
  std::int32_t GetDiastolic() override { return FDiastolic; }
  TRef<IHL7CE> GetDiastolicUnits() override;
  TRef<IHL7CE> GetPatientPosition() override;
  std::int32_t GetSystolic() override { return FSystolic; }
  TRef<IHL7CE> GetSystolicUnits() override;
  void Copy(const TRef<IBloodPressure>& source) override;
  void SetDiastolic(std::int32_t value) override { FDiastolic = value; }
  void SetDiastolicUnits(const TRef<IHL7CE>& value) override { FDiastolicUnits = value; }
  void SetPatientPosition(const TRef<IHL7CE>& value) override { FPatientPosition = value; }
  void SetSystolic(std::int32_t value) override { FSystolic = value; }
  void SetSystolicUnits(const TRef<IHL7CE>& value) override { FSystolicUnits = value; }
  // A fixed placeholder: the vitals list shows a pressure through AsHTML.
  std::string AsString() override;
  // "120/80", or "Systolic 120" / "Diastolic 80" when only one is recorded, then the position.
  std::string AsHTML() override;

  // 0 to 400, respectively 0 to 200. An empty or blank text is allowed.
  static bool IsValidSystolic(std::int32_t systolic, const TRef<IHL7CE>& units,
                              TStringList& errors);
  static bool IsValidSystolic(const std::string& systolic, const TRef<IHL7CE>& units,
                              TStringList& errors);
  static bool IsValidDiastolic(std::int32_t diastolic, const TRef<IHL7CE>& units,
                               TStringList& errors);
  static bool IsValidDiastolic(const std::string& diastolic, const TRef<IHL7CE>& units,
                               TStringList& errors);

 private:
  std::int32_t FDiastolic = 0;
  TRef<IHL7CE> FDiastolicUnits;
  TRef<IHL7CE> FPatientPosition;
  std::int32_t FSystolic = 0;
  TRef<IHL7CE> FSystolicUnits;
};

// Holds the index the vitals editor computed; it computes nothing.
class TBMI : public TMeasuredValue, public virtual IBMI {
 public:
  TBMI();
  double GetBodyMassIndex() override { return FBodyMassIndex; }
  void SetBodyMassIndex(double value) override { FBodyMassIndex = value; }
  void Copy(const TRef<IBMI>& source) override;
  std::string AsString() override;
  // The name and the value, no units.
  std::string AsHTML() override;

 private:
  double FBodyMassIndex = 0;
};

class TBaselineVitals : public TMeasuredValue, public virtual IBaselineVitals {
 public:
  TBaselineVitals();
  TRef<IBMI> GetBMI() override;
  TRef<IHeight> GetHeight() override;
  TRef<IWeight> GetWeight() override;
  void SetBMI(const TRef<IBMI>& value) override { FBMI = value; }
  void SetHeight(const TRef<IHeight>& value) override { FHeight = value; }
  void SetWeight(const TRef<IWeight>& value) override { FWeight = value; }
  // The group's date, then the BMI, weight and height of `source` into this group's own parts.
  void Copy(const TRef<IBaselineVitals>& source) override;
  bool HasValidBMI() override;
  bool HasValidWeight() override;
  bool HasValidHeight() override;
  // "Baseline Vitals:" and, for each present part in the order height, weight, BMI, a blank and
  // its text.
  std::string AsString() override;
  // The parts with a value above 0; reading them makes the missing ones.
  std::string AsHTML() override;
  // The date alone, whatever the time of day.
  std::string MeasurementDateString() override;

 private:
  TRef<IBMI> FBMI;
  TRef<IHeight> FHeight;
  TRef<IWeight> FWeight;
};

class TVitalsList : public TebInterfacedObject, public virtual IVitalsList {
 public:
  std::int32_t Add(const TRef<IMeasuredValue>& item) override;
  TRef<IVitalsList> ByVitalsType(TVitalsType vitalsType) override;
  TRef<IVitalsList> ByMeasurementDate(TDateTime dateTime) override;
  TRef<IMeasuredValue> FindFirstByVitalsTypeAndDate(TVitalsType vitalsType,
                                                    TDateTime dateTime) override;
  TDateTime EarliestDate() override;
  TRef<IMeasuredValue> FirstValue() override;
  TRef<IMeasuredValue> Get(std::int32_t index) override;
  // Raises EAssertionFailed for a list holding null entries, which have no date.
  void SortByDate() override;
  TRef<IVitalsList> GetBaselineVitals() override { return ByVitalsType(vtBaseLine); }
  TRef<IVitalsList> GetBloodPressures() override { return ByVitalsType(vtBloodPressure); }
  std::int32_t GetCount() override { return static_cast<std::int32_t>(FItems.size()); }
  TRef<IVitalsList> GetOxygenSaturations() override { return ByVitalsType(vtOxygenSaturation); }
  TRef<IVitalsList> GetPulseRates() override { return ByVitalsType(vtPulseRate); }
  TRef<IVitalsList> GetRespiratoryRates() override { return ByVitalsType(vtRespiratoryRate); }
  TRef<IVitalsList> GetTemperatures() override { return ByVitalsType(vtTemperature); }
  void Put(std::int32_t index, const TRef<IMeasuredValue>& item) override;
  void Remove(const TRef<IMeasuredValue>& item) override;
  // A negative count raises EListError.
  void SetCount(std::int32_t newCount) override;

 private:
  void CheckIndex(std::int32_t index) const;

  std::vector<TRef<IMeasuredValue>> FItems;
};

// The latest date a list can hold: EarliestDate of an empty list.
inline constexpr TDateTime kVitalsListNoDate = 2958465.99999;

}  // namespace halyard
