// The broadcasts the archetype editor sends down its panel tree, and what one carries besides
// its text.
#pragma once

namespace halyard {

class TebErrorHandler;

// In this order; panels compare and store them, nothing writes their numbers.
enum class TBroadcastType {
  btRzController,
  btValidate,
  btBuildMessage,
  btCalculate,
  btExpand,
  btCollapse,
  btMainMenu,
  btUpdate,
  btParentChanged,
  btChildChanged,
  btAfterChange,
  btBeforeChange,
  btAfterLoad
};

// The object a broadcast carries: btAfterChange the configured level of detail in Value,
// btValidate the error list the panels add to; other kinds whatever sender and panel family
// agree on in Object.
struct TBroadcastData {
  int Value = 0;
  TebErrorHandler* Errors = nullptr;
  void* Object = nullptr;
};

}  // namespace halyard
