// The element class of a collection built from an operation's argument.
#include "gello/GelloBuiltCopy.h"

#include "rtti/model/RTTIElementIntf.h"

namespace halyard {

// Decides, from a call's operation name and the classes of its receiver and result, whether the
// copy it builds needs another element class than the receiver's; calls of other operations drop
// out at the name test.
bool GelloBuildsFromArgument(const std::string& name) {
  return name == "including" || name == "append" || name == "prepend" || name == "insertAt" ||
         name == "union" || name == "symmetricDifference";
}

TRef<IRTTIClass> GelloAddedClass(const std::string& name, const TRef<IRTTIClass>& argument) {
  if (!argument || (name != "union" && name != "symmetricDifference")) return argument;
  // Adding a Set(Real) by union adds Reals; an argument that is no collection has no elements to
  // add, hence null.
  return argument->IsCollection() ? argument->GetElementType() : nullptr;
}

TRef<IRTTIClass> GelloWidenedCopyClass(const TRef<IRTTIMethodCall>& call) {
  TRef<IRTTIMethod> method = call ? call->Getmethodref() : nullptr;
  if (!method || !GelloBuildsFromArgument(method->GetName())) return nullptr;
  TRef<IRTTIValue> receiver = call->Getclassref();
  TRef<IRTTIClass> receiverClass = receiver ? receiver->GetValueType() : nullptr;
  TRef<IRTTIClass> copyClass = call->GetValueType();
  if (!receiverClass || !copyClass || !receiverClass->IsCollection() || !copyClass->IsCollection()) return nullptr;
  TRef<IRTTIClass> element = copyClass->GetElementType();
  // Sequence(Integer) including a Real, typed as Sequence(Real), gives Sequence(Real); equal
  // element classes give null.
  return element && element != receiverClass->GetElementType() ? copyClass : nullptr;
}

}  // namespace halyard
