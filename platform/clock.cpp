/*
 * Supplies the current time and turns moments into text or day limits. now() reads a replaceable
 * source shared by the whole process, which setNow() swaps. dateTimeText() passes the locale's
 * time format through longTimeFormat() before formatting, while isoInstant() ignores the locale so
 * that its output is the same everywhere.
 */
#include "platform/clock.h"

#include <cstdlib>
#include <utility>

namespace platform {

namespace {

// A static inside the function is built on first use, so setNow() works even during the start-up
// of other globals.
std::function<QDateTime()> &nowSource()
{
    static std::function<QDateTime()> source;
    return source;
}

} // namespace

QDateTime now()
{
    const auto &source = nowSource();
    return source ? source() : QDateTime::currentDateTime();
}

void setNow(std::function<QDateTime()> source)
{
    nowSource() = std::move(source);
}

// Copies the format piece by piece and drops each run of t. In "HH:mm:ss (t)" the result stands at
// "HH:mm:ss (" when t is met: the "(" is chopped, the ")" skipped and the trailing blank removed,
// leaving "HH:mm:ss".
QString longTimeFormat(const QLocale &locale)
{
    const QString format = locale.timeFormat(QLocale::LongFormat);
    QString result;
    result.reserve(format.size());
    const qsizetype size = format.size();
    qsizetype i = 0;
    while (i < size) {
        const QChar c = format.at(i);
        if (c == QLatin1Char('\'')) {
            // A quoted literal, where '' stands for one quote: copied whole,
            // so that a "t" inside it is kept.
            qsizetype end = i + 1;
            while (end < size) {
                if (format.at(end) == QLatin1Char('\'')) {
                    if (end + 1 < size && format.at(end + 1) == QLatin1Char('\'')) {
                        end += 2;
                        continue;
                    }
                    break;
                }
                ++end;
            }
            // Steps past the closing quote; a literal left open has already reached the end, and
            // qMin keeps the index within the format.
            end = qMin(end + 1, size);
            result += QStringView(format).mid(i, end - i);
            i = end;
            continue;
        }
        if (c != QLatin1Char('t')) {
            result += c;
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < size && format.at(end) == QLatin1Char('t'))
            ++end;
        // "(t)": the parentheses go with the zone.
        if (result.endsWith(QLatin1Char('(')) && end < size && format.at(end) == QLatin1Char(')')) {
            result.chop(1);
            ++end;
        }
        // The blank that separated the zone from the time goes too: the one
        // before it, or, for a zone at the front, the one after it.
        qsizetype blanks = 0;
        while (blanks < result.size() && result.at(result.size() - 1 - blanks).isSpace())
            ++blanks;
        // Blanks go from one side only, so that a zone in the middle still leaves a separator:
        // "H:mm t d" becomes "H:mm d".
        if (blanks > 0) {
            result.chop(blanks);
        } else {
            while (end < size && format.at(end).isSpace())
                ++end;
        }
        i = end;
    }
    return result;
}

QString dateTimeText(const QDateTime &moment, const QLocale &locale)
{
    const QString date = locale.toString(moment.date(), QLocale::ShortFormat);
    const QTime time = moment.time();
    if (time == QTime(0, 0))
        return date;
    return date + QLatin1Char(' ') + locale.toString(time, longTimeFormat(locale));
}

QString isoInstant(const QDateTime &instant)
{
    if (!instant.isValid())
        return {};
    const int offset = instant.offsetFromUtc();
    const QDateTime local = instant.toOffsetFromUtc(offset);
    // The sign is written separately, so the division works on the absolute value: -12600 seconds
    // gives 210 minutes, written "-03:30".
    const int minutes = std::abs(offset) / 60;
    return local.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"))
        + QStringLiteral("%1%2:%3")
              .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
              .arg(minutes / 60, 2, 10, QLatin1Char('0'))
              .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

QDateTime firstInstantOf(QDate day, const QTimeZone &zone)
{
    // Asks the zone for the day's first existing instant, since 00:00 may be skipped by a clock
    // change.
    return day.startOfDay(zone);
}

QDateTime lastInstantOf(QDate day, const QTimeZone &zone)
{
    return day.endOfDay(zone);
}

} // namespace platform
