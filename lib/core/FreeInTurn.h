// Freeing a tree of owned nodes one node at a time, asking for no memory.
//
// A node's destructor that frees its subtree through a work list it grows (a vector of the
// children still to free) asks the allocator for room while it frees, and ends the program when
// memory has run out. FreeSubtreesInTurn takes the owned children out of each node into a list
// that runs through a link field of the nodes themselves, and deletes each node once its own
// children wait in the list: a subtree of any depth and width is freed in a fixed depth of native
// frames, with nothing asked of the allocator. The nodes' destructors then find no children left.
#pragma once

namespace halyard {

// Frees every node `root` owns, and theirs, leaving `root` owning none. `takeChildren(node,
// put)` takes each owned child out of `node`, calling `put(child)` with the released pointer
// (nulls skipped), and leaves `node` owning none; it must not allocate. `link` is a pointer field
// of the nodes that nothing reads while a node waits to be freed.
template <class Node, class TakeChildren>
void FreeSubtreesInTurn(Node& root, Node* Node::*link, TakeChildren takeChildren) noexcept {
  Node* waiting = nullptr;
  auto put = [&](Node* child) {
    if (!child) return;
    child->*link = waiting;
    waiting = child;
  };
  takeChildren(root, put);
  while (Node* node = waiting) {
    waiting = node->*link;
    node->*link = nullptr;
    takeChildren(*node, put);
    delete node;
  }
}

}  // namespace halyard
