// Fuzz target: merge-field names. Whatever the bytes, the evaluator reads them as a ZFD text or
// the short form, the caption and the short-form parts are made, and the ZFD text the evaluator
// gives reads back to the same parts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/Exception.h"
#include "core/SysUtils.h"
#include "history/FInsertHL7Field.h"
#include "hl7/RegisterHL7.h"

using namespace halyard;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool registered = [] {
    RegisterHL7();
    return true;
  }();
  (void)registered;
  const std::string text(reinterpret_cast<const char*>(data), size);
  (void)MergeFieldCaption(text);
  const THL7FieldEvaluator_Old old(text);
  (void)old.SegmentType();
  (void)old.DataType();
  (void)old.FieldName();

  THL7FieldEvaluator evaluator(text);
  (void)evaluator.GetDataType();
  (void)evaluator.GetSegmentType();
  try {
    (void)evaluator.GetArchetypeInstanceID();
  } catch (const EConvertError&) {
  }
  const std::string zfd = evaluator.GetRTFText();
  THL7FieldEvaluator again(zfd);
  if (again.GetsSegment() != evaluator.GetsSegment() ||
      again.GetsDataType() != evaluator.GetsDataType() ||
      again.GetFieldName() != evaluator.GetFieldName() ||
      again.GetArchetypeID() != evaluator.GetArchetypeID() ||
      again.GetArchetypePath() != evaluator.GetArchetypePath() || again.GetRTFText() != zfd)
    std::abort();
  return 0;
}
