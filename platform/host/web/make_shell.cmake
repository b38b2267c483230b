# shell.html with the page's style and script put in place of their markers.
# The script is the page's modules (MODULES: their names, comma-separated,
# in order; each SCRIPT_DIR/NAME.js) inside one function whose `khosop` is
# their namespace: one script in the page itself, as a page opened from
# file:// needs (it cannot load script files of its own).  Each module
# goes in without its whole-line comments and its indentation (and the build
# minifies the result: minify.js).  ICON: the
# program's icon (a PNG), put in as a data: URL, which a page alone carries.
file(READ ${IN} page)
file(READ ${STYLE} style)
# The style without its comments and the spaces CSS does not read (those
# that part a selector's parts stay).
string(REGEX REPLACE "/\\*[^*]*\\*+([^/*][^*]*\\*+)*/" "" style "${style}")
string(REGEX REPLACE "[ \t\r\n]+" " " style "${style}")
string(REGEX REPLACE " ?([{};,>]) ?" "\\1" style "${style}")
string(REGEX REPLACE ": " ":" style "${style}")
string(REPLACE ";}" "}" style "${style}")
string(STRIP "${style}" style)
string(REPLACE "," ";" modules "${MODULES}")
set(script "(function () {\n'use strict';\nconst khosop = {};\n")
foreach(module ${modules})
  file(READ ${SCRIPT_DIR}/${module}.js text)
  # Without its whole-line comments and indentation, which every learner
  # would download: the modules' own files are the ones to read.
  string(REGEX REPLACE "\n[ \t]*//[^\n]*" "" text "\n${text}")
  string(REGEX REPLACE "\n[ \t]+" "\n" text "${text}")
  string(APPEND script "\n// ---- ${module}.js\n${text}")
endforeach()
string(APPEND script "})();\n")
execute_process(COMMAND base64 -w0 ${ICON} OUTPUT_VARIABLE icon RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${ICON} cannot be read")
endif()
string(REPLACE "/*PAGE_ICON*/" "${icon}" page "${page}")
string(REPLACE "/*PAGE_STYLE*/" "${style}" page "${page}")
string(REPLACE "/*PAGE_SCRIPT*/" "${script}" page "${page}")
file(WRITE ${OUT} "${page}")
