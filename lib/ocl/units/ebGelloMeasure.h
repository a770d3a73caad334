// The units-of-measure engine: base units, units as products of integer powers of base units with
// a scale and an optional substance, quantities, and the process-wide units factory whose
// vocabulary comes from units-definition texts (the built-in "BASEUNITS" and registered ones).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/ebInterface.h"
#include "rtti/model/RTTITypes.h"

namespace halyard {

class IGelloMeasureUnits;

class IGelloBaseUnit : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{BB4CE23B-AE39-4564-8EEB-FF32A7185165}";
  virtual std::string Name() = 0;
  virtual std::int32_t HashValue() = 0;
};

class IGelloSubstance : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{733AE879-D04C-4CFA-8FDB-7FADA04DE3E5}";
  virtual TRef<IGelloMeasureUnits> GetMolecularWeight() = 0;
  virtual std::string GetName() = 0;
};

class IGelloMeasureUnits : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{341FE7B8-8877-42A0-A2C0-255EC0DCE2B2}";
  virtual const void* asObject() = 0;
  virtual bool Compatible(IGelloMeasureUnits* rhs) = 0;
  virtual bool Equals(IGelloMeasureUnits* rhs) = 0;
  virtual std::int32_t ExponentCount() = 0;
  virtual TRef<IGelloBaseUnit> GetBaseUnits(std::int32_t index) = 0;
  virtual std::int32_t GetExponents(IGelloBaseUnit* baseUnit) = 0;
  virtual std::string Name() = 0;
  virtual double Scale() = 0;
  virtual TRef<IGelloMeasureUnits> Multiply(IGelloMeasureUnits* rhs) = 0;
  virtual TRef<IGelloMeasureUnits> Divide(IGelloMeasureUnits* rhs) = 0;
  virtual std::string FormatUnits() = 0;
  virtual TRef<IGelloSubstance> GetSubstance() = 0;
  virtual std::int32_t HashValue() = 0;
  virtual bool IsMol() = 0;
  virtual TRef<IGelloMeasureUnits> Multiply(double rhs) = 0;
  // Raises EGelloMeasureException "unit exponent out of range" beyond +-64.
  virtual TRef<IGelloMeasureUnits> Power(std::int32_t n) = 0;
  virtual void SetExponents(IGelloBaseUnit* baseUnit, std::int32_t value) = 0;
  virtual void SetName(const std::string& value) = 0;
  virtual void SetScale(double value) = 0;
  virtual void SetSubstance(IGelloSubstance* value) = 0;
  virtual TRef<IGelloMeasureUnits> Sqrt() = 0;
  virtual std::string ToString() = 0;
};

class IGelloMeasure : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{133577DF-D3EA-46E5-9D2B-BE398CFB2DD0}";
  // Its identifier, so values can hand a measure through their slot tables.
  static constexpr TGUID kIID = GUIDLiteral("133577DF-D3EA-46E5-9D2B-BE398CFB2DD0");
  static constexpr std::string_view kInterfaceName = "IGelloMeasure";
  virtual TRef<IGelloMeasure> ToBaseScale() = 0;
  virtual TRef<IGelloMeasure> Convert(IGelloMeasureUnits* toUnits) = 0;
  virtual TRef<IGelloMeasureUnits> MeasureUnit() = 0;
  virtual double Value() = 0;
  virtual bool IsEqual(IGelloMeasure* rhs) = 0;
  virtual std::int32_t CompareTo(IGelloMeasure* rhs) = 0;
  virtual TRef<IGelloMeasure> OperatorDivide(double rhs) = 0;
  virtual TRef<IGelloMeasure> OperatorDivide(IGelloMeasure* rhs) = 0;
  virtual TRef<IGelloMeasure> OperatorMinus(double rhs) = 0;
  virtual TRef<IGelloMeasure> OperatorMinus(IGelloMeasure* rhs) = 0;
  virtual TRef<IGelloMeasure> OperatorMultiply(double rhs) = 0;
  virtual TRef<IGelloMeasure> OperatorMultiply(IGelloMeasure* rhs) = 0;
  virtual TRef<IGelloMeasure> OperatorPlus(double rhs) = 0;
  virtual TRef<IGelloMeasure> OperatorPlus(IGelloMeasure* rhs) = 0;
  virtual TRef<IGelloMeasure> OperatorSqrt() = 0;
  virtual void SetMeasureUnit(IGelloMeasureUnits* value) = 0;
  virtual void SetValue(double value) = 0;
  virtual double ValueOf() = 0;
};

inline constexpr const char* kMeasureIncompatible =
    "IGelloMeasure.Convert: Incompatible Units \"%s\" --> \"%s\"";
inline constexpr const char* kMeasureIncompatibleLog =
    "IGelloMeasure.Convert: Incompatible Units \"%s\" and \"%s\"";
inline constexpr const char* kMeasureNaN = "invalid use of NaN number";
inline constexpr const char* kMeasureOddSqrt =
    "IGelloMeasureUnits.Sqrt: Unit exponent not divisible by 2";
inline constexpr const char* kMeasureNoWeight = "creating a new substance without molecular weight";
inline constexpr const char* kMeasureExponentRange = "unit exponent out of range";
inline constexpr const char* kMeasureTextTooLong = "units definition text too long";
inline constexpr std::int32_t kMaxUnitExponent = 64;
inline constexpr std::size_t kMaxUnitsText = 1024 * 1024;
inline constexpr std::size_t kMaxUnknownUnits = 10000;

// 37-multiplier hash of the name's UTF-16 code units, modulo 1048583.
std::uint32_t UnitNameHash(const std::string& name);

// New dimensionless units of scale 1, no name, no substance.
TRef<IGelloMeasureUnits> NewGelloMeasureUnits();
// A quantity: NaN without units, or the value in the units.
TRef<IGelloMeasure> NewGelloMeasure();
TRef<IGelloMeasure> NewGelloMeasure(double value, IGelloMeasureUnits* units);
// A new quantity of the same value, exactly (a sum of 1 h and 20 min stays 4/3 h), in the same
// units; nil for nil.
TRef<IGelloMeasure> CopyGelloMeasure(IGelloMeasure* measure);
// The quantity as a whole number of `units`, exactly (2 d is 48 h, 90 min is no whole h); none
// when it is not one, when it passes 64 bits or when the units are not compatible. NaN raises.
std::optional<std::int64_t> WholeCountOf(IGelloMeasure* measure, IGelloMeasureUnits* units);

// The units factory. Every look-up builds the vocabulary first.
// The units of that name; a name the vocabulary does not have is read as a spelling of units it
// has (ReadUnitSpelling: "mmol/l", "10*9/L") and else becomes a base unit of its own, compatible
// only with itself.
TRef<IGelloMeasureUnits> GetUnitsByName(const std::string& name);
// The units of that name, else a new base unit of that name: what a definition text's "name:"
// declares, never read as a spelling.
TRef<IGelloMeasureUnits> GetBaseUnitsByName(const std::string& name);
TRef<IGelloMeasureUnits> FindUnitsByName(const std::string& name);
TRef<IGelloMeasureUnits> InternUnits(IGelloMeasureUnits* units);
TRef<IGelloMeasureUnits> DefineDerivedUnits(const std::string& name, double factor,
                                            IGelloMeasureUnits* units, IGelloSubstance* substance);
TRef<IGelloMeasureUnits> DefineUnits(const std::string& name, IGelloMeasureUnits* units,
                                     IGelloSubstance* substance);
TRef<IGelloSubstance> FindSubstanceByName(const std::string& name);
TRef<IGelloSubstance> GetSubstanceByName(const std::string& name, double molecularWeight);
// The registered units and substances, in registration order (snapshots).
std::vector<TRef<IGelloMeasureUnits>> RegisteredUnitsList();
std::vector<TRef<IGelloSubstance>> RegisteredSubstancesList();

// A further definition text, read at the next (re)build of the vocabulary. Answers its handle.
// A text over 1 MB raises EGelloMeasureException "units definition text too long".
int RegisterUnits(const std::string& text);
// Drops the registration and empties the vocabulary for a rebuild from the remaining ones.
void UnregisterUnits(int handle);
// Empties the vocabulary and drops every registered text but "BASEUNITS" (tests, fuzzing).
void ResetUnitsFactory();

}  // namespace halyard
