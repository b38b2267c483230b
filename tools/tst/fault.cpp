/*
 * Builds the printed prefix of a fault, where a line number wins over a named place.
 */
#include "fault.h"

namespace tst {

std::string Fault::placeIn(const std::string& input) const {
    std::string s = input + ':';
    if (line > 0) {
        s += std::to_string(line) + ':';
        if (column > 0) s += std::to_string(column) + ':';
    } else if (!where.empty()) {
        s += where + ':';
    }
    return s;
}

}  // namespace tst
