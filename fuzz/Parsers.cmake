# Fuzz targets of lib/parsers, for fuzz/CMakeLists.txt to include.
halyard_fuzzer(parsers_dateedit SOURCES DateEditParser_fuzz.cpp LIBS halyard_parsers)
halyard_fuzzer(parsers_grammarkit SOURCES GrammarKit_fuzz.cpp LIBS halyard_parsers)
