#include "history/filterdates.h"

#include "platform/error.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace history {

// Named, not anonymous: the library is built as one unity source.
namespace filterdates {

// The first local instant at or after a local date and time: itself, or,
// when the clock jumped over it, the instant the jump ended.
QDateTime firstLocalInstant(const QDate &date, const QTime &time)
{
    const QDateTime local(date, time);
    if (local.isValid())
        return local;
    const QTimeZone zone = QTimeZone::systemTimeZone();
    // A jump lasts hours at most: the transition after a day before is it.
    const QTimeZone::OffsetData jump = zone.nextTransition(QDateTime(date.addDays(-1), time));
    return jump.atUtc.toLocalTime();
}

} // namespace filterdates

QDateTime filterInstant(const QString &text, Bound bound, const QString &option)
{
    const auto refuse = [&](const QString &why) -> QDateTime {
        throw platform::Error(QStringLiteral("«%1» espera una fecha AAAA-MM-DD, no «%2»%3")
                                  .arg(option, text, why)
                                  .toStdString());
    };
    static const QRegularExpression iso(QStringLiteral(
        R"(^(\d{4})-(\d{2})-(\d{2})(?:[T ](\d{2}):(\d{2})(?::(\d{2})(?:[.,](\d{1,9}))?)?(Z|[+-]\d{2}(?::?\d{2})?)?)?$)"));
    const QRegularExpressionMatch match = iso.match(text);
    if (!match.hasMatch())
        return refuse(QString());
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    if (!date.isValid())
        return refuse(QString());
    if (match.captured(4).isEmpty()) {
        // A whole day, in local time.
        return bound == Bound::From
            ? filterdates::firstLocalInstant(date, QTime(0, 0))
            : filterdates::firstLocalInstant(date.addDays(1), QTime(0, 0)).addMSecs(-1);
    }
    const QString fraction = (match.captured(7) + QStringLiteral("00")).left(3);
    const QTime time(match.captured(4).toInt(), match.captured(5).toInt(), match.captured(6).toInt(),
                     fraction.toInt());
    if (!time.isValid())
        return refuse(QStringLiteral(": la hora no existe"));
    const QString offset = match.captured(8);
    if (offset.isEmpty())
        return filterdates::firstLocalInstant(date, time);
    int offsetSeconds = 0;
    if (offset != QLatin1String("Z")) {
        const QString digits = offset.mid(1).remove(QLatin1Char(':'));
        const int hours = digits.left(2).toInt();
        const int minutes = digits.size() > 2 ? digits.mid(2).toInt() : 0;
        const bool east = offset.startsWith(QLatin1Char('+'));
        if (minutes >= 60 || (east ? hours * 60 + minutes > 14 * 60 : hours * 60 + minutes > 12 * 60))
            return refuse(QStringLiteral(": el desfase %1 no existe (va de -12:00 a +14:00)").arg(offset));
        offsetSeconds = (east ? 1 : -1) * (hours * 3600 + minutes * 60);
    }
    return QDateTime(date, time, Qt::OffsetFromUTC, offsetSeconds).toUTC();
}

} // namespace history
