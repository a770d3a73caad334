// A small tree-view sink: receives one text per node so that a tree can be shown by whatever
// widget the caller has, without this library knowing the widget.
#pragma once

#include <string_view>

namespace halyard {

// Receives nodes depth first. Handles are the sink's own; kTreeSinkTop stands for the top level.
class ITreeSink {
 public:
  using THandle = long;
  static constexpr THandle kTreeSinkTop = -1;

  virtual ~ITreeSink() = default;
  // Adds a node showing `text` as the last child of `parent`; returns the new node's handle.
  virtual THandle AddChildNode(THandle parent, std::string_view text) = 0;
};

}  // namespace halyard
