// Fuzzed QRD text into the terminology query objects: read, hashed, written into a fresh QRD and
// read again. The hashes are 32 lower-case hexadecimal digits, a clone hashes as its query, and a
// concept search written in its long form reads back with its maximum, result level and flags. (The
// texts themselves need not settle: the message layer reads a value of blanks as no value.)
#include <string>

#include "FuzzSupport.h"
#include "core/CharClass.h"
#include "hl7/IQRDGen.h"
#include "hl7/RegisterHL7.h"
#include "hl7/model/HL7ComboBase.h"
#include "terminology/ebSMFileCache.h"
#include "terminology/ebSMQueries.h"

using namespace halyard;

namespace {

void CheckHash(const std::string& hash) {
  if (hash.size() != 32) __builtin_trap();
  for (char c : hash)
    if (!IsAsciiDigit(c) && (c < 'a' || c > 'f')) __builtin_trap();
}

TRef<IQRD> NewQRD() { return Supports<IQRD>(THL7ComboBase::SegmentHolder("QRD")); }

template <class Q>
void WrittenAndRead(const TRef<IQRD>& qrd) {
  Q read(qrd);
  CheckHash(read.HashValue());
  TRef<IQRD> written = NewQRD();
  read.WriteToQRD(written);
  Q again(written);
  CheckHash(again.HashValue());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool started = (RegisterHL7(), true);
  (void)started;
  const std::string text(reinterpret_cast<const char*>(data), size);
  fuzz::Guarded([&] {
    TRef<IQRD> qrd;
    if (!THL7ComboBase::SegmentFromString("QRD", "QRD|" + text, qrd)) return;
    CheckHash(SMFileCacheKey(qrd));
    TsmQuery query(qrd);
    if (query.Clone()->HashValue() != query.HashValue()) __builtin_trap();
    CheckHash(TsmQuery::HashFromQRD(qrd));
    for (std::int32_t index = 0; index < query.ChildOfCount(); ++index)
      (void)query.GetChildOf(index)->HashString();
    for (std::int32_t index = 0; index < query.QualifierCount(); ++index)
      (void)query.GetQualifier(index)->GetWanted();
    (void)query.HaveWhereClause();
    (void)query.SQLiteAble();
    WrittenAndRead<TsmAttributeQuery>(qrd);
    WrittenAndRead<TsmQuery>(qrd);
    query.DescriptionTypes().Clear();
    TRef<IQRD> written = NewQRD();
    query.WriteToQRD(written);
    TsmQuery again(written);
    if (again.GetMaxMatches() != query.GetMaxMatches() ||
        again.GetRetrieveMinimalSet() != query.GetRetrieveMinimalSet() ||
        again.GetWantPrimitive() != query.GetWantPrimitive() ||
        again.GetIncludeOutDatedConcepts() != query.GetIncludeOutDatedConcepts() ||
        again.QueryID() != kConceptSearchQueryID)
      __builtin_trap();
  });
  return 0;
}
