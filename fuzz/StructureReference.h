// A plain reading of the structure grammar for the fuzz targets to check the matcher against:
// every element is tried afresh each time, with the same greedy, never-backtracking rules. It is
// slow on purpose; a step budget stops it on inputs where it would run too long.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "collections/StructureGrammar.h"
#include "core/StringList.h"

namespace halyard::fuzz {

struct TOverBudget {};

class TReferenceMatcher {
 public:
  TReferenceMatcher(const std::vector<std::string>& items, long budget)
      : FItems(items), FBudget(budget) {}

  // Same contract as AcceptList; throws TOverBudget when the budget runs out.
  bool Accept(const TStructureNode& node, int& index, const std::string& path, int repeatIndex) {
    int savedIndex = index;
    std::size_t savedCount = FParsed.size();
    if (!Internal(node, index, path, repeatIndex)) {
      index = savedIndex;
      FParsed.resize(savedCount);
      return false;
    }
    return true;
  }

  std::vector<std::string> FParsed;  // "location@position"

 private:
  static std::string Join(const std::string& path, const std::string& step) {
    if (path.empty() || path.back() == ',') return path + step;
    return path + "," + step;
  }

  bool Sequence(const TStructureNode& node, int& index, const std::string& path,
                int repeatIndex) {
    for (int child = 0; child < node.Count(); ++child)
      if (!Accept(*node.Items(child), index, path, repeatIndex)) return false;
    return true;
  }

  // Iterations of a loop; answers the number that succeeded.
  template <typename PathOf, typename RepeatOf>
  int Iterate(const TStructureNode& node, int& index, PathOf pathOf, RepeatOf repeatOf) {
    int successes = 0;
    for (int iteration = 0;; ++iteration) {
      int savedIndex = index;
      std::size_t savedCount = FParsed.size();
      if (!Sequence(node, index, pathOf(iteration), repeatOf(iteration))) {
        index = savedIndex;
        FParsed.resize(savedCount);
        break;
      }
      ++successes;
      if (index == savedIndex) break;
    }
    return successes;
  }

  bool Internal(const TStructureNode& node, int& index, const std::string& path,
                int repeatIndex) {
    if (--FBudget < 0) throw TOverBudget{};
    switch (node.Kind()) {
      case TStructureKind::Defined:
      case TStructureKind::Regex: {
        if (index >= static_cast<int>(FItems.size()) || !node.MatchesItem(FItems[index]))
          return false;
        std::string location = Join(path, node.ItemName() + "=" + std::to_string(repeatIndex));
        FParsed.push_back(location + "@" + std::to_string(index));
        ++index;
        return Sequence(node, index, location, 0);
      }
      case TStructureKind::Root:
        return Sequence(node, index, path, repeatIndex);
      case TStructureKind::Optional: {
        int savedIndex = index;
        std::size_t savedCount = FParsed.size();
        if (!Sequence(node, index, path, repeatIndex)) {
          index = savedIndex;
          FParsed.resize(savedCount);
        }
        return true;
      }
      case TStructureKind::Alternative:
        for (int child = 0; child < node.Count(); ++child)
          if (Accept(*node.Items(child), index, path, repeatIndex)) return true;
        return false;
      case TStructureKind::Repeating:
        return Iterate(node, index, [&](int) { return path; }, [](int i) { return i; }) >= 1;
      case TStructureKind::OptionalGroup:
        Iterate(node, index, [&](int) { return path; }, [](int i) { return i; });
        return true;
      case TStructureKind::RepeatingGroup: {
        const auto& group = static_cast<const TRepeatingGroup&>(node);
        int successes = Iterate(
            node, index,
            [&](int i) { return Join(path, node.ItemName() + "=" + std::to_string(i)) + ","; },
            [&](int) { return repeatIndex; });
        return successes >= group.MinRepeats() && successes <= group.MaxRepeats();
      }
    }
    return false;
  }

  const std::vector<std::string>& FItems;
  long FBudget;
};

// Items for a structure's vocabulary: the fuzzer picks names by number so that matches happen.
inline void CollectNames(const TStructureNode& node, std::vector<std::string>& names) {
  std::vector<const TStructureNode*> pending{&node};
  while (!pending.empty()) {
    const TStructureNode* next = pending.back();
    pending.pop_back();
    if (next->Kind() == TStructureKind::Defined) names.push_back(next->ItemName());
    for (int child = 0; child < next->Count(); ++child) pending.push_back(next->Items(child));
  }
}

// The parse tree as text, without recursion: name=index@position per node, children in order.
inline std::string DumpTree(const TParseTreeNode& root) {
  std::string text;
  std::vector<std::pair<const TParseTreeNode*, int>> pending{{&root, 0}};
  while (!pending.empty()) {
    auto [node, depth] = pending.back();
    pending.pop_back();
    text += std::to_string(depth) + ":" + node->NodeName() + "=" +
            std::to_string(node->NodeIndex()) + "@" + std::to_string(node->NodePosition()) + "\n";
    for (int child = node->Count() - 1; child >= 0; --child)
      pending.emplace_back(node->Items()[child].get(), depth + 1);
  }
  return text;
}

// Parses `items` again without a debug list, which builds the tree straight from the match, and
// traps unless result, end and tree equal those of the parse just made with one.
inline void CheckTreeWithoutLocations(TRootNode& root, const TStringList& items, bool accepted,
                                      int index) {
  std::string written = DumpTree(root.ParseTree());
  int directIndex = 0;
  bool directAccepted = root.ParseList(items, directIndex, "", 0);
  if (directAccepted != accepted || directIndex != index || DumpTree(root.ParseTree()) != written)
    __builtin_trap();
}

}  // namespace halyard::fuzz
