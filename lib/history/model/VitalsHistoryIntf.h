// The interfaces of the vitals history: one recorded vital sign of each kind with its date and
// units, the height/weight/BMI group measured together, and the ordered list of a patient's vitals.
#pragma once

#include <cstdint>
#include <string>

#include "core/DateUtils.h"
#include "core/ebInterfaceBase.h"
#include "hl7/HL7DataTypesGen.h"

namespace halyard {

enum TVitalsType : std::uint8_t {
  vtUndefined,
  vtBloodPressure,
  vtPulseRate,
  vtOxygenSaturation,
  vtTemperature,
  vtRespiratoryRate,
  vtBaseLine,
  vtWeight,
  vtHeight,
  vtBMI,
};

// The display name of a kind; weights, heights and BMIs, normally held in a baseline group, and
// values outside the enumeration give "Unknown vital".
std::string VitalsTypeName(TVitalsType vitalsType);

class IMeasuredValue : public virtual IInterface {
 public:
  virtual TDateTime GetMeasurementDate() = 0;
  // The value as the vitals list shows it; empty while the value is not above its threshold.
  virtual std::string AsString() = 0;
  // One line of the mini-markup that DrawMarkupText draws.
  virtual std::string AsHTML() = 0;
  // The implementing object: a measurement's identity, whatever interface it is seen through.
  virtual const void* GetObjectPointer() = 0;
  virtual TVitalsType GetVitalsType() = 0;
  // "dd-mmm-yy", with " h:nn:ss am/pm" when the measurement has a time of day.
  virtual std::string MeasurementDateString() = 0;
  virtual void SetMeasurementDate(TDateTime value) = 0;
  virtual void SetVitalsType(TVitalsType value) = 0;
};

class IBaseSingleMetric : public virtual IMeasuredValue {
 public:
  // Never null: blank units are made and kept when there are none.
  virtual TRef<IHL7CE> GetUnits() = 0;
  virtual void SetUnits(const TRef<IHL7CE>& value) = 0;
  // True when the units are present but blank (IsCEBlank); false for none or filled-in units.
  virtual bool HasUnits() = 0;
};

class IIntegerMeasurement : public virtual IBaseSingleMetric {
 public:
  virtual std::int32_t GetMeasurement() = 0;
  virtual void SetMeasurement(std::int32_t value) = 0;
  // Date, value and the nine components of the units; this object keeps its identity and kind.
  virtual void Copy(const TRef<IIntegerMeasurement>& source) = 0;
};

class IDoubleMeasurement : public virtual IBaseSingleMetric {
 public:
  virtual double GetMeasurement() = 0;
  virtual void SetMeasurement(double value) = 0;
  virtual void Copy(const TRef<IDoubleMeasurement>& source) = 0;
};

class IPulseRate : public virtual IIntegerMeasurement {};
class IRespiratoryRate : public virtual IIntegerMeasurement {};
class IOxygenSaturation : public virtual IDoubleMeasurement {};
class IWeight : public virtual IDoubleMeasurement {};
class IHeight : public virtual IDoubleMeasurement {};
class ITemperature : public virtual IDoubleMeasurement {};

class IBloodPressure : public virtual IMeasuredValue {
 public:
  virtual std::int32_t GetDiastolic() = 0;
  // The three coded elements are made with their defaults on first read ("mmHg" in "ISO+";
  // "33586001" "Sitting" in "SCT").
  virtual TRef<IHL7CE> GetDiastolicUnits() = 0;
  virtual TRef<IHL7CE> GetPatientPosition() = 0;
  virtual std::int32_t GetSystolic() = 0;
  virtual TRef<IHL7CE> GetSystolicUnits() = 0;
  virtual void Copy(const TRef<IBloodPressure>& source) = 0;
  virtual void SetDiastolic(std::int32_t value) = 0;
  virtual void SetDiastolicUnits(const TRef<IHL7CE>& value) = 0;
  virtual void SetPatientPosition(const TRef<IHL7CE>& value) = 0;
  virtual void SetSystolic(std::int32_t value) = 0;
  virtual void SetSystolicUnits(const TRef<IHL7CE>& value) = 0;
};

class IBMI : public virtual IMeasuredValue {
 public:
  virtual double GetBodyMassIndex() = 0;
  virtual void SetBodyMassIndex(double value) = 0;
  virtual void Copy(const TRef<IBMI>& source) = 0;
};

// A height, a weight and a body-mass index measured together; each part has its own date.
class IBaselineVitals : public virtual IMeasuredValue {
 public:
  // The three reads make an empty part (dated now) when there is none.
  virtual TRef<IBMI> GetBMI() = 0;
  virtual TRef<IHeight> GetHeight() = 0;
  virtual TRef<IWeight> GetWeight() = 0;
  virtual void SetBMI(const TRef<IBMI>& value) = 0;
  virtual void SetHeight(const TRef<IHeight>& value) = 0;
  virtual void SetWeight(const TRef<IWeight>& value) = 0;
  virtual void Copy(const TRef<IBaselineVitals>& source) = 0;
  // True when the part is present with a value above 0.0001; none makes a part.
  virtual bool HasValidBMI() = 0;
  virtual bool HasValidWeight() = 0;
  virtual bool HasValidHeight() = 0;
};

// A patient's vitals in insertion order (until SortByDate). Sub-lists are new lists sharing the
// items of this one.
class IVitalsList : public virtual IInterface {
 public:
  virtual std::int32_t Add(const TRef<IMeasuredValue>& item) = 0;
  virtual TRef<IVitalsList> ByVitalsType(TVitalsType vitalsType) = 0;
  // The items dated `dateTime` to the millisecond.
  virtual TRef<IVitalsList> ByMeasurementDate(TDateTime dateTime) = 0;
  // Null when no item of that kind falls in the same millisecond.
  virtual TRef<IMeasuredValue> FindFirstByVitalsTypeAndDate(TVitalsType vitalsType,
                                                            TDateTime dateTime) = 0;
  // 2958465.99999 for an empty list.
  virtual TDateTime EarliestDate() = 0;
  // The first entry that is not null; null when there is none.
  virtual TRef<IMeasuredValue> FirstValue() = 0;
  // Raises EListError outside 0 to GetCount() - 1.
  virtual TRef<IMeasuredValue> Get(std::int32_t index) = 0;
  // Ascending by date; items with equal dates keep their order.
  virtual void SortByDate() = 0;
  virtual TRef<IVitalsList> GetBaselineVitals() = 0;
  virtual TRef<IVitalsList> GetBloodPressures() = 0;
  virtual std::int32_t GetCount() = 0;
  virtual TRef<IVitalsList> GetOxygenSaturations() = 0;
  virtual TRef<IVitalsList> GetPulseRates() = 0;
  virtual TRef<IVitalsList> GetRespiratoryRates() = 0;
  virtual TRef<IVitalsList> GetTemperatures() = 0;
  // Raises EListError outside 0 to GetCount() - 1.
  virtual void Put(std::int32_t index, const TRef<IMeasuredValue>& item) = 0;
  // By identity: the first entry that is the same object. Raises "MeasuredValue Item not found
  // in list" when none is, leaving the list as it was.
  virtual void Remove(const TRef<IMeasuredValue>& item) = 0;
  // Truncates, or extends with null entries.
  virtual void SetCount(std::int32_t newCount) = 0;
};

}  // namespace halyard
