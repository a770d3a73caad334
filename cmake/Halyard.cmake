# Helpers that keep every library and test executable built the same way.
#
#   halyard_library(core DEPS Threads::Threads)
#     builds lib/<folder>/*.cpp into the static library halyard_<name>; its public include root is
#     lib/, so code includes "core/ebInterface.h". With RECURSE the sources of sub-folders (a
#     library's rooms, such as lib/hl7/er7) are part of it too.
#   halyard_tests(core LIBS halyard_core [RECURSE])
#     builds tests/<name>/*_test.cpp (and with RECURSE those of its sub-folders) into one executable
#     <name>_tests, linked with the shared test helpers (halyard_testsupport, tests/support), and
#     registers each test with CTest.

function(halyard_library name)
  cmake_parse_arguments(ARG "RECURSE" "" "DEPS;PRIVATE_DEPS;SOURCES" ${ARGN})
  if(ARG_RECURSE)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  else()
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  list(APPEND sources ${ARG_SOURCES})
  add_library(halyard_${name} STATIC ${sources})
  target_include_directories(halyard_${name} PUBLIC ${PROJECT_SOURCE_DIR}/lib)
  target_link_libraries(halyard_${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

function(halyard_tests name)
  cmake_parse_arguments(ARG "RECURSE" "" "LIBS" ${ARGN})
  find_package(GTest REQUIRED)
  include(GoogleTest)
  set(glob GLOB)
  if(ARG_RECURSE)
    set(glob GLOB_RECURSE)
  endif()
  file(${glob} sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp
       ${CMAKE_CURRENT_SOURCE_DIR}/*_support.cpp)
  add_executable(${name}_tests ${sources})
  target_include_directories(${name}_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name}_tests PRIVATE ${ARG_LIBS} halyard_testsupport
                        GTest::gtest GTest::gmock GTest::gtest_main)
  # Each test runs in its own process, so process-wide state (framework, registrar) never leaks
  # between tests and CTest can spread them over the cores.
  gtest_discover_tests(${name}_tests DISCOVERY_MODE PRE_TEST
                       PROPERTIES TIMEOUT 120 ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TZ=Australia/Sydney")
endfunction()

# Generated code. Tables live in lib/<lib>/tables/, generators in tools/gen/ (Python 3 standard
# library, sharing tools/gen/halyard_tables.py). Output goes to <build>/gen/<lib>/, which is on the
# library's include path as <build>/gen, so code includes "hl7/MSHGen.h".
#
#   halyard_generate(halyard_hl7 GENERATOR tools/gen/segments.py
#                    TABLES tables/segments.tsv OUTPUTS SegmentsGen.h SegmentsGen.cpp [NAME x])
#     runs `python3 <generator> --out <build>/gen/<lib> [--name x] <tables…>` whenever the
#     generator, the shared reader or a table changes, and adds the outputs to the target.
#   halyard_embed(halyard_XML data/xhtml1.ent XHTMLEntities)
#     compiles the file's bytes in; declare `std::string_view XHTMLEntities();` (namespace halyard)
#     where it is used.
find_package(Python3 REQUIRED COMPONENTS Interpreter)

function(_halyard_gen_dir out)
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR}/lib ${CMAKE_CURRENT_SOURCE_DIR})
  set(${out} ${PROJECT_BINARY_DIR}/gen/${rel} PARENT_SCOPE)
endfunction()

function(halyard_generate target)
  cmake_parse_arguments(ARG "" "GENERATOR;NAME" "TABLES;OUTPUTS" ${ARGN})
  _halyard_gen_dir(outdir)
  set(generator ${PROJECT_SOURCE_DIR}/${ARG_GENERATOR})
  set(tables)
  foreach(table ${ARG_TABLES})
    get_filename_component(abs ${table} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND tables ${abs})
  endforeach()
  set(outputs)
  foreach(name ${ARG_OUTPUTS})
    list(APPEND outputs ${outdir}/${name})
  endforeach()
  set(name_args)
  if(ARG_NAME)
    set(name_args --name ${ARG_NAME})
  endif()
  add_custom_command(
    OUTPUT ${outputs}
    COMMAND ${Python3_EXECUTABLE} ${generator} --out ${outdir} ${name_args} ${tables}
    DEPENDS ${generator} ${PROJECT_SOURCE_DIR}/tools/gen/halyard_tables.py ${tables}
    COMMENT "Generating ${ARG_OUTPUTS}"
    VERBATIM)
  target_sources(${target} PRIVATE ${outputs})
  target_include_directories(${target} PUBLIC ${PROJECT_BINARY_DIR}/gen)
endfunction()

# The classes of the HL7 object model from their field tables (docs/ARCHITECTURE.md, "HL7 field
# tables"):
#   halyard_hl7_classes(halyard_hl7 NAME HL7Classes PREFIX hl7 TABLES tables/pid.tsv ...)
#     asks tools/gen/hl7gen.py for the names of its outputs when CMake configures (a table edit
#     configures again, so a new segment brings its files), and makes them at build time into
#     <build>/gen/<PREFIX>/ ("hl7/IPIDGen.h", "hl7/THL7PIDGen.h", one .cpp per table and
#     <NAME>Gen.h/.cpp with Register<NAME>()). A mistake in a table stops the build naming the
#     table and line.
function(halyard_hl7_classes target)
  cmake_parse_arguments(ARG "" "NAME;PREFIX" "TABLES" ${ARGN})
  set(generator ${PROJECT_SOURCE_DIR}/tools/gen/hl7gen.py)
  set(tables)
  foreach(table ${ARG_TABLES})
    get_filename_component(abs ${table} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND tables ${abs})
  endforeach()
  set(args --prefix ${ARG_PREFIX} --name ${ARG_NAME} ${tables})
  execute_process(COMMAND ${Python3_EXECUTABLE} ${generator} --list ${args}
                  OUTPUT_VARIABLE names ERROR_VARIABLE problem RESULT_VARIABLE result
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${problem}")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${generator} ${tables})
  set(outputs)
  foreach(name ${names})
    list(APPEND outputs ${PROJECT_BINARY_DIR}/gen/${ARG_PREFIX}/${name})
  endforeach()
  add_custom_command(
    OUTPUT ${outputs}
    COMMAND ${Python3_EXECUTABLE} ${generator} --out ${PROJECT_BINARY_DIR}/gen ${args}
    DEPENDS ${generator} ${PROJECT_SOURCE_DIR}/tools/gen/halyard_tables.py ${tables}
    COMMENT "Generating the HL7 classes ${ARG_NAME}"
    VERBATIM)
  target_sources(${target} PRIVATE ${outputs})
  target_include_directories(${target} PUBLIC ${PROJECT_BINARY_DIR}/gen)
endfunction()

function(halyard_embed target file symbol)
  _halyard_gen_dir(outdir)
  get_filename_component(abs ${file} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  set(output ${outdir}/${symbol}Embed.cpp)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tools/gen/embed.py ${abs} ${output} ${symbol}
    DEPENDS ${abs} ${PROJECT_SOURCE_DIR}/tools/gen/embed.py
    COMMENT "Embedding ${file}"
    VERBATIM)
  target_sources(${target} PRIVATE ${output})
endfunction()

# Fuzzing (-DHALYARD_FUZZ=ON, clang only). Every library is instrumented for libFuzzer and built
# with AddressSanitizer and UndefinedBehaviorSanitizer (which abort at their first report); only
# the targets made by halyard_fuzzer() link the libFuzzer driver.
#
#   halyard_fuzzer(Format SOURCES Format_fuzz.cpp LIBS halyard_core)
#     builds fuzz/fuzz_<name> from sources that define LLVMFuzzerTestOneInput; its seeds live in
#     fuzz/corpus/<name>/. The target halyard_fuzzers builds them all.
#   halyard_tool(<name> SOURCES … [LIBS …])
#     a program the build runs (a code generator written in C++): in the fuzzing configuration it
#     is built without the fuzzing and sanitizer flags, so it must link only uninstrumented code
#     (no halyard_* library when HALYARD_FUZZ is on); sanitizer builds (HALYARD_ASAN/TSAN) build
#     it with their flags like everything else.
set(HALYARD_FUZZ_COMPILE_FLAGS -fsanitize=fuzzer-no-link,address,undefined
    -fno-sanitize-recover=all -fno-omit-frame-pointer -g)
set(HALYARD_FUZZ_LINK_FLAGS -fsanitize=address,undefined)
if(HALYARD_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "HALYARD_FUZZ needs clang: configure with CXX=clang++ (scripts/fuzz.sh does)")
  endif()
  add_compile_options(${HALYARD_FUZZ_COMPILE_FLAGS})
  add_link_options(${HALYARD_FUZZ_LINK_FLAGS})
  add_custom_target(halyard_fuzzers)
endif()

function(halyard_fuzzer name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(fuzz_${name} ${ARG_SOURCES})
  target_include_directories(fuzz_${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(fuzz_${name} PRIVATE ${ARG_LIBS})
  target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  add_dependencies(halyard_fuzzers fuzz_${name})
endfunction()

function(halyard_tool name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  # The directory's fuzzing flags are copied into every target it makes: take them out again.
  # (Only then: a sanitizer build keeps its flags whole, since they come in compile/link pairs.)
  if(NOT HALYARD_FUZZ)
    return()
  endif()
  get_target_property(options ${name} COMPILE_OPTIONS)
  if(options)
    list(REMOVE_ITEM options ${HALYARD_FUZZ_COMPILE_FLAGS})
    set_target_properties(${name} PROPERTIES COMPILE_OPTIONS "${options}")
  endif()
  get_target_property(options ${name} LINK_OPTIONS)
  if(options)
    list(REMOVE_ITEM options ${HALYARD_FUZZ_LINK_FLAGS})
    set_target_properties(${name} PROPERTIES LINK_OPTIONS "${options}")
  endif()
endfunction()

# Grammars (docs/GRAMMARS.md): compiles <file.grammar> at build time with tools/grammargen into
# <build>/gen/<lib>/<stem>Grammar.cpp (constant tables and Register<Name>Grammar()) and adds it
# to the target. A fault or an unresolved conflict in the grammar fails the build.
#   halyard_grammar(halyard_json grammars/json.grammar)
function(halyard_grammar target file)
  _halyard_gen_dir(outdir)
  get_filename_component(abs ${file} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  get_filename_component(stem ${file} NAME_WE)
  set(output ${outdir}/${stem}Grammar.cpp)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${outdir}
    COMMAND halyard_grammargen --out ${output} ${abs}
    DEPENDS halyard_grammargen ${abs}
    COMMENT "Compiling grammar ${file}"
    VERBATIM)
  target_sources(${target} PRIVATE ${output})
endfunction()
