// The collection instructions of the GELLO machine: the iterating operations with their thunk
// or fast bodies, the optimised select and collect, flatten, the conversions, ADD_ELEMENT and
// ADD_RANGE.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gello/GelloFast.h"
#include "gello/GelloVMInstructionsBase.h"

namespace halyard {

class IOCLCollection;
class IRTTIValue;
class T_COLLECT;

// Nesting of collections past which flatten gives an undefined value instead of descending.
inline constexpr int kGelloMaxFlattenDepth = 64;
inline constexpr const char* kGelloFlattenTooDeep = "flatten nested too deep";
inline constexpr const char* kGelloUnsupportedSelectParameter =
    "unsupported optimised select = parameter %s";

// One element of a sortedBy: the element, the body's value for it and its position in
// iteration order.
struct TKeyPair {
  TRef<IOCLAny> value;
  TRef<IOCLAny> key;
  std::int32_t order = 0;
};

// The navigation path of an optimised select or collect.
using TLazyLoadPath = std::vector<std::string>;
void AppendLazyPath(TLazyLoadPath& path, const std::string& step);
// The navigation steps of an iteration body (property names from the iteration variable on,
// "#type:<class>" for a cast to a class literal). With `match`, a comparison "=" with a string
// literal adds its left side's path and sets `match` to the literal's text.
void BuildLazyPath(const TRef<IRTTIValue>& expr, TLazyLoadPath& path, std::string* match);

class T_ITERATE final : public TGelloInstruction {
 public:
  T_ITERATE(std::int32_t thunkAddress, std::int32_t iteratorOffset, std::int32_t accumOffset,
            const TInterfaceID* elementIntf, std::unique_ptr<TFastExpr> fastIteratorExpr = nullptr,
            std::unique_ptr<TFastAccumulatorSlot> fastAccumulator = nullptr)
      : thunk_address(thunkAddress), iterator_offset(iteratorOffset), accum_offset(accumOffset),
        element_intf(elementIntf), fast_iterator_expr(std::move(fastIteratorExpr)),
        fast_accumulator(std::move(fastAccumulator)) {}
  std::string emit() const override;
  void execute(TGelloVM& vm) override;
  std::int32_t thunk_address;
  std::int32_t iterator_offset;
  std::int32_t accum_offset;
  const TInterfaceID* element_intf;
  // The body's fast form and the accumulator it reads (both or neither).
  std::unique_ptr<TFastExpr> fast_iterator_expr;
  std::unique_ptr<TFastAccumulatorSlot> fast_accumulator;

 private:
  void IterateFast(TGelloVM& vm, const TRef<IOCLCollection>& collection);
};

// select; element_intf from the element type of collection_class, OCLClass its implementation.
class T_SELECT : public TGelloInstruction {
 public:
  T_SELECT(std::int32_t thunkAddress, std::int32_t iteratorOffset, TRef<IRTTIClass> collectionClass,
           std::unique_ptr<TFastExpr> fastIteratorExpr = nullptr);
  std::string emit() const override;
  void execute(TGelloVM& vm) override;
  std::int32_t thunk_address;
  std::int32_t iterator_offset;
  TRef<IRTTIClass> collection_class;
  const TInterfaceID* element_intf = nullptr;
  const TRTTIInstanceFactory* OCLClass = nullptr;
  std::unique_ptr<TFastExpr> fast_iterator_expr;
  // The variables of enclosing blocks the fast body reads, when it reads any.
  std::unique_ptr<TFastOuterReads> fast_outer;
  // What the instruction right after this one asks of the result (set by the builder for a fast
  // body whose result would be a plain Sequence or Bag): the kept elements are then counted, not
  // kept, and this instruction answers for both.
  enum class TAskedOfResult : std::uint8_t { Nothing, Size, IsEmpty, NotEmpty };
  TAskedOfResult asked_of_result = TAskedOfResult::Nothing;
  // The collect that takes this select's plain result (set by the builder, at `collect_pc`, for a
  // collect whose fast body only reads properties): the kept elements go to it directly.
  const T_COLLECT* collected_by = nullptr;
  std::int32_t collect_pc = 0;

 protected:
  // The selected elements of `collection`, as a value of collection_class.
  TRef<IOCLAny> SelectElements(TGelloVM& vm, const TRef<IOCLCollection>& collection);
  // Leaves the selected elements of `collection` on the stack, or what the next instruction
  // asks of them, answered for it.
  void SelectOrAnswer(TGelloVM& vm, const TRef<IOCLCollection>& collection);
};

// reject; the body's fast form when it has one.
class T_REJECT final : public TGelloInstruction {
 public:
  T_REJECT(std::int32_t thunkAddress, std::int32_t iteratorOffset, TRef<IRTTIClass> collectionClass,
           std::unique_ptr<TFastExpr> fastIteratorExpr = nullptr);
  std::string emit() const override;
  void execute(TGelloVM& vm) override;
  std::int32_t thunk_address;
  std::int32_t iterator_offset;
  TRef<IRTTIClass> collection_class;
  const TInterfaceID* element_intf = nullptr;
  const TRTTIInstanceFactory* OCLClass = nullptr;
  std::unique_ptr<TFastExpr> fast_iterator_expr;
  // The variables of enclosing blocks the fast body reads, when it reads any.
  std::unique_ptr<TFastOuterReads> fast_outer;
};

// exists; element_intf from `elementClass`; the body's fast form when it has one.
class T_EXISTS final : public TGelloInstruction {
 public:
  T_EXISTS(std::int32_t thunkAddress, std::int32_t iteratorOffset, const TRef<IRTTIClass>& elementClass,
           std::unique_ptr<TFastExpr> fastIteratorExpr = nullptr);
  std::string emit() const override;
  void execute(TGelloVM& vm) override;
  std::int32_t thunk_address;
  std::int32_t iterator_offset;
  const TInterfaceID* element_intf = nullptr;
  std::unique_ptr<TFastExpr> fast_iterator_expr;
  // The variables of enclosing blocks the fast body reads, when it reads any.
  std::unique_ptr<TFastOuterReads> fast_outer;
};

class T_FORALL final : public TGelloInstruction {
 public:
  T_FORALL(std::int32_t thunkAddress, std::int32_t iteratorOffset, const TRef<IRTTIClass>& elementClass,
           std::unique_ptr<TFastExpr> fastIteratorExpr = nullptr);
  std::string emit() const override;
  void execute(TGelloVM& vm) override;
  std::int32_t thunk_address;
  std::int32_t iterator_offset;
  const TInterfaceID* element_intf = nullptr;
  std::unique_ptr<TFastExpr> fast_iterator_expr;
  // The variables of enclosing blocks the fast body reads, when it reads any.
  std::unique_ptr<TFastOuterReads> fast_outer;
};

// collect; the result is a collection of result_class (OCLClass its implementation).
class T_COLLECT : public TGelloInstruction {
 public:
  T_COLLECT(std::int32_t thunkAddress, std::int32_t iteratorOffset, TRef<IRTTIClass> collectionClass,
            TRef<IRTTIClass> resultClass, std::unique_ptr<TFastExpr> fastIteratorExpr = nullptr);
  std::string emit() const override;
  void execute(TGelloVM& vm) override;
  std::int32_t thunk_address;
  std::int32_t iterator_offset;
  TRef<IRTTIClass> collection_class;
  const TInterfaceID* element_intf = nullptr;
  const TRTTIInstanceFactory* OCLClass = nullptr;
  std::unique_ptr<TFastExpr> fast_iterator_expr;
  // The variables of enclosing blocks the fast body reads, when it reads any.
  std::unique_ptr<TFastOuterReads> fast_outer;
  TRef<IRTTIClass> result_class;
  // What the call right after this collect asks of the result (set by the builder for a fast
  // body whose result would be a plain Sequence or Bag of Reals): the values are then folded
  // into the answer, not kept, and this instruction answers for both.
  enum class TFoldedInto : std::uint8_t { Nothing, Sum, Average };
  TFoldedInto folded_into = TFoldedInto::Nothing;
  // The class of the folded call's result: the class of its undefined answer.
  TRef<IRTTIClass> folded_result_class;

 protected:
  // The body's values for the elements of `collection`, as a value of result_class.
  TRef<IOCLAny> CollectElements(TGelloVM& vm, const TRef<IOCLCollection>& collection);
  // Leaves the body's values for the elements of `collection` on the stack, or what the next
  // instruction asks of them, answered for it.
  void CollectOrAnswer(TGelloVM& vm, const TRef<IOCLCollection>& collection);
};

class T_SORTEDBY final : public TGelloInstruction {
 public:
  T_SORTEDBY(std::int32_t thunkAddress, std::int32_t iteratorOffset, TRef<IRTTIClass> collectionClass,
             std::unique_ptr<TFastExpr> fastIteratorExpr = nullptr);
  std::string emit() const override;
  void execute(TGelloVM& vm) override;
  std::int32_t thunk_address;
  std::int32_t iterator_offset;
  TRef<IRTTIClass> collection_class;
  const TInterfaceID* element_intf = nullptr;
  const TRTTIInstanceFactory* OCLClass = nullptr;
  std::unique_ptr<TFastExpr> fast_iterator_expr;
  // The variables of enclosing blocks the fast body reads, when it reads any.
  std::unique_ptr<TFastOuterReads> fast_outer;
};

class T_SELECT_OPTIMIZE final : public T_SELECT {
 public:
  T_SELECT_OPTIMIZE(std::int32_t thunkAddress, std::int32_t iteratorOffset,
                    TRef<IRTTIClass> collectionClass, TRef<IRTTIValue> iteratorExpr,
                    std::unique_ptr<TFastExpr> fastIteratorExpr = nullptr);
  std::string emit() const override;
  void execute(TGelloVM& vm) override;
  TRef<IRTTIValue> iterator_expr;
  TLazyLoadPath lazy_path;
  std::string match;
};

class T_COLLECT_OPTIMIZE final : public T_COLLECT {
 public:
  T_COLLECT_OPTIMIZE(std::int32_t thunkAddress, std::int32_t iteratorOffset,
                     TRef<IRTTIClass> collectionClass, TRef<IRTTIClass> resultClass,
                     TRef<IRTTIValue> iteratorExpr,
                     std::unique_ptr<TFastExpr> fastIteratorExpr = nullptr);
  std::string emit() const override;
  void execute(TGelloVM& vm) override;
  TRef<IRTTIValue> iterator_expr;
  TLazyLoadPath lazy_path;
};

class T_FLATTEN final : public TGelloInstruction {
 public:
  explicit T_FLATTEN(TRef<IRTTIClass> resultClass) : ResultClass(std::move(resultClass)) {}
  std::string emit() const override;
  void execute(TGelloVM& vm) override;
  TRef<IRTTIClass> ResultClass;
};

// asSet, asSequence, asBag: OCLClass is the implementation of collection_class.
class T_COLLECTION_CONVERSION : public TGelloInstruction {
 public:
  explicit T_COLLECTION_CONVERSION(TRef<IRTTIClass> collectionClass);
  TRef<IRTTIClass> collection_class;
  const TRTTIInstanceFactory* OCLClass = nullptr;
};

class T_AS_SET final : public T_COLLECTION_CONVERSION {
 public:
  using T_COLLECTION_CONVERSION::T_COLLECTION_CONVERSION;
  std::string emit() const override;
  void execute(TGelloVM& vm) override;
};

class T_AS_SEQUENCE final : public T_COLLECTION_CONVERSION {
 public:
  using T_COLLECTION_CONVERSION::T_COLLECTION_CONVERSION;
  std::string emit() const override;
  void execute(TGelloVM& vm) override;
};

class T_AS_BAG final : public T_COLLECTION_CONVERSION {
 public:
  using T_COLLECTION_CONVERSION::T_COLLECTION_CONVERSION;
  std::string emit() const override;
  void execute(TGelloVM& vm) override;
};

// … c v → … c: adds v to the collection c (collection literals with computed elements).
class T_ADD_ELEMENT final : public TGelloInstruction {
 public:
  std::string emit() const override;
  void execute(TGelloVM& vm) override;
};

// … c low high → … c: adds the integers low .. high in order to the collection c, none when
// high < low (a range of a collection literal with computed bounds). A bound that is undefined
// or null makes c undefined with the bound's message; more than GelloRangeLimit() integers make
// it undefined with "range too large". An undefined c stays as it is.
class T_ADD_RANGE final : public TGelloInstruction {
 public:
  std::string emit() const override;
  void execute(TGelloVM& vm) override;
};

}  // namespace halyard
