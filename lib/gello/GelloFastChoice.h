// The choice of fast forms: which iteration bodies get a fast expression, and which one.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "gello/GelloFast.h"

namespace halyard {

class IRTTICollectionMethod;
class IRTTIValue;

// Receives one message per decision (the builder's hook discards them).
using TFastChoiceTrace = std::function<void(const std::string& message)>;

// The fast form of the body of a select, collect or sortedBy, or null: null when fast forms are
// off, when the operation has not exactly one body expression, or when the body has no fast form.
std::unique_ptr<TFastExpr> build_fast_body(const TRef<IRTTICollectionMethod>& cm,
                                           bool fastOptimization,
                                           const TFastChoiceTrace& trace = nullptr);

// The same, for a body that may also read variables of enclosing blocks (`outer.find_local`
// resolves them; each read gets a slot of `outer`, which the loop loads as it starts).
std::unique_ptr<TFastExpr> build_fast_body(const TRef<IRTTICollectionMethod>& cm,
                                           bool fastOptimization, TFastOuterReads& outer,
                                           const TFastChoiceTrace& trace = nullptr);

// The fast form of an iterate's body, or null: as build_fast_body, for a Real or Integer
// accumulator (read through `slot`) and a numeric body, which may hold conditionals and calls
// that give numbers or Booleans.
std::unique_ptr<TFastExpr> build_fast_iterate_body(const TRef<IRTTICollectionMethod>& cm,
                                                   bool fastOptimization,
                                                   const TFastAccumulatorSlot* slot,
                                                   const TFastChoiceTrace& trace = nullptr);

// The fast form of `x`, read as class `expected`, in a body iterating with `iterator`; null when
// `x` or a part of it has none. A pattern that does not compile raises "Error in RegEx at %d, %s".
std::unique_ptr<TFastExpr> build_fastexpr(const TRef<IRTTIValue>& x,
                                          const TRef<IRTTIClass>& expected,
                                          const TRef<IRTTIProperty>& iterator,
                                          const TFastChoiceTrace& trace = nullptr);

}  // namespace halyard
