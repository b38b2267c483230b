/*
 * Reads whole keys, so waiting for one character skips extended keys.
 */
#include "dos/console.h"

#include "dos.h"

uint8_t readWholeKey() {
    uint8_t c = dos::readKey();
    if (c == 0) dos::readKey();
    return c;
}

void waitForCharacter(uint8_t wanted) {
    while (readWholeKey() != wanted) {
    }
}
