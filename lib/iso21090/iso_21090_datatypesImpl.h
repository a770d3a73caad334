// The ISO 21090 data types as values of the rule language: ANY (null flavours, value equality),
// BL over its three shared constants, QTY with its abstract operations, INT and REAL over the OCL
// numbers, PQ over the units engine, and the enumerations NullFlavor, AddressPartType and
// PostalAddressUse. The interfaces, fields, accessors and registration are generated from
// tables/isotypes.tsv (iso21090/IsoBasesGen.h); this file holds the behaviour.
#pragma once
// Seen by the type headers included below, which bring this one in when compiled on their own.
#define HALYARD_ISO21090_DATATYPES_IMPL_H

#include <atomic>
#include <string>
#include <string_view>

#include "iso21090/IsoBasesGen.h"
#include "ocl/OCLExceptions.h"
#include "ocl/OCLText.h"
#include "ocl/ebOCLBoolean.h"
#include "ocl/ebOCLNumbers.h"
#include "ocl/units/ebGelloMeasure.h"

namespace halyard {

inline constexpr const char* kIsoPackage = "iso_21090_datatypes";
inline constexpr const char* kNullFlavorNI = "NI";
inline constexpr const char* kBLConstantChange = "unable to change BL constant.";

// An enumeration of the package. Its codes are the table's literal list, the one its
// registration attaches to the class, so codes are checked before the package is registered too.
template <class Enum>
class TIsoEnumeration : public TOCLEnumeration {
 public:
  // A new value holding `code`; raises "OCL: assigning bad enumeration value to %s: %s" (the
  // class name, the code) for a text that is not one of the class's codes, compared exactly.
  static TRef<Enum> CreateValued(const std::string& code) {
    auto made = MakeRef<Enum>();
    made->InitValue(code);
    return made;
  }
  static bool IsCode(std::string_view code) {
    for (std::string_view literal : Enum::Literals())
      if (literal == code) return true;
    return false;
  }

 protected:
  void CheckLiteral(const std::string& value) override {
    if (!IsCode(value))
      throw EOCLException(kOCLBadEnumeration, {std::string(Enum::kEnumerationName), value});
  }
};

// Why a value is missing ("NI", "UNK" ...).
class TNullFlavor : public TNullFlavorGen<TIsoEnumeration<TNullFlavor>, TNullFlavor> {};
// The kind of an address part ("AL", "STR", "ZIP" ...).
class TAddressPartType
    : public TAddressPartTypeGen<TIsoEnumeration<TAddressPartType>, TAddressPartType> {};
// The use of an address ("H", "WP", "PST" ...).
class TPostalAddressUse
    : public TPostalAddressUseGen<TIsoEnumeration<TPostalAddressUse>, TPostalAddressUse> {};

class TANY : public TANYGen<TOCLAny, TANY> {
 public:
  // The stored null flavour; without one, a new "NI" while the value carries an OCL error.
  TRef<INullFlavor> GetnullFlavor() override;
  TRef<IBL> equals(const TRef<IANY>& other) override;
  TRef<IBL> isNull() override;
  bool iso_isEqual(const TRef<IANY>& other) override;
  TRef<IBL> notNull() override;
  // Undefined when the value carries an OCL error or a null flavour (after a pending load).
  bool unDefined() override;

  // A null instance of `aClass` for the class model: made through the class, null flavour "NI".
  static TRef<IRTTIClassInstance> CreateNullOfClass(const TRef<IRTTIClass>& aClass);
  template <class T>
  static TRef<T> CreateNullFlavorOf(const std::string& code) {
    auto made = MakeRef<T>();
    made->FnullFlavor = TRef<INullFlavor>(TNullFlavor::CreateValued(code).get());
    return made;
  }
};

class TBL : public TBLGen<TANY, TBL> {
 public:
  static TRef<TBL> CreateValued_Internal(const TRef<IOCLBoolean>& value) {
    return CreateValued(value);
  }
  static TRef<TBL> CreateValued_Internal(TRTTIExtendedBoolean value);
  // The shared constants: BL true, BL false, BL unknown (the same three objects for the
  // process's life).
  static TRef<IBL> BooleanValue(bool value);
  static TRef<IBL> BooleanValue(TRTTIExtendedBoolean value);
  static TRef<IBL> BooleanValue(const TRef<IOCLBoolean>& value);

  TRef<IOCLBoolean> asBoolean() override { return Getvalue(); }
  // Three-valued; a BL without a value of its own counts as unknown.
  TRef<IBL> _AND_(const TRef<IBL>& other) override;
  TRef<IBL> _OR_(const TRef<IBL>& other) override;
  TRef<IBL> _XOR_(const TRef<IBL>& other) override;
  TRef<IBL> _IMPLIES_(const TRef<IBL>& other) override;
  TRef<IBL> _NOT_() override;

 private:
  TRef<IOCLBoolean> Operand();
};

// The immutable BL of the shared constants.
class TBLConstant final : public TBL {
 public:
  explicit TBLConstant(TRTTIExtendedBoolean value) : FState(value) {}
  // The shared OCL Boolean of the constant's state (the current one: the OCL registry remakes
  // its shared Booleans when it is made again).
  TRef<IOCLBoolean> Getvalue() override { return TOCLBoolean::BooleanValue(FState); }
  // Raises EOCLException "unable to change BL constant.".
  void Setvalue(const TRef<IOCLBoolean>& value) override;

 private:
  const TRTTIExtendedBoolean FState;
};

class TQTY : public TQTYGen<TANY, TQTY> {
 public:
  // Raise "QTY.lt(QTY) is abstract" ... for a class that does not compare.
  TRef<IOCLBoolean> _LT_(const TRef<IQTY>& other) override;
  TRef<IOCLBoolean> _LE_(const TRef<IQTY>& other) override;
  TRef<IOCLBoolean> _GE_(const TRef<IQTY>& other) override;
  TRef<IOCLBoolean> _GT_(const TRef<IQTY>& other) override;
  // Every quantity raises "QTY.minus(QTY) is abstract" / "QTY.plus(QTY) is abstract" here.
  TRef<IQTY> _MINUS_(const TRef<IQTY>& other) override;
  TRef<IQTY> _PLUS_(const TRef<IQTY>& other) override;
  // BL true when both values have the same registered class.
  TRef<IBL> comparable(const TRef<IQTY>& other) override;
  TRef<IBL> isDifference(const TRef<IQTY>& other) override;
  TRef<IOCLString> toString() override;
  bool _LessThanZero() override { return false; }
};

class TREAL;

class TINT : public TINTGen<TQTY, TINT> {
 public:
  using TQTY::_GE_;
  using TQTY::_GT_;
  using TQTY::_LE_;
  using TQTY::_LT_;
  using TQTY::_MINUS_;
  using TQTY::_PLUS_;

  TRef<IINT> _PLUS_(const TRef<IINT>& other) override;
  TRef<IINT> _MINUS_(const TRef<IINT>& other) override;
  TRef<IINT> _MINUS_() override;
  TRef<IINT> _MULTIPLY_(const TRef<IINT>& other) override;
  // REAL of x / y; null flavour "NI" when y is 0.
  TRef<IREAL> _DIVIDE_(const TRef<IINT>& other) override;
  TRef<IREAL> _DIVIDE_(const TRef<IREAL>& other) override;
  TRef<IINT> abs() override;
  TRef<IBL> comparable(const TRef<IQTY>& other) override;
  TRef<IBL> isDifference(const TRef<IQTY>& other) override;
  TRef<IINT> _DIV_(const TRef<IINT>& other) override;
  TRef<IINT> _MOD_(const TRef<IINT>& other) override;
  TRef<IINT> min(const TRef<IINT>& other) override;
  TRef<IINT> max(const TRef<IINT>& other) override;
  TRef<IOCLBoolean> _GE_(const TRef<IINT>& other) override;
  TRef<IOCLBoolean> _GE_(const TRef<IOCLInteger>& other) override;
  TRef<IOCLBoolean> _GT_(const TRef<IINT>& other) override;
  TRef<IOCLBoolean> _GT_(const TRef<IOCLInteger>& other) override;
  TRef<IOCLBoolean> _LE_(const TRef<IINT>& other) override;
  TRef<IOCLBoolean> _LE_(const TRef<IOCLInteger>& other) override;
  TRef<IOCLBoolean> _LT_(const TRef<IINT>& other) override;
  TRef<IOCLBoolean> _LT_(const TRef<IOCLInteger>& other) override;
  bool _LessThanZero() override;
  std::string GetasString() override;
  bool _LessThan(const TRef<IOCLAny>& other) override;
};

class TREAL : public TREALGen<TQTY, TREAL> {
 public:
  using TQTY::_MINUS_;
  using TQTY::_PLUS_;

  TRef<IREAL> _PLUS_(const TRef<IREAL>& other) override;
  TRef<IREAL> _PLUS_(const TRef<IOCLReal>& other) override;
  TRef<IREAL> _PLUS_(const TRef<IINT>& other) override;
  TRef<IREAL> _PLUS_(const TRef<IOCLInteger>& other) override;
  TRef<IREAL> _MINUS_(const TRef<IREAL>& other) override;
  TRef<IREAL> _MINUS_(const TRef<IOCLReal>& other) override;
  TRef<IREAL> _MINUS_(const TRef<IINT>& other) override;
  TRef<IREAL> _MINUS_(const TRef<IOCLInteger>& other) override;
  TRef<IREAL> _MULTIPLY_(const TRef<IREAL>& other) override;
  TRef<IREAL> _MULTIPLY_(const TRef<IOCLReal>& other) override;
  TRef<IREAL> _MULTIPLY_(const TRef<IINT>& other) override;
  TRef<IREAL> _MULTIPLY_(const TRef<IOCLInteger>& other) override;
  // Null flavour "NI" when the divisor is exactly zero (0.0 or -0.0).
  TRef<IREAL> _DIVIDE_(const TRef<IREAL>& other) override;
  TRef<IREAL> _DIVIDE_(const TRef<IOCLReal>& other) override;
  TRef<IREAL> _DIVIDE_(const TRef<IINT>& other) override;
  TRef<IREAL> _DIVIDE_(const TRef<IOCLInteger>& other) override;
  TRef<IREAL> min(const TRef<IREAL>& other) override;
  TRef<IREAL> min(const TRef<IINT>& other) override;
  TRef<IREAL> max(const TRef<IREAL>& other) override;
  TRef<IREAL> max(const TRef<IINT>& other) override;
  TRef<IREAL> _MINUS_() override;
  // The QTY forms: a REAL argument only ("REAL.LT(QTY) - incompatible types" ...).
  TRef<IOCLBoolean> _LT_(const TRef<IQTY>& other) override;
  TRef<IOCLBoolean> _LE_(const TRef<IQTY>& other) override;
  TRef<IOCLBoolean> _GE_(const TRef<IQTY>& other) override;
  TRef<IOCLBoolean> _GT_(const TRef<IQTY>& other) override;
  TRef<IOCLBoolean> _LT_(const TRef<IREAL>& other) override;
  TRef<IOCLBoolean> _LT_(const TRef<IOCLReal>& other) override;
  TRef<IOCLBoolean> _LT_(const TRef<IINT>& other) override;
  TRef<IOCLBoolean> _LT_(const TRef<IOCLInteger>& other) override;
  TRef<IOCLBoolean> _LE_(const TRef<IREAL>& other) override;
  TRef<IOCLBoolean> _LE_(const TRef<IOCLReal>& other) override;
  TRef<IOCLBoolean> _LE_(const TRef<IINT>& other) override;
  TRef<IOCLBoolean> _LE_(const TRef<IOCLInteger>& other) override;
  TRef<IOCLBoolean> _GE_(const TRef<IREAL>& other) override;
  TRef<IOCLBoolean> _GE_(const TRef<IOCLReal>& other) override;
  TRef<IOCLBoolean> _GE_(const TRef<IINT>& other) override;
  TRef<IOCLBoolean> _GE_(const TRef<IOCLInteger>& other) override;
  TRef<IOCLBoolean> _GT_(const TRef<IREAL>& other) override;
  TRef<IOCLBoolean> _GT_(const TRef<IOCLReal>& other) override;
  TRef<IOCLBoolean> _GT_(const TRef<IINT>& other) override;
  TRef<IOCLBoolean> _GT_(const TRef<IOCLInteger>& other) override;
  TRef<IREAL> abs() override;
  TRef<IINT> ceiling() override;
  TRef<IINT> floor() override;
  TRef<IINT> round() override;
  TRef<IREAL> inverted() override;
  TRef<IREAL> power(const TRef<IREAL>& other) override;
  // Raises "REAL.toInterval not implemented yet.".
  TRef<IIVL_REAL> toInterval() override;
  TRef<IBL> comparable(const TRef<IQTY>& other) override;
  TRef<IBL> isDifference(const TRef<IQTY>& other) override;
  bool _LessThanZero() override;
  std::string GetasString() override;
  bool _LessThan(const TRef<IOCLAny>& other) override;
};

class TPQ : public TPQGen<TQTY, TPQ> {
 public:
  using TPQGen<TQTY, TPQ>::CreateValued;
  using TQTY::_GE_;
  using TQTY::_GT_;
  using TQTY::_LE_;
  using TQTY::_LT_;
  using TQTY::_MINUS_;
  using TQTY::_PLUS_;

  // The value and unit objects as given, shared with the caller; no measure yet.
  static TRef<TPQ> CreateValued(const TRef<IOCLReal>& value, const TRef<IOCLString>& unit);
  // A new measure with the value and units of `measure`.
  static TRef<TPQ> CreateValued(const TRef<IGelloMeasure>& measure);
  // The units looked up by name as given.
  static TRef<TPQ> CreateValued(double value, const std::string& units);

  // The measure of value and unit, made on first read and kept; null without a value. A value or
  // unit changed in place since is read into a new measure, which takes the kept one's place:
  // the measure a reader was answered is never changed afterwards.
  TRef<IGelloMeasure> GetasMeasure() override;
  void SetasMeasure(const TRef<IGelloMeasure>& value);
  std::string GetUnits() override;
  void Setvalue(const TRef<IOCLReal>& value) override;
  void Set_unit_(const TRef<IOCLString>& value) override;
  // The unit set to a String of `text`, made when it is first read.
  void Set_unit_Text(std::string_view text) {
    F_unit_.SetText(text);
    FasMeasure = nullptr;
  }

  // A translation made on first read rather than now: `make` answers it from this PQ and from
  // `source` (what it needs of the units as sent, kept as a compact text until then). It must
  // answer what setting it now would have set. Setting the translation drops it unmade; setting
  // the value makes it first, so that it holds the value it was given with.
  using TTranslationMaker = TRef<ISequence_PQR_> (*)(TPQ& pq, std::string_view source);
  void SetTranslationMaker(TTranslationMaker make, std::string_view source);
  // Whether a translation waits to be made.
  bool TranslationPending() const { return FTranslationMaker.load(std::memory_order_acquire) != nullptr; }
  TRef<ISequence_PQR_> Gettranslation() override;
  void Settranslation(const TRef<ISequence_PQR_>& value) override;

  TRef<IPQ> abs() override;
  TRef<IPQ> convert(const TRef<IOCLString>& unit) override;
  TRef<IPQ> canonical() override;
  TRef<IPQ> inverted() override;
  TRef<IPQ> max(const TRef<IPQ>& other) override;
  TRef<IPQ> min(const TRef<IPQ>& other) override;
  TRef<IPQ> roundTo(const TRef<IOCLInteger>& numPlaces) override;
  // Raises "PQ.toInterval not implemented yet.".
  TRef<IIVL_PQ> toInterval() override;
  TRef<IPQ> _DIVIDE_(const TRef<IOCLInteger>& other) override;
  TRef<IPQ> _DIVIDE_(const TRef<IOCLReal>& other) override;
  TRef<IPQ> _DIVIDE_(const TRef<IPQ>& other) override;
  TRef<IOCLBoolean> _GE_(const TRef<IPQ>& other) override;
  TRef<IOCLBoolean> _GT_(const TRef<IPQ>& other) override;
  TRef<IOCLBoolean> _LE_(const TRef<IPQ>& other) override;
  TRef<IOCLBoolean> _LT_(const TRef<IPQ>& other) override;
  // The QTY forms: a PQ argument only ("PQ.LT(QTY) - incompatible types" ...).
  TRef<IOCLBoolean> _LT_(const TRef<IQTY>& other) override;
  TRef<IOCLBoolean> _LE_(const TRef<IQTY>& other) override;
  TRef<IOCLBoolean> _GE_(const TRef<IQTY>& other) override;
  TRef<IOCLBoolean> _GT_(const TRef<IQTY>& other) override;
  TRef<IPQ> _MINUS_() override;
  TRef<IPQ> _MINUS_(const TRef<IPQ>& other) override;
  TRef<IPQ> _MULTIPLY_(const TRef<IOCLInteger>& other) override;
  TRef<IPQ> _MULTIPLY_(const TRef<IOCLReal>& other) override;
  TRef<IPQ> _MULTIPLY_(const TRef<IPQ>& other) override;
  TRef<IPQ> _PLUS_(const TRef<IPQ>& other) override;
  // Equal quantities (EqualQuantity); BL false for a value of another kind or a side without
  // value or unit. Incompatible units raise the units' conversion error.
  TRef<IBL> equals(const TRef<IANY>& other) override;
  // The OCL equality of rule `=` and of collections: equal quantities; false for a value of
  // another kind, a side without measure or incompatible units.
  bool isEqual(const TRef<IOCLAny>& other) override;
  // The same amount, whatever the units: 1000 mg equals 1 g (the measures' IsEqual, exact across
  // decimal unit factors). Two quantities equal so may differ in value and in unit text, so no
  // hash of those agrees with this equality. Incompatible units raise; false without a measure.
  bool EqualQuantity(const TRef<IPQ>& other);
  bool _LessThanZero() override;
  std::string GetasString() override;
  bool _LessThan(const TRef<IOCLAny>& other) override;

 private:
  // -1, 0 or 1 of this measure against other's (other converted into these units).
  int Compare(const TRef<IPQ>& other);
  // The measure, or null when this or `other` has none (the caller answers "NI").
  TRef<IGelloMeasure> OtherMeasure(const TRef<IPQ>& other);
  // Makes the waiting translation, once, whichever thread reads first.
  void MakePendingTranslation();
  // The measure made from the value and unit and kept, or the one another thread kept first;
  // null without a value.
  TRef<IGelloMeasure> MadeMeasure();

  std::atomic<TTranslationMaker> FTranslationMaker{nullptr};
  TOCLText FTranslationSource;
};

// The package "iso_21090_datatypes" in the live OCL registry: the package, every class of the
// table (each kept in its class's slot, which GetInstanceType answers) and the enumerations'
// literals. Raises "Internal Error: OCL Registry has not been initialized." while there is no
// registry; a second call for the same registry changes nothing. Unregister removes the package
// and clears the slots.
void RegisterISO21090Package();
void UnregisterISO21090Package();
// The library's one registration call (safe to call more than once): from then on every new OCL
// registry runs RegisterISO21090Package right after the XMLAny package, before anyone can build
// the registry's dependencies and hashes.
void RegisterISO21090();

}  // namespace halyard

// The classes of the other ISO types are written in headers of their own, included here (after
// ANY, BL and the quantities they derive from, before the placeholders of the rows still marked
// stub), so that the generated registration sees every implementing class.
#include "iso21090/isoCollections.h"
#include "iso21090/isoText.h"
#include "iso21090/isoTEL.h"
#include "iso21090/isoCoded.h"
#include "iso21090/isoTS.h"
#include "iso21090/isoMoney.h"
#include "iso21090/isoInterval.h"
#include "iso21090/IsoStubsGen.h"
// The Factory makes values of every class above, so it comes last.
#include "iso21090/isoFactory.h"
