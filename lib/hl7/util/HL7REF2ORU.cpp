// The intended recipient of a referral.
#include "hl7/util/HL7REF2ORU.h"

#include "core/Exception.h"
#include "core/FrameworkLog.h"
#include "core/ebFrame.h"
#include "core/ebLogIntf.h"
#include "core/ebStatusIntf.h"
#include "hl7/IMSHGen.h"
#include "hl7/IPRDGen.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/types/HL7Validators.h"
#include "hl7/util/HL7RegistrarServicesIntf.h"
#include "hl7/util/HL7UtilDisplay.h"

namespace halyard {

namespace {

constexpr const char* kGenieSender = "Genie";
constexpr const char* kNoIRText = "No IR present in PRDs from ";
constexpr const char* kNoIRFormat = "No IR present in PRDs from %s";
constexpr const char* kSTFCachePlace = "Tolvane Router Unable to resolve names for ID from STFCache";
constexpr const char* kNoMessageText = "Expecting at least 1 ref message";

// The addressee named by its provider identifier in MSH-6, its name completed from the cache.
TRef<IHL7XCN> RecipientFromCache(const std::string& providerID) {
  TRef<IHL7XCN> xcn = MakeRef<TDefaultXCN>();
  xcn->SetIDNumber(providerID);
  // The cache accessor itself throws when the registrar does not serve a cache, so it is called
  // inside the try. After a failure, or when the cache does not know the number, the recipient
  // still goes back with its ID number.
  try {
    HL7STFCache()->CompleteXCN(xcn, false);
  } catch (const Exception& error) {
    if (TRef<IebLog> log = FrameworkLog()) log->SendException(error, kSTFCachePlace, true);
  }
  return xcn;
}

void ReportNoIR(const TRef<IMSH>& msh) {
  const std::string facility = msh ? HDToDisplayText(msh->GetSending_Facility()) : std::string();
  if (TRef<IebLog> log = FrameworkLog()) log->SendString(2, kNoIRText, facility);
  // The status line is optional: without a framework or a status manager only the log gets the
  // message.
  if (TRef<IFramework> framework = Framework())
    if (TRef<IStatusManager> status = framework->StatusManager())
      status->SetStatusText(kNoIRFormat, {facility}, 0);
}

}  // namespace

TRef<IHL7XCN> FindIntendedRecipient(THL7MsgTranslator& decoder, std::int32_t mshIndex,
                                    bool intendedOnly) {
  TRef<IMSH> msh;
  const bool isMessage = decoder.RetrieveSegment<IMSH>(mshIndex, msh);
  // The index must point at an MSH, because msh is used below without a further check.
  HALYARD_ASSERT(isMessage, "Assertion failure");
  TRef<IHL7XCN> result;
  // Set only by an IR role. A recipient taken from MSH-6 leaves it false, so that path also
  // reports the missing IR and gives null with intendedOnly.
  bool intended = false;
  const std::string receiver = msh->GetReceiving_Facility()->GetNameSpaceID();
  if (msh->GetSending_Application()->GetNameSpaceID().find(kGenieSender) != std::string::npos &&
      IsProviderIdentifier(receiver)) {
    result = RecipientFromCache(receiver);
  } else {
    TRef<IPRD> lastRT;
    TRef<IPRD> lastCP;
    for (std::int32_t index = mshIndex + 1; index < decoder.GetCount(); ++index) {
      const std::string name = decoder.GetSegmentName(index);
      // The next MSH starts another message, whose PRDs must not be taken for this referral's.
      if (name == "MSH") break;
      if (name != "PRD") continue;
      TRef<IPRD> prd;
      if (!decoder.RetrieveSegment<IPRD>(index, prd)) continue;
      for (std::int32_t role = 0; role < prd->Role_count(); ++role) {
        const std::string code = prd->getRole(role)->GetIdentifier();
        if (code == "RT") {
          // Overwritten by each later match, so the last one wins. RT and CP are only remembered,
          // because an IR may still follow.
          lastRT = prd;
        } else if (code == "CP") {
          lastCP = prd;
        } else if (code == "IR") {
          result = Supports<IHL7XCN>(prd);
          intended = true;
          // Leaves the role loop only. The segment loop goes on, so a later PRD with IR replaces
          // this one: of the roles CP, IR, RT, IR on four PRDs, the fourth is returned.
          break;
        }
      }
    }
    // RT is tried before CP whatever their order in the message.
    if (!result && lastRT) result = Supports<IHL7XCN>(lastRT);
    if (!result && lastCP) result = Supports<IHL7XCN>(lastCP);
  }
  if (!intended) {
    ReportNoIR(msh);
    // A fallback found through MSH-6, RT or CP is dropped here, after the report has been made.
    if (intendedOnly) return nullptr;
  }
  return result;
}

TRef<IHL7XCN> FindIntendedRecipientInText(const std::string& text, bool intendedOnly) {
  THL7ComboBase combo;
  combo.LoadFromString(text);
  THL7MsgTranslator& decoder = combo.HL7Decoder();
  // Segments before the first MSH are skipped, and later messages in the text are not looked at,
  // even when the first yields no recipient.
  for (std::int32_t index = 0; index < decoder.GetCount(); ++index)
    if (decoder.GetSegmentName(index) == "MSH") {
      // A copy: the PRD found belongs to the container, which ends here.
      const TRef<IHL7XCN> found = FindIntendedRecipient(decoder, index, intendedOnly);
      return found ? TDefaultXCN::CloneXCN(found) : nullptr;
    }
  HALYARD_ASSERT(false, kNoMessageText);
  return nullptr;
}

}  // namespace halyard
