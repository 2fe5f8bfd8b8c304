// A wine's series and zintra-calc --series: time order (equal instants
// keep the history's order), voided runs left out, C* and h* at the axes
// and at the edges of the angle, ΔE00 to the first run against Little CMS,
// instants written with their offset, labels that would break a line.

#include "compare/colourdifference.h"
#include "history/series.h"
#include "tools/controlcommand.h"

#include <QTest>

#include <charconv>

namespace {

// The id is the label plus "-id", so seriesCommand() can predict the uuid column. A time given
// with an offset keeps it, and the printed instant shows it again.
history::ColourRun run(const QString &when, const QString &label, double L, double a, double b,
                       bool voided = false)
{
    return {QDateTime::fromString(when, Qt::ISODateWithMs),
            label,
            L,
            a,
            b,
            voided,
            label + QStringLiteral("-id")};
}

// Without a precision, to_chars gives the fewest digits that read back as the same double. It
// writes no terminating NUL, so the string ends at the returned pointer. The sign of -0 is kept,
// which chromaAndHue() relies on.
std::string shortest(double value)
{
    char cell[64];
    return std::string(cell, std::to_chars(cell, cell + sizeof cell, value).ptr);
}

} // namespace

class tst_Series : public QObject
{
    Q_OBJECT

private slots:
    void orderAndDifferences();
    void chromaAndHue_data();
    void chromaAndHue();
    void isoInstant_data();
    void isoInstant();
    void wholeDays_data();
    void wholeDays();
    void seriesCommand();
    void seriesCommandRefuses_data();
    void seriesCommandRefuses();
};

void tst_Series::orderAndDifferences()
{
    // Recorded out of time order, a voided run among them, two at one instant.
    const std::vector<history::ColourRun> runs {
        run("2026-03-02T10:00:00+01:00", "b", 40, 30, 5),
        run("2026-03-01T10:00:00+01:00", "first", 50, 40, 10),
        run("2026-02-01T10:00:00+01:00", "voided", 99, 0, 0, true),
        run("2026-03-02T09:00:00Z", "c", 45, 35, 8),
    };
    // 10:00+01:00 and 09:00Z are the same instant, so b and c must stay in the order given. The
    // voided run is the earliest; left in, it would become the reference for the differences.
    const auto series = history::wineSeries(runs);
    QStringList order;
    for (const auto &p : series)
        order << p.label;
    // This also guards series[0] below: on a mismatch, an empty series included, QCOMPARE returns
    // from the test.
    QCOMPARE(order.join(QLatin1Char(' ')), QStringLiteral("first b c"));
    QCOMPARE(series[0].dE00, 0.0);
    // The reference is the run "first", though it was recorded second. The expected values come
    // from compare::deltaE00 itself, so this checks which pair is compared, not the formula.
    for (const auto &p : series)
        QCOMPARE(p.dE00, compare::deltaE00({50, 40, 10}, {p.L, p.a, p.b}));
}

void tst_Series::chromaAndHue_data()
{
    QTest::addColumn<double>("a");
    QTest::addColumn<double>("b");
    QTest::addColumn<double>("C");
    // The angle is compared as text because 0.0 and -0.0 are equal as doubles, while "0" and "-0"
    // differ.
    QTest::addColumn<QString>("h");
    QTest::newRow("a* axis") << 10.0 << 0.0 << 10.0 << "0";
    QTest::newRow("b* axis") << 0.0 << 10.0 << 10.0 << "90";
    QTest::newRow("negative a*") << -3.0 << 0.0 << 3.0 << "180";
    QTest::newRow("negative b*") << 0.0 << -4.0 << 4.0 << "270";
    QTest::newRow("3-4-5 triangle") << 3.0 << 4.0 << 5.0 << "53.13010235415598";
    QTest::newRow("b* of -0 is hue 0, not -0") << 10.0 << -0.0 << 10.0 << "0";
    // The angle is about -5.7e-20 degrees, and adding 360 to that in a double rounds to exactly
    // 360, which a hue may not be.
    QTest::newRow("just below 0° is 0, never 360") << 10.0 << -1e-20 << 10.0 << "0";
    QTest::newRow("neutral") << 0.0 << 0.0 << 0.0 << "0";
}

void tst_Series::chromaAndHue()
{
    QFETCH(double, a);
    QFETCH(double, b);
    QFETCH(double, C);
    QFETCH(QString, h);
    QCOMPARE(history::chroma(a, b), C);
    QCOMPARE(QString::fromStdString(shortest(history::hueAngle(a, b))), h);
}

void tst_Series::isoInstant_data()
{
    QTest::addColumn<QDateTime>("instant");
    QTest::addColumn<QString>("text");
    QTest::newRow("UTC is +00:00, not Z")
        << QDateTime(QDate(2026, 12, 16), QTime(19, 15, 27, 123), Qt::UTC) << "2026-12-16T19:15:27.123+00:00";
    QTest::newRow("the instant's own offset")
        << QDateTime(QDate(2026, 7, 1), QTime(8, 0), Qt::OffsetFromUTC, 2 * 3600)
        << "2026-07-01T08:00:00.000+02:00";
    // The offset is -12600 seconds; its sign covers hours and minutes together, giving -03:30.
    QTest::newRow("a negative half-hour offset")
        << QDateTime(QDate(2026, 1, 31), QTime(23, 59, 59, 999), Qt::OffsetFromUTC, -(3 * 3600 + 1800))
        << "2026-01-31T23:59:59.999-03:30";
    QTest::newRow("invalid") << QDateTime() << "";
}

void tst_Series::isoInstant()
{
    QFETCH(QDateTime, instant);
    QFETCH(QString, text);
    QCOMPARE(history::isoInstant(instant), text);
}

void tst_Series::wholeDays_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QDate>("day");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::newRow("an ordinary day in UTC")
        << QByteArray("UTC") << QDate(2026, 5, 1) << "2026-05-01T00:00:00.000+00:00"
        << "2026-05-01T23:59:59.999+00:00";
    // At 02:00 the clock goes to 03:00, so the day has 23 hours and its two ends have different
    // offsets. Adding 24 hours to the first instant would run into the next day.
    QTest::newRow("the day Madrid's clock goes forward")
        << QByteArray("Europe/Madrid") << QDate(2026, 3, 29) << "2026-03-29T00:00:00.000+01:00"
        << "2026-03-29T23:59:59.999+02:00";
    QTest::newRow("the day Madrid's clock goes back")
        << QByteArray("Europe/Madrid") << QDate(2026, 10, 25) << "2026-10-25T00:00:00.000+02:00"
        << "2026-10-25T23:59:59.999+01:00";
    // Midnight does not exist on this day: 23:59:59 at -03:00 is followed by 01:00 at -02:00,
    // which is therefore the first instant.
    QTest::newRow("a day whose clock jumped at midnight starts at 01:00")
        << QByteArray("America/Sao_Paulo") << QDate(2018, 11, 4) << "2018-11-04T01:00:00.000-02:00"
        << "2018-11-04T23:59:59.999-02:00";
}

void tst_Series::wholeDays()
{
    QFETCH(QByteArray, zone);
    QFETCH(QDate, day);
    QFETCH(QString, first);
    QFETCH(QString, last);
    const QTimeZone timeZone(zone);
    // An id that the time zone data does not know gives an invalid zone, and the test stops here
    // instead of comparing meaningless instants.
    QVERIFY(timeZone.isValid());
    QCOMPARE(platform::isoInstant(platform::firstInstantOf(day, timeZone)), first);
    QCOMPARE(platform::isoInstant(platform::lastInstantOf(day, timeZone)), last);
}

void tst_Series::seriesCommand()
{
    const std::vector<history::ColourRun> runs {
        run("2026-03-01T10:00:00.000+01:00", "Tinto\tlote\n7", 50, 0, 10),
        run("2026-02-01T10:00:00.000+01:00", "Tinto", 99, 0, 0, true),
        run("2026-03-08T10:00:00.000+01:00", "Tinto", 48.5, 0, -10),
    };
    std::string out, error;
    QCOMPARE(tools::printSeries("Tinto", runs, out, error), 0);
    QCOMPARE(error, std::string());
    // Tab and newline in a label are written as backslash escapes, which keeps a run on one line
    // of nine columns; the uuid needs the same because run() builds it from the label. The first
    // run is expected although its label is not just Tinto: the label passed in does not filter
    // the runs.
    const std::string expected
        = "instante\tetiqueta\tL*\ta*\tb*\tC*\th*\tdE00_primera\tuuid\n"
          "2026-03-01T10:00:00.000+01:00\tTinto\\tlote\\n7\t50\t0\t10\t10\t90\t0\tTinto\\tlote\\n7-id\n"
          "2026-03-08T10:00:00.000+01:00\tTinto\t48.5\t0\t-10\t10\t270\t"
        + shortest(compare::deltaE00({50, 0, 10}, {48.5, 0, -10})) + "\tTinto-id\n";
    QCOMPARE(QString::fromStdString(out), QString::fromStdString(expected));
}

void tst_Series::seriesCommandRefuses_data()
{
    QTest::addColumn<bool>("anyRun");
    QTest::addColumn<QString>("error");
    QTest::newRow("unknown label") << false << "no hay ninguna medición válida de «Rueda»";
    QTest::newRow("every run voided") << true << "no hay ninguna medición válida de «Rueda»";
}

void tst_Series::seriesCommandRefuses()
{
    QFETCH(bool, anyRun);
    QFETCH(QString, error);
    std::vector<history::ColourRun> runs;
    // The list is either empty or holds one voided run; both leave nothing to print and give the
    // same message.
    if (anyRun)
        runs.push_back(run("2026-03-01T10:00:00Z", "Rueda", 90, -1, 5, true));
    std::string out, problem;
    QCOMPARE(tools::printSeries("Rueda", runs, out, problem), 1);
    QCOMPARE(QString::fromStdString(problem), error);
    // A refusal leaves the output empty, so not even the header may be written before the runs are
    // checked.
    QCOMPARE(out, std::string());
}

QTEST_APPLESS_MAIN(tst_Series)
#include "tst_series.moc"
