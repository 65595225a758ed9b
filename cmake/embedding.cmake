# Files compiled into the executable: ulvo-embed writes them as a Brotli-compressed table, and
# the web interface is built (Vite) into the build tree first, so a fresh clone builds.

# ulvo_embed_files(OUTPUT SYMBOL [DIRS dir...] [FILES /key=file...] [DEPENDS file...])
function(ulvo_embed_files output symbol)
  cmake_parse_arguments(EMBED "" "" "DIRS;FILES;DEPENDS" ${ARGN})
  set(arguments)
  set(inputs)
  foreach(dir IN LISTS EMBED_DIRS)
    list(APPEND arguments --dir ${dir})
  endforeach()
  foreach(entry IN LISTS EMBED_FILES)
    list(APPEND arguments ${entry})
    string(REGEX REPLACE "^[^=]*=" "" file ${entry})
    list(APPEND inputs ${file})
  endforeach()
  add_custom_command(OUTPUT ${output}
    COMMAND ulvo-embed ${output} ${symbol} ${arguments}
    DEPENDS ulvo-embed ${inputs} ${EMBED_DEPENDS}
    COMMENT "Embedding ${symbol}"
    VERBATIM)
endfunction()

# ulvo_web_build(STAMP_VARIABLE OUTDIR): builds web/ into OUTDIR (its own copy, so a build of
# web/dist never races this one) whenever a web source or the project's version changes. The
# target web_dist builds it alone; the page tests use that same build (a CTest fixture).
function(ulvo_web_build stamp_variable outdir)
  find_program(NPM_EXECUTABLE npm REQUIRED)
  set(web ${PROJECT_SOURCE_DIR}/web)
  file(GLOB_RECURSE web_sources CONFIGURE_DEPENDS
    ${web}/src/* ${web}/public/*)
  list(FILTER web_sources EXCLUDE REGEX "\\.test\\.jsx?$")
  set(stamp ${outdir}.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -E env ULVO_VERSION=${PROJECT_VERSION}
            bash ${PROJECT_SOURCE_DIR}/cmake/build-web.sh ${outdir}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${web_sources} ${web}/index.html ${web}/vite.config.js ${web}/package.json
            ${web}/package-lock.json ${PROJECT_SOURCE_DIR}/cmake/build-web.sh
    WORKING_DIRECTORY ${web}
    COMMENT "Building the web interface"
    VERBATIM)
  add_custom_target(web_dist DEPENDS ${stamp})
  set(${stamp_variable} ${stamp} PARENT_SCOPE)
endfunction()
