// The GELLO compiler's frame of every reduction, its diagnostics and the actions built so far.
#include "gello/Gello_rev2a_norwReduce.h"

#include <algorithm>
#include <iterator>
#include <string_view>
#include <typeinfo>

#include "XML/RegisterXML.h"
#include "core/Exception.h"
#include "core/LibraryRegistration.h"
#include "core/SysUtils.h"
#include "core/ebLogIntf.h"
#include "gello/GelloCompileLimits.h"
#include "gello/GelloExceptions.h"
#include "parsers/SSLex.h"
#include "parsers/SSLexLexeme.h"
#include "parsers/SSRegistry.h"
#include "parsers/SSTables.h"
#include "rtti/model/RTTIClass.h"
#include "rtti/model/RttiPackageManagers.h"
#include "rtti/model/RTTITypes.h"
#include "rtti/model/RttiSupport.h"
#include "rtti/values/RttiStatements.h"
#include "rtti/values/RttiValues.h"
#include "util/ebCommon.h"

namespace halyard {

void RegisterGelloGrammar();  // generated from grammars/gello.grammar

// The include below takes the table's name from this macro, so the define has to stand ahead of
// it.
#define HALYARD_EXCEPTION_TABLE "gello/GelloExceptions.def"
#include "util/ExceptionTableRegistration.inc"

namespace {

// Reduce puts this before the class name and message of an exception that escaped an action, which
// sets such a failure apart from an error in the compiled text.
constexpr const char* kInternalError = "Internal Compiler Error - ";
constexpr const char* kNestedTooDeeply = "expression nested too deeply";
constexpr const char* kHashLiteral = "'#' literal is not supported";
constexpr const char* kBooleanExpected = "Boolean Expression expected.";
constexpr const char* kThenElseMismatch = "THEN type should match ELSE type.";

// Production numbers with an action of their own in this compiler.
enum : int {
  // These values, the two operator tables, kPassThrough and the bare case labels in RunAction all
  // use the grammar's own production numbers. A grammar change that renumbers productions has to
  // be carried through all of them together.
  prGelloExpression = 1,
  prIfStatement = 32,
  prBareExpression = 10,
  prStringLiteral = 33,
  prIntegerLiteral = 34,
  prRealLiteral = 35,
  prTrueLiteral = 36,
  prFalseLiteral = 37,
  prUnknownLiteral = 38,
  prNullLiteral = 39,
  prHashLiteral = 42,
  prNoCollectionElements = 45,
  prNextCollectionElement = 46,
  prFirstCollectionElement = 47,
  prCollectionLiteral = 48,
  prRangeElement = 49,
  prValueElement = 50,
  prParenthesised = 120,
  prLiteralAfterDeclaratives = 147,
  prIfAfterDeclaratives = 149,
  prImportsKeyword = 25,
  prImportListError = 29,
  prContextKeyword = 172,
  prContextClassError = 178,
};

// Productions whose action is the copy of the first element alone, and the three %error
// productions. A collection operation on a literal (151, 157) is no copy: it compiles as the
// one on an operand (150, 156) does, or its body would be dropped. Join (260) reports that it
// is not supported rather than dropping its parts silently.
constexpr int kPassThrough[] = {
    2,   5,   7,   8,   12,  16,  19,  29,  40,  41,  43,  44,  51,  57,  62,  66,  68,  69,  71,
    72,  73,  83,  86,  88,  89,  90,  93,  95,  102, 105, 112, 113, 117, 119, 121, 122, 125, 127,
    134, 137, 144, 145, 158, 159, 165, 166, 173, 174, 175, 178, 181, 182, 184, 186, 192,
    193, 195, 197, 198, 200, 201, 202, 203, 204, 205, 212, 213, 216, 220, 225, 226, 232, 233, 234,
    235, 237, 238, 242, 243, 245, 248, 265};

// The binary operator productions, both forms, and the text each passes on.
struct TOperatorProduction {
  int production;
  const char* op;
};
// The second form of an operator has the number of the first plus 32: "or" is 91 and 123, "mod" is
// 111 and 143. The table is searched from front to back, so its order carries no meaning.
constexpr TOperatorProduction kBinaryOperators[] = {
    {91, "or"},   {92, "xor"},  {94, "and"},  {96, "="},    {97, "<>"},   {98, "<"},    {99, "<="},
    {100, ">"},   {101, ">="},  {103, "-"},   {104, "+"},   {106, "*"},   {107, "/"},   {108, "max"},
    {109, "min"}, {110, "div"}, {111, "mod"}, {123, "or"},  {124, "xor"}, {126, "and"}, {128, "="},
    {129, "<>"},  {130, "<"},   {131, "<="},  {132, ">"},   {133, ">="},  {135, "-"},   {136, "+"},
    {138, "*"},   {139, "/"},   {140, "max"}, {141, "min"}, {142, "div"}, {143, "mod"}};
constexpr TOperatorProduction kUnaryOperators[] = {{114, "not"}, {115, "-"}, {116, "+"}, {146, "not"}};

// Answers null for a production outside the table, which RunAction takes as the sign to try the
// next kind of action.
const char* OperatorOf(const TOperatorProduction* begin, const TOperatorProduction* end, int production) {
  for (const TOperatorProduction* at = begin; at != end; ++at)
    if (at->production == production) return at->op;
  return nullptr;
}

bool IsPassThrough(int production) {
  // A binary search finds a number only while kPassThrough stays in ascending order. One entered
  // out of place could be missed, and its production would then run on to the later dispatch in
  // RunAction.
  return std::binary_search(std::begin(kPassThrough), std::end(kPassThrough), production);
}

// The node's first lexeme: down the first children while the node carries none.
const SSLexLexeme* FirstLexeme(SSYaccStackElement* node) {
  // A null node ends the walk at once, and so does a node with neither lexeme nor children, as an
  // empty production leaves. Callers therefore have to handle a null answer.
  while (node) {
    if (const SSLexLexeme* lexeme = node->Lexeme()) return lexeme;
    if (node->SubTreeSize() == 0) return nullptr;
    node = node->GetSubTree(0);
  }
  return nullptr;
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  // The search resumes behind the inserted text, so a replacement is not scanned again and the
  // loop ends even where `to` contains `from`. `from` must not be empty.
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// The text of a string literal: one pair of quotes off, "\n" and then "\r" as line breaks.
std::string StringLiteralText(const std::string& lexeme) {
  // The inner call runs first. A lexeme holding x, backslash, n, y between its quotes becomes x, a
  // line break, y.
  return ReplaceAll(ReplaceAll(RemoveQuotes(lexeme), "\\n", "\n"), "\\r", "\r");
}

// The #xml pragma's option keys, in the order of TXML_Option.
constexpr std::string_view kXmlOptionNames[] = {"element", "attribute", "list",  "required", "collection", "Base64Binary",
                                                "anyType", "text",      "cdata", "ordered",  "nillable"};
// This checks the number of names but not their order. ApplyXmlPragma turns a name's position into
// a TXML_Option by a cast, so a new option has to be entered at the same place in both lists.
static_assert(std::size(kXmlOptionNames) == kXMLOptionCount);

TLibraryRegistration gRegistration;

}  // namespace

const char* CompilerErrorKindWord(TCompilerErrorKind kind) {
  switch (kind) {
    case ekError: return "Error:";
    case ekFatal: return "Fatal:";
    case ekWarning: return "Warning:";
    case ekInfo: return "Info:";
    case ekSuggestion: return "Suggestion:";
  }
  // Reached only by a value outside the enumeration. It is reported as an error, so the message
  // still opens with a known word.
  return "Error:";
}

Gello_rev2a_norwYaccClass::Gello_rev2a_norwYaccClass(SSYaccTable& table) : SSYacc(table) {}

Gello_rev2a_norwYaccClass::Gello_rev2a_norwYaccClass(SSLex* lexer, SSYaccTable& table) : SSYacc(lexer, table) {}

// Gives the parser elements of the compiler's own type. El and NewResult cast stack elements to
// TGelloTreeElement without a check, so another type here would break both.
TRef<SSYaccStackElement> Gello_rev2a_norwYaccClass::StackElement() { return MakeRef<TGelloTreeElement>(); }

std::string Gello_rev2a_norwYaccClass::SymbolToString(int token) const {
  // Below kFirstNonterminal lie the lexer's tokens and the two negative markers. From there up,
  // the distance to it is the index into the table's list of nonterminal names.
  if (token < grammar::kFirstNonterminal) {
    if (token == -1) return "eof";
    if (token == -2) return "%error";
    return Lex() ? Lex()->TokenToString(token) : SSYacc::SymbolToString(token);
  }
  const std::uint32_t index = static_cast<std::uint32_t>(token - grammar::kFirstNonterminal);
  // The last name of the table is the kit's own start symbol, no grammar symbol.
  if (index + 1 < Table().View().nonterminalCount) return Table().View().nonterminalNames[index];
  // An index past the named ones still gives a readable text: kFirstNonterminal + 500 becomes
  // "%500" where the table holds fewer names.
  return "%" + IntToStr(token - grammar::kFirstNonterminal);
}

void Gello_rev2a_norwYaccClass::AddErrorMessage(TCompilerErrorKind errorKind, int line, int offset,
                                                const std::string& msg) {
  std::string text = FModuleURI.empty() ? std::string() : "(" + FModuleURI + ") ";
  text += CompilerErrorKindWord(errorKind);
  text += " line " + IntToStr(line) + " offset " + IntToStr(offset) + " " + msg;
  // The list and the status callback are independent of each other. Either may be unset, and each
  // one that is set receives the same text.
  if (FMessages) FMessages->Add(text);
  if (FOnCompilerStatus) FOnCompilerStatus(text);
}

void Gello_rev2a_norwYaccClass::CompileError(SSYaccStackElement* node, const std::string& msg,
                                             TCompilerErrorKind errorKind) {
  // The position comes from the node's first token, whose text is put before the message. An empty
  // production or a null node has no such token, and the lexer's current position then stands in,
  // with "- " in place of the text.
  if (const SSLexLexeme* lexeme = FirstLexeme(node)) {
    AddErrorMessage(errorKind, lexeme->Line(), lexeme->Offset(), lexeme->GetValue() + " --> " + msg);
  } else if (Lex() && Lex()->Consumer()) {
    AddErrorMessage(errorKind, Lex()->Line(), Lex()->Offset() - 1, "- " + msg);
  }
  // Warnings, infos and suggestions leave the count as it is. The count does not depend on whether
  // a position was found above.
  if (errorKind == ekError || errorKind == ekFatal) ++FErrorCount;
  if (errorKind == ekFatal) SetAbort(true);
}

void Gello_rev2a_norwYaccClass::AttachDebugInfo(IRTTIElement* element, SSYaccStackElement* node) {
  // A position already set is kept. Inner expressions are reduced before the ones around them, so
  // a later call from an outer construct does not move an inner element's position.
  if (!element || element->GetDebugInfo()) return;
  const SSLexLexeme* lexeme = FirstLexeme(node);
  element->SetDebugInfo(lexeme ? MakeRef<TRTTIDebugInfo>(FModuleURI, lexeme->Offset(), lexeme->Line(),
                                                         static_cast<std::int32_t>(lexeme->Length()))
                               : MakeRef<TRTTIDebugInfo>(FModuleURI, 0, 0, 0));
}

bool Gello_rev2a_norwYaccClass::IsNullLiteral(IRTTIValue* value) {
  // A null `value` fails the cast as well and gives false, so callers may pass the value of a part
  // that has none.
  auto* literal = dynamic_cast<IRTTILiteral*>(value);
  if (!literal) return false;
  TRef<IRTTIClass> type = literal->GetValueType();
  return type && type->GetClassKind() == rtti_class && literal->GetasString() == "null";
}

// A syntax error in an import's parameters or a context's class resumes the parse after that
// declarative: the scopes and iterators its abandoned parts opened (a tuple literal, a
// collection operation's body) are closed, so that what follows sees the stacks as they were
// where the declarative began, and a let there is added where a top-level let belongs.
void Gello_rev2a_norwYaccClass::LeaveAbandonedDeclarative() {
  while (FScopeStack->GetCount() > FDeclarativeScopes) PopScope();
  while (FWithStack->GetCount() > FDeclarativeIterators) pop_withstack();
}

// IF $2 THEN $4 ELSE $6 ENDIF: the result type follows the branches; the node keeps the THEN
// part's type.
void Gello_rev2a_norwYaccClass::IfThenElse(TGelloTreeElement& result) {
  // El counts from zero while the grammar's $ numbers count from one: $2 is El(1), $4 is El(3) and
  // $6 is El(5).
  TGelloTreeElement* condition = El(1);
  TGelloTreeElement* thenPart = El(3);
  TGelloTreeElement* elsePart = El(5);
  // A condition without a type is let through here. Literal actions that report an error clear the
  // type, so a second message about the same text is avoided.
  if (condition->NodeType && !condition->NodeType->IsClass(FGlobals->Get_Boolean()))
    CompileError(condition, kBooleanExpected, ekError);
  const TRef<IRTTIClass>& thenType = thenPart->NodeType;
  const TRef<IRTTIClass>& elseType = elsePart->NodeType;
  TRef<IRTTIClass> type;
  if (thenType && elseType) {
    // The null literal is tested before conformance, so that the other branch decides the type and
    // not the literal's own T: IF c THEN null ELSE 'a' ENDIF is a String. Otherwise the more
    // general class wins: where THEN's class is a kind of ELSE's, the result is ELSE's. With no
    // relation either way an error is recorded and the result type stays null.
    if (IsNullLiteral(thenPart->NodeValue.get()))
      type = elseType;
    else if (IsNullLiteral(elsePart->NodeValue.get()))
      type = thenType;
    else if (thenType->IsClass(elseType))
      type = elseType;
    else if (elseType->IsClass(thenType))
      type = thenType;
    else
      CompileError(elsePart, kThenElseMismatch, ekError);
  } else {
    // With one branch untyped, the other gives the type and no mismatch is reported. With both
    // untyped the result has no type either.
    type = thenType ? thenType : elseType;
  }
  result.NodeType = type;
  result.NodeValue =
      MakeRef<TRTTIConditional>(thenType, condition->NodeValue, thenPart->NodeValue, elsePart->NodeValue);
  AttachDebugInfo(condition->NodeValue.get(), condition);
  AttachDebugInfo(thenPart->NodeValue.get(), thenPart);
  AttachDebugInfo(elsePart->NodeValue.get(), elsePart);
}

void Gello_rev2a_norwYaccClass::ApplyXmlPragma(IRTTIElement* element, IRTTIPragma* pragma,
                                                SSYaccStackElement* node) {
  TRef<IRTTIElementList> values = pragma ? pragma->Getpragmas() : nullptr;
  if (!element || !values) return;
  for (int i = 0; i < values->GetCount(); ++i) {
    auto literal = Supports<IRTTILiteral>(values->GetItems(i));
    if (!literal) continue;
    const std::string text = literal->GetasString();
    const std::size_t equals = text.find('=');
    // Without "=", find gives npos, and substr then takes the whole text as the key while the
    // value is empty. "namespace=u" splits into "namespace" and "u". Only the first "=" splits, so
    // a value may contain more of them.
    const std::string key = text.substr(0, equals);
    const std::string value = equals == std::string::npos ? std::string() : text.substr(equals + 1);
    const std::size_t colon = key.find(':');
    // "xmlns:p=u" has its colon at 5 and adds prefix "p" with value "u". A key with another prefix
    // is skipped without a warning. A key that begins with a colon is not treated as prefixed and
    // goes on to the option lookup, which warns about it.
    if (colon != std::string::npos && colon > 0) {
      if (key.substr(0, colon) == "xmlns") {
        TRef<IXMLNamespaces> namespaces = element->GetXMLNamespaces();
        if (!namespaces) {
          namespaces = MakeRef<TXMLNamespaces>();
          element->SetXMLNamespaces(namespaces);
        }
        namespaces->Add(key.substr(colon + 1), value);
      }
      continue;
    }
    if (key == "namespace") {
      element->SetXMLNamespaceURI(value);
      continue;
    }
    const auto option = std::find(std::begin(kXmlOptionNames), std::end(kXmlOptionNames), key);
    if (option == std::end(kXmlOptionNames)) {
      // A warning leaves the error count alone, and the loop goes on with the remaining values.
      CompileError(node, "#xml pragma value \"" + key + "\" is unknown and ignored.", ekWarning);
      continue;
    }
    TXML_Options options = element->GetXMLOptions();
    // The position in kXmlOptionNames is the enumeration value: "attribute" stands at index 1 and
    // becomes the option with value 1.
    options.Include(static_cast<TXML_Option>(option - std::begin(kXmlOptionNames)));
    // An ordered member is an element too.
    if (*option == std::string_view("ordered")) options.Include(xml_Element);
    element->SetXMLOptions(options);
  }
}

TRef<IRTTIClass> Gello_rev2a_norwYaccClass::NewLambdaClass(const std::string& name, const TRef<IRTTIMethod>& method) {
  auto cls = MakeRef<TRTTIClass>(name);
  cls->SetLambdaDef(method);
  cls->SetResolved(true);
  return cls;
}

// The number is raised before it is used, so a counter at 0 gives "$ITERATOR$1" first, and no name
// repeats until the counter is set back.
std::string Gello_rev2a_norwYaccClass::NewIteratorID() { return "$ITERATOR$" + IntToStr(++FIteratorID); }

TGelloTreeElement* Gello_rev2a_norwYaccClass::El(int index) const {
  return static_cast<TGelloTreeElement*>(ElementFromProduction(index));
}

// Builds the node for a reduction before its action runs. Starting from a copy of the first
// element's results lets pass-through productions do without an action, and gives literal actions
// their token text in the result's value.
TRef<TGelloTreeElement> Gello_rev2a_norwYaccClass::NewResult(int size) {
  TRef<TGelloTreeElement> result;
  if (FBuildParseTree) {
    TRef<SSYaccStackElement> node = AddSubTree();
    result = TRef<TGelloTreeElement>(static_cast<TGelloTreeElement*>(node.get()));
    result->SetSymbol(Leftside());
    // One more than the deepest child: children of depth 1, 3 and 1 give 4. Without a parse tree
    // the depth stays at its initial 1, so the limit in Reduce concerns only compilations that
    // keep the tree.
    for (int i = 0; i < size; ++i) result->Depth = std::max(result->Depth, El(i)->Depth + 1);
  } else {
    result = MakeRef<TGelloTreeElement>();
  }
  // An empty production has no first element to copy from, so its action has to supply whatever
  // the result needs.
  if (size > 0) {
    TGelloTreeElement* first = El(0);
    result->SetValue(first->GetValue());
    result->NodeType = first->NodeType;
    result->NodeValue = first->NodeValue;
    result->Elems = first->Elems;
    result->Elem = first->Elem;
  }
  return result;
}

TRef<SSYaccStackElement> Gello_rev2a_norwYaccClass::Reduce(int production, int size) {
  TRef<TGelloTreeElement> result = NewResult(size);
  std::string failure;
  try {
    // Checked before the action, so a tree that is too deep does no further semantic work. The
    // fatal error sets the abort flag, and the result is still returned to the parser.
    if (result->Depth > kMaxGelloTreeDepth) {
      CompileError(result.get(), kNestedTooDeeply, ekFatal);
      return result;
    }
    // Reading the clock on every reduction would be costly, so it is read once per
    // kGelloCompileStride reductions. A countdown of 3 goes to 2, 1 and 0, and the third reduction
    // reads the clock. A countdown of 0 makes the very next reduction read it.
    if (--FCompileCountdown <= 0) {
      FCompileCountdown = kGelloCompileStride;
      if (std::chrono::steady_clock::now() >= FCompileDeadline) {
        CompileError(result.get(), kGelloCompileTimeLimit, ekFatal);
        return result;
      }
    }
    // In grammar-only mode the copy made by NewResult is the whole effect of a reduction.
    if (!FGrammarOnly) RunAction(production, *result);
    return result;
  } catch (const ECompilerFatalError&) {
    // This handler stands first because handlers are tried in order. A fatal compiler error must
    // leave the parse as it is, not be turned into an internal error message by the handlers
    // below.
    throw;
  } catch (const Exception& e) {
    failure = kInternalError + e.ClassName() + ": " + e.Message();
  } catch (const std::exception& e) {
    // Memory that ran out is no error of the text: the compile raises it.
    PassOnOutOfMemory(e);
    failure = kInternalError + ClassNameOf(typeid(e)) + ": " + e.what();
  }
  // The text goes in as an argument and not as the format, because it may hold percent signs, for
  // example from SymbolToString.
  QDLogger().SendFmtMsg("%s", {failure});
  CompileError(result.get(), failure, ekError);
  // Null tells the parser that the reduction failed, whereas the limit checks above return the
  // node and rely on the abort flag.
  return nullptr;
}

void Gello_rev2a_norwYaccClass::RunAction(int production, TGelloTreeElement& result) {
  // The keyword's reduction comes before those of the rest of the statement, so the depths noted
  // here are the ones from before the statement opened any scope or iterator. The numbers go on to
  // their normal action below.
  if (production == prImportsKeyword || production == prContextKeyword) {
    FDeclarativeScopes = FScopeStack->GetCount();
    FDeclarativeIterators = FWithStack->GetCount();
  } else if (production == prImportListError || production == prContextClassError) {
    // This has to come before the pass-through test. Both error productions, 29 and 178, are in
    // kPassThrough, and the return there would skip the clean-up of the stacks.
    LeaveAbandonedDeclarative();
  }
  if (IsPassThrough(production)) return;
  if (const char* op = OperatorOf(std::begin(kBinaryOperators), std::end(kBinaryOperators), production)) {
    // Operand, operator and operand are the three elements of the production. The operator's text
    // comes from the table, while El(1) is passed along as its place in the source.
    BinaryOp(op, result, El(0), El(1), El(2));
    return;
  }
  if (const char* op = OperatorOf(std::begin(kUnaryOperators), std::end(kUnaryOperators), production)) {
    UnaryOp(op, result, El(0), El(1));
    return;
  }
  // Answers false for a production it does not handle, which then goes on to the switch.
  if (TupleTypeOrNameAction(production, result)) return;
  switch (production) {
    case prGelloExpression:
      FinishMainBlock(result);
      return;
    case 3: case 4: case 6: case 9: case 13: case 25: case 26: case 27: case 28: case 30: case 31:
      DeclarativesAndImports(production, result);
      return;
    case 11: case 14: case 15: case 17: case 18: case 20: case 21: case 22: case 23: case 24:
      TopLevelAction(production, result);
      return;
    case 118: case 148: case 152: case 153: case 154: case 155: case 160: case 161: case 266: case 267: case 268:
      NameAction(production, result);
      return;
    case prBareExpression:
      // The expression becomes the final value of a statements node with an empty list, so a
      // program without declaratives also yields a statements node. The old NodeValue is read as
      // an argument before the assignment replaces it.
      result.NodeValue = MakeRef<TRTTIStatements>(result.NodeType, NewElementList(), result.NodeValue);
      AttachDebugInfo(result.NodeValue.get(), El(0));
      FIsPackage = false;
      return;
    case prIfStatement:
      IfThenElse(result);
      return;
    case prStringLiteral:
      result.NodeType = FGlobals->Get_String();
      // NewResult has copied the token's text into the result, so the literal is built from there.
      // The type is set first because the literal takes it as an argument.
      result.NodeValue = MakeRef<TRTTIStringLiteral>(result.NodeType, StringLiteralText(result.GetValue()));
      return;
    case prIntegerLiteral:
      result.NodeType = FGlobals->Get_Integer();
      result.NodeValue = MakeRef<TRTTIIntegerLiteral>(result.NodeType, result.GetValue());
      return;
    case prRealLiteral:
      result.NodeType = FGlobals->Get_Real();
      // A number past the largest Real is refused wherever it stands, not only when it is folded
      // or run ("'1.0e400' is out of the range of a floating point value").
      try {
        (void)StringToReal(result.GetValue());
      } catch (const EConvertError& e) {
        CompileError(&result, e.what(), ekError);
        // With the type cleared, checks that need one, such as the condition test in IfThenElse,
        // do not report the same literal again.
        result.NodeType = nullptr;
        return;
      }
      result.NodeValue = MakeRef<TRTTIRealLiteral>(result.NodeType, result.GetValue());
      return;
    case prTrueLiteral:
    case prFalseLiteral:
    case prUnknownLiteral: {
      const TRTTIExtendedBoolean value =
          production == prTrueLiteral ? rtti_true : production == prFalseLiteral ? rtti_false : rtti_unknown;
      result.NodeType = FGlobals->Get_Boolean();
      result.NodeValue = MakeRef<TRTTIBooleanLiteral>(result.NodeType, value);
      return;
    }
    case prNullLiteral:
      // The null literal gets the template class T in place of a concrete one, so code that
      // compares types has to recognise it separately, as IfThenElse does through IsNullLiteral.
      result.NodeType = FGlobals->Get_T();
      result.NodeValue = MakeRef<TRTTINullLiteral>(result.NodeType);
      return;
    case prHashLiteral:
      CompileError(&result, kHashLiteral, ekError);
      result.NodeType = nullptr;
      result.NodeValue = nullptr;
      return;
    case prNoCollectionElements:
      // An empty literal still needs a list, but it has no element to take a type from.
      result.Elems = NewElementList();
      result.NodeType = nullptr;
      return;
    case prNextCollectionElement:
      // The new element is the third part, behind the list so far and the separator. The flag
      // tells the helper whether a list is being continued or begun.
      AppendCollectionElement(result, El(2), false);
      return;
    case prFirstCollectionElement:
      AppendCollectionElement(result, El(0), true);
      return;
    case prCollectionLiteral:
      CollectionLiteral(result);
      return;
    case prRangeElement:
      RangeElement(result);
      return;
    case prValueElement:
      // A single value travels in Elem. Elems is cleared because NewResult copied it from the
      // expression, and a list left over from there would look like part of this element.
      result.Elem = result.NodeValue;
      result.Elems = nullptr;
      return;
    case prLiteralAfterDeclaratives:
    case prIfAfterDeclaratives:
      // Sets only the code-completion hint. The node itself stays the copy of its first element.
      SetHint(Supports<IRTTIScope>(result.NodeType), FHintClass, HintKinds(kindVars));
      return;
    case 150: case 151: case 156: case 157: case 162: case 163: case 164: case 167: case 168: case 169:
    case 255: case 256: case 257: case 258: case 259: case 260: case 261: case 262: case 263: case 264:
      CollectionAction(production, result);
      return;
    case 170: case 171: case 172: case 176: case 177: case 179: case 180: case 183: case 185: case 187:
    case 188: case 189: case 190: case 191:
      ContextAction(production, result);
      return;
    case 194: case 196: case 199: case 206: case 207: case 249: case 250: case 251: case 252:
      PackageAction(production, result);
      return;
    case 208: case 209: case 210: case 211: case 214: case 215: case 217: case 218: case 219: case 221:
    case 222: case 223: case 224: case 227: case 228: case 229: case 230: case 231: case 236: case 239:
    case 240: case 241: case 244: case 246: case 247: case 253: case 254:
      ClassAction(production, result);
      return;
    case prParenthesised: {
      // NewResult copied from the opening parenthesis, so each of those fields is taken again from
      // the expression inside. Depth is left alone, since it counts this node's own level. A field
      // added to the copy in NewResult has to be added here too.
      TGelloTreeElement* inner = El(1);
      result.SetValue(inner->GetValue());
      result.NodeType = inner->NodeType;
      result.NodeValue = inner->NodeValue;
      result.Elems = inner->Elems;
      result.Elem = inner->Elem;
      return;
    }
    default:
      // A production that no table or case covers raises an error with its number and left-hand
      // symbol. Passing it on silently would drop part of the program's meaning.
      throw EGelloParser("production " + IntToStr(production) + " (" + SymbolToString(Leftside()) +
                         ") is not supported yet");
  }
}

void RegisterGello() {
  gRegistration.Register([] {
    RegisterExceptionTable();
    // Package import reads model-interchange files.
    RegisterXML();
    RegisterGelloGrammar();
    RegisterYaccClassOf<Gello_rev2a_norwYaccClass>(kGelloYaccClass);
  });
}

}  // namespace halyard
