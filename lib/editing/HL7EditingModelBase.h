// The editing model's base: one HL7 message while a user composes it, held as a fixed skeleton
// of sixteen segments plus lists of OBX, PRD and NK1 segments and the document's free-form
// content. Bound controls hear "LOAD" and "SAVE" through its signal server; a second model can
// edit this one's message in place as its proxy. The result, order and dispense set-ups of the
// same class are in HL7EditingModelBaseResults.cpp and HL7EditingModelBaseOrders.cpp.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "config/EditingModelConfig.h"
#include "core/ebInterface.h"
#include "core/ebSubNotify.h"
#include "editing/MedicationsIntf.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/structures/HL7MessageAnalysisORXAccess.h"
#include "hl7client/orders/OrderNumbers.h"
#include "html/matrix/UCumulativeSpecification.h"
#include "images/HL7ImageList.h"
// The segment properties hand their segments out by value.
#include "hl7/IARQGen.h"
#include "hl7/INK1Gen.h"
#include "hl7/IRXDGen.h"
#include "hl7/ISCHGen.h"
#include "hl7/ISTFGen.h"
#include "hl7/IZDLGen.h"
#include "hl7/IZPPGen.h"

namespace halyard {

class IHL7EditingConfig;
class IOBROrders;
class IRequestList;
class TSegmentFinder;

// The signal keys bound controls answer.
inline constexpr const char* kLoadSignal = "LOAD";
inline constexpr const char* kSaveSignal = "SAVE";
inline constexpr const char* kValidateSignal = "VALIDATE";
inline constexpr const char* kProxyMisuse = "shouldn't be called if we are a proxy";

using TModelNotifyEvent = std::function<void(TObject& sender)>;

class THL7EditingModelBase : public TSigServer {
 public:
  explicit THL7EditingModelBase(TComponent* owner = nullptr);
  ~THL7EditingModelBase() override;

  // ---- The skeleton segments. Reading gives the segment of that name in the main container;
  // writing empties it and copies the value in (null leaves it empty). The text forms give the
  // segment's ER7 line and replace its fields. On a proxy all of them reach the real model.
  TRef<IMSH> MSH() { return Skeleton<IMSH>(kMSH); }
  void SetMSH(const TRef<IMSH>& value);
  TRef<IZDL> ZDL() { return Skeleton<IZDL>(kZDL); }
  void SetZDL(const TRef<IZDL>& value);
  TRef<IORC> ORC() { return Skeleton<IORC>(kORC); }
  void SetORC(const TRef<IORC>& value);
  TRef<IOBR> OBR() { return Skeleton<IOBR>(kOBR); }
  void SetOBR(const TRef<IOBR>& value);
  TRef<IPID> PID() { return Skeleton<IPID>(kPID); }
  void SetPID(const TRef<IPID>& value);
  TRef<IPV1> PV1() { return Skeleton<IPV1>(kPV1); }
  void SetPV1(const TRef<IPV1>& value);
  // Reading and writing also record whether the message carries a PV2 (HasPV2), in this model
  // and, through a proxy, in the real one.
  TRef<IPV2> PV2();
  void SetPV2(const TRef<IPV2>& value);
  TRef<ISTF> STF() { return Skeleton<ISTF>(kSTF); }
  void SetSTF(const TRef<ISTF>& value);
  TRef<IRXO> RXO() { return Skeleton<IRXO>(kRXO); }
  void SetRXO(const TRef<IRXO>& value);
  TRef<IRXD> RXD() { return Skeleton<IRXD>(kRXD); }
  void SetRXD(const TRef<IRXD>& value);
  TRef<IQRD> QRD() { return Skeleton<IQRD>(kQRD); }
  void SetQRD(const TRef<IQRD>& value);
  // The simple OBX: the single free-text observation of a letter (value type "FT").
  TRef<IOBX> OBX_Simple() { return Skeleton<IOBX>(kOBX); }
  void SetOBX_Simple(const TRef<IOBX>& value);
  TRef<IARQ> ARQ() { return Skeleton<IARQ>(kARQ); }
  void SetARQ(const TRef<IARQ>& value);
  TRef<ISCH> SCH() { return Skeleton<ISCH>(kSCH); }
  void SetSCH(const TRef<ISCH>& value);
  TRef<IRF1> RF1() { return Skeleton<IRF1>(kRF1); }
  void SetRF1(const TRef<IRF1>& value);
  TRef<IZPP> ZPP() { return Skeleton<IZPP>(kZPP); }
  void SetZPP(const TRef<IZPP>& value);

  std::string MSH_Text() { return SegmentText(kMSH); }
  void SetMSH_Text(const std::string& value) { SetSegmentText(kMSH, value); }
  std::string ZDL_Text() { return SegmentText(kZDL); }
  void SetZDL_Text(const std::string& value) { SetSegmentText(kZDL, value); }
  std::string ORC_Text() { return SegmentText(kORC); }
  void SetORC_Text(const std::string& value) { SetSegmentText(kORC, value); }
  std::string OBR_Text() { return SegmentText(kOBR); }
  void SetOBR_Text(const std::string& value) { SetSegmentText(kOBR, value); }
  std::string PID_Text() { return SegmentText(kPID); }
  void SetPID_Text(const std::string& value) { SetSegmentText(kPID, value); }
  std::string PV1_Text() { return SegmentText(kPV1); }
  void SetPV1_Text(const std::string& value) { SetSegmentText(kPV1, value); }
  std::string STF_Text() { return SegmentText(kSTF); }
  void SetSTF_Text(const std::string& value) { SetSegmentText(kSTF, value); }
  std::string RXO_Text() { return SegmentText(kRXO); }
  void SetRXO_Text(const std::string& value) { SetSegmentText(kRXO, value); }
  std::string RXD_Text() { return SegmentText(kRXD); }
  void SetRXD_Text(const std::string& value) { SetSegmentText(kRXD, value); }
  std::string QRD_Text() { return SegmentText(kQRD); }
  void SetQRD_Text(const std::string& value) { SetSegmentText(kQRD, value); }
  std::string OBXSimple_Text() { return SegmentText(kOBX); }
  void SetOBXSimple_Text(const std::string& value) { SetSegmentText(kOBX, value); }
  std::string ARQ_Text() { return SegmentText(kARQ); }
  void SetARQ_Text(const std::string& value) { SetSegmentText(kARQ, value); }
  std::string SCH_Text() { return SegmentText(kSCH); }
  void SetSCH_Text(const std::string& value) { SetSegmentText(kSCH, value); }

  // The simple OBX's first value as plain text ("" when it offers none); writing sets the value
  // type to "FT" and the value to the text, its line breaks made CR LF and tabs expanded.
  std::string SimpleOBXString();
  void SetSimpleOBXString(const std::string& value);

  // ---- The lists. Reading an index grows the list to hold it; on a proxy the real model's list
  // is read without growing, and an index past its end raises the list's index error.
  TRef<IOBX> OBX(std::int32_t index);
  // Null empties that OBX; on a proxy the real model's list grows as usual.
  void SetOBX(std::int32_t index, const TRef<IOBX>& value);
  TRef<IPRD> PRD(std::int32_t index);
  void SetPRD(std::int32_t index, const TRef<IPRD>& value);
  TRef<INK1> NK1(std::int32_t index);
  void SetNK1(std::int32_t index, const TRef<INK1>& value);
  std::int32_t OBX_Count();
  // Shrinks the list to `value` segments from the end; never grows it.
  virtual void SetOBX_Count(std::int32_t value);
  std::int32_t PRD_Count();
  std::int32_t NK1_Count();
  // Append to this model's own lists (on a proxy too).
  virtual TRef<IOBX> AddOBX();
  TRef<IPRD> AddPRD();
  TRef<INK1> AddNK1();
  void DeleteOBX(std::int32_t index);
  void ClearOBXList();

  // ---- Loading and saving: tell the bound controls to read their fields from the message
  // ("LOAD") or to write them into it ("SAVE"). A call made while the same one runs does nothing.
  void Load();
  void Save();

  // ---- Proxy mode. AcceptModel(model) makes this model edit `model`'s message; null detaches.
  // Both end with a Load.
  virtual void AcceptModel(THL7EditingModelBase* model);
  bool isProxy() const { return FRealModel != nullptr; }
  THL7EditingModelBase* RealModelBase() const { return FRealModel; }

  // The index of a skeleton segment. Raises EHL7ParameterError "Segment not present: %s" when the
  // main container has none; fails an assertion on a proxy.
  std::int32_t SegmentIndex(const std::string& segmentName);
  // Edits `combo` in place of the main container (not owned; it must hold every segment that
  // will be asked for), then runs Load. Fails an assertion on a proxy.
  void EditCombo(THL7ComboBase* combo);

  // Empties every skeleton segment (MSH keeps its separators and encoding characters) and the
  // lists, images, cumulative codes and order numbers; rich text, HTML and medication stay.
  virtual void ClearAll();

  // ---- Result messages (HL7EditingModelBaseResults.cpp)
  void ORUSetupNewMessage();
  void SetDefaultReportTitle();
  // The fix-ups before sending; the set ID the next OBX would get.
  std::int32_t ORUFixups();
  // Normalises the person names of PID and STF.
  void ApplyFixups();
  // Appends the model's message to `combo`; true when an OBX was written.
  virtual bool ORUCreateMessage(THL7ComboBase& combo, bool addRTF, bool oruFixes, bool addFT);
  // A complete empty result message, made on a temporary model of its own.
  static void NewORUToHL7Combo(THL7ComboBase& combo);
  virtual bool HaveValidDocument();
  bool IsORUMessageValid();
  bool isPIDValid();

  // ---- Orders and dispenses (HL7EditingModelBaseOrders.cpp)
  void ORM_SetupNewOrder();
  void ORM_CreateArchetypedOrder(THL7ComboBase& combo);
  void ORM_CreateArchetypedOrderMany(THL7ComboBase& combo, IRequestList& requestList);
  void ORM_SetupForSelfDeterminedOrder();
  void ORM_CreateSelfDeterminedOrder(THL7ComboBase& combo);
  void RDS_SetupNewDispense(bool autoSetOrderNo);

  // ---- Views
  TRef<IOBROrders> Order_Interface();
  // The composed message through the read views of a received result (ModelORXAdapter).
  TRef<IMESSAGE_ORX> asORX();

  // ---- Content and settings
  std::string RTF();
  // The same without a copy (a letter's RTF runs to megabytes); valid until the RTF changes.
  const std::string& RTFText() const;
  void SetRTF(const std::string& value);
  std::string HTML();
  void SetHTML(const std::string& value);
  virtual TRef<IQDMedications> Medication();
  void SetMedication(const TRef<IQDMedications>& value);
  bool HasMedication() const { return static_cast<bool>(FMedication); }
  TRef<ICumulativeSpecification> CumulativeCodesForPIT();
  void SetCumulativeCodesForPIT(const TRef<ICumulativeSpecification>& value);
  TRef<IOrderNumberList> OrderNumberManager();
  void SetOrderNumberManager(const TRef<IOrderNumberList>& value);
  const TRef<IHL7ImageList>& HL7ImageList() const { return FHL7ImageList; }
  void SetHL7ImageList(const TRef<IHL7ImageList>& value) { FHL7ImageList = value; }
  const TRef<IHL7EditingConfig>& EditingConfig() const { return FEditingConfig; }
  bool AddHTML() const { return FAddHTML; }
  void SetAddHTML(bool value) { FAddHTML = value; }
  bool AddPITDisplay() const { return FAddPITDisplay; }
  void SetAddPITDisplay(bool value) { FAddPITDisplay = value; }
  bool HasPV2() const { return FHasPV2; }
  const TRef<ISubScribe>& Subscriber() const { return FSubscriber; }
  THL7ComboBase& HL7Combo() const { return *FCombo; }
  THL7ComboBase& OBXCombo() const { return *FOBXCombo; }

  // ---- Events
  void SetBeforeLoad(TModelNotifyEvent event) { FBeforeLoad = std::move(event); }
  void SetAfterLoad(TModelNotifyEvent event) { FAfterLoad = std::move(event); }
  void SetBeforeSave(TModelNotifyEvent event) { FBeforeSave = std::move(event); }
  void SetAfterSave(TModelNotifyEvent event) { FAfterSave = std::move(event); }

  // The skeleton's segment names, in container order.
  static constexpr const char* kMSH = "MSH";
  static constexpr const char* kZDL = "ZDL";
  static constexpr const char* kORC = "ORC";
  static constexpr const char* kOBR = "OBR";
  static constexpr const char* kPID = "PID";
  static constexpr const char* kPV1 = "PV1";
  static constexpr const char* kPV2 = "PV2";
  static constexpr const char* kSTF = "STF";
  static constexpr const char* kRXO = "RXO";
  static constexpr const char* kRXD = "RXD";
  static constexpr const char* kQRD = "QRD";
  static constexpr const char* kOBX = "OBX";
  static constexpr const char* kARQ = "ARQ";
  static constexpr const char* kSCH = "SCH";
  static constexpr const char* kRF1 = "RF1";
  static constexpr const char* kZPP = "ZPP";
  static const char* const kSkeleton[16];
  // Whole segments are copied for this version, custom writing off.
  static constexpr THL7Version kSegmentCopyVersion = THL7Version::hl7v2_3_1;

 protected:
  // PV1, OBR and the simple OBX of a new result: visit class, a new filler number, status "F",
  // today's dates (the requested date too when asked), the default title, the clinical area.
  void SetupNewResultSegments(bool withRequestedDate);
  virtual void DoBeforeSave();
  virtual void DoBeforeLoad();
  virtual void DoAfterSave();
  virtual void DoAfterLoad();
  // The subscription handler: on a proxy, passes this model's keys to the real model and the
  // real model's keys to this model's controls.
  virtual void SignalReceived(const std::string& key, ISignalServer& sender);
  void Notification(TComponent* component, TOperation operation) override;

  // The skeleton segment `segmentName` (of the real model on a proxy), as an interface.
  TRef<IInterface> SkeletonSegment(const std::string& segmentName);
  template <class I>
  TRef<I> Skeleton(const char* segmentName) {
    return Supports<I>(SkeletonSegment(segmentName));
  }

 private:
  template <class I>
  void WriteSkeleton(const char* segmentName, const TRef<I>& value,
                     void (*assign)(const TRef<I>&, const TRef<I>&, bool, THL7Version));
  // Empties a skeleton segment in place; MSH becomes a blank header.
  void ClearSegment(const std::string& segmentName);
  std::string SegmentText(const std::string& segmentName);
  void SetSegmentText(const std::string& segmentName, const std::string& value);
  // The list item at `index`, grown to it unless `grow` is false.
  TRef<IInterface> ListItem(THL7ComboBase& list, const char* segmentName, std::int32_t index,
                            bool grow);
  void EnsureCount(THL7ComboBase& list, const char* segmentName, std::int32_t count);
  void DetachFromRealModel();
  void RunSignalled(bool& running, void (THL7EditingModelBase::*before)(),
                    void (THL7EditingModelBase::*after)(), const char* key,
                    void (THL7EditingModelBase::*onReal)());

  bool FAddHTML = false;
  bool FAddPITDisplay = false;
  TModelNotifyEvent FAfterLoad;
  // The main container: owned unless EditCombo replaced it.
  THL7ComboBase* FCombo = nullptr;
  THL7ComboBase* FOwnCombo = nullptr;
  TModelNotifyEvent FAfterSave;
  TModelNotifyEvent FBeforeLoad;
  TModelNotifyEvent FBeforeSave;
  TRef<ICumulativeSpecification> FCumulativeCodesForPIT;
  THL7EditingModelBase* FRealModel = nullptr;
  TRef<ISignalServer> FRealSignalServer;
  std::string FRTF;
  TRef<IHL7EditingConfig> FEditingConfig;
  bool FHasPV2 = false;
  TRef<IHL7ImageList> FHL7ImageList;
  THL7ComboBase* FOBXCombo = nullptr;
  THL7ComboBase* FPRDCombo = nullptr;
  THL7ComboBase* FNK1Combo = nullptr;
  std::unique_ptr<TSegmentFinder> FSegmentLocations;
  bool FLoading = false;
  std::string FHTML;
  TRef<IQDMedications> FMedication;
  TRef<IOrderNumberList> FOrderNumberManager;
  bool FSaving = false;
  TRef<ISubScribe> FSubscriber;
};

}  // namespace halyard
