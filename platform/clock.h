#pragma once
// The clock of the printed report's heading: the current local date and time,
// and their text in the user's regional short-date and long-time formats.
//
// "Now" can be pinned, so that a test knows which date and time the report
// will carry; nothing else in the program reads the clock.

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTimeZone>

#include <functional>

namespace platform {

// The current local date and time, or what setNow() pinned.
QDateTime now();
// Pins "now" to what the function returns; an empty function gives the
// system clock back.
void setNow(std::function<QDateTime()> source);

// The regional long-time format without its time-zone part (Qt's long
// formats carry one: "HH:mm:ss t", "H:mm:ss (t)", "t HH:mm:ss"), with the
// blanks and parentheses that went with it.
QString longTimeFormat(const QLocale &locale);

// The date in the regional short-date format, then a blank and the time in
// the long-time format; the blank and the time are left out when the clock
// reads exactly midnight (00:00:00.000). es_ES: "5/3/24 14:07:09", "5/3/24".
QString dateTimeText(const QDateTime &moment, const QLocale &locale = QLocale::system());

// The instant as ISO 8601 in its own UTC offset, with milliseconds and the
// offset always written out: "2026-12-16T19:15:27.123+01:00"
// ("+00:00" for UTC, never "Z"), so that a spreadsheet reads it as a date.
// An invalid instant gives "".
QString isoInstant(const QDateTime &instant);

// A date filter's days taken whole, in the zone given (the workstation's
// by default): from the first millisecond of the first day to the last
// millisecond of the last, whatever a change of clock does to the day.
// 2026-03-29 in Madrid ends at 23:59:59.999+02:00; a day whose clock
// jumped at midnight starts at 01:00.
QDateTime firstInstantOf(QDate day, const QTimeZone &zone = QTimeZone::systemTimeZone());
QDateTime lastInstantOf(QDate day, const QTimeZone &zone = QTimeZone::systemTimeZone());

} // namespace platform
