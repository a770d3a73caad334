// The one way the history managers append OBX to the message being composed: each segment of a
// node of the clinical-history layout with the message's running Set ID and the result status
// "F", its value type set before its value is touched.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "core/DateUtils.h"
#include "core/ebInterfaceBase.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IOBXGen.h"
#include "html/vmr/VMRLayout.h"

namespace halyard {

class THL7EditingModel;

inline constexpr const char* kHistoryResultStatus = "F";

// The date-time as an HL7 TS to the second without a zone; "" for the null date.
std::string HistoryDateText(TDateTime date);
// Sets the five components a layout code lists; the others are left as they are.
void SetVMRCode(const TRef<IHL7CE>& ce, const TVMRCode& code);

// Appends to the model and advances the caller's Set ID, which on return names the next free
// segment. `positions` fill the "#" of the node's sub-ID. The model's failures reach the caller,
// the segments added before them staying in the model.
class THistoryOBXWriter {
 public:
  THistoryOBXWriter(THL7EditingModel& model, std::int32_t& setID) : FModel(model), FSetID(setID) {}

  // OBX-1, OBX-11, OBX-4, OBX-2 and OBX-3 of the node; OBX-5 untouched.
  TRef<IOBX> Add(const TVMRNode& node, std::initializer_list<int> positions = {});
  // A section node with its concept as OBX-5.
  TRef<IOBX> Section(const TVMRNode& node, std::initializer_list<int> positions = {});
  // OBX-5 a copy of the nine components of `value` (null gives empty components).
  TRef<IOBX> Coded(const TVMRNode& node, const TRef<IHL7CE>& value,
                   std::initializer_list<int> positions = {});
  // OBX-5 the simple-type text, as given.
  TRef<IOBX> Text(const TVMRNode& node, const std::string& text,
                  std::initializer_list<int> positions = {});
  // OBX-5 the text and OBX-6 a copy of the units.
  TRef<IOBX> Quantity(const TVMRNode& node, const std::string& text, const TRef<IHL7CE>& units);

  // The first repetition of OBX-5 through the interface its value type gives; EInvalidCast
  // "Interface not supported" when it does not serve it.
  static TRef<IHL7CE> CodedValue(const TRef<IOBX>& obx);
  static TRef<IHL7SimpleTypes> SimpleValue(const TRef<IOBX>& obx);
  static TRef<IHL7DR> RangeValue(const TRef<IOBX>& obx);

 private:
  THL7EditingModel& FModel;
  std::int32_t& FSetID;
};

}  // namespace halyard
