// The base of every object that shows part of an archetyped message as typed values: bound to one
// archetype and one message reader, it finds a node by its archetype path and reads the node's OBX
// on demand. Nothing is cached: every read walks the reader's tree again.
#pragma once

#include <cstdint>
#include <string>

#include "archetype/ArchetypedMessageReader.h"
#include "core/DateUtils.h"
#include "core/StringList.h"
#include "core/ebInterfaceBase.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IOBXGen.h"

namespace halyard {

// The text ReplaceRepeatOf writes for a "RepeatOf" component that has no parent index left.
inline constexpr const char* kRepeatOfWithoutIndex = "<error>";
inline constexpr const char* kRepeatOfPrefix = "RepeatOf";
// The first path component that stands for the object's root sub-ID (MakeChildPath).
inline constexpr const char* kRootPathComponent = "<root>";

// Paths are "."-separated components: the first names the archetype root and is not interpreted,
// each further one is a 1-based child position. A read succeeds only for a node that exists and
// has a segment of its own (a structural node fails every read but still counts its children).
class TebArchetypeIntfBase : public TebInterfacedObject {
 public:
  // A null `container` makes an object that counts its own references (hold it by MakeRef);
  // otherwise its count is the container's, and the container frees it.
  TebArchetypeIntfBase(IInterface* container, TRef<IArchetypedMessageReader> reader,
                       std::string archetypeID);
  ~TebArchetypeIntfBase() override;

  // The 1-based indexes of the repeats that enclose this object, outermost first, as decimal text.
  TStringList& ParentIndexes() { return FParentIndexes; }
  const TStringList& ParentIndexes() const { return FParentIndexes; }
  // The sub-ID of the archetype root this object stands for when nested in another archetype.
  const std::string& RootSubID() const { return FRootSubID; }
  virtual void SetRootSubID(const std::string& value) { FRootSubID = value; }
  const std::string& ArchetypeID() const { return FArchetypeID; }

  // The first component as it is; each later one beginning with "RepeatOf" replaced by the next
  // unused parent index, or by "<error>" once they are used up.
  static std::string ReplaceRepeatOf(const std::string& currentPath,
                                     const TStringList& parentIndexes);
  // As ReplaceRepeatOf without the last component (a final "." ends no component). A "RepeatOf"
  // without a parent index left is a programming error: an assertion failure.
  static std::string RemoveLastPathItem(const std::string& currentPath,
                                        const TStringList& parentIndexes);

 protected:
  // `path` when `prefix` is empty, else `prefix` + "." + `path` without its first component.
  static std::string MakeChildPath(const std::string& prefix, const std::string& path);

  // The node at `path` of the instance-th root of the archetype (0 the first); null when there is
  // none. A walk costs the path's length: each step is a child taken by its position.
  TArchetypeNode* FindNode(const std::string& path, std::int32_t instanceIndex = 0) const;
  // The children of the node at `path`, structural or not; 0 when there is no node.
  std::int32_t ChildCount(const std::string& path) const;

  // The typed reads, all of instance 0 but FindOBX. The outputs are set to their defaults before
  // the look-up (0, null, "", -30000; a recorded date is left as it is); the result says the node
  // exists and is not structural. Text values are the first repetition of OBX-5 as a simple
  // value; a value of another data type than the read needs raises EInvalidCast.
  bool FindOBX(const std::string& path, TRef<IOBX>& obx, std::int32_t instanceIndex) const;
  // Strict: a text that is not a number (an empty one included) raises EConvertError.
  bool GetDoubleValue(const std::string& path, double& value) const;
  // 0 for a text that is not a number. Units are a copy of OBX-6; the recorded date is OBX-14,
  // the current date and time when that is empty or no date.
  bool GetDoubleValueWithUnits(const std::string& path, double& value, TRef<IHL7CE>& units) const;
  bool GetDoubleValueWithUnitsAndDate(const std::string& path, double& value, TRef<IHL7CE>& units,
                                      TDateTime& recordedDate) const;
  // 0 for a text that is not an integer.
  bool GetIntegerValue(const std::string& path, std::int32_t& value) const;
  bool GetIntegerValueWithUnits(const std::string& path, std::int32_t& value,
                                TRef<IHL7CE>& units) const;
  bool GetIntegerValueWithUnitsAndDate(const std::string& path, std::int32_t& value,
                                       TRef<IHL7CE>& units, TDateTime& recordedDate) const;
  bool GetStringValue(const std::string& path, std::string& value) const;
  // The message's own coded value, not a copy.
  bool GetCEValue(const std::string& path, TRef<IHL7CE>& value) const;
  // The null date-time when the text is empty or no date.
  bool GetDateTimeValue(const std::string& path, TDateTime& value) const;

  // The pieces the reads are made of, for descendants that read a node their own way.
  static std::string SimpleText(const TRef<IOBX>& obx);
  static TRef<IHL7CE> CodedValue(const TRef<IOBX>& obx);
  static TRef<IHL7CE> CopyOfUnits(const TRef<IOBX>& obx);
  static TDateTime ObservationDate(const TRef<IOBX>& obx);

  std::string FArchetypeID;
  TRef<IArchetypedMessageReader> FReader;

 private:
  // The lenient number reads: 0 for a text that is no number; units and date when asked for.
  template <class TNumber>
  bool ReadNumber(const std::string& path, TNumber& value, TRef<IHL7CE>* units,
                  TDateTime* recordedDate) const;

  TStringList FParentIndexes;
  std::string FRootSubID;
};

}  // namespace halyard
