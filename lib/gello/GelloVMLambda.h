// The value of a GELLO method reference: a code address and the captured context.
#pragma once

#include <cstdint>
#include <string>

#include "ocl/ebOCLAny.h"

namespace halyard {

class IGelloVMLambda : public virtual IOCLAny {
 public:
  static constexpr TGUID kIID = GUIDLiteral("6B7F0B8E-2C4D-4E1A-9A53-7D1E0C4B9F21");
  static constexpr std::string_view kInterfaceName = "IGelloVMLambda";
  virtual TRef<IOCLAny> Getcontext() = 0;
  virtual std::int32_t Getmethod_address() = 0;
};

class TGelloVMLambda final : public TOCLAny, public virtual IGelloVMLambda {
 public:
  TGelloVMLambda(std::int32_t methodAddress, TRef<IOCLAny> context)
      : Fcontext(std::move(context)), Fmethod_address(methodAddress) {}
  TRef<IOCLAny> Getcontext() override { return Fcontext; }
  std::int32_t Getmethod_address() override { return Fmethod_address; }
  // "[fun:<address>,<context described>]"
  std::string GetasString() override;

 private:
  TRef<IOCLAny> Fcontext;
  std::int32_t Fmethod_address;
};

}  // namespace halyard
