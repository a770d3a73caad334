#include "parsers/SSYaccStackElement.h"

#include <typeinfo>

namespace halyard {

namespace {

// Releases children without recursion, so that a deep tree (a long left-recursive list) cannot
// exhaust the call stack: the children of an element about to go are taken over first.
void ReleaseChildren(std::vector<TRef<SSYaccStackElement>>& children) {
  std::vector<TRef<SSYaccStackElement>> work = std::move(children);
  children.clear();
  while (!work.empty()) {
    TRef<SSYaccStackElement> element = std::move(work.back());
    work.pop_back();
    if (element && element->Use() == 1) element->TakeChildren(work);
  }
}

}  // namespace

SSYaccStackElement::~SSYaccStackElement() { ReleaseChildren(FSubTree); }

void SSYaccStackElement::TakeChildren(std::vector<TRef<SSYaccStackElement>>& into) {
  for (auto& child : FSubTree) into.push_back(std::move(child));
  FSubTree.clear();
}

std::int32_t SSYaccStackElement::_Release() {
  std::int32_t left = --FUse;
  if (left == 0) delete this;
  return left;
}

SSYaccStackElement* SSYaccStackElement::GetSubTree(int index) const {
  if (index < 0 || index >= static_cast<int>(FSubTree.size())) return nullptr;
  return FSubTree[index].get();
}

void SSYaccStackElement::Clear() {
  FState = 0;
  FSymbol = 0;
  FHasLexeme = false;
  if (!FSubTree.empty()) ReleaseChildren(FSubTree);
}

bool SSYaccStackElement::Recyclable() const { return IsPlainElement(); }

bool SSYaccStackElement::IsPlainElement() const { return typeid(*this) == typeid(SSYaccStackElement); }

void SSYaccStackElement::ClearSubTree() { ReleaseChildren(FSubTree); }

}  // namespace halyard
