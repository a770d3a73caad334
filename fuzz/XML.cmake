# Fuzz targets of lib/XML and the CSV file of lib/parsers, for fuzz/CMakeLists.txt to include.
halyard_fuzzer(xmllite SOURCES XMLLite_fuzz.cpp LIBS halyard_XML)
halyard_fuzzer(csv SOURCES CSV_fuzz.cpp LIBS halyard_parsers)
