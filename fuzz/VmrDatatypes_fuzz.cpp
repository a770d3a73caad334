// HL7 v2 data-type texts into ISO 21090 values and, where a way back exists, back again. The
// first byte picks the type, the rest is its ER7 text. Properties: no crash; every failure is one
// of the conversions' own exceptions (assertions, the maps' and the OCL real's errors, the
// formatted messages); a CE that comes back from its CD keeps identifier, text and a known
// coding system.
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "hl7/HL7RegistrarFake.h"
#include "hl7/RegisterHL7.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/types/HL7DTTextConversions.h"
#include "support/TestFramework.h"
#include "vmr/VmrCodeMaps.h"
#include "vmr/VmrHL7ToISO.h"
#include "vmr/VmrISOToHL7.h"
#include "vmr/VmrObservationValues.h"

using namespace halyard;

namespace {

void CE(const std::string& text) {
  auto ce = TCEToText().TextToCE(text);
  if (!ce) return;
  auto back = ISO_CD_To_HL7_CE(TRef<ICD>(HL7_CE_To_ISO_CD(ce).get()));
  if (!ce->GetIdentifier().empty() && back->GetIdentifier() != ce->GetIdentifier()) __builtin_trap();
  if (back->GetText() != ce->GetText()) __builtin_trap();
  const std::string system = ce->GetNameOfCodingSystem();
  // A known name comes back as the map's first name of its OID, which maps to the same OID.
  // A suffix that keeps its leading "-" (HL7-01) makes no OID that names it back; it is left out.
  const std::string oid = CodingSystemNameToOID(system, true);
  if (!system.empty() && !oid.empty() && oid.find(".-") == std::string::npos &&
      CodingSystemNameToOID(back->GetNameOfCodingSystem(), true) != oid)
    __builtin_trap();
  HL7_CE_To_ISO_CO(ce);
  HL7_CE_To_ISO_BL(ce);
}

void Run(std::uint8_t kind, const std::string& text) {
  switch (kind % 8) {
    case 0:
      CE(text);
      break;
    case 1: {
      auto cx = TCXToText().TextToCX(text);
      if (!cx) return;
      ISO_II_To_HL7_CX(TRef<III>(HL7_CX_To_ISO_II(cx).get()));
      break;
    }
    case 2:
      if (auto hd = THDToText().TextToHD(text)) HL7_HD_To_ISO_II(hd);
      break;
    case 3: {
      auto xpn = MakeRef<TDefaultXPN>();
      std::string c[7];
      std::size_t at = 0;
      for (int k = 0; k < 7; ++k) {
        const std::size_t end = text.find('^', at);
        c[k] = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (end == std::string::npos) break;
        at = end + 1;
      }
      xpn->SetFamilyName(c[0]);
      xpn->SetGivenName(c[1]);
      xpn->SetMiddleName(c[2]);
      xpn->SetSuffix(c[3]);
      xpn->SetPrefix(c[4]);
      xpn->SetDegree(c[5]);
      xpn->SetNameTypeCode(c[6]);
      ISO_EN_To_HL7_XPN(TRef<IEN>(HL7_XPN_To_ISO_EN(TRef<IHL7XPN>(xpn.get())).get()));
      break;
    }
    case 4: {
      auto xad = MakeRef<TDefaultXAD>();
      const std::size_t cut = text.find('^');
      xad->SetStreetAddress(text.substr(0, cut));
      if (cut != std::string::npos) xad->SetAddressType(text.substr(cut + 1));
      ISO_AD_To_HL7_XAD(TRef<IAD>(HL7_XAD_To_ISO_AD(TRef<IHL7XAD>(xad.get())).get()));
      break;
    }
    case 5: {
      auto ts = HL7_TS_To_ISO_TS(text);
      if (!ts->GetnullFlavor()) ISO_TS_To_HL7_DT(TRef<ITS>(ts.get()));
      break;
    }
    default: {
      TRef<IInterface> segment = THL7ComboBase::SegmentHolder("OBX");
      const std::size_t cut = text.find('|');
      const std::string value = text.substr(0, cut);
      const std::string range = cut == std::string::npos ? std::string() : text.substr(cut + 1);
      Supports<IHL7Segment>(segment)->SetSegmentString("OBX|1|" + std::string(kind % 8 == 6 ? "SN" : "NM") +
                                                       "|X||" + value + "|mmol/L|" + range);
      auto obx = Supports<IOBX>(segment);
      if (kind % 8 == 6) {
        HL7_OBX_SN_To_ISO(obx);
      } else {
        HL7_OBX_RefRange_To_ISO_IVL_PQ(obx);
        HL7_OBX_RefRange_To_ISO_IVL_REAL(obx);
      }
      break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  TTestServices services;
  services.HL7Registrar = MakeRef<TFakeHL7Registrar>();
  StartTestFramework(services);
  RegisterHL7();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || size > 512) return 0;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  try {
    Run(data[0], text);
  } catch (const Exception&) {
    // The conversions' own failures: assertions, EQDException and its kinds, EOCLException,
    // EConvertError, the value-type and separator messages.
  }
  return 0;
}
