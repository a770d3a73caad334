// The GELLO compiler: the parser class whose semantic actions (Reduce, switching on the grammar's
// production numbers) build the typed tree of class-model elements, and the diagnostics it
// records while it compiles.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/StringList.h"
#include "parsers/SSYacc.h"
#include "rtti/model/RTTIClass.h"
#include "rtti/model/RttiGlobals.h"
#include "rtti/model/RttiPackageManagers.h"
#include "rtti/values/GelloCompilerSupport.h"

namespace halyard {

inline constexpr const char* kGelloLexClass = "Gello_rev2a_norwLexClass";
inline constexpr const char* kGelloYaccClass = "Gello_rev2a_norwYaccClass";
inline constexpr const char* kGelloLexResource = "Gello_rev2a_norw_LEX";
inline constexpr const char* kGelloYaccResource = "Gello_rev2a_norw_YACC";

// Warning for a main block without a final expression (the trailing blank is part of it).
extern const char* const kFinalExpressionMissing;

// Parse-tree depth past which a compilation stops: tree walks and releases stay bounded.
inline constexpr int kMaxGelloTreeDepth = 10000;

// Kinds of names the development environment's code completion should offer after a parse.
enum THintKind { kindTypes, kindVars, kindPackages, kindCollectionOperator, kindContexts };
using THintKinds = unsigned;  // a set of THintKind, bit (1 << kind) each
constexpr THintKinds HintKinds(THintKind kind) { return 1u << kind; }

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
  ~Gello_rev2a_norwYaccClass() override;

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
  // Applies the values of an #xml pragma ("key=value" texts) to a class, member or package:
  // "xmlns:<prefix>" namespaces, "namespace", the XML options; any other key is a warning at
  // `node`.
  void ApplyXmlPragma(IRTTIElement* element, IRTTIPragma* pragma, SSYaccStackElement* node);
  // The class of a function value: no ancestor, `method` as its lambda definition, resolved.
  static TRef<IRTTIClass> NewLambdaClass(const std::string& name, const TRef<IRTTIMethod>& method);
  // The static type of a call, on a value of `receiverType`, of a method whose declared result
  // `resultType` is a collection of the template T.
  TRef<IRTTIClass> ResultCollectionType(const TRef<IRTTIClass>& receiverType, const TRef<IRTTIClass>& resultType);
  // ResultCollectionType for a call of `method` with `args`; where the method builds its answer
  // from its argument (gello/GelloBuiltCopy.h), the element class is widened as a collection
  // literal's of the same elements is, with the literal's warning at `at`.
  TRef<IRTTIClass> CallCollectionType(const TRef<IRTTIMethod>& method, const TRef<IRTTIClass>& receiverType,
                                      const TRef<IRTTIClass>& resultType, const TRef<IRTTIElementList>& args,
                                      SSYaccStackElement* at);
  // Where IsClass refused: a value of the template T, or a collection of T of the target's kind,
  // may still be assigned.
  bool AssignCompat(const TRef<IRTTIClass>& targetType, const TRef<IRTTIClass>& valueType);
  // The refusal of a value of `valueType` where `targetType` is declared, `plain` unless a tuple
  // type is part of either (whose name alone, "Tuple", tells none apart); then both are named in
  // full: "incompatible types: <value> does not conform to <target>".
  static std::string IncompatibleTypes(const TRef<IRTTIClass>& targetType, const TRef<IRTTIClass>& valueType,
                                       const std::string& plain);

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
  // Globals given from outside; the packages among their members that the package manager or
  // the base globals hold are noted as shared here.
  void SetGlobals(const TRef<IRTTIGlobals>& globals);
  // The main block the last compilation built (a statements node), or null.
  const TRef<IRTTIValue>& MainValue() const { return FMainValue; }
  const TRef<IRTTIClass>& ResultClass() const { return FResultClass; }

  // Globals the program's globals are built over: the stored ones, else the OCL registry's.
  TRef<IRTTIGlobals> BaseGlobals() const;
  void SetBaseGlobals(const TRef<IRTTIGlobals>& globals) { FBaseGlobals = globals; }
  // The manager set, else the process-wide one, which is then kept.
  TRef<IRTTIPackageManager> PackageManager();
  void SetPackageManager(const TRef<IRTTIPackageManager>& manager) { FPackageManager = manager; }
  bool BuildAll() const { return FBuildAll; }
  void SetBuildAll(bool on) { FBuildAll = on; }
  // File name of the model package imported before every compilation; a new name drops the
  // cached package.
  const std::string& DefaultModelName() const { return FDefaultModelName; }
  void SetDefaultModelName(const std::string& value);
  const TRef<IRTTIPackage>& DefaultModel() const { return FDefaultModel; }
  void SetDefaultModel(const TRef<IRTTIPackage>& model) { FDefaultModel = model; }
  // The globals' main package, where the program's own declarations go.
  const TRef<IRTTIPackage>& MainScope() const { return FMainScope; }
  // The package that receives new declarations.
  const TRef<IRTTIPackage>& PackageScope() const { return FPackageScope; }
  void SetPackageScope(const TRef<IRTTIPackage>& scope) { FPackageScope = scope; }
  const TRef<IRTTIPackage>& LastPackage() const { return FLastPackage; }
  void SetLastPackage(const TRef<IRTTIPackage>& package) { FLastPackage = package; }
  const TRef<IRTTIClass>& ContextClass() const { return FContextClass; }
  void SetContextClass(const TRef<IRTTIClass>& context) { FContextClass = context; }
  bool IsPackage() const { return FIsPackage; }
  void SetIsPackage(bool on) { FIsPackage = on; }
  bool SortedModel() const { return FSortedModel; }
  void SetSortedModel(bool on) { FSortedModel = on; }

  // The stack of scopes names resolve against; index 0 is the bottom.
  const TRef<IRTTIElementStack>& ScopeStack() const { return FScopeStack; }
  void PushScope(const TRef<IRTTIScope>& scope);
  void PopScope();
  TRef<IRTTIScope> TopScope();
  void SetTopScope(const TRef<IRTTIScope>& scope);
  // Calls `visit` with the scopes of the stack from the top down, each scope once however often
  // it is held (the element type every nested collection operation pushes is held at every
  // level), until `visit` answers true; whether one did.
  bool VisitDistinctScopes(const std::function<bool(IRTTIElement*)>& visit);
  // The places from `place` up have changed.
  void ScopesChangedFrom(int place);
  TRef<IRTTIScope> NextScope();
  // From the top scope down, the first that finds `name` with `intf`; `container` is the scope
  // that holds the element directly. Null (and a null container) when none finds it.
  TRef<IRTTIElement> SearchScopeStack(const std::string& name, const TInterfaceID& intf,
                                      TRef<IRTTIScope>& container);
  // Helpers named "<class>.<name>", for `helperClass` and its ancestors (the container is the
  // class whose name matched), or, with no class, for each class on the scope stack, top down.
  TRef<IRTTIElement> SearchHelperScopeStack(const TRef<IRTTIClass>& helperClass, const std::string& name,
                                            const TInterfaceID& intf, TRef<IRTTIScope>& container);

  // The stack of `with` properties whose members are used without qualification.
  const TRef<IRTTIElementStack>& WithStack() const { return FWithStack; }
  void push_withstack(const TRef<IRTTIProperty>& prop);
  void pop_withstack();
  TRef<IRTTIProperty> withstack_top();
  // From the top down, the first property whose type has a member `childName` with `intf`.
  TRef<IRTTIProperty> find_withstack(const std::string& childName, const TInterfaceID& intf);

  // The package of that name: known to the package manager or the base globals, else compiled
  // from its source (when `allowCompile`) or loaded from its ".mif"/".coremif" file; added to
  // the globals with its imports. Errors are reported at `node` (may be null).
  TRef<IRTTIPackage> ImportPackage(SSYaccStackElement* node, const std::string& packageName, bool allowCompile,
                                   const std::string& packageDir);
  // The class of a collection of `elementType` of the kind of `baseType`, made once per
  // compilation in the package scope and found there again by name, where the class of that name
  // holds `elementType` itself. Classes of one name may differ (every tuple literal's class is
  // named "Tuple": "Sequence(Tuple)" may be the registry's, of the part-less Tuple, or another
  // literal's): a collection of such an element class is made once for it alone.
  TRef<IRTTIClass> NewCollection(const TRef<IRTTIClass>& baseType, const TRef<IRTTIClass>& elementType);
  // Whether a value of `actualType` may stand where `formalType` is expected.
  bool IsClassCompatible(const TRef<IRTTIClass>& formalType, const TRef<IRTTIClass>& actualType);
  static bool IsConstant(IRTTIValue* value);
  // "<package scope>::<name>".
  std::string PackageQualifiedName(const std::string& name);
  void DoCompilerStatus(const std::string& msg);
  // The code-completion hint: where the cursor's name would be looked up and what it may be.
  void SetHint(const TRef<IRTTIScope>& scope, const TRef<IRTTIClass>& cls, THintKinds kinds);
  const TRef<IRTTIScope>& HintScope() const { return FHintScope; }
  const TRef<IRTTIClass>& HintClass() const { return FHintClass; }
  THintKinds HintKind() const { return FHintKind; }
  // "<symbol>::= <child> <child>..." for a nonterminal of the parse tree; empty for a token.
  std::string PrintProduction(SSYaccStackElement* node) const;
  // Published for callers; the actions find the factory through the globals.
  const TRef<IRTTIProperty>& Factory() const { return FFactory; }
  void SetFactory(const TRef<IRTTIProperty>& factory) { FFactory = factory; }
  const TRef<IRTTIClass>& FactoryClass() const { return FFactoryClass; }
  void SetFactoryClass(const TRef<IRTTIClass>& cls) { FFactoryClass = cls; }

 protected:
  // Production 1: the main block, the result class, the missing-result warning and the save.
  void FinishMainBlock(TGelloTreeElement& result);
  // After a syntax error in an import or context statement: its stacks as where it began.
  void LeaveAbandonedDeclarative();
  // Takes the shared packages (FSharedPackages) out of the globals and forgets them. Asks for no
  // memory: the destructor runs it, also while memory is short.
  void DetachSharedPackages();
  // Whether the package manager or the base globals hold `package` under its name (never the
  // System package of `globals`).
  bool IsSharedPackage(IRTTIGlobals& globals, IRTTIPackage* package);
  // Adds `package` to the globals' members, noting it as shared when it is.
  void AttachPackage(const TRef<IRTTIPackage>& package);
  // Registers the package the source declared with the package manager, noting it as shared.
  void RegisterDeclaredPackage(const TRef<IRTTIPackage>& package);
  // The declarative list before the final expression, and IMPORTS.
  void DeclarativesAndImports(int production, TGelloTreeElement& result);
  // Let variables, the statements node of a body and the top-level let (GelloActionsTop.cpp).
  // The child at `index` of a node of the parse tree; the node itself when the tree is not kept.
  static SSYaccStackElement* ChildOrSelf(SSYaccStackElement* node, int index);
  void TopLevelAction(int production, TGelloTreeElement& result);
  void TopLevelLet(TGelloTreeElement* let);
  void LetStatement(TGelloTreeElement& result);
  // Adds the let's variable to `scope`; an error at its "=" when a member of that name exists.
  void AddLetVariable(const TRef<IRTTIScope>& scope, TGelloTreeElement* let);
  // Identifiers, ".", calls, indexing, Self, the factory, function values and argument lists
  // (GelloActionsNames.cpp).
  void NameAction(int production, TGelloTreeElement& result);
  void Identifier(TGelloTreeElement& result);
  void Navigation(TGelloTreeElement& result);
  void ImplicitCollect(TGelloTreeElement& result, const TRef<IRTTIClass>& type, const std::string& name,
                       TGelloTreeElement* member);
  void MethodCall(TGelloTreeElement& result);
  void Indexing(TGelloTreeElement& result);
  TRef<IRTTIMethod> MethodWithoutArguments(TGelloTreeElement* operand);
  TRef<IRTTIValue> MemberObject(const std::string& name, const TInterfaceID& intf, const TRef<IRTTIClass>& container);
  TRef<IRTTIElement> ArgumentNode(TGelloTreeElement* expression);
  bool ArgumentsMatch(const TRef<IRTTIMethod>& method, const TRef<IRTTIElementList>& args,
                      TGelloTreeElement* arguments);
  void CheckEnumArguments(const TRef<IRTTIMethod>& method, const TRef<IRTTIElementList>& args,
                          TGelloTreeElement* arguments);
  TRef<IRTTIClass> CallResultType(const TRef<IRTTIMethod>& method, const TRef<IRTTIClass>& objectType,
                                  const TRef<IRTTIElementList>& args, TGelloTreeElement* operand,
                                  TGelloTreeElement* arguments);
  // Context statements, their aliases and DEF definitions (GelloActionsContext.cpp).
  void ContextAction(int production, TGelloTreeElement& result);
  void ContextClassName(TGelloTreeElement& result);
  void SetContext(const TRef<IRTTIClass>& context);
  void Definition(TGelloTreeElement& result);
  // A new scope "$PARAMS$" on the scope stack holding the parameters, which it does not own.
  void PushParameters(const TRef<IRTTIElementList>& params);
  // Package statements and pragmas (GelloActionsPackage.cpp).
  void PackageAction(int production, TGelloTreeElement& result);
  void OpenPackage(TGelloTreeElement& result);
  void EndPackage(TGelloTreeElement& result);
  // Applies the #xml pragma carried by `pragma` (its NodeValue) to `element`; any other
  // directive is the error `message`.
  void ApplyPragma(IRTTIElement* element, TGelloTreeElement* pragma, const char* message);
  // Class definitions, aliases, enumerations, lambda types and members (GelloActionsClass.cpp).
  void ClassAction(int production, TGelloTreeElement& result);
  // Whether the package being compiled is the globals' system package (compared by name).
  bool InSystemPackage();
  void ClassDefName(TGelloTreeElement& result);
  void ModelCollectionClassName(TGelloTreeElement& result);
  void BeginClass(TGelloTreeElement& result);
  void ClassAncestor(TGelloTreeElement& result);
  void EndClass(TGelloTreeElement& result);
  void ClassAlias(TGelloTreeElement& result);
  void EnumerationClass(TGelloTreeElement& result);
  void LambdaType(TGelloTreeElement& result);
  void MemberHead(TGelloTreeElement& result);
  void ClassMember(TGelloTreeElement& result);
  void FormalParameter(TGelloTreeElement& result, TGelloTreeElement* name, TGelloTreeElement* type,
                       TGelloTreeElement* rest, const char* message);

 private:
  TGelloTreeElement* El(int index) const;
  TRef<TGelloTreeElement> NewResult(int size);
  void RunAction(int production, TGelloTreeElement& result);
  void IfThenElse(TGelloTreeElement& result);
  // The operators: fold literal operands, else resolve to the operand class's operator method.
  void UnaryOp(const std::string& op, TGelloTreeElement& R, TGelloTreeElement* OpElem, TGelloTreeElement* X);
  void BinaryOp(const std::string& op, TGelloTreeElement& R, TGelloTreeElement* A, TGelloTreeElement* OpElem,
                TGelloTreeElement* B);
  // Collection literals and types: the base class a keyword names ("Set", "Sequence", else Bag).
  TRef<IRTTIClass> CollectionBase(const std::string& keyword);
  void RangeElement(TGelloTreeElement& result);
  void AppendCollectionElement(TGelloTreeElement& result, TGelloTreeElement* element, bool first);
  // The element class of a collection whose elements so far are of `soFar` once one of `value`
  // joins them (WidenedElementClass, short of Any); two tuple classes of the same parts in the
  // same places widen part by part (WidenedTupleClass). `depth`: the tuples these are parts of.
  TRef<IRTTIClass> WidenedElementType(const TRef<IRTTIClass>& soFar, const TRef<IRTTIClass>& value, int depth = 0);
  // A new tuple class of the parts of `soFar`, each of the class its part and `value`'s part of
  // that name widen to, where both conform to it; null where the two are not tuple classes of the
  // same parts in the same places, a part's classes have no such class short of Any, or the
  // tuples lie deeper than ConformsTo compares (kTupleConformanceDepth).
  TRef<IRTTIClass> WidenedTupleClass(const TRef<IRTTIClass>& soFar, const TRef<IRTTIClass>& value, int depth = 0);
  void CollectionLiteral(TGelloTreeElement& result);
  bool FoldBinary(const std::string& op, TGelloTreeElement& R, TGelloTreeElement* A, TGelloTreeElement* B);
  // Tuple and class literals, type expressions and qualified names; false for another production.
  bool TupleTypeOrNameAction(int production, TGelloTreeElement& result);
  TRef<IRTTIClass> NamedClass(const std::string& name, const TRef<IRTTIPackage>& package);
  TRef<IRTTIClass> TupleLiteralClass();
  void AddTupleMember(TGelloTreeElement& result, TGelloTreeElement* member, bool checkDuplicate);
  void TupleLiteralElement(TGelloTreeElement& result);
  void ClassOrVariableLiteral(TGelloTreeElement& result);
  void TupleType(TGelloTreeElement& result);
  // The collection operations ("->", their bodies and iterators, iterate, join); false for
  // another production.
  bool CollectionAction(int production, TGelloTreeElement& result);
  void CollectionArrow(TGelloTreeElement& result);
  void ResolveCollectionOperation(TGelloTreeElement& result);
  void ResolveCollectionMethod(TGelloTreeElement& result, const std::string& op);

  std::int32_t FErrorCount = 0;
  TStringList* FMessages = nullptr;
  TCompilerStatusEvent FOnCompilerStatus;
  std::string FModuleURI;
  std::int32_t FIteratorID = 0;
  // The compilation's clock: its deadline, and reductions until the next reading.
  std::chrono::steady_clock::time_point FCompileDeadline;
  std::int32_t FCompileCountdown = 0;
  // The tuple classes of the keyword literals being read, innermost last.
  std::vector<TRef<IRTTIClass>> FTupleLiteralClasses;
  // The collection classes made for an element class whose name finds another class's
  // collection, by the collection's name and the element class.
  std::map<std::pair<std::string, const IRTTIClass*>, TRef<IRTTIClass>> FCollectionsOfOwnElements;
  bool FBuildParseTree = false;
  bool FSyntaxOnly = false;
  bool FGrammarOnly = false;
  bool FIsPackage = false;
  TRef<IRTTIClass> FDefaultContext;
  TRef<IRTTIGlobals> FGlobals;
  // The members of FGlobals that belong to the package manager or the base globals, and outlive
  // this compilation: noted when each becomes a member, or becomes shared, so that taking them
  // out again needs no look-up. Every change to them makes its room first.
  std::vector<TRef<IRTTIPackage>> FSharedPackages;
  TRef<IRTTIGlobals> FBaseGlobals;
  TRef<IRTTIPackageManager> FPackageManager;
  bool FBuildAll = false;
  bool FSortedModel = true;
  std::string FDefaultModelName;
  TRef<IRTTIPackage> FDefaultModel;
  TRef<IRTTIPackage> FMainScope;
  TRef<IRTTIPackage> FPackageScope;
  TRef<IRTTIPackage> FLastPackage;
  TRef<IRTTIClass> FContextClass;
  TRef<IRTTIElementStack> FScopeStack;
  // The same stack as its list, whose items a search reads without counted references.
  TRTTIElementStack* FScopeItems = nullptr;
  // For each place of the scope stack, the distinct scopes at and below it, nearest first: the
  // order a search asks them in. Kept for the first places that have not changed since; the rest
  // is made again when a search needs it (VisitDistinctScopes); empty where there are too many.
  std::vector<std::vector<IRTTIElement*>> FScopeDistinct;
  TRef<IRTTIElementStack> FWithStack;
  TRTTIElementStack* FWithItems = nullptr;
  // The depths of the scope and with stacks where the import or context statement being read
  // began: what a syntax error in it returns them to.
  int FDeclarativeScopes = 0;
  int FDeclarativeIterators = 0;
  TRef<IRTTIScope> FHintScope;
  TRef<IRTTIClass> FHintClass;
  THintKinds FHintKind = 0;
  TRef<IRTTIProperty> FFactory;
  TRef<IRTTIClass> FFactoryClass;
  TRef<IRTTIValue> FMainValue;
  TRef<IRTTIClass> FResultClass;
};

// Registers the grammar tables and the two classes by name; idempotent.
void RegisterGello();

}  // namespace halyard
