// A small class model for the model explorer and its views: globals "Models" with the package
// "Shapes": A (size: Integer), B and C deriving from A, D deriving from B (in the order A, B, C,
// D), and Node and Link referring to each other (Node.link: Link, Node.links: Sequence(Link),
// Link.node: Node), Node with the operation grow(by: Integer): Integer.
#pragma once

#include <string>

#include "rtti/model/RTTIClass.h"
#include "rtti/model/RTTIMethod.h"
#include "rtti/model/RTTIProperty.h"
#include "rtti/model/RttiGlobals.h"

namespace halyard {
namespace modelview {

struct TModelViewModel {
  TRef<TRTTIGlobals> globals;
  TRef<IRTTIPackage> shapes;
  TRef<IRTTIClass> a, b, c, d, node, link, links;
};

inline TRef<IRTTIProperty> NewModelViewProperty(const std::string& name, const TRef<IRTTIClass>& type) {
  return MakeRef<TRTTIProperty>(name, type);
}

inline TModelViewModel MakeModelViewModel() {
  TModelViewModel model;
  model.globals = TRTTIGlobals::Create("Models");
  model.shapes = MakeRef<TRTTIPackage>("Shapes");
  model.globals->AddMember(model.shapes);
  TRef<IRTTIClass> integer = model.globals->Get_Integer();
  model.a = MakeRef<TRTTIClass>("A");
  model.a->AddMember(NewModelViewProperty("size", integer));
  model.b = MakeRef<TRTTIClass>("B", model.a);
  model.b->AddMember(NewModelViewProperty("width", integer));
  model.c = MakeRef<TRTTIClass>("C", model.a);
  model.c->AddMember(NewModelViewProperty("colour", model.globals->Get_String()));
  model.d = MakeRef<TRTTIClass>("D", model.b);
  model.d->AddMember(NewModelViewProperty("depth", integer));
  for (const TRef<IRTTIClass>& aClass : {model.a, model.b, model.c, model.d}) model.shapes->AddMember(aClass);

  model.node = MakeRef<TRTTIClass>("Node");
  model.link = MakeRef<TRTTIClass>("Link");
  model.shapes->AddMember(model.node);
  model.shapes->AddMember(model.link);
  model.links = model.globals->BuildCollection("Sequence", "Link");
  model.node->AddMember(NewModelViewProperty("link", model.link));
  model.node->AddMember(NewModelViewProperty("links", model.links));
  model.link->AddMember(NewModelViewProperty("node", model.node));
  auto grow = MakeRef<TRTTIMethod>("grow");
  grow->GetParams()->Add(NewModelViewProperty("by", integer));
  grow->SetResultType(integer);
  model.node->AddMember(grow);
  for (const TRef<IRTTIClass>& aClass : {model.a, model.b, model.c, model.d, model.node, model.link}) aClass->SetResolved(true);
  return model;
}

// The member of `scope` at `index` as an interface, null when it has none.
template <class I>
TRef<I> ModelViewMember(const TRef<IRTTIScope>& scope, int index) {
  return scope && index < scope->GetMembers()->GetCount() ? Supports<I>(scope->GetMembers()->GetItems(index)) : nullptr;
}

}  // namespace modelview
}  // namespace halyard
