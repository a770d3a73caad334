/*
 * Keeps an archetype's definition as a tree of cADL statements, finds nodes in it and writes it
 * back as text. A child enters through TcADLStatement::Add, which fills its missing parts and
 * files it under the key it has at that moment, so its name, codes and constraints should be set
 * first. Writing starts at TcADL::asADL and recurses, each statement choosing between the ADL 1.4
 * form and the other one by its controller's version. FindNode looks at one level by key, while
 * FindNodeWithID searches a whole subtree by node id. The tree display reads the same parts, but
 * follows an embedded dADL body in place of the child statements.
 */
#include "archetype/adl/ADLcADL.h"

#include "archetype/adl/ADLOntology.h"
#include "archetype/adl/ADLUtils.h"
#include "core/StrCase.h"
#include "util/ebStringBuffer.h"

namespace halyard::adl {

namespace {

// The term of `code` in English; empty without an ontology to ask.
std::string EnglishTerm(IArchetype* controller, const std::string& code) {
  if (!controller || !controller->Ontology()) return {};
  return controller->OntologyManager()->TermDisplayString(code, "en");
}

// ADL 1.1 names no type before a use_node path, and its reader names the statement by its
// keyword, which cannot stand as a type: it would read as the keyword again.
bool UntypedUseNode(const TcADLNodeName& name) {
  return name.NameID().empty() || SameText(name.NameID(), "use_node");
}

// The type written for such a statement when the node its path ends at is not found.
constexpr const char* kAnyType = "ANY";

}  // namespace

// Leaves the line open, since the statement goes on with its codes and occurrences. ELEMENT with
// the reference at0004 comes out as "ELEMENT[at0004]".
void TcADLNodeName::asADL(TStringBuffer& sb) const {
  switch (FNode_Type) {
    case cADLDefined:
      sb.AddString(FNameID);
      if (!FReference.empty()) sb.AddString("[" + FReference + "]");
      return;
    case cADLUse_Node:
      // The reference is a path here and stands without brackets. A name cannot reach the
      // definition, so an untyped path gets ANY at once; TcADLStatement::WriteUseNode looks the
      // type up instead.
      sb.AddString("use_node " + (UntypedUseNode(*this) ? std::string(kAnyType) : FNameID) + " " +
                   FReference);
      return;
    case cADLUse_ARchetype:
      // The keyword as ADL spells it, and the type name, or the statement would not read back.
      sb.AddString("use_archetype " + FNameID);
      if (!FReference.empty()) sb.AddString("[" + FReference + "]");
      return;
    case cADLAllow_Archetype: sb.AddString("allow_archetype " + FNameID + " "); return;
    case cADLInclude_Archetype: sb.AddString("include " + FNameID + " "); return;
    case cADLExclude_Archetype: sb.AddString("exclude " + FNameID + " "); return;
  }
  // Each case above returns, so only a node type without a case arrives here. A new node type
  // needs its own case or writing fails.
  throw Exception(kNewNodeType);
}

void TcADLNodeReference::AddItem(std::string_view name, std::string_view reference) {
  TcADLNodeName entry(name, cADLUse_Node);
  entry.SetReference(reference);
  FItems.push_back(std::move(entry));
}

const TcADLNodeName& TcADLNodeReference::Items(int index) const {
  // Checked while still signed: a negative index cast to size_t would become a huge one.
  if (index < 0 || index >= Count()) RaiseListIndex(index);
  return FItems[static_cast<std::size_t>(index)];
}

std::string TcADLNodeReference::asString() const {
  std::string text;
  // The entries (items, at0001) and (value, at0002) give "items[at0001]/value[at0002]/", with the
  // closing slash kept.
  for (const TcADLNodeName& entry : FItems) text += entry.asString() + "/";
  return text;
}

// A null name becomes an empty cADLDefined one, so FNodeName is never null and the accessors can
// use it unchecked.
TcADLStatement::TcADLStatement(IArchetype* controller, std::unique_ptr<TcADLNodeName> nodeName)
    : TADLAggregated(controller),
      FNodeName(nodeName ? std::move(nodeName)
                         : std::make_unique<TcADLNodeName>("", cADLDefined)) {}

TcADLStatement::~TcADLStatement() = default;

int TcADLStatement::Add(std::unique_ptr<TcADLStatement> child) {
  if (!child) ADLAssertionFailed(kAddNilStatement);
  // From here on the child's occurrences, cardinality and match slots are taken, and
  // AddOccurrences, AddCardinality and AddMatch on it fail their assertion.
  child->FixNullObjects();
  // Read before the call below moves the child away. It is worked out just this once: SetNameID on
  // the child later does not file it anew.
  std::string key = child->Key();
  return FItems.Add(std::move(key), std::move(child));
}

TcADLStatement* TcADLStatement::FindNode(std::string_view nodeId) const {
  int index = FItems.IndexOfKey(nodeId);
  return index < 0 ? nullptr : FItems.Get(index);
}

const TcADLStatement* TcADLStatement::FindNodeWithID(std::string_view nodeId) const {
  // Only defined nodes count, because the node id of a use_node is its path, not a code of its
  // own. An empty nodeId matches the first defined statement that has no id.
  if (NodeType() == cADLDefined && NodeID() == nodeId) return this;
  for (int i = 0; i < FItems.Count(); ++i) {
    if (const TcADLStatement* found = FItems.Get(i)->FindNodeWithID(nodeId)) return found;
  }
  return nullptr;
}

int TcADLStatement::indexof(std::string_view nodeName) const {
  for (int i = 0; i < FItems.Count(); ++i) {
    if (FItems.Get(i)->NameID() == nodeName) return i;
  }
  return -1;
}

void TcADLStatement::AddOccurrences(std::unique_ptr<TOccurrences> value) {
  // The slot is also taken once FixNullObjects has run, so this has to come before the statement
  // is added to a parent or written.
  if (FOccurrences) ADLAssertionFailed();
  FOccurrences = std::move(value);
}

void TcADLStatement::AddCardinality(std::unique_ptr<TOccurrences> value) {
  if (FCardinality) ADLAssertionFailed();
  FCardinality = std::move(value);
}

void TcADLStatement::AddMatch(std::unique_ptr<TMatch> value) {
  if (FMatch) ADLAssertionFailed();
  FMatch = std::move(value);
}

void TcADLStatement::AddReference(std::unique_ptr<TReferenceList> value) {
  if (!value) ADLAssertionFailed();
  FReferenceList = std::move(value);
}

// Fills only what is missing, so it can run repeatedly. Add and asADL both call it, and the
// writing methods then use all four parts without testing them.
void TcADLStatement::FixNullObjects() {
  if (!FOccurrences) FOccurrences = std::make_unique<TOccurrences>(Controller(), 1);
  if (!FCardinality) FCardinality = std::make_unique<TOccurrences>(Controller(), 1);
  if (!FMatch) FMatch = std::make_unique<TObjectmatch>(Controller(), "");
  if (!FReferenceList) FReferenceList = std::make_unique<TReferenceList>(Controller());
}

std::string TcADLStatement::NodeID() const {
  if (!FNodeName->Reference().empty()) return FNodeName->Reference();
  // A single code stands for the node, but two or more single out none: {at0004} gives "at0004",
  // {at0004, at0005} gives an empty id.
  if (FReferenceList && FReferenceList->Count() == 1) return FReferenceList->Items(0);
  return {};
}

// An object with the code at0004 is filed as "at0004" and an attribute without codes as "items".
// NodeFromPath relies on this to step through both kinds by one lookup.
std::string TcADLStatement::Key() const {
  std::string id = NodeID();
  return id.empty() ? NameID() : id;
}

TReferenceList* TcADLStatement::Reference() {
  if (!FReferenceList) FReferenceList = std::make_unique<TReferenceList>(Controller());
  return FReferenceList.get();
}

std::string TcADLStatement::Path() const {
  switch (NodeType()) {
    case cADLUse_Node: {
      // The cast also gives null when there is no match at all, so a statement still lacking its
      // constraint throws like one with the wrong kind.
      auto* match = dynamic_cast<TUseNodeMatch*>(FMatch.get());
      if (!match) throw EInvalidCast("Invalid class typecast");
      return match->Path();
    }
    case cADLUse_ARchetype: {
      auto* match = dynamic_cast<TArchetypeMatch*>(FMatch.get());
      if (!match) throw EInvalidCast("Invalid class typecast");
      return match->Path();
    }
    default: return {};
  }
}

void TcADLStatement::asADL(TStringBuffer& sb, int level, TOntologyManager* ontologyManager) {
  asADL(sb, level, ontologyManager, false);
}

void TcADLStatement::asADL(TStringBuffer& sb, int level, TOntologyManager* ontologyManager,
                           bool followed) {
  // TcADL::Add does not fill missing parts, so a top-level statement may get them only here,
  // before everything below dereferences them.
  FixNullObjects();
  const bool published = WritesPublishedForm();
  ADLIndent(sb, level);
  // Tested before any name is written, as such a constraint stands on its line with nothing in
  // front of it.
  if (IsUnnamedAlternative()) {
    sb.AddString(FMatch->ConstraintText(published));
    sb.AddLineBreak();
    return;
  }
  if (NodeType() == cADLUse_Node) {
    WriteUseNode(sb, published, followed);
    return;
  }
  // In the ADL 1.4 form, assertions after the first under one "include" or "exclude" write only
  // their text. The other form repeats the keyword for each.
  if (published && FNodeName->SharesKeyword() &&
      (NodeType() == cADLInclude_Archetype || NodeType() == cADLExclude_Archetype)) {
    sb.AddString(FNodeName->NameID() + " ");
  } else {
    FNodeName->asADL(sb);
  }
  FReferenceList->asADL(sb);
  if (published) {
    WritePublishedOccurrences(sb);
  } else {
    FOccurrences->asADL("occurrences", 0, sb);
    WriteCardinality(sb);
  }
  if (FMatch->isLeaf()) {
    if (published) {
      sb.AddString(" matches {" + FMatch->ConstraintText(true) + "}");
      sb.AddLineBreak();
      return;
    }
    // The list types belong to the cardinality; ADL reads none inside the constraint.
    FMatch->asADL(sb, level, 0);
    return;
  }
  // An object without children leaves its constraint out: ADL reads no empty braces, and the
  // statement without one reads back as this same object.
  const bool block = FItems.Count() > 0;
  if (block) sb.AddString(" matches");
  // The term is an ADL comment and runs to the end of the line. It therefore follows " matches",
  // and the opening brace goes on a line of its own, or it would be read as part of the comment.
  if (FReferenceList->Count() > 0) {
    sb.AddString("   --");
    if (ontologyManager)
      sb.AddString(ADLCommentText(ontologyManager->TermDisplayString(NodeID(), "en")));
  }
  sb.AddLineBreak();
  if (!block) return;
  ADLIndent(sb, level);
  sb.AddLine("{");
  for (int i = 0; i < FItems.Count(); ++i) {
    // The last argument is true for all but the last child: with three children it is true, true,
    // false. WriteUseNode needs it to decide on the ";".
    FItems.Get(i)->asADL(sb, level + 1, ontologyManager, i + 1 < FItems.Count());
  }
  WriteInvariant(sb, level);
  ADLIndent(sb, level);
  sb.AddLine("}");
}

void TcADLStatement::WritePublishedOccurrences(TStringBuffer& sb) const {
  // As read: the keywords that stood there and nothing the parser supplied. A constraint made
  // in code has no reading; it is written when it is no default, in the keyword ADL 1.4 gives
  // it: an attribute (a lower-case name) has existence and cardinality, an object occurrences.
  const bool attribute = NodeType() == cADLDefined && !NameID().empty() &&
                         NameID().front() >= 'a' && NameID().front() <= 'z';
  if (!FOccurrences->ReadKeyword().empty()) {
    FOccurrences->asReadADL(sb);
  } else {
    FOccurrences->asADL(attribute ? "existence" : "occurrences", 0, sb);
  }
  if (!FCardinality->ReadKeyword().empty()) {
    FCardinality->asReadADL(sb);
  } else if (attribute && FCardinality->asString() != "1..*") {
    // Only an attribute whose cardinality differs from 1..* gets here; 1..* is what a reader
    // assumes when nothing is written.
    WriteCardinality(sb);
  }
}

void TcADLStatement::WriteCardinality(TStringBuffer& sb) const {
  if (!FCardinality->ReadKeyword().empty() || FListTypes != 0) {
    FCardinality->asWrittenADL("cardinality", FListTypes, sb);
  } else {
    FCardinality->asADL("cardinality", FListTypes, sb);
  }
}

bool TcADLStatement::WritesPublishedForm() const {
  // The text has to be exactly "1.4". A statement without a controller, or with any other version,
  // takes the other form.
  IArchetype* archetype = Controller();
  return archetype && archetype->Version() == "1.4";
}

bool TcADLStatement::IsUnnamedAlternative() const {
  // All the conditions count: a nameless statement that has children, or another kind of match, is
  // written the ordinary way.
  return NodeType() == cADLDefined && FNodeName->NameID().empty() && FItems.Count() == 0 &&
         FMatch && (FMatch->MatchType() == mtOrdinalChoice || FMatch->MatchType() == mtQuantity);
}

void TcADLStatement::WriteUseNode(TStringBuffer& sb, bool published, bool followed) {
  // "use_node", the type, the occurrences it was read with and the path.
  sb.AddString("use_node " +
               (UntypedUseNode(*FNodeName) ? UseNodeType() : FNodeName->NameID()));
  FOccurrences->asReadADL(sb);
  sb.AddString(" " + FNodeName->Reference());
  const auto* useNode = dynamic_cast<const TUseNodeMatch*>(FMatch.get());
  if (published && useNode) {
    // The published form ends the path at its last node; the line break ends the statement.
    sb.AddString(useNode->PublishedPath());
    sb.AddLineBreak();
    return;
  }
  if (FMatch->isLeaf()) sb.AddString(FMatch->asString());
  // A name read after the path would go on with the path, so a ";" parts it from the next
  // statement.
  if (followed) sb.AddString(";");
  sb.AddLineBreak();
}

std::string TcADLStatement::UseNodeType() const {
  // The type of the node the path ends at: its last code names it in the whole definition.
  const std::string path = FMatch ? FMatch->asString() : std::string();
  // For "/items[at0001]/value[at0007]" the last "[" is at 20 and its "]" at 27, so the code taken
  // is "at0007". A path without a complete bracket pair ends as ANY.
  const std::size_t open = path.rfind('[');
  const std::size_t close = open == std::string::npos ? open : path.find(']', open);
  IArchetype* archetype = Controller();
  TcADL* definition = archetype ? archetype->Definition() : nullptr;
  if (close != std::string::npos && definition) {
    // The search covers the whole definition, as the target may lie in another branch.
    // FindNodeWithID passes over use_node statements, so this one cannot find itself.
    const TcADLStatement* target =
        definition->FindNodeWithID(path.substr(open + 1, close - open - 1));
    if (target && !target->NameID().empty()) return target->NameID();
  }
  return kAnyType;
}

void TcADLStatement::WriteInvariant(TStringBuffer& sb, int level) const {
  // The invariant closes the block, as ADL reads it; it runs to the closing brace.
  std::size_t begin = FInvariant.find_first_not_of(" \t\r\n");
  // Blank text writes no "invariant" line. Otherwise only the outer white space goes and inner
  // line breaks stay.
  if (begin == std::string::npos) return;
  std::size_t end = FInvariant.find_last_not_of(" \t\r\n");
  ADLIndent(sb, level);
  sb.AddLine("invariant");
  ADLIndent(sb, level + 1);
  sb.AddLine(FInvariant.substr(begin, end - begin + 1));
}

int TcADLStatement::Count() {
  // GetTreeItems makes the same choice, and the two must agree or an index valid for one would be
  // out of range for the other. ChildCount counts the statements alone.
  if (auto* body = dynamic_cast<TdADLMatch*>(FMatch.get())) return body->asdADL()->Count();
  return FItems.Count();
}

ITreeDisplay* TcADLStatement::GetTreeItems(int index) {
  if (auto* body = dynamic_cast<TdADLMatch*>(FMatch.get())) {
    return body->asdADL()->GetTreeItems(index);
  }
  return FItems.Get(index);
}

std::string TcADLStatement::DisplayText(int index) {
  // Only the first text exists. Unlike asADL, this leaves missing parts missing and so tests each
  // one before use.
  if (index > 0) return {};
  TStringBuffer sb(100, 100);
  sb.SetTextLineBreakStyle(tlbsCRLF);
  FNodeName->asADL(sb);
  if (FReferenceList) FReferenceList->asADL(sb);
  if (FOccurrences) FOccurrences->asADL("occurences", 0, sb);
  if (FCardinality) FCardinality->asADL("cardinality", FListTypes, sb);
  if (FMatch && FMatch->isLeaf()) {
    if (const auto* body = dynamic_cast<TdADLMatch*>(FMatch.get())) {
      // The type name is enough for an embedded dADL body, since its entries appear as tree items
      // of their own.
      sb.AddString(" " + body->TypeName());
    } else {
      FMatch->asADL(sb, 0, FListTypes);
    }
  }
  std::string term = ExpandedTerm();
  if (!term.empty()) {
    // ExpandedTerm already starts the terms of a reference section with " --"; the test at
    // position 0 keeps the mark from being doubled.
    if (term.rfind(" --", 0) != 0) sb.AddString(" --");
    sb.AddString(term);
  }
  return sb.Data();
}

std::string TcADLStatement::ExpandedTerm() {
  if (!FReferenceList || !Controller()) return {};
  if (FReferenceList->Count() > 0) return EnglishTerm(Controller(), FReferenceList->Items(0));
  auto* section = dynamic_cast<TReferenceSectionMatch*>(FMatch.get());
  if (NodeType() != cADLDefined || !section) return {};
  std::string text;
  TReferenceList* codes = section->ReferenceSection();
  // Each code brings its own mark, so two codes meaning Glucose and Sodium give " --Glucose
  // --Sodium".
  for (int i = 0; i < codes->Count(); ++i) {
    text += " --" + EnglishTerm(Controller(), codes->Items(i));
  }
  return text;
}

// The controller supplies the version, the terms and the definition used in writing, so the parts
// and the whole subtree have to change over with the statement. Parts not yet made are passed
// over.
void TcADLStatement::Adopt(IArchetype* controller) {
  TADLAggregated::Adopt(controller);
  for (TADLAggregated* part : std::initializer_list<TADLAggregated*>{
           FOccurrences.get(), FCardinality.get(), FReferenceList.get(), FMatch.get()}) {
    if (part) part->Adopt(controller);
  }
  for (int i = 0; i < FItems.Count(); ++i) FItems.Get(i)->Adopt(controller);
}

TcADL::~TcADL() = default;

void TcADL::Adopt(IArchetype* controller) {
  TADLAggregated::Adopt(controller);
  for (int i = 0; i < FItems.Count(); ++i) FItems.Get(i)->Adopt(controller);
}

int TcADL::Add(std::unique_ptr<TcADLStatement> statement) {
  if (!statement) ADLAssertionFailed(kAddNilStatement);
  std::string key = statement->Key();
  return FItems.Add(std::move(key), std::move(statement));
}

TcADLStatement* TcADL::FindNode(std::string_view nodeId) const {
  int index = FItems.IndexOfKey(nodeId);
  return index < 0 ? nullptr : FItems.Get(index);
}

void TcADL::asADL(TStringBuffer& sb, int level, TOntologyManager* ontologyManager) {
  for (int i = 0; i < FItems.Count(); ++i) {
    FItems.Get(i)->asADL(sb, level, ontologyManager, i + 1 < FItems.Count());
  }
}

const TcADLStatement* TcADL::FindNodeWithID(std::string_view nodeId) const {
  for (int i = 0; i < FItems.Count(); ++i) {
    if (const TcADLStatement* found = FItems.Get(i)->FindNodeWithID(nodeId)) return found;
  }
  return nullptr;
}

// Each "/", "[" or "]" closes a field. "/[at0000]/items[at0001]" gives "", "", "at0000", "",
// "items", "at0001", and the lookups then go at0000, items, at0001, one level down each time.
TcADLStatement* TcADL::NodeFromPath(std::string_view path) const {
  std::vector<std::string> fields;
  std::string field;
  for (char ch : path) {
    if (ch == '/' || ch == '[' || ch == ']') {
      fields.push_back(field);
      field.clear();
    } else {
      field += ch;
    }
  }
  // A name at the end, as in "/[at0000]/items", has no separator after it to store it.
  if (!field.empty()) fields.push_back(field);
  for (std::string& text : fields) {
    std::size_t begin = text.find_first_not_of(" \t\r\n");
    std::size_t end = text.find_last_not_of(" \t\r\n");
    text = begin == std::string::npos ? std::string() : text.substr(begin, end - begin + 1);
  }
  // Field 0 is the empty text before the leading separator and is passed over unread, so a path
  // has to begin with "/" or "[". A bare "/" yields no further field and finds nothing.
  std::size_t index = 1;
  while (index < fields.size() && fields[index].empty()) ++index;
  if (index >= fields.size()) return nullptr;
  TcADLStatement* statement = FindNode(fields[index]);
  for (++index; statement && index < fields.size(); ++index) {
    // A step that is not found sets the statement to null, which ends the loop and is the result.
    if (!fields[index].empty()) statement = statement->FindNode(fields[index]);
  }
  return statement;
}

}  // namespace halyard::adl
