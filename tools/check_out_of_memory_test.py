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

    def test_the_libraries_of_values_are_read_and_the_others_are_not(self):
        text = function("} catch (...) {\n    return -1;\n  }")
        for folder in ("hl7/types", "iso21090", "ocl", "gello", "util", "archetype"):
            self.write(f"lib/{folder}/Planted.cpp", text)
        self.write("lib/routing/Planted.cpp", text)
        self.write("lib/vmr/Planted.txt", text)
        self.write("tests/vmr/Planted_test.cpp", text)
        result = self.run_script()
        self.assertEqual(sorted(line.split(":")[0] for line in result.stdout.splitlines()),
                         ["lib/archetype/Planted.cpp", "lib/gello/Planted.cpp",
                          "lib/hl7/types/Planted.cpp", "lib/iso21090/Planted.cpp",
                          "lib/ocl/Planted.cpp", "lib/util/Planted.cpp"])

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
