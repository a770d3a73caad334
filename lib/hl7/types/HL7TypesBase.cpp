// The non-counting HL7 object and the translator's segment creation by name.
#include "hl7/types/HL7TypesBase.h"

#include <typeinfo>

#include "core/Exception.h"

namespace halyard {

std::int32_t THL7Object::_AddRef() {
  return -1;
}

std::int32_t THL7Object::_Release() {
  return -1;
}

std::string THL7Object::MyClassname() {
  return ClassNameOf(typeid(*this));
}

TObject* THL7Object::ObjectRef() {
  return this;
}

void THL7Object::HL7Assign(const TRef<IInterface>&, bool, THL7Version) {}

std::int32_t THL7Translator::AddSegment(const std::string& segmentName, bool absolutePosition) {
  return AddSegmentForVersion(segmentName, THL7Version::hl7v_unknown, absolutePosition);
}

TRef<IInterface> THL7Translator::AddNewSegment(const std::string& segmentName) {
  return GetSegment(AddSegment(segmentName, false));
}

}  // namespace halyard
