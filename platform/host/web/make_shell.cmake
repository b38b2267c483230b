# shell.html with the page's style and script put in place of their markers.
# The script is the page's modules (MODULES: their names, comma-separated,
# in order; each SCRIPT_DIR/NAME.js) inside one function whose `khosop` is
# their namespace: one script in the page itself, as a page opened from
# file:// needs (it cannot load script files of its own).
file(READ ${IN} page)
file(READ ${STYLE} style)
string(REPLACE "," ";" modules "${MODULES}")
set(script "(function () {\n'use strict';\nconst khosop = {};\n")
foreach(module ${modules})
  file(READ ${SCRIPT_DIR}/${module}.js text)
  string(APPEND script "\n// ---- ${module}.js\n${text}")
endforeach()
string(APPEND script "})();\n")
string(REPLACE "/*PAGE_STYLE*/" "${style}" page "${page}")
string(REPLACE "/*PAGE_SCRIPT*/" "${script}" page "${page}")
file(WRITE ${OUT} "${page}")
