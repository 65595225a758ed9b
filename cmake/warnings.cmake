# Compiler warnings for our own targets; ULVO_WERROR makes them errors (CI turns it on).
# -Wnull-dereference is left off: at -O2 GCC 12 reports it inside libstdc++'s and nlohmann's
# headers once they are inlined into our code, where no pointer can be null. Turn it on once the
# GCC we build with (12.2 here) builds the tree with it at -O2 without a report.
function(ulvo_set_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual
    -Wcast-align -Wimplicit-fallthrough -Wunused -Wdouble-promotion -Wformat=2 -Wconversion
    -Wold-style-cast)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE
      -Wmisleading-indentation -Wduplicated-cond -Wduplicated-branches -Wlogical-op
      -Wuseless-cast -Wsuggest-override)
    # GCC 12 reports false "maybe uninitialized" inside nlohmann's iterators at -O2. Remove once
    # the GCC we build with (12.2 here) builds the tree without it and reports nothing.
    target_compile_options(${target} PRIVATE -Wno-maybe-uninitialized)
  endif()
  if(ULVO_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
