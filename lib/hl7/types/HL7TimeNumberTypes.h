// Time stamps, quantities with units, prices and sample arrays: the data types of times and
// numbers that add behaviour to their generated members (tables/timenumbers.tsv).
#pragma once

#include <cstdint>
#include <string>

#include "hl7/types/HL7CEParts.h"
#include "hl7/model/HL7MessageObjects.h"
#include "hl7/THL7CPGen.h"
#include "hl7/THL7CQGen.h"

namespace halyard {

// A time stamp: the text of component 1, stored and returned unchanged. The degree of precision
// (component 2) is neither read nor written.
class THL7TS : public THL7MessageBase, public virtual IHL7SimpleTypes {
 public:
  explicit THL7TS(THL7MessageBase* segment) : THL7MessageBase(segment) {}

  std::int32_t StartPosition() const { return FStartPosition; }
  void SetStartPosition(std::int32_t value) { FStartPosition = value; }
  std::string GetFormattedTime();
  void SetFormattedTime(const std::string& value);

  // The time as text whatever `wordwrapped` says.
  std::string GetSimpleTypeValue(bool wordwrapped) override;
  void SetSimpleTypeValue(const std::string& value) override;

 private:
  std::int32_t FStartPosition = 0;
};

// A quantity (component 1) and its units, a coded element in component 2 that the CQ is itself.
// Nested at component s, the quantity is sub-component 1 and unit part k is sub-component k + 1.
class THL7CQ : public THL7CQGen, public THL7CEParts {
 public:
  using THL7CQGen::THL7CQGen;
  TRef<IHL7CE> GetUnits() override;
  // Copies the units in (the CQ itself is left alone).
  void SetUnits(const TRef<IHL7CE>& value) override;

 protected:
  std::string ReadCEPart(std::int32_t part) override;
  void WriteCEPart(std::int32_t part, const std::string& value) override;
};

// A price: its money (component 1, sub-components 1 and 2) and range units (component 5) are the
// CP itself.
class THL7CP : public THL7CPGen, public virtual IHL7MO, public THL7CEParts {
 public:
  using THL7CPGen::THL7CPGen;
  TRef<IHL7MO> GetPrice() override;
  void SetPrice(const TRef<IHL7MO>& value) override;
  TRef<IHL7CE> GetRangeUnits() override;
  void SetRangeUnits(const TRef<IHL7CE>& value) override;

  std::string GetQuantity() override;
  void SetQuantity(const std::string& value) override;
  std::string GetDenomination() override;
  void SetDenomination(const std::string& value) override;

 protected:
  std::string ReadCEPart(std::int32_t part) override;
  void WriteCEPart(std::int32_t part, const std::string& value) override;
};

// A multiplexed array: each repeat of the field is one sample, its components the sample's
// values in order.
class THL7MA : public THL7MessageBase, public virtual IHL7MA {
 public:
  explicit THL7MA(THL7MessageBase* segment) : THL7MessageBase(segment) {}

  // The values of sample `index` (repeat index + 1); an empty list for a sample not there.
  TStringList GetSampleValue(std::int32_t index) override;
  // Deletes every repeat of the field, from the last.
  void Clear() override;
  std::int32_t SampleCount() override;
  // Writes item i to component i + 1; components past the list's count stay.
  void SetSampleValue(std::int32_t index, const TStringList& newValue) override;
  void WriteSampleValue(std::int32_t sampleIndex, std::int32_t positionIndex,
                        const std::string& value) override;
};

// A numeric array: a multiplexed array under its own interface.
class THL7NA : public THL7MA, public virtual IHL7NA {
 public:
  using THL7MA::THL7MA;
};

}  // namespace halyard
