#pragma once
// The bounds of a search by date, as zintra-calc's --from and --to take
// them (ISO 8601):
//   2026-04-05                 the day in local time: --from from its first
//                              instant, --to to its last millisecond. A day
//                              whose local midnight does not exist (a clock
//                              put forward at 00:00) starts at its first
//                              local instant (01:00 in Santiago on
//                              2026-09-06).
//   2026-04-05T03:31[:00[.250]]  local time; a local time that does not
//                              exist is read as the first instant after it
//   …Z, …+02:00, …-0330, …+02  with that offset from UTC, which must lie
//                              between -12:00 and +14:00 (the offsets in
//                              use), minutes below 60
// The time is honoured to the millisecond (--to includes that instant).

#include <QDateTime>
#include <QString>

namespace history {

enum class Bound { From, To };

// Raises platform::Error naming option ("--from") and the text.
QDateTime filterInstant(const QString &text, Bound bound, const QString &option);

} // namespace history
