// The collection instructions: their operands, chosen at creation, and their listings. Their
// execution is not built yet and raises "not supported yet".
#include "gello/GelloVMInstructionsCollections.h"

#include "gello/GelloVM.h"
#include "ocl/ebOCLImpl.h"
#include "rtti/RTTIInstanceBase.h"

namespace halyard {

namespace {

[[noreturn]] void RaiseCollectionNotSupported(const char* instruction) {
  throw EGelloVMException(std::string(instruction) + " is not supported yet");
}

const TInterfaceID* ElementInterfaceOf(const TRef<IRTTIClass>& collectionClass) {
  return collectionClass ? GetOCLClassInterfaceGUID(collectionClass->GetElementType()) : nullptr;
}

const TRTTIInstanceFactory* ImplementationOf(const TRef<IRTTIClass>& aClass) {
  return aClass ? aClass->GetInstanceImpl() : nullptr;
}

std::string WithFastExpr(std::string text, const std::unique_ptr<TFastExpr>& fast) {
  if (fast) text += " optimised -> " + fast->print();
  return text;
}

std::string PrintIteratorExpr(const TRef<IRTTIValue>& expr) {
  return expr ? expr->Print(style_gello, false, 0) : std::string();
}

}  // namespace

void AppendLazyPath(TLazyLoadPath& path, const std::string& step) { path.push_back(step); }

std::string T_ITERATE::emit() const { return "ITERATE " + std::to_string(thunk_address); }
void T_ITERATE::execute(TGelloVM&) { RaiseCollectionNotSupported("ITERATE"); }

T_SELECT::T_SELECT(std::int32_t thunkAddress, std::int32_t iteratorOffset,
                   TRef<IRTTIClass> collectionClass, std::unique_ptr<TFastExpr> fastIteratorExpr)
    : thunk_address(thunkAddress), iterator_offset(iteratorOffset),
      collection_class(std::move(collectionClass)), fast_iterator_expr(std::move(fastIteratorExpr)) {
  element_intf = ElementInterfaceOf(collection_class);
  OCLClass = ImplementationOf(collection_class);
}
std::string T_SELECT::emit() const {
  return WithFastExpr("SELECT " + std::to_string(thunk_address), fast_iterator_expr);
}
void T_SELECT::execute(TGelloVM&) { RaiseCollectionNotSupported("SELECT"); }

T_REJECT::T_REJECT(std::int32_t thunkAddress, std::int32_t iteratorOffset,
                   TRef<IRTTIClass> collectionClass)
    : thunk_address(thunkAddress), iterator_offset(iteratorOffset),
      collection_class(std::move(collectionClass)) {
  element_intf = ElementInterfaceOf(collection_class);
  OCLClass = ImplementationOf(collection_class);
}
std::string T_REJECT::emit() const { return "REJECT " + std::to_string(thunk_address); }
void T_REJECT::execute(TGelloVM&) { RaiseCollectionNotSupported("REJECT"); }

T_EXISTS::T_EXISTS(std::int32_t thunkAddress, std::int32_t iteratorOffset,
                   const TRef<IRTTIClass>& elementClass)
    : thunk_address(thunkAddress), iterator_offset(iteratorOffset),
      element_intf(GetOCLClassInterfaceGUID(elementClass)) {}
std::string T_EXISTS::emit() const { return "EXISTS " + std::to_string(thunk_address); }
void T_EXISTS::execute(TGelloVM&) { RaiseCollectionNotSupported("EXISTS"); }

T_FORALL::T_FORALL(std::int32_t thunkAddress, std::int32_t iteratorOffset,
                   const TRef<IRTTIClass>& elementClass)
    : thunk_address(thunkAddress), iterator_offset(iteratorOffset),
      element_intf(GetOCLClassInterfaceGUID(elementClass)) {}
std::string T_FORALL::emit() const { return "FORALL " + std::to_string(thunk_address); }
void T_FORALL::execute(TGelloVM&) { RaiseCollectionNotSupported("FORALL"); }

T_COLLECT::T_COLLECT(std::int32_t thunkAddress, std::int32_t iteratorOffset,
                     TRef<IRTTIClass> collectionClass, TRef<IRTTIClass> resultClass,
                     std::unique_ptr<TFastExpr> fastIteratorExpr)
    : thunk_address(thunkAddress), iterator_offset(iteratorOffset),
      collection_class(std::move(collectionClass)), fast_iterator_expr(std::move(fastIteratorExpr)),
      result_class(std::move(resultClass)) {
  // The element type's own interface, without the fallback for classes that have none.
  TRef<IRTTIClass> elementType = collection_class ? collection_class->GetElementType() : nullptr;
  element_intf = elementType ? elementType->GetInstanceIntf() : nullptr;
  OCLClass = ImplementationOf(result_class);
}
std::string T_COLLECT::emit() const {
  return WithFastExpr("COLLECT " + std::to_string(thunk_address), fast_iterator_expr);
}
void T_COLLECT::execute(TGelloVM&) { RaiseCollectionNotSupported("COLLECT"); }

T_SORTEDBY::T_SORTEDBY(std::int32_t thunkAddress, std::int32_t iteratorOffset,
                       TRef<IRTTIClass> collectionClass, std::unique_ptr<TFastExpr> fastIteratorExpr)
    : thunk_address(thunkAddress), iterator_offset(iteratorOffset),
      collection_class(std::move(collectionClass)), fast_iterator_expr(std::move(fastIteratorExpr)) {
  element_intf = ElementInterfaceOf(collection_class);
  OCLClass = ImplementationOf(collection_class);
}
std::string T_SORTEDBY::emit() const {
  return WithFastExpr("SORTEDBY " + std::to_string(thunk_address), fast_iterator_expr);
}
void T_SORTEDBY::execute(TGelloVM&) { RaiseCollectionNotSupported("SORTEDBY"); }

T_SELECT_OPTIMIZE::T_SELECT_OPTIMIZE(std::int32_t thunkAddress, std::int32_t iteratorOffset,
                                     TRef<IRTTIClass> collectionClass, TRef<IRTTIValue> iteratorExpr,
                                     std::unique_ptr<TFastExpr> fastIteratorExpr)
    : T_SELECT(thunkAddress, iteratorOffset, std::move(collectionClass), std::move(fastIteratorExpr)),
      iterator_expr(std::move(iteratorExpr)) {}
std::string T_SELECT_OPTIMIZE::emit() const {
  return WithFastExpr("SELECT_OPTIMIZE " + std::to_string(thunk_address) + " " +
                          PrintIteratorExpr(iterator_expr),
                      fast_iterator_expr);
}
void T_SELECT_OPTIMIZE::execute(TGelloVM&) { RaiseCollectionNotSupported("SELECT_OPTIMIZE"); }

T_COLLECT_OPTIMIZE::T_COLLECT_OPTIMIZE(std::int32_t thunkAddress, std::int32_t iteratorOffset,
                                       TRef<IRTTIClass> collectionClass, TRef<IRTTIClass> resultClass,
                                       TRef<IRTTIValue> iteratorExpr,
                                       std::unique_ptr<TFastExpr> fastIteratorExpr)
    : T_COLLECT(thunkAddress, iteratorOffset, std::move(collectionClass), std::move(resultClass),
                std::move(fastIteratorExpr)),
      iterator_expr(std::move(iteratorExpr)) {}
std::string T_COLLECT_OPTIMIZE::emit() const {
  return WithFastExpr("COLLECT_OPTIMIZE " + std::to_string(thunk_address) + " " +
                          PrintIteratorExpr(iterator_expr),
                      fast_iterator_expr);
}
void T_COLLECT_OPTIMIZE::execute(TGelloVM&) { RaiseCollectionNotSupported("COLLECT_OPTIMIZE"); }

std::string T_FLATTEN::emit() const { return "FLATTEN"; }
void T_FLATTEN::execute(TGelloVM&) { RaiseCollectionNotSupported("FLATTEN"); }

T_COLLECTION_CONVERSION::T_COLLECTION_CONVERSION(TRef<IRTTIClass> collectionClass)
    : collection_class(std::move(collectionClass)), OCLClass(ImplementationOf(collection_class)) {}

std::string T_AS_SET::emit() const { return "AS_SET "; }
void T_AS_SET::execute(TGelloVM&) { RaiseCollectionNotSupported("AS_SET"); }

std::string T_AS_SEQUENCE::emit() const { return "AS_SEQUENCE"; }
void T_AS_SEQUENCE::execute(TGelloVM&) { RaiseCollectionNotSupported("AS_SEQUENCE"); }

std::string T_AS_BAG::emit() const { return "AS_BAG"; }
void T_AS_BAG::execute(TGelloVM&) { RaiseCollectionNotSupported("AS_BAG"); }

std::string T_ADD_ELEMENT::emit() const { return "ADD_ELEMENT"; }
void T_ADD_ELEMENT::execute(TGelloVM&) { RaiseCollectionNotSupported("ADD_ELEMENT"); }

}  // namespace halyard
