// Fast expressions: small trees that evaluate a simple iteration body (a property read, a native
// call, a comparison with a constant, a definedness or class test, a constant pattern match)
// directly on one element, without running machine code per element.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/ebInterfaceBase.h"
#include "ocl/OCLIntf.h"
#include "rtti/model/RTTIClassIntf.h"
#include "rtti/model/RTTIElementIntf.h"

namespace halyard {

class TFastExpr;
class TRegEx;

// Exact texts of the fast forms.
inline constexpr const char* kFastRegExError = "Error in RegEx at %d, %s";
inline constexpr const char* kFastMatchFailure = "regex failure in TFast_matches_const.execute %s:%s";

// The binding of a tree to a value; nodes visit it when bound and keep none of it.
class TFastContext {
 public:
  // Stores the value and the enclosing context, then binds `expr` with the new context.
  static std::unique_ptr<TFastContext> CreateBinding(TRef<IOCLAny> Avalue, TFastExpr& expr,
                                                     TFastContext* prev_context);
  TFastContext* link = nullptr;
  TRef<IOCLAny> value;
};

// A node of a fast tree. It owns the nodes below it; Execute only reads its fields, so one tree
// gives the same result for the same element every time and may run on any number of elements.
class TFastExpr {
 public:
  virtual ~TFastExpr() = default;
  virtual void Bind(TFastContext& context);
  // The node's value for `element`, which may be null (a node that does not read it accepts that).
  virtual TRef<IOCLAny> Execute(const TRef<IOCLAny>& element) = 0;
  // The node's text, shown in instruction listings.
  virtual std::string print() const = 0;
};

// The iteration variable: the element itself.
class TFast_Iterator final : public TFastExpr {
 public:
  explicit TFast_Iterator(TRef<IRTTIProperty> _iterator) : iterator(std::move(_iterator)) {}
  TRef<IOCLAny> Execute(const TRef<IOCLAny>& element) override { return element; }
  std::string print() const override;
  TRef<IRTTIProperty> iterator;
};

// A constant, the same value on every call.
class TFast_Literal final : public TFastExpr {
 public:
  explicit TFast_Literal(TRef<IOCLAny> _lit) : lit(std::move(_lit)) {}
  TRef<IOCLAny> Execute(const TRef<IOCLAny>&) override { return lit; }
  std::string print() const override;
  TRef<IOCLAny> lit;
};

// A node with a target node whose value it works on.
class TFastExprObj : public TFastExpr {
 public:
  explicit TFastExprObj(std::unique_ptr<TFastExpr> _obj) : obj(std::move(_obj)) {}
  void Bind(TFastContext& context) override;
  std::unique_ptr<TFastExpr> obj;
};

// A stored property of the target's value, as its static class (or the cast class) expects it.
class TFast_Property_Get final : public TFastExprObj {
 public:
  TFast_Property_Get(std::unique_ptr<TFastExpr> _obj, TRef<IRTTIProperty> _Prop,
                     TRef<IRTTIClass> _ClassOverride);
  TRef<IOCLAny> Execute(const TRef<IOCLAny>& element) override;
  std::string print() const override;
  TRef<IRTTIClass> ClassOverride;
  TRef<IRTTIProperty> Prop;
  const TInterfaceID* PropIntf = nullptr;
  // ClassOverride, else Prop's type: the class a value read must be of.
  TRef<IRTTIClass> expected_class;
};

// A native method of the target's value without argument, called by its slot.
class TFast_NativeMethod_0 : public TFastExprObj {
 public:
  // `objectClass` is the target's static class, whose slot table `vmt_index` counts in.
  TFast_NativeMethod_0(std::unique_ptr<TFastExpr> _obj, TRef<IRTTIMethod> _method,
                       TRef<IRTTIClass> objectClass = nullptr);
  TRef<IOCLAny> Execute(const TRef<IOCLAny>& element) override;
  std::string print() const override;
  TRef<IRTTIMethod> method;
  std::int32_t vmt_index = 0;
  TRef<IRTTIClass> object_class;

 protected:
  // The call on the target's value `v` (non-null) with `argument` (null for none).
  TRef<IOCLAny> CallOn(const TRef<IOCLAny>& v, const TRef<IOCLAny>* argument) const;
};

// A native method with one argument computed from the same element.
class TFast_NativeMethod_1 final : public TFast_NativeMethod_0 {
 public:
  TFast_NativeMethod_1(std::unique_ptr<TFastExpr> _obj, TRef<IRTTIMethod> _method,
                       std::unique_ptr<TFastExpr> _op1, TRef<IRTTIClass> objectClass = nullptr);
  ~TFast_NativeMethod_1() override;
  void Bind(TFastContext& context) override;
  TRef<IOCLAny> Execute(const TRef<IOCLAny>& element) override;
  std::string print() const override;
  std::unique_ptr<TFastExpr> op1;
};

// A native method with one constant argument.
class TFast_NativeMethod_1_lit final : public TFast_NativeMethod_0 {
 public:
  TFast_NativeMethod_1_lit(std::unique_ptr<TFastExpr> _obj, TRef<IRTTIMethod> _method,
                           TRef<IOCLAny> _lit, TRef<IRTTIClass> objectClass = nullptr)
      : TFast_NativeMethod_0(std::move(_obj), std::move(_method), std::move(objectClass)),
        lit(std::move(_lit)) {}
  TRef<IOCLAny> Execute(const TRef<IOCLAny>& element) override;
  std::string print() const override;
  TRef<IOCLAny> lit;
};

// oclIsDefined of the target's value; false for null.
class TFast_isDefined final : public TFastExprObj {
 public:
  using TFastExprObj::TFastExprObj;
  TRef<IOCLAny> Execute(const TRef<IOCLAny>& element) override;
  std::string print() const override;
};

// oclIsKindOf a constant class.
class TFast_isClass final : public TFastExprObj {
 public:
  TFast_isClass(std::unique_ptr<TFastExpr> _obj, TRef<IRTTIClass> _basetype)
      : TFastExprObj(std::move(_obj)), basetype(std::move(_basetype)) {}
  TRef<IOCLAny> Execute(const TRef<IOCLAny>& element) override;
  std::string print() const override;
  TRef<IRTTIClass> basetype;
};

// A pattern compiled once, matched as the "matches" instruction matches (UTF-8, an empty match
// counts, engine limits reported apart from no match).
class TConstRegEx {
 public:
  // Raises EOCLException "Error in RegEx at %d, %s" when the pattern does not compile.
  explicit TConstRegEx(const std::string& APattern);
  ~TConstRegEx();
  TConstRegEx(const TConstRegEx&) = delete;
  TConstRegEx& operator=(const TConstRegEx&) = delete;
  // `failure` gets the engine's message when it gave up, and is emptied otherwise.
  bool Match(const std::string& Subject, std::string& failure) const;
  bool Match(const std::string& Subject) const;

 private:
  std::unique_ptr<TRegEx> FPattern;
};

// "matches" with a constant pattern.
class TFast_matches_const final : public TFastExprObj {
 public:
  TFast_matches_const(std::unique_ptr<TFastExpr> _obj, std::string _match);
  ~TFast_matches_const() override;
  TRef<IOCLAny> Execute(const TRef<IOCLAny>& element) override;
  std::string print() const override;
  std::string Fmatch;
  std::unique_ptr<TConstRegEx> Freg_ex;
};

// The target's value isEqual a constant: a plain Boolean, never unknown.
class TFast_Equals_lit final : public TFastExprObj {
 public:
  TFast_Equals_lit(std::unique_ptr<TFastExpr> _obj, TRef<IOCLAny> _lit)
      : TFastExprObj(std::move(_obj)), lit(std::move(_lit)) {}
  TRef<IOCLAny> Execute(const TRef<IOCLAny>& element) override;
  std::string print() const override;
  TRef<IOCLAny> lit;
};

}  // namespace halyard
