/*
 * Renders the same rows of cell texts as tab-separated text, HTML and CSV. The HTML and CSV
 * writers ask numberIn about each cell and treat numbers apart from text, while the tab-separated
 * writer passes numbers through untouched. quoted serves both plain-text formats, but each has its
 * own test for when quotes are needed. Rows are written at their own length, with no padding of
 * short ones.
 */
#include "exchange/tableformats.h"

#include <QRegularExpression>

namespace exchange {

namespace {

bool needsTabQuotes(const QString &cell)
{
    // A quote further inside needs nothing: a"b goes out as it is, while "a becomes """a".
    return cell.contains(QLatin1Char('\t')) || cell.contains(QLatin1Char('\n'))
        || cell.contains(QLatin1Char('\r')) || cell.startsWith(QLatin1Char('"'));
}

QString quoted(QString cell)
{
    // Inner quotes are doubled before the outer pair is added, or the outer pair would be doubled
    // too.
    cell.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + cell + QLatin1Char('"');
}

} // namespace

QString toTabSeparated(const Rows &rows)
{
    QString text;
    for (const QStringList &row : rows) {
        for (qsizetype i = 0; i < row.size(); ++i) {
            if (i > 0)
                text += QLatin1Char('\t');
            text += needsTabQuotes(row[i]) ? quoted(row[i]) : row[i];
        }
        text += QLatin1Char('\n');
    }
    return text;
}

QString toHtmlTable(const Rows &rows)
{
    QString html = QStringLiteral("<html><head><meta http-equiv=\"content-type\" content=\"text/html; "
                                  "charset=utf-8\"></head><body><table>\n");
    for (const QStringList &row : rows) {
        html += QLatin1String("<tr>");
        for (const QString &cell : row) {
            QString escaped = cell.toHtmlEscaped();
            // Escaping has to come first, or these tags would be escaped themselves. CR LF goes
            // before the single characters so that it gives one break, not two.
            escaped.replace(QLatin1String("\r\n"), QLatin1String("<br>"));
            escaped.replace(QLatin1Char('\n'), QLatin1String("<br>"));
            escaped.replace(QLatin1Char('\r'), QLatin1String("<br>"));
            const QString number = numberIn(cell);
            if (number.isEmpty()) {
                html += QLatin1String("<td>") + escaped + QLatin1String("</td>");
                continue;
            }
            // A spreadsheet reads a cell's text in its own language: a
            // Spanish one takes "27.710" for 27710. The value and an English
            // number format with the cell's decimals travel with the text.
            const qsizetype point = number.indexOf(QLatin1Char('.'));
            QString format = QStringLiteral("0");
            // One zero per decimal shown: in "27.710" the point is at 2 of 6 characters, which
            // leaves three zeros and the format 0.000.
            if (point >= 0)
                format += QLatin1Char('.') + QString(number.size() - point - 1, QLatin1Char('0'));
            html += QStringLiteral("<td sdval=\"%1\" sdnum=\"1033;0;%2\">").arg(number, format) + escaped
                + QLatin1String("</td>");
        }
        html += QLatin1String("</tr>\n");
    }
    html += QLatin1String("</table></body></html>\n");
    return html;
}

QString numberIn(const QString &cell)
{
    // Digits are required on both sides of the mark, so ".5", "5." and "1.234,5" are text. A lone
    // mark is taken as decimal: "1.234" is just over one, not a thousand.
    static const QRegularExpression number(QStringLiteral("^ *([-+]?[0-9]+)(?:[.,]([0-9]+))? *$"));
    const QRegularExpressionMatch match = number.match(cell);
    if (!match.hasMatch())
        return QString();
    QString value = match.captured(1);
    if (match.hasCaptured(2))
        value += QLatin1Char('.') + match.captured(2);
    return value;
}

bool startsLikeAFormula(const QString &cell)
{
    if (cell.isEmpty())
        return false;
    const QChar first = cell.front();
    return first == QLatin1Char('=') || first == QLatin1Char('+') || first == QLatin1Char('-')
        || first == QLatin1Char('@') || first == QLatin1Char('\t') || first == QLatin1Char('\r');
}

QByteArray toCsv(const Rows &rows, CsvStyle style)
{
    const QChar separator = style == CsvStyle::SemicolonDecimalComma ? QLatin1Char(';') : QLatin1Char(',');
    const QChar decimal = style == CsvStyle::SemicolonDecimalComma ? QLatin1Char(',') : QLatin1Char('.');
    QString text;
    for (const QStringList &row : rows) {
        for (qsizetype i = 0; i < row.size(); ++i) {
            if (i > 0)
                text += separator;
            QString cell = row[i];
            const QString number = numberIn(cell);
            // Numbers are ruled out first, so "-0,5" keeps its plain form while "=1+1" gets an
            // apostrophe in front. The prefix is added before the quoting test, so it ends up
            // inside any quotes.
            if (number.isEmpty() && startsLikeAFormula(cell))
                cell.prepend(QLatin1Char('\''));
            if (!number.isEmpty()) {
                // numberIn has already turned the mark into a point, so "27,710" leaves as 27.710
                // in the comma style. The decimal mark thus never equals the separator, and
                // numbers need no quotes.
                text += QString(number).replace(QLatin1Char('.'), decimal);
            } else if (cell.contains(separator) || cell.contains(QLatin1Char('"'))
                       || cell.contains(QLatin1Char('\n')) || cell.contains(QLatin1Char('\r'))
                       || cell.startsWith(QLatin1Char(' ')) || cell.endsWith(QLatin1Char(' '))) {
                text += quoted(cell);
            } else {
                text += cell;
            }
        }
        text += QLatin1String("\r\n");
    }
    // The three leading bytes are the UTF-8 byte-order mark, by which spreadsheets such as Excel
    // recognise the encoding of accented letters.
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

} // namespace exchange
