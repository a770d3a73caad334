// The shape every segment metadata class shares: the list of field paths of a segment kind
// ("dtHL7ST:Placer_Order_Number.EntityIdentifier", each with the index of its branch), the
// look-up of a field name for a set of data-type tags, and the text carrier in which plain
// values travel. The catalogues (HL7ZDLMessageObjects_MD …) derive from TSegmentMetadata.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/StringList.h"
#include "core/ebInterfaceBase.h"
#include "hl7/HL7EnumsGen.h"
#include "hl7/metadata/HL7EditingModelIntf.h"
#include "hl7/metadata/HL7MetadataAccess.h"

namespace halyard {

// The assertion texts of the look-ups (a field name or tag name follows each).
inline constexpr const char* kInvalidDatatypeForField = "Invalid datatype for Field: ";
inline constexpr const char* kDidNotFindDatatype = "Did not find datatype: ";

// The member of THL7DataType named `name`, case ignored; an assertion failure
// "Did not find datatype: <name>" when there is none.
THL7DataType StrToDataType(std::string_view name);
// The member's own name ("dtHL7ST").
std::string DataTypeName(THL7DataType dataType);

// `maleText` when `sex` is one of M, MALE, MAN, BOY; `femaleText` for F, FEMALE, WOMAN, GIRL (case
// ignored, not trimmed); "" otherwise, also for "".
std::string SexToText(const std::string& sex, const std::string& maleText,
                      const std::string& femaleText);
inline std::string GenderWord(const std::string& sex, const std::string& maleText,
                              const std::string& femaleText) {
  return SexToText(sex, maleText, femaleText);
}

// The text carrier of field values: one text, offered as IHL7SimpleTypes.
class TSimpleHL7DataType : public TebInterfacedObject, public virtual IHL7SimpleTypes {
 public:
  TSimpleHL7DataType() = default;
  // The text is `value`, or, when both are non-empty, `header`, a blank and `value`.
  TSimpleHL7DataType(const std::string& value, const std::string& header);
  static TRef<IHL7SimpleTypes> CreateValued(const std::string& value, const std::string& header);

  std::string GetSimpleTypeValue(bool wordWrapped) override;
  void SetSimpleTypeValue(const std::string& value) override;

 private:
  std::string FValue;
};

class TSegmentMetadataBase {
 public:
  // Asserts that a model is given; the model is kept, not owned.
  explicit TSegmentMetadataBase(IHL7MetadataModel* editingModel);
  virtual ~TSegmentMetadataBase();
  TSegmentMetadataBase(const TSegmentMetadataBase&) = delete;
  TSegmentMetadataBase& operator=(const TSegmentMetadataBase&) = delete;

  // The field paths, sorted and compared without case, duplicates ignored; each entry's object
  // is its index (MetadataIndexOf).
  const TStringList& Metadata() const { return FMetadata; }
  // Replaces the paths by a copy of `paths` (texts and objects).
  void SetMetadata(const TStringList& paths);
  static int MetadataIndexOf(const TStringList& paths, int position);

  // The index of the path that names `fieldName`: the first tag, in the enumeration's order, of
  // `dataTypes` (every tag when it holds dtHL7All) under which the name is registered, else the
  // name under "dtHL7ST:"; an assertion failure "Invalid datatype for Field: <name>" otherwise.
  // Case is ignored.
  int FieldMetadataIndex(THL7DataTypes dataTypes, const std::string& fieldName) const;
  // Adds to `list`, in the paths' order, the field name of every path whose tag is in
  // `dataTypes` (or every path for dtHL7All). A path without a colon is an assertion failure.
  void FilteredMetadata(THL7DataTypes dataTypes, TStringList& list) const;

 protected:
  IHL7MetadataModel& Model() const { return *FModel; }
  // Adds the catalogue's paths with their indexes.
  void RegisterPaths(const TMetadataPathEntry* entries, int count);
  // The model's segment `segmentName` as I: null when the model gives none; EInvalidCast
  // "Interface not supported" for an object without I. The model raises for a missing segment.
  template <class I>
  TRef<I> ModelSegment(const std::string& segmentName) const {
    TRef<IInterface> segment = FModel->MetadataSegment(segmentName);
    if (!segment) return nullptr;
    TRef<I> typed = Supports<I>(segment);
    if (!typed) RaiseMetadataCast();
    return typed;
  }

 private:
  void Reindex();

  IHL7MetadataModel* FModel;
  TStringList FMetadata;
  // Lower-cased field name -> (tag ordinal, index) of each path naming it, by tag order.
  std::unordered_map<std::string, std::vector<std::pair<int, int>>> FByName;
};

class TSegmentMetadata : public TSegmentMetadataBase {
 public:
  using TSegmentMetadataBase::TSegmentMetadataBase;
  // The value of the named field of the model's segment: IHL7SimpleTypes for texts, the
  // segment's own object for composites and lists; null where there is nothing to give.
  virtual TRef<IInterface> GetFieldValue(THL7DataTypes dataTypes, const std::string& fieldName) = 0;
  // Stores `value` into the named field. `fieldsToSignal` (the field link's list) gains the names
  // of list fields that a derived path changed (only STF adds any).
  virtual void SetFieldValue(THL7DataTypes dataTypes, const std::string& fieldName,
                             const TRef<IInterface>& value, TStringList* fieldsToSignal) = 0;
};

// A catalogue over the segment interface I: the generated registration list and index
// dispatch of hl7/HL7<SEG>MetadataGen.h, with the branches the generator leaves (display and
// special paths) in ReadSpecial and WriteSpecial. Every call asks the model for the segment; with
// none, a read gives null and a write does nothing, before the field name is looked up.
template <class I>
class TCatalogueMetadata : public TSegmentMetadata {
 public:
  using TReadPath = bool (*)(I& segment, int index, TRef<IInterface>& result);
  using TWritePath = bool (*)(I& segment, int index, const TRef<IInterface>& value);

  TRef<IInterface> GetFieldValue(THL7DataTypes dataTypes, const std::string& fieldName) override {
    TRef<I> segment = Segment();
    if (!segment) return nullptr;
    const int index = FieldMetadataIndex(dataTypes, fieldName);
    TRef<IInterface> result;
    if (FRead(*segment, index, result)) return result;
    return ReadSpecial(*segment, index);
  }

  void SetFieldValue(THL7DataTypes dataTypes, const std::string& fieldName,
                     const TRef<IInterface>& value, TStringList* fieldsToSignal) override {
    TRef<I> segment = Segment();
    if (!segment) return;
    const int index = FieldMetadataIndex(dataTypes, fieldName);
    if (!FWrite(*segment, index, value)) WriteSpecial(*segment, index, value);
    Written(index, fieldsToSignal);
  }

  // The model's segment of this catalogue (null when the model gives none).
  TRef<I> Segment() const { return ModelSegment<I>(FSegmentName); }

 protected:
  TCatalogueMetadata(IHL7MetadataModel* editingModel, const char* segmentName,
                     const TMetadataPathEntry* paths, int count, TReadPath read, TWritePath write)
      : TSegmentMetadata(editingModel), FSegmentName(segmentName), FRead(read), FWrite(write) {
    RegisterPaths(paths, count);
  }

  // The hand-written branches; an index without one gives null and writes nothing.
  virtual TRef<IInterface> ReadSpecial(I&, int) { return nullptr; }
  virtual void WriteSpecial(I&, int, const TRef<IInterface>&) {}
  // After a write of `index` that raised nothing: the names of the fields a derived path changed,
  // added to the field link's list (null when the caller keeps none).
  virtual void Written(int, TStringList*) {}

 private:
  std::string FSegmentName;
  TReadPath FRead;
  TWritePath FWrite;
};

}  // namespace halyard
