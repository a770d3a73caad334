// Archetype-driven forms as observations of the virtual medical record: IArchetypeData is the
// view of one form node as data (the archetype editor's panels implement it), and
// TArchetypeObservation reads its value, date, parent and components live from such a node.
// ParseSNValue splits a typed structured-numeric text into the components of an HL7 SN.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "core/AtomicRef.h"
#include "hl7/HL7DataTypesGen.h"
#include "vmr/ebGelloHL7Intf.h"

namespace halyard {
class TADLBase;
class THL7EditingModelBase;
}  // namespace halyard

namespace halyard::HL7_v2_VMR_V1 {

inline constexpr const char* kBadPathIndex = "bad path index.";
inline constexpr const char* kDoubleSNSeparator = "Double separator in SN value";
inline constexpr const char* kArchetypeDataMissing = "TArchetypeObservation needs a form node";
// The message an observation found by no path carries.
inline constexpr const char* kNullObservation = "Null Observation";
// The message a node's observation carries once the node is gone.
inline constexpr const char* kArchetypeNodeGone = "The form node of this observation is gone";

// One node of an archetype-driven form as data.
class IArchetypeData : public virtual IInterface {
 public:
  // Writes the node's data as OBX segments into `builder` (the second argument is 0 here).
  virtual void AddToResult(THL7EditingModelBase& builder, std::int32_t level) = 0;
  // The node's observation, made anew on each call.
  virtual TRef<IObservation> GetObservation() = 0;
  // The current value; an undefined value when the node has none.
  virtual TRef<IOCLAny> GetValue() = 0;
  virtual std::int32_t GetChildCount() = 0;
  // Index from 0.
  virtual TRef<IArchetypeData> GetChild(std::int32_t index) = 0;
  virtual TRef<IHL7CE> GetDataIdentifier() = 0;
  // The archetype item of the node; null when it has none. Not owned.
  virtual const TADLBase* GetDataItem() = 0;
  // An HL7 TS; "" when the form has no date.
  virtual std::string GetObservationDateTime() = 0;
  // None at the root.
  virtual TRef<IArchetypeData> GetParentData() = 0;
  // The node's position within the form.
  virtual std::string GetSubID() = 0;
};

// The base of form nodes that observations hold without keeping them alive: an observation of
// such a node answers undefined once the node is freed. A node of another implementation is
// held by a counted reference.
class TArchetypeDataBase : public TebInterfacedObject, public virtual IArchetypeData {
 public:
  using TLink = std::shared_ptr<std::atomic<IArchetypeData*>>;
  TArchetypeDataBase() : FLink(std::make_shared<std::atomic<IArchetypeData*>>(this)) {}
  ~TArchetypeDataBase() override { FLink->store(nullptr, std::memory_order_release); }
  const TLink& Link() const { return FLink; }

 private:
  TLink FLink;
};

// An observation whose content is read from a form node.
class TArchetypeObservation : public TObservation, public virtual IHL7Observation {
 public:
  // AData must be given (an assertion failure otherwise). The code and the unique id are taken
  // now; IsUndefined makes the observation an undefined value from the start.
  static TRef<TArchetypeObservation> CreateForPanel(const TRef<IArchetypeData>& AData, bool IsUndefined);

  // Read through the node: the kept sequence of the children's observations (made on first
  // read), the node's value, its date (the current time when it has none) and the archetype of
  // its item. Writing them changes nothing.
  TRef<ISequence_Observation_> Getcomponents() override;
  void Setcomponents(const TRef<ISequence_Observation_>&) override {}
  TRef<IOCLAny> Getvalue() override;
  void Setvalue(const TRef<IOCLAny>&) override {}
  TRef<ITS> GetdateTime() override;
  void SetdateTime(const TRef<ITS>&) override {}
  // Undefined once the node is gone.
  bool unDefined() override;

  // IHL7Observation
  TRef<IOBX> GetOBX() override;
  TRef<IObservation> FindObservationByPath(const std::string& Path) override;
  std::string GetarchetypeID() override;
  TRef<IObservation> GetParentObservation() override;
  void SetarchetypeID(const std::string&) override {}

 private:
  TRef<IArchetypeData> Node();

  // Made on first read, once whichever thread asks first.
  TAtomicRef<ISequence_Observation_> Fcomponents;
  TAtomicRef<IOBX> FOBX;
  TArchetypeDataBase::TLink FDataLink;
  TRef<IArchetypeData> FData;
  bool FNull = false;
};

// The observation at `Path` below `start` (see IHL7Observation::FindObservationByPath); a new
// undefined observation when the path leaves the tree.
TRef<IObservation> FindObservationByPath(const TRef<IObservation>& start, const std::string& Path);

// Splits the SN's Comparator, which holds the whole typed text (<=10, 1:128, 2+, 5-10), into
// Comparator, Num1, Separator and Num2: "<", "=", ">" go to the comparator, digits and "." to
// the first number before a separator ("+", "-", ":") and to the second after it, anything else
// is skipped. A second separator raises EQDException "Double separator in SN value" and leaves
// the SN unchanged.
void ParseSNValue(const TRef<IHL7SN>& SN);

}  // namespace halyard::HL7_v2_VMR_V1
