# shell.html with the page's style and script put in place of their markers.
file(READ ${IN} page)
file(READ ${STYLE} style)
file(READ ${SCRIPT} script)
string(REPLACE "/*PAGE_STYLE*/" "${style}" page "${page}")
string(REPLACE "/*PAGE_SCRIPT*/" "${script}" page "${page}")
file(WRITE ${OUT} "${page}")
