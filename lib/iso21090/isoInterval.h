// Quantity sets and intervals: QSET_QTY, the set kinds over CO, INT, MO, PQ, REAL and TS (the set
// expressions QSC ... QSU, PIVL_TS and EIVL_TS are records generated whole), and the intervals:
// IVL_QTY with its containment tests and text form, and its kinds with accessors typed by kind
// (IVL_INT, IVL_REAL, IVL_PQ, IVL_TS; IVL_CO and IVL_MO are one line each over TIsoIntervalKind).
// Included by iso21090/iso_21090_datatypesImpl.h.
#pragma once

#include <string>

#include "iso21090/isoCast.h"

namespace halyard {

// A set of quantities; only its originalText is held.
class TQSET_QTY : public TQSET_QTYGen<TANY, TQSET_QTY> {};

// A set kind: nothing of its own, made with the originalText it inherits.
template <class Gen, class Self>
class TIsoSetKind : public Gen {
 public:
  static TRef<Self> CreateValued(const TRef<IED>& originalText) {
    auto made = MakeRef<Self>();
    made->SetoriginalText(originalText);
    return made;
  }
};

class TQSET_CO : public TIsoSetKind<TQSET_COGen<TQSET_QTY, TQSET_CO>, TQSET_CO> {};
class TQSET_INT : public TIsoSetKind<TQSET_INTGen<TQSET_QTY, TQSET_INT>, TQSET_INT> {};
class TQSET_MO : public TIsoSetKind<TQSET_MOGen<TQSET_QTY, TQSET_MO>, TQSET_MO> {};
class TQSET_PQ : public TIsoSetKind<TQSET_PQGen<TQSET_QTY, TQSET_PQ>, TQSET_PQ> {};
class TQSET_REAL : public TIsoSetKind<TQSET_REALGen<TQSET_QTY, TQSET_REAL>, TQSET_REAL> {};
class TQSET_TS : public TIsoSetKind<TQSET_TSGen<TQSET_QTY, TQSET_TS>, TQSET_TS> {};

// An interval of quantities: low and high, each included or not by its closedness flag; width
// and any are only held. No field is checked or derived.
//
// Containment answers one of the shared BL constants. The comparisons are the tested value's
// (x >= low is x's _GE_ with low), the lower bound's first, joined by the three-valued and.
// The answer is unknown, without reading anything absent, when the interval has no bound, when
// x (or a bound of x) is absent, or when a bound or closedness flag the test needs is absent; a
// flag holding the unknown Boolean raises "unable to convert extended boolean ..." as it is read.
class TIVL_QTY : public TIVL_QTYGen<TQSET_QTY, TIVL_QTY> {
 public:
  // Whether the interval x lies in this one, by this interval's closedness only (x's own flags
  // are not read). The IVL_PQ form reads x's bounds as PQs.
  TRef<IBL> contains(const TRef<IIVL_PQ>& x) override;
  TRef<IBL> contains(const TRef<IIVL_QTY>& x) override;
  // Whether the value x lies in this interval; a one-sided interval reads only its own flag.
  TRef<IBL> contains(const TRef<IQTY>& x) override;
  // "1-5" (" - " before a negative high), ">=1" / ">1", "<=5" / "<5" for one bound (an absent
  // flag reads as open), the generic text without bounds or when undefined.
  std::string GetasString() override;
};

// An interval kind: the bounds and any live in IVL_QTY's fields; the typed getters view them
// through Elem (absent stays absent; a value of another kind raises "Interface not supported").
template <class Gen, class Self, class Elem>
class TIsoIntervalKind : public Gen {
 public:
  using TIVL_QTY::Setany;
  using TIVL_QTY::Sethigh;
  using TIVL_QTY::Setlow;

  static TRef<Self> CreateValued(const TRef<Elem>& any, const TRef<Elem>& high,
                                 const TRef<IOCLBoolean>& highClosed, const TRef<Elem>& low,
                                 const TRef<IOCLBoolean>& lowClosed, const TRef<IQTY>& width) {
    auto made = MakeRef<Self>();
    made->Setany(any);
    made->Sethigh(high);
    made->SethighClosed(highClosed);
    made->Setlow(low);
    made->SetlowClosed(lowClosed);
    made->Setwidth(width);
    return made;
  }

  TRef<Elem> GetlowTyped() override { return View(this->Getlow()); }
  TRef<Elem> GethighTyped() override { return View(this->Gethigh()); }
  TRef<Elem> GetanyTyped() override { return View(this->Getany()); }
  void Setlow(const TRef<Elem>& value) override { TIVL_QTY::Setlow(TRef<IQTY>(value.get())); }
  void Sethigh(const TRef<Elem>& value) override { TIVL_QTY::Sethigh(TRef<IQTY>(value.get())); }
  void Setany(const TRef<Elem>& value) override { TIVL_QTY::Setany(TRef<IQTY>(value.get())); }

 private:
  static TRef<Elem> View(const TRef<IQTY>& value) {
    return value ? IsoCast<Elem>(value.get()) : TRef<Elem>();
  }
};

class TIVL_CO : public TIsoIntervalKind<TIVL_COGen<TIVL_QTY, TIVL_CO>, TIVL_CO, ICO> {};
class TIVL_INT : public TIsoIntervalKind<TIVL_INTGen<TIVL_QTY, TIVL_INT>, TIVL_INT, IINT> {};
class TIVL_MO : public TIsoIntervalKind<TIVL_MOGen<TIVL_QTY, TIVL_MO>, TIVL_MO, IMO> {};
class TIVL_REAL : public TIsoIntervalKind<TIVL_REALGen<TIVL_QTY, TIVL_REAL>, TIVL_REAL, IREAL> {};

class TIVL_PQ : public TIsoIntervalKind<TIVL_PQGen<TIVL_QTY, TIVL_PQ>, TIVL_PQ, IPQ> {
 public:
  using TIVL_QTY::contains;

  // A new REAL interval of the bounds' and any's numbers as they stand (the same OCL Real
  // objects; units dropped, nothing converted) with this interval's closedness objects.
  TRef<IIVL_REAL> asIVL_REAL() override;
  // The PQ comparisons, this interval's bounds read as PQs.
  TRef<IBL> contains(const TRef<IPQ>& x) override;
  TRef<IBL> contains(const TRef<IIVL_PQ>& x) override;
  // BL false for a value that is no IVL_PQ; else low equals low and high equals high (a bound
  // absent on both sides counts as equal, on one side as different). Closedness is not compared.
  TRef<IBL> equals(const TRef<IANY>& other) override;
  // "1-2 mg" when both bounds have the same unit text, else the IVL_QTY text.
  std::string GetasString() override;
};

class TIVL_TS : public TIsoIntervalKind<TIVL_TSGen<TIVL_QTY, TIVL_TS>, TIVL_TS, ITS> {
 public:
  using TIsoIntervalKind::CreateValued;
  using TIVL_QTY::contains;

  // From lower to upper; closedness, width and any absent.
  static TRef<TIVL_TS> CreateValued(const TRef<ITS>& lower, const TRef<ITS>& upper);

  // The time-stamp comparisons, this interval's bounds read as points in time.
  TRef<IBL> contains(const TRef<ITS>& x) override;
  // Ordered by the lower bounds alone; false when either has none or other is no IVL_TS.
  bool _LessThan(const TRef<IOCLAny>& other) override;
};

}  // namespace halyard
