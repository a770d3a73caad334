// The values that hold other values: a block of local declarations with a result, a conditional,
// a tuple literal, a collection literal, a collection iterator expression, and the enumeration
// literal whose text is its name. Each resolves its parts in a fixed order and has its own rule
// for being constant.
//
// The compiler always gives a block its declarations and result, a conditional its three parts
// and a tuple its member list with a value per member; a node read from a stored form may lack
// them, so no operation relies on a part being there: resolution passes over a missing part,
// constancy answers false for it and printing leaves it out.
#pragma once

#include <cstdint>

#include "rtti/values/RttiValues.h"

namespace halyard {

class IRTTIStatements : public virtual IRTTIValue {
 public:
  static constexpr TGUID kIID = GUIDLiteral("E5B1C8D3-4A06-4F7B-9D2E-81C3F0A6B954");
  static constexpr std::string_view kInterfaceName = "IRTTIStatements";
  virtual TRef<IRTTIElementList> GetDeclaratives() = 0;
  virtual TRef<IRTTIValue> GetReturnValue() = 0;
  virtual void SetDeclaratives(const TRef<IRTTIElementList>& value) = 0;
  virtual void SetReturnValue(const TRef<IRTTIValue>& value) = 0;
};

class IRTTIConditional : public virtual IRTTIValue {
 public:
  static constexpr TGUID kIID = GUIDLiteral("1F7D3A92-B6C0-4E58-A3F1-5D9E2C0B7A68");
  static constexpr std::string_view kInterfaceName = "IRTTIConditional";
  virtual TRef<IRTTIValue> GetCondition() = 0;
  virtual TRef<IRTTIValue> GetElsePart() = 0;
  virtual TRef<IRTTIValue> GetThenPart() = 0;
  virtual void SetCondition(const TRef<IRTTIValue>& value) = 0;
  virtual void SetElsePart(const TRef<IRTTIValue>& value) = 0;
  virtual void SetThenPart(const TRef<IRTTIValue>& value) = 0;
};

class IRTTITupleValue : public virtual IRTTIValue {
 public:
  static constexpr TGUID kIID = GUIDLiteral("A0C4E6F8-2B3D-4159-8E7A-6F1B9D3C5E20");
  static constexpr std::string_view kInterfaceName = "IRTTITupleValue";
  virtual TRef<IRTTIValue> GetBaseReference() = 0;
  // Properties named as the members; each one's property value is the member's expression.
  virtual TRef<IRTTIElementList> GetValues() = 0;
  virtual void SetBaseReference(const TRef<IRTTIValue>& value) = 0;
  virtual void SetValues(const TRef<IRTTIElementList>& value) = 0;
};

class IRTTICollectionValue : public virtual IRTTIValue {
 public:
  static constexpr TGUID kIID = GUIDLiteral("6B8D0F13-C5E7-4A29-B04D-3E2F7A9C1D85");
  static constexpr std::string_view kInterfaceName = "IRTTICollectionValue";
  virtual TRef<IRTTIElementList> GetElements() = 0;
  virtual void SetElements(const TRef<IRTTIElementList>& value) = 0;
};

// An iterator operation over a collection (select, collect, iterate…), named as written.
class IRTTICollectionMethod : public virtual IRTTIValue {
 public:
  static constexpr TGUID kIID = GUIDLiteral("C9E2A4B6-7D18-4F3A-95C0-B1D3E5F7A290");
  static constexpr std::string_view kInterfaceName = "IRTTICollectionMethod";
  virtual TRef<IRTTIProperty> Getaccum() = 0;
  virtual TRef<IRTTIValue> Getclassref() = 0;
  virtual TRef<IRTTIProperty> Getiterator() = 0;
  virtual TRef<IRTTIElementList> Getparams() = 0;
  virtual void Setaccum(const TRef<IRTTIProperty>& value) = 0;
  virtual void Setclassref(const TRef<IRTTIValue>& value) = 0;
  virtual void Setiterator(const TRef<IRTTIProperty>& value) = 0;
  virtual void Setparams(const TRef<IRTTIElementList>& value) = 0;
};

// Never constant.
class TRTTIStatements : public TRTTIValue, public virtual IRTTIStatements {
 public:
  explicit TRTTIStatements(const TRef<IRTTIClass>& valueType = nullptr,
                           const TRef<IRTTIElementList>& declaratives = nullptr,
                           const TRef<IRTTIValue>& returnValue = nullptr);

  TRef<IRTTIElementList> GetDeclaratives() override { return FDeclaratives; }
  TRef<IRTTIValue> GetReturnValue() override { return FReturnValue; }
  void SetDeclaratives(const TRef<IRTTIElementList>& value) override { FDeclaratives = value; }
  void SetReturnValue(const TRef<IRTTIValue>& value) override { FReturnValue = value; }

  void Clear() override;
  void Resolve(const TRef<IRTTIScope>& scope) override;

 private:
  TRef<IRTTIElementList> FDeclaratives;
  TRef<IRTTIValue> FReturnValue;
};

class TRTTIConditional : public TRTTIValue, public virtual IRTTIConditional {
 public:
  explicit TRTTIConditional(const TRef<IRTTIClass>& valueType = nullptr,
                            const TRef<IRTTIValue>& condition = nullptr,
                            const TRef<IRTTIValue>& thenPart = nullptr,
                            const TRef<IRTTIValue>& elsePart = nullptr);

  TRef<IRTTIValue> GetCondition() override { return FCondition; }
  TRef<IRTTIValue> GetElsePart() override { return FElsePart; }
  TRef<IRTTIValue> GetThenPart() override { return FThenPart; }
  void SetCondition(const TRef<IRTTIValue>& value) override { FCondition = value; }
  void SetElsePart(const TRef<IRTTIValue>& value) override { FElsePart = value; }
  void SetThenPart(const TRef<IRTTIValue>& value) override { FThenPart = value; }

  void Clear() override;
  // Condition, then part, else part.
  void Resolve(const TRef<IRTTIScope>& scope) override;
  // All three parts constant, asked in that order until one is not.
  bool IsConstant() override;
  // "if <condition> then <then part> else <else part> endif".
  std::string Print(TOutputStyle style, bool full, int indent) override;

 private:
  TRef<IRTTIValue> FCondition;
  TRef<IRTTIValue> FElsePart;
  TRef<IRTTIValue> FThenPart;
};

class TRTTITupleValue : public TRTTIValue, public virtual IRTTITupleValue {
 public:
  explicit TRTTITupleValue(const TRef<IRTTIClass>& valueType = nullptr,
                           const TRef<IRTTIValue>& baseReference = nullptr,
                           const TRef<IRTTIElementList>& values = nullptr);

  TRef<IRTTIValue> GetBaseReference() override { return FBaseReference; }
  TRef<IRTTIElementList> GetValues() override { return FValues; }
  void SetBaseReference(const TRef<IRTTIValue>& value) override { FBaseReference = value; }
  void SetValues(const TRef<IRTTIElementList>& value) override { FValues = value; }

  void Clear() override;
  void Resolve(const TRef<IRTTIScope>& scope) override;
  // A base reference that is not constant makes it not constant; otherwise every member's
  // expression, in order until one is not. No base and no members: constant.
  bool IsConstant() override;
  // "Tuple{" the members joined by "," "}".
  std::string Print(TOutputStyle style, bool full, int indent) override;

 private:
  TRef<IRTTIValue> FBaseReference;
  TRef<IRTTIElementList> FValues;
};

// Constant when every element is, in order until one is not; an empty literal is constant.
class TRTTICollectionValue : public TRTTIValue, public virtual IRTTICollectionValue {
 public:
  explicit TRTTICollectionValue(const TRef<IRTTIClass>& valueType = nullptr,
                                const TRef<IRTTIElementList>& elements = nullptr);

  TRef<IRTTIElementList> GetElements() override { return FElements; }
  void SetElements(const TRef<IRTTIElementList>& value) override { FElements = value; }

  void Clear() override;
  void Resolve(const TRef<IRTTIScope>& scope) override;
  bool IsConstant() override;

 private:
  TRef<IRTTIElementList> FElements;
};

// Never constant. Reading an attribute of a collection is the same node named "collect", with a
// fresh iterator variable and one body expression reading the attribute from it.
class TRTTICollectionMethod : public TRTTIValue, public virtual IRTTICollectionMethod {
 public:
  explicit TRTTICollectionMethod(const std::string& name = std::string(),
                                 const TRef<IRTTIClass>& valueType = nullptr,
                                 const TRef<IRTTIValue>& classref = nullptr,
                                 const TRef<IRTTIProperty>& iterator = nullptr,
                                 const TRef<IRTTIProperty>& accum = nullptr,
                                 const TRef<IRTTIElementList>& params = nullptr);

  TRef<IRTTIProperty> Getaccum() override { return Faccum; }
  TRef<IRTTIValue> Getclassref() override { return Fclassref; }
  TRef<IRTTIProperty> Getiterator() override { return Fiterator; }
  TRef<IRTTIElementList> Getparams() override { return Fparams; }
  void Setaccum(const TRef<IRTTIProperty>& value) override { Faccum = value; }
  void Setclassref(const TRef<IRTTIValue>& value) override { Fclassref = value; }
  void Setiterator(const TRef<IRTTIProperty>& value) override { Fiterator = value; }
  void Setparams(const TRef<IRTTIElementList>& value) override { Fparams = value; }

  void Clear() override;
  // Source collection, accumulator, iterator, body.
  void Resolve(const TRef<IRTTIScope>& scope) override;

 private:
  TRef<IRTTIProperty> Faccum;
  TRef<IRTTIValue> Fclassref;
  TRef<IRTTIProperty> Fiterator;
  TRef<IRTTIElementList> Fparams;
};

// Its text is its name: writing the text renames it. The compiler makes one for a bare
// identifier and one for a quoted literal without its quotes, without a type and with ordinal 0.
class TRTTIEnumLiteral : public TRTTILiteral {
 public:
  explicit TRTTIEnumLiteral(const std::string& name = std::string(),
                            const TRef<IRTTIClass>& valueType = nullptr, std::int32_t value = 0);

  std::string GetasString() override { return GetName(); }
  void SetasString(const std::string& value) override { Rename(value); }
  std::int32_t GetValue() const { return FValue; }
  void SetValue(std::int32_t value) { FValue = value; }

 private:
  std::int32_t FValue;
};

}  // namespace halyard
