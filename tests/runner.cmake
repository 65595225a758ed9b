# Tests and benchmark of the runner: unit tests of its pure parts, integration tests that run
# the stand-in platform (standins/platform) as real children, and the streaming benchmark.
set(ULVO_STANDIN_PLATFORM_DIR ${PROJECT_SOURCE_DIR}/standins/platform)

ulvo_unit_test(unit_runner ulvo_runner
  unit/runner/child_environment_test.cpp
  unit/runner/inline_program_test.cpp
  unit/runner/line_reader_test.cpp
  unit/runner/places_test.cpp
  unit/runner/token_markers_test.cpp
)

add_executable(integration_runner
  integration/runner_cli_test.cpp
  integration/runner_engine_test.cpp
  integration/runner_inline_program_test.cpp
  integration/runner_invoke_test.cpp
  integration/runner_launcher_test.cpp
  integration/runner_process_test.cpp
  integration/runner_tools_test.cpp
)
target_link_libraries(integration_runner PRIVATE ulvo_bridge ulvo_test_main)
target_compile_definitions(integration_runner PRIVATE
  ULVO_INVOKE_PATH="$<TARGET_FILE:ulvo-invoke>"
  ULVO_STANDIN_PLATFORM="${ULVO_STANDIN_PLATFORM_DIR}")
add_dependencies(integration_runner ulvo-invoke)
ulvo_set_warnings(integration_runner)
gtest_discover_tests(integration_runner PROPERTIES LABELS integration TIMEOUT 120 DISCOVERY_TIMEOUT 30)

if(ULVO_BUILD_BENCHMARKS)
  add_executable(bench_runner_stream bench/runner_stream_bench.cpp)
  target_link_libraries(bench_runner_stream PRIVATE ulvo_runner)
  target_include_directories(bench_runner_stream PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(bench_runner_stream PRIVATE ULVO_STANDIN_PLATFORM="${ULVO_STANDIN_PLATFORM_DIR}")
  ulvo_set_warnings(bench_runner_stream)
endif()
