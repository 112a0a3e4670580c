vqts_add_fuzzer(fuzz_narrowing SOURCES fuzz_narrowing.cpp LIBS vqts_lookup_search vqts_db SQLite::SQLite3)
