/*
 * Empty bodies for the two functions whose call stops compile-time encoding.
 */
#include "ui/charset.h"

namespace charset {
void characterWithoutCode() {}
void textLongerThanItsPlace() {}
}  // namespace charset
