/*
 * Turns a family history into a list of placed person boxes, all within the constructor. Relatives
 * are first collected as person nodes or couple nodes (unions), then linked through their parents'
 * identifiers under an invisible root and positioned. After that each union gives way to separate
 * person boxes whose places derive from the union's, so expansion has to follow layout. The stages
 * share FNodeList as the working list and FWalk as the guard against ancestry cycles. FNodes holds
 * the nodes, because the tree's own links do not.
 */
#include "history/family/PedigreeBuilder.h"

#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/StringList.h"
#include "core/SysUtils.h"
#include "history/family/RelationshipCalculator.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/types/HL7TypesAssign.h"

namespace halyard {

namespace {

bool IsBlankPedigreeID(const std::string& id) { return Trim(id).empty(); }

// Copies the list into a vector so that callers can loop without a null check: a null list gives
// an empty vector, and entries that read null are left out.
std::vector<TRef<IRelative>> RelativesOf(const TRef<IRelatives>& list) {
  std::vector<TRef<IRelative>> result;
  if (!list) return result;
  const int count = list->GetCount();
  result.reserve(static_cast<std::size_t>(count));
  for (int index = 0; index < count; ++index)
    if (TRef<IRelative> relative = list->GetRelative(index)) result.push_back(relative);
  return result;
}

}  // namespace

TPedigreeBuilder::TPedigreeBuilder(const TRef<IFamilyHistory>& familyHistory)
    : FFamilyHistory(familyHistory),
      FNodeList(MakeRef<TNodeList>()),
      FamilyTreeBuilder(MakeRef<TFamilyTreeBuilder>()) {
  // The level, collection and relationship walks log a cycle once between them.
  TCycleReportScope cycleReports;
  // The root has to exist before Initialise, which hangs every node without a parent below it and
  // lays the tree out from it.
  FRootNode = Keep(MakeRef<TInvisibleNode>());
  Initialise();
  ExpandUnionNodes();
  AssignRelationships();
}

TRef<TPedigreeBuilder> TPedigreeBuilder::CreateWithFamilyHistory(
    const TRef<IFamilyHistory>& familyHistory) {
  return MakeRef<TPedigreeBuilder>(familyHistory);
}

TPedigreeBuilder::~TPedigreeBuilder() {
  FNodeList->Clear();
  if (FRootNode) FRootNode->DetachAllChildren();
}

TRef<IFamilyTreeNode> TPedigreeBuilder::Keep(const TRef<IFamilyTreeNode>& node) {
  // Links between nodes are weak, so a node that is merely linked would vanish with its last local
  // reference. The hidden spacer nodes have no other holder than this list. Null is passed through
  // without being recorded.
  if (node) FNodes.push_back(node);
  return node;
}

TRef<IRelative> TPedigreeBuilder::RelativeWithID(const std::string& id) {
  // A blank identifier, spaces included, means that no parent is recorded and yields null without
  // a lookup.
  if (IsBlankPedigreeID(id)) return nullptr;
  return FFamilyHistory->RelativeWithID(id);
}

TRef<IFamilyTreeNode> TPedigreeBuilder::NodeWithRelative(const std::string& relativeID) {
  return FNodeList ? FNodeList->NodeWithRelative(relativeID) : nullptr;
}

TRef<IFamilyTreeNode> TPedigreeBuilder::TopLevelNode(const std::string& relativeID) {
  if (IsBlankPedigreeID(relativeID) || !FNodeList) return nullptr;
  TStringList ids;
  ids.Add(relativeID);
  return FNodeList->TopLevelNode(&ids);
}

TRef<IFamilyTreeNode> TPedigreeBuilder::TopLevelNode(const TStringList* relativeIDs) {
  if (!relativeIDs || relativeIDs->Count() == 0 || !FNodeList) return nullptr;
  return FNodeList->TopLevelNode(relativeIDs);
}

// ---------------------------------------------------------------------------------------------
// Stage 1: collecting

void TPedigreeBuilder::CollectNodes() {
  FNodeList->Clear();
  // The history is itself a relative here, so the collection starts from its own person; relatives
  // without a node after that get a climb of their own.
  AddAncestry(FFamilyHistory);
  AddUnreachedRelatives();
  // The flag is raised even if the log line was withheld by the report scope, so the fallback
  // below does not depend on logging.
  if (!FWalk.CycleReported()) return;
  // The persons of a cycle are nobody's founder and nobody's child that the walks could finish;
  // each gets a box of its own, hung by its generation.
  FNodeList->AddPersonIfNotPresent(FFamilyHistory);
  for (const TRef<IRelative>& relative : RelativesOf(FFamilyHistory->GetRelatives()))
    if (!FNodeList->HasRelative(relative->GetRelativeID()))
      FNodeList->AddPersonIfNotPresent(relative);
}

// Climbs to the founders and adds nothing on the way: a person with a parent who can be looked up
// gets a node later, when AddFounder and AddOffspringOf come down again. The path check stops the
// climb at a person already being climbed from, which would otherwise recurse without end.
void TPedigreeBuilder::AddAncestry(const TRef<IRelative>& relative) {
  if (FWalk.OnPath(relative)) {
    FWalk.ReportCycle(relative);
    return;
  }
  TFamilyTreeWalk::TStep step(FWalk, relative);
  const TRef<IRelative> father = RelativeWithID(relative->GetNaturalFatherID());
  const TRef<IRelative> mother = RelativeWithID(relative->GetNaturalMotherID());
  if (!father && !mother) {
    AddFounder(relative);
    return;
  }
  if (father) AddAncestry(father);
  if (mother) AddAncestry(mother);
  if (father && mother) {
    // Other partners of either parent are climbed too, so that half-siblings and their other
    // parent's line are reached. This happens only when both parents were found.
    for (const TRef<IRelative>& partner : RelativesOf(FFamilyHistory->PartnersOf(mother)))
      if (partner->GetRelativeID() != father->GetRelativeID()) AddAncestry(partner);
    for (const TRef<IRelative>& partner : RelativesOf(FFamilyHistory->PartnersOf(father)))
      if (partner->GetRelativeID() != mother->GetRelativeID()) AddAncestry(partner);
  }
}

void TPedigreeBuilder::AddFounder(const TRef<IRelative>& relative) {
  if (NodeWithRelative(relative->GetRelativeID())) return;
  const std::vector<TRef<IRelative>> partners = RelativesOf(FFamilyHistory->PartnersOf(relative));
  if (partners.empty()) {
    FNodeList->AddPersonIfNotPresent(relative);
    AddSingleParentOffspringOf(relative);
    return;
  }
  for (const TRef<IRelative>& partner : partners) {
    if (partner->GetRelativeID() == relative->GetRelativeID()) continue;
    // A partner with a recorded parent is no founder. That couple is left to AddOffspringOf, which
    // forms it when it reaches the partner as a child.
    if (!IsBlankPedigreeID(partner->GetNaturalFatherID()) || !IsBlankPedigreeID(partner->GetNaturalMotherID()))
      continue;
    // A founder with two founder partners: the partner who has a node already is in the other
    // couple, and this couple still needs its own union.
    if (FNodeList->PersonNodeWithRelative(partner->GetRelativeID()) ||
        (relative->GetGender() == rgMale && FNodeList->HasUnion(relative, partner)) ||
        (relative->GetGender() == rgFemale && FNodeList->HasUnion(partner, relative)))
      continue;
    TRef<IFamilyUnionsNode> added;
    if (relative->GetGender() == rgMale) {
      added = FNodeList->AddUnion(relative, partner);
      if (added) AddOffspringOf(relative, partner);
    } else if (relative->GetGender() == rgFemale) {
      added = FNodeList->AddUnion(partner, relative);
      if (added) AddOffspringOf(partner, relative);
    }
    // Descent depends on a union having been added, so a couple that was refused, or a founder
    // whose gender is neither male nor female, leads no further from here.
    if (added) {
      AddSingleParentOffspringOf(relative);
      AddSingleParentOffspringOf(partner);
    }
  }
}

void TPedigreeBuilder::AddSingleParentOffspringOf(const TRef<IRelative>& parent) {
  // The insertion doubles as the test: a parent of several couples arrives here once per couple,
  // but the children recorded with that parent alone are followed the first time only. It also
  // ends the recursion between this method and AddOffspringOf.
  if (!parent || !FSingleParentOffspringAdded.insert(parent.get()).second) return;
  if (parent->GetGender() == rgMale) AddOffspringOf(parent, nullptr);
  else if (parent->GetGender() == rgFemale) AddOffspringOf(nullptr, parent);
}

void TPedigreeBuilder::AddOffspringOf(const TRef<IRelative>& father,
                                      const TRef<IRelative>& mother) {
  const std::string fatherID = father ? father->GetRelativeID() : std::string();
  const std::string motherID = mother ? mother->GetRelativeID() : std::string();
  // Each child becomes one of three things: a person node if it has neither partner nor offspring,
  // a union with one empty side if it has offspring but no partner, or one union per partner. A
  // man with two partners therefore appears in two unions until expansion gives him a single box.
  for (const TRef<IRelative>& child : RelativesOf(FFamilyHistory->OffspringOf(fatherID, motherID))) {
    // A child already on the way down from here is its own ancestor.
    if (FWalk.OnPathAbove(child)) {
      FWalk.ReportCycle(child);
      continue;
    }
    // Marked as a downward step so that OnPathAbove can recognise this child further down. It
    // leaves the path at the end of each iteration, including the early continues, so siblings
    // never count as each other's ancestors.
    TFamilyTreeWalk::TStep step(FWalk, child, true);
    const std::vector<TRef<IRelative>> partners = RelativesOf(FFamilyHistory->PartnersOf(child));
    if (partners.empty()) {
      if (FFamilyHistory->OffspringOf(child)->GetCount() == 0) {
        FNodeList->AddPersonIfNotPresent(child);
      } else if (child->GetGender() == rgMale) {
        FNodeList->AddUnion(child, nullptr);
        AddSingleParentOffspringOf(child);
      } else if (child->GetGender() == rgFemale) {
        FNodeList->AddUnion(nullptr, child);
        AddSingleParentOffspringOf(child);
      }
      continue;
    }
    for (const TRef<IRelative>& partner : partners) {
      if (partner->GetRelativeID() == child->GetRelativeID()) continue;
      TRef<IRelative> coupleFather;
      TRef<IRelative> coupleMother;
      if (child->GetGender() == rgMale) {
        coupleFather = child;
        coupleMother = partner;
      } else if (child->GetGender() == rgFemale) {
        coupleFather = partner;
        coupleMother = child;
      } else {
        continue;
      }
      // A couple can be reached from the parents of either partner. Going on only after a new
      // union was added means its children are followed once, and keeps the recursion finite.
      if (FNodeList->HasUnion(coupleFather, coupleMother)) continue;
      if (!FNodeList->AddUnion(coupleFather, coupleMother)) continue;
      AddOffspringOf(coupleFather, coupleMother);
      AddSingleParentOffspringOf(coupleFather);
      AddSingleParentOffspringOf(coupleMother);
    }
  }
}

void TPedigreeBuilder::AddUnreachedRelatives() {
  // The test is made afresh for each relative, since the climb for an earlier one may already have
  // added the later ones.
  for (const TRef<IRelative>& relative : RelativesOf(FFamilyHistory->GetRelatives()))
    if (!NodeWithRelative(relative->GetRelativeID())) AddAncestry(relative);
}

// ---------------------------------------------------------------------------------------------
// Stage 2: linking

bool TPedigreeBuilder::Attach(const TRef<IFamilyTreeNode>& parent,
                              const TRef<IFamilyTreeNode>& child) {
  // Climbs from the intended parent to the top, the parent itself included. Finding the child
  // there means the link would close a loop, so it is refused and the child keeps its present
  // place. Because links are checked this way before they are made, the climb itself comes to an
  // end.
  for (TRef<IFamilyTreeNode> above = parent; above; above = above->GetParentNode()) {
    if (above.get() == child.get()) {
      FWalk.ReportCycle(Supports<IPersonNode>(child) ? Supports<IPersonNode>(child)->GetPersonData()
                                                     : TRef<IRelative>(FFamilyHistory));
      return false;
    }
  }
  parent->AddChild(child);
  return true;
}

void TPedigreeBuilder::BuildTree() {
  CollectNodes();
  const std::vector<TRef<IInterface>> entries = FNodeList->Snapshot();
  for (const TRef<IInterface>& entry : entries) Keep(Supports<IFamilyTreeNode>(entry));

  // Persons are linked before unions. AddChild appends, so under each parent the single persons
  // come first and every union starts out at the right end, which the reordering below relies on.
  for (const TRef<IInterface>& entry : entries) {
    const TRef<IPersonNode> person = Supports<IPersonNode>(entry);
    if (!person) continue;
    const TRef<IRelative> relative = person->GetPersonData();
    if (!relative) continue;
    TRef<IFamilyUnionsNode> parent = FNodeList->NodeWithMother(relative->GetNaturalMotherID());
    if (!parent) parent = FNodeList->NodeWithFather(relative->GetNaturalFatherID());
    if (parent) Attach(parent, person);
  }

  for (const TRef<IInterface>& entry : entries) {
    const TRef<IFamilyUnionsNode> unionNode = Supports<IFamilyUnionsNode>(entry);
    if (!unionNode) continue;
    const TRef<IRelative> father = unionNode->GetFatherData();
    const TRef<IRelative> mother = unionNode->GetMotherData();
    const auto parentUnionOf = [&](const TRef<IRelative>& partner) -> TRef<IFamilyUnionsNode> {
      TRef<IFamilyUnionsNode> found = FNodeList->NodeWithMother(partner->GetNaturalMotherID());
      if (!found) found = FNodeList->NodeWithFather(partner->GetNaturalFatherID());
      return found;
    };
    TRef<IFamilyUnionsNode> parent;
    // A union can hang under one parent only: the mother's parents are preferred, and the father's
    // are used when none is found for her.
    if (mother) parent = parentUnionOf(mother);
    if (!parent && father) parent = parentUnionOf(father);
    if (!parent || !Attach(parent, unionNode)) continue;

    const auto parentless = [](const TRef<IRelative>& partner) {
      return IsBlankPedigreeID(partner->GetNaturalFatherID()) && IsBlankPedigreeID(partner->GetNaturalMotherID());
    };
    if (!mother || parentless(mother)) continue;  // stays last
    if (!father || parentless(father)) {
      // Here only the mother has recorded parents. The union moves left past siblings that have
      // children and stops at the first childless one: from P (childless), U1 (with children), U2,
      // the new U2 ends between P and U1. The guard allows at most as many exchanges as there are
      // children.
      for (int guard = parent->GetNumberOfChildren(); guard > 0; --guard) {
        const TRef<IFamilyTreeNode> left = unionNode->GetLeftSibling();
        if (!left || left->IsLeaf()) break;
        const TRef<IFamilyTreeNode> before = unionNode->GetLeftSibling();
        parent->SwapNodes(left, unionNode);
        // A refused exchange leaves the union where it is.
        if (unionNode->GetLeftSibling().get() == before.get()) break;
      }
      continue;
    }
    // Both partners have recorded parents. The union goes to the front unless another union stands
    // directly to its left: P1, P2, U becomes U, P1, P2.
    const TRef<IFamilyTreeNode> left = unionNode->GetLeftSibling();
    if (!Supports<IFamilyUnionsNode>(left)) unionNode->MoveToFirstSibling();
  }

  AttachParentlessNodes();
}

void TPedigreeBuilder::AttachParentlessNodes() {
  TRef<TFamilyTreeNodes> parentless = MakeRef<TFamilyTreeNodes>();
  FNodeList->GetNodesWithoutParents(*parentless);
  for (int index = 0; index < parentless->GetCount(); ++index) {
    const TRef<IFamilyTreeNode> node = parentless->Node(index);
    TRef<IFamilyTreeNode> current = FRootNode;
    // One hidden node per level pushes the box down to its generation's row: at level 2 the chain
    // is root, hidden, hidden, node. At level 0 or below the node hangs directly under the root.
    // Each node gets a chain of its own.
    for (int level = node->GetGenogramLevel(); level > 0; --level) {
      const TRef<IFamilyTreeNode> hidden = Keep(MakeRef<TInvisibleNode>());
      current->AddChild(hidden);
      current = hidden;
    }
    current->AddChild(node);
  }
}

// ---------------------------------------------------------------------------------------------
// Stage 3: layout

void TPedigreeBuilder::Initialise() {
  HALYARD_ASSERT(FFamilyHistory != nullptr,
                 "TPedigreeBuilder.Initialise: Family history must be defined.");
  // Levels come first because BuildTree reads them to decide how deep a node without parents
  // hangs. The margins are applied last, as a shift of the finished layout.
  FFamilyHistory->CalculateGenogramLevels();
  BuildTree();
  FRootNode->SetX_Coordinate(0);
  FRootNode->SetY_Coordinate(0);
  FamilyTreeBuilder->PositionTree(FRootNode);
  FamilyTreeBuilder->PostPositionShift(FRootNode, kPedigreeLeftMargin, kPedigreeTopMargin);
}

// ---------------------------------------------------------------------------------------------
// Stage 4: expanding unions

TRef<IFamilyTreeNode> TPedigreeBuilder::NewPersonFor(const TRef<IFamilyUnionsNode>& unionNode,
                                                     const TRef<IRelative>& relative, int x) {
  TRef<TPersonNode> person = MakeRef<TPersonNode>();
  TRef<IFamilyTreeNode> node(static_cast<IFamilyTreeNode*>(person.get()));
  // The copy must come before the other two settings, or it would overwrite the new x. It also
  // brings the union's y and parent link, so both partners stand on the union's row.
  node->ShallowCopy(unionNode);
  person->SetPersonData(relative);
  node->SetX_Coordinate(x);
  return Keep(node);
}

void TPedigreeBuilder::ReplaceUnion(int index, const TRef<IFamilyUnionsNode>& unionNode,
                                    const std::vector<TRef<IFamilyTreeNode>>& persons) {
  (void)unionNode;
  // The union leaves the list but stays alive in FNodes, so weak links to it still resolve. With
  // no persons given, the entry simply disappears. Given mother then father at index 3, the father
  // ends at 3 and the mother at 4.
  FNodeList->Delete(index);
  // Inserted one by one at the union's place, so the last one given comes first.
  for (const TRef<IFamilyTreeNode>& person : persons)
    FNodeList->Insert(index, TRef<IInterface>(static_cast<IInterface*>(person.get())));
}

void TPedigreeBuilder::ExpandFounderUnions() {
  // Running from the end lets ReplaceUnion insert at the current index: new entries land on places
  // already handled, and the lower indexes still to come do not shift.
  for (int index = FNodeList->GetCount() - 1; index >= 0; --index) {
    const TRef<IFamilyUnionsNode> unionNode = Supports<IFamilyUnionsNode>(FNodeList->Get(index));
    if (!unionNode || unionNode->HasParents()) continue;
    const TRef<IRelative> father = unionNode->GetFatherData();
    const TRef<IRelative> mother = unionNode->GetMotherData();
    const int x = unionNode->GetX_Coordinate();
    // A partner of two couples has one box, with the couple expanded first.
    const bool fatherPlaced = father && FNodeList->PersonNodeWithRelative(father->GetRelativeID());
    const bool motherPlaced = mother && FNodeList->PersonNodeWithRelative(mother->GetRelativeID());
    std::vector<TRef<IFamilyTreeNode>> persons;
    if (father && mother) {
      // The father takes the union's x and the mother stands one pitch to the right. For a union
      // at 100 that is 100 and 182, which leaves a gap of 2 between boxes 80 wide.
      if (!motherPlaced) persons.push_back(NewPersonFor(unionNode, mother, x + kPersonPitch));
      if (!fatherPlaced) persons.push_back(NewPersonFor(unionNode, father, x));
    } else if (father || mother) {
      if (!fatherPlaced && !motherPlaced)
        persons.push_back(NewPersonFor(unionNode, father ? father : mother, x));
    }
    ReplaceUnion(index, unionNode, persons);
  }
}

void TPedigreeBuilder::ExpandDescendantUnions() {
  for (int index = FNodeList->GetCount() - 1; index >= 0; --index) {
    if (index >= FNodeList->GetCount()) continue;
    const TRef<IFamilyUnionsNode> unionNode = Supports<IFamilyUnionsNode>(FNodeList->Get(index));
    if (!unionNode || !unionNode->HasParents()) continue;
    const TRef<IRelative> father = unionNode->GetFatherData();
    const TRef<IRelative> mother = unionNode->GetMotherData();
    const int unionX = unionNode->GetX_Coordinate();
    std::vector<TRef<IFamilyTreeNode>> persons;

    if (father && !FNodeList->PersonNodeWithRelative(father->GetRelativeID())) {
      int x = unionX;
      if (!unionNode->HasPartnerWithoutParents()) {
        const TRef<IFamilyTreeNode> sibling = FNodeList->RightMostSibling(father);
        if (sibling && unionNode->GetNumPersons() == 2) {
          // Both partners have parents, so the father is drawn towards his own family: halfway
          // between his rightmost sibling and the mother's usual place. With the sibling at 100
          // and the union at 300, x is (100 + 300 + 82) / 2 = 241.
          x = (sibling->GetX_Coordinate() + unionX + kPersonPitch) / 2;
        } else if (unionNode->IsOnlyChild()) {
          // With no sibling to lean on, the father is centred under his parents. Each parent may
          // still be inside a union or already have a separate box, so both lookups are tried.
          // Parents at 100 and 182 give 141; a single parent found gives that parent's x.
          TRef<IFamilyTreeNode> m = FNodeList->NodeWithMother(father->GetNaturalMotherID());
          if (!m) m = FNodeList->PersonNodeWithRelative(father->GetNaturalMotherID());
          TRef<IFamilyTreeNode> f = FNodeList->NodeWithFather(father->GetNaturalFatherID());
          if (!f) f = FNodeList->PersonNodeWithRelative(father->GetNaturalFatherID());
          if (m && f) x = (m->GetX_Coordinate() + f->GetX_Coordinate()) / 2;
          else if (m) x = m->GetX_Coordinate();
          else if (f) x = f->GetX_Coordinate();
        }
      }
      persons.push_back(NewPersonFor(unionNode, father, x));
    }
    if (mother && !FNodeList->PersonNodeWithRelative(mother->GetRelativeID())) {
      // A mother without a partner has the union's box to herself.
      int x = father ? unionX + kPersonPitch : unionX;
      // If the mother has parents too and the union is their only child node, she moves in by half
      // a pitch: for a union at 300 she stands at 341 instead of 382.
      if (father && mother->HasParents()) {
        const TRef<IFamilyTreeNode> parent = unionNode->GetParentNode();
        if (parent && parent->GetNumberOfChildren() < 2) x = unionX + kPersonPitch / 2;
      }
      persons.push_back(NewPersonFor(unionNode, mother, x));
    }
    ReplaceUnion(index, unionNode, persons);
  }
}

void TPedigreeBuilder::ExpandUnionNodes() {
  // Founders go first, so that their boxes exist when a descendant's place is worked out from the
  // parents' x.
  ExpandFounderUnions();
  ExpandDescendantUnions();
}

void TPedigreeBuilder::AssignRelationships() {
  const TRef<TRelationshipCalculator> calculator =
      TRelationshipCalculator::CreateWithFamilyHistory(FFamilyHistory);
  for (const TRef<IRelative>& relative : RelativesOf(FFamilyHistory->GetRelatives())) {
    // A relationship already recorded is left as it is. The others are written into the relatives
    // themselves, so building a pedigree changes the history it was given. A fresh code object per
    // relative keeps one result from leaking into the next, and nothing is written when the
    // calculation reports failure.
    if (relative->HasProbandRelationship()) continue;
    TRef<IHL7CE> relationship = MakeRef<TDefaultCE>();
    if (calculator->CalculateRelationship(FFamilyHistory, relative, relationship))
      AssignCE(relationship, relative->GetRelationship(), THL7Version::hl7v_unknown);
  }
}

}  // namespace halyard
