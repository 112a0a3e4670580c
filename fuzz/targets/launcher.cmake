vqts_add_fuzzer(fuzz_bases SOURCES fuzz_bases.cpp LIBS vqts_launcher_core)
vqts_add_fuzzer(fuzz_answer SOURCES fuzz_answer.cpp LIBS vqts_launcher_core)
