# Compiler warnings for our own targets; ULVO_WERROR makes them errors (CI turns it on).
function(ulvo_set_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual
    -Wcast-align -Wimplicit-fallthrough)
  # GCC 12 reports false "maybe uninitialized" inside nlohmann's iterators at -O2.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-maybe-uninitialized)
  endif()
  if(ULVO_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
