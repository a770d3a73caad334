// What the download client's units share inside the library.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "config/PmsApplications.h"
#include "core/ebInterface.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/er7/HL7DecoderIntf.h"

namespace halyard {

class IOBX;

// Makes the owning message of a segment assemble from its segment objects when the scope ends,
// so a change made through an OBX shows in the saved text also when it failed half-way.
class TBrannockRawTextOff {
 public:
  explicit TBrannockRawTextOff(const TRef<IInterface>& segment) {
    if (TRef<IHL7Segment> view = Supports<IHL7Segment>(segment)) FMessage = view->HL7Message();
  }
  ~TBrannockRawTextOff() {
    if (FMessage) FMessage->SetRaw(false);
  }
  TBrannockRawTextOff(const TBrannockRawTextOff&) = delete;
  TBrannockRawTextOff& operator=(const TBrannockRawTextOff&) = delete;

 private:
  TRef<IHL7Message> FMessage;
};

// Replaces `path` whole with `data`. The output names are reserved as empty files; a write that
// fails removes the reservation, so the practice system never finds an empty message file.
void BrannockWriteFile(const std::string& path, std::string_view data);

// The text of an OBX's first value ("" when it has none or the value is not text).
std::string BrannockOBXText(const TRef<IOBX>& obx);
void SetBrannockOBXText(const TRef<IOBX>& obx, const std::string& text);

inline bool BrannockAppIn(TpmsApplication application, std::initializer_list<TpmsApplication> set) {
  for (TpmsApplication member : set)
    if (member == application) return true;
  return false;
}

}  // namespace halyard
