// The message container that lists, combo boxes and data-type decoders keep their values in: a
// message component with a translator bound to it, both made and owned by the container.
#pragma once

#include <memory>
#include <string>

#include "core/Component.h"
#include "core/ebInterface.h"

namespace halyard {

class THL7Message;
class THL7MsgTranslator;

class THL7ComboBase : public TComponent {
 public:
  explicit THL7ComboBase(TComponent* owner = nullptr);
  // Frees the translator, then the message.
  ~THL7ComboBase() override;

  THL7Message& HL7Message() const { return *FHL7Message; }
  THL7MsgTranslator& HL7Decoder() const { return *FHL7Decoder; }

  // Empties the translator and the message and binds the translator to the message again, one
  // message at a time switched off; the translator then counts no segment. Segment objects held
  // elsewhere keep the old content (the component takes a fresh message).
  virtual void Clear();
  // Adds a segment named `segmentName` for no particular version and returns its object.
  TRef<IInterface> AddSegment(const std::string& segmentName);

  // `segment` itself when given; else a new empty segment named `segmentName` made in a
  // container of its own, which is freed before this returns (the segment's reference keeps its
  // message alive).
  static TRef<IInterface> SegmentHolder(const std::string& segmentName,
                                        const TRef<IInterface>& segment = nullptr);

 protected:
  std::unique_ptr<THL7Message> FHL7Message;
  std::unique_ptr<THL7MsgTranslator> FHL7Decoder;
};

}  // namespace halyard
