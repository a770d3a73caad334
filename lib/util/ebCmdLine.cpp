// Command-line parameters and switches. Switches start with '-' or '/'; since absolute paths
// also start with '/', a parameter that holds a further '/' before any '=' counts as a value.
#include "util/ebCmdLine.h"

#include "util/ebString.h"

#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>

#include "core/StrCase.h"

namespace halyard {

namespace {

// A function-local static is built on first use, so the look-ups also work when called from
// another file's static initialiser.
std::mutex& ParamsLock() {
  static std::mutex lock;
  return lock;
}

// An empty optional means "not set yet", which differs from a stored list with no entries: after
// SetCmdLineParams with an empty list, the process's own arguments are not read.
std::optional<std::vector<std::string>>& StoredParams() {
  static std::optional<std::vector<std::string>> params;
  return params;
}

// The process's own arguments after the program name, as the kernel keeps them.
std::vector<std::string> ReadProcessParams() {
  // If the file cannot be opened, the text is empty and so is the resulting list.
  std::ifstream file("/proc/self/cmdline", std::ios::binary);
  const std::string raw((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::vector<std::string> args;
  std::size_t start = 0;
  while (start < raw.size()) {
    // Each argument ends with a NUL, and empty arguments are kept: "prog", "", "b" yields "" and
    // "b" once the program name is dropped.
    std::size_t end = raw.find('\0', start);
    if (end == std::string::npos) end = raw.size();
    args.emplace_back(raw.substr(start, end - start));
    start = end + 1;
  }
  if (!args.empty()) args.erase(args.begin());
  return args;
}

bool IsSwitchLead(char c) {
  return c == '-' || c == '/';
}

// The parameter up to its first '='.
std::string_view NamePart(std::string_view param) {
  return param.substr(0, param.find('='));
}

// -name or /name, compared without regard to case.
bool IsSwitchNamed(std::string_view text, std::string_view name) {
  // The size test comes first so that text[0] exists even when both text and name are empty.
  return text.size() == name.size() + 1 && IsSwitchLead(text[0]) && SameText(text.substr(1), name);
}

// A parameter written as a switch. A '/' parameter with a further '/' before any '=' is an
// absolute path, not a switch.
bool LooksLikeSwitch(std::string_view param) {
  if (param.empty() || !IsSwitchLead(param[0])) return false;
  if (param[0] == '-') return true;
  // The search starts at 1 to pass over the leading slash. "/opt/x" is a path and "/target=/opt/x"
  // a switch, but "/tmp", with no second slash, also counts as a switch.
  return NamePart(param).find('/', 1) == std::string_view::npos;
}

// The result points into `params`, so it is valid only while that list lives unchanged.
const std::string* FindSwitchParam(const std::vector<std::string>& params, std::string_view name) {
  for (const std::string& param : params) {
    if (IsSwitchNamed(NamePart(param), name)) return &param;
  }
  return nullptr;
}

}  // namespace

std::vector<std::string> CmdLineParams() {
  std::lock_guard<std::mutex> guard(ParamsLock());
  auto& stored = StoredParams();
  if (!stored) stored = ReadProcessParams();
  // Callers get a copy made under the lock, so a later SetCmdLineParams cannot change a list while
  // it is being searched.
  return *stored;
}

void SetCmdLineParams(std::vector<std::string> params) {
  std::lock_guard<std::mutex> guard(ParamsLock());
  StoredParams() = std::move(params);
}

void SetCmdLineParams(int argc, const char* const* argv) {
  std::vector<std::string> params;
  for (int i = 1; i < argc; ++i) params.emplace_back(argv[i]);
  SetCmdLineParams(std::move(params));
}

bool GetCmdLineValue(const std::vector<std::string>& params, std::string_view name,
                     std::string& value) {
  for (const std::string& param : params) {
    // The '=' must stand exactly at the name's length, so "installer=x" does not match "install";
    // the size test keeps that index in range.
    if (param.size() > name.size() && param[name.size()] == '=' &&
        SameText(std::string_view(param).substr(0, name.size()), name)) {
      value = param.substr(name.size() + 1);
      return true;
    }
  }
  return false;
}

bool HasCmdLineSwitch(const std::vector<std::string>& params, std::string_view name) {
  return FindSwitchParam(params, name) != nullptr;
}

bool GetCmdLineSwitchValue(const std::vector<std::string>& params, std::string_view name,
                           std::string& value) {
  const std::string* param = FindSwitchParam(params, name);
  if (!param) return false;
  const std::size_t equals = param->find('=');
  value = equals == std::string::npos ? std::string() : param->substr(equals + 1);
  return true;
}

bool FindSwitchValue(const std::vector<std::string>& params, std::string_view name,
                     std::string& value) {
  // Clearing first means that an absent switch and a switch without a value both leave "".
  value.clear();
  // The '=' forms are searched through the whole list before any bare switch, so "-target /a
  // -target=/b" gives "/b" although the bare form stands first.
  for (const std::string& param : params) {
    const std::size_t equals = param.find('=');
    if (equals != std::string::npos &&
        IsSwitchNamed(std::string_view(param).substr(0, equals), name)) {
      std::size_t start = equals + 1;
      if (start < param.size() && param[start] == ':') ++start;
      value = param.substr(start);
      return true;
    }
  }
  for (std::size_t i = 0; i < params.size(); ++i) {
    if (IsSwitchNamed(params[i], name)) {
      // Only the first bare occurrence counts. If the next parameter looks like a switch, or there
      // is none, the switch is still found and its value stays "".
      if (i + 1 < params.size() && !LooksLikeSwitch(params[i + 1])) value = params[i + 1];
      return true;
    }
  }
  return false;
}

bool GetCmdLineValue(std::string_view name, std::string& value) {
  return GetCmdLineValue(CmdLineParams(), name, value);
}

bool HasCmdLineSwitch(std::string_view name) {
  return HasCmdLineSwitch(CmdLineParams(), name);
}

bool GetCmdLineSwitchValue(std::string_view name, std::string& value) {
  return GetCmdLineSwitchValue(CmdLineParams(), name, value);
}

bool FindSwitchValue(std::string_view name, std::string& value) {
  return FindSwitchValue(CmdLineParams(), name, value);
}

bool GetTargetSwitch(std::string& value) {
  std::string found;
  if (!FindSwitchValue("target", found)) return false;
  // Collapsing also shortens the leading pair of a network path to one backslash, so the test
  // looks at the uncollapsed text and puts one back. `value` is written only once the switch has
  // been found.
  value = CollapseDoubledBackslashes(found);
  if (found.rfind("\\\\", 0) == 0) value.insert(0, "\\");
  return true;
}

}  // namespace halyard
