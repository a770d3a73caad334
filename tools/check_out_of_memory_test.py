"""Tests of check_out_of_memory.py on small trees made for each test."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from scratch_tree import ScratchTreeTest  # noqa: E402

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check_out_of_memory.py")
PLANTED = "lib/vmr/Planted.cpp"


def function(handler_and_body, head="int F()"):
    return f"{head} {{\n  try {{\n    return G();\n  {handler_and_body}\n  return 0;\n}}\n"


def shown_in(body):
    """A function of a window whose handler of every exception has `body`."""
    return function(f"}} catch (const std::exception& e) {{\n    {body}\n  }}", "void F()")


class OutOfMemoryTest(ScratchTreeTest):
    SCRIPT = SCRIPT

    def test_handlers_that_go_on_with_an_answer_are_reported_with_path_and_line(self):
        cases = [
            "} catch (...) {\n    return -1;\n  }",
            "} catch (const std::exception&) {\n    Log(\"failed\");\n  }",
            "} catch (std::exception& e) {\n    return Null(e.what());\n  }",
            "} catch (const std::exception &error) {\n  }",
            "} catch (const ::std::exception& e) {\n    return 1;\n  }",
            # A rethrow on one road only still goes on with an answer on the other.
            "} catch (...) {\n    if (Quiet()) return 1;\n    throw;\n  }",
            # The helper after the answer's first step is too late.
            "} catch (const std::exception& e) {\n    Log(e.what());\n    PassOnOutOfMemory(e);\n  }",
            # A handler of another class before it does not pass memory that ran out on.
            "} catch (const EConvertError&) {\n    throw;\n  } catch (...) {\n    return 2;\n  }",
            # A handler inside one that goes on is no clean-up on a failure's way out.
            "} catch (const EConvertError&) {\n    try {\n      Undo();\n    } catch (...) {\n    }\n"
            "    return 3;\n  }",
        ]
        for text in cases:
            with self.subTest(text=text):
                self.write(PLANTED, function(text))
                result = self.run_script()
                self.assertEqual(result.returncode, 1)
                lines = result.stdout.splitlines()
                self.assertEqual(len(lines), 1, lines)
                catch_line = function(text).split("\n").index(
                    next(l for l in function(text).split("\n")
                         if "catch" in l and ("..." in l or "exception" in l) and
                         "EConvertError" not in l)) + 1
                self.assertTrue(lines[0].startswith(f"{PLANTED}:{catch_line}: "), lines[0])

    def test_handlers_outside_the_rule_pass(self):
        cases = [
            "} catch (...) {\n    PassOnOutOfMemory();\n    return -1;\n  }",
            "} catch (const std::exception& e) {\n    halyard::PassOnOutOfMemory(e);\n    return 1;\n  }",
            "} catch (...) {\n    Undo();\n    throw;\n  }",
            "} catch (const std::exception& e) {\n    throw EQDException(e.what());\n  }",
            "} catch (...) {\n    RaiseOuterException(EQDException(\"wrapped\"));\n  }",
            "} catch (...) {\n    std::rethrow_exception(Saved());\n  }",
            "} catch (...) {\n    pending = std::current_exception();\n    return -1;\n  }",
            "} catch (const std::bad_alloc&) {\n    throw;\n  } catch (const std::exception&) {\n    return 1;\n  }",
            "} catch (const std::bad_alloc&) {\n    return Short();\n  } catch (...) {\n    return 1;\n  }",
            "} catch (const EConvertError&) {\n    return 1;\n  }",
            "} catch (const Exception& e) {\n    return 1;\n  }",
            "}\n  // } catch (...) { return 1; }\n  catch (const EConvertError&) {\n    return 1;\n  }",
            "} catch (const EConvertError&) {\n    Log(\"catch (...) { }\");\n  }",
            # A clean-up inside a handler that raises: the failure being handled goes on.
            "} catch (...) {\n    try {\n      Undo();\n    } catch (...) {\n    }\n    throw;\n  }",
        ]
        for text in cases:
            with self.subTest(text=text):
                self.write(PLANTED, function(text))
                result = self.run_script()
                self.assertEqual((result.returncode, result.stdout), (0, ""))

    def test_a_log_line_that_fails_is_no_answer_and_a_value_after_one_is(self):
        logging = ("void F() {\n  try {\n    if (TRef<IebLog> log = FrameworkLog())\n"
                   "      log->SendString(2, \"x\", {name});\n  } catch (...) {\n  }\n}\n")
        logging_again = logging.replace(
            "} catch (...) {\n  }",
            "} catch (const std::exception& e) {\n"
            "    if (TRef<IebLog> log = FrameworkLog()) log->SendString(e.what());\n  }")
        early = logging.replace("try {\n", "try {\n    if (Stopped()) return;\n")
        for text in (logging, logging_again, early):
            with self.subTest(text=text):
                self.write(PLANTED, text)
                result = self.run_script()
                self.assertEqual((result.returncode, result.stdout), (0, ""))
        answering = [
            logging.replace("} catch (...) {\n  }", "} catch (...) {\n    return -1;\n  }"),
            logging.replace("try {\n", "try {\n    Load();\n"),
        ]
        for text in answering:
            with self.subTest(text=text):
                self.write(PLANTED, text)
                result = self.run_script()
                self.assertEqual(result.returncode, 1)
                self.assertEqual(len(result.stdout.splitlines()), 1, result.stdout)

    def test_destructors_swallow_and_other_members_do_not(self):
        swallowing = "} catch (...) {\n  }"
        for head in ("TThing::~TThing()", "THolder<T>::~THolder() noexcept"):
            with self.subTest(head=head):
                self.write(PLANTED, function(swallowing, head))
                self.assertEqual(self.run_script().returncode, 0)
        self.write(PLANTED, "class TThing {\n public:\n  ~TThing() {\n    try {\n      Flush();\n"
                            "    } catch (...) {\n    }\n  }\n  int Read() {\n    try {\n"
                            "      return Next();\n    } catch (...) {\n      return 0;\n    }\n  }\n};\n")
        result = self.run_script()
        self.assertEqual(result.stdout.splitlines(), [f"{PLANTED}:12: }} catch (...) {{"])

    def test_every_library_and_program_is_read_and_nothing_else(self):
        text = function("} catch (...) {\n    return -1;\n  }")
        read = ["lib/hl7/types/Planted.cpp", "lib/routing/Planted.cpp", "lib/core/Planted.h",
                "lib/shell_ui/Planted.cpp", "lib/gello_ui/ide/Planted.cpp",
                "projects/Tindle/Planted.cpp"]
        for path in read:
            self.write(path, text)
        self.write("lib/vmr/Planted.txt", text)
        self.write("tests/vmr/Planted_test.cpp", text)
        self.write("bench/Planted_bench.cpp", text)
        result = self.run_script()
        self.assertEqual(sorted(line.split(":")[0] for line in result.stdout.splitlines()),
                         sorted(read))

    def test_a_handler_that_only_shows_the_failure_to_the_person_passes(self):
        shown = [
            "ShowMessageBox(TMsgDlgType::mtError, e.what());",
            "ShowMessageBox(TMsgDlgType::mtError, e.what());\n    return;",
            "ReportError(e);",
            "FPrompts.ShowError(e.what());",
            "FView->ShowWarning(e.what());",
            "ShowPlainMessageBox(QMessageBox::Critical, this, QString(), Q(e.what()));",
            "ShowBelowOnTop(TMsgDlgType::mtError, e.what());\n    return;",
        ]
        for body in shown:
            with self.subTest(body=body):
                self.write(PLANTED, shown_in(body))
                result = self.run_script()
                self.assertEqual((result.returncode, result.stdout), (0, ""))
        # Anything put in the failure's place, or a box that tells no error, is an answer.
        answering = [
            "ShowMessageBox(TMsgDlgType::mtError, e.what());\n    return -1;",
            "ShowMessageBox(TMsgDlgType::mtError, e.what());\n    FValue = 0;",
            "FValue = 0;\n    ReportError(e);",
            "ShowMessageBox(TMsgDlgType::mtInformation, e.what());",
            "ShowPlainMessageBox(QMessageBox::Information, this, Q(e.what()));",
            "if (Loud()) ShowError(e.what());",
            "return;",
        ]
        for body in answering:
            with self.subTest(body=body):
                self.write(PLANTED, shown_in(body))
                result = self.run_script()
                self.assertEqual(result.returncode, 1)
                self.assertEqual(len(result.stdout.splitlines()), 1, result.stdout)

    def test_a_digit_separator_before_a_handler_keeps_its_line(self):
        text = ("const long kBig = 1'000'000'000;\nconst char kQuote = '\\'';\n" +
                function("} catch (...) {\n    return -1;\n  }"))
        self.write(PLANTED, text)
        result = self.run_script()
        line = text.split("\n").index("  } catch (...) {") + 1
        self.assertEqual(result.stdout.splitlines(), [f"{PLANTED}:{line}: }} catch (...) {{"])

    def test_an_allowed_handler_passes_once_and_a_stale_entry_is_reported(self):
        handler = "} catch (...) {\n    return -1;\n  }"
        self.write(PLANTED, function(handler) + function(handler, "int H()"))
        self.write("tools/out_of_memory_allowed.txt",
                   "# why each must swallow\n"
                   f"{PLANTED} | }} catch (...) {{ | the top of a thread\n"
                   "lib/vmr/Gone.cpp | } catch (...) { | no longer there\n")
        result = self.run_script()
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stdout.splitlines(),
                         [f"{PLANTED}:12: }} catch (...) {{",
                          "tools/out_of_memory_allowed.txt:3: no such handler: lib/vmr/Gone.cpp | "
                          "} catch (...) {"])


if __name__ == "__main__":
    unittest.main()
