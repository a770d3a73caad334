// Observations read live from form nodes, the path walk over observation components and the
// structured-numeric text split.
#include "vmr/ebGelloArchetype.h"

#include "archetype/Archetype.h"
#include "core/Exception.h"
#include "core/SysUtils.h"
#include "core/ebLogIntf.h"
#include "editing/HL7EditingModelBase.h"
#include "hl7/types/HL7DateTime.h"
#include "vmr/VmrExceptions.h"
#include "vmr/VmrHL7ToISO.h"

namespace halyard::HL7_v2_VMR_V1 {

namespace {

// A path that leads nowhere still answers an object, so a caller can go on to ask for unDefined()
// instead of checking for null. The returned reference takes its own count before the local one is
// released.
TRef<IObservation> NewUndefinedObservation(const char* message) {
  auto made = MakeRef<TObservation>();
  made->AddException(message);
  return TRef<IObservation>(made.get());
}

}  // namespace

// ----------------------------------------------------------------------------------------------
// Path walk

TRef<IObservation> FindObservationByPath(const TRef<IObservation>& start, const std::string& Path) {
  // Each pass takes one number off the front of the path and goes down one level. For "2.1" the
  // first pass reads "2" and leaves "1", the second reads "1" and leaves nothing. An empty path
  // never enters the loop and answers the start itself.
  TRef<IObservation> current = start;
  std::string rest = Path;
  while (current && !rest.empty()) {
    const std::size_t dot = rest.find('.');
    const std::string part = rest.substr(0, dot);
    rest = dot == std::string::npos ? std::string() : rest.substr(dot + 1);
    int index = 0;
    // Parts are read only as the walk reaches them: with three components, "9.x" stops at 9 and
    // answers undefined, while "2.x" raises if the second component exists.
    if (!TryStrToInt(part, index)) throw EGELLOException(kBadPathIndex);
    TRef<ISequence_Observation_> components = current->Getcomponents();
    const std::int32_t count = components ? components->GetCount() : 0;
    // Path numbers count from 1, the sequence from 0. Zero, a negative number or one past the end
    // gives null, which ends the loop.
    current = index >= 1 && index <= count ? components->GetItemsTyped(index - 1) : nullptr;
  }
  if (current) return current;
  QDLogger().SendString("Found", kNullObservation);
  return NewUndefinedObservation(kNullObservation);
}

// ----------------------------------------------------------------------------------------------
// Archetype observation

TRef<TArchetypeObservation> TArchetypeObservation::CreateForPanel(const TRef<IArchetypeData>& AData,
                                                                  bool IsUndefined) {
  HALYARD_ASSERT(AData, kArchetypeDataMissing);
  auto made = MakeRef<TArchetypeObservation>();
  if (IsUndefined) {
    made->FNull = true;
    made->AddException(kNullObservation);
  }
  // Exactly one of FDataLink and FData is set. The link lets the form free its node while
  // observations of it are still held; a node of another class has no link to tell of its end, so
  // it has to be kept alive by the count.
  if (auto* linked = dynamic_cast<TArchetypeDataBase*>(AData.get())) {
    made->FDataLink = linked->Link();
  } else {
    made->FData = AData;
  }
  // The code and the id are stored in the observation itself, so they can still be read after the
  // node is gone.
  made->SetobservationCode(TRef<ICD>(HL7_CE_To_ISO_CD(AData->GetDataIdentifier()).get()));
  made->Setunique_id(AData->GetSubID());
  return made;
}

// Every live read comes through here. Null means that the node behind the link was freed, so
// callers test the result and keep it in a local reference while they use it.
TRef<IArchetypeData> TArchetypeObservation::Node() {
  if (FData) return FData;
  IArchetypeData* node = FDataLink ? FDataLink->load(std::memory_order_acquire) : nullptr;
  return TRef<IArchetypeData>(node);
}

bool TArchetypeObservation::unDefined() { return TObservation::unDefined() || !Node(); }

TRef<ISequence_Observation_> TArchetypeObservation::Getcomponents() {
  // Kept only while the node answered: a node already gone has no children to remember.
  TRef<ISequence_Observation_> kept = Fcomponents.MakeOnce([this]() -> TRef<ISequence_Observation_> {
    TRef<IArchetypeData> node = Node();
    if (!node) return nullptr;
    auto components = MakeRef<TSequence_Observation_>();
    const std::int32_t count = node->GetChildCount();
    for (std::int32_t i = 0; i < count; ++i) {
      // A missing child, or one without an observation, still takes up its place as a null entry.
      // Leaving it out would shift the later components and make path numbers point at the wrong
      // one.
      TRef<IArchetypeData> child = node->GetChild(i);
      components->Add(TRef<IOCLAny>(child ? child->GetObservation().get() : nullptr));
    }
    return TRef<ISequence_Observation_>(components.get());
  });
  // With the node gone and nothing kept, the caller gets a new empty sequence, never null.
  return kept ? kept : TRef<ISequence_Observation_>(MakeRef<TSequence_Observation_>().get());
}

// Nothing is cached here: each call asks the node, so an edit in the form shows at the next read.
TRef<IOCLAny> TArchetypeObservation::Getvalue() {
  if (TRef<IArchetypeData> node = Node()) return node->GetValue();
  return TRef<IOCLAny>(TOCLAny::CreateNull(kArchetypeNodeGone).get());
}

TRef<ITS> TArchetypeObservation::GetdateTime() {
  TRef<IArchetypeData> node = Node();
  if (!node) return TRef<ITS>(TTS::CreateNullFlavor("NI").get());
  const std::string observed = node->GetObservationDateTime();
  // For a form without a date the current time is taken anew on each call, so two reads can
  // differ.
  return TRef<ITS>(TTS::CreateValued(observed.empty() ? NowAsHL7TS(5, true) : observed).get());
}

std::string TArchetypeObservation::GetarchetypeID() {
  TRef<IArchetypeData> node = Node();
  const TADLBase* item = node ? node->GetDataItem() : nullptr;
  const TArchetype* archetype = item ? item->GetArchetype() : nullptr;
  return archetype ? archetype->ArchetypeID() : std::string();
}

TRef<IObservation> TArchetypeObservation::GetParentObservation() {
  TRef<IArchetypeData> node = Node();
  TRef<IArchetypeData> parent = node ? node->GetParentData() : nullptr;
  return parent ? parent->GetObservation() : nullptr;
}

// The node can only write itself into a message, so a scratch message is built and its first OBX
// taken. Once made, that OBX is kept, and later edits in the form do not reach it. A node that
// writes no OBX gives null.
TRef<IOBX> TArchetypeObservation::GetOBX() {
  return FOBX.MakeOnce([this]() -> TRef<IOBX> {
    TRef<IArchetypeData> node = Node();
    if (!node) return nullptr;
    THL7EditingModelBase builder;
    builder.ORUSetupNewMessage();
    node->AddToResult(builder, 0);
    return builder.OBX_Count() > 0 ? builder.OBX(0) : nullptr;
  });
}

TRef<IObservation> TArchetypeObservation::FindObservationByPath(const std::string& Path) {
  // The qualified name is needed, since the member of the same name hides the free function here.
  return HL7_v2_VMR_V1::FindObservationByPath(TRef<IObservation>(this), Path);
}

// ----------------------------------------------------------------------------------------------
// Structured numeric

void ParseSNValue(const TRef<IHL7SN>& SN) {
  if (!SN) return;
  const std::string text = SN->GetComparator();
  std::string comparator;
  std::string num1;
  std::string num2;
  std::string separator;
  bool separated = false;
  // "5-10" gives Num1 "5", Separator "-" and Num2 "10"; "<=10" gives Comparator "<=" and Num1
  // "10"; "2+" leaves Num2 empty.
  for (const char c : text) {
    if (c == '+' || c == '-' || c == ':') {
      if (separated) throw EQDException(kDoubleSNSeparator);
      separator = std::string(1, c);
      separated = true;
    } else if (c == '<' || c == '=' || c == '>') {
      comparator += c;
    } else if (c == '.' || (c >= '0' && c <= '9')) {
      (separated ? num2 : num1) += c;
    }
  }
  // All four fields are written, empty ones too, so nothing from an earlier value stays behind.
  // This comes after the loop because a second separator may raise in the middle of it.
  SN->SetComparator(comparator);
  SN->SetNum1(num1);
  SN->SetNum2(num2);
  SN->SetSeparator(separator);
}

}  // namespace halyard::HL7_v2_VMR_V1
