// Environment variables set for one scope.
#include "support/ScopedEnv.h"

#include <cstdlib>
#include <ctime>

namespace halyard {

ScopedEnv::ScopedEnv(const char* name, std::optional<std::string> value) : FName(name) {
  if (const char* old = std::getenv(name)) FOld = old;
  if (value)
    setenv(name, value->c_str(), 1);
  else
    unsetenv(name);
}

ScopedEnv::~ScopedEnv() {
  if (FOld)
    setenv(FName.c_str(), FOld->c_str(), 1);
  else
    unsetenv(FName.c_str());
}

TScopedTimeZone::TScopedTimeZone(const char* zone) {
  FZone.emplace("TZ", zone);
  tzset();
}

TScopedTimeZone::~TScopedTimeZone() {
  // The previous TZ must be back before the C library reads it again.
  FZone.reset();
  tzset();
}

}  // namespace halyard
