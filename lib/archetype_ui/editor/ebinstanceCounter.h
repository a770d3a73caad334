// Counts instances by name (letter case ignored): the repeated instances of one event kind
// while a result is built.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace halyard {

class TStringInstanceCounter {
 public:
  // One more instance of the name; the new count (1 for a name not seen before).
  int AddInstance(const std::string& anInstance);
  // One instance less; the new count. A name not counted gives 0 and changes nothing; a name
  // whose count reaches 0 is dropped.
  int DeleteInstance(const std::string& anInstance);
  // 0 for a name not counted.
  int InstanceCount(const std::string& anInstance) const;

 private:
  // In the order first counted.
  std::vector<std::pair<std::string, int>> FInstanceList;

  std::vector<std::pair<std::string, int>>::iterator Find(const std::string& anInstance);
};

using TInstanceCounter = TStringInstanceCounter;

}  // namespace halyard
