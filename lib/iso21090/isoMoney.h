// MO, an amount of money in a currency, and CO, a coded ordinal (a code with the number that
// ranks it): their arithmetic on the amounts. RTO and the uncertain values UVP_X are records
// generated whole from the table. Included by iso21090/iso_21090_datatypesImpl.h after the
// quantities.
#pragma once

namespace halyard {

inline constexpr const char* kMOPlusCurrency = "ISO MO.currency does not match on \"+\" operator";
inline constexpr const char* kMOMinusCurrency = "ISO MO.currency does not match on \"-\" operator";
inline constexpr const char* kMOMinCurrency = "ISO MO.currency does not match on \"min\" operator";
inline constexpr const char* kMOMaxCurrency = "ISO MO.currency does not match on \"max\" operator";

// An OCL Real operation on two amounts (_ADD_, _SUBTRACT_, min, max ...).
using TIsoAmountOp = TRef<IOCLReal> (IOCLReal::*)(const TRef<IOCLReal>&);

class TMO : public TMOGen<TQTY, TMO> {
 public:
  using TQTY::_MINUS_;
  using TQTY::_PLUS_;

  // A new MO with this currency object and the OCL Real sum, difference, smaller or larger of
  // the two amounts. The currencies must be the same text, case included, or the operation's
  // EOCLException is raised ("ISO MO.currency does not match on \"+\" operator" ...); other's
  // absent currency or amount raises the OCL null-operand error. Null flavour "NI" when other is
  // absent or this MO has no currency or no amount.
  TRef<IMO> _PLUS_(const TRef<IMO>& other) override;
  TRef<IMO> _MINUS_(const TRef<IMO>& other) override;
  TRef<IMO> min(const TRef<IMO>& other) override;
  TRef<IMO> max(const TRef<IMO>& other) override;
  // The amount times or divided by the REAL's value, with this currency object (not consulted).
  // The Real's errors pass unchanged (an absent REAL value, division by zero); null flavour "NI"
  // when other is absent or this MO has no amount.
  TRef<IMO> _MULTIPLY_(const TRef<IREAL>& other) override;
  TRef<IMO> _DIVIDE_(const TRef<IREAL>& other) override;

 private:
  static TRef<IMO> NullResult();
  TRef<IMO> WithSameCurrency(const TRef<IMO>& other, const char* mismatch, TIsoAmountOp op);
  TRef<IMO> ByReal(const TRef<IREAL>& other, TIsoAmountOp op);
};

class TCO : public TCOGen<TQTY, TCO> {
 public:
  using TQTY::_MINUS_;
  using TQTY::_PLUS_;

  // A new CO with this code object and the OCL Real sum, difference, smaller or larger of the
  // two values; other's code is not read. Other's absent value raises the OCL null-operand
  // error; null flavour "NI" when other is absent or this CO has no value.
  TRef<ICO> _PLUS_(const TRef<ICO>& other) override;
  TRef<ICO> _MINUS_(const TRef<ICO>& other) override;
  TRef<ICO> min(const TRef<ICO>& other) override;
  TRef<ICO> max(const TRef<ICO>& other) override;
  // True exactly when the value is below 0 (false without a value, or for NaN).
  bool _LessThanZero() override;

 private:
  static TRef<ICO> NullResult();
  TRef<ICO> Combine(const TRef<ICO>& other, TIsoAmountOp op);
};

}  // namespace halyard
