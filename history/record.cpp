#include "history/record.h"

#include <QRandomGenerator>
#include <QSysInfo>
#include <QTimeZone>
#include <QUuid>

#include <cstdlib>

namespace history {

QString loginName()
{
    for (const char *variable : {"USER", "LOGNAME", "USERNAME"})
        if (const char *value = std::getenv(variable); value && *value)
            return QString::fromLocal8Bit(value);
    return QStringLiteral("desconocido");
}

QString workstationName()
{
    return QSysInfo::machineHostName();
}

namespace {

// A version-7 UUID: the first 48 bits are the milliseconds since 1970, so
// records made one after another sort and index in the order they were made.
QString timeOrderedUuid(qint64 ms)
{
    quint64 random[2];
    QRandomGenerator::system()->fillRange(random);
    QByteArray bytes(reinterpret_cast<const char *>(random), 16);
    for (int i = 0; i < 6; ++i)
        bytes[i] = static_cast<char>(ms >> (8 * (5 - i)));
    bytes[6] = static_cast<char>(0x70 | (bytes[6] & 0x0F));
    bytes[8] = static_cast<char>(0x80 | (bytes[8] & 0x3F));
    return QUuid::fromRfc4122(bytes).toString(QUuid::WithoutBraces);
}

} // namespace

void stampNew(Record &record)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    record.instant = now;
    record.utcOffsetSeconds = QDateTime::currentDateTime().offsetFromUtc();
    record.uuid = timeOrderedUuid(now.toMSecsSinceEpoch());
}

} // namespace history
