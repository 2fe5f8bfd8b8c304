// Any bytes given to the result-file reader: it either refuses them with a
// platform::Error or returns 1 to 50 rows, and what it returns is saved and
// read back unchanged.

#include "files/resultfile.h"
#include "platform/error.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString name = QStringLiteral("fuzz.vld");
    files::ResultFileContents contents;
    try {
        contents = files::decodeResultFile(QByteArrayView(data, static_cast<qsizetype>(size)), name);
    } catch (const platform::Error &) {
        return 0;
    }
    if (contents.rows < 1 || contents.rows > files::kMaxRows || contents.lines > files::kMaxLines
        || contents.rows != (contents.lines + 1) / files::kDataColumns)
        std::abort();

    // Whatever was read can be written, and reads back as the same table.
    platform::CellTable table;
    for (int column = 1; column <= files::kDataColumns; ++column)
        for (int row = 1; row <= contents.rows; ++row)
            table.setCell(column, row, contents.cell(column, row));
    const QByteArray saved = files::encodeResultFile(table, contents.rows, name);
    const files::ResultFileContents again = files::decodeResultFile(saved, name);
    if (again.rows != contents.rows || again.lines != files::kDataColumns * contents.rows)
        std::abort();
    for (int column = 1; column <= files::kDataColumns; ++column)
        for (int row = 1; row <= contents.rows; ++row)
            if (again.cell(column, row) != contents.cell(column, row))
                std::abort();
    return 0;
}
