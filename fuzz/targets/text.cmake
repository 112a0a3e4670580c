vqts_add_fuzzer(fuzz_leadingnumber SOURCES fuzz_leadingnumber.cpp LIBS vqts_support)
vqts_add_fuzzer(fuzz_ansifile SOURCES fuzz_ansifile.cpp LIBS vqts_support)
vqts_add_fuzzer(fuzz_registry SOURCES fuzz_registry.cpp LIBS vqts_support)
