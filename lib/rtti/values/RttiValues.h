// TRTTIValue, the base of every expression of the class model, and the literals the rule
// language's compiler makes from its source text: strings, integers, reals, three-valued
// booleans and null, each with one text form through which it is printed, stored and read back.
#pragma once

#include <cstdint>

#include "rtti/model/RTTIClassIntf.h"
#include "rtti/model/RTTIElement.h"

namespace halyard {

// A constant written in source text; its one text form.
class IRTTILiteral : public virtual IRTTIValue {
 public:
  static constexpr TGUID kIID = GUIDLiteral("7F3A58C2-2E4B-4F0D-9A61-0C5B7E9D1A34");
  static constexpr std::string_view kInterfaceName = "IRTTILiteral";
  virtual std::string GetasString() = 0;
};

class TRTTIValue : public TRTTIElement, public virtual IRTTIValue {
 public:
  explicit TRTTIValue(const TRef<IRTTIClass>& valueType = nullptr);
  ~TRTTIValue() override;

  TRef<IRTTIClass> GetValueType() override { return FValueType; }
  bool IsConstant() override { return false; }
  void SetValueType(const TRef<IRTTIClass>& value) override { FValueType = value; }

  void Clear() override;
  // The element, then the value type in `scope`, then a lambda type's definition.
  void Resolve(const TRef<IRTTIScope>& scope) override;
  std::string Print(TOutputStyle style, bool full, int indent) override;

 private:
  TRef<IRTTIClass> FValueType;
};

class TRTTILiteral : public TRTTIValue, public virtual IRTTILiteral {
 public:
  using TRTTIValue::TRTTIValue;

  bool IsConstant() override { return true; }
  std::string Print(TOutputStyle style, bool full, int indent) override;
  // A literal of no particular kind, as a reader makes it, keeps the text it is given; the
  // typed literals keep their own values.
  std::string GetasString() override { return FText; }
  virtual void SetasString(const std::string& value) { FText = value; }

 private:
  std::string FText;
};

class TRTTIStringLiteral : public TRTTILiteral {
 public:
  explicit TRTTIStringLiteral(const TRef<IRTTIClass>& valueType = nullptr,
                              const std::string& value = std::string());

  std::string GetasString() override { return FValue; }
  void SetasString(const std::string& value) override { FValue = value; }
  const std::string& GetValue() const { return FValue; }
  void SetValue(const std::string& value) { FValue = value; }
  // Between apostrophes, nothing escaped: O'Brien prints as 'O'Brien'.
  std::string Print(TOutputStyle style, bool full, int indent) override;

 private:
  std::string FValue;
};

// Holds its text once it has one: the number is only the source of the first text, so a text
// such as "0x10" is kept as written and never checked.
class TRTTIIntegerLiteral : public TRTTILiteral {
 public:
  explicit TRTTIIntegerLiteral(const TRef<IRTTIClass>& valueType = nullptr,
                               std::int64_t value = 0);
  TRTTIIntegerLiteral(const TRef<IRTTIClass>& valueType, const std::string& value);

  std::string GetasString() override;
  void SetasString(const std::string& value) override;
  std::int64_t GetValue() const { return FValue; }

 private:
  std::string FasString;
  std::int64_t FValue = 0;
};

// As the integer literal; a number is written with RealToString's 18 significant digits.
class TRTTIRealLiteral : public TRTTILiteral {
 public:
  explicit TRTTIRealLiteral(const TRef<IRTTIClass>& valueType = nullptr, double value = 0);
  TRTTIRealLiteral(const TRef<IRTTIClass>& valueType, const std::string& value);

  std::string GetasString() override;
  void SetasString(const std::string& value) override;
  double GetValue() const { return FValue; }

 private:
  std::string FasString;
  double FValue = 0;
};

class TRTTIBooleanLiteral : public TRTTILiteral {
 public:
  explicit TRTTIBooleanLiteral(const TRef<IRTTIClass>& valueType = nullptr,
                               TRTTIExtendedBoolean value = rtti_false);
  TRTTIBooleanLiteral(const TRef<IRTTIClass>& valueType, bool value);

  std::string GetasString() override { return ExtendedBooleanToString(FValue); }
  // Raises EConvertError "bad StringToExtendedBoolean conversion: <lower-cased text>" for a text
  // other than false/0, true/1, unknown or empty, keeping the value.
  void SetasString(const std::string& value) override { FValue = StringToExtendedBoolean(value); }
  TRTTIExtendedBoolean GetValue() const { return FValue; }
  void SetValue(TRTTIExtendedBoolean value) { FValue = value; }

 private:
  TRTTIExtendedBoolean FValue = rtti_false;
};

// The null value of its type: "null", whatever is written to it.
class TRTTINullLiteral : public TRTTILiteral {
 public:
  using TRTTILiteral::TRTTILiteral;
  std::string GetasString() override { return "null"; }
  void SetasString(const std::string&) override {}
};

}  // namespace halyard
