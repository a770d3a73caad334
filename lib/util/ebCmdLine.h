// Look-up of the program's command-line parameters and switches: name=value parameters, and
// switches written as -name, /name, -name=value, /name=value or -name value.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace halyard {

// The parameters after the program name. Until SetCmdLineParams is called they are read once from
// the process's own command line.
std::vector<std::string> CmdLineParams();
// Sets the parameters (main passes argv[1..]; tests pass their own).
void SetCmdLineParams(std::vector<std::string> params);
void SetCmdLineParams(int argc, const char* const* argv);

// The rest of the first parameter that starts with `name` and '=' (no leading dash); false and
// `value` untouched when there is none. install=/opt/x with "install" gives /opt/x.
bool GetCmdLineValue(std::string_view name, std::string& value);
// A parameter, up to its first '=', equals "-" + name or "/" + name.
bool HasCmdLineSwitch(std::string_view name);
// That parameter's text after its first '=' ("" when it has none); false when absent.
bool GetCmdLineSwitchValue(std::string_view name, std::string& value);
// -name=value or /name=value (a ':' right after the '=' is skipped), else -name or /name with the
// value in the next parameter when that is no switch; false and "" when absent.
bool FindSwitchValue(std::string_view name, std::string& value);

// The value of the switch "target" ("-target=<v>", "/target=<v>" or "-target <v>") with runs of
// backslashes collapsed into one; a value that begins with two (a network path) keeps them.
bool GetTargetSwitch(std::string& value);

// The same look-ups over a given parameter list.
bool GetCmdLineValue(const std::vector<std::string>& params, std::string_view name,
                     std::string& value);
bool HasCmdLineSwitch(const std::vector<std::string>& params, std::string_view name);
bool GetCmdLineSwitchValue(const std::vector<std::string>& params, std::string_view name,
                           std::string& value);
bool FindSwitchValue(const std::vector<std::string>& params, std::string_view name,
                     std::string& value);

}  // namespace halyard
