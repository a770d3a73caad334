// The HL7 model's vocabulary (versions, enumerations, data-type, list and base interfaces, all
// generated from lib/hl7/tables) and the two base classes under the object model: the translator
// contract and the non-counting HL7 object.
#pragma once

#include <cstdint>
#include <string>

#include "core/Component.h"
#include "core/ebInterface.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/HL7EnumsGen.h"

namespace halyard {

class IFHS;  // the file header segment, declared with the segment interfaces

// Base of every segment and composite data-type object of the object model. It answers for its
// interfaces without owning its lifetime: _AddRef and _Release count nothing and return -1, and
// its owner frees it. Object-model classes pass the counting on to their root segment.
class THL7Object : public TPersistent, public virtual IHL7Assign, public virtual IebObjectInfo {
 public:
  std::int32_t _AddRef() override;
  std::int32_t _Release() override;
  std::string MyClassname() override;
  TObject* ObjectRef() override;
  // Does nothing here; segment classes that can be copied override it.
  void HL7Assign(const TRef<IInterface>& source, bool customWrite, THL7Version hl7Version) override;
};

// The contract of every translator: a message seen segment by segment as typed objects.
// Subclasses supply every abstract operation; this class adds creating a segment by name.
class THL7Translator : public TComponent {
 public:
  using TComponent::TComponent;

  std::string Translator_Type() { return GetTranslator_Type(); }
  std::int32_t Count() { return GetCount(); }

  virtual std::string GetTranslator_Type() = 0;
  virtual std::int32_t GetCount() = 0;
  // The segment object at `index` (from 0).
  virtual TRef<IInterface> GetSegment(std::int32_t index) = 0;
  virtual std::string GetSegmentName(std::int32_t index) = 0;
  // The message the translator works on (the property HL7Message).
  virtual TRef<IHL7Message> GetHL7Message() = 0;
  virtual void ReadData(THL7ChangeType changeType) = 0;
  virtual void Clear() = 0;
  // Clears `target`, writes every segment into it with WriteSegment, then calls its
  // CopyComplete.
  virtual void Copyto(THL7Translator& target) = 0;
  virtual void CopyComplete() = 0;
  // Adds a segment whose object is made for `version`; returns its index.
  virtual std::int32_t AddSegmentForVersion(const std::string& segmentName, THL7Version version,
                                            bool absolutePosition) = 0;
  virtual void CopyCurrentMessage(THL7Translator& target) = 0;
  virtual void DeleteSegment(std::int32_t index) = 0;
  virtual std::string ExtractCurrentMessage() = 0;
  // Adds a segment named `segmentName` and copies `newSegment` into it through HL7Assign.
  virtual TRef<IInterface> WriteSegment(const std::string& segmentName,
                                        const TRef<IInterface>& newSegment, bool customWrite,
                                        THL7Version hl7Version) = 0;
  virtual TRef<IFHS> FHS() = 0;
  // The segment at `index` made as the class named `nonStandardHL7Class`.
  virtual TRef<IInterface> GetSegmentOverloaded(std::int32_t index,
                                                const std::string& nonStandardHL7Class) = 0;
  virtual void MoveSegment(std::int32_t curIndex, std::int32_t newIndex) = 0;
  virtual void MoveSegments(std::int32_t curIndex, std::int32_t newIndex,
                            std::int32_t segmentCount) = 0;
  virtual void SwapSegment(std::int32_t index1, std::int32_t index2) = 0;

  // Adds a segment made for no particular version (hl7v_unknown, so version rules treat it as
  // the newest); returns its index.
  std::int32_t AddSegment(const std::string& segmentName, bool absolutePosition);
  // Adds a segment and returns its object.
  TRef<IInterface> AddNewSegment(const std::string& segmentName);
  // Adds a segment and asks its object for interface I: true with `segment` set when it serves
  // it, false with `segment` null when not (the segment stays added either way).
  template <class I>
  bool AddNewSegment(const std::string& segmentName, TRef<I>& segment) {
    return Supports<I>(AddNewSegment(segmentName), segment);
  }
};

}  // namespace halyard
