# The program for the browser: WebAssembly from Debian's emscripten, with
# the browser host (khosop_host_web) in place of the window host.  Builds build-web/site/:
# index.html with index.js, index.wasm and index.data, and khosop.html,
# the same in one file that runs from file://; beside both, khosop-teacher.js
# (the teacher's part, which they load when a teacher adds a file) and the
# program's icon as favicon.ico and favicon.png.
#
# KHOSOP_WEB_FILES: a directory holding the program's files as the native
# build makes them (build/demo: HELP.TXT, TITLE2.FIG and the sample tests).
set(KHOSOP_WEB_FILES "" CACHE PATH "the program's files, encoded (the native build's demo directory)")
if(NOT IS_DIRECTORY "${KHOSOP_WEB_FILES}")
  message(FATAL_ERROR "KHOSOP_WEB_FILES must name the native build's demo directory, not \"${KHOSOP_WEB_FILES}\"")
endif()

# A throw must unwind (the program ends by one); Asyncify and
# -fwasm-exceptions do not go together in this binaryen.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
# Every learner downloads the program's WebAssembly: built for size, with
# link-time optimisation (measured: 14 % smaller gzipped than -O3).
add_compile_options(-Oz -flto)
add_link_options(-Oz -flto)
# The small allocator (the program's allocations are few and small; with
# Asyncify the default one costs 7 % more of the gzipped WebAssembly),
# and the browser's own UTF-8 decoder, which every browser that runs
# WebAssembly has.
add_link_options(-sMALLOC=emmalloc -sTEXTDECODER=2)

set(WEB_DIR ${CMAKE_SOURCE_DIR}/platform/host/web)

file(GLOB GRAPH_SOURCES CONFIGURE_DEPENDS platform/graph/*.cpp)
add_library(khosop_graph STATIC ${GRAPH_SOURCES})
target_include_directories(khosop_graph PUBLIC platform/graph)

# What every host shares, with the screenshot writer that needs no libpng.
add_library(khosop_host STATIC platform/host/host.cpp platform/host/bios_key_table.cpp platform/host/start_time.cpp platform/host/png_stored.cpp
            ${WEB_DIR}/png_writer_stored.cpp)
target_include_directories(khosop_host PUBLIC platform/host)
target_link_libraries(khosop_host PUBLIC khosop_graph)

file(GLOB DOS_SOURCES CONFIGURE_DEPENDS platform/dos/*.cpp)
add_library(khosop_dos STATIC ${DOS_SOURCES})
target_include_directories(khosop_dos PUBLIC platform/dos PRIVATE platform)
target_link_libraries(khosop_dos PUBLIC khosop_graph PRIVATE khosop_host)

add_library(khosop_host_headless STATIC platform/host/headless/headless_host.cpp)
target_link_libraries(khosop_host_headless PUBLIC khosop_host PRIVATE khosop_dos)

# The browser's screen: the window host's picture code, drawn into the page's canvas.
add_library(khosop_host_web STATIC ${WEB_DIR}/web_host.cpp platform/host/window/picture.cpp)
target_link_libraries(khosop_host_web PUBLIC khosop_host PRIVATE khosop_dos)

add_library(khosop_host_choice STATIC platform/host/chosen_host.cpp)
target_include_directories(khosop_host_choice PRIVATE platform)
target_link_libraries(khosop_host_choice PUBLIC khosop_host khosop_host_headless PRIVATE khosop_dos)

file(GLOB_RECURSE CORE_SOURCES CONFIGURE_DEPENDS src/*.cpp)
add_library(khosop_core STATIC ${CORE_SOURCES})
target_include_directories(khosop_core PUBLIC src)
target_compile_options(khosop_core PRIVATE ${KHOSOP_PROGRAM_RULES})
target_link_libraries(khosop_core PUBLIC khosop_dos khosop_graph)

# The teacher's tool, without its command line's main: the page checks and
# encodes dropped files with it.  Thai words: the browser's word breaker in
# place of libthai's; libxml2 and libzip built for this module alone.
include(${WEB_DIR}/xml_libraries.cmake)
include(tools/tst/library.cmake)
target_sources(khosop_tst PRIVATE ${WEB_DIR}/word_breaks_web.cpp)

# The program's directory: the files the native build makes, by the same names.
file(GLOB DATA_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/source/*.txt)
file(GLOB DATA_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/*.FIG ${CMAKE_SOURCE_DIR}/data/*.TST ${CMAKE_SOURCE_DIR}/data/*.TXT)
set(WEB_FILES)
foreach(f ${DATA_SOURCES} ${DATA_FILES})
  get_filename_component(n ${f} NAME)
  if(f MATCHES "\\.txt$")
    get_filename_component(n ${f} NAME_WLE)
  endif()
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/files/${n}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/files
    COMMAND ${CMAKE_COMMAND} -E copy ${KHOSOP_WEB_FILES}/${n} ${CMAKE_BINARY_DIR}/files/${n}
    DEPENDS ${KHOSOP_WEB_FILES}/${n})
  list(APPEND WEB_FILES ${CMAKE_BINARY_DIR}/files/${n})
endforeach()
add_custom_target(web_files DEPENDS ${WEB_FILES})

set(SITE ${CMAKE_BINARY_DIR}/site)

# The program's icon beside the pages, as browsers ask for it (/favicon.ico)
# and as the pages name it: the native build's icons (khosop-icon).
set(KHOSOP_WEB_ICONS "" CACHE PATH "the native build's icons (build/dist/icons); empty: beside KHOSOP_WEB_FILES")
set(icons "${KHOSOP_WEB_ICONS}")
if(icons STREQUAL "")
  get_filename_component(icons "${KHOSOP_WEB_FILES}/../dist/icons" ABSOLUTE)
endif()
add_custom_command(OUTPUT ${SITE}/favicon.ico ${SITE}/favicon.png
  COMMAND ${CMAKE_COMMAND} -E make_directory ${SITE}
  COMMAND ${CMAKE_COMMAND} -E copy ${icons}/khosop.ico ${SITE}/favicon.ico
  COMMAND ${CMAKE_COMMAND} -E copy ${icons}/khosop-32.png ${SITE}/favicon.png
  DEPENDS ${icons}/khosop.ico ${icons}/khosop-32.png)
add_custom_target(web_icons DEPENDS ${SITE}/favicon.ico ${SITE}/favicon.png)

# The page: shell.html with page.css and the page's script put inside it.
# The script is its modules joined in this order (page.js says what each is).
set(PAGE_MODULES page rules storage screen speaker keys host tool files records teacher panels)
list(TRANSFORM PAGE_MODULES PREPEND ${WEB_DIR}/page/ OUTPUT_VARIABLE PAGE_SCRIPTS)
list(TRANSFORM PAGE_SCRIPTS APPEND .js)
list(JOIN PAGE_MODULES "," PAGE_MODULE_LIST)
# The page's script and emscripten's are minified (minify.js, with Debian's
# terser) as each is made: every learner downloads them.
find_program(KHOSOP_NODE node REQUIRED NO_CMAKE_FIND_ROOT_PATH)
find_path(KHOSOP_NODE_MODULES terser/package.json PATHS /usr/share/nodejs /usr/lib/nodejs NO_CMAKE_FIND_ROOT_PATH
          DOC "the folder that holds Debian's terser (node-terser) and what it needs")
if(NOT KHOSOP_NODE_MODULES)
  message(FATAL_ERROR "the web build minifies its scripts with terser: install Debian's node-terser")
endif()
set(MINIFY ${CMAKE_COMMAND} -E env NODE_PATH=${KHOSOP_NODE_MODULES} ${KHOSOP_NODE} ${WEB_DIR}/minify.js)
set(SHELL ${CMAKE_BINARY_DIR}/shell.html)
add_custom_command(OUTPUT ${SHELL}
  COMMAND ${CMAKE_COMMAND} -DIN=${WEB_DIR}/page/shell.html -DSTYLE=${WEB_DIR}/page/page.css
          -DSCRIPT_DIR=${WEB_DIR}/page -DMODULES=${PAGE_MODULE_LIST} -DICON=${SITE}/favicon.png
          -DOUT=${SHELL} -P ${WEB_DIR}/make_shell.cmake
  COMMAND ${MINIFY} ${SHELL}
  DEPENDS ${WEB_DIR}/page/shell.html ${WEB_DIR}/page/page.css ${PAGE_SCRIPTS} ${WEB_DIR}/make_shell.cmake
          ${WEB_DIR}/minify.js ${SITE}/favicon.png)
add_custom_target(web_shell DEPENDS ${SHELL})

set(WEB_LINK_OPTIONS
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536
  -sMODULARIZE=1 -sEXPORT_NAME=createKhosop -sENVIRONMENT=web
  -sALLOW_MEMORY_GROWTH=1 -lidbfs.js -sMINIFY_HTML=0
  # What the page gives the program's module (host.js, panels.js), and no
  # more: the script then reads nothing else of it.
  "-sINCOMING_MODULE_JS_API=['arguments','print','printErr','preRun','onRuntimeInitialized','onAbort','noInitialRun']"
  "-sEXPORTED_RUNTIME_METHODS=['FS','ENV','ccall']"
  "-sEXPORTED_FUNCTIONS=['_main','_khosop_key','_khosop_test_name_fits','_khosop_start_time_fits','_khosop_fit_picture']"
  --shell-file ${SHELL})

# index and khosop are published; check (check/check.html, beside the site,
# never published) is khosop.html with the headless host as well, for the
# test that compares the browser's build of the program with the native one.
foreach(page index khosop check)
  add_executable(web_${page} ${WEB_DIR}/web_main.cpp)
  # The program's rules the page applies itself.
  target_sources(web_${page} PRIVATE ${WEB_DIR}/page_rules.cpp)
  target_include_directories(web_${page} PRIVATE platform/host platform)
  target_link_libraries(web_${page} PRIVATE khosop_core khosop_host_web)
  add_dependencies(web_${page} web_files web_shell web_teacher web_icons)
  set(dir ${SITE})
  if(page STREQUAL "check")
    set(dir ${CMAKE_BINARY_DIR}/check)
    target_compile_definitions(web_${page} PRIVATE KHOSOP_WEB_CHECK)
    target_link_libraries(web_${page} PRIVATE khosop_host_choice)
  endif()
  set_target_properties(web_${page} PROPERTIES OUTPUT_NAME ${page} SUFFIX ".html"
    RUNTIME_OUTPUT_DIRECTORY ${dir} LINK_DEPENDS "${SHELL};${WEB_FILES}")
  target_link_options(web_${page} PRIVATE ${WEB_LINK_OPTIONS})
endforeach()
# emscripten's script, minified where it ends: index.js, inside khosop.html
# and khosop-teacher.js.  index.wasm once more through binaryen's -Oz: emcc
# instruments the program for Asyncify after its own -Oz, and what that
# adds shrinks again (measured: 1.2 % smaller gzipped).  khosop.html holds
# its WebAssembly inside its script, as emcc made it.
find_program(KHOSOP_WASM_OPT wasm-opt REQUIRED NO_CMAKE_FIND_ROOT_PATH)
add_custom_command(TARGET web_index POST_BUILD COMMAND ${MINIFY} ${SITE}/index.js
  COMMAND ${KHOSOP_WASM_OPT} -Oz --enable-mutable-globals --enable-sign-ext ${SITE}/index.wasm -o ${SITE}/index.wasm
  VERBATIM)
add_custom_command(TARGET web_khosop POST_BUILD COMMAND ${MINIFY} ${SITE}/khosop.html VERBATIM)
# index.html fetches its files; khosop.html carries them inside.
target_link_options(web_index PRIVATE --preload-file ${CMAKE_BINARY_DIR}/files@/khosop)
target_link_options(web_khosop PRIVATE -sSINGLE_FILE=1 --embed-file ${CMAKE_BINARY_DIR}/files@/khosop)
target_link_options(web_check PRIVATE -sSINGLE_FILE=1 --embed-file ${CMAKE_BINARY_DIR}/files@/khosop)

# The teacher's part: the tool's checks, encoders and report, a module of
# its own that the page loads only when a teacher first adds a file or asks
# for the report, so that a learner's page loads the program alone.  One
# script with its WebAssembly inside, next to both pages: a page opened from
# file:// can load a script beside it, though it can fetch nothing.
add_executable(web_teacher ${WEB_DIR}/teacher_files.cpp)
target_include_directories(web_teacher PRIVATE platform/host)
# libxml2 too: the teacher's part gives it the Windows-874 code page.
target_link_libraries(web_teacher PRIVATE khosop_tst khosop_web_xml)
set_target_properties(web_teacher PROPERTIES OUTPUT_NAME khosop-teacher SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${SITE}
  LINK_DEPENDS ${WEB_DIR}/minify.js)
target_link_options(web_teacher PRIVATE
  -sMODULARIZE=1 -sEXPORT_NAME=createKhosopTeacher -sENVIRONMENT=web -sALLOW_MEMORY_GROWTH=1
  -sSINGLE_FILE=1 --no-entry -sFORCE_FILESYSTEM=1
  "-sEXPORTED_RUNTIME_METHODS=['FS','ccall','UTF8ToString']"
  "-sEXPORTED_FUNCTIONS=['_khosop_import','_khosop_import_report','_khosop_results_page','_malloc','_free']")
add_custom_command(TARGET web_teacher POST_BUILD COMMAND ${MINIFY} ${SITE}/khosop-teacher.js VERBATIM)

