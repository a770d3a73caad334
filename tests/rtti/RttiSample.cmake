# The native-invocation proof fixture: the interface of tests/rtti/tables/SampleQuantity.rtti.tsv,
# generated as a library's would be ("rtti_test/ISampleQuantityGen.h"), and its native class
# (sample/SampleQuantity.h). The tests, the fuzz target and the benchmark include this file; the
# first one makes the library.
if(NOT TARGET halyard_rtti_sample)
  set(rtti_sample_gen ${PROJECT_BINARY_DIR}/gen/rtti_test)
  set(rtti_sample_table ${PROJECT_SOURCE_DIR}/tests/rtti/tables/SampleQuantity.rtti.tsv)
  add_custom_command(
    OUTPUT ${rtti_sample_gen}/ISampleQuantityGen.h ${rtti_sample_gen}/ISampleQuantityGen.cpp
    COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tools/gen/rttigen.py --out ${rtti_sample_gen}
            --name rtti_test ${rtti_sample_table}
    DEPENDS ${PROJECT_SOURCE_DIR}/tools/gen/rttigen.py ${PROJECT_SOURCE_DIR}/tools/gen/halyard_tables.py
            ${rtti_sample_table}
    COMMENT "Generating ISampleQuantityGen.h ISampleQuantityGen.cpp"
    VERBATIM)
  add_library(halyard_rtti_sample STATIC ${rtti_sample_gen}/ISampleQuantityGen.cpp
              ${rtti_sample_gen}/ISampleQuantityGen.h
              ${PROJECT_SOURCE_DIR}/tests/rtti/sample/SampleQuantity.cpp)
  target_include_directories(halyard_rtti_sample PUBLIC ${PROJECT_BINARY_DIR}/gen
                             ${PROJECT_SOURCE_DIR}/tests/rtti/sample)
  target_link_libraries(halyard_rtti_sample PUBLIC halyard_rtti)
endif()
