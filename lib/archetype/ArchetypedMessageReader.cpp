// The archetyped message reader and its node tree.
#include "archetype/ArchetypedMessageReader.h"

#include <algorithm>

#include "archetype/HL7MsgIntfToTranslator.h"
#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/types/HL7TypesBase.h"
#include "hl7/util/HL7UtilSegments.h"
#include "hl7/util/HL7UtilValues.h"

namespace halyard {

namespace {

// The components of a sub-ID or a path: split at ".", each trimmed; a trailing "." adds none.
std::vector<std::string> DottedComponents(const std::string& text) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t dot = text.find('.', start);
    const std::size_t end = dot == std::string::npos ? text.size() : dot;
    std::string part = Trim(std::string_view(text).substr(start, end - start));
    if (dot == std::string::npos) {
      if (!part.empty() || parts.empty()) parts.push_back(std::move(part));
      break;
    }
    parts.push_back(std::move(part));
    start = dot + 1;
  }
  return parts;
}

std::unique_ptr<TArchetypeNode> StructuralNode(std::int32_t position) {
  return std::make_unique<TArchetypeNode>(nullptr, std::string(), std::to_string(position));
}

std::unique_ptr<TArchetypeNode> SegmentNode(const TRef<IInterface>& segment,
                                            const std::string& name, std::int32_t position) {
  return std::make_unique<TArchetypeNode>(segment, name, std::to_string(position));
}

// A position of an OBX-4 component. Positions beyond any real tree are refused: the gaps before
// one are filled with nodes, so a sub-ID such as 1.2000000000 would otherwise exhaust memory.
std::int32_t SubIDPosition(const std::string& component) {
  const std::int32_t position = StrToInt(component);
  if (position > kMaxSubIDPosition)
    throw EListError("Sub-ID position out of range (" + component + ")");
  return position;
}


}  // namespace

// ---------------------------------------------------------------------------------------------
// TArchetypeNode

TArchetypeNode::TArchetypeNode(TRef<IInterface> segment, std::string segmentName, std::string id)
    : FSegment(std::move(segment)), FSegmentName(std::move(segmentName)), FID(std::move(id)) {}

std::int32_t TArchetypeNode::AddChild(std::unique_ptr<TArchetypeNode> node) {
  FChildren.push_back(std::move(node));
  return Count() - 1;
}

TArchetypeNode* TArchetypeNode::GetChild(std::int32_t index) const {
  if (index < 0 || index >= Count())
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  return FChildren[static_cast<std::size_t>(index)].get();
}

std::int32_t TArchetypeNode::Indexof(const std::string& id) const {
  for (std::int32_t index = 0; index < Count(); ++index)
    if (FChildren[static_cast<std::size_t>(index)]->ID() == id) return index;
  return -1;
}

bool TArchetypeNode::isArchetypeRoot() const {
  return FSegmentName == "OBX" && IsArchetypeObservation(asOBX());
}

std::string TArchetypeNode::GetArchetypeID() const {
  if (isStructural()) {
    HALYARD_ASSERT(Count() > 0, "A structural archetype node without children has no archetype");
    return GetChild(0)->GetArchetypeID();
  }
  if (FSegmentName == "OBX") return GetOBXArchetypeID(asOBX());
  return {};
}

void TArchetypeNode::ReplaceSegment(TRef<IInterface> segment, std::string segmentName) {
  FSegment = std::move(segment);
  FSegmentName = std::move(segmentName);
}

std::string TArchetypeNode::UnderLyingSegment() const {
  if (isStructural()) return kStructuralNodePrefix + FID;
  return THL7ComboBase::SegmentString(FSegmentName, FSegment);
}

void TArchetypeNode::DebugString(std::string& builder, std::int32_t indent) const {
  builder.append(static_cast<std::size_t>(std::max(indent, 0)), ' ');
  builder += UnderLyingSegment();
  builder += "\r\n";
  for (const auto& child : FChildren) child->DebugString(builder, indent + 2);
}

std::string TArchetypeNode::NextLowestArchetypePathItem(const std::string& rootPath) const {
  if (FSegmentName == "OBX") {
    const std::string path = asOBX()->GetObservation_Identifier()->GetAlternateIdentifier();
    if (path.size() > rootPath.size()) {
      std::string rest = path.substr(rootPath.size());
      if (!rest.empty() && rest.front() == '/') rest.erase(0, 1);
      return rest.substr(0, rest.find('/'));
    }
  }
  for (const auto& child : FChildren) {
    std::string item = child->NextLowestArchetypePathItem(rootPath);
    if (!item.empty()) return item;
  }
  return {};
}

void TArchetypeNode::ThrowNotSupported() {
  throw EInvalidCast("Interface not supported");
}

// ---------------------------------------------------------------------------------------------
// TArchetypedMessageReader

void TArchetypedMessageReader::ReadHL7Message(THL7Translator& translator) {
  FRoot.reset();
  FArchetypeIndex.clear();
  FOBRNodes.clear();
  FLastORC = nullptr;
  FLastRXO = nullptr;
  FStructuralNodes = 0;
  const std::int32_t count = translator.GetCount();
  if (count == 0) return;
  const std::string first = translator.GetSegmentName(0);
  HALYARD_ASSERT(first == "MSH", (kExpectingMSH + first).c_str());
  TRef<IInterface> msh = translator.GetSegment(0);
  FRoot = std::make_unique<TArchetypeNode>(msh, "MSH", std::string());
  FMSH = Supports<IMSH>(msh);
  // The waiting ORC and the current RXO end with the reading, also when it fails.
  struct TEndOfReading {
    TArchetypedMessageReader& Reader;
    ~TEndOfReading() {
      Reader.FLastORC = nullptr;
      Reader.FLastRXO = nullptr;
    }
  } endOfReading{*this};

  for (std::int32_t position = 1; position < count; ++position) {
    const std::string name = translator.GetSegmentName(position);
    if (name == "OBX") {
      TRef<IOBX> obx = Supports<IOBX>(translator.GetSegment(position));
      if (!obx || IsPITCode(obx->GetObservation_Identifier())) continue;
      const std::string subID = obx->GetObservation_SubID();
      if (subID.empty() || (subID.find('.') == std::string::npos && !IsArchetypeObservation(obx)))
        CurrentOBR().AddChild(SegmentNode(translator.GetSegment(position), "OBX", position));
      else
        PlaceOBX(obx, subID);
    } else if (name == "RXO") {
      HALYARD_ASSERT(FLastORC, kNoORCParentForRXO);
      auto orc = SegmentNode(TRef<IInterface>(FLastORC.get()), "ORC", position - 1);
      FLastORC = nullptr;
      auto rxo = SegmentNode(translator.GetSegment(position), "RXO", position);
      FLastRXO = rxo.get();
      orc->AddChild(std::move(rxo));
      FMedications.push_back(std::move(orc));
    } else if (name == "RXR") {
      HALYARD_ASSERT(FLastRXO, kNoRXOParentForRXR);
      FLastRXO->AddChild(SegmentNode(translator.GetSegment(position), "RXR", position));
    } else if (name == "OBR") {
      if (FLastORC) {
        FRoot->AddChild(SegmentNode(TRef<IInterface>(FLastORC.get()), "ORC", position - 1));
        FLastORC = nullptr;
      }
      auto obr = SegmentNode(translator.GetSegment(position), "OBR", position);
      FOBRNodes.push_back(obr.get());
      FRoot->AddChild(std::move(obr));
    } else if (name == "PID") {
      TRef<IInterface> segment = translator.GetSegment(position);
      FPID = Supports<IPID>(segment);
      FRoot->AddChild(SegmentNode(segment, name, position));
    } else if (name == "PV1") {
      TRef<IInterface> segment = translator.GetSegment(position);
      FPV1 = Supports<IPV1>(segment);
      FRoot->AddChild(SegmentNode(segment, name, position));
    } else if (name == "ORC") {
      FLastORC = Supports<IORC>(translator.GetSegment(position));
    } else if (name == "RF1" || name == "PRD") {
      FRoot->AddChild(SegmentNode(translator.GetSegment(position), name, position));
    }
  }
}

void TArchetypedMessageReader::FillTo(TArchetypeNode& parent, std::int32_t count) {
  if (count - parent.Count() > kMaxStructuralNodes - FStructuralNodes)
    throw EListError(Format(kTooManyStructuralNodes, {kMaxStructuralNodes}));
  while (parent.Count() < count) {
    parent.AddChild(StructuralNode(parent.Count() + 1));
    ++FStructuralNodes;
  }
}

TArchetypeNode& TArchetypedMessageReader::CurrentOBR() const {
  HALYARD_ASSERT(!FOBRNodes.empty(), kMissingOBR);
  return *FOBRNodes.back();
}

void TArchetypedMessageReader::PlaceOBX(const TRef<IOBX>& obx, const std::string& subID) {
  std::vector<std::string> components = DottedComponents(subID);
  if (components.front() == "0") components.front() = "1";
  TArchetypeNode* parent = FLastRXO ? FLastRXO : &CurrentOBR();
  for (std::size_t level = 0; level + 1 < components.size(); ++level) {
    const std::int32_t n = SubIDPosition(components[level]);
    FillTo(*parent, n);
    parent = parent->GetChild(n - 1);
  }
  const std::string& last = components.back();
  const std::int32_t p = SubIDPosition(last) - 1;
  FillTo(*parent, p);
  TArchetypeNode* placed = nullptr;
  if (parent->Count() == p) {
    parent->AddChild(std::make_unique<TArchetypeNode>(TRef<IInterface>(obx.get()), "OBX", last));
    placed = parent->GetChild(p);
  } else {
    placed = parent->GetChild(p);
    placed->ReplaceSegment(TRef<IInterface>(obx.get()), "OBX");
  }
  if (IsArchetypeObservation(obx)) FArchetypeIndex.emplace_back(GetOBXArchetypeID(obx), placed);
}

void TArchetypedMessageReader::ReadHL7File(const std::string& fileName,
                                           std::int32_t messageIndex) {
  THL7ComboBase container;
  container.LoadFromFile(fileName);
  container.HL7Decoder().SetIndividualMessages(true);
  container.HL7Decoder().SetMessageIndex(messageIndex);
  ReadHL7Message(container.HL7Decoder());
}

void TArchetypedMessageReader::ReadHL7String(const std::string& message,
                                             std::int32_t messageIndex) {
  THL7ComboBase container;
  container.LoadFromString(message);
  container.HL7Decoder().SetIndividualMessages(true);
  container.HL7Decoder().SetMessageIndex(messageIndex);
  ReadHL7Message(container.HL7Decoder());
}

void TArchetypedMessageReader::ReadORXInterface(const TRef<IMESSAGE_ORX>& message) {
  ReadHL7Message(*TProxyTranslator::CreateForORXMessage(message));
}

void TArchetypedMessageReader::ReadORMInterface(const TRef<IMESSAGE_ORM>& message) {
  ReadHL7Message(*TProxyTranslator::CreateForORMMessage(message));
}

void TArchetypedMessageReader::ReadRDSInterface(const TRef<IMESSAGE_RDS>& message) {
  ReadHL7Message(*TProxyTranslator::CreateForRDSMessage(message));
}

void TArchetypedMessageReader::ReadREFInterface(const TRef<IMESSAGE_REF>& message) {
  ReadHL7Message(*TProxyTranslator::CreateForREFMessage(message));
}

TArchetypeNode* TArchetypedMessageReader::GetNode(std::int32_t index) const {
  HALYARD_ASSERT(FRoot, kNoMessageRead);
  return FRoot->GetChild(index);
}

std::string TArchetypedMessageReader::DebugString() const {
  std::string builder;
  builder.reserve(4096);
  if (FRoot) FRoot->DebugString(builder, 0);
  return builder;
}

std::string TArchetypedMessageReader::GetArchetypeID(std::int32_t index) const {
  if (index < 0 || index >= GetArchetypeIDCount())
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  return FArchetypeIndex[static_cast<std::size_t>(index)].first;
}

std::int32_t TArchetypedMessageReader::GetArchetypeRootInstanceCount(
    const std::string& archetypeID) const {
  std::int32_t found = 0;
  for (const auto& entry : FArchetypeIndex)
    if (SameText(entry.first, archetypeID)) ++found;
  return found;
}

TRef<IOBR> TArchetypedMessageReader::GetOBR(std::int32_t index) const {
  if (index < 0 || index >= OBR_Count())
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  return FOBRNodes[static_cast<std::size_t>(index)]->asOBR();
}

TArchetypeNode* TArchetypedMessageReader::GetMedication(std::int32_t index) const {
  if (index < 0 || index >= Medication_Count())
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  return FMedications[static_cast<std::size_t>(index)].get();
}

bool TArchetypedMessageReader::FindArchetypeRoot(const std::string& archetypeID,
                                                 TArchetypeNode*& node,
                                                 std::int32_t instance) const {
  std::int32_t seen = 0;
  for (const auto& entry : FArchetypeIndex) {
    if (!SameText(entry.first, archetypeID)) continue;
    if (seen == instance) {
      node = entry.second;
      return true;
    }
    ++seen;
  }
  return false;
}

bool TArchetypedMessageReader::FindArchetypedDataNode(const std::string& archetypeID,
                                                      const std::string& path,
                                                      TArchetypeNode*& node,
                                                      std::int32_t instance) const {
  TArchetypeNode* parent = nullptr;
  return FindArchetypedDataNode(archetypeID, path, node, parent, instance);
}

bool TArchetypedMessageReader::FindArchetypedDataNode(const std::string& archetypeID,
                                                      const std::string& path,
                                                      TArchetypeNode*& node,
                                                      TArchetypeNode*& parent,
                                                      std::int32_t instance) const {
  TArchetypeNode* root = nullptr;
  if (!FindArchetypeRoot(archetypeID, root, instance)) return false;
  if (path == root->ID()) {
    node = root;
    parent = nullptr;
    return true;
  }
  const std::vector<std::string> components = DottedComponents(path);
  // One component that is not the root's identifier names no node below the root.
  if (components.size() < 2) return false;
  TArchetypeNode* current = root;
  TArchetypeNode* before = nullptr;
  for (std::size_t level = 1; level < components.size(); ++level) {
    const std::int32_t position = StrToInt(components[level]);
    if (position > current->Count()) return false;
    before = current;
    current = current->GetChild(position - 1);
  }
  node = current;
  parent = before;
  return true;
}

bool TArchetypedMessageReader::FindArchetypedDataNodeParent(const std::string& archetypeID,
                                                            const std::string& path,
                                                            TArchetypeNode*& node,
                                                            std::int32_t instance) const {
  TArchetypeNode* found = nullptr;
  return FindArchetypedDataNode(archetypeID, path, found, node, instance);
}

std::int32_t TArchetypedMessageReader::ArchetypedDataNodeCardinality(
    const std::string& archetypeID, const std::string& path, TArchetypeNode*& node,
    std::int32_t instance) const {
  return FindArchetypedDataNode(archetypeID, path, node, instance) ? node->Count() : 0;
}

TRef<IArchetypedMessageReader> NewArchetypedMessageReader() {
  return MakeRef<TArchetypedMessageReader>();
}

}  // namespace halyard
