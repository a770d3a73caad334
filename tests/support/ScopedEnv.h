// Environment variables set for one scope and put back afterwards, including the time zone (TZ)
// that the local-time routines read.
#pragma once

#include <optional>
#include <string>

namespace halyard {

// Sets or clears an environment variable for the scope and restores its previous state.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string FName;
  std::optional<std::string> FOld;
};

// Sets TZ for the scope and makes the C library read it again on entry and on exit.
class TScopedTimeZone {
 public:
  explicit TScopedTimeZone(const char* zone);
  ~TScopedTimeZone();
  TScopedTimeZone(const TScopedTimeZone&) = delete;
  TScopedTimeZone& operator=(const TScopedTimeZone&) = delete;

 private:
  std::optional<ScopedEnv> FZone;
};

}  // namespace halyard
