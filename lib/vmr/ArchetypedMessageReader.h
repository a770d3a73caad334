// The archetyped message reader: an HL7 v2 message whose OBX segments carry archetype data read
// into a tree of nodes nested by OBX-4 sub-IDs, and the look-ups of an archetype's root and of its
// data nodes by path.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/ebInterfaceBase.h"
#include "hl7/IMSHGen.h"
#include "hl7/IOBRGen.h"
#include "hl7/IOBXGen.h"
#include "hl7/IORCGen.h"
#include "hl7/IPIDGen.h"
#include "hl7/IPRDGen.h"
#include "hl7/IPV1Gen.h"
#include "hl7/IRF1Gen.h"
#include "hl7/IRXOGen.h"

namespace halyard {

class THL7Translator;

inline constexpr const char* kExpectingMSH = "Expecting MSH but found ";
// An OBX outside a medication before any OBR: it has no order to hang under.
inline constexpr const char* kMissingOBR = "Missing OBR";
inline constexpr const char* kNoORCParentForRXO = "No ORC parent for RXO";
inline constexpr const char* kNoRXOParentForRXR = "No RXO Parent for RXR";
// The largest position one OBX-4 component may give.
inline constexpr std::int32_t kMaxSubIDPosition = 9999;

// One node of a read message: a segment (MSH, PID, PV1, ORC, OBR, OBX, RXO, RXR, RF1, PRD) or a
// structural node standing for a position of the archetype tree that no segment fills. A node owns
// its children; its segment it only references.
class TArchetypeNode {
 public:
  TArchetypeNode(TRef<IInterface> segment, std::string segmentName, std::string id);
  TArchetypeNode(const TArchetypeNode&) = delete;
  TArchetypeNode& operator=(const TArchetypeNode&) = delete;

  // Appends the node as the last child; its position.
  std::int32_t AddChild(std::unique_ptr<TArchetypeNode> node);
  std::int32_t Count() const { return static_cast<std::int32_t>(FChildren.size()); }
  // Raises EListError for a position outside 0..Count()-1.
  TArchetypeNode* GetChild(std::int32_t index) const;
  // The first child whose identifier is `id` (case-sensitive); -1 when none.
  std::int32_t Indexof(const std::string& id) const;

  const TRef<IInterface>& GetSegment() const { return FSegment; }
  const std::string& GetSegmentName() const { return FSegmentName; }
  // For a node placed by sub-ID the component (its 1-based position), for a structural gap its
  // position, for other segment nodes the segment's position in the message.
  const std::string& ID() const { return FID; }
  bool isStructural() const { return !FSegment; }
  bool isArchetypeRoot() const;
  // A structural node answers its first child's (assertion failure without children), an OBX the
  // archetype it carries, any other node "".
  std::string GetArchetypeID() const;
  void ReplaceSegment(TRef<IInterface> segment, std::string segmentName);

  // The segment through that interface: null for a structural node, EInvalidCast "Interface not
  // supported" for a segment of another kind.
  TRef<IMSH> asMSH() const { return As<IMSH>(); }
  TRef<IOBR> asOBR() const { return As<IOBR>(); }
  TRef<IOBX> asOBX() const { return As<IOBX>(); }
  TRef<IORC> asORC() const { return As<IORC>(); }
  TRef<IPID> asPID() const { return As<IPID>(); }
  TRef<IPRD> asPRD() const { return As<IPRD>(); }
  TRef<IPV1> asPV1() const { return As<IPV1>(); }
  TRef<IRF1> asRF1() const { return As<IRF1>(); }
  TRef<IRXO> asRXO() const { return As<IRXO>(); }

 private:
  template <class I>
  TRef<I> As() const {
    if (!FSegment) return nullptr;
    TRef<I> typed = Supports<I>(FSegment);
    if (!typed) ThrowNotSupported();
    return typed;
  }
  [[noreturn]] static void ThrowNotSupported();

  std::vector<std::unique_ptr<TArchetypeNode>> FChildren;
  TRef<IInterface> FSegment;
  std::string FSegmentName;
  std::string FID;
};

// Reads one message at a time into a node tree: the MSH at the root; PID, PV1, RF1, PRD, ORC (one
// an OBR follows) and OBR nodes beneath it in message order; the OBX of each OBR under it, placed
// by sub-ID (structural nodes fill the gaps) or, without a dotted sub-ID and not an archetype root,
// appended in order. A medication (ORC, RXO with its RXR and placed OBX) is kept apart from the
// tree. Segment nodes keep their own references, so the tree outlives the message container.
class TArchetypedMessageReader {
 public:
  TArchetypedMessageReader() = default;
  TArchetypedMessageReader(const TArchetypedMessageReader&) = delete;
  TArchetypedMessageReader& operator=(const TArchetypedMessageReader&) = delete;

  // Reads the translator's current message (its whole view), replacing the earlier tree. Segment 0
  // must be MSH ("Expecting MSH but found <name>"). A failure ("Missing OBR", "No ORC parent for
  // RXO", "No RXO Parent for RXR", a sub-ID that is no whole number, a 0 past its first component
  // or a position above kMaxSubIDPosition) ends the reading; what was built stays.
  void ReadHL7Message(THL7Translator& translator);

  TRef<IMSH> GetMSH() const { return FMSH; }
  // The message's PID; null when it has none.
  TRef<IPID> GetPID() const { return FPID; }
  TRef<IPV1> GetPV1() const { return FPV1; }
  void SetPID(TRef<IPID> pid) { FPID = std::move(pid); }
  void SetPV1(TRef<IPV1> pv1) { FPV1 = std::move(pv1); }

  // Children of the root; 0 before a message was read.
  std::int32_t Count() const { return FRoot ? FRoot->Count() : 0; }
  // Assertion failure before a message was read.
  TArchetypeNode* GetNode(std::int32_t index) const;
  std::int32_t GetArchetypeIDCount() const {
    return static_cast<std::int32_t>(FArchetypeIndex.size());
  }
  std::string GetArchetypeID(std::int32_t index) const;
  // Archetype roots whose identifier equals `archetypeID` without regard to case.
  std::int32_t GetArchetypeRootInstanceCount(const std::string& archetypeID) const;
  std::int32_t OBR_Count() const { return static_cast<std::int32_t>(FOBRNodes.size()); }
  TRef<IOBR> GetOBR(std::int32_t index) const;
  std::int32_t Medication_Count() const { return static_cast<std::int32_t>(FMedications.size()); }
  // The medication's ORC node; its first child is the RXO node.
  TArchetypeNode* GetMedication(std::int32_t index) const;

  // The `instance`-th root (from 0) of the archetype, names compared without regard to case;
  // false, `node` untouched, when there is none.
  bool FindArchetypeRoot(const std::string& archetypeID, TArchetypeNode*& node,
                         std::int32_t instance = 0) const;
  // The root found as above, then the path: the root's own identifier gives the root; otherwise
  // the first "."-component stands for the root and each further one is a 1-based child position.
  // False when there is no root or a position exceeds the children; a position that is no whole
  // number raises EConvertError, a 0 the list's index error.
  bool FindArchetypedDataNode(const std::string& archetypeID, const std::string& path,
                              TArchetypeNode*& node, std::int32_t instance = 0) const;
  bool FindArchetypedDataNode(const std::string& archetypeID, const std::string& path,
                              TArchetypeNode*& node, TArchetypeNode*& parent,
                              std::int32_t instance = 0) const;

 private:
  TArchetypeNode& CurrentOBR() const;
  void PlaceOBX(const TRef<IOBX>& obx, const std::string& subID);

  std::vector<std::pair<std::string, TArchetypeNode*>> FArchetypeIndex;
  std::unique_ptr<TArchetypeNode> FRoot;
  std::vector<TArchetypeNode*> FOBRNodes;
  std::vector<std::unique_ptr<TArchetypeNode>> FMedications;
  TRef<IPID> FPID;
  TRef<IPV1> FPV1;
  TRef<IORC> FLastORC;
  TArchetypeNode* FLastRXO = nullptr;
  TRef<IMSH> FMSH;
};

}  // namespace halyard
