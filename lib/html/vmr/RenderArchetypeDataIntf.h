// A renderer for one archetype record carried as a run of OBX segments: the observation section
// hands the record over at its root and goes on from where the renderer leaves the position.
#pragma once

#include <cstdint>

#include "core/ebInterface.h"

namespace halyard {

class IHTMLDisplayParams;
class IOBXSequence;
class TXMLNode;

class IRenderArchetypeData : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{EF244CDE-9A54-417B-8724-35A5257FB6DC}";
  // Appends the record whose root is at `obxIndex` to `parentNode`; on return `obxIndex` is the
  // first position the renderer did not consume.
  virtual void RenderHTML(TXMLNode* parentNode, const TRef<IOBXSequence>& obxList,
                          const TRef<IHTMLDisplayParams>& displayParams,
                          std::int32_t& obxIndex) = 0;
};

}  // namespace halyard
