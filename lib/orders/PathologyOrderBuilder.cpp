// The pathology order message: building ORM^O01 from the request form's model, list and prompt
// values, writing the prompt values into the model before it saves, and loading an order back.
#include "orders/PathologyOrderBuilder.h"

#include "core/Exception.h"
#include "core/FrameworkLog.h"
#include "core/StringList.h"
#include "core/ebLogIntf.h"
#include "editing/HL7EditingModelBase.h"
#include "hl7/HL7ClassesAssignGen.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/HL7EnumsGen.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/model/HL7SegmentViews.h"
#include "hl7/structures/HL7Fixers.h"
#include "hl7/structures/HL7MessageAnalysisORMAccess.h"
#include "hl7/types/HL7DateTime.h"
#include "hl7/types/HL7TypesAssign.h"
#include "hl7/util/HL7RegistrarCallsIntf.h"
#include "hl7/util/HL7RegistrarServicesIntf.h"
#include "hl7client/calls/HL7RepositoryConsent.h"
#include "hl7client/handlers/ORMHandler.h"
#include "orders/OrderHubConsent.h"
#include "repository/ebAUSPathListRequests.h"
#include "util/UtilExceptions.h"
#include "util/ebCommon.h"

namespace halyard {

namespace {

constexpr THL7Version kOrderCopyVersion = THL7Version::hl7v2_3_1;
constexpr const char* kOrderProviderIdentifierType = "UPIN";
constexpr const char* kOrderingProviderNameType = "L";
constexpr const char* kOrderCancelled = "CA";
constexpr const char* kOrderNew = "NW";
constexpr const char* kOrderRoutine = "R";
constexpr const char* kOrderUrgent = "S";
constexpr const char* kOrderFaxEquipment = "FX";
constexpr const char* kOrderSpecimenCodingSystem = "HL70070";
constexpr const char* kWantedByUnreadable = "Order callback \"Wanted by\" time not read";

// To the minute, with the local zone.
std::string OrderBuildTime() {
  return NowAsHL7TS(4, true);
}

// A null facility leaves `ei` as it was, including anything copied into it from the model.
void OrderCopyFacility(const TRef<IHL7HD>& facility, const TRef<IHL7EI>& ei) {
  if (facility) AssignHDToInterface(facility, ei, THL7Version::hl7v_unknown);
}

std::string OrderServiceSection(THL7OrderRequestType type) {
  switch (type) {
    case THL7OrderRequestType::rtLaboratory:
      return "LAB";
    case THL7OrderRequestType::rtClinical:
      return "PHY";
    case THL7OrderRequestType::rtRadiology:
      return "RAD";
    default:
      return "";
  }
}

// Every repeat of a list, last first.
template <class List>
void OrderDeleteEveryRepeat(const TRef<List>& list) {
  // Deleting from the end keeps the remaining indexes valid; going forwards would skip the repeat
  // that moves into the freed place.
  for (std::int32_t index = list->GetCount() - 1; index >= 0; --index) list->Delete(index);
}

// Runs after AssignOBR has copied the model's OBR, so both branches write the specimen fields: the
// first replaces the copied values, the second blanks them.
void SetOrderSpecimen(IOBR& obr, TRequestItem& item) {
  TRef<IHL7CM_OBR15> specimen = obr.GetSpecimen_Source();
  TRef<IHL7CE> source = specimen->GetSpecimenSourceName();
  TRef<IHL7CE> site = specimen->GetBodySite();
  TRef<IHL7CE> transport = obr.GetTransport_Logistic(0);
  if (item.SpecimenTaken()) {
    source->SetIdentifier(item.SpecimenSourceHL7Code());
    source->SetText(item.SpecimenSource());
    source->SetNameOfCodingSystem(kOrderSpecimenCodingSystem);
    site->SetText(item.SpecimenBodySite());
    site->SetIdentifier(item.SpecimenBodySiteHL7Code());
    obr.SetNo_Sample_Containers(std::to_string(item.SpecimenNoContainers()));
    transport->SetText(item.SpecimenTransport());
    obr.SetSpecimen_Received_Date(item.SpecimenTakenDate());
    return;
  }
  // A model OBR that held specimen details must not pass them to a test without a specimen.
  ClearCE(source);
  ClearCE(site);
  obr.SetNo_Sample_Containers("");
  transport->SetText("");
  obr.SetSpecimen_Received_Date("");
}

// Clears the loading flag however the load ends.
class TOrderLoadingScope {
 public:
  // The destructor sets the flag to false, not back to its earlier value, so scopes on the same
  // flag must not be nested.
  explicit TOrderLoadingScope(bool& flag) : FFlag(flag) { FFlag = true; }
  ~TOrderLoadingScope() { FFlag = false; }
  TOrderLoadingScope(const TOrderLoadingScope&) = delete;
  TOrderLoadingScope& operator=(const TOrderLoadingScope&) = delete;

 private:
  bool& FFlag;
};

// Ends the order-details bracket however the block ends.
class TOrderDetailsUpdate {
 public:
  explicit TOrderDetailsUpdate(const TRef<IOBROrders>& orders) : FOrders(orders) {
    FOrders->BeginUpdate();
  }
  ~TOrderDetailsUpdate() {
    // A destructor is noexcept by default, so an exception leaving it would terminate the program,
    // also while another one is already unwinding the block.
    try {
      FOrders->EndUpdate();
    } catch (...) {
    }
  }
  TOrderDetailsUpdate(const TOrderDetailsUpdate&) = delete;
  TOrderDetailsUpdate& operator=(const TOrderDetailsUpdate&) = delete;

 private:
  TRef<IOBROrders> FOrders;
};

}  // namespace

TPathologyOrderBuilder::TPathologyOrderBuilder(THL7EditingModelBase& model,
                                               TRequestList& selected,
                                               TOrderPromptValues& prompts)
    : FModel(model), FSelected(selected), FPrompts(prompts),
      FCombo(std::make_unique<THL7ComboBase>()) {
  // Both callbacks capture `this`, and the model is held by reference. The model must therefore
  // outlive the builder, and the destructor has to detach the callbacks so that a later save or
  // load does not call into a destroyed object.
  FModel.SetBeforeSave([this](TObject&) { HL7ModelBeforeSave(); });
  FModel.SetAfterLoad([this](TObject&) { HL7ModelAfterLoad(); });
}

TPathologyOrderBuilder::~TPathologyOrderBuilder() {
  FModel.SetBeforeSave(nullptr);
  FModel.SetAfterLoad(nullptr);
}

std::string TPathologyOrderBuilder::PriorityCode() const {
  return FPrompts.Urgent ? kOrderUrgent : kOrderRoutine;
}

// Takes the contact details of the first doctor in the server's list whose provider number is
// found in the staff cache. The search ends there even if that entry has no phone or address, so
// details of two doctors are never mixed. The outputs are reset first, which leaves an empty name
// and null references when there is no ZDL or no match. The practice name is the address's other
// designation.
void TPathologyOrderBuilder::GetPracticeContactDefaults(std::string& name, TRef<IHL7XTN>& phone,
                                                        TRef<IHL7XAD>& address) {
  name.clear();
  phone = nullptr;
  address = nullptr;
  TRef<IZDL> zdl = HL7RegistrarCalls()->MyServerZDL();
  if (!zdl) return;
  TRef<ISTFCache> cache = HL7STFCache();
  const std::int32_t count = zdl->Doctors_count();
  for (std::int32_t index = 0; index < count; ++index) {
    TRef<ISTF> stf = Supports<ISTF>(cache->STFFromProviderNo(
        zdl->GetDoctors(index)->GetIDNumber(), kOrderProviderIdentifierType, false, false));
    if (!stf) continue;
    if (stf->Phone_count() > 0) phone = stf->getPhone(0);
    if (stf->Office_Home_Address_count() > 0) {
      address = stf->getOffice_Home_Address(0);
      name = address->GetOtherDesignation();
    }
    return;
  }
}

void TPathologyOrderBuilder::FieldsAndModelToHL7() {
  // A build starts from an empty container, so a second build never appends a second order;
  // after a failure the container is put back to the last good order.
  FCombo->Clear();
  try {
    BuildInto(*FCombo);
  } catch (...) {
    // BuildInto writes straight into FCombo, so a failure may leave half an order there. It is
    // dropped before the last good text is loaded back; with no such text the container stays
    // empty.
    FCombo->Clear();
    try {
      if (!FOrderMessage.empty()) FCombo->LoadFromString(FOrderMessage);
    } catch (...) {
      // The build's own failure is the one the caller hears of.
      FCombo->Clear();
    }
    // Rethrows the build's exception, since a failure of the restore has already been handled
    // inside the inner block.
    throw;
  }
  // Signing belongs to the send: the preview, consent and contact edits work on this text.
  FOrderMessage = FCombo->AsString();
}

// Saves the model first, then writes the message in segment order: one MSH, PID and PV1, followed
// by an ORC and OBR for each selected item with its notes and consent entries. Each segment is
// first copied from the model and then overwritten with what belongs to the item or the form, so
// an assignment moved above its copy would be lost.
void TPathologyOrderBuilder::BuildInto(THL7ComboBase& combo) {
  // Saving runs HL7ModelBeforeSave, which puts the prompt values into the model; the copies below
  // would otherwise carry the state of an earlier save.
  FModel.Save();
  FModel.PID()->GetInternal_ID_List()->Delete_Invalid_Items();

  TRef<IMSH> msh = Supports<IMSH>(combo.AddSegment(THL7EditingModelBase::kMSH));
  AssignHD(FModel.MSH()->GetReceiving_Facility(), msh->GetReceiving_Facility(),
           THL7Version::hl7v_unknown);
  TRef<IHL7MSG> messageType = msh->GetMessage_Type();
  messageType->SetMessageType("ORM");
  messageType->SetTriggerEvent("O01");
  messageType->SetMessageStructureID("ORM_O01");
  msh->SetSecurity(FModel.MSH()->GetSecurity());

  TRef<IPID> pid = Supports<IPID>(combo.AddSegment(THL7EditingModelBase::kPID));
  AssignPID(FModel.PID(), pid, false, kOrderCopyVersion);
  TRef<IPV1> pv1 = Supports<IPV1>(combo.AddSegment(THL7EditingModelBase::kPV1));
  AssignPV1(FModel.PV1(), pv1, false, kOrderCopyVersion);
  // Has to follow AssignPV1, so that the form's financial class replaces the one copied from the
  // model.
  pv1->GetFinancial_Class(0)->SetFinancialClass(FForm.FinancialClass);

  TRef<IORC> modelORC = FModel.ORC();
  TRef<IOBR> modelOBR = FModel.OBR();
  if (!FSelected.ExistingOrder()) {
    // One number per order: a second build (after an abandoned preview) keeps the number its
    // items were already given, so that every ORC-2 still starts with the ORC-4 beside it.
    if (FSelected.PlacerOrderID().empty())
      FSelected.SetPlacerOrderID(HL7RegistrarCalls()->NewOrderID());
  } else {
    // A loaded order keeps its group number; new items of it are numbered from it.
    FSelected.SetPlacerOrderID(modelORC->getPlacer_Group_Number()->GetEntityIdentifier());
  }
  const TRef<IHL7HD> facility = HL7RegistrarServices()->MyAssigningFacility();
  const std::string buildTime = OrderBuildTime();
  // The provider is fixed once in the model, before the loop, because each item copies it twice:
  // with AssignORC and again into the OBR.
  FixXCN(modelORC->getOrdering_Provider(), kOrderingProviderNameType, false, false, false);
  std::string practiceName;
  TRef<IHL7XTN> practicePhone;
  TRef<IHL7XAD> practiceAddress;
  GetPracticeContactDefaults(practiceName, practicePhone, practiceAddress);
  const std::string facilityName = facility ? facility->GetNameSpaceID() : std::string();
  const TRef<IOrderHubConsent> hubConsent = OrderHubConsent();

  const std::int32_t count = FSelected.Count();
  for (std::int32_t index = 0; index < count; ++index) {
    const TRef<TRequestItem> item = FSelected.Item(index);
    TRef<IORC> orc = combo.AddORC();
    TRef<IOBR> obr = combo.AddOBR();
    // Set IDs start again in each order group. The notes OBX takes number 1 in the first group, so
    // consent entries there start at 2; in later groups they start at 1.
    std::int32_t consentCounter = 1;
    std::int32_t firstConsentSetID = 1;
    // The clinical notes belong to the whole order and are written once, in the first group.
    // LoadMessage looks for them in that group only, by the same identifier and the value type FT,
    // so the two places must change together.
    if (index == 0) {
      TRef<IOBX> obx = Supports<IOBX>(combo.AddSegment(THL7EditingModelBase::kOBX));
      AssignOBX(FModel.OBX_Simple(), obx, false, kOrderCopyVersion);
      obx->SetSet_ID("1");
      obx->SetValue_Type("FT");
      TRef<IHL7CE> identifier = obx->GetObservation_Identifier();
      identifier->SetIdentifier(kNotesIdentifier);
      identifier->SetText(kNotesText);
      identifier->SetNameOfCodingSystem(kNotesCodingSystem);
      obx->SetObserv_Results_Status("F");
      obx->SetDate_Of_Observation(buildTime);
      firstConsentSetID = 2;
    }

    AssignORC(modelORC, orc, false, kOrderCopyVersion);
    // A cancelled item is still sent, as a group with control code CA, instead of being left out
    // of the message.
    orc->setOrder_Control(item->Cancelled() ? kOrderCancelled : kOrderNew);
    TRef<IHL7EI> placer = orc->getPlacer_Order_Number();
    // The group number is the same for all items, while this number is the item's own. Both
    // replace values copied from the model's ORC, which would otherwise give every item the same
    // placer number.
    placer->SetEntityIdentifier(item->PlacerOrderID());
    OrderCopyFacility(facility, placer);
    TRef<IHL7EI> group = orc->getPlacer_Group_Number();
    group->SetEntityIdentifier(FSelected.PlacerOrderID());
    OrderCopyFacility(facility, group);
    orc->setDate_Of_Transaction(buildTime);
    orc->setOrder_Effective_Date(AddLocalTimeZone(item->RequestDate()));
    orc->getOrdering_Facility_Name()->SetOrganisationName(facilityName.empty() ? practiceName
                                                                              : facilityName);
    // The practice's contact details only fill gaps: a phone or address that came with the model's
    // ORC is kept.
    if (practicePhone) {
      if (orc->Call_Back_Phone_Number_count() == 0)
        AssignXTN(practicePhone, orc->getCall_Back_Phone_Number(0));
      if (orc->Ordering_Facility_Phone_Number_count() == 0)
        AssignXTN(practicePhone, orc->getOrdering_Facility_Phone_Number(0));
    }
    if (practiceAddress && orc->Ordering_Facility_Address_count() == 0)
      AssignXAD(practiceAddress, orc->getOrdering_Facility_Address(0), kOrderCopyVersion);

    AssignOBR(modelOBR, obr, false, kOrderCopyVersion);
    AssignXCN(modelORC->getOrdering_Provider(), obr->GetOrdering_Provider(0), kOrderCopyVersion);
    // Numbers the OBRs from 1 across the whole message: the third item has index 2 and gets "3".
    obr->SetSet_ID(std::to_string(index + 1));
    TRef<IHL7CE> service = obr->GetUniversal_Service_ID();
    service->SetIdentifier(item->Code());
    service->SetText(item->Description());
    service->SetNameOfCodingSystem(item->CodingScheme());
    SetOrderSpecimen(*obr, *item);
    obr->SetDiagnostic_Serv_Sect_ID(OrderServiceSection(item->HL7OrderRequestType()));
    // Copies the finished ORC placer number, so it must stay below the lines that set its
    // identifier and facility. The ORC and OBR of an item then carry the same number.
    AssignEI(placer, obr->GetPlacer_Order_No(), kOrderCopyVersion);
    obr->GetQuantityTiming(0)->SetPriority(PriorityCode());
    // The callback number is chosen in three steps: numbers already in the copied OBR, which
    // HL7ModelBeforeSave writes for urgent orders, then those of the ORC, then the practice phone.
    // The ORC may itself have been given the practice phone above.
    if (obr->Order_Callback_Phone_No_Count() == 0) {
      if (orc->Call_Back_Phone_Number_count() > 0)
        AssignXTNList(orc->GetCall_Back_Phone_Number_List(),
                      obr->GetOrder_Callback_Phone_No_List());
      else if (practicePhone)
        AssignXTN(practicePhone, obr->GetOrder_Callback_Phone_No(0));
    }

    AddRepositoryConsentOBXs(combo, consentCounter, FForm.PCEHRWithdrawConsent,
                             firstConsentSetID, FForm.PCEHRExists);
    TOrderHubConsentValues consent;
    // The form records a withdrawal and the hub entry a consent, so the flag is inverted: a ticked
    // withdrawal gives UploadConsent false. The same form values are written for each order group.
    consent.UploadConsent = !FForm.UploadOrderHubWithdrawConsent;
    consent.EMailAddress = FForm.EMailAddress;
    consent.MobileNumber = FForm.MobileNumber;
    hubConsent->Write(combo, index, consent);
  }
}

void TPathologyOrderBuilder::HL7ModelBeforeSave() {
  // While LoadMessage runs, the prompts have been reset and not yet read from the new order.
  // Saving them then would overwrite the loaded segments with defaults.
  if (FLoading) return;
  TRef<IOBR> obr = FModel.OBR();
  {
    TRef<IOBROrders> orders = FModel.Order_Interface();
    TOrderDetailsUpdate update(orders);
    orders->SetCervical_Smear(FPrompts.CervicalSmearChecked);
    if (FPrompts.CervicalSmearChecked) {
      orders->SetCervical_Smear_Site(FPrompts.CervicalSmearCytologySite);
      orders->SetCervical_Smear_Appearance(FPrompts.CervicalSmearCytologyAppearance);
      orders->SetCervical_Smear_IUCD(FPrompts.CervicalSmeariucd);
      orders->SetCervical_Smear_Abnormal_Bleeding(FPrompts.CervicalSmearAbnormalBleeding);
      orders->SetCervical_Smear_Postnatal(FPrompts.CervicalSmearPostNatal);
      orders->SetCervical_Smear_Post_Menopausal(FPrompts.CervicalSmearPostMonopausal);
    }
    orders->SetPregnant(FPrompts.PregnantChecked);
    if (FPrompts.PregnantChecked) {
      orders->SetPregnant_Gestational_Age_Weeks(FPrompts.PregnantGestationalAgeWeeks);
      orders->SetPregnant_LNMP(FPrompts.Pregnantlnmp);
    }
    // Old caution codes are cleared before the chosen ones are set, so a caution removed on the
    // form does not survive from an earlier save. With no caution chosen the text stays empty,
    // which HL7ModelAfterLoad reads as unchecked.
    obr->GetDanger_Code()->SetText("");
    if (FPrompts.CautionChecked) {
      orders->SetDanger_Codes(kCautionHIV, FPrompts.CautionHIV);
      orders->SetDanger_Codes(kCautionHepB, FPrompts.CautionHepB);
      orders->SetDanger_Codes(kCautionHepC, FPrompts.CautionHepC);
      if (!FPrompts.CautionOtherDetails.empty())
        orders->SetDanger_Codes(FPrompts.CautionOtherDetails, FPrompts.CautionOther);
    }
    orders->SetFasting(FPrompts.Fasting);
    orders->SetRadioTherapy(FPrompts.RadioTherapy);
    orders->SetHormonal_Therapy(FPrompts.HormonalTherapy);
  }

  // The list is rebuilt from the prompts on each save, so a phone or fax number unticked since the
  // last save disappears from the order.
  OrderDeleteEveryRepeat(obr->GetOrder_Callback_Phone_No_List());
  if (FPrompts.Urgent) {
    // The program's one format profile, so that the text reads back on any desktop.
    const std::string wantedBy =
        FPrompts.UrgentByTime
            ? std::string(kWantedBy) + DateTimeToStr(FPrompts.UrgentByTimeTime, FormatSettings())
            : std::string();
    // Phone and fax are fetched by equipment type, so each gets its own entry, and both carry the
    // same wanted-by text. That text is empty when no time was chosen, which the load then skips.
    TRef<IHL7XTNList> callbacks = obr->GetOrder_Callback_Phone_No_List();
    if (FPrompts.UrgentPhone) {
      TRef<IHL7XTN> phone = callbacks->GetSpecificItem(TXTNType::xtWorkPhone);
      phone->SetPhoneNumber(FPrompts.UrgentPhoneNumber);
      phone->SetAnyText(wantedBy);
    }
    if (FPrompts.UrgentFax) {
      TRef<IHL7XTN> fax = callbacks->GetSpecificItem(TXTNType::xtWorkFax);
      fax->SetPhoneNumber(FPrompts.UrgentFaxNumber);
      fax->SetAnyText(wantedBy);
    }
  } else {
    OrderDeleteEveryRepeat(obr->GetOrdering_Provider_List());
    OrderDeleteEveryRepeat(obr->GetOrder_Callback_Phone_No_List());
  }
}

void TPathologyOrderBuilder::HL7ModelAfterLoad() {
  // Only loads started by LoadMessage refill the prompts; after any other load of the model they
  // stay as the user left them.
  if (!FLoading) return;
  TRef<IOBR> obr = FModel.OBR();
  {
    TRef<IOBROrders> orders = FModel.Order_Interface();
    TOrderDetailsUpdate update(orders);
    FPrompts.CervicalSmearChecked = orders->GetCervical_Smear();
    // Details are read only when the box is set. Otherwise they keep the defaults LoadMessage gave
    // them by resetting FPrompts before the load.
    if (FPrompts.CervicalSmearChecked) {
      FPrompts.CervicalSmear = true;
      FPrompts.CervicalSmearCytologySite = orders->GetCervical_Smear_Site();
      FPrompts.CervicalSmearCytologyAppearance = orders->GetCervical_Smear_Appearance();
      FPrompts.CervicalSmeariucd = orders->GetCervical_Smear_IUCD();
      FPrompts.CervicalSmearAbnormalBleeding = orders->GetCervical_Smear_Abnormal_Bleeding();
      FPrompts.CervicalSmearPostNatal = orders->GetCervical_Smear_Postnatal();
      FPrompts.CervicalSmearPostMonopausal = orders->GetCervical_Smear_Post_Menopausal();
    }
    FPrompts.PregnantChecked = orders->GetPregnant();
    if (FPrompts.PregnantChecked) {
      FPrompts.Pregnantlnmp = orders->GetPregnant_LNMP();
      FPrompts.PregnantGestationalAgeWeeks = orders->GetPregnant_Gestational_Age_Weeks();
    }
    FPrompts.CautionChecked = !obr->GetDanger_Code()->GetText().empty();
    if (FPrompts.CautionChecked) {
      TStringList codes = orders->GetDanger_Code_List();
      // Removes each occurrence of a code and tells whether there was one, so that what is left
      // over is the free-text caution. For a list of kCautionHIV, kCautionHepB and "Latex", HIV
      // and HepB become true, HepC false, and the remaining "Latex" sets CautionOther and its
      // details. If several entries remain, the first is taken as the details.
      const auto take = [&codes](const char* code) {
        bool found = false;
        for (int at = codes.IndexOf(code); at >= 0; at = codes.IndexOf(code)) {
          codes.Delete(at);
          found = true;
        }
        return found;
      };
      FPrompts.CautionHIV = take(kCautionHIV);
      FPrompts.CautionHepB = take(kCautionHepB);
      FPrompts.CautionHepC = take(kCautionHepC);
      FPrompts.CautionOther = codes.Count() > 0;
      FPrompts.CautionOtherDetails = codes.Count() > 0 ? codes[0] : std::string();
    }
    FPrompts.Fasting = orders->GetFasting();
    FPrompts.RadioTherapy = orders->GetRadioTherapy();
    FPrompts.HormonalTherapy = orders->GetHormonal_Therapy();
  }

  // The form's urgent box is bound to the priority and sets the urgent flag while loading;
  // without the box the priority is read here.
  const std::string priority = obr->GetQuantityTiming(0)->GetPriority();
  FPrompts.Urgent = priority == kOrderUrgent;
  // Urgent is set for priority S alone, but callback numbers are read for every priority except R.
  // An order with an empty priority therefore fills in its phone and fax prompts while Urgent
  // stays false.
  if (priority != kOrderRoutine) {
    const std::int32_t count = obr->Order_Callback_Phone_No_Count();
    for (std::int32_t index = 0; index < count; ++index) {
      TRef<IHL7XTN> xtn = obr->GetOrder_Callback_Phone_No(index);
      // Only the equipment type FX counts as fax; any other type, an empty one included, is taken
      // as a phone. With several numbers of one kind the last one stays.
      if (xtn->GetTelecommunicationEquipmentType() != kOrderFaxEquipment) {
        FPrompts.UrgentPhone = true;
        FPrompts.UrgentPhoneNumber = xtn->GetPhoneNumber();
      } else {
        FPrompts.UrgentFax = true;
        FPrompts.UrgentFaxNumber = xtn->GetPhoneNumber();
      }
      const std::string anyText = xtn->GetAnyText();
      if (anyText.empty()) continue;
      // Reads back what HL7ModelBeforeSave wrote: the kWantedBy prefix followed by the time in the
      // program's format. The offset 11 is where the time is taken to begin, so prefix and offset
      // must be changed together. A text no longer than the prefix holds no time.
      const std::string timeText =
          anyText.size() > std::string(kWantedBy).size() ? anyText.substr(11) : std::string();
      TDateTime wanted = 0.0;
      if (TryStrToDateTime(timeText, wanted, FormatSettings())) {
        FPrompts.UrgentByTime = true;
        FPrompts.UrgentByTimeTime = wanted;
      } else if (TRef<IebLog> log = FrameworkLog()) {
        // The text stays in the model; only the time is not taken over.
        log->SendString(2, kWantedByUnreadable, anyText);
      }
    }
  }
  // A load never removes or cancels a list item; the shown list is only refreshed.
  if (FOnSelectedChanged) FOnSelectedChanged();
}

// Reads the first message of the text only. A text without messages is reported as
// EHL7ParameterError with kNoMessagesInOrder, whether the access refuses it on creation or turns
// out to hold none; other response errors pass through unchanged.
void TPathologyOrderBuilder::LoadMessage(const std::string& hl7Message) {
  TRef<IORMAccess> access;
  try {
    access = CreateORMAccess(hl7Message);
  } catch (const EHL7ResponseException& e) {
    // The access refuses a text without segments before it can be asked for its messages.
    if (e.Message() == kEmptyORMMessage) throw EHL7ParameterError(kNoMessagesInOrder);
    throw;
  }
  if (access->MessageCount() == 0 || access->HL7Decoder().GetCount() == 0)
    throw EHL7ParameterError(kNoMessagesInOrder);
  access->SetMessageIndex(0);
  access->CheckMessageIsValid();
  LoadMessage(access->ORM());
}

// Replaces the model, list and prompts with the given order. The first group supplies the model's
// ORC, OBR and notes, then each group with an OBR becomes a list item. The scope object must come
// first and FModel.Load() last, because HL7ModelAfterLoad fills the prompts only while FLoading is
// set and needs the segments in place.
void TPathologyOrderBuilder::LoadMessage(const TRef<IMESSAGE_ORM>& orm) {
  TOrderLoadingScope loading(FLoading);
  FModel.ClearAll();
  // The order replaces whatever the list and the prompts held, so that nothing of an order
  // loaded before (an urgent fax number, say) travels on with this one.
  FSelected.Clear();
  FPrompts = TOrderPromptValues();
  // Makes the next build keep the order's group number, read from the model's ORC, instead of
  // asking for a new one.
  FSelected.SetExistingOrder(true);
  orm->SetORCIndex(0);

  FForm.PCEHRWithdrawConsent = ORMHasRepositoryConsent(orm);
  // An order without order-hub consent also reads as withdrawn, so a rebuild does not turn a
  // missing consent into an agreement to upload.
  FForm.UploadOrderHubWithdrawConsent = OrderHubUploadWithdrawn(orm);

  TRef<IMSH> msh = orm->MSH();
  FModel.MSH()->SetSecurity(msh->GetSecurity());
  FModel.SetPID(orm->PID());
  FModel.SetPV1(nullptr);
  if (TRef<IPV1> pv1 = orm->PV1()) FModel.SetPV1(pv1);

  FModel.SetORC(nullptr);
  // The code below relies on both assertions: there must be a first group, and it must be an ORC
  // with an OBR, since its OBR interface is used without a null check.
  HALYARD_ASSERT(orm->ORCCount() > 0, kNotAnOrderMessage);
  orm->SetORCIndex(0);
  FModel.SetORC(orm->ORC());
  HALYARD_ASSERT(orm->ORCType() == TORCType::orctOBR, kNotAnOrderMessage);

  TRef<IMESSAGE_OBR> order = orm->OBR_Interface();
  FModel.SetOBR(order->OBR());
  // Starts at null so that an order without notes leaves none in the model; the first matching OBX
  // is taken and the search stops.
  FModel.SetOBX_Simple(nullptr);
  const std::int32_t obxCount = order->OBXCount();
  for (std::int32_t index = 0; index < obxCount; ++index) {
    order->SetOBXIndex(index);
    TRef<IOBX> obx = order->OBX();
    if (obx->GetObservation_Identifier()->GetIdentifier() == kNotesIdentifier &&
        obx->GetValue_Type() == "FT") {
      FModel.SetOBX_Simple(obx);
      break;
    }
  }

  const std::int32_t groups = orm->ORCCount();
  for (std::int32_t groupIndex = 0; groupIndex < groups; ++groupIndex) {
    orm->SetORCIndex(groupIndex);
    TRef<IORC> orc = orm->ORC();
    if (groupIndex == 0) {
      TRef<IHL7EI> filler = orc->getFiller_Order_Number();
      TRef<IHL7HD> receiving = FModel.MSH()->GetReceiving_Facility();
      // Decides where a rebuilt order goes, since BuildInto copies this facility into the new MSH.
      // If the first group has a filler order number, the facility that issued it is used: a
      // filler of 123^LAB gives the name space LAB. Otherwise the receiving facility of the loaded
      // message is kept.
      if (!filler->GetEntityIdentifier().empty()) {
        receiving->SetNameSpaceID(filler->GetNameSpaceID());
        receiving->SetUniversalID(filler->GetUniversalID());
        receiving->SetUniversalIDType(filler->GetUniversalIDType());
      } else {
        AssignHD(msh->GetReceiving_Facility(), receiving, THL7Version::hl7v_unknown);
      }
    }
    TRef<IMESSAGE_OBR> groupOrder = orm->OBR_Interface();
    TRef<IOBR> obr = groupOrder ? groupOrder->OBR() : nullptr;
    // A group without an OBR (a medication group further down) is no test of this order.
    if (!obr) continue;
    TRef<IHL7CE> service = obr->GetUniversal_Service_ID();
    // The code is set after the item is added: adding an item named "NOS" asks the user for
    // its name, which a loaded item already has.
    TRef<TRequestItem> item =
        TRequestItem::CreateValued("", service->GetText(), service->GetNameOfCodingSystem(), "");
    item->SetExisting(true);
    const std::string effective = orc->getOrder_Effective_Date();
    // Without an effective date the transaction date serves as the request date.
    item->SetRequestDate(!effective.empty() ? effective : orc->getDate_Of_Transaction());
    TRef<IHL7CM_OBR15> specimen = obr->GetSpecimen_Source();
    TRef<IHL7CE> source = specimen->GetSpecimenSourceName();
    // The source text decides whether a specimen was taken, matching SetOrderSpecimen, which
    // writes it for a taken specimen and clears it otherwise. Without it the other specimen fields
    // are not read.
    if (!source->GetText().empty()) {
      item->SetSpecimenTaken(true);
      item->SetSpecimenBodySite(specimen->GetBodySite()->GetText());
      item->SetSpecimenBodySiteHL7Code(specimen->GetBodySite()->GetIdentifier());
      item->SetSpecimenNoContainers(
          static_cast<std::int32_t>(DecimalOrZero(obr->GetNo_Sample_Containers())));
      item->SetSpecimenTransport(obr->GetTransport_Logistic(0)->GetText());
      item->SetSpecimenSource(source->GetText());
      item->SetSpecimenSourceHL7Code(source->GetIdentifier());
      item->SetSpecimenTakenDate(obr->GetSpecimen_Received_Date());
    }
    item->SetPlacerOrderID(orc->getPlacer_Order_Number()->GetEntityIdentifier());
    item->SetCancelled(orc->getOrder_Control() == kOrderCancelled);
    // Keeps the state the item arrived with apart from the current one, which may change after the
    // load.
    item->SetCancelledInitially(item->Cancelled());
    FSelected.AddRequest(item);
    item->SetCode(service->GetIdentifier());
  }

  // The loop leaves the message at its last group, so it is put back to the first before PV1 is
  // read.
  orm->SetORCIndex(0);
  if (TRef<IPV1> pv1 = orm->PV1())
    FForm.FinancialClass =
        pv1->GetFinancial_Class_Count() > 0 ? pv1->GetFinancial_Class(0)->GetFinancialClass() : "";
  FModel.Load();
}

void TPathologyOrderBuilder::SetOrderMessage(const std::string& hl7Message) {
  // The previous order's text is dropped before the load, so a failed build of the new order
  // cannot bring the old one back into the container. The text is filled again by the next
  // successful build.
  FOrderMessage.clear();
  LoadMessage(hl7Message);
}

}  // namespace halyard
