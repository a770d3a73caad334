// Tests of the command-line look-ups: name=value parameters and the program's switch syntax.
#include "util/ebCmdLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace halyard {
namespace {

using Params = std::vector<std::string>;

TEST(FindSwitchValue, AcceptsTheThreeForms) {
  struct Case {
    Params params;
    bool found;
    std::string value;
  };
  // The name must end at the "=" or at the end of the parameter, so "-targetD:/data" and
  // "-targets=x" do not match. The next parameter serves as the value unless it looks like a
  // switch itself: "/srv/data" is taken, "/other" is not.
  const Case cases[] = {
      {{"-target=/srv/data"}, true, "/srv/data"},
      {{"/target=/srv/data"}, true, "/srv/data"},
      {{"-target", "/srv/data"}, true, "/srv/data"},
      {{"/TARGET", "/srv/data"}, true, "/srv/data"},
      {{"-Target=:/srv/data"}, true, "/srv/data"},  // a ':' after the '=' is skipped
      {{"-target="}, true, ""},
      {{"-target"}, true, ""},
      {{"-target", "-other"}, true, ""},
      {{"-target", "/other"}, true, ""},  // a slash switch, not a value
      {{"-targetD:/data"}, false, ""},
      {{"target=/srv/data"}, false, ""},
      {{"-targets=x"}, false, ""},
      {{}, false, ""},
      {{"-other", "-target=first", "-target=second"}, true, "first"},
      // The "=" form wins over an earlier bare switch.
      {{"-target", "x", "-target=y"}, true, "y"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.params));
    // The old content shows that the value is cleared even when the switch is not found.
    std::string value = "stale";
    EXPECT_EQ(FindSwitchValue(c.params, "target", value), c.found);
    EXPECT_EQ(value, c.value);
  }
}

TEST(FindSwitchValue, LogLevelValueInTheNextParameter) {
  std::string value;
  EXPECT_TRUE(FindSwitchValue(Params{"-loglevel", "5"}, "loglevel", value));
  EXPECT_EQ(value, "5");
  // The switch counts as found although the parameter after it is another switch; its value is
  // then empty.
  EXPECT_TRUE(FindSwitchValue(Params{"-loglevel", "-other"}, "loglevel", value));
  EXPECT_EQ(value, "");
}

TEST(CmdLineSwitches, HasAndGetSwitchValue) {
  // The first entry has no dash or slash, so the switch look-ups must pass over it and find
  // "-install=y".
  const Params params = {"install=/opt/x", "-Enable_Trace", "/mode=fast=1", "-install=y"};
  EXPECT_TRUE(HasCmdLineSwitch(params, "enable_trace"));
  EXPECT_TRUE(HasCmdLineSwitch(params, "MODE"));
  // A name has to match whole; a leading part of it is not enough.
  EXPECT_FALSE(HasCmdLineSwitch(params, "mod"));
  EXPECT_FALSE(HasCmdLineSwitch(params, "enable"));

  std::string value = "stale";
  EXPECT_TRUE(GetCmdLineSwitchValue(params, "mode", value));
  // The value starts after the first "=", and later ones belong to it.
  EXPECT_EQ(value, "fast=1");
  EXPECT_TRUE(GetCmdLineSwitchValue(params, "enable_trace", value));
  // The variable still held "fast=1", so a switch without a value must empty it.
  EXPECT_EQ(value, "");
  EXPECT_TRUE(GetCmdLineSwitchValue(params, "install", value));
  EXPECT_EQ(value, "y");
  EXPECT_FALSE(GetCmdLineSwitchValue(params, "absent", value));
}

TEST(CmdLineSwitches, GetCmdLineValueTakesNoLeadingDash) {
  // Unlike FindSwitchValue, this look-up leaves the variable alone when it fails. It needs the
  // bare name followed by "=", so neither "-install=x" nor "install" counts.
  std::string value = "untouched";
  EXPECT_TRUE(GetCmdLineValue(Params{"-install=x", "INSTALL=/opt/x"}, "install", value));
  EXPECT_EQ(value, "/opt/x");
  value = "untouched";
  EXPECT_FALSE(GetCmdLineValue(Params{"-install=x", "install"}, "install", value));
  EXPECT_EQ(value, "untouched");
}

TEST(CmdLineSwitches, ProcessParametersCanBeSet) {
  // The parameters belong to the whole process, so they are kept here and put back at the end for
  // the tests that run later.
  const Params saved = CmdLineParams();
  const char* argv[] = {"/usr/bin/halyard", "-loglevel", "4", "/target=/srv/h"};
  // The count includes the program's own path, which is dropped: four entries give three
  // parameters.
  SetCmdLineParams(4, argv);
  EXPECT_EQ(CmdLineParams(), (Params{"-loglevel", "4", "/target=/srv/h"}));
  std::string value;
  EXPECT_TRUE(FindSwitchValue("loglevel", value));
  EXPECT_EQ(value, "4");
  EXPECT_TRUE(FindSwitchValue("target", value));
  EXPECT_EQ(value, "/srv/h");
  EXPECT_TRUE(HasCmdLineSwitch("LOGLEVEL"));
  EXPECT_TRUE(GetCmdLineSwitchValue("target", value));
  // The parameter is there, but with a dash, which this look-up does not accept.
  EXPECT_FALSE(GetCmdLineValue("loglevel", value));
  SetCmdLineParams(saved);
}

}  // namespace
}  // namespace halyard
