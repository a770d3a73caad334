// The structure-definition reader: lexer and builder.
#include "collections/StructureText.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "core/Exception.h"
#include "core/StringList.h"
#include "core/SysUtils.h"

namespace halyard {

namespace {

// Reads an indented structure text in two passes. The lexer cuts it into TEXT=LEVEL lines whose
// object slot carries the operator, and the builder consumes those lines in order, keeping open
// brackets and finished elements on one stack. Closing a bracket folds the entries above it into a
// grammar node, which is then placed like a name; an indented element is handed to its parent's
// host at once, yet its entry stays on the stack so that deeper elements can find it. When the
// tokens run out, the entries without a parent become the root's children. Errors surface as
// exceptions from the builder.
constexpr const char* kUnmatchedRepeatEnd = "Unmatched \"}\"";
constexpr const char* kUnmatchedOptionalEnd = "Unmatched \"]\"";
constexpr const char* kUnmatchedRepeatStart = "Unmatched \"{\"";
constexpr const char* kUnmatchedOptionalStart = "Unmatched \"[\"";
constexpr const char* kMisplacedOr = "Misplaced \"|\"";
constexpr const char* kUnknownLexResult = "Unknown lex result";
constexpr const char* kNestedTooDeeply = "Structure nested too deeply";

// The operator's number travels in the pointer itself, so the slot must never be dereferenced or
// freed as an object. opRepeatStart has the value 0 and is therefore stored as a null pointer.
void* OperatorObject(TSegmentOperator op) {
  return reinterpret_cast<void*>(static_cast<std::intptr_t>(op));
}

// Raises kNestedTooDeeply when a node lies more than kMaxStructureDepth levels inside the root's
// children (64 nested brackets around a name are fine).
void CheckDepth(const TStructureNode& root) {
  // The root starts at -1, so its children count as depth 0: with 64 brackets around a name, the
  // brackets take depths 0 to 63 and the name 64, which still passes. An explicit work list
  // replaces recursion, so a deep tree does not use up call stack here.
  std::vector<std::pair<const TStructureNode*, int>> pending{{&root, -1}};
  while (!pending.empty()) {
    // Copies the pair before pop_back, since a reference to it would dangle.
    auto [node, depth] = pending.back();
    pending.pop_back();
    if (depth > kMaxStructureDepth) throw EQDException(kNestedTooDeeply);
    for (int child = 0; child < node->Count(); ++child)
      pending.emplace_back(node->Items(child), depth + 1);
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TSegmentLex

void TSegmentLex::AddToken(TStringList& aList, std::string_view text, TSegmentOperator op) {
  // Six blanks give level 1 and eight give level 2. The cap keeps the level within the 32-bit
  // integer that the builder reads back.
  std::int64_t level = std::min<std::int64_t>(FIndent / 4, std::numeric_limits<std::int32_t>::max());
  aList.AddObject(std::string(text) + "=" + std::to_string(level), OperatorObject(op));
}

void TSegmentLex::Flush(TStringList& aList) {
  // Only the first character of the word is tested and only that word is dropped; other words on
  // the same line still become tokens.
  if (!FCharBuffer.empty() && FCharBuffer[0] != '$' && FCharBuffer[0] != ';')
    AddToken(aList, FCharBuffer, opNode);
  FCharBuffer.clear();
}

void TSegmentLex::ParseSegmentStructure(std::string_view sStructure, TStringList& aList) {
  FIndent = 0;
  FCharBuffer.clear();
  for (char c : sStructure) {
    TSegmentOperator op = opNone;
    switch (c) {
      case '{': op = opRepeatStart; break;
      case '}': op = opRepeatEnd; break;
      case '[': op = opOptionalStart; break;
      case ']': op = opOptionalEnd; break;
      case '|': op = opOr; break;
      case ' ':
        ++FIndent;
        Flush(aList);
        continue;
      case '\t':
        FIndent += 4;
        Flush(aList);
        continue;
      case '\r':
      case '\n':
        // Flush comes before the reset because the pending word takes its level from FIndent: "
        // PID" followed by a line end yields "PID=1".
        Flush(aList);
        FIndent = 0;
        continue;
      default:
        FCharBuffer += c;
        continue;
    }
    // The word before the operator must become a token first, so that "A|B" gives A, "|", B. The
    // operator then takes the current indent, and the count restarts: in "    [PV1]" the "[" has
    // level 1 and PV1 level 0.
    Flush(aList);
    AddToken(aList, std::string_view(&c, 1), op);
    FIndent = 0;
  }
  // Emits a last word that no blank, operator or line end has closed.
  Flush(aList);
}

TSegmentOperator TokenOperator(const TStringList& tokens, int index) {
  return static_cast<TSegmentOperator>(reinterpret_cast<std::intptr_t>(tokens.Objects(index)));
}

// ---------------------------------------------------------------------------------------------
// TSegmentNode and TSegmentStack

TSegmentNode::TSegmentNode(TSegmentOperator aOperator, std::int32_t aIndentLevel)
    : FIndentLevel(aIndentLevel), FOperator(aOperator) {}

TSegmentNode::~TSegmentNode() = default;

TStructureNode* TSegmentNode::StructureNode() {
  // Only name entries get a node on demand; for an open bracket the result is null until its
  // closing bracket supplies the group. Callers that ignore the result make this call to be sure a
  // node exists before taking it.
  if (FStructureNode == nullptr && FOperator == opNode)
    SetStructureNode(std::make_unique<TDefinedNode>(FValue));
  return FStructureNode;
}

void TSegmentNode::SetStructureNode(std::unique_ptr<TStructureNode> node) {
  // The raw pointer is read before the move empties `node`. A node the entry still owns is
  // destroyed by the assignment, so take it out first if it must live on.
  FStructureNode = node.get();
  FOwnedNode = std::move(node);
}

std::unique_ptr<TStructureNode> TSegmentNode::TakeStructureNode() { return std::move(FOwnedNode); }

void TSegmentNode::SetPlacedNode(TStructureNode* node) {
  // Whatever the entry still owns is freed here, so a node that must survive has to be in the
  // structure already.
  FOwnedNode.reset();
  FStructureNode = node;
}

void TSegmentStack::Push(std::unique_ptr<TSegmentNode> aNode) { FStack.push_back(std::move(aNode)); }

std::unique_ptr<TSegmentNode> TSegmentStack::Pop() {
  if (FStack.empty()) return nullptr;
  std::unique_ptr<TSegmentNode> top = std::move(FStack.back());
  FStack.pop_back();
  return top;
}

TSegmentNode* TSegmentStack::Peek() const { return FStack.empty() ? nullptr : FStack.back().get(); }

TSegmentNode* TSegmentStack::Items(int index) const {
  if (index < 0 || index >= Count())
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  return FStack[index].get();
}

TSegmentNode* TSegmentStack::LastNodeForLevel(std::int32_t indentLevel) const {
  for (auto entry = FStack.rbegin(); entry != FStack.rend(); ++entry)
    if ((*entry)->IndentLevel() == indentLevel) return entry->get();
  return nullptr;
}

int TSegmentStack::DistanceTo(TSegmentOperator aNodetype) const {
  for (int index = Count() - 1; index >= 0; --index)
    if (FStack[index]->Operator() == aNodetype) return Count() - 1 - index;
  return -1;
}

// ---------------------------------------------------------------------------------------------
// TSegmentYacc

TSegmentYacc::TSegmentYacc() : FRepeatStack(1024), FOptionalStack(1024) {}

std::int32_t TSegmentYacc::FrameLevel() const {
  // Outside all brackets the level is -1, so the test in PlaceElement, level <= FrameLevel() + 1,
  // lets only level 0 elements join the root directly.
  return FOpenBrackets.empty() ? -1 : FStack.Items(FOpenBrackets.back())->IndentLevel();
}

int TSegmentYacc::FrameBase() const {
  return FOpenBrackets.empty() ? 0 : FOpenBrackets.back() + 1;
}

std::unique_ptr<TRootNode> TSegmentYacc::BuildParser(const TStringList& lexList,
                                                     std::string_view aName) {
  // The stacks are not cleared here. They are empty in a new builder and after a successful build,
  // but an exception can leave entries behind, so use a new builder after a failure.
  FRoot = std::make_unique<TRootNode>(std::string(aName));
  for (int index = 0; index < lexList.Count(); ++index) {
    const std::string& token = lexList[index];
    // The last "=" separates the level, so a name may itself contain one: "A=B=2" is the name
    // "A=B" at level 2. A missing, unreadable or negative level counts as 0.
    std::size_t equals = token.rfind('=');
    std::string_view text(token.data(), equals == std::string::npos ? token.size() : equals);
    std::int32_t level = 0;
    if (equals != std::string::npos) level = std::max(0, StrToIntDef(token.substr(equals + 1), 0));
    switch (TokenOperator(lexList, index)) {
      case opRepeatStart:
      case opOptionalStart:
        OpenBracket(TokenOperator(lexList, index), level);
        break;
      case opRepeatEnd:
      case opOptionalEnd:
        CloseBracket(TokenOperator(lexList, index), level);
        break;
      case opNode:
        AddName(text, level);
        break;
      case opOr:
        AddAlternative();
        break;
      default:
        throw EQDException(kUnknownLexResult);
    }
  }
  BuildFinalStructure();
  return std::move(FRoot);
}

void TSegmentYacc::OpenBracket(TSegmentOperator op, std::int32_t level) {
  // 64 brackets may be open at once and the 65th raises. Depth gained by indentation is not seen
  // here; CheckDepth covers it once the tree is complete.
  if (static_cast<int>(FOpenBrackets.size()) >= kMaxStructureDepth)
    throw EQDException(kNestedTooDeeply);
  if (op == opRepeatStart)
    FRepeatStack.Push("{");
  else
    FOptionalStack.Push("[");
  FOpenBrackets.push_back(FStack.Count());
  FStack.Push(std::make_unique<TSegmentNode>(op, level));
}

void TSegmentYacc::CloseBracket(TSegmentOperator op, std::int32_t) {
  bool repeat = op == opRepeatEnd;
  TStringStack& opened = repeat ? FRepeatStack : FOptionalStack;
  TSegmentOperator opener = repeat ? opRepeatStart : opOptionalStart;
  // A closing bracket must close the innermost open one: "[ { A ] }" is as unmatched as a "]"
  // with nothing open.
  if (opened.isEmpty() || FStack.Items(FOpenBrackets.back())->Operator() != opener)
    throw EQDException(repeat ? kUnmatchedRepeatEnd : kUnmatchedOptionalEnd);
  opened.Pop();

  // Everything above the opening bracket was written inside it; one element makes a plain
  // repetition or option, more make a group.
  int inside = FStack.Count() - 1 - FOpenBrackets.back();
  std::unique_ptr<TStructureNode> group;
  if (repeat)
    group = inside == 1 ? std::unique_ptr<TStructureNode>(std::make_unique<TRepeatingNode>())
                        : std::make_unique<TRepeatingGroup>("REPEAT", 2147483647, 1);
  else
    group = inside == 1 ? std::unique_ptr<TStructureNode>(std::make_unique<TOptionalNode>())
                        : std::make_unique<TOptionalGroup>();
  TStructureNode* host = group.get();
  // Entries come off last first, so each is inserted at the start to restore text order. With a
  // single entry its host is passed outwards, which is how "{[OBX]}" ends up with OBX as host
  // through both brackets.
  for (int popped = 0; popped < inside; ++popped) {
    std::unique_ptr<TSegmentNode> entry = FStack.Pop();
    if (entry->Parent() != nullptr) continue;  // already placed under its element
    entry->StructureNode();
    if (inside == 1) host = entry->Host();
    group->InsertNodeAtStart(entry->TakeStructureNode());
  }
  // The opening entry is reused as the finished element and keeps the level of its opening
  // bracket. Its position must leave FOpenBrackets before PlaceElement runs, so that the frame is
  // the enclosing bracket and not the one just closed.
  std::unique_ptr<TSegmentNode> element = FStack.Pop();
  FOpenBrackets.pop_back();
  element->SetOperator(opNode);
  element->SetStructureNode(std::move(group));
  element->SetHost(host);
  PlaceElement(std::move(element));
}

void TSegmentYacc::AddName(std::string_view name, std::int32_t level) {
  TSegmentNode* top = FStack.Peek();
  // A name that arrives while an alternative is on top becomes its next choice whatever its level,
  // and gets no entry of its own: "EVN | PID" leaves one entry whose TORNode holds EVN and PID.
  if (top != nullptr && top->Operator() == opOr) {
    top->StructureNode()->AddNode(std::make_unique<TDefinedNode>(std::string(name)));
    return;
  }
  auto element = std::make_unique<TSegmentNode>(opNode, level);
  element->SetValue(std::string(name));
  element->SetHost(element->StructureNode());
  PlaceElement(std::move(element));
}

void TSegmentYacc::AddAlternative() {
  TSegmentNode* top = FStack.Peek();
  HALYARD_ASSERT(top != nullptr, "Assertion failure");
  // The alternative is already there, so "A | B | C" makes one node with three choices instead of
  // nesting them.
  if (top->Operator() == opOr) return;
  if (top->Operator() == opRepeatStart || top->Operator() == opOptionalStart)
    throw EQDException(kMisplacedOr);
  top->StructureNode();
  auto alternative = std::make_unique<TORNode>();
  // Kept because both branches move the owner away, while the host set at the end still needs the
  // address.
  TORNode* alternativeNode = alternative.get();
  if (top->Parent() == nullptr) {
    alternative->AddNode(top->TakeStructureNode());
    top->SetStructureNode(std::move(alternative));
  } else {
    // The element already sits as the last child of the element it is indented under; the
    // alternative takes its place there.
    TStructureNode* host = top->Parent()->Host();
    alternative->AddNode(host->ExtractNode(host->Count() - 1));
    host->AddNode(std::move(alternative));
    top->SetPlacedNode(alternativeNode);
  }
  top->SetOperator(opOr);
  // A bracketed element indented under this entry is added to the alternative as a further choice.
  top->SetHost(alternativeNode);
}

void TSegmentYacc::PlaceElement(std::unique_ptr<TSegmentNode> element) {
  std::int32_t level = element->IndentLevel();
  // Widened to 64 bits because a frame level at the 32-bit maximum would overflow when 1 is added.
  // Past this test the level is at least 1, so level - 1 below cannot be negative.
  if (std::int64_t{level} <= std::int64_t{FrameLevel()} + 1) {
    FStack.Push(std::move(element));
    return;
  }
  // The element above it one level less indented, looking no further back than an element that
  // is less indented still or the bracket this element was written in.
  TSegmentNode* parent = nullptr;
  // Siblings and deeper elements are skipped. With levels 0, 1, 2 on the stack, a new level 2
  // element finds the 1; with only 0 there, the search stops and the assertion fails.
  for (int index = FStack.Count() - 1; index >= FrameBase(); --index) {
    TSegmentNode* candidate = FStack.Items(index);
    if (candidate->IndentLevel() == level - 1) {
      parent = candidate;
      break;
    }
    if (candidate->IndentLevel() < level - 1) break;
  }
  if (FOpenBrackets.empty())
    HALYARD_ASSERT(parent != nullptr, "Assertion failure");
  else
    HALYARD_ASSERT(parent != nullptr, "Did not find parent");
  element->StructureNode();
  parent->Host()->AddNode(element->TakeStructureNode());
  // A non-null parent marks the entry as placed, so CloseBracket and BuildFinalStructure discard
  // it without inserting its node twice. The parent lies lower on the stack and so outlives this
  // entry.
  element->SetParent(parent);
  FStack.Push(std::move(element));
}

void TSegmentYacc::BuildFinalStructure() {
  // The innermost open bracket decides the message: "{ [ A" reports the "[".
  if (!FOpenBrackets.empty())
    throw EQDException(FStack.Items(FOpenBrackets.back())->Operator() == opRepeatStart
                           ? kUnmatchedRepeatStart
                           : kUnmatchedOptionalStart);
  while (!FStack.isEmpty()) {
    std::unique_ptr<TSegmentNode> entry = FStack.Pop();
    if (entry->Parent() != nullptr) continue;
    entry->StructureNode();
    FRoot->InsertNodeAtStart(entry->TakeStructureNode());
  }
  // The depth is checked before numbering, so a structure that is too deep raises before any group
  // name is changed.
  CheckDepth(*FRoot);
  FRoot->FixRepeatNumbers();
}

// ---------------------------------------------------------------------------------------------

std::unique_ptr<TRootNode> ParseStructureText(std::string_view text, std::string_view rootName) {
  TStringList tokens;
  TSegmentLex().ParseSegmentStructure(text, tokens);
  TSegmentYacc builder;
  return builder.BuildParser(tokens, rootName);
}

}  // namespace halyard
