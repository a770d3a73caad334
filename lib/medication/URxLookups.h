// The small records of the prescribable catalogue and their lists: drug source, generic name,
// pregnancy category, drug in sport, indication, consumer medicine information entry,
// supplementary flag, code mapping, poison schedule entry, streamlined authority and route.
#pragma once

#include <cstdint>
#include <string>

#include "medication/UMedicationCore.h"
#include "medication/URxBaseObject.h"

namespace halyard {

// ---- Record interfaces

class IRxDrugSource : public virtual IRxBaseLookup {
 public:
  // The record classes answer a HALYARD_RX_PROPERTY either with HALYARD_RX_FIELD, which also gives
  // a starting value, or with a handwritten Get and Set pair where a write does more than store. A
  // property added here needs one of the two in the matching TRx class, or that class stays
  // abstract and can't be created.
  HALYARD_RX_PROPERTY(std::int32_t, DrugSource_Id)
  HALYARD_RX_PROPERTY(std::string, Title)
};

// The base is inherited virtually so that a class reaching IRxBaseLookup along several virtual
// paths holds one copy of it. Dropping "virtual" on a record interface could give such a class two
// copies and make conversions to the base ambiguous.
class IRxGeneric : public virtual IRxBaseLookup {
 public:
  HALYARD_RX_PROPERTY(std::string, Generic)
  HALYARD_RX_PROPERTY(std::int32_t, Generic_Id)
};

class IRxPregnancyCategory : public virtual IRxBaseLookup {
 public:
  virtual std::string GetAsHTML() = 0;
  HALYARD_RX_PROPERTY(std::string, Description)
  HALYARD_RX_PROPERTY(std::int32_t, PregnancyCategory_ID)
};

class IRxSportData : public virtual IRxBaseLookup {
 public:
  // Nothing in the interface ties the three prohibition flags to each other, so setting one must
  // not be taken to set the others; read the flag that fits the question.
  HALYARD_RX_PROPERTY(std::string, Description)
  HALYARD_RX_PROPERTY(bool, Prohibited)
  HALYARD_RX_PROPERTY(bool, ProhibitedInCompetition)
  HALYARD_RX_PROPERTY(bool, ProhibitedInSport)
  HALYARD_RX_PROPERTY(std::string, ProhibitedInSportNote)
  HALYARD_RX_PROPERTY(TRxRegion, RegionCode)
  HALYARD_RX_PROPERTY(std::int32_t, Sport_ID)
  HALYARD_RX_PROPERTY(bool, TherapeuticUseExempt)
  HALYARD_RX_PROPERTY(std::string, TherapeuticUseNote)
};

class IRxIndication : public virtual IRxBaseLookup {
 public:
  // The writes of the three texts store them trimmed.
  HALYARD_RX_PROPERTY(std::string, AbrevIndication)
  HALYARD_RX_PROPERTY(std::string, Indication)
  HALYARD_RX_PROPERTY(std::int32_t, Indications_ID)
  HALYARD_RX_PROPERTY(std::string, Note)
};

class IRxCMI : public virtual IRxBaseLookup {
 public:
  // Writing the leaflet text also sets Loaded to whether it is not blank.
  HALYARD_RX_PROPERTY(std::string, CMI)
  HALYARD_RX_PROPERTY(std::string, CMIDescription)
  HALYARD_RX_PROPERTY(std::int32_t, CMI_ID)
  HALYARD_RX_PROPERTY(bool, Loaded)
};

class IRxSupplementaryFlag : public virtual IRxBaseLookup {
 public:
  HALYARD_RX_PROPERTY(std::int32_t, Id)
  HALYARD_RX_PROPERTY(std::string, Name)
  HALYARD_RX_PROPERTY(std::string, StringValue)
};

// A mapping ties a source record, given by Source_ID and Source_Type together, to one code. The
// same Source_ID under two Source_Type values means two different sources, so look-ups have to
// give both.
class IRxCodeMappingItem : public virtual IRxBaseLookup {
 public:
  HALYARD_RX_PROPERTY(std::string, CodeSubType)
  HALYARD_RX_PROPERTY(std::string, CodeType)
  HALYARD_RX_PROPERTY(std::string, CodeValue)
  HALYARD_RX_PROPERTY(std::int32_t, Mapping_ID)
  HALYARD_RX_PROPERTY(std::int32_t, Source_ID)
  HALYARD_RX_PROPERTY(std::int32_t, Source_Type)
  HALYARD_RX_PROPERTY(std::string, AMTDescription)
  // The parts of CodeValue between ":" separators (none for the empty value, no empty part
  // after a final separator).
  virtual int GetTokenCount() = 0;
  // CodeValue up to the first ":".
  virtual std::string GetFirstToken() = 0;
  // The zero-based part; "" past the last.
  virtual std::string GetToken(int index) = 0;
  // The same source, coding system, concept class and code (letter case counting); the stored
  // identifier and the description are not compared.
  virtual bool SameValues(const TRef<IRxCodeMappingItem>& CompareItem) = 0;
};

class IRxPoisonScheduleItem : public virtual IRxBaseLookup {
 public:
  // The write stores the schedule trimmed.
  HALYARD_RX_PROPERTY(std::string, Schedule)
  HALYARD_RX_PROPERTY(std::int32_t, ID)
  HALYARD_RX_PROPERTY(std::int32_t, PackID)
  HALYARD_RX_PROPERTY(TRxRegion, RegionCode)
};

class IRxStreamlinedAuthorityItem : public virtual IRxBaseLookup {
 public:
  HALYARD_RX_PROPERTY(std::string, AuthorityCode)
  HALYARD_RX_PROPERTY(bool, DateRequired)
  HALYARD_RX_PROPERTY(std::int32_t, ID)
  HALYARD_RX_PROPERTY(std::string, Indication)
  HALYARD_RX_PROPERTY(std::int32_t, Miscellaneous)
  HALYARD_RX_PROPERTY(std::int32_t, Pack_ID)
  HALYARD_RX_PROPERTY(bool, TextRequired)
};

class IRxRouteItem : public virtual IRxBaseLookup {
 public:
  HALYARD_RX_PROPERTY(std::int32_t, CompoundContentID)
  HALYARD_RX_PROPERTY(std::string, RouteDescription)
  HALYARD_RX_PROPERTY(std::int32_t, RouteID)
};

// ---- List interfaces

class IRxGenericList : public virtual IRxBaseLookUpList {
 public:
  virtual std::string GetAsHTML() = 0;
  // The trimmed names joined by "/".
  virtual std::string ToString() = 0;
};

class IRxDrugsInSport : public virtual IRxBaseLookUpList {
 public:
  // Takes the owner's identifier and keeps nothing of it.
  virtual void AssignSourceID(std::int32_t ID) = 0;
  virtual std::string GetAsHTML() = 0;
  // The descriptions that are not blank, joined by "; ".
  virtual std::string ToString() = 0;
};

// Adds no methods, but gives the leaflet list a type of its own, so a TRef to another kind of list
// can't be passed by mistake where this one is expected.
class IRxCMIList : public virtual IRxBaseLookUpList {};

class IRxSupplementaryFlags : public virtual IRxBaseLookUpList {};

class IRxCodeMappings : public virtual IRxBaseLookUpList {
 public:
  // Writes the owner's identifier into every mapping's Source_ID.
  virtual void AssignSourceID(std::int32_t ID) = 0;
  // The code of the first mapping matching all four exactly (letter case counting); "" for none.
  virtual std::string GetMappingValue(std::int32_t SourceID, std::int32_t SourceType,
                                      const std::string& CodingType,
                                      const std::string& CodingSubType) = 0;
  // New lists sharing the matching mappings; the texts compare ignoring letter case.
  virtual TRef<IRxCodeMappings> WithSourceID(std::int32_t SourceID) = 0;
  // The filters can be chained, as in WithSourceType(2) followed by WithCodeType("amt"). Each step
  // builds another list and leaves the one it was called on as it was, though the mappings inside
  // are the same objects in all of them.
  virtual TRef<IRxCodeMappings> WithSourceType(std::int32_t SourceType) = 0;
  virtual TRef<IRxCodeMappings> WithCodeType(const std::string& CodeType) = 0;
  virtual TRef<IRxCodeMappings> WithCodeSubType(const std::string& CodeSubType) = 0;
  // The mapping at index 0, or null (the list's own First gives the untyped entry).
  virtual TRef<IRxCodeMappingItem> FirstMapping() = 0;
  // Adds the mapping unless one with the same values is there.
  virtual void AddUnique(const TRef<IRxCodeMappingItem>& MappingItem) = 0;
  // The code or description of the first AMT mapping of that concept class; "" for none.
  virtual std::string GetAMTCode(const std::string& CodeSubType) = 0;
  // Reads the same mapping as GetAMTCode for an unchanged list, so the two results belong
  // together. An empty result can also mean that the mapping was found but has no description.
  virtual std::string GetAMTDescription(const std::string& CodeSubType) = 0;
};

class IRxPoisonSchedule : public virtual IRxBaseLookUpList {
 public:
  virtual void AssignSourceID(std::int32_t ID) = 0;
  virtual std::string GetAsHTML() = 0;
  // Some entry is "S8" (any case) for the region or for ANYWHERE.
  virtual bool IsSchedule8(const std::string& location) = 0;
  // One "S8" entry for ANYWHERE makes this true whatever location is asked for; an "S8" entry for
  // a single region counts for that region only.
  virtual bool IsSchedule8(TRxRegion location) = 0;
};

class IRxStreamlinedAuthorityList : public virtual IRxBaseLookUpList {
 public:
  virtual void AssignSourceID(std::int32_t ID) = 0;
  // {"Title": "StreamlinedAuthorities", "Authority": [...]} as text; no array when empty.
  virtual std::string ToJSON() = 0;
  // Ascending by AuthorityCode in character-code order; equal codes keep their order.
  virtual void Sort() = 0;
};

class IRxRouteList : public virtual IRxBaseLookUpList {
 public:
  virtual void AssignSourceID(std::int32_t ID) = 0;
  // The trimmed descriptions joined by "; ".
  virtual std::string AsString() = 0;
};

// ---- Records

class TRxDrugSource : public TRxBaseObject, public virtual IRxDrugSource {
 public:
  // Has to be spelled out because declaring the constructor below suppresses the implicit default
  // one. Records with no other constructor, such as TRxGeneric, do without this line.
  TRxDrugSource() = default;
  TRxDrugSource(std::int32_t ID, const std::string& Description);
  // Static, so it is called on the concrete class, while the result is typed as the interface;
  // callers then depend on the interface alone.
  static TRef<IRxDrugSource> FromJSON(const TRef<IJSONObject>& JSONObject);
  // The qualified name is essential: an unqualified call would find this same method and recurse
  // without end. The other records repeat this forwarding for the same reason.
  std::string ReplaceSubSupTags(const std::string& text) override {
    return TRxBaseObject::ReplaceSubSupTags(text);
  }
  TRef<IJSONObject> GetAsJSONObject() override;
  // The identifier starts at 0, so a record that was not filled can't be told from one whose
  // identifier really is 0.
  HALYARD_RX_FIELD(std::int32_t, DrugSource_Id, 0)
  HALYARD_RX_FIELD(std::string, Title, {})
};

class TRxGeneric : public TRxBaseObject, public virtual IRxGeneric {
 public:
  static TRef<IRxGeneric> FromJSON(const TRef<IJSONObject>& JSONObject);
  std::string ReplaceSubSupTags(const std::string& text) override {
    return TRxBaseObject::ReplaceSubSupTags(text);
  }
  TRef<IJSONObject> GetAsJSONObject() override;
  HALYARD_RX_FIELD(std::string, Generic, {})
  HALYARD_RX_FIELD(std::int32_t, Generic_Id, 0)
};

class TRxPregnancyCategory : public TRxBaseObject, public virtual IRxPregnancyCategory {
 public:
  TRxPregnancyCategory() = default;
  TRxPregnancyCategory(std::int32_t ID, const std::string& PregnancyAdvice);
  static TRef<IRxPregnancyCategory> FromJSON(const TRef<IJSONObject>& JSONObject);
  std::string ReplaceSubSupTags(const std::string& text) override {
    return TRxBaseObject::ReplaceSubSupTags(text);
  }
  TRef<IJSONObject> GetAsJSONObject() override;
  std::string GetAsHTML() override;
  HALYARD_RX_FIELD(std::string, Description, {})
  HALYARD_RX_FIELD(std::int32_t, PregnancyCategory_ID, 0)
};

class TRxSportData : public TRxBaseObject, public virtual IRxSportData {
 public:
  static TRef<IRxSportData> FromJSON(const TRef<IJSONObject>& JSONObject);
  std::string ReplaceSubSupTags(const std::string& text) override {
    return TRxBaseObject::ReplaceSubSupTags(text);
  }
  TRef<IJSONObject> GetAsJSONObject() override;
  // A new record reads as not prohibited, not exempt and of UNDEFINED region. These starting
  // values look the same as a real "not prohibited" answer, so a false flag alone does not show
  // that the record was filled.
  HALYARD_RX_FIELD(std::string, Description, {})
  HALYARD_RX_FIELD(bool, Prohibited, false)
  HALYARD_RX_FIELD(bool, ProhibitedInCompetition, false)
  HALYARD_RX_FIELD(bool, ProhibitedInSport, false)
  HALYARD_RX_FIELD(std::string, ProhibitedInSportNote, {})
  HALYARD_RX_FIELD(TRxRegion, RegionCode, TRxRegion::UNDEFINED)
  HALYARD_RX_FIELD(std::int32_t, Sport_ID, 0)
  HALYARD_RX_FIELD(bool, TherapeuticUseExempt, false)
  HALYARD_RX_FIELD(std::string, TherapeuticUseNote, {})
};

class TRxIndication : public TRxBaseObject, public virtual IRxIndication {
 public:
  static TRef<IRxIndication> FromJSON(const TRef<IJSONObject>& JSONObject);
  std::string ReplaceSubSupTags(const std::string& text) override {
    return TRxBaseObject::ReplaceSubSupTags(text);
  }
  TRef<IJSONObject> GetAsJSONObject() override;
  // Returns a copy, so changing the returned text leaves the record alone; a change has to go back
  // through the setter.
  std::string GetAbrevIndication() override { return FAbrevIndication; }
  // Handwritten because it trims: writing "  pain " makes the next read give "pain". A
  // HALYARD_RX_FIELD in its place would have no step for that.
  void SetAbrevIndication(const std::string& value) override;
  std::string GetIndication() override { return FIndication; }
  void SetIndication(const std::string& value) override;
  std::string GetNote() override { return FNote; }
  void SetNote(const std::string& value) override;
  HALYARD_RX_FIELD(std::int32_t, Indications_ID, 0)

 private:
  // These hold the trimmed forms. A method of this class that assigns one directly bypasses the
  // trimming in the setters, and later comparisons or joins would then see the stray blanks.
  std::string FAbrevIndication;
  std::string FIndication;
  std::string FNote;
};

class TRxCMI : public TRxBaseObject, public virtual IRxCMI {
 public:
  TRxCMI() = default;
  // Sets the leaflet text directly: Loaded stays false.
  TRxCMI(std::int32_t ID, const std::string& Description, const std::string& CMIValue);
  static TRef<IRxCMI> FromJSON(const TRef<IJSONObject>& JSONObject);
  std::string ReplaceSubSupTags(const std::string& text) override {
    return TRxBaseObject::ReplaceSubSupTags(text);
  }
  TRef<IJSONObject> GetAsJSONObject() override;
  std::string GetCMI() override { return FCMI; }
  // Order matters when Loaded is also set by hand, because this write replaces it. SetLoaded(true)
  // followed by SetCMI("  ") ends with Loaded false; the reverse order ends with true.
  void SetCMI(const std::string& value) override;
  HALYARD_RX_FIELD(std::string, CMIDescription, {})
  HALYARD_RX_FIELD(std::int32_t, CMI_ID, 0)
  HALYARD_RX_FIELD(bool, Loaded, false)

 private:
  std::string FCMI;
};

class TRxSupplementaryFlag : public TRxBaseObject, public virtual IRxSupplementaryFlag {
 public:
  static TRef<IRxSupplementaryFlag> FromJSON(const TRef<IJSONObject>& JSONObject);
  std::string ReplaceSubSupTags(const std::string& text) override {
    return TRxBaseObject::ReplaceSubSupTags(text);
  }
  TRef<IJSONObject> GetAsJSONObject() override;
  HALYARD_RX_FIELD(std::int32_t, Id, 0)
  HALYARD_RX_FIELD(std::string, Name, {})
  HALYARD_RX_FIELD(std::string, StringValue, {})
};

// The JSON key for the code is "CodedValue", not the property's spelling CodeValue. The concept
// class is not among the required keys, so code reading CodeSubType must be ready for an empty
// one.
class TRxCodeMappingItem : public TRxBaseObject, public virtual IRxCodeMappingItem {
 public:
  TRxCodeMappingItem() = default;
  // The two numbers and the three texts are each of one type, so the compiler accepts swapped
  // arguments. The order is source, source type, coding system, concept class, code. Mapping_ID
  // and AMTDescription are not parameters and need their own setters.
  TRxCodeMappingItem(std::int32_t SourceID, std::int32_t SourceType, const std::string& CodingType,
                     const std::string& CodingSubType, const std::string& CodingValue);
  // "SourceId", "SourceType", "CodeType" and "CodedValue" are required.
  static TRef<IRxCodeMappingItem> FromJSON(const TRef<IJSONObject>& JSONObject);
  std::string ReplaceSubSupTags(const std::string& text) override {
    return TRxBaseObject::ReplaceSubSupTags(text);
  }
  TRef<IJSONObject> GetAsJSONObject() override;
  // For "12:34:" the count is 2, since the final separator opens no further part; for an empty
  // CodeValue it is 0.
  int GetTokenCount() override;
  std::string GetFirstToken() override;
  // For "12:34:" index 0 gives "12", index 1 gives "34" and index 2 gives "". Compare the index
  // with GetTokenCount when an empty part must be told from one past the end.
  std::string GetToken(int index) override;
  // Mappings with codes "ab1" and "AB1" are different here, while two that differ only in
  // Mapping_ID or AMTDescription are the same.
  bool SameValues(const TRef<IRxCodeMappingItem>& CompareItem) override;
  HALYARD_RX_FIELD(std::string, CodeSubType, {})
  HALYARD_RX_FIELD(std::string, CodeType, {})
  HALYARD_RX_FIELD(std::string, CodeValue, {})
  HALYARD_RX_FIELD(std::int32_t, Mapping_ID, 0)
  HALYARD_RX_FIELD(std::int32_t, Source_ID, 0)
  HALYARD_RX_FIELD(std::int32_t, Source_Type, 0)
  HALYARD_RX_FIELD(std::string, AMTDescription, {})
};

class TRxPoisonScheduleItem : public TRxBaseObject, public virtual IRxPoisonScheduleItem {
 public:
  TRxPoisonScheduleItem() = default;
  // The schedule's own identifier comes before the pack's; both are plain integers, so a swap
  // compiles unnoticed.
  TRxPoisonScheduleItem(std::int32_t ScheduleIdentity, std::int32_t PackIdentity,
                        TRxRegion RegionIdentity, const std::string& ScheduleInfo);
  // "RegionName" counts only without "RegionCode".
  static TRef<IRxPoisonScheduleItem> FromJSON(const TRef<IJSONObject>& JSONObject);
  std::string ReplaceSubSupTags(const std::string& text) override {
    return TRxBaseObject::ReplaceSubSupTags(text);
  }
  TRef<IJSONObject> GetAsJSONObject() override;
  std::string GetSchedule() override { return FSchedule; }
  // Trimming on write lets " s8 " be stored as "s8", which IsSchedule8 then accepts because it
  // ignores letter case but looks for that exact text.
  void SetSchedule(const std::string& value) override;
  TRxRegion GetRegionCode() override { return FRegionCode; }
  // A value outside the enumeration is kept as UNDEFINED.
  void SetRegionCode(const TRxRegion& value) override;
  HALYARD_RX_FIELD(std::int32_t, ID, 0)
  HALYARD_RX_FIELD(std::int32_t, PackID, 0)

 private:
  std::string FSchedule;
  // Kept by hand rather than through HALYARD_RX_FIELD because the setter has to check the value.
  // An entry left UNDEFINED is not one for ANYWHERE, so it does not count for all locations.
  TRxRegion FRegionCode = TRxRegion::UNDEFINED;
};

class TRxStreamlinedAuthorityItem : public TRxBaseObject,
                                    public virtual IRxStreamlinedAuthorityItem {
 public:
  TRxStreamlinedAuthorityItem() = default;
  // The three leading integers are the record, the pack and the miscellaneous value, and the two
  // closing flags are date, then text. Neighbours share a type, so a wrong order is not reported
  // by the compiler.
  TRxStreamlinedAuthorityItem(std::int32_t SAIdentity, std::int32_t PackIdentity, std::int32_t Misc,
                              const std::string& AuthCode, const std::string& AuthIndication,
                              bool DateNeeded, bool TextNeeded);
  static TRef<IRxStreamlinedAuthorityItem> FromJSON(const TRef<IJSONObject>& JSONObject);
  std::string ReplaceSubSupTags(const std::string& text) override {
    return TRxBaseObject::ReplaceSubSupTags(text);
  }
  TRef<IJSONObject> GetAsJSONObject() override;
  HALYARD_RX_FIELD(std::string, AuthorityCode, {})
  HALYARD_RX_FIELD(bool, DateRequired, false)
  HALYARD_RX_FIELD(std::int32_t, ID, 0)
  HALYARD_RX_FIELD(std::string, Indication, {})
  HALYARD_RX_FIELD(std::int32_t, Miscellaneous, 0)
  HALYARD_RX_FIELD(std::int32_t, Pack_ID, 0)
  HALYARD_RX_FIELD(bool, TextRequired, false)
};

class TRxRouteItem : public TRxBaseObject, public virtual IRxRouteItem {
 public:
  static TRef<IRxRouteItem> FromJSON(const TRef<IJSONObject>& JSONObject);
  std::string ReplaceSubSupTags(const std::string& text) override {
    return TRxBaseObject::ReplaceSubSupTags(text);
  }
  TRef<IJSONObject> GetAsJSONObject() override;
  HALYARD_RX_FIELD(std::int32_t, CompoundContentID, 0)
  HALYARD_RX_FIELD(std::string, RouteDescription, {})
  HALYARD_RX_FIELD(std::int32_t, RouteID, 0)
};

// ---- Lists

class TRxGenericList : public TRxList<IRxGeneric, IRxGenericList> {
 public:
  static TRef<IRxGenericList> FromJSON(const TRef<IJSONArray>& AnArray);
  std::string GetAsHTML() override;
  // The names " codeine " and "paracetamol" give "codeine/paracetamol".
  std::string ToString() override;
};

// TRxList takes the record interface and the list interface; it has to derive from the second for
// the overrides below to compile.
class TRxDrugsInSport : public TRxList<IRxSportData, IRxDrugsInSport> {
 public:
  static TRef<IRxDrugsInSport> FromJSON(const TRef<IJSONArray>& AnArray);
  // The empty body is deliberate: IRxDrugsInSport declares the method pure, so without an override
  // the class could not be created, and a sport record has no property for an owner.
  void AssignSourceID(std::int32_t) override {}
  std::string GetAsHTML() override;
  // Descriptions "A", " " and "B" give "A; B": the blank one leaves no doubled separator.
  std::string ToString() override;
};

class TRxCMIList : public TRxList<IRxCMI, IRxCMIList> {
 public:
  static TRef<IRxCMIList> FromJSON(const TRef<IJSONArray>& AnArray);
};

// AssignToJSONArray shares the flags' objects with the array, so a later edit made through the
// array reaches the flag's object too. As it appends, a second call on the same array adds the
// flags again.
class TRxSupplementaryFlags : public TRxList<IRxSupplementaryFlag, IRxSupplementaryFlags> {
 public:
  static TRef<IRxSupplementaryFlags> FromJSON(const TRef<IJSONArray>& AnArray);
  // Appends each flag's own JSON object (not a copy); empty entries are skipped.
  void AssignToJSONArray(const TRef<IJSONArray>& A) override;
};

class TRxCodeMappings : public TRxList<IRxCodeMappingItem, IRxCodeMappings> {
 public:
  static TRef<IRxCodeMappings> FromJSON(const TRef<IJSONArray>& AnArray);
  // Overwrites the source in the shared records, so calling it on a list made by a With method
  // also changes the mappings seen through the original list. After AssignSourceID(7),
  // WithSourceID(7) keeps all the mappings and WithSourceID(8) keeps none.
  void AssignSourceID(std::int32_t ID) override;
  // Stricter than the filters: with a stored type "AMT", asking for "amt" finds nothing here,
  // while WithCodeType("amt") keeps the mapping. An empty result may also be the empty code of a
  // mapping that did match.
  std::string GetMappingValue(std::int32_t SourceID, std::int32_t SourceType,
                              const std::string& CodingType,
                              const std::string& CodingSubType) override;
  TRef<IRxCodeMappings> WithSourceID(std::int32_t SourceID) override;
  TRef<IRxCodeMappings> WithSourceType(std::int32_t SourceType) override;
  TRef<IRxCodeMappings> WithCodeType(const std::string& CodeType) override;
  TRef<IRxCodeMappings> WithCodeSubType(const std::string& CodeSubType) override;
  // Null for an empty list, so a result taken after a filter needs a check before use.
  TRef<IRxCodeMappingItem> FirstMapping() override;
  // Source_ID takes part in the comparison. In a list already assigned to source 5, a mapping with
  // the same code but Source_ID 0 is still added, so set the source first. A match that only
  // brings a new description is dropped and the old description stays.
  void AddUnique(const TRef<IRxCodeMappingItem>& MappingItem) override;
  std::string GetAMTCode(const std::string& CodeSubType) override;
  std::string GetAMTDescription(const std::string& CodeSubType) override;

 private:
  // A template can be instantiated only where its body is visible, so the members that call this
  // belong in the same source file as its definition.
  template <class Match>
  TRef<IRxCodeMappings> Filtered(Match match);
  TRef<IRxCodeMappingItem> FirstAMT(const std::string& CodeSubType);
};

class TRxPoisonSchedule : public TRxList<IRxPoisonScheduleItem, IRxPoisonSchedule> {
 public:
  static TRef<IRxPoisonSchedule> FromJSON(const TRef<IJSONArray>& AnArray);
  void AssignSourceID(std::int32_t ID) override;
  std::string GetAsHTML() override;
  // Both overloads have to be overridden; leaving one out would keep the class abstract and hide
  // that form from calls made through this type.
  bool IsSchedule8(const std::string& location) override;
  bool IsSchedule8(TRxRegion location) override;
};

// Codes are ordered as text, not as numbers: "10234" comes before "9876" because "1" precedes "9".
// With an empty entry in the middle, the sequence "B", empty, "A" becomes "A", empty, "B", so the
// positions of empty entries survive a sort.
class TRxStreamlinedAuthorityList
    : public TRxList<IRxStreamlinedAuthorityItem, IRxStreamlinedAuthorityList> {
 public:
  static TRef<IRxStreamlinedAuthorityList> FromJSON(const TRef<IJSONArray>& AnArray);
  void AssignSourceID(std::int32_t ID) override;
  // An empty list yields an object with only "Title", so a reader of the text must take a missing
  // "Authority" as no entries.
  std::string ToJSON() override;
  // Empty entries stay where they are; the records around them are ordered.
  void Sort() override;
};

class TRxRouteList : public TRxList<IRxRouteItem, IRxRouteList> {
 public:
  static TRef<IRxRouteList> FromJSON(const TRef<IJSONArray>& AnArray);
  void AssignSourceID(std::int32_t ID) override;
  // The descriptions " Oral" and "Topical " give "Oral; Topical".
  std::string AsString() override;
};

}  // namespace halyard
