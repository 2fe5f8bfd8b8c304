// A table printed on as many pages as it needs, laid out as plain data: a
// text's width is 10 pixels a character and a line 10 pixels high here, so
// every position is worked out by hand.

#include "print/tablereport.h"

#include <QTest>

namespace {

int tenPerCharacter(const QString &text, bool)
{
    return int(text.size()) * 10;
}

print::TableReportInput table(int rows)
{
    print::TableReportInput input;
    input.title = QStringLiteral("Título");
    input.introLines = {QStringLiteral("Búsqueda")};
    input.headings = {QStringLiteral("A"), QStringLiteral("Bbbb")};
    for (int i = 0; i < rows; ++i)
        input.rows.append({QStringLiteral("r%1").arg(i), QStringLiteral("x")});
    input.closingLines = {QStringLiteral("Sello")};
    return input;
}

// Each page's first column texts, in order, "|" between pages.
QString firstColumns(const QList<print::TableReportPage> &pages)
{
    QStringList shown;
    for (const print::TableReportPage &page : pages) {
        QStringList texts;
        for (const print::TableReportText &text : page.texts)
            if (text.box.left() == 0)
                texts << text.text;
        shown << texts.join(QLatin1Char(' '));
    }
    return shown.join(QStringLiteral(" | "));
}

} // namespace

class tst_TableReport : public QObject
{
    Q_OBJECT

private slots:
    void pages_data();
    void pages();
    void columnsShrinkToThePage();
};

void tst_TableReport::pages_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("height");
    QTest::addColumn<QString>("shown");
    // Page 1: title 0, intro 10, a blank line, heading 30, its rule at 40
    // and half a line of gap, rows from 45 on, 10 each.
    QTest::newRow("everything on one page, the seal a line under the last row")
        << 2 << 200 << "Título Búsqueda A r0 r1 Sello";
    QTest::newRow("rows over the page go on with the heading repeated")
        << 4 << 75 << "Título Búsqueda A r0 r1 r2 | A r3 Sello";
    QTest::newRow("the seal that does not fit under the last row goes to a page of its own")
        << 3 << 75 << "Título Búsqueda A r0 r1 r2 | Sello";
    QTest::newRow("no rows: the heading and the seal") << 0 << 200 << "Título Búsqueda A Sello";
}

void tst_TableReport::pages()
{
    QFETCH(int, rows);
    QFETCH(int, height);
    QFETCH(QString, shown);
    const QList<print::TableReportPage> pages
        = print::layOutTableReport(table(rows), 1000, height, tenPerCharacter, 10);
    QCOMPARE(firstColumns(pages), shown);
    for (const print::TableReportPage &page : pages)
        for (const print::TableReportText &text : page.texts)
            QVERIFY2(text.box.bottom() < height, qPrintable(text.text));
}

void tst_TableReport::columnsShrinkToThePage()
{
    // Widest texts plus a 5-pixel gap: 25 and 45. On 35 pixels they shrink
    // in proportion, to 12 and 22 (rounded down).
    const auto boxes = [](int width) {
        QList<int> xs;
        const print::TableReportPage page
            = print::layOutTableReport(table(1), width, 200, tenPerCharacter, 10).first();
        for (const print::TableReportText &text : page.texts)
            if (text.text == QLatin1String("r0") || text.text == QLatin1String("x"))
                xs << text.box.left() << text.box.width();
        return xs;
    };
    QCOMPARE(boxes(1000), (QList<int> {0, 20, 25, 40}));
    QCOMPARE(boxes(35), (QList<int> {0, 7, 12, 17}));
}

QTEST_APPLESS_MAIN(tst_TableReport)
#include "tst_tablereport.moc"
