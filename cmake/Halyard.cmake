# Helpers that keep every library and test executable built the same way.
#
#   halyard_library(core DEPS Threads::Threads)
#     builds lib/<folder>/*.cpp into the static library halyard_<name>; its public include root is
#     lib/, so code includes "core/ebInterface.h". With RECURSE the sources of sub-folders (a
#     library's rooms, such as lib/hl7/er7) are part of it too. With UNITY the sources are compiled
#     in unity batches (_halyard_unity below; the file-scope names of a folder's sources must then
#     differ); ALONE names files compiled by themselves (one given its own definitions). Qt
#     libraries batch too: AUTOMOC still reads the batched sources and their headers. With
#     UNITY_ACROSS (and RECURSE) the batches run on across the library's rooms, as the tests' do.
#   halyard_tests(core LIBS halyard_core [RECURSE [UNITY_ACROSS]] [NO_UNITY] [NO_PCH]
#                 [ALONE slow_test.cpp ...])
#     builds tests/<name>/*_test.cpp (and with RECURSE those of its sub-folders) into one executable
#     <name>_tests, linked with the shared test helpers (halyard_testsupport, tests/support), and
#     registers each test with CTest. The sources are compiled in unity batches (see
#     _halyard_unity below) with the tests' precompiled header; ALONE names files that compile by
#     themselves, NO_UNITY leaves batching off, NO_PCH the precompiled header (Qt tests: they are
#     compiled position-independent, and GCC refuses a precompiled header made without).
#     UNITY_ACROSS lets the batches of the folder's executables (its tests and its gui
#     executables') run on across its sub-folders in sorted path order, so that rooms of a few
#     files make no batches of their own: the file-scope names of the whole folder must differ.

function(halyard_library name)
  cmake_parse_arguments(ARG "RECURSE;UNITY;UNITY_ACROSS" "" "DEPS;PRIVATE_DEPS;SOURCES;ALONE" ${ARGN})
  if(ARG_RECURSE)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  else()
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  list(SORT sources)
  if(HALYARD_UNITY AND ARG_UNITY)
    set(alone)
    foreach(file ${ARG_ALONE})
      list(APPEND alone ${CMAKE_CURRENT_SOURCE_DIR}/${file})
    endforeach()
    set(span)
    if(ARG_UNITY_ACROSS)
      set(span ${CMAKE_CURRENT_SOURCE_DIR})
    endif()
    add_library(halyard_${name} STATIC ${ARG_SOURCES})
    _halyard_unity(halyard_${name} ${PROJECT_SOURCE_DIR}/lib "${sources}" "${alone}" "${span}")
  else()
    add_library(halyard_${name} STATIC ${sources} ${ARG_SOURCES})
  endif()
  target_include_directories(halyard_${name} PUBLIC ${PROJECT_SOURCE_DIR}/lib)
  target_link_libraries(halyard_${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

#   halyard_precompile(halyard_hl7 <string> <vector> "core/Exception.h" ...)
#     gives a library a precompiled header of the headers most of its units include (with
#     HALYARD_PCH). Name project headers by their include path, as the code does; they are written
#     as <...> so the header the compiler sees names no folder (the cache keys stay the same in
#     every clone).
function(halyard_precompile target)
  if(NOT HALYARD_PCH)
    return()
  endif()
  set(headers)
  foreach(header ${ARGN})
    if(header MATCHES "^<")
      list(APPEND headers ${header})
    else()
      list(APPEND headers <${header}>)
    endif()
  endforeach()
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()

function(halyard_tests name)
  cmake_parse_arguments(ARG "RECURSE;UNITY_ACROSS;NO_UNITY;NO_PCH" "" "LIBS;ALONE" ${ARGN})
  find_package(GTest REQUIRED)
  include(GoogleTest)
  set(glob GLOB)
  if(ARG_RECURSE)
    set(glob GLOB_RECURSE)
  endif()
  file(${glob} sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp
       ${CMAKE_CURRENT_SOURCE_DIR}/*_support.cpp)
  list(SORT sources)
  set(alone)
  foreach(file ${ARG_ALONE})
    list(APPEND alone ${CMAKE_CURRENT_SOURCE_DIR}/${file})
  endforeach()
  add_executable(${name}_tests)
  set(span)
  if(ARG_UNITY_ACROSS)
    set(span ${CMAKE_CURRENT_SOURCE_DIR})
    set_property(DIRECTORY PROPERTY HALYARD_UNITY_SPAN ${span})
  endif()
  if(HALYARD_UNITY AND NOT ARG_NO_UNITY)
    _halyard_unity(${name}_tests ${PROJECT_SOURCE_DIR}/tests "${sources}" "${alone}" "${span}")
  else()
    target_sources(${name}_tests PRIVATE ${sources})
  endif()
  target_include_directories(${name}_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name}_tests PRIVATE ${ARG_LIBS} halyard_testsupport
                        GTest::gtest GTest::gmock GTest::gtest_main)
  # The precompiled header is made position-independent (-fPIC, as Qt asks of the tests that
  # link it), so every executable that reuses it is compiled so too; NO_PCH tests go without.
  if(HALYARD_PCH AND NOT ARG_NO_UNITY AND NOT ARG_NO_PCH)
    target_precompile_headers(${name}_tests REUSE_FROM halyard_testsupport)
    target_compile_options(${name}_tests PRIVATE -fPIC)
  endif()
  # Each test runs in its own process, so process-wide state (framework, registrar) never leaks
  # between tests and CTest can spread them over the cores.
  # A sanitized build runs several times slower (TestTimeouts::Scale): its tests get as much
  # more time.
  if(HALYARD_ASAN OR HALYARD_TSAN)
    set(halyard_test_timeout 600)
  else()
    set(halyard_test_timeout 120)
  endif()
  gtest_discover_tests(${name}_tests DISCOVERY_MODE PRE_TEST
                       PROPERTIES TIMEOUT ${halyard_test_timeout}
                       ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TZ=Australia/Sydney")
  # Once the folder's CMakeLists.txt has added every source: the shared test pieces become links
  # and the gui executables' sources go in batches.
  get_property(deferred DIRECTORY PROPERTY HALYARD_TEST_FOLDER_DEFERRED)
  if(NOT deferred)
    set_property(DIRECTORY PROPERTY HALYARD_TEST_FOLDER_DEFERRED ON)
    cmake_language(DEFER CALL _halyard_test_folder_end)
  endif()
endfunction()

#   halyard_links_library(<target> <library> <out>)
#     sets <out> TRUE when the target links the library, directly or through the libraries it
#     links (their link libraries and link interfaces, followed to the end).
function(halyard_links_library target library out)
  set(queue ${target})
  set(seen)
  while(queue)
    list(POP_FRONT queue current)
    if(current STREQUAL library)
      set(${out} TRUE PARENT_SCOPE)
      return()
    endif()
    if(current IN_LIST seen OR NOT TARGET ${current})
      continue()
    endif()
    list(APPEND seen ${current})
    get_target_property(type ${current} TYPE)
    set(links)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(links ${current} LINK_LIBRARIES)
    endif()
    get_target_property(interface ${current} INTERFACE_LINK_LIBRARIES)
    foreach(link ${links} ${interface})
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
      if(link AND NOT link MATCHES "NOTFOUND$" AND TARGET ${link})
        list(APPEND queue ${link})
      endif()
    endforeach()
  endwhile()
  set(${out} FALSE PARENT_SCOPE)
endfunction()

#   halyard_finds_helpers(<target>)
#     a program run from the build tree that cleans HTML (it links halyard_html) gets the HTML
#     clean-up's helper built before it and finds it in the program's folder
#     (projects/HalyardHTMLCleanUp).
function(halyard_finds_helpers target)
  halyard_links_library(${target} halyard_html cleans)
  if(cleans)
    target_link_libraries(${target} PRIVATE halyard_helpers_in_build_tree)
    add_dependencies(${target} HalyardHTMLCleanUp)
  endif()
endfunction()

# Test pieces that executables of many folders name among their sources, and the library that
# compiles each of them once (tests/ui, tests/editing).
set(HALYARD_SHARED_TEST_SOURCES
    ${PROJECT_SOURCE_DIR}/tests/ui/UiTestSupport_support.cpp halyard_uitestsupport
    ${PROJECT_SOURCE_DIR}/tests/editing/EditingTestSupport_support.cpp halyard_editingtestsupport)

# The end of a test folder: in each executable, a shared test piece among its sources is replaced
# by a link to its library, and with HALYARD_UNITY the `*_gui.cpp` sources of a `*_gui_tests`
# executable are compiled in batches like the folder's other tests (so their file-scope names
# must differ too); the folder names those that must stay alone in HALYARD_GUI_ALONE (a file
# that includes the X11 headers, whose macros break the others).
function(_halyard_test_folder_end)
  set(alone)
  foreach(file ${HALYARD_GUI_ALONE})
    list(APPEND alone ${CMAKE_CURRENT_SOURCE_DIR}/${file})
  endforeach()
  get_property(span DIRECTORY PROPERTY HALYARD_UNITY_SPAN)
  get_property(targets DIRECTORY PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(NOT type STREQUAL "EXECUTABLE")
      continue()
    endif()
    halyard_finds_helpers(${target})
    get_target_property(sources ${target} SOURCES)
    set(kept)
    set(gui)
    set(links)
    foreach(source ${sources})
      if(NOT IS_ABSOLUTE "${source}" AND NOT source MATCHES "^\\$<")
        set(source ${CMAKE_CURRENT_SOURCE_DIR}/${source})
      endif()
      list(FIND HALYARD_SHARED_TEST_SOURCES "${source}" at)
      if(at GREATER_EQUAL 0)
        math(EXPR at "${at} + 1")
        list(GET HALYARD_SHARED_TEST_SOURCES ${at} library)
        list(APPEND links ${library})
      elseif(HALYARD_UNITY AND target MATCHES "_gui_tests$" AND source MATCHES "_gui\\.cpp$")
        list(APPEND gui ${source})
      else()
        list(APPEND kept ${source})
      endif()
    endforeach()
    if(NOT links AND NOT gui)
      continue()
    endif()
    set_property(TARGET ${target} PROPERTY SOURCES ${kept})
    if(links)
      list(REMOVE_DUPLICATES links)
      target_link_libraries(${target} PRIVATE ${links})
    endif()
    if(gui)
      list(SORT gui)
      _halyard_unity(${target} ${PROJECT_SOURCE_DIR}/tests "${gui}" "${alone}" "${span}")
    endif()
  endforeach()
endfunction()

# Unity batches (docs/BUILD.md, "Build in one minute"). CMake's own UNITY_BUILD writes
# absolute paths into its batch files, which puts the folder into every cache key; these batches
# include their sources by a path relative to `root` (a folder on the target's include path), so
# a clone in another folder reuses them. Files are taken in sorted order, folder by folder, up to
# HALYARD_UNITY_BATCH a batch, so adding a file moves only the batches of its own folder; `alone`
# files (one unit that is slow on its own) are compiled by themselves. A file added to a batch
# shares it with its neighbours: names at file scope (anonymous namespaces, statics) must differ
# between the files of one folder. An optional fifth argument, a `span` folder (halyard_tests
# UNITY_ACROSS), counts as one folder with all its sub-folders, so its batches run on from room to
# room.
function(_halyard_unity target root sources alone)
  set(span)
  if(ARGC GREATER 4)
    set(span "${ARGV4}")
  endif()
  set(outdir ${CMAKE_CURRENT_BINARY_DIR}/${target}_unity)
  set(batch_files)
  set(batch)
  set(folder)
  # A target may be given batches more than once (sources, then each generator).
  get_property(index TARGET ${target} PROPERTY HALYARD_UNITY_NEXT)
  if(NOT index)
    set(index 0)
  endif()
  set(flush_code [=[
    if(batch)
      list(LENGTH batch count)
      if(count EQUAL 1)
        target_sources(${target} PRIVATE ${batch})
      else()
        set(text "// Unity batch of ${target}; written by cmake/Halyard.cmake.\n")
        foreach(member ${batch})
          file(RELATIVE_PATH rel ${root} ${member})
          string(APPEND text "#include \"${rel}\"\n")
        endforeach()
        set(out ${outdir}/unity_${index}.cpp)
        file(CONFIGURE OUTPUT ${out} CONTENT "${text}" @ONLY)
        # GCC warns when a class of an anonymous namespace (a test fixture) is the base of one
        # outside it in an included file; in a batch every member is an included file.
        set_source_files_properties(${out} PROPERTIES COMPILE_OPTIONS
                                    $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
        list(APPEND batch_files ${out})
        set_source_files_properties(${batch} PROPERTIES HEADER_FILE_ONLY ON)
        target_sources(${target} PRIVATE ${batch})
        math(EXPR index "${index} + 1")
      endif()
      set(batch)
    endif()
  ]=])
  foreach(source ${sources})
    get_filename_component(dir ${source} DIRECTORY)
    if(span)
      string(FIND "${dir}/" "${span}/" at)
      if(at EQUAL 0)
        set(dir ${span})
      endif()
    endif()
    list(LENGTH batch count)
    if(source IN_LIST alone OR NOT dir STREQUAL folder OR count GREATER_EQUAL HALYARD_UNITY_BATCH)
      cmake_language(EVAL CODE "${flush_code}")
    endif()
    set(folder ${dir})
    if(source IN_LIST alone)
      target_sources(${target} PRIVATE ${source})
    else()
      list(APPEND batch ${source})
    endif()
  endforeach()
  cmake_language(EVAL CODE "${flush_code}")
  set_property(TARGET ${target} PROPERTY HALYARD_UNITY_NEXT ${index})
  target_sources(${target} PRIVATE ${batch_files})
endfunction()

# Generated code. Tables live in lib/<lib>/tables/, generators in tools/gen/ (Python 3 standard
# library, sharing tools/gen/halyard_tables.py). Output goes to <build>/gen/<lib>/, which is on the
# library's include path as <build>/gen, so code includes "hl7/MSHGen.h".
#
#   halyard_generate(halyard_hl7 GENERATOR tools/gen/segments.py
#                    TABLES tables/segments.tsv OUTPUTS SegmentsGen.h SegmentsGen.cpp [NAME x])
#     runs `python3 <generator> --out <build>/gen/<lib> [--name x] <tables…>` whenever the
#     generator, the shared reader or a table changes, and adds the outputs to the target.
#     OTHER_OUTPUTS names outputs it also writes that another target of the folder compiles.
#     MODULES names other generator modules it imports (tools/gen/…), which it also reruns on.
#   halyard_embed(halyard_XML data/xhtml1.ent XHTMLEntities)
#     compiles the file's bytes in; declare `std::string_view XHTMLEntities();` (namespace halyard)
#     where it is used.
find_package(Python3 REQUIRED COMPONENTS Interpreter)

function(_halyard_gen_dir out)
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR}/lib ${CMAKE_CURRENT_SOURCE_DIR})
  set(${out} ${PROJECT_BINARY_DIR}/gen/${rel} PARENT_SCOPE)
endfunction()

function(halyard_generate target)
  cmake_parse_arguments(ARG "" "GENERATOR;NAME" "TABLES;OUTPUTS;OTHER_OUTPUTS;MODULES" ${ARGN})
  _halyard_gen_dir(outdir)
  set(generator ${PROJECT_SOURCE_DIR}/${ARG_GENERATOR})
  # Other generator modules the generator imports, so that editing them runs it again.
  set(modules)
  foreach(module ${ARG_MODULES})
    list(APPEND modules ${PROJECT_SOURCE_DIR}/${module})
  endforeach()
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
  set(other_outputs)
  foreach(name ${ARG_OTHER_OUTPUTS})
    list(APPEND other_outputs ${outdir}/${name})
  endforeach()
  add_custom_command(
    OUTPUT ${outputs} ${other_outputs}
    COMMAND ${Python3_EXECUTABLE} ${generator} --out ${outdir} ${name_args} ${tables}
    DEPENDS ${generator} ${PROJECT_SOURCE_DIR}/tools/gen/halyard_tables.py ${modules} ${tables}
    COMMENT "Generating ${ARG_OUTPUTS}"
    VERBATIM)
  _halyard_generated_sources(${target} "${outputs}")
  target_include_directories(${target} PUBLIC ${PROJECT_BINARY_DIR}/gen)
endfunction()

# Adds generated files to a target; with HALYARD_UNITY their .cpp files go in unity batches.
function(_halyard_generated_sources target outputs)
  set(units ${outputs})
  list(FILTER units INCLUDE REGEX "\\.cpp$")
  set(others ${outputs})
  list(FILTER others EXCLUDE REGEX "\\.cpp$")
  target_sources(${target} PRIVATE ${others})
  if(HALYARD_UNITY)
    _halyard_unity(${target} ${PROJECT_BINARY_DIR}/gen "${units}" "")
  else()
    target_sources(${target} PRIVATE ${units})
  endif()
endfunction()

# The classes of the HL7 object model from their field tables (lib/hl7/README.md, "HL7 field
# tables"):
#   halyard_hl7_classes(halyard_hl7 NAME HL7Classes PREFIX hl7 TABLES tables/pid.tsv ...)
#     asks tools/gen/hl7gen.py for the names of its outputs when CMake configures (a table edit
#     configures again, so a new segment brings its files), and makes them at build time into
#     <build>/gen/<PREFIX>/ ("hl7/IPIDGen.h", "hl7/THL7PIDGen.h", one .cpp per table and
#     <NAME>Gen.h/.cpp with Register<NAME>(); with FIELD_TYPES also <NAME>FieldTypesGen.cpp, the
#     data type of each typed field, HL7FieldDataType). A mistake in a table stops the build
#     naming the table and line.
function(halyard_hl7_classes target)
  cmake_parse_arguments(ARG "FIELD_TYPES" "NAME;PREFIX" "TABLES" ${ARGN})
  set(generator ${PROJECT_SOURCE_DIR}/tools/gen/hl7gen.py)
  set(tables)
  foreach(table ${ARG_TABLES})
    get_filename_component(abs ${table} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND tables ${abs})
  endforeach()
  set(args --prefix ${ARG_PREFIX} --name ${ARG_NAME} ${tables})
  if(ARG_FIELD_TYPES)
    list(PREPEND args --field-types)
  endif()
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
    DEPENDS ${generator} ${PROJECT_SOURCE_DIR}/tools/gen/halyard_tables.py ${modules} ${tables}
    COMMENT "Generating the HL7 classes ${ARG_NAME}"
    VERBATIM)
  _halyard_generated_sources(${target} "${outputs}")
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

# A fuzz target that cleans HTML (it links halyard_html) cleans it in its own process, where a
# finding in Tidy shows as its own (fuzz/HTMLCleanUpHere.cpp).
function(_halyard_fuzz_cleans_here target)
  halyard_links_library(${target} halyard_html cleans)
  if(cleans)
    target_link_libraries(${target} PRIVATE halyard_fuzz_html_cleanup_here)
  endif()
endfunction()

function(halyard_fuzzer name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT HALYARD_FUZZ)
    _halyard_fuzz_replay_record(${name} "${ARG_SOURCES}" "${ARG_LIBS}")
    return()
  endif()
  add_executable(fuzz_${name} ${ARG_SOURCES})
  target_include_directories(fuzz_${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(fuzz_${name} PRIVATE ${ARG_LIBS})
  _halyard_fuzz_cleans_here(fuzz_${name})
  target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  add_dependencies(halyard_fuzzers fuzz_${name})
endfunction()

# Corpus replay (the tests' build, without libFuzzer): every halyard_fuzzer() target is recorded
# instead of built, and halyard_fuzz_replays() at the end of fuzz/CMakeLists.txt makes one replay
# program per library (fuzz/replay/FuzzReplay.h), so that a few dozen programs are linked instead
# of one per target, and a CTest per target with a corpus,
# fuzz_replay.<name> (label fuzz_replay), that runs each file of fuzz/corpus/<name>/ once.
#   halyard_fuzz_replay_program(<program> TARGETS <name>... SOURCES … [LIBS …])
#     one replay program holding the named targets, whose sources define their libFuzzer entry
#     points (each target's sources ending in _fuzz.cpp are its own, compiled together in the
#     program's generated table, so their file-scope names must differ; the others are shared).
function(_halyard_fuzz_replay_record name sources libs)
  set(own)
  set(shared)
  foreach(source ${sources})
    get_filename_component(path ${source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    if(source MATCHES "_fuzz\\.cpp$")
      list(APPEND own ${path})
    else()
      list(APPEND shared ${path})
    endif()
  endforeach()
  # One program per library the target is about (its first), with the others its targets need;
  # a target that builds sources of its own in goes with those that build the same.
  list(GET libs 0 first)
  string(MD5 key "${shared}|${first}")
  get_property(keys GLOBAL PROPERTY HALYARD_REPLAY_KEYS)
  if(NOT key IN_LIST keys)
    set_property(GLOBAL APPEND PROPERTY HALYARD_REPLAY_KEYS ${key})
    set_property(GLOBAL PROPERTY HALYARD_REPLAY_${key}_SHARED ${shared})
  endif()
  set_property(GLOBAL APPEND PROPERTY HALYARD_REPLAY_${key}_LIBS ${libs})
  set_property(GLOBAL APPEND PROPERTY HALYARD_REPLAY_${key}_TARGETS ${name})
  set_property(GLOBAL PROPERTY HALYARD_REPLAY_TARGET_${name}_SOURCES ${own})
endfunction()

# The targets read their input through libFuzzer's FuzzedDataProvider, a header-only class that
# comes with clang (its resource folder). Another compiler finds it there too, searched after its
# own system folders so that none of clang's other headers stands in for the compiler's own.
function(_halyard_fuzz_replay_provider program)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    return()
  endif()
  if(NOT HALYARD_FUZZED_DATA_PROVIDER_DIR)
    file(GLOB candidates /usr/lib/llvm-*/lib/clang/*/include/fuzzer/FuzzedDataProvider.h)
    list(SORT candidates COMPARE NATURAL ORDER DESCENDING)
    if(NOT candidates)
      message(FATAL_ERROR "The fuzz corpus replays need clang's fuzzer/FuzzedDataProvider.h "
                          "(package clang, scripts/setup.sh); or configure with -DHALYARD_FUZZ_REPLAY=OFF")
    endif()
    list(GET candidates 0 header)
    get_filename_component(dir ${header} DIRECTORY)
    get_filename_component(dir ${dir} DIRECTORY)
    set(HALYARD_FUZZED_DATA_PROVIDER_DIR ${dir} CACHE PATH "The folder holding fuzzer/FuzzedDataProvider.h")
  endif()
  target_compile_options(${program} PRIVATE -idirafter ${HALYARD_FUZZED_DATA_PROVIDER_DIR})
endfunction()

function(halyard_fuzz_replay_program program)
  cmake_parse_arguments(ARG "" "" "TARGETS;SOURCES;LIBS" ${ARGN})
  set(table ${PROJECT_BINARY_DIR}/gen/fuzz_replay/${program}Targets.cpp)
  # Each target's own sources as the fuzz folder on the include path finds them; a target with a
  # source outside it has its sources compiled apart, their entry points renamed there.
  set(arguments)
  set(apart)
  foreach(name ${ARG_TARGETS})
    get_property(own GLOBAL PROPERTY HALYARD_REPLAY_TARGET_${name}_SOURCES)
    set(included)
    set(outside FALSE)
    foreach(source ${own})
      file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR}/fuzz ${source})
      if(relative MATCHES "^\\.\\./")
        set(outside TRUE)
      endif()
      list(APPEND included ${relative})
    endforeach()
    if(outside)
      set_source_files_properties(${own} PROPERTIES COMPILE_DEFINITIONS
          "LLVMFuzzerTestOneInput=halyard_replay_${name}_run;LLVMFuzzerInitialize=halyard_replay_${name}_init;__lsan_default_suppressions=halyard_replay_${name}_lsan")
      list(APPEND apart ${own})
      list(APPEND arguments ${name})
    else()
      list(JOIN included "," included)
      list(APPEND arguments "${name}=${included}")
    endif()
  endforeach()
  add_custom_command(
    OUTPUT ${table}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/gen/fuzz_replay
    COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tools/gen/fuzzreplaygen.py --out ${table}
            ${arguments}
    DEPENDS ${PROJECT_SOURCE_DIR}/tools/gen/fuzzreplaygen.py
    COMMENT "Generating the fuzz replay table of ${program}"
    VERBATIM)
  # The one main, compiled once for every program.
  if(NOT TARGET halyard_fuzz_replay_main)
    add_library(halyard_fuzz_replay_main OBJECT ${PROJECT_SOURCE_DIR}/fuzz/replay/FuzzReplayMain.cpp)
    target_include_directories(halyard_fuzz_replay_main PRIVATE ${PROJECT_SOURCE_DIR}/fuzz)
  endif()
  add_executable(${program} $<TARGET_OBJECTS:halyard_fuzz_replay_main> ${table} ${ARG_SOURCES}
                 ${apart})
  target_include_directories(${program} PRIVATE ${PROJECT_SOURCE_DIR}/fuzz)
  _halyard_fuzz_replay_provider(${program})
  target_link_libraries(${program} PRIVATE ${ARG_LIBS})
  _halyard_fuzz_cleans_here(${program})
  # Without debug information, theirs or the libraries': a failing file is looked into under
  # libFuzzer, and the programs compile faster and take less room.
  target_compile_options(${program} PRIVATE -g0)
  target_link_options(${program} PRIVATE -Wl,--strip-debug)
endfunction()

function(halyard_fuzz_replays)
  get_property(keys GLOBAL PROPERTY HALYARD_REPLAY_KEYS)
  set(taken)
  foreach(key ${keys})
    get_property(targets GLOBAL PROPERTY HALYARD_REPLAY_${key}_TARGETS)
    get_property(shared GLOBAL PROPERTY HALYARD_REPLAY_${key}_SHARED)
    get_property(libs GLOBAL PROPERTY HALYARD_REPLAY_${key}_LIBS)
    list(REMOVE_DUPLICATES libs)
    # Named by its first library, numbered when another set begins with the same one.
    list(GET libs 0 first)
    string(REGEX REPLACE "^halyard_" "" program ${first})
    set(program fuzz_replay_${program})
    set(number 1)
    set(candidate ${program})
    while(candidate IN_LIST taken)
      math(EXPR number "${number} + 1")
      set(candidate ${program}_${number})
    endwhile()
    set(program ${candidate})
    list(APPEND taken ${program})
    halyard_fuzz_replay_program(${program} TARGETS ${targets} SOURCES ${shared} LIBS ${libs})
    foreach(name ${targets})
      set(corpus ${PROJECT_SOURCE_DIR}/fuzz/corpus/${name})
      if(NOT IS_DIRECTORY ${corpus})
        continue()
      endif()
      add_test(NAME fuzz_replay.${name} COMMAND ${program} ${name} ${corpus})
      set_tests_properties(fuzz_replay.${name} PROPERTIES LABELS fuzz_replay TIMEOUT 300
                           ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TZ=Australia/Sydney")
    endforeach()
  endforeach()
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
