// The rules of a message-structure map (TebMapNode) and the entries of the data tree that a
// message builds against them (TebSegmentNode), with the exception for a broken rule.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "collections/ebParsetree.h"
#include "hl7/HL7Exceptions.h"

namespace halyard {

// A message that breaks a rule of its map; ErrorSegment names the segment concerned (the
// missing one, or the one that came instead).
class EHL7MessageRuleException : public EQDException {
 public:
  EHL7MessageRuleException(std::string_view fmt, const TArgs& args, std::string errorSegment);

  const std::string& ErrorSegment() const { return FErrorSegment; }

  std::unique_ptr<Exception> Clone() const override;
  [[noreturn]] void Raise() const override;

 private:
  std::string FErrorSegment;
};

// What AcceptSegmentasChild found for a segment.
enum : int {
  kMapChildAccepted = 0,   // a child rule of the segment's name
  kMapChildNotHere = 1,    // nothing from here on; ask the parent
  kMapChildStartsGroup = 2 // a group rule that the segment starts
};

// One rule of a map: a segment, or a repeating group named REPEATn, with its child rules. The
// nameless root rule holds the top-level rules.
class TebMapNode : public TebParseNode {
 public:
  TebMapNode(TebMapNode* parentNode, std::string segmentName, bool canRepeat, bool optional);
  ~TebMapNode() override;

  const std::string& SegmentName() const { return NodeName(); }
  void SetNodeName(std::string value) override;
  bool CanRepeat() const { return FCanRepeat; }
  bool Optional() const { return FOptional; }
  TebMapNode* ParentNode() const { return static_cast<TebMapNode*>(TebParseNode::ParentNode()); }
  TebMapNode* ChildNode(std::int32_t index) const {
    return static_cast<TebMapNode*>(GetChild(index));
  }
  // ChildNode for an index the caller knows to be in range, without the call.
  const TebMapNode* ListedChild(std::int32_t index) const {
    const TebParseNode* child = ChildAt(index);
    // GetChild raises the tree's assertion for a padding entry.
    return static_cast<const TebMapNode*>(child ? child : GetChild(index));
  }

  // Appends a child rule and takes it over; returns it.
  TebMapNode* AddNode(std::unique_ptr<TebMapNode> node);
  // The last child rule named `segment` (exactly), or null.
  TebMapNode* NodebyName(std::string_view segment) const {
    return static_cast<TebMapNode*>(ChildByName(segment));
  }
  // A group rule: its name begins with "REPEAT".
  bool isRepeat() const { return FIsGroup; }
  // Whether a child rule of that name exists, letter case ignored.
  bool IsValidChild(std::string_view segment) const;

  // Where `segment` goes among the child rules, searching on from the child `lastChild` (empty:
  // from the first): kMapChildAccepted, kMapChildStartsGroup with `groupName` set, or
  // kMapChildNotHere. A required child passed over raises "Missing required Segment: %s".
  int AcceptSegmentasChild(std::string_view segment, std::string_view lastChild,
                           std::string& groupName) const;
  // The same, the search going on from the child rule at `lastChildIndex` (-1: from the first).
  int AcceptSegmentAfter(std::string_view segment, std::int32_t lastChildIndex,
                         std::string& groupName) const;
  // The same for a segment whose PackedNameKey is `key`; `childIndex` is set to the child rule
  // found (the accepted one, or the group).
  int AcceptSegmentAfter(std::string_view segment, std::uint64_t key, std::int32_t lastChildIndex,
                         std::int32_t& childIndex) const;
  // This rule's index among its parent's child rules (-1 for the root).
  std::int32_t IndexInParent() const { return FIndexInParent; }
  // Whether an entry of this rule may stay without children; else `missing` names the first
  // child that is needed.
  bool OKNoChildren(std::string& missing) const;
  // Whether an entry whose last child is `lastChild` is complete; else `missing` names the first
  // required child after it.
  bool OKLastChild(std::string_view lastChild, std::string& missing) const;
  bool OKAfterChild(std::int32_t lastChildIndex, std::string& missing) const;
  // Whether this group rule takes `segment` as its first segment: a child of that name comes no
  // later than the first required child.
  // `key` is the segment's PackedNameKey.
  bool AcceptsFirst(std::string_view segment, std::uint64_t key) const;

  // "{----}" for a group, "ROOT" for the root, else the name with its marks ("{[NTE]}").
  std::string DisplayText() const override;
  // The name with its marks, as a template line writes it.
  std::string MarkedName() const;

 private:
  bool FCanRepeat;
  bool FOptional;
  bool FIsGroup;
  std::int32_t FIndexInParent = -1;
};

// One entry of the data tree: a segment at its position in the message (the tag), or a group
// iteration (position -1), under the entry it belongs to, with the rule it follows.
class TebSegmentNode : public TebParseNode {
 public:
  TebSegmentNode(TebSegmentNode* parentNode, std::string segmentName, std::int32_t segmentIndex,
                 const TebMapNode* rule);
  ~TebSegmentNode() override;

  const std::string& SegmentName() const { return NodeName(); }
  std::int32_t SegmentIndex() const { return Tag(); }
  const TebMapNode* Rule() const { return FRule; }
  void SetRule(const TebMapNode* rule) { FRule = rule; }
  TebSegmentNode* ParentNode() const {
    return static_cast<TebSegmentNode*>(TebParseNode::ParentNode());
  }
  TebSegmentNode* Childnode(std::int32_t index) const {
    return static_cast<TebSegmentNode*>(GetChild(index));
  }

  using TebParseNode::ChildByName;
  // The (k+1)-th child named `name` exactly, or null.
  TebSegmentNode* ChildByName(std::string_view name, std::int32_t k) const {
    return static_cast<TebSegmentNode*>(NthChildNamed(name, k));
  }

  // The entry that takes `segment` (at message position `index`), searching from this entry and
  // climbing towards the root; `askingNode` is the child entry the search climbed from (null at
  // the start). Null when the segment fits nowhere up to the root.
  TebSegmentNode* FindaHomenode(TebSegmentNode* askingNode, const std::string& segment,
                                std::int32_t index);
  // The same, the new entries taken from `pool` (entries only) while it has any.
  TebSegmentNode* FindaHomenode(TebSegmentNode* askingNode, const std::string& segment,
                                std::int32_t index, TParseNodePool* pool);

  // The name, "@" and the segment index.
  std::string DisplayText() const override;

 private:
  // Adds a child entry, reusing one from `pool` when it has any.
  TebSegmentNode* AddEntry(std::string_view segmentName, std::uint64_t nameKey,
                           std::int32_t segmentIndex, const TebMapNode* rule, TParseNodePool* pool);

  const TebMapNode* FRule;
};

}  // namespace halyard
