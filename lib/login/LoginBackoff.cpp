/*
 * Keeps a table of refused log-in names, each with a refusal count and the time its wait ends.
 * Check throws while that time lies ahead, Refused moves it further out and Accepted drops the
 * entry. One mutex guards both table and clock; Now and Key take no lock and rely on their
 * callers.
 */
#include "login/LoginBackoff.h"

#include <algorithm>
#include <utility>

#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "util/UtilExceptions.h"

namespace halyard {

TLoginBackoff::TLoginBackoff(TLoginClock clock) : FClock(std::move(clock)) {}

void TLoginBackoff::SetClock(TLoginClock clock) {
  std::lock_guard<std::mutex> guard(FLock);
  FClock = std::move(clock);
}

std::chrono::steady_clock::time_point TLoginBackoff::Now() {
  return FClock ? FClock() : std::chrono::steady_clock::now();
}

std::string TLoginBackoff::Key(const std::string& username) {
  return UpperCase(Trim(username));
}

void TLoginBackoff::Check(const std::string& username) {
  std::lock_guard<std::mutex> guard(FLock);
  auto found = FEntries.find(Key(username));
  if (found == FEntries.end()) return;
  const auto left = found->second.Until - Now();
  if (left <= std::chrono::steady_clock::duration::zero()) return;
  // Rounded up so that waiting the stated time is enough: 1.2 seconds left reads as 2, and the
  // last fraction never reads as 0.
  const auto seconds = std::chrono::ceil<std::chrono::seconds>(left).count();
  throw EHL7AuthenticationError("Too many failed log-in attempts; try again in %d seconds",
                                TArgs{static_cast<int>(seconds)});
}

void TLoginBackoff::Refused(const std::string& username) {
  std::lock_guard<std::mutex> guard(FLock);
  const std::string key = Key(username);
  const auto now = Now();
  // This sweep runs before the lookup, so a stale entry of this same name goes too and its count
  // restarts.
  std::erase_if(FEntries, [&](const auto& held) {
    return held.second.Until + kLoginBackoffForgetAfter < now;
  });
  TEntry& entry = FEntries[key];
  // Stopping the count at 16 keeps the shift within an int (at most 1 << 15). The fifth refusal
  // waits 16 seconds; the sixth gives 32, cut to 30.
  entry.Refusals = std::min(entry.Refusals + 1, 16);
  const int wait = std::min(1 << (entry.Refusals - 1), kLoginBackoffCapSeconds);
  entry.Until = now + std::chrono::seconds(wait);
}

void TLoginBackoff::Accepted(const std::string& username) {
  std::lock_guard<std::mutex> guard(FLock);
  FEntries.erase(Key(username));
}

std::size_t TLoginBackoff::EntryCount() {
  std::lock_guard<std::mutex> guard(FLock);
  return FEntries.size();
}

}  // namespace halyard
