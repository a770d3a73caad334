// The client's e-prescribing calls: the server's e-prescribing service asked through
// stored-procedure queries (SPQ^Z26 "E_PRESCRIBING"), the token of an electronic prescription
// in the order's ORC-8, the order-notification entry, and the numbers of a new prescription.
#pragma once

#include <cstdint>
#include <string>

#include "core/ebInterface.h"
#include "hl7/IORCGen.h"
#include "prescribing/ebPrescriptionData.h"

namespace halyard {

class THL7Translator;

inline constexpr const char* kEPrescribingTrigger = "Z26";
inline constexpr const char* kEPrescribingQueryTag = "E_PRESCRIBING";
inline constexpr const char* kGenerateETPBarcode = "GENERATE_ETP_BARCODE";
inline constexpr const char* kRetrievePrescriptionForView = "RETRIEVE_PRESCRIPTION_FOR_VIEW";
inline constexpr const char* kQueryEPrescribingStatus = "QUERY_EPRESCRIBING_STATUS";
// EI-2 of ORC-8's parent placer order number: how the prescription travels.
inline constexpr const char* kTokenNamespaceElectronic = "PRESCRIPTION_EPRESCRIBING";
inline constexpr const char* kTokenNamespacePaper = "PRESCRIPTION_PAPER";
// Where the per-installation sequence of authority script numbers is kept (counter store).
inline constexpr const char* kAuthorityScriptSection = "GENERAL";
inline constexpr const char* kAuthorityScriptSequenceKey = "AuthorityScriptSequence";
inline constexpr std::int32_t kLargestAuthorityScriptSequence = 9999999;

// The patient's e-prescribing status as the server has it.
struct TEPrescribingStatus {
  std::string IHI;
  bool IHIStatus = false;
  bool EPrescribingOnline = false;
};

// The queries run on the calling thread through StoredProcedureClient() on "DEFAULT"; failed
// exchanges and error replies raise out of them unchanged. Missing rows or columns read as empty
// texts, psUnknown and false.

// The first value of the reply's row when there is exactly one row; else empty.
std::string GenerateETPBarcode();
// The state of the prescription with token `SCID` and its origin, updater, update date and
// instructions (row 0 of the reply).
TPrescribingItemState RetrievePrescriptionForView(const std::string& SCID, std::string& OriginGUID,
                                                  std::string& UpdatedBy,
                                                  std::string& UpdatedDate,
                                                  std::string& Instructions);
// Asks for the state of the record's token and stores the origin, updater and update date in
// the record, the state and instructions in its first item (when it has one). Nothing is set
// when the query raises.
void RefreshPrescriptionState(const TRef<IQDPrescriptionData>& data);
// The server's IHI for the patient (empty without a reply row) and its two flags.
TEPrescribingStatus QueryEPrescribingStatus(const std::string& IHI, const std::string& PatientID);

// Sets ORC-8's parent placer order number to the token, the namespace of the selection and the
// universal ID type "L".
void WriteERXTokenToORC(const TRef<IORC>& ORC, const std::string& Token,
                        TPrescriptionSelectionType Selection);
// The token of ORC-8 when its namespace is exactly one of the two; else empty.
std::string ReadERXTokenFromORC(const TRef<IORC>& ORC);
bool IsElectronicPrescriptionORC(const TRef<IORC>& ORC);

// Appends the order-notification entry for a medicinal prescription record: the token's mobile
// number and e-mail address, no data access key, the token as retrieval key.
void AddSendOrderNotification(THL7Translator& Message, const TRef<IPrescriptionToken>& Token);

// A new prescription without placer numbers gets a new order identifier as its group number
// and that identifier followed by "-1" as its order number; any other record is left as it is.
void AssignPlacerNumbers(const TRef<IQDPrescriptionData>& data);

// N × 10 + (the sum of N's decimal digits mod 9).
std::int64_t AppendCheckDigit(std::int32_t N);
// The next number of the installation's sequence (1 to 9,999,999, then 1 again) with its check
// digit, padded with zeros to eight characters. The sequence is counted on in the counter store
// and committed before the number is handed out, under the store's cross-process lock, so no
// two processes and no restart after a crash hand out the same number.
std::string NewAuthorityScriptNumber();

}  // namespace halyard
