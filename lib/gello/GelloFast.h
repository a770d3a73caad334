// Fast expressions: small trees that evaluate a simple iteration body (a property read, a native
// call, a comparison with a constant, a definedness or class test, a constant pattern match)
// directly on one element, without running machine code per element.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "core/ebInterfaceBase.h"
#include "gello/GelloFailed.h"
#include "ocl/OCLIntf.h"
#include "ocl/ebOCLAny.h"
#include "ocl/ebOCLTuple.h"
#include "rtti/model/RTTIClassIntf.h"
#include "rtti/model/RTTIElementIntf.h"

namespace halyard {

class TFastExpr;
class TRegEx;

// Exact texts of the fast forms.
inline constexpr const char* kFastRegExError = "Error in RegEx at %d, %s";
inline constexpr const char* kFastMatchFailure = "regex failure in TFast_matches_const.execute %s:%s";

// Where one read site finds its property in the tuples it meets: the tuple's class answers it
// (TOCLTuple::PlaceToRead, by name for a class of other places); the first class that answers
// the property's own index is kept (with a reference, for the reader's life), and a tuple of
// it is read there without asking.
class TFastPartPlace {
 public:
  TFastPartPlace() = default;
  TFastPartPlace(const TFastPartPlace&) = delete;
  TFastPartPlace& operator=(const TFastPartPlace&) = delete;
  ~TFastPartPlace() { delete FKnown.load(std::memory_order_acquire); }
  // The place of `prop` (whose index is `index`) in `tuple`, -1 where it has none.
  int Of(TOCLTuple& tuple, IRTTIProperty& prop, int index) {
    const IRTTIClass* type = tuple.InstanceTypeBorrowed();
    const TKnown* known = FKnown.load(std::memory_order_acquire);
    if (known && type == known->type.get()) return index;
    const int place = tuple.PlaceToRead(prop, index);
    if (!known && type && place == index) Learn(type);
    return place;
  }

 private:
  struct TKnown {
    TRef<IRTTIClass> type;
  };
  void Learn(const IRTTIClass* type);
  std::atomic<TKnown*> FKnown{nullptr};
};

// A plain in-memory tuple's stored value of `prop`, borrowed: true with it in `item` (null for
// an empty or missing place), false when `object` is of another class or has a loader waiting
// (its own GetProperty answers then). `place` is the read site's, when it keeps one.
bool FastHeldProperty(IOCLAny* object, const TRef<IRTTIProperty>& prop, IOCLAny*& item,
                      TFastPartPlace* place = nullptr);

// The class of values (one whose instances all have the same GELLO class) that passed a read's
// check of the expected class, so later values of it pass without one.
class TFastPassedClass {
 public:
  // Whether `item` (non-null) is of the class that passed.
  bool Passes(IOCLAny* item) const { return PassesAs(item, typeid(*item)); }
  // The same for `item` of class `type`: of the class that passed and not extended (asked of
  // the class while no instance of it was ever extended, not of the item's own record).
  bool PassesAs(IOCLAny* item, const std::type_info& type) const;
  // `item` passed the check as it is.
  void Passed(IOCLAny* item);
  // The same for a class whose instances share one GELLO class (the caller knows it is one).
  bool Matches(const std::type_info& type) const {
    return &type == FPassed.load(std::memory_order_relaxed);
  }
  void Store(const std::type_info& type) { FPassed.store(&type, std::memory_order_relaxed); }

 private:
  std::atomic<const std::type_info*> FPassed{nullptr};
  // A class seen unextended (InstancesOfClassExtended) and the extended classes' generation it
  // was seen at: -1 before, -2 while one thread records another.
  mutable std::atomic<const std::type_info*> FUnextended{nullptr};
  mutable std::atomic<int> FUnextendedAt{-1};
};

// How objects of one class, the first not a tuple a property read met, lend the property
// (TOCLAny::FieldLenderFor): the class, the place of its TOCLAny from its IOCLAny, and the
// lender, null where that class has none. Learnt once, for the reader's life (by any thread:
// one of two learnt at once is kept).
class TFastFieldLender {
 public:
  TFastFieldLender() = default;
  TFastFieldLender(const TFastFieldLender&) = delete;
  TFastFieldLender& operator=(const TFastFieldLender&) = delete;
  ~TFastFieldLender() { delete FLender.load(std::memory_order_acquire); }
  // The property `prop` of `object`, not a tuple, lent by its class's field lender: false where
  // the class has none or the object reads it otherwise (`item` then unset).
  bool Read(IOCLAny* object, IRTTIProperty& prop, IOCLAny*& item);
  // Whether the class learnt lends and `type` is that class (its objects are no tuples).
  bool Lends(const std::type_info& type) const {
    const TLenderOfClass* known = FLender.load(std::memory_order_acquire);
    return known && known->lender && known->type == &type;
  }
  // Whether the class learnt lends, `type` is that class and no instance of it was ever
  // extended, given a loader or failed (InstancesOfClassMarked): each lends as its class and
  // is no failed value, known without a look at its own state (a cache line of its own in a
  // record's objects, read once an object for nothing).
  bool LendsUnmarked(const std::type_info& type);

 private:
  struct TLenderOfClass {
    const std::type_info* type;
    std::ptrdiff_t offset;
    TOCLAny::TFieldLender lender;
  };
  std::atomic<TLenderOfClass*> FLender{nullptr};
  // The marked classes' generation (MarkedClassesGeneration) at which the class learnt was
  // unmarked; -1 before.
  std::atomic<int> FUnmarkedAt{-1};
};

// The binding of a tree to a value; nodes visit it when bound and keep none of it.
class TFastContext {
 public:
  // Stores the value and the enclosing context, then binds `expr` with the new context.
  static std::unique_ptr<TFastContext> CreateBinding(TRef<IOCLAny> Avalue, TFastExpr& expr,
                                                     TFastContext* prev_context);
  TFastContext* link = nullptr;
  TRef<IOCLAny> value;
};

// How a Boolean body came out: decided true or false, or anything else (the caller reads the value).
enum class TFastTruth { True, False, Other };

// A node of a fast tree. It owns the nodes below it; its evaluation only reads its fields (and a
// cache of answers that depend only on a value's class), so one tree gives the same result for
// the same element every time and may run on any number of elements.
//
// A loop runs the tree through Evaluate, EvaluateNumber and EvaluateTruth: values read from the
// element (its properties, the element itself, constants of the tree) come back borrowed, without
// a counted reference, because the collection and its elements outlive the body's evaluation;
// a value a node makes is held in the caller's `hold`. Numbers inside arithmetic and comparisons
// stay plain doubles. Execute gives a counted reference, for values that escape the body.
class TFastExpr {
 public:
  virtual ~TFastExpr() = default;
  virtual void Bind(TFastContext& context);
  // The node's value for `element`, which may be null (a node that does not read it accepts that).
  virtual TRef<IOCLAny> Execute(const TRef<IOCLAny>& element) = 0;
  // The same value, valid while `element` (and what holds it) and `hold` live; `hold` receives
  // the reference of a value the node made. A node with only Execute answers through it.
  virtual IOCLAny* Evaluate(IOCLAny* element, TRef<IOCLAny>& hold);
  // True with the value as a plain number in `number` when it is one (a defined Real or Integer
  // with a finite value; arithmetic answers so without making the value, and then `value` is
  // null); otherwise false with the value in `value` (held in `hold` when made).
  virtual bool EvaluateNumber(IOCLAny* element, TRef<IOCLAny>& hold, IOCLAny*& value, double& number);
  // As EvaluateNumber, for a caller that only reads the number (compares it with another plain
  // number, folds it into a statistic) and boxes it never: a node whose value is an Integer it
  // would make may give its number instead (and `value` is null).
  virtual bool EvaluateCompared(IOCLAny* element, TRef<IOCLAny>& hold, IOCLAny*& value, double& number);
  // True with the value as a plain Integer's number in `number` when it is one (a defined
  // Integer, exactly that class; Integer arithmetic and a String's size answer so without making
  // the Integer, and then `value` is null); otherwise false with the value in `value`.
  virtual bool EvaluateInteger(IOCLAny* element, TRef<IOCLAny>& hold, IOCLAny*& value,
                               double& number);
  // True with the text in `text` when the value is a defined plain String (a node that joins
  // texts gives the joined text in `storage` without making the String; its bytes count against
  // the run's limit all the same); otherwise false with the value in `value`.
  virtual bool EvaluateText(IOCLAny* element, TRef<IOCLAny>& hold, IOCLAny*& value,
                            std::string_view& text, std::string& storage);
  // The value read as a Boolean body: the shared true or false, else Other with it in `value`.
  virtual TFastTruth EvaluateTruth(IOCLAny* element, TRef<IOCLAny>& hold, IOCLAny*& value);
  // Whether the node only reads (the element, its stored properties, a variable) and reads what
  // `other` reads, so that one evaluation stands for both.
  virtual bool ReadsAs(const TFastExpr&) const { return false; }
  // The node's text, shown in instruction listings.
  virtual std::string print() const = 0;

 protected:
  // Execute through Evaluate: one count, for the caller.
  TRef<IOCLAny> ExecuteByEvaluate(const TRef<IOCLAny>& element);
};

// `value` as a plain number: a defined Real or Integer (exactly those classes) with a finite value.
bool FastPlainNumber(IOCLAny* value, double& number);
// `value` as a defined plain Integer's number (exactly that class).
bool FastPlainIntegerNumber(IOCLAny* value, double& number);
// The Integer of a number an Integer's value or Integer arithmetic gave, held in `hold`.
IOCLAny* FastBoxedInteger(double number, TRef<IOCLAny>& hold);

// The iteration variable: the element itself.
class TFast_Iterator final : public TFastExpr {
 public:
  explicit TFast_Iterator(TRef<IRTTIProperty> _iterator) : iterator(std::move(_iterator)) {}
  TRef<IOCLAny> Execute(const TRef<IOCLAny>& element) override { return element; }
  IOCLAny* Evaluate(IOCLAny* element, TRef<IOCLAny>&) override { return element; }
  bool ReadsAs(const TFastExpr& other) const override;
  std::string print() const override;
  TRef<IRTTIProperty> iterator;
};

// The variables of enclosing blocks a body reads (an outer iteration's element, a let): each is
// read from its frame slot once as the loop starts, and stays as read while it runs, for a fast
// body sets no variable (TFastOuterBinding in the machine loads them).
struct TFastOuterSlot {
  std::int32_t address = 0;
  IOCLAny* value = nullptr;  // borrowed from the binding
};
struct TFastOuterReads {
  // The enclosing block's variable of a name, as the code builder resolves it; set while the
  // body is chosen only.
  std::function<TRef<IRTTIProperty>(const std::string& name)> find_local;
  std::vector<std::unique_ptr<TFastOuterSlot>> slots;
  // The slot of the frame address, made on first use (one per variable).
  const TFastOuterSlot* SlotFor(std::int32_t address);
};

// A variable of an enclosing block, as the loop read it.
class TFast_Outer final : public TFastExpr {
 public:
  TFast_Outer(TRef<IRTTIProperty> _variable, const TFastOuterSlot* _slot)
      : variable(std::move(_variable)), slot(_slot) {}
  TRef<IOCLAny> Execute(const TRef<IOCLAny>&) override { return TRef<IOCLAny>(slot->value); }
  IOCLAny* Evaluate(IOCLAny*, TRef<IOCLAny>&) override { return slot->value; }
  bool ReadsAs(const TFastExpr& other) const override;
  std::string print() const override;
  TRef<IRTTIProperty> variable;
  const TFastOuterSlot* slot;
};

// A constant, the same value on every call.
class TFast_Literal final : public TFastExpr {
 public:
  explicit TFast_Literal(TRef<IOCLAny> _lit) : lit(std::move(_lit)) {}
  TRef<IOCLAny> Execute(const TRef<IOCLAny>&) override { return lit; }
  IOCLAny* Evaluate(IOCLAny*, TRef<IOCLAny>&) override { return lit.get(); }
  std::string print() const override;
  TRef<IOCLAny> lit;
};

// The accumulator of an iterate as its fast body reads it; the loop sets it before each element.
struct TFastAccumulatorSlot {
  // Borrowed from the loop; null either for a null accumulator or, with isNumber, for a number
  // the body computed and nobody boxed: an Integer's with isInteger, else a Real's.
  IOCLAny* value = nullptr;
  double number = 0;
  bool isNumber = false;
  bool isInteger = false;
};

// Raised by a conditional whose condition is not a decided Boolean: the loop runs the machine's
// code for that element instead (it reports and logs as the branch instruction does).
struct TFastUndecided {};

// The accumulator of the iterate whose body this is.
class TFast_Accumulator final : public TFastExpr {
 public:
  TFast_Accumulator(TRef<IRTTIProperty> _accumulator, const TFastAccumulatorSlot* _slot)
      : accumulator(std::move(_accumulator)), slot(_slot) {}
  TRef<IOCLAny> Execute(const TRef<IOCLAny>& element) override { return ExecuteByEvaluate(element); }
  IOCLAny* Evaluate(IOCLAny* element, TRef<IOCLAny>& hold) override;
  bool EvaluateNumber(IOCLAny* element, TRef<IOCLAny>& hold, IOCLAny*& value, double& number) override;
  bool EvaluateCompared(IOCLAny* element, TRef<IOCLAny>& hold, IOCLAny*& value,
                        double& number) override;
  bool EvaluateInteger(IOCLAny* element, TRef<IOCLAny>& hold, IOCLAny*& value,
                       double& number) override;
  std::string print() const override;
  TRef<IRTTIProperty> accumulator;
  const TFastAccumulatorSlot* slot;
};

// if condition then thenPart else elsePart endif, in an iterate's body.
class TFast_If final : public TFastExpr {
 public:
  TFast_If(std::unique_ptr<TFastExpr> _condition, std::unique_ptr<TFastExpr> _thenPart,
           std::unique_ptr<TFastExpr> _elsePart)
      : condition(std::move(_condition)), thenPart(std::move(_thenPart)), elsePart(std::move(_elsePart)) {}
  void Bind(TFastContext& context) override;
  TRef<IOCLAny> Execute(const TRef<IOCLAny>& element) override { return ExecuteByEvaluate(element); }
  // Raise TFastUndecided when the condition is no decided Boolean.
  IOCLAny* Evaluate(IOCLAny* element, TRef<IOCLAny>& hold) override;
  bool EvaluateNumber(IOCLAny* element, TRef<IOCLAny>& hold, IOCLAny*& value, double& number) override;
  bool EvaluateInteger(IOCLAny* element, TRef<IOCLAny>& hold, IOCLAny*& value,
                       double& number) override;
  std::string print() const override;
  std::unique_ptr<TFastExpr> condition, thenPart, elsePart;

 private:
  TFastExpr& Branch(IOCLAny* element);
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
  // `casts`: the read is a cast to _ClassOverride folded into it, so a value of the property's
  // class that is not of _ClassOverride answers as the cast does.
  TFast_Property_Get(std::unique_ptr<TFastExpr> _obj, TRef<IRTTIProperty> _Prop,
                     TRef<IRTTIClass> _ClassOverride, bool casts = false);
  TRef<IOCLAny> Execute(const TRef<IOCLAny>& element) override { return ExecuteByEvaluate(element); }
  IOCLAny* Evaluate(IOCLAny* element, TRef<IOCLAny>& hold) override;
  // The value read and tested for a plain number in one step.
  bool EvaluateNumber(IOCLAny* element, TRef<IOCLAny>& hold, IOCLAny*& value,
                      double& number) override;
  bool EvaluateCompared(IOCLAny* element, TRef<IOCLAny>& hold, IOCLAny*& value,
                        double& number) override {
    return EvaluateNumber(element, hold, value, number);
  }
  // The text read, a short one the tuple keeps copied into `storage`.
  bool EvaluateText(IOCLAny* element, TRef<IOCLAny>& hold, IOCLAny*& value, std::string_view& text,
                    std::string& storage) override;
  bool ReadsAs(const TFastExpr& other) const override;
  std::string print() const override;
  TRef<IRTTIClass> ClassOverride;
  TRef<IRTTIProperty> Prop;
  const TInterfaceID* PropIntf = nullptr;
  // ClassOverride, else Prop's type: the class a value read must be of.
  TRef<IRTTIClass> expected_class;
  // Whether that class has an interface a value read is checked against.
  bool checks_class = false;
  bool casts = false;

 private:
  // The value `raw` read that the class check did not take: the cast's answer for a cast, else null.
  IOCLAny* Unchecked(const TRef<IInterface>& raw, TRef<IOCLAny>& hold);
  // A read that takes a value the tuple keeps without its object as it is: a plain Real's
  // number, or with `text` a plain String's text (copied there).
  struct TKeptRead {
    std::string* text = nullptr;
    double number = 0;
    bool found = false;
  };
  // The value read; with `kept`, a value the tuple keeps comes back there instead (the answer
  // null and `kept->found` true).
  IOCLAny* Read(IOCLAny* element, TRef<IOCLAny>& hold, TKeptRead* kept);
  // Whether the target is the element itself (the property of the iteration variable).
  bool reads_element = false;
  // The property's index field (PropertyIndexField), when it has one.
  const std::int32_t* index_field = nullptr;
  // Where the tuples met keep the property.
  TFastPartPlace FPlace;
  // The class of values (one whose instances all have the same GELLO class) that passed the
  // check of the expected class, so later values of it pass without one.
  TFastPassedClass FPassedClass;
  // How objects of a generated class lend the property.
  TFastFieldLender FLender;
};

// A native method of the target's value without argument, called by its slot.
class TFast_NativeMethod_0 : public TFastExprObj {
 public:
  // `objectClass` is the target's static class, whose slot table `vmt_index` counts in.
  TFast_NativeMethod_0(std::unique_ptr<TFastExpr> _obj, TRef<IRTTIMethod> _method,
                       TRef<IRTTIClass> objectClass = nullptr);
  TRef<IOCLAny> Execute(const TRef<IOCLAny>& element) override { return ExecuteByEvaluate(element); }
  IOCLAny* Evaluate(IOCLAny* element, TRef<IOCLAny>& hold) override;
  // A String's size as its plain count.
  bool EvaluateCompared(IOCLAny* element, TRef<IOCLAny>& hold, IOCLAny*& value, double& number) override;
  bool EvaluateInteger(IOCLAny* element, TRef<IOCLAny>& hold, IOCLAny*& value,
                       double& number) override;
  std::string print() const override;
  TRef<IRTTIMethod> method;
  std::int32_t vmt_index = 0;
  TRef<IRTTIClass> object_class;
  // The method's result class, read once.
  TRef<IRTTIClass> result_class;

 protected:
  // The operators a call with one argument computes on plain numbers: comparisons of Reals and
  // Integers, arithmetic, max and min of Reals (Integer arithmetic keeps the Integer's range
  // check: integer_op).
  enum class TNumberOp { None, Less, LessEqual, Greater, GreaterEqual, Add, Subtract, Multiply, Divide, Max, Min };
  // What one evaluation of a call with an argument gave: a value, a plain number (a Real's), a
  // plain Integer's number, a truth, or a joined text (only when the caller gave a place for it).
  enum class TOutcome { Value, Number, Integer, Truth, Text };
  struct TOperand {
    IOCLAny* value = nullptr;
    TRef<IOCLAny> hold;
    double number = 0;
    bool isNumber = false;
    // The number is an Integer's (read for Integer arithmetic); with a null value, nobody boxed it.
    bool isInteger = false;
  };

  // The call on the target's value `v` (non-null) with `arguments`.
  TRef<IOCLAny> CallOn(const TRef<IOCLAny>& v, std::span<const TRef<IOCLAny>> arguments = {}) const;
  // The answer the call gives when the method raises `error`.
  TRef<IOCLAny> FailureAnswer(const std::exception& error) const;
  // A String's size or a Real's round of the plain value `v`, as the method computes it: true with
  // the Integer's number; false for any other value, call or result the method refuses.
  bool DirectIntegerOf(IOCLAny* v, double& number) const;
  // toInteger of a plain String with `text`, as the call computes it: true with its number, else
  // false with the call's answer in `value`.
  bool IntegerOfText(std::string_view text, TRef<IOCLAny>& hold, IOCLAny*& value,
                     double& number) const;
  // `node`'s value for `element` as an operand of this call.
  void EvaluateOperand(TFastExpr& node, IOCLAny* element, TOperand& operand) const;
  // The call without argument on the target's value `v` (non-null; `target` holds it when made).
  IOCLAny* AnswerOn(IOCLAny* v, TRef<IOCLAny>& target, TRef<IOCLAny>& hold);
  // The call on evaluated operands: on two plain numbers an operator computes without a call
  // (a result the call would refuse, NaN, an infinity or a division by zero, goes to the call);
  // with `text`, a concat of two texts is joined there instead of made a String.
  TOutcome CallOnOperands(TOperand& target, TOperand& argument, TRef<IOCLAny>& hold, IOCLAny*& value,
                          double& number, bool& truth, std::string* text = nullptr) const;
  // A concat of two texts (its target's and its argument's, as EvaluateText gave them): the
  // two joined, into `*text` when given, else a new String.
  static TOutcome JoinTexts(std::string_view left, std::string_view right, TRef<IOCLAny>& hold,
                            IOCLAny*& value, std::string* text);
  // A concat's target that was read as a text, as the call takes it: its String (made now when
  // the text was only joined).
  static void TextAsOperand(std::string_view textRead, TOperand& target);
  // The operator `method` of `objectClass` computes on plain numbers, or None.
  static TNumberOp NumberOpOf(const TRef<IRTTIMethod>& method, const TRef<IRTTIClass>& objectClass);
  // The arithmetic operator a method's name stands for (+, -, *, /, max, min), or None.
  static TNumberOp ArithmeticOpOf(const std::string& name);

  TNumberOp number_op = TNumberOp::None;
  // Integer +, - and * on two plain Integers, computed as the Integer's methods compute them.
  TNumberOp integer_op = TNumberOp::None;
  static TNumberOp IntegerOpOf(const TRef<IRTTIMethod>& method,
                               const TRef<IRTTIClass>& objectClass);

  // Calls made directly on plain values of the System classes (the methods' own texts, without
  // the call by slot; a String made is counted against the run's limit as the call instruction
  // counts it): a String's size, toUpper, toLower, concat, pos, =, substring and toInteger, a
  // Real's round; and the Boolean operators, which treat their operands as the machine's own
  // instructions for them do (an operand that is no defined Boolean is unknown beside a defined
  // one, and two such give null; not of one gives null).
  enum class TDirectOp {
    None,
    StringSize,
    StringToUpper,
    StringToLower,
    StringConcat,
    StringPos,
    StringEquals,
    StringSubstring,
    StringToInteger,
    RealRound,
    // and, or, xor or implies: logic_op says which.
    BooleanLogic,
    BooleanNot
  };
  TDirectOp direct_op = TDirectOp::None;
  TGelloLogic logic_op = TGelloLogic::And;
  // A String's size of a property read, whose text a tuple may keep without its String.
  bool size_of_property = false;
  bool ThreeValued() const { return direct_op == TDirectOp::BooleanLogic; }
};

// A native method with one argument: each evaluation answers from one Run of the call.
class TFast_NativeMethodWithArgument : public TFast_NativeMethod_0 {
 public:
  using TFast_NativeMethod_0::TFast_NativeMethod_0;
  TRef<IOCLAny> Execute(const TRef<IOCLAny>& element) override { return ExecuteByEvaluate(element); }
  IOCLAny* Evaluate(IOCLAny* element, TRef<IOCLAny>& hold) override;
  bool EvaluateNumber(IOCLAny* element, TRef<IOCLAny>& hold, IOCLAny*& value, double& number) override;
  // Integer arithmetic's result without the Integer (for a caller that only reads the number,
  // or one that asks for an Integer).
  bool EvaluateCompared(IOCLAny* element, TRef<IOCLAny>& hold, IOCLAny*& value,
                        double& number) override;
  bool EvaluateInteger(IOCLAny* element, TRef<IOCLAny>& hold, IOCLAny*& value,
                       double& number) override;
  TFastTruth EvaluateTruth(IOCLAny* element, TRef<IOCLAny>& hold, IOCLAny*& value) override;
  // A concat's texts joined without the String.
  bool EvaluateText(IOCLAny* element, TRef<IOCLAny>& hold, IOCLAny*& value, std::string_view& text,
                    std::string& storage) override;

 protected:
  // The call's value as a plain number: a Real's as computed, an Integer's as its number when
  // `unboxedInteger`, else boxed.
  bool NumberOf(IOCLAny* element, TRef<IOCLAny>& hold, IOCLAny*& value, double& number,
                bool unboxedInteger);
  // The value an outcome stands for: a number boxed (in `hold`) as the operator would have made
  // it, a truth as the shared Boolean, else `value`.
  static IOCLAny* OutcomeValue(TOutcome outcome, double number, bool truth, TRef<IOCLAny>& hold,
                               IOCLAny* value);
  // The target and the argument evaluated once and the call made (or computed on numbers, or
  // with `text` a concat joined there).
  virtual TOutcome Run(IOCLAny* element, TRef<IOCLAny>& hold, IOCLAny*& value, double& number,
                       bool& truth, std::string* text) = 0;
};

// A native method with one argument computed from the same element.
class TFast_NativeMethod_1 final : public TFast_NativeMethodWithArgument {
 public:
  TFast_NativeMethod_1(std::unique_ptr<TFastExpr> _obj, TRef<IRTTIMethod> _method,
                       std::unique_ptr<TFastExpr> _op1, TRef<IRTTIClass> objectClass = nullptr);
  ~TFast_NativeMethod_1() override;
  void Bind(TFastContext& context) override;
  std::string print() const override;
  std::unique_ptr<TFastExpr> op1;

 private:
  TOutcome Run(IOCLAny* element, TRef<IOCLAny>& hold, IOCLAny*& value, double& number,
               bool& truth, std::string* text) override;
  // Whether the argument reads what the target reads (o.value * o.value): read once.
  bool same_operands = false;
};

// A native method with one constant argument.
class TFast_NativeMethod_1_lit final : public TFast_NativeMethodWithArgument {
 public:
  TFast_NativeMethod_1_lit(std::unique_ptr<TFastExpr> _obj, TRef<IRTTIMethod> _method,
                           TRef<IOCLAny> _lit, TRef<IRTTIClass> objectClass = nullptr);
  std::string print() const override;
  TRef<IOCLAny> lit;

 private:
  TOutcome Run(IOCLAny* element, TRef<IOCLAny>& hold, IOCLAny*& value, double& number,
               bool& truth, std::string* text) override;
  // The constant as a plain number, when it is one (and whether it is an Integer's).
  bool lit_is_number = false;
  bool lit_is_integer = false;
  double lit_number = 0;
  // Whether the operator compares plain numbers.
  bool compares = false;
};

// A native method with two arguments computed from the same element (constants are fast forms
// of their own): each evaluation makes one call, or answers a String's substring directly.
class TFast_NativeMethod_2 final : public TFast_NativeMethod_0 {
 public:
  TFast_NativeMethod_2(std::unique_ptr<TFastExpr> _obj, TRef<IRTTIMethod> _method,
                       std::unique_ptr<TFastExpr> _op1, std::unique_ptr<TFastExpr> _op2,
                       TRef<IRTTIClass> objectClass = nullptr);
  ~TFast_NativeMethod_2() override;
  void Bind(TFastContext& context) override;
  TRef<IOCLAny> Execute(const TRef<IOCLAny>& element) override { return ExecuteByEvaluate(element); }
  IOCLAny* Evaluate(IOCLAny* element, TRef<IOCLAny>& hold) override;
  // A plain String's substring as its text, without the String.
  bool EvaluateText(IOCLAny* element, TRef<IOCLAny>& hold, IOCLAny*& value, std::string_view& text,
                    std::string& storage) override;
  std::string print() const override;
  std::unique_ptr<TFastExpr> op1, op2;

 private:
  // The operands evaluated and the call made; with `part`, a plain String's substring is given
  // there as a view of the target's text (`target` holds a target the tree made) instead.
  IOCLAny* Run(IOCLAny* element, TRef<IOCLAny>& target, TRef<IOCLAny>& hold,
               std::optional<std::string_view>* part);
};

// oclIsDefined of the target's value; false for null.
class TFast_isDefined final : public TFastExprObj {
 public:
  using TFastExprObj::TFastExprObj;
  TRef<IOCLAny> Execute(const TRef<IOCLAny>& element) override { return ExecuteByEvaluate(element); }
  IOCLAny* Evaluate(IOCLAny* element, TRef<IOCLAny>& hold) override;
  std::string print() const override;
};

// oclAsType of a constant class on a value no property read gives (the element, an accumulator, a
// variable of an enclosing block), cast as the cast instruction casts.
class TFast_Cast final : public TFastExprObj {
 public:
  TFast_Cast(std::unique_ptr<TFastExpr> _obj, TRef<IRTTIClass> _target)
      : TFastExprObj(std::move(_obj)), target(std::move(_target)) {}
  TRef<IOCLAny> Execute(const TRef<IOCLAny>& element) override { return ExecuteByEvaluate(element); }
  IOCLAny* Evaluate(IOCLAny* element, TRef<IOCLAny>& hold) override;
  std::string print() const override;
  TRef<IRTTIClass> target;
};

// oclIsKindOf a constant class.
class TFast_isClass final : public TFastExprObj {
 public:
  TFast_isClass(std::unique_ptr<TFastExpr> _obj, TRef<IRTTIClass> _basetype)
      : TFastExprObj(std::move(_obj)), basetype(std::move(_basetype)) {}
  TRef<IOCLAny> Execute(const TRef<IOCLAny>& element) override { return ExecuteByEvaluate(element); }
  IOCLAny* Evaluate(IOCLAny* element, TRef<IOCLAny>& hold) override;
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
  TRef<IOCLAny> Execute(const TRef<IOCLAny>& element) override { return ExecuteByEvaluate(element); }
  IOCLAny* Evaluate(IOCLAny* element, TRef<IOCLAny>& hold) override;
  std::string print() const override;
  std::string Fmatch;
  std::unique_ptr<TConstRegEx> Freg_ex;
};

// The target's value isEqual a constant: a plain Boolean; as the call instruction, an undefined
// target's own answer (a failed one stays failed) and a comparison the values refuse undefined.
class TFast_Equals_lit final : public TFastExprObj {
 public:
  TFast_Equals_lit(std::unique_ptr<TFastExpr> _obj, TRef<IOCLAny> _lit, TRef<IRTTIClass> objectClass);
  TRef<IOCLAny> Execute(const TRef<IOCLAny>& element) override { return ExecuteByEvaluate(element); }
  IOCLAny* Evaluate(IOCLAny* element, TRef<IOCLAny>& hold) override;
  std::string print() const override;
  TRef<IOCLAny> lit;

 private:
  // The constant's text when it is a plain String.
  bool lit_is_text = false;
  std::string lit_text;
  // The class the comparison is declared on, which names it in a refusal's message.
  TRef<IRTTIClass> object_class;
};

}  // namespace halyard
