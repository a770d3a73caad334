// Slows down guessing of passwords: after each refused credential check for a user name, the
// next check for that name waits 1, 2, 4 ... seconds (at most 30) from the refusal. A name is
// one user however it is spelled: the server compares names trimmed and without regard to case.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <string>

namespace halyard {

using TLoginClock = std::function<std::chrono::steady_clock::time_point()>;

inline constexpr int kLoginBackoffCapSeconds = 30;
// An entry whose wait ended this long ago is dropped at the next refusal of any name, so that
// names tried once do not pile up; such a name starts again at 1 second.
inline constexpr std::chrono::minutes kLoginBackoffForgetAfter{15};

class TLoginBackoff {
 public:
  // An empty clock is the steady clock.
  explicit TLoginBackoff(TLoginClock clock = {});

  void SetClock(TLoginClock clock);
  // Raises EHL7AuthenticationError "Too many failed log-in attempts; try again in %d seconds"
  // (whole seconds, rounded up) while the name's back-off runs.
  void Check(const std::string& username);
  void Refused(const std::string& username);
  void Accepted(const std::string& username);
  // The names held, for tests.
  std::size_t EntryCount();

 private:
  struct TEntry {
    int Refusals = 0;
    std::chrono::steady_clock::time_point Until{};
  };
  std::chrono::steady_clock::time_point Now();
  static std::string Key(const std::string& username);

  std::mutex FLock;
  TLoginClock FClock;
  std::map<std::string, TEntry> FEntries;
};

}  // namespace halyard
