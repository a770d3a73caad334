// The three-valued Boolean: TOCLBoolean (abstract), the changeable TOCLBooleanValue and the
// unchangeable TOCLBooleanConstant of the four shared results.
#pragma once

#include <atomic>

#include "ocl/IOCLBooleanGen.h"
#include "ocl/ebOCLAny.h"

namespace halyard {

class TOCLBoolean : public TOCLAny, public virtual IOCLBoolean {
 public:
  static const TOCLFactory& Factory();
  // The shared constant for a value (null outside 0..2), and for a plain Boolean.
  static TRef<IOCLBoolean> BooleanValue(TRTTIExtendedBoolean value);
  static TRef<IOCLBoolean> BooleanValue(bool value);
  static TRef<IOCLBoolean> BooleanFalse();
  static TRef<IOCLBoolean> BooleanTrue();
  // The shared constant for a value without a counted reference (null outside 0..2): it stays
  // valid until the shared Booleans are released with the registry. For loops that compare a
  // body's answer with it or hand it on borrowed, once or more an element.
  static IOCLAny* SharedValue(TRTTIExtendedBoolean value) {
    if (value > rtti_unknown) return nullptr;
    IOCLAny* shared = FSharedValues[value].load(std::memory_order_acquire);
    return shared ? shared : MadeSharedValue(value);
  }

  virtual TRTTIExtendedBoolean Value() = 0;
  virtual void SetValue(TRTTIExtendedBoolean value) = 0;

  bool GetasBoolean() override;
  std::int32_t GetasExtendedBoolean() override { return Value(); }
  void SetasBoolean(bool value) override { SetValue(value ? rtti_true : rtti_false); }
  void SetasExtendedBoolean(std::int32_t value) override;
  TRef<IOCLString> asOCLString() override;
  std::int32_t asOCLBoolean() override { return Value(); }
  TRef<IOCLBoolean> implies(const TRef<IOCLBoolean>& rhs) override;
  TRef<IOCLBoolean> _AND_(const TRef<IOCLBoolean>& rhs) override;
  TRef<IOCLBoolean> _EQ_(const TRef<IOCLBoolean>& rhs) override;
  TRef<IOCLBoolean> _NE_(const TRef<IOCLBoolean>& rhs) override;
  TRef<IOCLBoolean> _NOT_() override;
  TRef<IOCLBoolean> _OR_(const TRef<IOCLBoolean>& rhs) override;
  TRef<IOCLBoolean> _XOR_(const TRef<IOCLBoolean>& rhs) override;
  using TOCLAny::_EQ_;
  using TOCLAny::_NE_;

  std::string GetasString() override;
  std::string GetasLiteral() override { return GetasString(); }
  void SetasString(const std::string& value) override;
  bool isEqual(const TRef<IOCLAny>& other) override;

 protected:
  TRef<IRTTIClass> DoGetInstanceType() override;

 private:
  friend void MakeSharedBooleans();
  friend void ReleaseSharedBooleans();
  // The shared constants as values, while they exist (made on first need or with the registry).
  static inline std::atomic<IOCLAny*> FSharedValues[3] = {};
  static IOCLAny* MadeSharedValue(TRTTIExtendedBoolean value);
};

class TOCLBooleanValue : public TOCLBoolean {
 public:
  TOCLBooleanValue() = default;
  explicit TOCLBooleanValue(TRTTIExtendedBoolean value) : FasExtendedBoolean(value) {}
  explicit TOCLBooleanValue(bool value) : FasExtendedBoolean(value ? rtti_true : rtti_false) {}
  TRTTIExtendedBoolean Value() override { return FasExtendedBoolean; }
  void SetValue(TRTTIExtendedBoolean value) override { FasExtendedBoolean = value; }

 private:
  TRTTIExtendedBoolean FasExtendedBoolean = rtti_unknown;
};

// Setting its value raises EOCLException "unable to change boolean constant.".
class TOCLBooleanConstant : public TOCLBoolean {
 public:
  TOCLBooleanConstant() = default;
  explicit TOCLBooleanConstant(TRTTIExtendedBoolean value) : FasExtendedBoolean(value) {}
  TRTTIExtendedBoolean Value() override { return FasExtendedBoolean; }
  void SetValue(TRTTIExtendedBoolean value) override;

 private:
  TRTTIExtendedBoolean FasExtendedBoolean = rtti_unknown;
};

// Makes and releases the four shared Booleans (the registry's lifetime).
void MakeSharedBooleans();
void ReleaseSharedBooleans();

}  // namespace halyard
