# The teacher's tool as a library, khosop_tst: everything of tools/tst but the
# command line's main and the Thai word breaker, which each build adds for
# itself (libthai's natively, the browser's in the web build).  The command
# line, its tests, its fuzz target and the page's teacher files link it.
# xlsx, Moodle XML and QTI need libxml2 and libzip: Debian's natively; the web
# build makes its own (platform/host/web/xml_libraries.cmake, the target
# khosop_web_xml).  Without them those readers and the QTI package are left
# out (the xlsx reader only says so).
file(GLOB KHOSOP_TST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
list(FILTER KHOSOP_TST_SOURCES EXCLUDE REGEX ".*/tools/tst/(main|word_breaks_libthai)\\.cpp$")
set(KHOSOP_TST_XML OFF)
if(NOT EMSCRIPTEN)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(KHOSOP_LIBXML2 REQUIRED IMPORTED_TARGET libxml-2.0)
  pkg_check_modules(KHOSOP_LIBZIP REQUIRED IMPORTED_TARGET libzip)
  set(KHOSOP_TST_XML ON)
  set(KHOSOP_TST_XML_LIBRARIES PkgConfig::KHOSOP_LIBXML2 PkgConfig::KHOSOP_LIBZIP)
elseif(TARGET khosop_web_xml)
  set(KHOSOP_TST_XML ON)
  set(KHOSOP_TST_XML_LIBRARIES khosop_web_xml)
endif()
if(NOT KHOSOP_TST_XML)
  list(FILTER KHOSOP_TST_SOURCES EXCLUDE REGEX ".*/tools/tst/(moodle_xml|qti|xml_read)\\.cpp$")
endif()
add_library(khosop_tst STATIC ${KHOSOP_TST_SOURCES})
target_include_directories(khosop_tst PUBLIC ${CMAKE_CURRENT_LIST_DIR} PRIVATE ${CMAKE_SOURCE_DIR}/platform/host)
target_link_libraries(khosop_tst PUBLIC khosop_core)
if(KHOSOP_TST_XML)
  target_compile_definitions(khosop_tst PUBLIC KHOSOP_TST_XML=1)
  target_link_libraries(khosop_tst PRIVATE ${KHOSOP_TST_XML_LIBRARIES})
endif()
