// The units engine and the process-wide units factory.
#include "ocl/units/ebGelloMeasure.h"

#include <cmath>
#include <limits>
#include <mutex>
#include <optional>

#include "core/FormatSettings.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "core/ebLogIntf.h"
#include "ocl/OCLExceptions.h"
#include "ocl/ebOCLNumbers.h"
#include "ocl/units/ebExactNumber.h"
#include "ocl/units/ebUnitSpelling.h"
#include "ocl/units/ebUnitsParser.h"

namespace halyard {

std::string_view BaseUnitsText();  // embedded from units/BASEUNITS.txt

namespace {

constexpr std::uint32_t kHashMultiplier = 2654435761u;

// Takes 64 bits so that callers can form a product or sum of two exponents in std::int64_t and
// have it tested here, before they narrow it to std::int32_t. Both limits are themselves allowed.
void CheckExponent(std::int64_t value) {
  if (value > kMaxUnitExponent || value < -kMaxUnitExponent)
    throw EGelloMeasureException(kMeasureExponentRange);
}

// Identity is the object, not the name: exponent lookups compare pointers, so two base units made
// with the same name are different dimensions.
class TGelloBaseUnit : public TebInterfacedObject, public virtual IGelloBaseUnit {
 public:
  explicit TGelloBaseUnit(std::string name)
      : FName(std::move(name)), FHashValue(static_cast<std::int32_t>(UnitNameHash(FName))) {}
  std::string Name() override { return FName; }
  std::int32_t HashValue() override { return FHashValue; }

 private:
  // Must stay declared before FHashValue: members are initialised in declaration order, and the
  // hash is computed from this string after the constructor argument has been moved into it.
  std::string FName;
  std::int32_t FHashValue;
};

struct TExponent {
  TRef<IGelloBaseUnit> FBaseUnit;
  std::int32_t FValue;
};

// A product of powers of base units, times a scale, with an optional substance. SetExponents keeps
// one entry per base unit, no zero exponents, and FHash in step with the entries; Compatible
// relies on all three.
class TGelloMeasureUnits : public TebInterfacedObject, public virtual IGelloMeasureUnits {
 public:
  TGelloMeasureUnits() = default;
  // The name is not copied, so a clone is unnamed until SetName. Exponents and hash must be copied
  // together, as the hash is never recomputed from the entries. The base unit objects stay shared,
  // which keeps the clone compatible with its source.
  static TRef<TGelloMeasureUnits> Clone(IGelloMeasureUnits* units) {
    TRef<TGelloMeasureUnits> result = MakeRef<TGelloMeasureUnits>();
    auto* source = static_cast<const TGelloMeasureUnits*>(units->asObject());
    result->Fexponents = source->Fexponents;
    result->FHash = source->FHash;
    result->FScale = source->FScale;
    result->FSubstance = source->FSubstance;
    return result;
  }
  static TRef<TGelloMeasureUnits> CloneBasis(IGelloMeasureUnits* units) {
    TRef<TGelloMeasureUnits> result = Clone(units);
    result->FScale = TExactNumber();
    return result;
  }

  // The interface is a virtual base, from which static_cast cannot go down, so ScaleOf and Clone
  // reach the fields through this pointer. It must be the TGelloMeasureUnits address itself for
  // their casts back to be valid.
  const void* asObject() override { return this; }

  // Same dimensions and same substance object; scale and name do not count. The hash only rejects
  // quickly: m^2·s and m·s^2 add up to the same hash, so the entries still have to be compared.
  // With equal counts and no stored zeros, matching each entry on this side is enough, since
  // GetExponents gives 0 for a missing base unit.
  bool Compatible(IGelloMeasureUnits* rhs) override {
    if (!rhs) return false;
    if (rhs->asObject() == this) return true;
    if (static_cast<std::uint32_t>(rhs->HashValue()) != FHash) return false;
    if (rhs->ExponentCount() != ExponentCount()) return false;
    if (rhs->GetSubstance().get() != FSubstance.get()) return false;
    for (const TExponent& entry : Fexponents)
      if (rhs->GetExponents(entry.FBaseUnit.get()) != entry.FValue) return false;
    return true;
  }
  bool Equals(IGelloMeasureUnits* rhs) override {
    if (!rhs) return false;
    if (rhs->asObject() == this) return true;
    return Compatible(rhs) && ScaleOf(rhs) == FScale;
  }
  std::int32_t ExponentCount() override { return static_cast<std::int32_t>(Fexponents.size()); }
  TRef<IGelloBaseUnit> GetBaseUnits(std::int32_t index) override {
    if (index < 0 || index >= ExponentCount()) return nullptr;
    return Fexponents[static_cast<std::size_t>(index)].FBaseUnit;
  }
  std::int32_t GetExponents(IGelloBaseUnit* baseUnit) override {
    for (const TExponent& entry : Fexponents)
      if (entry.FBaseUnit.get() == baseUnit) return entry.FValue;
    return 0;
  }
  std::string Name() override { return FName; }
  double Scale() override { return FScale.Value(); }
  // The exact scale of units of this engine.
  static const TExactNumber& ScaleOf(IGelloMeasureUnits* units) {
    return static_cast<const TGelloMeasureUnits*>(units->asObject())->FScale;
  }

  TRef<IGelloMeasureUnits> Multiply(IGelloMeasureUnits* rhs) override { return Combine(rhs, 1); }
  TRef<IGelloMeasureUnits> Divide(IGelloMeasureUnits* rhs) override { return Combine(rhs, -1); }

  // Text for logs, errors and unnamed units. A scale of 1 and exponents of 1 are left out and base
  // units follow each other without a separator, so m with exponent 1 and s with exponent -2 read
  // "ms^-2". A substance adds its name and, in brackets, its weight formatted by this same method.
  std::string FormatUnits() override {
    std::string text;
    if (!(FScale.Value() == 1.0))
      text = FloatToStrF(FScale.Value(), ffGeneral, 17, 0, FormatSettings());
    if (!Fexponents.empty()) {
      if (!text.empty()) text += "\xC2\xB7";
      for (const TExponent& entry : Fexponents) {
        text += entry.FBaseUnit->Name();
        if (entry.FValue != 1) text += "^" + std::to_string(entry.FValue);
      }
    }
    if (FSubstance) {
      TRef<IGelloMeasureUnits> weight = FSubstance->GetMolecularWeight();
      text += ":" + FSubstance->GetName() + "[" + (weight ? weight->FormatUnits() : "") + "]";
    }
    return text;
  }
  TRef<IGelloSubstance> GetSubstance() override { return FSubstance; }
  std::int32_t HashValue() override { return static_cast<std::int32_t>(FHash); }
  bool IsMol() override;
  TRef<IGelloMeasureUnits> Multiply(double rhs) override {
    TRef<TGelloMeasureUnits> result = Clone(this);
    result->FScale = result->FScale * TExactNumber::FromDouble(rhs);
    return result;
  }
  // Builds on fresh units rather than a clone, so n = 0 leaves no exponents and a scale of 1,
  // though the substance stays. Otherwise each exponent is multiplied and the scale raised: m·s^-1
  // at scale 1000 to the power 2 is m^2·s^-2 at scale 1000000.
  TRef<IGelloMeasureUnits> Power(std::int32_t n) override {
    CheckExponent(n);
    TRef<TGelloMeasureUnits> result = MakeRef<TGelloMeasureUnits>();
    result->FSubstance = FSubstance;
    if (n == 0) return result;
    for (const TExponent& entry : Fexponents) {
      const std::int64_t value = static_cast<std::int64_t>(entry.FValue) * n;
      CheckExponent(value);
      result->SetExponents(entry.FBaseUnit.get(), static_cast<std::int32_t>(value));
    }
    result->FScale = FScale.Power(n);
    return result;
  }
  // The single place where entries change. An entry adds its base unit's hash and its exponent to
  // FHash; changing the exponent swaps only the second term, and setting 0 takes out both and
  // drops the entry. Negative exponents wrap to unsigned the same way on adding and removing, so
  // they cancel exactly.
  void SetExponents(IGelloBaseUnit* baseUnit, std::int32_t value) override {
    CheckExponent(value);
    for (std::size_t i = 0; i < Fexponents.size(); ++i) {
      if (Fexponents[i].FBaseUnit.get() != baseUnit) continue;
      HashRemove(static_cast<std::uint32_t>(Fexponents[i].FValue));
      if (value != 0) {
        Fexponents[i].FValue = value;
        HashAdd(static_cast<std::uint32_t>(value));
      } else {
        // Read before the erase, which releases the entry's reference to the base unit.
        HashRemove(static_cast<std::uint32_t>(baseUnit->HashValue()));
        Fexponents.erase(Fexponents.begin() + static_cast<std::ptrdiff_t>(i));
      }
      return;
    }
    if (value == 0) return;
    Fexponents.push_back(TExponent{TRef<IGelloBaseUnit>(baseUnit), value});
    HashAdd(static_cast<std::uint32_t>(baseUnit->HashValue()));
    HashAdd(static_cast<std::uint32_t>(value));
  }
  void SetName(const std::string& value) override { FName = value; }
  void SetScale(double value) override { FScale = TExactNumber::FromDouble(value); }
  // The scale multiplied by a factor taken as the decimal it was written as.
  void ScaleBy(double factor) { FScale = FScale * TExactNumber::FromDouble(factor); }
  void SetSubstance(IGelloSubstance* value) override { FSubstance = TRef<IGelloSubstance>(value); }
  // Halves each exponent and takes the root of the scale: m^2·s^-2 at scale 1000000 becomes m·s^-1
  // at scale 1000. The loop walks this object's entries while the clone's are changed. The halves
  // of stored exponents are never 0, so no entry disappears.
  TRef<IGelloMeasureUnits> Sqrt() override {
    TRef<TGelloMeasureUnits> result = Clone(this);
    result->FScale = FScale.Sqrt();
    for (const TExponent& entry : Fexponents) {
      // Compared with 0 and not with 1, because -1 % 2 is -1 in C++.
      if (entry.FValue % 2 != 0) throw EGelloMeasureException(kMeasureOddSqrt);
      result->SetExponents(entry.FBaseUnit.get(), entry.FValue / 2);
    }
    return result;
  }
  std::string ToString() override { return FName.empty() ? FormatUnits() : FName; }

 private:
  // Adds (sign 1) or subtracts (sign -1) rhs's exponents on a clone of the receiver. Exponents
  // that cancel are dropped by SetExponents: g·L^-1 times L is g. Working on a clone also lets
  // units be divided by themselves, as the entries being read do not change. The result is unnamed
  // and keeps the receiver's substance; that of rhs is not looked at.
  TRef<IGelloMeasureUnits> Combine(IGelloMeasureUnits* rhs, int sign) {
    TRef<TGelloMeasureUnits> result = Clone(this);
    for (std::int32_t i = 0; i < rhs->ExponentCount(); ++i) {
      TRef<IGelloBaseUnit> base = rhs->GetBaseUnits(i);
      const std::int64_t value = static_cast<std::int64_t>(result->GetExponents(base.get())) +
                                 sign * static_cast<std::int64_t>(rhs->GetExponents(base.get()));
      CheckExponent(value);
      result->SetExponents(base.get(), static_cast<std::int32_t>(value));
    }
    result->FScale = sign > 0 ? FScale * ScaleOf(rhs) : FScale / ScaleOf(rhs);
    return result;
  }
  // Unsigned sums modulo 2^32 do not depend on order and can be undone, so units reached by
  // different routes get the same hash and a term can be taken out without rebuilding the rest.
  void HashAdd(std::uint32_t v) { FHash += v * kHashMultiplier; }
  void HashRemove(std::uint32_t v) { FHash -= v * kHashMultiplier; }

  std::vector<TExponent> Fexponents;
  std::uint32_t FHash = 0;
  std::string FName;
  TExactNumber FScale;
  TRef<IGelloSubstance> FSubstance;
};

// The molecular weight is held as units, not as a number: GetSubstanceByName makes it from g/mol
// with the weight multiplied into the scale.
class TGelloSubstance : public TebInterfacedObject, public virtual IGelloSubstance {
 public:
  TGelloSubstance(std::string name, TRef<IGelloMeasureUnits> weight)
      : FMolecularWeight(std::move(weight)), FName(std::move(name)) {}
  TRef<IGelloMeasureUnits> GetMolecularWeight() override { return FMolecularWeight; }
  std::string GetName() override { return FName; }

 private:
  TRef<IGelloMeasureUnits> FMolecularWeight;
  std::string FName;
};

// A double beside an optional exact number. FValue is what Value() reports, while arithmetic,
// conversion and comparison start from Exact(), so a chain of operations does not build up
// rounding from the double.
class TGelloMeasure : public TebInterfacedObject, public virtual IGelloMeasure {
 public:
  // Leaves the value at NaN, which stands for "not set": Value() and the arithmetic raise until
  // SetValue gives a number.
  TGelloMeasure() = default;
  TGelloMeasure(double value, TRef<IGelloMeasureUnits> units)
      : FMeasureUnit(std::move(units)), FValue(value) {}
  // The exact number where it is one, else its double.
  TGelloMeasure(const TExactNumber& value, TRef<IGelloMeasureUnits> units)
      : FMeasureUnit(std::move(units)), FValue(value.Value()) {
    // An inexact result leaves FExact empty, so the next operation starts from the shortest
    // decimal of its double, as if that had been typed.
    if (value.Exact()) FExact = value;
  }

  // The value exactly: what arithmetic made of it, else the decimal it was typed as.
  TExactNumber Exact() const { return FExact ? *FExact : TExactNumber::OfValue(FValue); }
  // The exact value of any quantity of this engine.
  static TExactNumber ExactOf(IGelloMeasure* measure) {
    // Exact() does not test for NaN as Value() does, so the test is repeated here. A measure of
    // another class offers only its double.
    if (auto* mine = dynamic_cast<TGelloMeasure*>(measure)) {
      if (std::isnan(mine->FValue)) throw EGelloMeasureException(kMeasureNaN);
      return mine->Exact();
    }
    return TExactNumber::OfValue(measure->Value());
  }

  // Multiplies the scale into the value: 5 in units of scale 0.001 becomes 0.005 in the same
  // dimensions at scale 1. Without units, or already at scale 1, it returns this same object and
  // not a copy, so a later SetValue on the result changes the receiver too.
  TRef<IGelloMeasure> ToBaseScale() override {
    if (!FMeasureUnit || FMeasureUnit->Scale() == 1.0) return TRef<IGelloMeasure>(this);
    return MakeRef<TGelloMeasure>(Exact() * TGelloMeasureUnits::ScaleOf(FMeasureUnit.get()),
                                  TGelloMeasureUnits::CloneBasis(FMeasureUnit.get()));
  }
  // Multiplies the value by the exact ratio of the scales: 1 h to min is 1 * (3600 / 60) = 60. The
  // same units object returns the receiver itself. A missing unit on either side counts as
  // incompatible, which is logged and then raised.
  TRef<IGelloMeasure> Convert(IGelloMeasureUnits* toUnits) override {
    if (FMeasureUnit && toUnits && FMeasureUnit->asObject() == toUnits->asObject())
      return TRef<IGelloMeasure>(this);
    if (!FMeasureUnit || !toUnits || !FMeasureUnit->Compatible(toUnits)) {
      const std::string from = FMeasureUnit ? FMeasureUnit->FormatUnits() : std::string();
      const std::string to = toUnits ? toUnits->FormatUnits() : std::string();
      QDLogger().SendMsg(Format(kMeasureIncompatibleLog, {from, to}));
      throw EGelloMeasureException(Format(kMeasureIncompatible, {from, to}));
    }
    // NaN and the infinities have no decimal form, so they go through the doubles. NaN passes
    // without raising here; it raises when the result is read.
    if (!std::isfinite(FValue))
      return MakeRef<TGelloMeasure>(FValue * FMeasureUnit->Scale() / toUnits->Scale(),
                                    TRef<IGelloMeasureUnits>(toUnits));
    return MakeRef<TGelloMeasure>(Exact() * Ratio(FMeasureUnit.get(), toUnits),
                                  TRef<IGelloMeasureUnits>(toUnits));
  }
  TRef<IGelloMeasureUnits> MeasureUnit() override { return FMeasureUnit; }
  double Value() override {
    if (std::isnan(FValue)) throw EGelloMeasureException(kMeasureNaN);
    return FValue;
  }
  // Equal quantities, whatever their units: 1000 mg equals 1 g. Incompatible units raise.
  bool IsEqual(IGelloMeasure* rhs) override { return rhs && CompareTo(rhs) == 0; }
  // The two quantities compared at one scale, by their exact values and the exact ratio of their
  // units' scales where all are exact (CompareScaled); the same answer whichever side asks.
  std::int32_t CompareTo(IGelloMeasure* rhs) override {
    if (!rhs) return 1;
    // Both values are read first, so NaN on either side raises before units are looked at.
    const double mine = Value();
    const double other = rhs->Value();
    TRef<IGelloMeasureUnits> units = rhs->MeasureUnit();
    if (!FMeasureUnit || !units || !FMeasureUnit->Compatible(units.get())) {
      // Called for its exception only. Two measures that both lack units end here as well, since
      // Convert refuses a null target.
      rhs->Convert(FMeasureUnit.get());  // raises the incompatible-units error
      return 1;
    }
    // Passing 1 for both scales keeps an inexact scale out of the comparison. Two values in the
    // same unit are then told apart exactly, without the tolerance of kInexactScaleUlps.
    if (!std::isfinite(mine) || !std::isfinite(other) || FMeasureUnit->Equals(units.get())) {
      // One scale: the values alone decide (exactly, both being exact where finite).
      return CompareScaled(Exact(), TExactNumber(), ExactOf(rhs), TExactNumber());
    }
    return CompareScaled(Exact(), TGelloMeasureUnits::ScaleOf(FMeasureUnit.get()), ExactOf(rhs),
                         TGelloMeasureUnits::ScaleOf(units.get()));
  }
  // Products, quotients, sums and differences are worked on the exact values and rounded once:
  // 0.1 g * 3 is 0.3 g, 0.3 g / 3 is 0.1 g, 1 h + 20 min is 4/3 h, which equals 80 min.
  // A zero divisor raises as it does for every Real, rather than giving an infinite quantity.
  TRef<IGelloMeasure> OperatorDivide(double rhs) override {
    if (rhs == 0) throw EOCLException(kOCLZeroDivide);
    return Same(Arithmetic(TExactNumber::OfValue(rhs), '/'));
  }
  // Values and units are divided separately, and no scale is moved into the value: 1 g / 1 mg has
  // value 1 in units without exponents at scale 1000. Reading the divisor through Value() makes
  // NaN raise before the zero test.
  TRef<IGelloMeasure> OperatorDivide(IGelloMeasure* rhs) override {
    const double divisor = rhs->Value();
    if (divisor == 0) throw EOCLException(kOCLZeroDivide);
    TRef<IGelloMeasureUnits> units = InternUnits(FMeasureUnit->Divide(rhs->MeasureUnit().get()).get());
    return MakeRef<TGelloMeasure>(Arithmetic(ExactOf(rhs), '/'), units);
  }
  // A plain number is taken in the receiver's own units: 5 mg - 2 is 3 mg.
  TRef<IGelloMeasure> OperatorMinus(double rhs) override { return Same(Arithmetic(TExactNumber::OfValue(rhs), '-')); }
  TRef<IGelloMeasure> OperatorMinus(IGelloMeasure* rhs) override {
    return Same(Arithmetic(InMyUnits(rhs), '-'));
  }
  TRef<IGelloMeasure> OperatorMultiply(double rhs) override {
    return Same(Arithmetic(TExactNumber::OfValue(rhs), '*'));
  }
  // As in division, the scales travel in the units. InternUnits then swaps the product for
  // registered units that equal it, which is how a result gets a known name.
  TRef<IGelloMeasure> OperatorMultiply(IGelloMeasure* rhs) override {
    TRef<IGelloMeasureUnits> units =
        InternUnits(FMeasureUnit->Multiply(rhs->MeasureUnit().get()).get());
    return MakeRef<TGelloMeasure>(Arithmetic(ExactOf(rhs), '*'), units);
  }
  TRef<IGelloMeasure> OperatorPlus(double rhs) override { return Same(Arithmetic(TExactNumber::OfValue(rhs), '+')); }
  TRef<IGelloMeasure> OperatorPlus(IGelloMeasure* rhs) override {
    return Same(Arithmetic(InMyUnits(rhs), '+'));
  }
  // The units must have even exponents, else their Sqrt raises: 9 m^2 gives 3 m.
  TRef<IGelloMeasure> OperatorSqrt() override {
    Value();  // NaN raises
    return MakeRef<TGelloMeasure>(Exact().Sqrt(), InternUnits(FMeasureUnit->Sqrt().get()));
  }
  // Relabels without converting: 1000 mg given the unit g becomes 1000 g. Convert is the call that
  // keeps the quantity.
  void SetMeasureUnit(IGelloMeasureUnits* value) override {
    FMeasureUnit = TRef<IGelloMeasureUnits>(value);
  }
  // A new double drops the exact value; the same double keeps it (a value read back from the
  // number written for it).
  void SetValue(double value) override {
    // The sign bit is tested because 0.0 == -0.0. NaN is unequal to itself, so setting it drops
    // the exact value.
    if (!(value == FValue && std::signbit(value) == std::signbit(FValue))) FExact.reset();
    FValue = value;
  }
  double ValueOf() override { return Value(); }

 private:
  TRef<IGelloMeasure> Same(const TExactNumber& value) {
    return MakeRef<TGelloMeasure>(value, FMeasureUnit);
  }
  // The exact ratio of two units' scales.
  static TExactNumber Ratio(IGelloMeasureUnits* from, IGelloMeasureUnits* to) {
    return TGelloMeasureUnits::ScaleOf(from) / TGelloMeasureUnits::ScaleOf(to);
  }
  // rhs in the receiver's units, exactly where its value and both scales are.
  TExactNumber InMyUnits(IGelloMeasure* rhs) {
    // 20 min for a receiver in h becomes 20 * (60 / 3600) = 1/3, so a sum with 1 h is 4/3 h. A
    // receiver without units or with incompatible ones makes Convert raise.
    TRef<IGelloMeasure> converted = rhs->Convert(FMeasureUnit.get());
    return ExactOf(converted.get());
  }
  // The receiver's value and rhs combined exactly, rounded once; where that cannot be held
  // exactly (parts past 64 bits, an infinity), the doubles' result.
  TExactNumber Arithmetic(const TExactNumber& rhs, char op) {
    Value();  // NaN raises
    const TExactNumber mine = Exact();
    switch (op) {
      case '+': return mine + rhs;
      case '-': return mine - rhs;
      case '*': return mine * rhs;
      // Zero divisors are turned away by both OperatorDivide methods before they get here.
      default: return mine / rhs;
    }
  }

  TRef<IGelloMeasureUnits> FMeasureUnit;
  double FValue = std::numeric_limits<double>::quiet_NaN();
  // Set where arithmetic made a value that its double does not hold exactly (4/3 h).
  std::optional<TExactNumber> FExact;
};

// The factory's state, guarded by one re-entrant lock: loading a text calls back into the
// factory from the parser's actions on the same thread.
struct TUnitsFactory {
  std::recursive_mutex Lock;
  bool Built = false;
  // Order matters: name lookup and InternUnits both answer with the first match, so definitions
  // win over units added later.
  std::vector<TRef<IGelloMeasureUnits>> Units;
  std::vector<TRef<IGelloSubstance>> Substances;
  TRef<IGelloBaseUnit> Mole;
  std::vector<std::pair<int, std::string>> Registrations;  // after "BASEUNITS", in order
  // Not reset by Empty or ResetUnitsFactory, so an old handle cannot come to name a newer
  // registration.
  int NextHandle = 1;
  // Counts what AddNamedUnits registered, for the cap. Units added by InternUnits or
  // DefineDerivedUnits are not counted.
  std::size_t UnknownCount = 0;
  bool CapLogged = false;
  // The units the definition texts made come first in Units, this many of them; names read as
  // spellings are products of these alone.
  std::size_t DefinedCount = 0;
};

// Allocated once and never deleted, so it can still be used while other static objects are
// destroyed at exit.
TUnitsFactory& Factory() {
  static TUnitsFactory* factory = new TUnitsFactory();
  return *factory;
}

// Drops the vocabulary but keeps Registrations, so the next lookup builds it again from the same
// texts. Units that callers still hold stay alive, but the rebuilt base units are new objects, so
// old and new units are not Compatible. The caller holds the lock.
void Empty(TUnitsFactory& factory) {
  factory.Built = false;
  factory.Units.clear();
  factory.Substances.clear();
  factory.Mole = nullptr;
  factory.UnknownCount = 0;
  factory.CapLogged = false;
  factory.DefinedCount = 0;
}

// Builds the vocabulary when there is none; the caller holds the lock.
void EnsureBuilt(TUnitsFactory& factory) {
  if (factory.Built) return;
  // Set before loading, not after: the parser's actions call factory functions that come back to
  // EnsureBuilt, which would otherwise start loading again without end. If a text throws, this
  // stays set, so the load is not retried until Empty.
  factory.Built = true;
  // What loaded is the vocabulary, also when a later text fails part way.
  struct TCountDefined {
    TUnitsFactory& Factory;
    // Runs on the throwing path too. Until then DefinedCount is 0, which keeps GetUnitsByName from
    // reading names as spellings while the texts load.
    ~TCountDefined() { Factory.DefinedCount = Factory.Units.size(); }
  } countDefined{factory};
  LoadUnitsText(std::string(BaseUnitsText()));
  QDLogger().SendMsg(Format("Gello Units \"%s\" loaded.", {std::string("BASEUNITS")}));
  // The loop walks a copy: the lock is re-entrant, so a registration made on this thread during
  // loading could otherwise reallocate the vector being walked.
  const auto registrations = factory.Registrations;
  for (const auto& registration : registrations) LoadUnitsText(registration.second);
}

TRef<IGelloMeasureUnits> FindUnitsLocked(TUnitsFactory& factory, const std::string& name) {
  for (const TRef<IGelloMeasureUnits>& units : factory.Units)
    if (units->Name() == name) return units;
  return nullptr;
}

// A defined name exactly, or the one defined name equal to it with case ignored.
TRef<IGelloMeasureUnits> DefinedAtom(TUnitsFactory& factory, const std::string& name, bool caseless) {
  TRef<IGelloMeasureUnits> found;
  for (std::size_t i = 0; i < factory.DefinedCount && i < factory.Units.size(); ++i) {
    const TRef<IGelloMeasureUnits>& units = factory.Units[i];
    const std::string defined = units->Name();
    // The exact search can stop at its first hit. The caseless one has to walk all the
    // definitions, because a second hit cancels the first.
    if (!caseless) {
      if (defined == name) return units;
    } else if (!defined.empty() && SameText(defined, name)) {
      if (found) return nullptr;  // S and s, H and h: the case decides, so nothing does
      found = units;
    }
  }
  return found;
}

// Registers units the vocabulary had no name for; past the cap they are answered unregistered,
// so rule data cannot grow the registry without bound.
void AddNamedUnits(TUnitsFactory& factory, const TRef<IGelloMeasureUnits>& units,
                   const std::string& logFormat) {
  if (factory.UnknownCount >= kMaxUnknownUnits) {
    if (!factory.CapLogged) {
      factory.CapLogged = true;
      QDLogger().SendMsg("UnitsFactory: too many unknown units; further ones are not registered");
    }
    return;
  }
  ++factory.UnknownCount;
  factory.Units.push_back(units);
  QDLogger().SendMsg(Format(logFormat, {units->Name(), units->FormatUnits(),
                                        std::to_string(units->HashValue())}));
}

// Makes a new dimension named after itself, at scale 1. The caller gets units even past the cap,
// but unregistered ones are not found again: a second call with that name makes another base unit,
// not Compatible with the first.
TRef<IGelloMeasureUnits> NewBaseUnits(TUnitsFactory& factory, const std::string& name) {
  TRef<IGelloBaseUnit> base = MakeRef<TGelloBaseUnit>(name);
  TRef<TGelloMeasureUnits> units = MakeRef<TGelloMeasureUnits>();
  units->SetExponents(base.get(), 1);
  units->SetName(name);
  const std::size_t before = factory.Units.size();
  AddNamedUnits(factory, units, "UnitsFactory added unknown base unit %s %s hash=%s");
  // Comparing sizes shows whether the cap let the units in, so Mole refers only to a base unit
  // that later lookups will return.
  if (factory.Units.size() > before && name == "mol") factory.Mole = base;
  return units;
}

}  // namespace

// True when the mole's exponent is exactly 1, whatever the scale or the other base units: mmol and
// mol/L count, mol^2 does not. The reference is copied under the lock and used after it. This does
// not build the vocabulary, so without a Mole the answer is false.
bool TGelloMeasureUnits::IsMol() {
  TRef<IGelloBaseUnit> mole;
  {
    std::lock_guard<std::recursive_mutex> lock(Factory().Lock);
    mole = Factory().Mole;
  }
  return mole && GetExponents(mole.get()) == 1;
}

// Hashes the name as UTF-16 code units decoded from UTF-8. The hash starts at the number of units,
// then each step multiplies by 37 and xors the next one: "g" is one unit, 103, so (1 * 37) ^ 103 =
// 66.
std::uint32_t UnitNameHash(const std::string& name) {
  std::vector<std::uint32_t> units;
  for (std::size_t i = 0; i < name.size();) {
    const auto byte = static_cast<unsigned char>(name[i]);
    std::uint32_t cp = byte;
    std::size_t length = 1;
    if (byte >= 0xF0 && byte < 0xF8) { cp = byte & 0x07u; length = 4; }
    else if (byte >= 0xE0) { cp = byte & 0x0Fu; length = 3; }
    else if (byte >= 0xC0) { cp = byte & 0x1Fu; length = 2; }
    // A length of 1 counts as not valid on purpose: the fallback below then takes the byte as it
    // stands, which covers ASCII as well as broken or cut-off sequences. The bytes C2 B5 are valid
    // and join to the single value B5 (hex).
    bool valid = length > 1 && i + length <= name.size();
    for (std::size_t k = 1; valid && k < length; ++k) {
      const auto next = static_cast<unsigned char>(name[i + k]);
      if ((next & 0xC0u) != 0x80u) valid = false;
      else cp = (cp << 6) | (next & 0x3Fu);
    }
    if (!valid) { cp = byte; length = 1; }
    // Code points past FFFF (hex) become a surrogate pair and so count as two units: 1F600 gives
    // D83D and DE00.
    if (cp >= 0x10000) {
      units.push_back(0xD800u + ((cp - 0x10000) >> 10));
      units.push_back(0xDC00u + ((cp - 0x10000) & 0x3FFu));
    } else {
      units.push_back(cp);
    }
    i += length;
  }
  std::uint32_t h = static_cast<std::uint32_t>(units.size());
  for (std::uint32_t c : units) h = (h * 37u) ^ c;
  return h % 1048583u;
}

TRef<IGelloMeasureUnits> NewGelloMeasureUnits() { return MakeRef<TGelloMeasureUnits>(); }
TRef<IGelloMeasure> NewGelloMeasure() { return MakeRef<TGelloMeasure>(); }
TRef<IGelloMeasure> NewGelloMeasure(double value, IGelloMeasureUnits* units) {
  return MakeRef<TGelloMeasure>(value, TRef<IGelloMeasureUnits>(units));
}

// Copies the exact number rather than the double, so 4/3 h stays 4/3 h; an unset measure is copied
// without raising. The units object is shared. A measure of another class is read through Value(),
// which may raise.
TRef<IGelloMeasure> CopyGelloMeasure(IGelloMeasure* measure) {
  if (!measure) return nullptr;
  if (auto* mine = dynamic_cast<TGelloMeasure*>(measure))
    return MakeRef<TGelloMeasure>(mine->Exact(), mine->MeasureUnit());
  return NewGelloMeasure(measure->Value(), measure->MeasureUnit().get());
}

// Compatibility is tested first, so unsuitable units give no answer instead of the log entry and
// exception of Convert. 2 h counted in min is 2 * (3600 / 60) = 120; 90 min counted in h is 3/2
// and gives none. A NaN value still raises, in ExactOf.
std::optional<std::int64_t> WholeCountOf(IGelloMeasure* measure, IGelloMeasureUnits* units) {
  if (!measure || !units) return std::nullopt;
  TRef<IGelloMeasureUnits> own = measure->MeasureUnit();
  if (!own || !own->Compatible(units)) return std::nullopt;
  TRef<IGelloMeasure> converted = measure->Convert(units);
  return TGelloMeasure::ExactOf(converted.get()).Whole();
}

// Returns a copy of the list taken under the lock, so the caller can walk it while other threads
// add units. The units themselves are shared.
std::vector<TRef<IGelloMeasureUnits>> RegisteredUnitsList() {
  TUnitsFactory& factory = Factory();
  std::lock_guard<std::recursive_mutex> lock(factory.Lock);
  EnsureBuilt(factory);
  return factory.Units;
}

std::vector<TRef<IGelloSubstance>> RegisteredSubstancesList() {
  TUnitsFactory& factory = Factory();
  std::lock_guard<std::recursive_mutex> lock(factory.Lock);
  EnsureBuilt(factory);
  return factory.Substances;
}

TRef<IGelloMeasureUnits> FindUnitsByName(const std::string& name) {
  TUnitsFactory& factory = Factory();
  std::lock_guard<std::recursive_mutex> lock(factory.Lock);
  EnsureBuilt(factory);
  return FindUnitsLocked(factory, name);
}

// Tries the registered name, then a spelling made of defined units, and last a new base unit, so
// an unknown name is not an error and the result is not null. FindUnitsByName is the lookup that
// adds nothing for an unknown name.
TRef<IGelloMeasureUnits> GetUnitsByName(const std::string& name) {
  TUnitsFactory& factory = Factory();
  std::lock_guard<std::recursive_mutex> lock(factory.Lock);
  EnsureBuilt(factory);
  if (TRef<IGelloMeasureUnits> found = FindUnitsLocked(factory, name)) return found;
  // A spelling of units the vocabulary has ("mmol/l", "10*9/L") is those units under that name.
  const TUnitAtomLookup atom = [&factory](const std::string& atomName, bool caseless) {
    return DefinedAtom(factory, atomName, caseless);
  };
  if (factory.DefinedCount > 0)
    if (TRef<IGelloMeasureUnits> read = ReadUnitSpelling(name, atom)) {
      // The name is set on a clone, so that registered units handed out by DefinedAtom are not
      // renamed.
      TRef<TGelloMeasureUnits> units = TGelloMeasureUnits::Clone(read.get());
      units->SetName(name);
      AddNamedUnits(factory, units, "UnitsFactory read unit %s as %s hash=%s");
      return units;
    }
  return NewBaseUnits(factory, name);
}

// Leaves out the spelling step: a name not yet registered becomes a dimension of its own, even if
// it could be read as a product of known units.
TRef<IGelloMeasureUnits> GetBaseUnitsByName(const std::string& name) {
  TUnitsFactory& factory = Factory();
  std::lock_guard<std::recursive_mutex> lock(factory.Lock);
  EnsureBuilt(factory);
  if (TRef<IGelloMeasureUnits> found = FindUnitsLocked(factory, name)) return found;
  return NewBaseUnits(factory, name);
}

// Gives equal units one shared object, ignoring the name. If none is equal, the very object passed
// in is registered, so it must not be changed afterwards.
TRef<IGelloMeasureUnits> InternUnits(IGelloMeasureUnits* units) {
  TUnitsFactory& factory = Factory();
  std::lock_guard<std::recursive_mutex> lock(factory.Lock);
  EnsureBuilt(factory);
  for (const TRef<IGelloMeasureUnits>& registered : factory.Units)
    if (registered->Equals(units)) return registered;
  TRef<IGelloMeasureUnits> result(units);
  factory.Units.push_back(result);
  QDLogger().SendMsg(Format("UnitsFactory added unit %s %s hash=%s",
                            {units->Name(), units->ToString(), std::to_string(units->HashValue())}));
  return result;
}

// Multiplies the factor into the scale of the units it builds on: a unit of 60 s has scale 60, and
// one of 60 of those has 3600, given s at scale 1. The substance replaces the one cloned, so null
// clears it.
TRef<IGelloMeasureUnits> DefineDerivedUnits(const std::string& name, double factor,
                                            IGelloMeasureUnits* units, IGelloSubstance* substance) {
  TUnitsFactory& factory = Factory();
  std::lock_guard<std::recursive_mutex> lock(factory.Lock);
  EnsureBuilt(factory);
  // The first definition of a name stays. Callers see null for a taken name and have to handle it.
  if (FindUnitsLocked(factory, name)) return nullptr;
  TRef<TGelloMeasureUnits> result = TGelloMeasureUnits::Clone(units);
  result->SetName(name);
  result->ScaleBy(factor);
  result->SetSubstance(substance);
  QDLogger().SendMsg(Format("UnitsFactory added derived unit %s %s hash: %s",
                            {name, result->FormatUnits(), std::to_string(result->HashValue())}));
  factory.Units.push_back(result);
  return result;
}

TRef<IGelloMeasureUnits> DefineUnits(const std::string& name, IGelloMeasureUnits* units,
                                     IGelloSubstance* substance) {
  return DefineDerivedUnits(name, 1.0, units, substance);
}

TRef<IGelloSubstance> FindSubstanceByName(const std::string& name) {
  TUnitsFactory& factory = Factory();
  std::lock_guard<std::recursive_mutex> lock(factory.Lock);
  EnsureBuilt(factory);
  for (const TRef<IGelloSubstance>& substance : factory.Substances)
    if (substance->GetName() == name) return substance;
  return nullptr;
}

// A weight of 0 means "look up only": a known substance is returned and an unknown one raises. The
// nested factory calls take the lock again, which needs it to be re-entrant, and the first of them
// builds the vocabulary.
TRef<IGelloSubstance> GetSubstanceByName(const std::string& name, double molecularWeight) {
  TUnitsFactory& factory = Factory();
  std::lock_guard<std::recursive_mutex> lock(factory.Lock);
  if (TRef<IGelloSubstance> found = FindSubstanceByName(name)) return found;
  if (molecularWeight == 0) throw EGelloMeasureException(kMeasureNoWeight);
  TRef<IGelloMeasureUnits> perMole = GetUnitsByName("g")->Divide(GetUnitsByName("mol").get());
  TRef<IGelloMeasureUnits> weight =
      DefineDerivedUnits("MM:" + name, molecularWeight, perMole.get(), nullptr);
  // The name was already taken, so the units registered under it serve as the weight and the
  // number passed in is not used.
  if (!weight) weight = FindUnitsLocked(factory, "MM:" + name);
  TRef<IGelloSubstance> substance = MakeRef<TGelloSubstance>(name, weight);
  factory.Substances.push_back(substance);
  return substance;
}

// Only stores the text. It is parsed when the vocabulary is next built, so errors in it surface
// there and not here.
int RegisterUnits(const std::string& text) {
  if (text.size() > kMaxUnitsText) throw EGelloMeasureException(kMeasureTextTooLong);
  TUnitsFactory& factory = Factory();
  std::lock_guard<std::recursive_mutex> lock(factory.Lock);
  const int handle = factory.NextHandle++;
  factory.Registrations.emplace_back(handle, text);
  return handle;
}

// Empties the vocabulary whether or not the handle was known; the next lookup rebuilds it from the
// registrations that remain.
void UnregisterUnits(int handle) {
  TUnitsFactory& factory = Factory();
  std::lock_guard<std::recursive_mutex> lock(factory.Lock);
  std::erase_if(factory.Registrations, [handle](const auto& entry) { return entry.first == handle; });
  Empty(factory);
}

void ResetUnitsFactory() {
  TUnitsFactory& factory = Factory();
  std::lock_guard<std::recursive_mutex> lock(factory.Lock);
  factory.Registrations.clear();
  Empty(factory);
}

}  // namespace halyard
