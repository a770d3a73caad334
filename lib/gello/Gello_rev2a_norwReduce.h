// The GELLO compiler: the parser class whose semantic actions (Reduce, switching on the grammar's
// production numbers) build the typed tree of class-model elements, and the diagnostics it
// records while it compiles.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "core/StringList.h"
#include "parsers/SSYacc.h"
#include "rtti/GelloCompilerSupport.h"
#include "rtti/RttiGlobals.h"

namespace halyard {

inline constexpr const char* kGelloLexClass = "Gello_rev2a_norwLexClass";
inline constexpr const char* kGelloYaccClass = "Gello_rev2a_norwYaccClass";
inline constexpr const char* kGelloLexResource = "Gello_rev2a_norw_LEX";
inline constexpr const char* kGelloYaccResource = "Gello_rev2a_norw_YACC";

// Parse-tree depth past which a compilation stops: tree walks and releases stay bounded.
inline constexpr int kMaxGelloTreeDepth = 10000;

enum TCompilerErrorKind { ekError, ekFatal, ekWarning, ekInfo, ekSuggestion };

// The word that opens a message of that kind ("Error:" ...).
const char* CompilerErrorKindWord(TCompilerErrorKind kind);

using TCompilerStatusEvent = std::function<void(const std::string& msg)>;

// A compiler stack element that knows how deep its parse subtree is.
class TGelloTreeElement : public TGelloStackElement {
 public:
  int Depth = 1;
};

class Gello_rev2a_norwYaccClass : public SSYacc {
 public:
  explicit Gello_rev2a_norwYaccClass(SSYaccTable& table);
  Gello_rev2a_norwYaccClass(SSLex* lexer, SSYaccTable& table);

  TRef<SSYaccStackElement> StackElement() override;
  TRef<SSYaccStackElement> Reduce(int production, int size) override;
  // Clears the parse state, then sets up a fresh compilation.
  void Reset() override;
  void Initialize() override;

  // Tokens by the lexer's names, nonterminals by the grammar's; "%" and the index past the list.
  std::string SymbolToString(int token) const;

  // Records a diagnostic about `node` (may be null) and counts errors and fatal errors; a fatal
  // one ends the parse after the current action.
  void CompileError(SSYaccStackElement* node, const std::string& msg, TCompilerErrorKind errorKind);
  // Formats and records one message line; counts nothing.
  void AddErrorMessage(TCompilerErrorKind errorKind, int line, int offset, const std::string& msg);
  // Gives `element` the source position of `node`'s first token (zeros without one), unless it
  // has a position already: the innermost construct decides.
  void AttachDebugInfo(IRTTIElement* element, SSYaccStackElement* node);
  // Whether `value` is a literal of a class of kind rtti_class whose text is "null".
  static bool IsNullLiteral(IRTTIValue* value);
  // "$ITERATOR$" and the next number of this compilation.
  std::string NewIteratorID();

  int ErrorCount() const { return FErrorCount; }
  // The owner's list (not owned); may be null.
  TStringList* Messages() const { return FMessages; }
  void SetMessages(TStringList* messages) { FMessages = messages; }
  const TCompilerStatusEvent& OnCompilerStatus() const { return FOnCompilerStatus; }
  void SetOnCompilerStatus(TCompilerStatusEvent event) { FOnCompilerStatus = std::move(event); }
  const std::string& ModuleURI() const { return FModuleURI; }
  void SetModuleURI(const std::string& uri) { FModuleURI = uri; }
  bool BuildParseTree() const { return FBuildParseTree; }
  void SetBuildParseTree(bool on) { FBuildParseTree = on; }
  // Syntax only: the compilation saves and registers nothing.
  bool SyntaxOnly() const { return FSyntaxOnly; }
  void SetSyntaxOnly(bool on) { FSyntaxOnly = on; }
  // Grammar only: the parse checks the text against the grammar and runs no action but the copy
  // of the first element.
  bool GrammarOnly() const { return FGrammarOnly; }
  void SetGrammarOnly(bool on) { FGrammarOnly = on; }
  const TRef<IRTTIClass>& DefaultContext() const { return FDefaultContext; }
  void SetDefaultContext(const TRef<IRTTIClass>& context) { FDefaultContext = context; }
  const TRef<IRTTIGlobals>& Globals() const { return FGlobals; }
  void SetGlobals(const TRef<IRTTIGlobals>& globals) { FGlobals = globals; }
  // The main block the last compilation built (a statements node), or null.
  const TRef<IRTTIValue>& MainValue() const { return FMainValue; }
  const TRef<IRTTIClass>& ResultClass() const { return FResultClass; }

 private:
  TGelloTreeElement* El(int index) const;
  TRef<TGelloTreeElement> NewResult(int size);
  void RunAction(int production, TGelloTreeElement& result);
  void IfThenElse(TGelloTreeElement& result);
  // The operators: fold literal operands, else resolve to the operand class's operator method.
  void UnaryOp(const std::string& op, TGelloTreeElement& R, TGelloTreeElement* OpElem, TGelloTreeElement* X);
  void BinaryOp(const std::string& op, TGelloTreeElement& R, TGelloTreeElement* A, TGelloTreeElement* OpElem,
                TGelloTreeElement* B);
  // Collection literals.
  TRef<IRTTIClass> CollectionClass(const std::string& baseText, const TRef<IRTTIClass>& elementType);
  void RangeElement(TGelloTreeElement& result);
  void AppendCollectionElement(TGelloTreeElement& result, TGelloTreeElement* element, bool first);
  void CollectionLiteral(TGelloTreeElement& result);
  bool FoldBinary(const std::string& op, TGelloTreeElement& R, TGelloTreeElement* A, TGelloTreeElement* B);

  std::int32_t FErrorCount = 0;
  TStringList* FMessages = nullptr;
  TCompilerStatusEvent FOnCompilerStatus;
  std::string FModuleURI;
  std::int32_t FIteratorID = 0;
  // Integers the ranges of this compilation have expanded to, bounded as one range is.
  std::uint64_t FRangeElements = 0;
  // The collection classes of this compilation by name: each is made once.
  std::map<std::string, TRef<IRTTIClass>> FCollectionClasses;
  bool FBuildParseTree = false;
  bool FSyntaxOnly = false;
  bool FGrammarOnly = false;
  bool FIsPackage = false;
  TRef<IRTTIClass> FDefaultContext;
  TRef<IRTTIGlobals> FGlobals;
  TRef<IRTTIValue> FMainValue;
  TRef<IRTTIClass> FResultClass;
};

// `type` is `target` or a descendant, or the null literal's class. IsClass also lets a built-in
// class without members accept its ancestor's values (Real where Integer is asked), which the
// operators and collection literals must not.
bool ConformsTo(const TRef<IRTTIClass>& type, const TRef<IRTTIClass>& target);

// Registers the grammar tables and the two classes by name; idempotent.
void RegisterGello();

}  // namespace halyard
