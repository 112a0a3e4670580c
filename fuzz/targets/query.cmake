vqts_add_fuzzer(fuzz_mascaras SOURCES fuzz_mascaras.cpp LIBS vqts_lookup_query)
vqts_add_fuzzer(fuzz_composition SOURCES fuzz_composition.cpp LIBS vqts_lookup_query SQLite::SQLite3)
vqts_add_fuzzer(fuzz_quantity SOURCES fuzz_quantity.cpp LIBS vqts_lookup_search)
