# The teacher's tool as a library, khosop_tst: everything of tools/tst but the
# command line's main and the Thai word breaker, which each build adds for
# itself (libthai's natively, the browser's in the web build).  The command
# line, its tests, its fuzz target and the page's teacher files link it.
file(GLOB KHOSOP_TST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
list(FILTER KHOSOP_TST_SOURCES EXCLUDE REGEX ".*/tools/tst/(main|word_breaks_libthai)\\.cpp$")
add_library(khosop_tst STATIC ${KHOSOP_TST_SOURCES})
target_include_directories(khosop_tst PUBLIC ${CMAKE_CURRENT_LIST_DIR} PRIVATE ${CMAKE_SOURCE_DIR}/platform/host)
target_link_libraries(khosop_tst PUBLIC khosop_core)
# The xlsx reader wants libzip and libxml2; the page's build has neither and
# builds the reader as one that says xlsx is not read there.
if(NOT EMSCRIPTEN)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(KHOSOP_XLSX REQUIRED IMPORTED_TARGET libzip libxml-2.0)
  target_link_libraries(khosop_tst PRIVATE PkgConfig::KHOSOP_XLSX)
  target_compile_definitions(khosop_tst PRIVATE KHOSOP_XLSX)
endif()
