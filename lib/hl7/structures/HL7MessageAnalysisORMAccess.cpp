#include "hl7/structures/HL7MessageAnalysisORMAccess.h"

#include <utility>

#include "core/ebRegistrar.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IOBRGen.h"
#include "hl7/IOBXGen.h"
#include "hl7/IORCGen.h"
#include "util/UtilExceptions.h"

namespace halyard {

namespace {

// Puts the order selection back on every way out of an order walk.
class TORMOrderIndexKeeper {
 public:
  explicit TORMOrderIndexKeeper(IMESSAGE_ORM& orm) : FORM(orm), FIndex(orm.ORCIndex()) {}
  ~TORMOrderIndexKeeper() {
    try {
      FORM.SetORCIndex(FIndex);
    } catch (...) {
    }
  }
  TORMOrderIndexKeeper(const TORMOrderIndexKeeper&) = delete;
  TORMOrderIndexKeeper& operator=(const TORMOrderIndexKeeper&) = delete;

 private:
  IMESSAGE_ORM& FORM;
  std::int32_t FIndex;
};

TMessageKeyHashFunction& InstalledMessageKeyHash() {
  static TMessageKeyHashFunction function;
  return function;
}

bool IsORMImageDataType(THL7ED_Type type) {
  return type == THL7ED_Type::edImage || type == THL7ED_Type::edNonScannedImage ||
         type == THL7ED_Type::edScannedImage || type == THL7ED_Type::edMimeImage;
}

bool IsORMImageOBX(const TRef<IOBX>& obx) {
  if (!obx) return false;
  const std::string valueType = obx->GetValue_Type();
  if (valueType != "RP" && valueType != "ED") return false;
  TRef<IInterface> value = obx->GetObservation_Value(0);
  if (TRef<IHL7RP> pointer = Supports<IHL7RP>(value))
    return IsORMImageDataType(pointer->GetData_Type());
  if (TRef<IHL7ED> data = Supports<IHL7ED>(value)) return IsORMImageDataType(data->GetData_Type());
  return true;
}

// Whether one of the order's OBX is an image; the order's own OBX selection is put back.
bool HasORMImageOBX(IMESSAGE_OBR& part) {
  for (std::int32_t index = 0; index < part.OBXCount(); ++index) {
    part.SetOBXIndex(index);
    if (IsORMImageOBX(part.OBX())) return true;
  }
  return false;
}

bool HasORMImageOBX(IMESSAGE_RXO& part) {
  const std::int32_t selected = part.RXO_OBXIndex();
  bool found = false;
  for (std::int32_t index = 0; index < part.RXO_OBXCount() && !found; ++index) {
    part.SetRXO_OBXIndex(index);
    found = IsORMImageOBX(part.RXO_OBX());
  }
  part.SetRXO_OBXIndex(selected);
  return found;
}

}  // namespace

bool ORMHasImage(IMESSAGE_ORM& orm) {
  TORMOrderIndexKeeper keeper(orm);
  for (std::int32_t order = 0; order < orm.ORCCount(); ++order) {
    orm.SetORCIndex(order);
    const TORCType type = orm.ORCType();
    if (type == TORCType::orctOBR) {
      TRef<IMESSAGE_OBR> part = orm.OBR_Interface();
      if (part && HasORMImageOBX(*part)) return true;
    } else if (type == TORCType::orctRXO) {
      TRef<IMESSAGE_RXO> part = orm.RXO_Interface();
      if (part && HasORMImageOBX(*part)) return true;
    }
  }
  return false;
}

bool ORMIsScannedImageOrder(IMESSAGE_ORM& orm) {
  if (orm.ORCCount() < 1) return false;
  TORMOrderIndexKeeper keeper(orm);
  orm.SetORCIndex(0);
  TRef<IORC> orc = orm.ORC();
  if (!orc || orc->getOrder_Control() != "NW" || orm.ORCType() != TORCType::orctOBR) return false;
  TRef<IMESSAGE_OBR> part = orm.OBR_Interface();
  TRef<IOBR> obr = part ? part->OBR() : TRef<IOBR>();
  TRef<IHL7CE> service = obr ? obr->GetUniversal_Service_ID() : TRef<IHL7CE>();
  return service && service->GetIdentifier() == "ScannedOrder" &&
         service->GetText() == "Scanned order" && service->GetNameOfCodingSystem() == "QD";
}

TRef<IORMAccess> CreateORMAccess(const std::string& hl7Message) {
  TRef<IORMAccess> access;
  if (Registrar().HaveObject(kORMAccessInterface, "ANY"))
    access = Supports<IORMAccess>(Registrar().CreateObject(kORMAccessInterface, "ANY", false));
  if (!access) throw EHL7UnknownMethod(kNoORMAccessInstalled);
  access->ProcessMessage(hl7Message);
  return access;
}

void SetMessageKeyHashFunction(TMessageKeyHashFunction function) {
  InstalledMessageKeyHash() = std::move(function);
}

std::string MessageKeyHash(const TRef<IMESSAGE_ORM>& orm) {
  if (!orm) return {};
  if (orm->ORCCount() > 0) orm->SetORCIndex(0);
  const TMessageKeyHashFunction& function = InstalledMessageKeyHash();
  return function ? function(orm) : std::string();
}

}  // namespace halyard
