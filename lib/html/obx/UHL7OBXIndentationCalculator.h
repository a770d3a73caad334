// The indentation of result-table rows: each OBX's depth in the tree its sub-identifiers
// (OBX-4: 1, 1.1, 1.1.1 ...) describe, worked out once per observation sequence.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/ebInterface.h"

namespace halyard {

class IOBXSequence;

class IHL7OBXIndentationCalculator : public virtual IInterface {
 public:
  // The level of the OBX at that index: 0 outside the parsed sequence, at most 10.
  virtual std::int32_t GetIndent(std::int32_t obxIndex) = 0;
  // Replaces the levels by those of `obxList`; moves the sequence's cursor through every OBX.
  virtual void ParseOBXList(const TRef<IOBXSequence>& obxList) = 0;
};

class THL7OBXIndentationCalculator : public TebInterfacedObject,
                                     public virtual IHL7OBXIndentationCalculator {
 public:
  THL7OBXIndentationCalculator() = default;
  explicit THL7OBXIndentationCalculator(const TRef<IOBXSequence>& obxList);

  std::int32_t GetIndent(std::int32_t obxIndex) override;
  void ParseOBXList(const TRef<IOBXSequence>& obxList) override;
  // Parses sub-identifiers directly, in sequence order.
  void ParseSubIDs(const std::vector<std::string>& subIDs);
  // One line per OBX: "<sub-identifier>: <level>" and CR LF.
  std::string DebugOutput();

 private:
  struct TEntry {
    std::string SubID;
    std::int32_t Level;
  };
  void Append(const std::string& subID);
  std::vector<TEntry> FEntries;
};

}  // namespace halyard
