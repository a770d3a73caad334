// One entry of the parse stack and one node of the parse tree: the grammar symbol, the parser
// state, the lexeme of a shifted token, and the children a reduction attached. Subclasses carry
// the semantic values of a grammar.
#pragma once

#include <cstdint>
#include <vector>

#include "core/ebInterface.h"
#include "parsers/SSLexLexeme.h"

namespace halyard {

// Counted by TRef without atomics: the elements of a parse belong to the thread running it.
class SSYaccStackElement : public virtual IInterface {
 public:
  SSYaccStackElement() = default;
  SSYaccStackElement(const SSYaccStackElement&) = delete;
  SSYaccStackElement& operator=(const SSYaccStackElement&) = delete;
  ~SSYaccStackElement() override;

  std::int32_t _AddRef() override { return ++FUse; }
  std::int32_t _Release() override;
  // The number of references held.
  int Use() const { return FUse; }

  // The shifted token's lexeme; null for a reduced nonterminal.
  const SSLexLexeme* Lexeme() const { return FHasLexeme ? &FLexeme : nullptr; }
  // A copy of the lexeme, owning its bytes.
  void SetLexeme(const SSLexLexeme& lexeme) {
    FLexeme.Assign(lexeme);
    FHasLexeme = true;
  }
  // The lexeme viewing the bytes it views; they must outlive this element's use of them.
  void SetLexemeView(const SSLexLexeme& lexeme) {
    FLexeme.SetView(lexeme.Token(), lexeme.Line(), lexeme.Offset(), lexeme.Text());
    FHasLexeme = true;
  }
  int State() const { return FState; }
  void SetState(int state) { FState = state; }
  // Token number below 16384, nonterminal from 16384.
  int Symbol() const { return FSymbol; }
  void SetSymbol(int symbol) { FSymbol = symbol; }

  int SubTreeSize() const { return static_cast<int>(FSubTree.size()); }
  // The child at `index`, null outside the range.
  SSYaccStackElement* GetSubTree(int index) const;
  void AddChild(TRef<SSYaccStackElement> child) { FSubTree.push_back(std::move(child)); }

  // Returns the element to its just-made condition so that the parser can use it again. A
  // subclass that overrides Recyclable to answer true clears its own fields here too.
  virtual void Clear();
  // Whether the parser may reuse this element once nothing else holds it; true for the base
  // class only, unless a subclass says so.
  virtual bool Recyclable() const;
  // Recyclable(), asked once per element.
  bool CanRecycle() {
    if (FRecycle < 0) FRecycle = Recyclable() ? (IsPlainElement() ? 2 : 1) : 0;
    return FRecycle != 0;
  }
  // ClearForReuse() for a plain element without children, which needs no call; false, leaving
  // the element as it is, for any other.
  bool ClearPlain() {
    if (FRecycle != 2 || !FSubTree.empty()) return false;
    FState = 0;
    FSymbol = 0;
    FHasLexeme = false;
    return true;
  }
  // Clear() for an element CanRecycle() accepted, without a virtual call for the base class.
  void ClearForReuse() {
    if (FRecycle == 2) {
      FState = 0;
      FSymbol = 0;
      FHasLexeme = false;
      if (!FSubTree.empty()) ClearSubTree();
    } else {
      Clear();
    }
  }

 private:
  bool IsPlainElement() const;
  void ClearSubTree();

  std::int32_t FUse = 0;
  std::int8_t FRecycle = -1;
  int FState = 0;
  int FSymbol = 0;
  bool FHasLexeme = false;
  SSLexLexeme FLexeme;
  std::vector<TRef<SSYaccStackElement>> FSubTree;
  // While the element waits its turn to be freed (see _Release), the next one waiting.
  SSYaccStackElement* FNextWaiting = nullptr;
};

}  // namespace halyard
