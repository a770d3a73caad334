// The intervals' containment tests, text forms, asIVL_REAL, IVL_PQ equality and the ordering of
// IVL_TS.
#include "iso21090/iso_21090_datatypesImpl.h"

#include <optional>

namespace halyard {

namespace {

TRef<IOCLBoolean> UnknownBoolean() {
  return TOCLBoolean::BooleanValue(rtti_unknown);
}

TRef<IBL> UnknownBL() {
  return TBL::BooleanValue(rtti_unknown);
}

// A comparison's answer as a BL constant (a missing answer is unknown).
TRef<IBL> AnswerOf(const TRef<IOCLBoolean>& value) {
  return TBL::BooleanValue(value ? value : UnknownBoolean());
}

TRef<IOCLBoolean> Both(const TRef<IOCLBoolean>& lower, const TRef<IOCLBoolean>& upper) {
  return (lower ? lower : UnknownBoolean())->_AND_(upper ? upper : UnknownBoolean());
}

// A closedness flag read as a plain Boolean: nothing when absent; the unknown Boolean raises.
std::optional<bool> Closed(const TRef<IOCLBoolean>& flag) {
  if (!flag) return std::nullopt;
  return flag->GetasBoolean();
}

// A bound viewed through Q: absent stays absent, another kind raises "Interface not supported".
template <class Q>
TRef<Q> ViewAs(const TRef<IQTY>& bound) {
  return bound ? IsoCast<Q>(bound.get()) : TRef<Q>();
}

TRef<IOCLBoolean> AtLeast(const TRef<IQTY>& x, const TRef<IQTY>& bound, bool closed) {
  return closed ? x->_GE_(bound) : x->_GT_(bound);
}
TRef<IOCLBoolean> AtMost(const TRef<IQTY>& x, const TRef<IQTY>& bound, bool closed) {
  return closed ? x->_LE_(bound) : x->_LT_(bound);
}
TRef<IOCLBoolean> AtLeast(const TRef<IPQ>& x, const TRef<IPQ>& bound, bool closed) {
  return closed ? x->_GE_(bound) : x->_GT_(bound);
}
TRef<IOCLBoolean> AtMost(const TRef<IPQ>& x, const TRef<IPQ>& bound, bool closed) {
  return closed ? x->_LE_(bound) : x->_LT_(bound);
}
TRef<IOCLBoolean> AtLeast(const TRef<ITS>& x, const TRef<ITS>& bound, bool closed) {
  return closed ? x->_GE_(bound) : x->_GT_(bound);
}
TRef<IOCLBoolean> AtMost(const TRef<ITS>& x, const TRef<ITS>& bound, bool closed) {
  return closed ? x->_LE_(bound) : x->_LT_(bound);
}

// The value rule over bounds and x of one kind Q.
template <class Q>
TRef<IBL> ValueRule(IIVL_QTY& interval, const TRef<Q>& x) {
  TRef<Q> low = ViewAs<Q>(interval.Getlow());
  TRef<Q> high = ViewAs<Q>(interval.Gethigh());
  if (!low && !high) return UnknownBL();
  if (!x) return UnknownBL();
  if (low && high) {
    std::optional<bool> hc = Closed(interval.GethighClosed());
    if (!hc) return UnknownBL();
    std::optional<bool> lc = Closed(interval.GetlowClosed());
    if (!lc) return UnknownBL();
    TRef<IOCLBoolean> lower = AtLeast(x, low, *lc);
    return AnswerOf(Both(lower, AtMost(x, high, *hc)));
  }
  if (high) {
    std::optional<bool> hc = Closed(interval.GethighClosed());
    if (!hc) return UnknownBL();
    return AnswerOf(AtMost(x, high, *hc));
  }
  std::optional<bool> lc = Closed(interval.GetlowClosed());
  if (!lc) return UnknownBL();
  return AnswerOf(AtLeast(x, low, *lc));
}

// The interval rule: x.low and x.high against this interval's bounds, by its closedness only.
template <class Q>
TRef<IBL> IntervalRule(IIVL_QTY& interval, bool xPresent, const TRef<Q>& xLow, const TRef<Q>& xHigh) {
  TRef<Q> low = ViewAs<Q>(interval.Getlow());
  TRef<Q> high = ViewAs<Q>(interval.Gethigh());
  if (!low && !high) return UnknownBL();
  if (!xPresent || !low || !high || !xLow || !xHigh) return UnknownBL();
  std::optional<bool> hc = Closed(interval.GethighClosed());
  if (!hc) return UnknownBL();
  std::optional<bool> lc = Closed(interval.GetlowClosed());
  if (!lc) return UnknownBL();
  TRef<IOCLBoolean> lower = AtLeast(xLow, low, *lc);
  return AnswerOf(Both(lower, AtMost(xHigh, high, *hc)));
}

// " - " before a negative upper bound, "-" otherwise.
std::string Joiner(const TRef<IQTY>& high) {
  return high->_LessThanZero() ? " - " : "-";
}

TRef<IBL> BoundsEqual(const TRef<IPQ>& mine, const TRef<IPQ>& theirs) {
  if (!mine) return TBL::BooleanValue(!theirs);
  return mine->equals(TRef<IANY>(theirs.get()));
}

}  // namespace

TRef<IBL> TIVL_QTY::contains(const TRef<IIVL_PQ>& x) {
  if (!x) return IntervalRule<IQTY>(*this, false, nullptr, nullptr);
  return IntervalRule<IQTY>(*this, true, TRef<IQTY>(x->GetlowTyped().get()),
                            TRef<IQTY>(x->GethighTyped().get()));
}

TRef<IBL> TIVL_QTY::contains(const TRef<IIVL_QTY>& x) {
  if (!x) return IntervalRule<IQTY>(*this, false, nullptr, nullptr);
  return IntervalRule<IQTY>(*this, true, x->Getlow(), x->Gethigh());
}

TRef<IBL> TIVL_QTY::contains(const TRef<IQTY>& x) {
  return ValueRule<IQTY>(*this, x);
}

std::string TIVL_QTY::GetasString() {
  if (unDefined()) return TOCLAny::GetasString();
  TRef<IQTY> low = Getlow();
  TRef<IQTY> high = Gethigh();
  if (low && high) return low->GetasString() + Joiner(high) + high->GetasString();
  if (low) {
    TRef<IOCLBoolean> closed = GetlowClosed();
    return (closed && closed->GetasBoolean() ? ">=" : ">") + low->GetasString();
  }
  if (high) {
    TRef<IOCLBoolean> closed = GethighClosed();
    return (closed && closed->GetasBoolean() ? "<=" : "<") + high->GetasString();
  }
  return TOCLAny::GetasString();
}

TRef<IIVL_REAL> TIVL_PQ::asIVL_REAL() {
  auto made = MakeRef<TIVL_REAL>();
  // The same OCL Real object; a REAL without value for a PQ without one.
  auto number = [](const TRef<IPQ>& pq) {
    return pq ? TRef<IREAL>(TREAL::CreateValued(pq->Getvalue()).get()) : TRef<IREAL>();
  };
  made->Setany(number(GetanyTyped()));
  made->Setlow(number(GetlowTyped()));
  made->Sethigh(number(GethighTyped()));
  made->SetlowClosed(GetlowClosed());
  made->SethighClosed(GethighClosed());
  return TRef<IIVL_REAL>(made.get());
}

TRef<IBL> TIVL_PQ::contains(const TRef<IPQ>& x) {
  return ValueRule<IPQ>(*this, x);
}

TRef<IBL> TIVL_PQ::contains(const TRef<IIVL_PQ>& x) {
  if (!x) return IntervalRule<IPQ>(*this, false, nullptr, nullptr);
  return IntervalRule<IPQ>(*this, true, x->GetlowTyped(), x->GethighTyped());
}

TRef<IBL> TIVL_PQ::equals(const TRef<IANY>& other) {
  TRef<IIVL_PQ> pq = IsoQuery<IIVL_PQ>(other.get());
  if (!pq) return TBL::BooleanValue(false);
  TRef<IBL> lows = BoundsEqual(GetlowTyped(), pq->GetlowTyped());
  return lows->_AND_(BoundsEqual(GethighTyped(), pq->GethighTyped()));
}

std::string TIVL_PQ::GetasString() {
  if (!Loaded()) EnsureLoaded();
  if (unDefined()) return TIVL_QTY::GetasString();
  TRef<IPQ> low = GetlowTyped();
  TRef<IPQ> high = GethighTyped();
  // A bound without a number shows its own text.
  if (!low || !high || !low->Getvalue() || !high->Getvalue()) return TIVL_QTY::GetasString();
  std::string unit = low->GetUnits();
  if (unit != high->GetUnits()) return TIVL_QTY::GetasString();
  return low->Getvalue()->GetasString() + Joiner(TRef<IQTY>(high.get())) +
         high->Getvalue()->GetasString() + " " + unit;
}

TRef<TIVL_TS> TIVL_TS::CreateValued(const TRef<ITS>& lower, const TRef<ITS>& upper) {
  auto made = MakeRef<TIVL_TS>();
  made->Setlow(lower);
  made->Sethigh(upper);
  return made;
}

TRef<IBL> TIVL_TS::contains(const TRef<ITS>& x) {
  return ValueRule<ITS>(*this, x);
}

bool TIVL_TS::_LessThan(const TRef<IOCLAny>& other) {
  TRef<IIVL_TS> ts = IsoQuery<IIVL_TS>(other.get());
  if (!ts) return false;
  TRef<IQTY> theirs = ts->Getlow();
  TRef<IQTY> mine = Getlow();
  if (!theirs || !mine) return false;
  return mine->_LessThan(TRef<IOCLAny>(theirs.get()));
}

}  // namespace halyard
