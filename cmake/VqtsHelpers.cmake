# Adds each named subdirectory that has a CMakeLists.txt.
macro(vqts_add_subdirectories)
  foreach(_dir ${ARGN})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${_dir}/CMakeLists.txt)
      add_subdirectory(${_dir})
    endif()
  endforeach()
endmacro()

# vqts_add_test(NAME SOURCES <files...> LIBS <targets...> [ENV <VAR=value...>] [LABELS <labels...>] [TIMEOUT s])
# A QtTest executable run by CTest. Widgets run on the offscreen platform
# unless the test sets its own QT_QPA_PLATFORM.
function(vqts_add_test name)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS;ENV;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE vqts_testing Qt6::Test ${T_LIBS})
  add_test(NAME ${name} COMMAND ${name})
  set(_env "QT_QPA_PLATFORM=offscreen" "VQTS_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
           "VQTS_BINARY_DIR=${CMAKE_BINARY_DIR}" ${T_ENV})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${_env}" TIMEOUT ${T_TIMEOUT})
  if(T_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}")
  endif()
  # End-to-end tests drive real servers and clients against the clock of a
  # person's patience: they run alone, not beside the rest of the suite.
  if("e2e" IN_LIST T_LABELS)
    set_tests_properties(${name} PROPERTIES RUN_SERIAL TRUE)
  endif()
endfunction()

# vqts_add_benchmark(NAME SOURCES <files...> LIBS <targets...>)
# Benchmarks print their figures and, as the last line, ratio=X. They are
# built with the project but never run by the test suite.
function(vqts_add_benchmark name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS})
endfunction()
