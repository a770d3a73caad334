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
#include "core/ebInterface.h"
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

class IMESSAGE_ORM;
class IMESSAGE_ORX;
class IMESSAGE_RDS;
class IMESSAGE_REF;
class THL7Translator;

inline constexpr const char* kExpectingMSH = "Expecting MSH but found ";
// An OBX outside a medication before any OBR: it has no order to hang under.
inline constexpr const char* kMissingOBR = "Missing OBR";
inline constexpr const char* kNoORCParentForRXO = "No ORC parent for RXO";
inline constexpr const char* kNoRXOParentForRXR = "No RXO Parent for RXR";
inline constexpr const char* kNoMessageRead = "No message has been read";
// UnderLyingSegment of a structural node: this followed by its identifier.
inline constexpr const char* kStructuralNodePrefix = "Structural-";
// The largest position one OBX-4 component may give.
inline constexpr std::int32_t kMaxSubIDPosition = 9999;
// The most structural nodes one reading makes to fill gaps. Each sub-ID component may open a gap
// of up to kMaxSubIDPosition nodes, so a long sub-ID of large components, or many of them, would
// otherwise exhaust memory.
inline constexpr std::int32_t kMaxStructuralNodes = 100000;
inline constexpr const char* kTooManyStructuralNodes =
    "Sub-IDs leave more than %d positions unfilled";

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
  // The segment as one ER7 line (no carriage return); "Structural-" + ID for a structural node.
  std::string UnderLyingSegment() const;
  // Appends `indent` blanks, UnderLyingSegment and a line break, then each child with indent + 2.
  void DebugString(std::string& builder, std::int32_t indent) const;
  // The next step below `rootPath` of the archetype path an OBX carries as the alternate
  // identifier of OBX-3: when that identifier is longer than `rootPath`, the text after its first
  // rootPath-length characters (not compared with them), one leading "/" dropped, up to the next
  // "/". Otherwise the first non-empty answer of the children in order; "" when none answers.
  std::string NextLowestArchetypePathItem(const std::string& rootPath) const;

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

// What a reader of archetyped messages answers; TArchetypedMessageReader reads whole messages.
// Nodes handed out stay valid until the next reading or until the reader is released.
class IArchetypedMessageReader : public virtual IInterface {
 public:
  // The number of children of the data node found as by FindArchetypedDataNode (it is delivered
  // in `node`); 0 when there is none.
  virtual std::int32_t ArchetypedDataNodeCardinality(const std::string& archetypeID,
                                                     const std::string& path,
                                                     TArchetypeNode*& node,
                                                     std::int32_t instance = 0) const = 0;
  virtual TArchetypeNode* GetNode(std::int32_t index) const = 0;
  virtual std::int32_t Count() const = 0;
  virtual std::int32_t GetArchetypeIDCount() const = 0;
  virtual std::string GetArchetypeID(std::int32_t index) const = 0;
  // The tree dumped from its root, one node a line.
  virtual std::string DebugString() const = 0;
  virtual bool FindArchetypedDataNode(const std::string& archetypeID, const std::string& path,
                                      TArchetypeNode*& node, std::int32_t instance = 0) const = 0;
  // As FindArchetypedDataNode, delivering the parent in `node`.
  virtual bool FindArchetypedDataNodeParent(const std::string& archetypeID,
                                            const std::string& path, TArchetypeNode*& node,
                                            std::int32_t instance = 0) const = 0;
  virtual bool FindArchetypedDataNode(const std::string& archetypeID, const std::string& path,
                                      TArchetypeNode*& node, TArchetypeNode*& parent,
                                      std::int32_t instance = 0) const = 0;
  virtual std::int32_t GetArchetypeRootInstanceCount(const std::string& archetypeID) const = 0;
  virtual bool FindArchetypeRoot(const std::string& archetypeID, TArchetypeNode*& node,
                                 std::int32_t instance = 0) const = 0;
  virtual TRef<IMSH> GetMSH() const = 0;
  virtual TRef<IPID> GetPID() const = 0;
  virtual TRef<IPV1> GetPV1() const = 0;
  virtual void ReadHL7File(const std::string& fileName, std::int32_t messageIndex) = 0;
  virtual void ReadHL7Message(THL7Translator& translator) = 0;
  virtual void ReadHL7String(const std::string& message, std::int32_t messageIndex) = 0;
  virtual void ReadORXInterface(const TRef<IMESSAGE_ORX>& message) = 0;
  virtual void ReadORMInterface(const TRef<IMESSAGE_ORM>& message) = 0;
  virtual void ReadRDSInterface(const TRef<IMESSAGE_RDS>& message) = 0;
  virtual void ReadREFInterface(const TRef<IMESSAGE_REF>& message) = 0;
  virtual void SetPID(TRef<IPID> pid) = 0;
  virtual void SetPV1(TRef<IPV1> pv1) = 0;
};

// Reads one message at a time into a node tree: the MSH at the root; PID, PV1, RF1, PRD, ORC (one
// an OBR follows) and OBR nodes beneath it in message order; the OBX of each OBR under it, placed
// by sub-ID (structural nodes fill the gaps) or, without a dotted sub-ID and not an archetype root,
// appended in order. A medication (ORC, RXO with its RXR and placed OBX) is kept apart from the
// tree. Segment nodes keep their own references, so the tree outlives the message container.
class TArchetypedMessageReader : public TebInterfacedObject, public virtual IArchetypedMessageReader {
 public:
  TArchetypedMessageReader() = default;
  TArchetypedMessageReader(const TArchetypedMessageReader&) = delete;
  TArchetypedMessageReader& operator=(const TArchetypedMessageReader&) = delete;

  // Reads the translator's current message (its whole view), replacing the earlier tree; the
  // medication list is kept, so earlier medications stay ahead. Segment 0 must be MSH ("Expecting
  // MSH but found <name>"). A failure ("Missing OBR", "No ORC parent for RXO", "No RXO Parent for
  // RXR", a sub-ID that is no whole number, a 0 past its first component or a position above
  // kMaxSubIDPosition, or gaps beyond kMaxStructuralNodes, EListError) ends the reading; what was
  // built stays.
  void ReadHL7Message(THL7Translator& translator) override;
  // The message `messageIndex` (from 0; -1 the whole batch) of the file or text, read through a
  // container of its own that is freed afterwards.
  void ReadHL7File(const std::string& fileName, std::int32_t messageIndex) override;
  void ReadHL7String(const std::string& message, std::int32_t messageIndex) override;
  // The handler's message read through a read-only proxy translator, in the proxy's order.
  void ReadORXInterface(const TRef<IMESSAGE_ORX>& message) override;
  void ReadORMInterface(const TRef<IMESSAGE_ORM>& message) override;
  void ReadRDSInterface(const TRef<IMESSAGE_RDS>& message) override;
  void ReadREFInterface(const TRef<IMESSAGE_REF>& message) override;

  TRef<IMSH> GetMSH() const override { return FMSH; }
  // The message's PID; null when it has none.
  TRef<IPID> GetPID() const override { return FPID; }
  TRef<IPV1> GetPV1() const override { return FPV1; }
  // Replace what GetPID and GetPV1 answer; the tree is unchanged.
  void SetPID(TRef<IPID> pid) override { FPID = std::move(pid); }
  void SetPV1(TRef<IPV1> pv1) override { FPV1 = std::move(pv1); }

  // Children of the root; 0 before a message was read.
  std::int32_t Count() const override { return FRoot ? FRoot->Count() : 0; }
  // Assertion failure kNoMessageRead before a message was read.
  TArchetypeNode* GetNode(std::int32_t index) const override;
  std::int32_t GetArchetypeIDCount() const override {
    return static_cast<std::int32_t>(FArchetypeIndex.size());
  }
  std::string GetArchetypeID(std::int32_t index) const override;
  // "" before a message was read.
  std::string DebugString() const override;
  // Archetype roots whose identifier equals `archetypeID` without regard to case.
  std::int32_t GetArchetypeRootInstanceCount(const std::string& archetypeID) const override;
  std::int32_t OBR_Count() const { return static_cast<std::int32_t>(FOBRNodes.size()); }
  TRef<IOBR> GetOBR(std::int32_t index) const;
  std::int32_t Medication_Count() const { return static_cast<std::int32_t>(FMedications.size()); }
  // The medication's ORC node; its first child is the RXO node.
  TArchetypeNode* GetMedication(std::int32_t index) const;

  // The `instance`-th root (from 0) of the archetype, names compared without regard to case;
  // false, `node` untouched, when there is none.
  bool FindArchetypeRoot(const std::string& archetypeID, TArchetypeNode*& node,
                         std::int32_t instance = 0) const override;
  // The root found as above, then the path: the root's own identifier gives the root (no
  // parent); otherwise the first "."-component stands for the root and each further one is a
  // 1-based child position. False, node and parent untouched, when there is no root, when the
  // path is one component other than the root's identifier, or when a position exceeds the
  // children; a position that is no whole number raises EConvertError, a 0 the list's index error.
  bool FindArchetypedDataNode(const std::string& archetypeID, const std::string& path,
                              TArchetypeNode*& node, std::int32_t instance = 0) const override;
  bool FindArchetypedDataNode(const std::string& archetypeID, const std::string& path,
                              TArchetypeNode*& node, TArchetypeNode*& parent,
                              std::int32_t instance = 0) const override;
  bool FindArchetypedDataNodeParent(const std::string& archetypeID, const std::string& path,
                                    TArchetypeNode*& node, std::int32_t instance = 0) const override;
  std::int32_t ArchetypedDataNodeCardinality(const std::string& archetypeID,
                                             const std::string& path, TArchetypeNode*& node,
                                             std::int32_t instance = 0) const override;

 private:
  TArchetypeNode& CurrentOBR() const;
  void PlaceOBX(const TRef<IOBX>& obx, const std::string& subID);
  // Appends structural nodes until `parent` has `count` children.
  void FillTo(TArchetypeNode& parent, std::int32_t count);

  std::vector<std::pair<std::string, TArchetypeNode*>> FArchetypeIndex;
  std::unique_ptr<TArchetypeNode> FRoot;
  std::vector<TArchetypeNode*> FOBRNodes;
  std::vector<std::unique_ptr<TArchetypeNode>> FMedications;
  TRef<IPID> FPID;
  TRef<IPV1> FPV1;
  TRef<IORC> FLastORC;
  TArchetypeNode* FLastRXO = nullptr;
  TRef<IMSH> FMSH;
  std::int32_t FStructuralNodes = 0;  // made by this reading
};

// A new TArchetypedMessageReader behind its interface.
TRef<IArchetypedMessageReader> NewArchetypedMessageReader();

}  // namespace halyard
