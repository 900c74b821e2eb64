# The end-to-end suites run on Debian's pytest (python3-pytest), one test of
# ctest per suite; tests/conftest.py holds what they share.
# tarnwick_pytest(NAME FILE... LABELS label... TIMEOUT seconds ENVIRONMENT NAME=value...)
include_guard(GLOBAL)
find_program(TARNWICK_PYTEST NAMES pytest-3 REQUIRED)
function(tarnwick_pytest name)
  cmake_parse_arguments(PARSE_ARGV 1 suite "" "TIMEOUT" "LABELS;ENVIRONMENT")
  add_test(NAME ${name} COMMAND ${TARNWICK_PYTEST} ${suite_UNPARSED_ARGUMENTS})
  set_tests_properties(${name} PROPERTIES LABELS "${suite_LABELS}" TIMEOUT ${suite_TIMEOUT}
    ENVIRONMENT "PYTHONDONTWRITEBYTECODE=1;TARNWICK_GOLDEN_DIR=${PROJECT_SOURCE_DIR}/tests/golden;${suite_ENVIRONMENT}")
endfunction()
