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

    def assert_reported_once(self, text, catch_line=None):
        self.write(PLANTED, text)
        result = self.run_script()
        self.assertEqual(result.returncode, 1, result.stdout)
        lines = result.stdout.splitlines()
        self.assertEqual(len(lines), 1, lines)
        if catch_line is not None:
            self.assertTrue(lines[0].startswith(f"{PLANTED}:{catch_line}: "), lines[0])

    def assert_passes(self, text):
        self.write(PLANTED, text)
        result = self.run_script()
        self.assertEqual((result.returncode, result.stdout), (0, ""))

    def test_handlers_that_go_on_with_an_answer_are_reported_with_path_and_line(self):
        cases = [
            "} catch (...) {\n    return -1;\n  }",
            "} catch (const std::exception&) {\n    Log(\"failed\");\n  }",
            "} catch (std::exception& e) {\n    return Null(e.what());\n  }",
            "} catch (const std::exception &error) {\n  }",
            "} catch (const ::std::exception& e) {\n    return 1;\n  }",
            "} catch (std::exception const& e) {\n    return 1;\n  }",
            "} catch (const std :: exception& e) {\n    return 1;\n  }",
            # A rethrow on one road only still goes on with an answer on the other.
            "} catch (...) {\n    if (Quiet()) return 1;\n    throw;\n  }",
            "} catch (...) {\n    if (Loud()) throw;\n  }",
            # The helper after the answer's first step is too late.
            "} catch (const std::exception& e) {\n    Log(e.what());\n    PassOnOutOfMemory(e);\n  }",
            # A handler of another class before it does not pass memory that ran out on.
            "} catch (const EConvertError&) {\n    throw;\n  } catch (...) {\n    return 2;\n  }",
            # A handler inside one that goes on is no clean-up on a failure's way out.
            "} catch (const EConvertError&) {\n    try {\n      Undo();\n    } catch (...) {\n    }\n"
            "    return 3;\n  }",
            # A failure shown to the person is an answer too: memory goes on first.
            "} catch (const std::exception& e) {\n    ShowMessageBox(TMsgDlgType::mtError, e.what());\n  }",
            "} catch (const std::exception& e) {\n    ReportError(e);\n  }",
            # A kit call that is not the pass-on does not pass memory on.
            "} catch (...) {\n    ReportFailure(\"x\");\n    return 1;\n  }",
        ]
        for text in cases:
            with self.subTest(text=text):
                planted = function(text)
                catch_line = planted.split("\n").index(
                    next(l for l in planted.split("\n")
                         if "catch" in l and ("..." in l or "exception" in l) and
                         "EConvertError" not in l)) + 1
                self.assert_reported_once(planted, catch_line)

    def test_a_translation_of_every_failure_into_a_class_of_its_own_is_reported(self):
        # The shape of the translations that handed memory that ran out on as bad data.
        translations = [
            "} catch (const std::exception& e) {\n    throw EDateTimeConvertError(e.what());\n  }",
            "} catch (const std::exception&) {\n    yacc->SetMessages(nullptr);\n"
            "    throw EGelloMetadataException(kMetadataSyntaxError + messages.Text() + \")\");\n  }",
            "} catch (...) {\n    const std::string message = heading + MessageOf(CurrentException());\n"
            "    ExceptionFactory().RaiseException(nullptr, ExceptionClass<E>(), message);\n  }",
            "} catch (const std::exception& e) {\n    throw EQDException(\"Invalid PDF print job: %s\", "
            "{std::string(e.what())});\n  }",
            "} catch (...) {\n    api.ldap_memfree(dn);\n    throw ELDAP(kLdapErrorRetrievingDN);\n  }",
            "} catch (const std::exception&) {\n    throw Exception(\"Unable to load\");\n  }",
            "} catch (const std::exception&) {\n    RaiseResponse(this, kUnknownDataCMIList);\n  }",
            "} catch (...) {\n    RaiseOuterException(EQDException(\"wrapped\"));\n  }",
            "} catch (...) {\n    std::rethrow_exception(Saved());\n  }",
            # A call named Raise... that returns is no raise.
            "} catch (...) {\n    RaiseLater(pending);\n  }",
            "} catch (const std::exception& e) {\n    error.Raise();\n  }",
        ]
        for text in translations:
            with self.subTest(text=text):
                self.assert_reported_once(function(text))

    def test_the_letters_of_a_name_make_no_log_and_no_std(self):
        # A try whose call holds "log" is no log line, and a handler after it answers.
        for call in ("Catalogue()", "Dialog()->Show()", "TerminologyReader()->Parse(q)",
                     "log->SendString(2, \"x\", {name})"):
            with self.subTest(call=call):
                self.assert_reported_once(f"void F() {{\n  try {{\n    {call};\n  }} catch (...) {{\n"
                                          "  }\n}\n", 4)
        # `exception` and `bad_alloc` named through `using namespace std` or `using std::...`.
        for using in ("using namespace std;", "using std::exception;", "using ::std::exception;"):
            with self.subTest(using=using):
                self.assert_reported_once(f"{using}\n" + function(
                    "} catch (const exception& e) {\n    return 1;\n  }"))
        self.assert_reported_once("using namespace std;\n" + function(
            "} catch (bad_alloc&) {\n    return 1;\n  }"))
        # Without it, `exception` is another class (a name of the program's own).
        self.assert_passes(function("} catch (const exception& e) {\n    return 1;\n  }"))
        # A name that merely ends in exception or holds std is another class.
        self.assert_passes(function("} catch (const my::std::exception& e) {\n    return 1;\n  }"))
        self.assert_passes(function("} catch (const std::exception_ptr& e) {\n    return 1;\n  }"))

    def test_a_handler_of_bad_alloc_that_answers_is_reported(self):
        for text in ("} catch (const std::bad_alloc&) {\n    return -1;\n  }",
                     "} catch (std::bad_alloc const& e) {\n    Short(e);\n  }",
                     "} catch (const std::bad_array_new_length&) {\n    return 0;\n  }"):
            with self.subTest(text=text):
                self.assert_reported_once(function(text))
        # After one that answers, the handler of every failure is reported too.
        self.write(PLANTED, function("} catch (const std::bad_alloc&) {\n    return Short();\n"
                                     "  } catch (...) {\n    return 1;\n  }"))
        result = self.run_script()
        self.assertEqual(len(result.stdout.splitlines()), 2, result.stdout)

    def test_handlers_outside_the_rule_pass(self):
        cases = [
            "} catch (...) {\n    PassOnOutOfMemory();\n    return -1;\n  }",
            "} catch (const std::exception& e) {\n    halyard::PassOnOutOfMemory(e);\n    return 1;\n  }",
            "} catch (const std::exception& e) {\n    PassOnOutOfMemory(e);\n"
            "    ShowMessageBox(TMsgDlgType::mtError, e.what());\n  }",
            "} catch (...) {\n    Undo();\n    throw;\n  }",
            "} catch (...) {\n    if (Undo()) {\n      Log();\n    }\n    throw;\n  }",
            "} catch (...) {\n    std::rethrow_exception(std::current_exception());\n  }",
            "} catch (...) {\n    RaiseInPlaceOf(EQDException(\"wrapped\"));\n  }",
            "} catch (const std::exception& e) {\n    ::halyard::RaiseInPlaceOf(EDateTimeConvertError(e.what()));\n  }",
            "} catch (...) {\n    api.ldap_memfree(dn);\n    RaiseInPlaceOf(ELDAP(kLdapErrorRetrievingDN));\n  }",
            "} catch (...) {\n    pending = std::current_exception();\n    return -1;\n  }",
            "} catch (const std::bad_alloc&) {\n    throw;\n  } catch (const std::exception&) {\n    return 1;\n  }",
            "} catch (const std::bad_alloc&) {\n    raised = std::current_exception();\n"
            "    return nullptr;\n  } catch (...) {\n    return 1;\n  }",
            "} catch (const EConvertError&) {\n    return 1;\n  }",
            "} catch (const Exception& e) {\n    return 1;\n  }",
            "}\n  // } catch (...) { return 1; }\n  catch (const EConvertError&) {\n    return 1;\n  }",
            "} catch (const EConvertError&) {\n    Log(\"catch (...) { }\");\n  }",
            # A clean-up inside a handler that raises: the failure being handled goes on.
            "} catch (...) {\n    try {\n      Undo();\n    } catch (...) {\n    }\n    throw;\n  }",
        ]
        for text in cases:
            with self.subTest(text=text):
                self.assert_passes(function(text))

    def test_the_kit_alone_may_swallow(self):
        swallowing = function("} catch (...) {\n    return -1;\n  }")
        for path in ("lib/core/FailureKit.h", "lib/core/FailureKit.cpp"):
            self.write(path, swallowing)
        self.write("lib/core/FailureKitCopy.cpp", swallowing)
        result = self.run_script()
        self.assertEqual([line.split(":")[0] for line in result.stdout.splitlines()],
                         ["lib/core/FailureKitCopy.cpp"])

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

    def test_a_try_in_a_destructor_that_lets_memory_pass_is_reported_at_its_try(self):
        narrow = [
            "} catch (const Exception&) {\n  }",
            "} catch (const EwltSocketError& e) {\n    Log(e);\n  }",
            "} catch (const EConvertError&) {\n  } catch (const EAbort&) {\n  }",
            # A handler of memory alone lets every other failure pass.
            "} catch (const std::bad_alloc&) {\n  }",
        ]
        for handler in narrow:
            for head in ("TThing::~TThing()", "THolder<T>::~THolder() noexcept"):
                with self.subTest(handler=handler, head=head):
                    self.assert_reported_once(function(handler, head), catch_line=2)
        # Nested in a lambda or a block of the destructor, it is the destructor's all the same.
        self.assert_reported_once(
            "TThing::~TThing() {\n  Each([&] {\n    try {\n      Flush();\n    } catch (const "
            "Exception&) {\n    }\n  });\n}\n", catch_line=3)
        taking_every = [
            "} catch (...) {\n  }",
            "} catch (const std::exception&) {\n  }",
            "} catch (const Exception&) {\n    Log();\n  } catch (...) {\n  }",
        ]
        for handler in taking_every:
            with self.subTest(handler=handler):
                self.assert_passes(function(handler, "TThing::~TThing()"))
        # Outside a destructor a narrow handler is no concern of this check.
        self.assert_passes(function("} catch (const Exception&) {\n    return 1;\n  }"))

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
