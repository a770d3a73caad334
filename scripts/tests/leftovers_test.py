"""Tests of scripts/leftovers.sh: the verdict is the run's own, and a run ended by a signal
leaves nothing. Each test gives the script a scratch folder as the system's temporary folder."""

import os
import signal
import subprocess
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "leftovers.sh")


class LeftoversTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.system_tmp = self.folder.name
        self.environment = dict(os.environ, TMPDIR=self.system_tmp, SYSTEM_TMP=self.system_tmp)
        self.environment.pop("XDG_RUNTIME_DIR", None)

    def tearDown(self):
        self.folder.cleanup()

    def run_under_script(self, command):
        return subprocess.run(["bash", SCRIPT, "bash", "-c", command], env=self.environment,
                              capture_output=True, text=True, timeout=60)

    def names_in_system_tmp(self):
        return sorted(os.listdir(self.system_tmp))

    def test_a_clean_run_passes_and_removes_its_folders(self):
        result = self.run_under_script('test -d "$TMPDIR" && test -d "$XDG_RUNTIME_DIR"')
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertEqual(self.names_in_system_tmp(), [])

    def test_anything_left_in_either_folder_fails_naming_it(self):
        for variable in ("TMPDIR", "XDG_RUNTIME_DIR"):
            with self.subTest(variable=variable):
                result = self.run_under_script(f'mkdir "${variable}/halyard-runtime-1-x"; '
                                               f'touch "${variable}/left-behind"')
                self.assertEqual(result.returncode, 1, result.stdout)
                self.assertIn(f"The tests left these in {variable}", result.stdout)
                self.assertIn("  left-behind", result.stdout)
                self.assertIn("  halyard-runtime-1-x", result.stdout)
                self.assertEqual(self.names_in_system_tmp(), [])

    def test_a_command_that_fails_fails_the_run(self):
        result = self.run_under_script("exit 3")
        self.assertEqual(result.returncode, 3)

    def test_a_name_another_process_makes_meanwhile_is_listed_and_not_blamed(self):
        # The other process takes a name with the run's own process ids in it, as a reused
        # process id would give it.
        process = subprocess.Popen(
            ["bash", SCRIPT, "bash", "-c", 'echo "$PPID $$"; read line'],
            env=self.environment, stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        script_pid, command_pid = process.stdout.readline().split()
        names = [f"halyard-runtime-{script_pid}-Ab12Cd", f"halyard-runtime-{command_pid}-Ef34Gh",
                 f"halyard-{script_pid}.lock"]
        outsider = subprocess.run(
            ["bash", "-c", 'for name in "$@"; do mkdir "$SYSTEM_TMP/$name"; done', "-"] + names,
            env=self.environment, timeout=30)
        self.assertEqual(outsider.returncode, 0)
        output, _ = process.communicate("done\n", timeout=60)
        self.assertEqual(process.returncode, 0, output)
        for name in names:
            self.assertIn(f"  {name}\n", output)

    def test_a_run_ended_by_a_signal_stops_its_programs_and_leaves_nothing(self):
        # INT as Ctrl+C sends it, to the whole process group; TERM and HUP to the script alone.
        for name, to_group in (("INT", True), ("TERM", False), ("HUP", False)):
            with self.subTest(signal=name):
                number = getattr(signal, "SIG" + name)
                process = subprocess.Popen(
                    ["bash", SCRIPT, "bash", "-c",
                     'touch "$TMPDIR/half-written"; mkdir "$XDG_RUNTIME_DIR/socket-folder"; '
                     'sleep 600 & echo "$!"; wait'],
                    env=self.environment, stdout=subprocess.PIPE, text=True,
                    start_new_session=True)
                try:
                    sleeper = int(process.stdout.readline())
                    if to_group:
                        os.killpg(process.pid, number)
                    else:
                        process.send_signal(number)
                    output, _ = process.communicate(timeout=60)
                except BaseException:
                    # A run that did not end leaves nothing running after the test.
                    try:
                        os.killpg(process.pid, signal.SIGKILL)
                    except ProcessLookupError:
                        pass
                    raise
                self.assertEqual(process.returncode, 128 + number, output)
                self.assertIn(f"The run was ended by SIG{name}.", output)
                self.assertIn("  half-written", output)
                self.assertIn("  socket-folder", output)
                self.assertEqual(self.names_in_system_tmp(), [])
                with self.assertRaises(ProcessLookupError):
                    os.kill(sleeper, 0)


if __name__ == "__main__":
    unittest.main()
