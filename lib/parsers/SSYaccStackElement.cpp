#include "parsers/SSYaccStackElement.h"

#include <typeinfo>

namespace halyard {

namespace {

// Elements whose count dropped to 0 while another element was being freed on this thread, linked
// through their FNextWaiting: the outermost release frees them in turn, so that a deep tree (a
// long left-recursive list) is freed in a fixed depth of native frames, and without asking for
// memory, also when it has run out.
thread_local SSYaccStackElement* tWaiting = nullptr;
thread_local bool tFreeing = false;

}  // namespace

SSYaccStackElement::~SSYaccStackElement() = default;

std::int32_t SSYaccStackElement::_Release() {
  const std::int32_t left = --FUse;
  if (left != 0) return left;
  if (tFreeing) {
    FNextWaiting = tWaiting;
    tWaiting = this;
    return 0;
  }
  tFreeing = true;
  delete this;
  while (SSYaccStackElement* next = tWaiting) {
    tWaiting = next->FNextWaiting;
    delete next;
  }
  tFreeing = false;
  return 0;
}

SSYaccStackElement* SSYaccStackElement::GetSubTree(int index) const {
  if (index < 0 || index >= static_cast<int>(FSubTree.size())) return nullptr;
  return FSubTree[index].get();
}

void SSYaccStackElement::Clear() {
  FState = 0;
  FSymbol = 0;
  FHasLexeme = false;
  FSubTree.clear();
}

bool SSYaccStackElement::Recyclable() const { return IsPlainElement(); }

bool SSYaccStackElement::IsPlainElement() const { return typeid(*this) == typeid(SSYaccStackElement); }

void SSYaccStackElement::ClearSubTree() { FSubTree.clear(); }

}  // namespace halyard
