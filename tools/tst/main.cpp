// khosop-tst: tools for authors of test files and the help text.
#include <iostream>

#include "authoring.h"

int main(int argc, char** argv) {
    return tst::runTool(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
