// The nodes of a compiled rule expression that refer to the model: a method call on a receiver,
// the reading of a property, a class named as a value, a method taken as a value. They hold
// references and compute nothing; an empty receiver means the enclosing scope or context.
#pragma once

#include "rtti/values/RttiValues.h"

namespace halyard {

class IRTTIMethodCall : public virtual IRTTIValue {
 public:
  static constexpr TGUID kIID = GUIDLiteral("C1D7A3E0-5B2F-4E81-8D64-2A9F0B3C7E15");
  static constexpr std::string_view kInterfaceName = "IRTTIMethodCall";
  virtual TRef<IRTTIValue> Getclassref() = 0;
  virtual TRef<IRTTIMethod> Getmethodref() = 0;
  virtual TRef<IRTTIElementList> Getparams() = 0;
  // A call of a function value: the receiver's type is a lambda class.
  virtual bool IsLambda() = 0;
  virtual void Setclassref(const TRef<IRTTIValue>& value) = 0;
  virtual void Setmethodref(const TRef<IRTTIMethod>& value) = 0;
  virtual void Setparams(const TRef<IRTTIElementList>& value) = 0;
};

class IRTTIPropertyRef : public virtual IRTTIValue {
 public:
  static constexpr TGUID kIID = GUIDLiteral("5E8B2D41-97C3-4A6F-B0E2-6D1F4C8A9B73");
  static constexpr std::string_view kInterfaceName = "IRTTIPropertyRef";
  virtual TRef<IRTTIValue> Getclassref() = 0;
  virtual TRef<IRTTIProperty> Getpropertyref() = 0;
  virtual void Setclassref(const TRef<IRTTIValue>& value) = 0;
  virtual void Setpropertyref(const TRef<IRTTIProperty>& value) = 0;
};

class IRTTIClassLiteral : public virtual IRTTIValue {
 public:
  static constexpr TGUID kIID = GUIDLiteral("A4F0C6B9-3D18-4E2A-9C57-E8B1D2F3A640");
  static constexpr std::string_view kInterfaceName = "IRTTIClassLiteral";
};

class IRTTIMethodRef : public virtual IRTTIValue {
 public:
  static constexpr TGUID kIID = GUIDLiteral("2B9E7F13-C4A5-4D60-81F8-3E0A6C5D9B27");
  static constexpr std::string_view kInterfaceName = "IRTTIMethodRef";
  virtual TRef<IRTTIValue> Getclassref() = 0;
  virtual void Setclassref(const TRef<IRTTIValue>& value) = 0;
};

class TRTTIMethodCall : public TRTTIValue, public virtual IRTTIMethodCall {
 public:
  explicit TRTTIMethodCall(const std::string& name = std::string(),
                           const TRef<IRTTIClass>& valueType = nullptr,
                           const TRef<IRTTIValue>& classref = nullptr,
                           const TRef<IRTTIElementList>& params = nullptr,
                           const TRef<IRTTIMethod>& methodref = nullptr);

  TRef<IRTTIValue> Getclassref() override { return Fclassref; }
  TRef<IRTTIMethod> Getmethodref() override { return Fmethodref; }
  TRef<IRTTIElementList> Getparams() override { return Fparams; }
  bool IsLambda() override;
  void Setclassref(const TRef<IRTTIValue>& value) override { Fclassref = value; }
  void Setmethodref(const TRef<IRTTIMethod>& value) override { Fmethodref = value; }
  void Setparams(const TRef<IRTTIElementList>& value) override { Fparams = value; }

  void Clear() override;
  // The value, the receiver, the arguments; the method was bound when the call was made.
  void Resolve(const TRef<IRTTIScope>& scope) override;
  std::string Print(TOutputStyle style, bool full, int indent) override;

 private:
  TRef<IRTTIValue> Fclassref;
  TRef<IRTTIMethod> Fmethodref;
  TRef<IRTTIElementList> Fparams;
};

class TRTTIPropertyRef : public TRTTIValue, public virtual IRTTIPropertyRef {
 public:
  explicit TRTTIPropertyRef(const std::string& name = std::string(),
                            const TRef<IRTTIClass>& valueType = nullptr,
                            const TRef<IRTTIProperty>& propertyref = nullptr,
                            const TRef<IRTTIValue>& classref = nullptr);

  TRef<IRTTIValue> Getclassref() override { return Fclassref; }
  TRef<IRTTIProperty> Getpropertyref() override { return Fpropertyref; }
  void Setclassref(const TRef<IRTTIValue>& value) override { Fclassref = value; }
  void Setpropertyref(const TRef<IRTTIProperty>& value) override { Fpropertyref = value; }

  void Clear() override;
  void Resolve(const TRef<IRTTIScope>& scope) override;
  // The property's name after the receiver's text and "."; the reference's own name when it
  // holds no property (the compiler's implicit "Self").
  std::string Print(TOutputStyle style, bool full, int indent) override;

 private:
  TRef<IRTTIValue> Fclassref;
  TRef<IRTTIProperty> Fpropertyref;
};

// The class it names is its value type.
class TRTTIClassLiteral : public TRTTIValue, public virtual IRTTIClassLiteral {
 public:
  using TRTTIValue::TRTTIValue;
  std::string Print(TOutputStyle style, bool full, int indent) override;
};

// The method named by the element's name, taken on the receiver.
class TRTTIMethodRef : public TRTTIValue, public virtual IRTTIMethodRef {
 public:
  explicit TRTTIMethodRef(const std::string& name = std::string(),
                          const TRef<IRTTIClass>& valueType = nullptr,
                          const TRef<IRTTIValue>& classref = nullptr);

  TRef<IRTTIValue> Getclassref() override { return Fclassref; }
  void Setclassref(const TRef<IRTTIValue>& value) override { Fclassref = value; }

  void Clear() override;
  void Resolve(const TRef<IRTTIScope>& scope) override;

 private:
  TRef<IRTTIValue> Fclassref;
};

}  // namespace halyard
