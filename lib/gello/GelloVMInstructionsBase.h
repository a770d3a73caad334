// The base of the GELLO machine's instructions and the instructions of loads and stores,
// constants, branches, three-valued operators, casts, definedness and `matches`.
#pragma once

#include <cstdint>
#include <string>

#include "ocl/OCLIntf.h"
#include "rtti/model/RTTIClassIntf.h"
#include "rtti/model/RTTITypes.h"

namespace halyard {

class TGelloVM;
class TRTTIInstanceFactory;

// One instruction of a compiled program. Instructions are owned by the program's code list and
// may be run by several machines at once: all run state lives in the machine.
class TGelloInstruction {
 public:
  virtual ~TGelloInstruction() = default;
  // The instruction's line in the code listing.
  virtual std::string emit() const = 0;
  // Carries the instruction out; pc already points at the next instruction.
  virtual void execute(TGelloVM& vm) = 0;
};

// An instruction whose code address the builder fills in after creation (calls of methods
// compiled later are chained through `offset` until then).
class T_RESOLVABLE : public TGelloInstruction {
 public:
  explicit T_RESOLVABLE(std::int32_t offset = -1) : offset(offset) {}
  std::int32_t offset;
};

// ----------------------------------------------------------------------------------------------
// Loads and stores

class T_LDL final : public TGelloInstruction {
 public:
  explicit T_LDL(std::int32_t index) : FIndex(index) {}
  std::string emit() const override;
  void execute(TGelloVM& vm) override;
  std::int32_t FIndex;
};

class T_STL final : public TGelloInstruction {
 public:
  explicit T_STL(std::int32_t index) : FIndex(index) {}
  std::string emit() const override;
  void execute(TGelloVM& vm) override;
  std::int32_t FIndex;
};

class T_LOCALVAR final : public TGelloInstruction {
 public:
  explicit T_LOCALVAR(std::string name) : FName(std::move(name)) {}
  std::string emit() const override;
  void execute(TGelloVM& vm) override;
  std::string FName;
};

// ----------------------------------------------------------------------------------------------
// Constants: the text constants make a new value on every execution; T_BCONST, T_LITERAL and
// T_NULL push shared values.

class T_ICONST final : public TGelloInstruction {
 public:
  explicit T_ICONST(std::string val) : Fval(std::move(val)) {}
  std::string emit() const override;
  void execute(TGelloVM& vm) override;
  std::string Fval;
};

class T_RCONST final : public TGelloInstruction {
 public:
  explicit T_RCONST(std::string val) : Fval(std::move(val)) {}
  std::string emit() const override;
  void execute(TGelloVM& vm) override;
  std::string Fval;
};

class T_BCONST final : public TGelloInstruction {
 public:
  explicit T_BCONST(TRTTIExtendedBoolean val) : Fval(val) {}
  std::string emit() const override;
  void execute(TGelloVM& vm) override;
  TRTTIExtendedBoolean Fval;
};

class T_SCONST final : public TGelloInstruction {
 public:
  explicit T_SCONST(std::string val) : Fval(std::move(val)) {}
  std::string emit() const override;
  void execute(TGelloVM& vm) override;
  std::string Fval;
};

class T_CCONST final : public TGelloInstruction {
 public:
  explicit T_CCONST(TRef<IRTTIClass> val) : Fval(std::move(val)) {}
  std::string emit() const override;
  void execute(TGelloVM& vm) override;
  TRef<IRTTIClass> Fval;
};

class T_LITERAL final : public TGelloInstruction {
 public:
  explicit T_LITERAL(TRef<IOCLAny> val) : Fval(std::move(val)) {}
  std::string emit() const override;
  void execute(TGelloVM& vm) override;
  TRef<IOCLAny> Fval;
};

class T_NULL final : public TGelloInstruction {
 public:
  std::string emit() const override;
  void execute(TGelloVM& vm) override;
};

// ----------------------------------------------------------------------------------------------
// Branches

// Three-valued conditional branch: true falls through, false jumps to offset_false, and
// unknown or a non-Boolean jumps to offset_unknown with the conditional's value pushed.
class T_BRFL final : public TGelloInstruction {
 public:
  T_BRFL(std::int32_t offsetFalse, std::int32_t offsetUnknown, TRef<IRTTIClass> undefinedClass)
      : offset_false(offsetFalse), offset_unknown(offsetUnknown),
        UndefinedClass(std::move(undefinedClass)) {}
  std::string emit() const override;
  void execute(TGelloVM& vm) override;
  std::int32_t offset_false;
  std::int32_t offset_unknown;
  TRef<IRTTIClass> UndefinedClass;
};

class T_BRUN final : public TGelloInstruction {
 public:
  explicit T_BRUN(std::int32_t offset = -1) : offset(offset) {}
  std::string emit() const override;
  void execute(TGelloVM& vm) override;
  std::int32_t offset;
};

class T_BRDEFINED final : public TGelloInstruction {
 public:
  explicit T_BRDEFINED(std::int32_t offsetDefined = -1) : offset_defined(offsetDefined) {}
  std::string emit() const override;
  void execute(TGelloVM& vm) override;
  std::int32_t offset_defined;
};

// ----------------------------------------------------------------------------------------------
// Three-valued operators, cast, definedness, match

class T_BOOLEAN_AND final : public TGelloInstruction {
 public:
  std::string emit() const override;
  void execute(TGelloVM& vm) override;
};

class T_BOOLEAN_OR final : public TGelloInstruction {
 public:
  std::string emit() const override;
  void execute(TGelloVM& vm) override;
};

class T_BOOLEAN_XOR final : public TGelloInstruction {
 public:
  std::string emit() const override;
  void execute(TGelloVM& vm) override;
};

class T_BOOLEAN_NOT final : public TGelloInstruction {
 public:
  std::string emit() const override;
  void execute(TGelloVM& vm) override;
};

class T_ASTYPE final : public TGelloInstruction {
 public:
  std::string emit() const override;
  void execute(TGelloVM& vm) override;
};

class T_ISDEFINED final : public TGelloInstruction {
 public:
  std::string emit() const override;
  void execute(TGelloVM& vm) override;
};

class T_MATCHES final : public TGelloInstruction {
 public:
  std::string emit() const override;
  void execute(TGelloVM& vm) override;
};

}  // namespace halyard
