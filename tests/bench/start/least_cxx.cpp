// The least a C++ program linked as khosop is linked (the C++ library, libm,
// libgcc) does from exec to exit: the floor under the headless run's figure.
#include <cmath>
#include <string>

int main(int argc, char** argv) {
    const std::string name = argc > 0 ? argv[0] : "";
    return name.size() > 4096 || std::isnan(std::sqrt(static_cast<double>(argc))) ? 1 : 0;
}
