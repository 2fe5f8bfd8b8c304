#pragma once
// The result file: the texts of columns 1 to 9 of the results table, rows 1
// to R, one cell a line, column by column (cell (c, r) on line (c - 1) * R + r),
// every line ended by CR LF, in Windows-1252 with no byte-order mark and
// nothing else: no header, no row count. A table whose FilaActual is R gives
// 9 * R lines, at most 450.
//
// Reading is forgiving in the ways old files need: a CR alone ends a line, an
// LF that follows a CR belongs to that line end, any other LF is text, a byte
// 0x1A ends the input, and a last line without CR LF still counts. With L
// lines read, R = (L + 1) div 9, so a file one line short still gives its
// rows (the last b* cell is empty) and up to 7 extra lines are ignored.
//
// The five bytes Windows-1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D)
// read as the control characters U+0081 ... U+009D and are written back as
// the same bytes, so no byte of a file is lost on a read and re-save.
//
// Every refusal raises platform::Error naming the file, and happens before
// anything is changed: writing builds all the bytes first and then replaces
// the old file in one step; reading checks the whole file before returning.

#include "colour/resultstable.h"
#include "platform/celltable.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <array>

namespace files {

inline constexpr int kDataColumns = 9; // columns 1 (label) to 9 (b*)
inline constexpr int kMaxRows = colour::kMaxSamples;
inline constexpr int kMaxLines = kDataColumns * kMaxRows;
// A table typed into the window always fits (an edit box takes at most 32767
// characters, so 450 cells come to under 15 MB); the limit keeps a wrong
// file, say a video renamed .vld, from being read whole into memory. Writing
// refuses the same size, so every file the program saves opens again.
inline constexpr qsizetype kMaxFileBytes = 16 * 1024 * 1024;

// What a read found: the line buffer (entries 1 to 450, empty past the last
// line read), the number of lines L and the rows R = (L + 1) div 9.
struct ResultFileContents
{
    int lines = 0;
    int rows = 0;
    std::array<QString, kMaxLines> buffer;

    // The line of cell (column 1..9, row 1..rows).
    const QString &cell(int column, int row) const
    {
        return buffer.at(static_cast<std::size_t>((column - 1) * rows + row - 1));
    }
};

// The bytes of the file for rows 1 to rows (1 to 50) of columns 1 to 9.
// Refuses a cell that the file cannot carry: a character Windows-1252 lacks
// (a Greek or Chinese letter, an emoji, a lone surrogate), or a CR or 0x1A,
// which would break the lines on reading; the error names the character, the
// row and the column. Refuses a table larger than kMaxFileBytes.
// fileName is used only in the error texts.
QByteArray encodeResultFile(const platform::CellTable &cells, int rows, const QString &fileName);

// Reads the lines of a file's bytes. Refuses more than 450 lines (a 451st
// line is there when any byte before the end or a 0x1A follows line 450) and
// fewer than 8 lines, which give no row at all (R = 0): such a file is not a
// result file, and the table always has at least one row.
ResultFileContents decodeResultFile(QByteArrayView bytes, const QString &fileName);

// Writes the table to path: the bytes are built first, then written to a new
// file beside path that replaces the old one only once it is complete (an
// existing file of that name is kept whole if anything fails). Refuses a
// folder, and any existing thing that is not a plain file (a device, a pipe),
// which must never be replaced.
void writeResultFile(const QString &path, const platform::CellTable &cells, int rows);

// Reads the whole file at path. Refuses a folder, a thing that is not a plain
// file, a file larger than kMaxFileBytes, and every refusal of
// decodeResultFile; the error gives the file's name and the system's reason.
ResultFileContents readResultFile(const QString &path);

} // namespace files
