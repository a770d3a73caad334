// Slows down guessing of passwords: after each refused credential check for a user name, the
// next check for that name waits 1, 2, 4 ... seconds (at most 30) from the refusal.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>

namespace halyard {

using TLoginClock = std::function<std::chrono::steady_clock::time_point()>;

inline constexpr int kLoginBackoffCapSeconds = 30;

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

 private:
  struct TEntry {
    int Refusals = 0;
    std::chrono::steady_clock::time_point Until{};
  };
  std::chrono::steady_clock::time_point Now();

  std::mutex FLock;
  TLoginClock FClock;
  std::map<std::string, TEntry> FEntries;
};

}  // namespace halyard
