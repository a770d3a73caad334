// Document messages turned into results, and the numeric character references.
#include "convert/HL7MDM2ORU.h"

#include <cstdint>
#include <utility>

#include "config/ConfigObjects.h"
#include "config/GeneralConfig.h"
#include "config/ServerParameters.h"
#include "convert/DisplayImageBuilder.h"
#include "convert/dmMDM.h"
#include "core/Exception.h"
#include "core/FrameworkLog.h"
#include "core/Streams.h"
#include "core/StringList.h"
#include "core/SysUtils.h"
#include "core/ebLogIntf.h"
#include "hl7/HL7AssignGen.h"
#include "hl7/IEVNGen.h"
#include "hl7/IMSHGen.h"
#include "hl7/IOBRGen.h"
#include "hl7/IOBXGen.h"
#include "hl7/IORCGen.h"
#include "hl7/IPIDGen.h"
#include "hl7/IPV1Gen.h"
#include "hl7/ITXAGen.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/util/HL7RegistrarServicesIntf.h"
#include "html/xhtml/UHTMLHrefPayloadInjector.h"
#include "html/xhtml/UHTMLImageInjector.h"
#include "images/HL7ImageBuilderIntf.h"
#include "util/ebGUIDText.h"

namespace halyard {

namespace {

constexpr const char* kDisplayCodingSystem = "AUSPDI";
constexpr THL7Version kCopyVersion = THL7Version::hl7v2_3_1;

template <class I>
TRef<I> AppendSegment(THL7MsgTranslator& translator, const char* name) {
  TRef<I> segment;
  if (!translator.AddNewSegment<I>(name, segment))
    throw EAssertionFailed(std::string("The message does not make ") + name + " segments");
  return segment;
}

template <class I>
TRef<I> CopySegment(THL7MsgTranslator& translator, const char* name, const TRef<I>& source) {
  return Supports<I>(translator.WriteSegment(name, source, false, kCopyVersion));
}

std::string Trimmed(const std::string& text) {
  return Trim(text);
}

// The package's files as the injectors' list: names with their streams, owned by `files`.
TStringList AttachmentList(const TCDAPackageFiles& files) {
  TStringList list;
  for (const TCDAPackageFile& file : files)
    list.AddObject(file.Name, static_cast<TStream*>(file.Content.get()));
  return list;
}

class TConvertMDM_ORU : public TebInterfacedObject, public virtual IConvertMDM2ORU {
 public:
  TConvertMDM_ORU(TMDMDocumentRenderer renderer, TRef<IORUMessageImage> imageBuilder)
      : FRenderer(std::move(renderer)), FImageBuilder(std::move(imageBuilder)) {
    if (!FRenderer) {
      FRenderer = [](const TRef<IMESSAGE_MDM>& mdm, TCDAPackageFiles& attachments) {
        return CDAPackageMDMToHTML(mdm, attachments, TScanReportCDAStyleSheet::ssNehta);
      };
    }
  }

  std::string ConvertMDM2ORU(const std::string& mdmMessage, bool addHeaderSegments,
                             bool addOriginalOBX) override {
    THL7ComboBase combo;
    ConvertMDM2ORU(mdmMessage, combo, addHeaderSegments, addOriginalOBX);
    return combo.AsString();
  }

  void ConvertMDM2ORU(const TRef<IMESSAGE_MDM>& mdm, THL7MsgTranslator& translator,
                      bool addOriginalOBX) override {
    // The files die with the list, also when the conversion fails.
    TCDAPackageFiles attachments;
    ConvertMDM2ORUWithAttachments(mdm, translator, attachments, addOriginalOBX);
  }

  void ConvertMDM2ORU(const TRef<IMESSAGE_MDM>& mdm, THL7ComboBase& outCombo,
                      bool addHeaderSegments, bool addOriginalOBX) override {
    if (addHeaderSegments) {
      outCombo.HL7Decoder().AddSegment("FHS", false);
      outCombo.HL7Decoder().AddSegment("BHS", false);
    }
    ConvertMDM2ORU(mdm, outCombo.HL7Decoder(), addOriginalOBX);
    if (addHeaderSegments) {
      outCombo.AddSegment("BTS");
      outCombo.AddSegment("FTS");
    }
  }

  void ConvertMDM2ORU(const std::string& mdmMessage, THL7ComboBase& outCombo,
                      bool addHeaderSegments, bool addOriginalOBX) override {
    bool closeEnvelope = false;
    if (addHeaderSegments && !HasFileHeader(outCombo)) {
      outCombo.HL7Decoder().AddSegment("FHS", false);
      outCombo.HL7Decoder().AddSegment("BHS", false);
      closeEnvelope = true;
    }
    TRef<IMDMAccess> access = CreateMDMAccess(mdmMessage);
    for (std::int32_t index = 0; index < access->MessageCount(); ++index) {
      access->SetMessageIndex(index);
      ConvertMDM2ORU(access->MDM(), outCombo, false, addOriginalOBX);
    }
    if (closeEnvelope) {
      outCombo.AddSegment("BTS");
      outCombo.AddSegment("FTS");
    }
  }

  void ConvertMDM2ORUWithAttachments(const TRef<IMESSAGE_MDM>& mdm, THL7MsgTranslator& translator,
                                     TCDAPackageFiles& attachments, bool addOriginalOBX) override;

 private:
  static bool HasFileHeader(THL7ComboBase& combo) {
    THL7MsgTranslator& decoder = combo.HL7Decoder();
    const bool individual = decoder.IndividualMessages();
    decoder.SetIndividualMessages(false);
    const bool has = decoder.IndexOfFirst("FHS") >= 0;
    decoder.SetIndividualMessages(individual);
    return has;
  }

  void AddDisplayValue(const TRef<IMESSAGE_MDM>& mdm, const TRef<IOBX>& display,
                       TCDAPackageFiles& attachments);

  TMDMDocumentRenderer FRenderer;
  TRef<IORUMessageImage> FImageBuilder;
};

void TConvertMDM_ORU::ConvertMDM2ORUWithAttachments(const TRef<IMESSAGE_MDM>& mdm,
                                                    THL7MsgTranslator& translator,
                                                    TCDAPackageFiles& attachments,
                                                    bool addOriginalOBX) {
  std::int32_t setID = 1;
  TRef<IMSH> sourceMSH = mdm->MSH();
  TRef<IMSH> msh = CopySegment<IMSH>(translator, "MSH", sourceMSH);
  TRef<IHL7MSG> messageType = msh->GetMessage_Type();
  messageType->SetMessageType("ORU");
  messageType->SetTriggerEvent("R01");
  if (!messageType->GetMessageStructureID().empty()) messageType->SetMessageStructureID("ORU_R01");

  CopySegment<IPID>(translator, "PID", mdm->PID());
  TRef<IPV1> sourcePV1 = mdm->PV1();
  if (sourcePV1)
    CopySegment<IPV1>(translator, "PV1", sourcePV1);
  else
    AppendSegment<IPV1>(translator, "PV1")->SetSet_ID("1");

  TRef<ITXA> txa = mdm->TXA();
  TRef<IORC> orc = AppendSegment<IORC>(translator, "ORC");
  orc->setOrder_Control("RE");
  TRef<IHL7EI> filler = orc->getFiller_Order_Number();
  AssignEI(txa->GetUnique_Document_Number(), filler, THL7Version::hl7v_unknown);
  if (filler->GetEntityIdentifier().empty()) filler->SetEntityIdentifier(NewGUIDText());
  TRef<IHL7HD> facility = msh->GetSending_Facility();
  filler->SetNameSpaceID(facility->GetNameSpaceID());
  filler->SetUniversalID(facility->GetUniversalID());
  filler->SetUniversalIDType(facility->GetUniversalIDType());

  TRef<IOBX> sourceOBX = mdm->OBX();
  TRef<IOBR> obr = AppendSegment<IOBR>(translator, "OBR");
  AssignEI(filler, obr->GetFiller_Order_No(), THL7Version::hl7v_unknown);
  obr->SetSet_ID("1");
  obr->SetDiagnostic_Serv_Sect_ID("PHY");
  TRef<IHL7CE> service = obr->GetUniversal_Service_ID();
  service->SetIdentifier("MDMCONVERSION");
  const std::string documentTitle = sourceOBX->GetObservation_Identifier()->GetText();
  service->SetText(Trimmed(documentTitle).empty() ? std::string("CDA") : documentTitle);
  service->SetNameOfCodingSystem("L");

  std::string documentDate = mdm->EVN()->GetRecorded_Date();
  if (documentDate.empty() && txa->Edit_Date_Time_count() > 0)
    documentDate = txa->getEdit_Date_Time(0);
  if (documentDate.empty()) documentDate = sourceMSH->GetDate_of_Message();
  obr->SetObservation_Date(documentDate);
  obr->SetResult_Status_Date(documentDate);
  obr->GetQuantityTiming(0)->SetStartDate(documentDate);
  obr->SetResult_Status("F");

  if (sourcePV1 && sourcePV1->GetConsulting_Doctor_Count() > 0) {
    TRef<IHL7XCN> doctor = sourcePV1->GetConsulting_Doctor(0);
    AssignXCN(doctor, orc->getOrdering_Provider(), THL7Version::hl7v_unknown);
    AssignXCN(doctor, obr->GetOrdering_Provider(0), THL7Version::hl7v_unknown);
  }

  if (addOriginalOBX) {
    TRef<IOBX> original = CopySegment<IOBX>(translator, "OBX", sourceOBX);
    original->SetSet_ID(IntToStr(setID++));
  }

  TRef<IOBX> display = AppendSegment<IOBX>(translator, "OBX");
  display->SetValue_Type("ED");
  AssignCE(sourceOBX->GetObservation_Identifier(), display->GetObservation_Identifier(),
           THL7Version::hl7v_unknown);
  AddDisplayValue(mdm, display, attachments);
  display->SetObserv_Results_Status("F");
  display->SetSet_ID(IntToStr(setID));
}

void TConvertMDM_ORU::AddDisplayValue(const TRef<IMESSAGE_MDM>& mdm, const TRef<IOBX>& display,
                                      TCDAPackageFiles& attachments) {
  TRef<IFrameworkConfig> config = FrameworkConfig();
  TRef<IGeneralConfig> general = config->GeneralConfig();
  if (general->GetConvertMDMHTML()) {
    attachments.clear();
    std::string html = FRenderer(mdm, attachments);
    TRef<IServerParameters> server = config->ServerParameters();
    const bool detachedWithoutImages =
        !server->GetInlineHTMLImages() && server->GetDetachHTMLDisplaySegments();
    if (!detachedWithoutImages && !attachments.empty()) {
      const TStringList list = AttachmentList(attachments);
      TRef<THTMLImageInjector> images = MakeRef<THTMLImageInjector>();
      images->Load(html, list);
      html = images->InjectImages();
      TRef<THTMLHrefPayloadInjector> payloads = MakeRef<THTMLHrefPayloadInjector>();
      payloads->Load(html, list);
      html = payloads->InjectPayloads();
    }
    TRef<IHL7CE> code = display->GetObservation_Identifier();
    code->SetIdentifier("HTML");
    code->SetText("Display format in HTML");
    code->SetNameOfCodingSystem(kDisplayCodingSystem);
    TRef<IHL7ED> value = Supports<IHL7ED>(display->GetObservation_Value(0));
    value->SetSourceApplication(HL7RegistrarServices()->MySendingApplication());
    value->AddString(html, THL7ED_Type::edMimeText, THL7ED_SubType::stHTML,
                     THL7ED_Encoding::enBase64);
  } else if (general->GetConvertMDMPDF()) {
    TMemoryStream pdf;
    try {
      TRef<IORUMessageImage> builder = FImageBuilder ? FImageBuilder : DisplayImageBuilder();
      builder->BuildPDFStreamMDM(mdm, pdf, TPDFConformanceProfile::pcpPDFALevelA,
                                 TScanReportCDAStyleSheet::ssNehta);
    } catch (const Exception& e) {
      if (TRef<IebLog> log = FrameworkLog())
        log->SendException(e, "%s.%s", {"TConvertMDM_ORU", "ConvertMDM2ORU"}, true);
      throw;
    }
    TRef<IHL7CE> code = display->GetObservation_Identifier();
    code->SetIdentifier("PDF");
    code->SetText("Display in PDF Format");
    code->SetNameOfCodingSystem(kDisplayCodingSystem);
    TRef<IHL7ED> value = Supports<IHL7ED>(display->GetObservation_Value(0));
    value->SetSourceApplication(HL7RegistrarServices()->MySendingApplication());
    pdf.SetPosition(0);
    value->AddStream(pdf, THL7ED_Type::edApplication, THL7ED_SubType::stPDF,
                     THL7ED_Encoding::enBase64);
  }
}

void AppendReference(std::string& out, std::uint32_t value, bool hex) {
  out += "&#";
  if (hex) {
    static constexpr char kDigits[] = "0123456789abcdef";
    char digits[8];
    int count = 0;
    do {
      digits[count++] = kDigits[value & 15];
      value >>= 4;
    } while (value != 0);
    out += 'x';
    while (count > 0) out += digits[--count];
  } else {
    out += std::to_string(value);
  }
  out += ';';
}

}  // namespace

TRef<IConvertMDM2ORU> CreateMDMToORUConverter(TMDMDocumentRenderer renderer,
                                              TRef<IORUMessageImage> imageBuilder) {
  return MakeRef<TConvertMDM_ORU>(std::move(renderer), std::move(imageBuilder));
}

std::string EncodeNonASCIIAsHTMLEntities(std::string_view text, bool hex) {
  std::string out;
  out.reserve(text.size());
  const auto byteAt = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
  const auto isContinuation = [&](std::size_t at) {
    return at < text.size() && (byteAt(at) & 0xC0) == 0x80;
  };
  std::size_t at = 0;
  while (at < text.size()) {
    const unsigned char lead = byteAt(at);
    if (lead < 0x80) {
      out += static_cast<char>(lead);
      ++at;
      continue;
    }
    std::size_t length = 0;
    std::uint32_t value = 0;
    std::uint32_t minimum = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2, value = lead & 0x1F, minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3, value = lead & 0x0F, minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4, value = lead & 0x07, minimum = 0x10000;
    }
    bool wellFormed = length != 0;
    for (std::size_t k = 1; wellFormed && k < length; ++k) {
      if (!isContinuation(at + k)) {
        wellFormed = false;
        break;
      }
      value = (value << 6) | (byteAt(at + k) & 0x3F);
    }
    if (wellFormed && (value < minimum || value > 0x10FFFF)) wellFormed = false;
    if (!wellFormed) {
      AppendReference(out, 0xFFFD, hex);
      ++at;
      continue;
    }
    // A surrogate written as three bytes (CESU-style): a high one followed by a low one is
    // one character, any other is its own code unit.
    if (value >= 0xD800 && value <= 0xDBFF && at + 6 <= text.size() && byteAt(at + 3) == 0xED &&
        (byteAt(at + 4) & 0xF0) == 0xB0 && isContinuation(at + 5)) {
      const std::uint32_t low = 0xD000 | ((byteAt(at + 4) & 0x3F) << 6) | (byteAt(at + 5) & 0x3F);
      AppendReference(out, 0x10000 + ((value - 0xD800) << 10) + (low - 0xDC00), hex);
      at += 6;
      continue;
    }
    AppendReference(out, value, hex);
    at += length;
  }
  return out;
}

}  // namespace halyard
