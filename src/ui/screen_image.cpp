#include "ui/screen_image.h"

#include <cstddef>
#include <cstring>
#include <vector>

#include "dos.h"
#include "graph.h"
#include "ui/display.h"

namespace {

constexpr char signature[] = "ZEK_*.FIG  save screen for  ZEK ";
static_assert(sizeof signature - 1 == 32);

// A row record must hold its own header and all the pixel data it describes.
bool rowRecordFits(const uint8_t* record, uint16_t size) {
    if (size < 4 || size > MaxRowRecord) return false;
    // Width and height are stored less one. A record for 256 pixels by 1 row in four planes needs
    // 4 + 1 * 4 * 32 = 132 bytes. The largest product, 65536 * 4 * 8192, still fits 32 bits.
    uint32_t width = static_cast<uint32_t>(record[0] | (record[1] << 8)) + 1;
    uint32_t height = static_cast<uint32_t>(record[2] | (record[3] << 8)) + 1;
    uint32_t planes = monochrome ? 1 : 4;
    uint32_t needed = 4 + height * planes * ((width + 7) / 8);
    return needed <= size;
}

}  // namespace

void showPicture(int16_t x, int16_t y, const char* fileName) {
    dos::File file;
    dos::assign(file, fileName);
    dos::openRead(file, dos::Check::Caught);
    if (dos::ioResult() != 0) {
        graph::CloseGraph();
        dos::writeText("\nfile ");
        dos::writeText(fileName);
        dos::writeText(" not found\n\n");
        dos::halt(0);
    }
    uint8_t header[42];
    dos::readBlock(file, header, 33);
    if (header[0] != 32 || std::memcmp(header + 1, signature, 32) != 0) {
        dos::close(file);
        return;
    }
    dos::readBlock(file, header + 33, 9);
    auto recordSize = static_cast<uint16_t>(header[38] | (header[39] << 8));
    auto lastRow = static_cast<int16_t>(header[40] | (header[41] << 8));
    if (static_cast<int16_t>(y + lastRow) < y) {
        dos::close(file);
        return;
    }
    // A record that cannot be put safely rejects the whole picture, so look
    // at every record before the first is drawn.  The rows drawn are the very
    // bytes looked at: the file is read once, whatever takes its place
    // meanwhile.
    if (recordSize < 4 || recordSize > MaxRowRecord) {
        dos::close(file);
        return;
    }
    std::vector<uint8_t> rows;  // grows as rows come, whatever L claims
    int complete = 0;
    int readFailure = 0;  // the failed read's own code, reported once the good rows are drawn
    for (int i = 0; i <= lastRow; ++i) {
        rows.resize(rows.size() + recordSize);
        uint8_t* row = rows.data() + static_cast<std::size_t>(i) * recordSize;
        dos::readBlock(file, row, recordSize, dos::Check::Caught);
        readFailure = dos::ioResult();
        if (readFailure != 0) break;
        if (!rowRecordFits(row, recordSize)) {
            dos::close(file);
            return;
        }
        ++complete;
    }
    dos::close(file);
    for (int i = 0; i < complete; ++i)
        graph::PutImage(x, static_cast<int16_t>(y + i), rows.data() + static_cast<std::size_t>(i) * recordSize,
                        graph::CopyPut);
    if (readFailure != 0) dos::runError(readFailure, "read", fileName);
}

void showTitlePicture() { showPicture(198, 120, "TITLE2.FIG"); }

int16_t checkTitlePicture() {
    dos::File file;
    dos::assign(file, "TITLE2.FIG");
    dos::openRead(file, dos::Check::Report);
    int32_t size = dos::fileSize(file);
    dos::close(file);
    return size == TitlePictureSize ? 0 : 9;
}
