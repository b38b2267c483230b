/*
 * Plays tunes written as strings of letter commands, one note at a time, and returns when the
 * string ends or a key is pressed. startPlayback must run first: it sets the defaults in
 * musicState and fills the table of frequencies. playMusicString then walks through a string with
 * a Cursor, changing musicState or sounding a note. That state lasts from one string to the next,
 * which is how a string holding just a tempo governs the phrases after it.
 */
#include "sound/music.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <iterator>

#include "dos.h"

// All zero until startPlayback; a tempo of 0 makes notes and rests return at once.
MusicState musicState{};
uint16_t noteFrequency[NoteCount + 1];

namespace {

constexpr const char* tempoString = "T180";
constexpr const char* phrase1 = "L4O3BO4EO3BG#L8EG#L4BL8BO4C#O3BP8";
constexpr const char* phrase2 = "L8BBO4L4EL8F#L4G#AL2G#L8F#P8";
constexpr const char* phrase3 = "L8O3BBO4L4G#L8EL4F#L8D#L2EP8";

constexpr int32_t MaxTimeBase = 32767;
// Natural notes fill 1 to 56, so the raised ones, from 61 on, do not meet them.
constexpr int RaisedOffset = 60;

void fillNoteFrequencies() {
    // Semitones above the row's A of A, B, C, D, E, F, G.
    constexpr int semitones[7] = {0, 2, 3, 5, 7, 8, 10};
    // Entries that the loops do not reach, such as 0 and 57 to 60, stay 0, which playNote takes as
    // silence.
    std::fill(std::begin(noteFrequency), std::end(noteFrequency), uint16_t{0});
    for (int row = 0; row <= 7; ++row) {
        for (int letter = 1; letter <= 7; ++letter) {
            // Semitones above the lowest A, 27.5 Hz. Row 4, letter 1 gives 48 steps, four octaves
            // up: 440 Hz at index 29.
            int steps = 12 * row + semitones[letter - 1];
            auto hz = [](int s) { return static_cast<uint16_t>(std::lround(27.5 * std::pow(2.0, s / 12.0))); };
            noteFrequency[7 * row + letter] = hz(steps);
            noteFrequency[7 * row + letter + RaisedOffset] = hz(steps + 1);
        }
    }
}

// dos::delay takes 16 bits; slow tempos and long notes need more.
void waitMs(long ms) {
    // A wait of 100000 ms becomes 65535 and 34465; zero or less does not wait.
    while (ms > 0) {
        auto part = static_cast<uint16_t>(std::min<long>(ms, 65535));
        dos::delay(part);
        ms -= part;
    }
}

void playNote(int index, uint8_t length, int32_t timeBase) {
    const MusicState& m = musicState;
    if (length == 0 || m.tempo == 0) return;
    // With base 1000, tempo 120 and length 4 this is 500 ms. At articulation 7 the tone lasts 438
    // ms and the remaining 62 are silent, which sets the notes apart.
    long noteMs = std::lround(240.0 * timeBase / m.tempo / length);
    long soundMs = std::lround(m.articulation * static_cast<double>(noteMs) / 8.0);
    // An index outside the table gives a silent note that still takes its full time, so the rhythm
    // holds.
    uint16_t hz = (index >= 1 && index <= NoteCount) ? noteFrequency[index] : uint16_t{0};
    if (hz != 0) dos::sound(hz);
    waitMs(soundMs);
    dos::noSound();
    waitMs(noteMs - soundMs);
}

void rest(uint8_t length, int32_t timeBase) {
    const MusicState& m = musicState;
    if (length == 0 || m.tempo == 0) return;
    // Both quotients drop their remainders: length 8 at tempo 180 and base 1000 waits 30 * 5 = 150
    // ms, where a note of that length takes 167.
    waitMs(static_cast<long>(240 / length) * (timeBase / m.tempo));
}

bool isDigit(uint8_t c) { return c >= '0' && c <= '9'; }

uint8_t toUpper(uint8_t c) { return (c >= 'a' && c <= 'z') ? static_cast<uint8_t>(c - 'a' + 'A') : c; }

// The string with its end marks: past the text there is only "$".
struct Cursor {
    TextView text;
    std::size_t pos = 0;

    // Reading past the end keeps giving "$", so no command can run out of the text, even one cut
    // off before its number.
    uint8_t peek() const { return pos < text.length ? text[pos] : uint8_t{'$'}; }
    uint8_t take() {
        uint8_t c = peek();
        ++pos;
        return c;
    }
    // The digits at the cursor as an 8-bit number; 0 when there are none.
    uint8_t number() {
        uint8_t value = 0;
        while (isDigit(peek())) value = static_cast<uint8_t>(value * 10 + (take() - '0'));
        return value;
    }
    // Each dot: 3/2 of the time base, the remainder dropped.
    void dots(int32_t& timeBase) {
        while (peek() == '.') {
            ++pos;
            // Two dots turn 1000 into 1500 and then 2250. A dot that would pass MaxTimeBase is
            // read but changes nothing.
            int32_t longer = timeBase * 3 / 2;
            if (longer <= MaxTimeBase) timeBase = longer;
        }
    }
};

void dropKey() {
    if (dos::readKey() == 0) dos::readKey();  // an extended key: its scan code too
}

}  // namespace

void startPlayback(int16_t tuneFactor) {
    // The factor stretches all times, so 7 is the slowest; the clamp also keeps 1000 * factor
    // within 16 bits.
    auto factor = std::clamp<int16_t>(tuneFactor, 1, 7);
    musicState.timeBase = static_cast<int16_t>(1000 * factor);
    musicState.octaveShift = 0;
    musicState.octave = 3;
    musicState.defaultLength = 4;
    musicState.tempo = 120;
    musicState.articulation = 7;
    fillNoteFrequencies();
}

void playMusicString(TextView text) {
    MusicState& m = musicState;
    if (text.length > MaxMusicString) text.length = static_cast<uint16_t>(MaxMusicString);
    Cursor cur{text};
    for (;;) {
        // Taken afresh for each command, so a note's own length and dots end with that note.
        uint8_t length = m.defaultLength;
        int32_t timeBase = m.timeBase;
        uint8_t command = toUpper(cur.take());
        switch (command) {
            case 'A':
            case 'B':
            case 'C':
            case 'D':
            case 'E':
            case 'F':
            case 'G': {
                // An octave of the language runs from C to B, a row of the table from A to G.
                int letter = command - 'A' + 1;
                // A and B close an octave that began at C, so they lie in the next row. In octave
                // 3, C is 21 + 3 = 24 (262 Hz) and A is 21 + 1 + 7 = 29 (440 Hz).
                int index = 7 * m.octave + letter + (letter <= 2 ? 7 : 0);
                uint8_t suffix = cur.peek();
                if (suffix == '#' || suffix == '+' || suffix == '-') {
                    ++cur.pos;
                    // A flat uses the raised entry of the letter before it: B- in octave 3 is 30 +
                    // 59 = 89, the raised A.
                    index += suffix == '-' ? RaisedOffset - 1 : RaisedOffset;
                    if (isDigit(cur.peek())) length = cur.number();
                } else if (isDigit(suffix)) {
                    length = cur.number();
                }
                cur.dots(timeBase);
                playNote(index, length, timeBase);
                // The key stays unread, so the caller can tell that the tune was stopped and
                // decide what becomes of the key.
                if (dos::keyPressed()) return;
                break;
            }
            case 'L': {
                uint8_t value = cur.number();
                // L without a number, or with 0, keeps the old length.
                if (value != 0) m.defaultLength = value;
                break;
            }
            case 'M': {
                uint8_t style = cur.take();  // taken exactly: lower case does not count
                if (style == 'S') m.articulation = 6;
                if (style == 'N') m.articulation = 7;
                if (style == 'L') m.articulation = 8;
                break;
            }
            // The shift set by S counts from the next O on, not for the octave already in use.
            case 'O': m.octave = static_cast<uint8_t>(cur.number() + m.octaveShift); break;
            case 'P': {
                uint8_t restLength = cur.number();
                cur.dots(timeBase);
                rest(restLength, timeBase);
                break;
            }
            case 'S': m.octaveShift = cur.number(); break;
            case 'T': {
                uint8_t value = cur.number();
                // Never stores 0, by which the note times would be divided.
                if (value != 0) m.tempo = value;
                break;
            }
            case '$': dos::noSound(); return;
            default: break;
        }
    }
}

void playOpeningTune(int16_t tuneFactor) {
    startPlayback(tuneFactor);
    // Must follow startPlayback, which sets the tempo back to 120.
    playMusicString(tempoString);
    for (const char* phrase : {phrase1, phrase2, phrase1}) {
        playMusicString(phrase);
        // playMusicString returns alike for a finished phrase and a stopped one, so the keyboard
        // is asked again. The key is dropped here, or the menu would act on it.
        if (dos::keyPressed()) {
            dropKey();
            return;
        }
    }
    // A key that stops the last phrase is the menu's.
    playMusicString(phrase3);
}
