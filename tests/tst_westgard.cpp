// The Westgard rules on hand-made z-score series: each rule fires at the
// run that completes it and nowhere else, at the edges (exactly 2 s and
// 3 s are not beyond), on either side, and again at every run that
// completes it anew.

#include "history/westgard.h"

#include <QTest>

#include <vector>

// Each row of rule_data() holds a rule, a series of z-scores and the expected hits as text, and
// rule() runs applyRule() on the series and compares the hits as shown() spells them. Declaring
// the metatype lets a test column carry the rule itself. The hits are zero-based indices into the
// series, both ends included. namesAndActions() needs no series: it walks kRules and pins the
// order, the names and which rules are action rules.
Q_DECLARE_METATYPE(history::Rule)

namespace {

// "first..last first..last" for the hits, "" for none.
QString shown(const std::vector<history::RuleHit> &hits)
{
    QStringList parts;
    for (const auto &hit : hits)
        parts << QStringLiteral("%1..%2").arg(hit.first).arg(hit.last);
    return parts.join(QLatin1Char(' '));
}

} // namespace

class tst_Westgard : public QObject
{
    Q_OBJECT

private slots:
    void rule_data();
    void rule();
    void namesAndActions();
};

void tst_Westgard::rule_data()
{
    using history::Rule;
    QTest::addColumn<Rule>("rule");
    QTest::addColumn<QList<double>>("z");
    // The literals given for this column are stored as QString, the type rule() fetches; the
    // values of a row must follow the order of the columns.
    QTest::addColumn<QString>("hits");
    // Nine is one short of what 10-x needs, so the values put around it decide whether a row has a
    // hit.
    const QList<double> nineUp(9, 0.1);

    QTest::newRow("1-2s: exactly 2 s either side is not beyond")
        << Rule::OneTwoS << QList<double> {2.0, -2.0} << "";
    QTest::newRow("1-2s: just beyond 2 s on either side")
        << Rule::OneTwoS << QList<double> {2.000001, 0, -2.5} << "0..0 2..2";
    QTest::newRow("1-2s: a run beyond 3 s is beyond 2 s too")
        << Rule::OneTwoS << QList<double> {1, 3.5} << "1..1";
    QTest::newRow("1-3s: exactly 3 s is not beyond")
        << Rule::OneThreeS << QList<double> {3.0, -3.0, 2.9} << "";
    QTest::newRow("1-3s: beyond 3 s on either side")
        << Rule::OneThreeS << QList<double> {3.0001, 0, -4} << "0..0 2..2";
    QTest::newRow("2-2s: two beyond +2 s") << Rule::TwoTwoS << QList<double> {0, 2.1, 2.5} << "1..2";
    // Hits may overlap: run 1 ends the first pair and starts the second.
    QTest::newRow("2-2s: three beyond −2 s complete it twice")
        << Rule::TwoTwoS << QList<double> {-2.1, -2.2, -3.5} << "0..1 1..2";
    QTest::newRow("2-2s: exactly 2 s leaves the pair incomplete")
        << Rule::TwoTwoS << QList<double> {2.0, 2.5, 2.0} << "";
    QTest::newRow("2-2s: opposite sides are not the same side")
        << Rule::TwoTwoS << QList<double> {2.1, -2.1} << "";
    QTest::newRow("2-2s: a run within 2 s between them")
        << Rule::TwoTwoS << QList<double> {2.1, 1.9, 2.1} << "";
    QTest::newRow("R-4s: +2 s then −2 s") << Rule::RFourS << QList<double> {0, 2.1, -2.1} << "1..2";
    QTest::newRow("R-4s: −2 s then +2 s") << Rule::RFourS << QList<double> {-3.5, 2.5, 0} << "0..1";
    // Both neighbours of −2.5 lie 4.5 s away from it and still give no hit: each run of the pair
    // has to be beyond 2 s by itself, a wide gap is not enough.
    QTest::newRow("R-4s: exactly 2 s on one side") << Rule::RFourS << QList<double> {2.0, -2.5, 2.0} << "";
    QTest::newRow("R-4s: not consecutive") << Rule::RFourS << QList<double> {2.1, 0, -2.1} << "";
    QTest::newRow("R-4s: the same side twice") << Rule::RFourS << QList<double> {2.1, 2.1} << "";
    QTest::newRow("4-1s: four beyond +1 s")
        << Rule::FourOneS << QList<double> {1.1, 1.2, 2.5, 1.01} << "0..3";
    // The parentheses matter: they make five values of −1.5, where braces would make a list of the
    // two values 5 and −1.5.
    QTest::newRow("4-1s: five beyond −1 s complete it twice")
        << Rule::FourOneS << QList<double>(5, -1.5) << "0..3 1..4";
    // Five values are beyond 1 s, but the 1.0 at index 2 splits them into two and three, so no
    // four stand together.
    QTest::newRow("4-1s: exactly 1 s breaks the run")
        << Rule::FourOneS << QList<double> {1.1, 1.1, 1.0, 1.1, 1.1, 1.1} << "";
    QTest::newRow("4-1s: a run on the other side breaks it")
        << Rule::FourOneS << QList<double> {1.1, 1.1, -1.1, 1.1, 1.1, 1.1} << "";
    // The series has eleven values: index 0 is below the mean, the nine of 0.1 are indices 1 to 9,
    // and the 0.2 at index 10 completes the ten.
    QTest::newRow("10-x: ten above the mean")
        << Rule::TenX << (QList<double> {-0.1} + nineUp + QList<double> {0.2}) << "1..10";
    QTest::newRow("10-x: eleven below complete it twice")
        << Rule::TenX << QList<double>(11, -0.01) << "0..9 1..10";
    // Eleven of the twelve values are above the mean, yet the longest stretch after the zero is
    // nine.
    QTest::newRow("10-x: z = 0 breaks the run")
        << Rule::TenX << (QList<double> {0.1, 0.1} + QList<double> {0.0} + nineUp) << "";
    QTest::newRow("10-x: nine then one on the other side")
        << Rule::TenX << (nineUp + QList<double> {-0.1}) << "";
}

void tst_Westgard::rule()
{
    QFETCH(history::Rule, rule);
    QFETCH(QList<double>, z);
    QFETCH(QString, hits);
    const std::vector<double> values(z.begin(), z.end());
    QCOMPARE(shown(history::applyRule(rule, values)), hits);
}

void tst_Westgard::namesAndActions()
{
    QStringList names, actions;
    for (history::Rule rule : history::kRules) {
        names << QString::fromLatin1(history::ruleName(rule));
        if (history::isActionRule(rule))
            actions << names.last();
    }
    // The joined text fixes the order of kRules as well as the names, so reordering the rules
    // fails here.
    QCOMPARE(names.join(QLatin1Char(' ')), QStringLiteral("1-2s 1-3s 2-2s R-4s 4-1s 10-x"));
    // 1-2s is the one name left out: isActionRule() must be false for it and true for the other
    // five.
    QCOMPARE(actions.join(QLatin1Char(' ')), QStringLiteral("1-3s 2-2s R-4s 4-1s 10-x"));
}

QTEST_APPLESS_MAIN(tst_Westgard)
#include "tst_westgard.moc"
