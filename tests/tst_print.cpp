// The Print command on a real printer queue. The test runs a CUPS scheduler
// of its own (its own folders, listening on a local socket only) with a
// cups-pdf queue as the default printer, prints through the window's real
// print path with the dialog answered by the fake, and looks at the PDF the
// queue produced: one portrait page with every rule where the page layout
// puts it. The queue's driver turns glyphs into outlines, so the texts are
// read from a PDF that Qt writes directly.

#include "platform/clock.h"
#include "platform/stringgrid.h"
#include "print/printdialog.h"
#include "print/reportlayout.h"
#include "printerqueue.h"
#include "windowfixture.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>

namespace {

// Used both for the pdftoppm call and for the scale that turns layout units into pixels, so the
// two cannot drift apart.
constexpr int kRenderDpi = 150;

// Groups of neighbouring indices, each given by its middle.
QList<double> clusters(const QList<int> &indices)
{
    // Needs ascending indices. j runs to the end of a run of consecutive numbers and the search
    // goes on behind it: 10, 11, 12, 40 gives 11 and 40, and 10, 11 gives 10.5. A rule several
    // pixels thick thus counts once, at its centre. An empty list gives an empty one.
    QList<double> result;
    for (int i = 0; i < indices.size();) {
        int j = i;
        while (j + 1 < indices.size() && indices.at(j + 1) == indices.at(j) + 1)
            ++j;
        result << (indices.at(i) + indices.at(j)) / 2.0;
        i = j + 1;
    }
    return result;
}

QString describe(const QList<double> &values)
{
    QStringList parts;
    for (double v : values)
        parts << QString::number(v);
    return parts.join(QLatin1Char(' '));
}

} // namespace

// The window and the fake dialogs, m_form and m_messages, come from the fixture. QTest calls
// initTestCase and cleanupTestCase once, but init and cleanup around every data row, so each row
// has a new window while the print queue and its job history are shared by all.
class TestPrint : public QObject, private MainWindowFixture
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void reportOnTheQueue_data();
    void reportOnTheQueue();
    void cancelPrintsNothing();
    void failedJobReachesTheErrorBox_data();
    void failedJobReachesTheErrorBox();
    void textsOfTheReport();
    void fullTableReport_data();
    void fullTableReport();
    void headingNamesTheLastFileOpenedOrSaved();

private:
    void calculate(const QString &name);
    int jobCount() const;
    QString waitForQueuePdf() const;
    QString printToFile(const QString &name);
    QString pdfText(const QString &path) const;
    QStringList reportLines(const QString &pdf) const;
    QStringList expectedReport(int rows) const;

    // Holds the PDFs, images and table files that the tests write; the folder is deleted together
    // with this object.
    QTemporaryDir m_root {QStringLiteral("/tmp/zintra-print-XXXXXX")};
    PrinterQueue m_printer {QStringLiteral("ZintraTest")};
    QString m_queue;
    QString m_out;
};

void TestPrint::initTestCase()
{
    SKIP_OR_FAIL_IF_MISSING(PrinterQueue::cupsd(),
                            "The CUPS scheduler (cupsd; Debian packages cups and printer-driver-cups-pdf)");
    QVERIFY(m_root.isValid());
    QVERIFY2(m_printer.start(), qPrintable(m_printer.whyNot()));
    // Name and folder are read only after start() has succeeded.
    m_queue = m_printer.name();
    m_out = m_printer.outputFolder();

    // The report's heading carries the date and time, so the clock is stopped at the moment that
    // expectedReport() writes out as 5 Mar 2024 14:07:09.
    platform::setNow([] { return QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)); });
}

void TestPrint::cleanupTestCase()
{
    // An empty function takes the place of the fixed clock, so the set date does not outlast these
    // tests.
    platform::setNow({});
    m_printer.stop();
}

void TestPrint::init()
{
    createWindow();
    // waitForQueuePdf() returns the first PDF by name, so one left over from an earlier row could
    // be taken for the new one.
    QDir out(m_out);
    for (const QString &name : out.entryList(QDir::Files))
        out.remove(name);
}

void TestPrint::cleanup()
{
    destroyWindow();
}

// Enters one sample as a user would and computes it, which adds a row to the results until the
// table is full. The absorbances are typed with a full stop.
void TestPrint::calculate(const QString &name)
{
    m_form->NomMuestra->setText(name);
    m_form->Espesor->setText(QStringLiteral("1"));
    m_form->PrimLong->setText(QStringLiteral("0.35"));
    m_form->SegLong->setText(QStringLiteral("0.50"));
    m_form->TercLong->setText(QStringLiteral("0.40"));
    m_form->CuartLong->setText(QStringLiteral("0.12"));
    m_form->CalcularClick();
    // A failure here returns only from calculate(); the calling test is marked as failed but runs
    // on.
    QVERIFY2(m_messages->errors().isEmpty(), qPrintable(m_messages->errors().join(QLatin1Char('\n'))));
}

int TestPrint::jobCount() const
{
    // "-W all" lists finished jobs too, so a job that the queue has already printed is still
    // counted. Jobs of earlier tests stay in the list, which is why callers compare the count
    // before and after a print and not with a fixed number.
    const ToolResult jobs
        = runTool(QStringLiteral("lpstat"),
                  {QStringLiteral("-W"), QStringLiteral("all"), QStringLiteral("-o"), m_queue});
    return int(jobs.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts).size());
}

// The queue's PDF, once no job of the queue is left unfinished.
QString TestPrint::waitForQueuePdf() const
{
    QElapsedTimer timer;
    timer.start();
    // Gives the queue 45 seconds and looks about every 200 ms.
    while (timer.elapsed() < 45000) {
        const QString pending
            = runTool(QStringLiteral("lpstat"),
                      {QStringLiteral("-W"), QStringLiteral("not-completed"), QStringLiteral("-o"), m_queue})
                  .output.trimmed();
        const QStringList pdfs = QDir(m_out).entryList({QStringLiteral("*.pdf")}, QDir::Files);
        // Both conditions are needed: a PDF that is already there may still be being written while
        // its job is unfinished, and an empty job list says nothing about whether a file was
        // produced.
        if (pending.isEmpty() && !pdfs.isEmpty())
            return m_out + QLatin1Char('/') + pdfs.first();
        QTest::qWait(200);
    }
    // On a timeout the last 3000 bytes of the scheduler's log go into the test output, and the
    // empty path returned makes the caller's isEmpty check fail.
    QFile log(m_printer.errorLog());
    log.open(QIODevice::ReadOnly);
    qWarning("no PDF from the queue; scheduler log:\n%s", log.readAll().right(3000).constData());
    return QString();
}

// Prints the report into a PDF file of Qt's own, as if the dialog had
// pointed the printer at a file.
QString TestPrint::printToFile(const QString &name)
{
    const QString path = m_root.path() + QLatin1Char('/') + name;
    // The hook has to be in place before Imprimir1Click, because it changes the printer while the
    // dialog is being answered; the queued true then stands for accepting the dialog.
    m_messages->onPrintDialog = [path](QPrinter &printer) { printer.setOutputFileName(path); };
    m_messages->printAnswers.enqueue(true);
    m_form->Imprimir1Click();
    // Taken away again, or the next print in the same test would also be pointed at this file. The
    // path is returned whether or not the printing worked, so callers look at errors() themselves.
    m_messages->onPrintDialog = nullptr;
    return path;
}

QString TestPrint::pdfText(const QString &path) const
{
    // "-raw" keeps the texts in the order in which they were drawn, which expectedReport() relies
    // on; "-" sends them to standard output. If the tool fails, the result is an empty string.
    const ToolResult text
        = runTool(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), path, QStringLiteral("-")});
    return text.exitCode == 0 ? text.output : QString();
}

// The report's texts, one a line, as pdftotext reads them in drawing order.
QStringList TestPrint::reportLines(const QString &pdf) const
{
    const QString text = pdfText(pdf);
    QStringList lines
        = text.simplified().isEmpty() ? QStringList() : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Runs of blanks become one and the ends are trimmed. The form feed that pdftotext puts after
    // a page counts as white space, so a line with nothing else becomes empty and is removed next.
    for (QString &line : lines)
        line = line.simplified();
    lines.removeAll(QString());
    lines.removeAll(QStringLiteral("\f"));
    return lines;
}

// The heading, the title, the header row, then the cells of rows 1 to rows
// column by column, as the window shows them.
QStringList TestPrint::expectedReport(int rows) const
{
    // The header row is a single entry, since its cells are drawn side by side and read back as
    // one line. The cells below are drawn column by column and so come one to a line.
    QStringList expected {
        m_form->windowTitle() + QStringLiteral(" (5 Mar 2024 14:07:09)"),
        QStringLiteral("Coordenadas con iluminante D65 y observador 10\u00ba"),
        QStringLiteral("n\u00ba Muestra X Y Z L* C* h* a* b*"),
    };
    // Column 0 is the row number. After the three lines above, the cell in a given column and row
    // sits at index 3 + column * rows + row - 1.
    for (int column = 0; column < 10; ++column)
        for (int row = 1; row <= rows; ++row)
            expected << m_form->Resultados1->cell(column, row);
    return expected;
}

void TestPrint::reportOnTheQueue_data()
{
    QTest::addColumn<bool>("landscapeInTheDialog");
    QTest::newRow("three samples, portrait as offered") << false;
    QTest::newRow("landscape chosen in the dialog still prints portrait") << true;
}

void TestPrint::reportOnTheQueue()
{
    QFETCH(bool, landscapeInTheDialog);

    for (const char *name : {"Tinto", "Rosado", "Crianza"})
        calculate(QLatin1String(name));
    // Three samples fill rows 1 to 3, and filaActual is the next free row, 4.
    QCOMPARE(m_form->filaActual(), 4);

    // The queue's own page, as the report is laid out on it: measured on a
    // printer of our own, portrait.
    QPrinter reference(QPrinter::HighResolution);
    // A new QPrinter takes the default printer, so this also confirms that the test's queue is the
    // default; otherwise the page measured below would be another printer's.
    QCOMPARE(reference.printerName(), m_queue);
    const int width = reference.width();
    const int height = reference.height();
    // The layout counts from the corner of the printable area, but the rendered page begins at the
    // edge of the sheet; this offset joins the two.
    const QPoint margin = reference.pageLayout().paintRectPixels(reference.resolution()).topLeft();
    // Uses the same row count as the window, 4. The heading can be empty because only the rules of
    // this layout are compared.
    const print::ReportLayout layout
        = print::layOutReport(width, height, 4, QString(), m_form->Resultados1->cells());

    if (landscapeInTheDialog)
        m_messages->onPrintDialog
            = [](QPrinter &printer) { printer.setPageOrientation(QPageLayout::Landscape); };
    // Queues the acceptance of the dialog, and the jobs are counted before the click so that
    // exactly one new job can be proved.
    m_messages->printAnswers.enqueue(true);
    const int jobsBefore = jobCount();
    m_form->Imprimir1Click();
    QCOMPARE(m_messages->errors(), QStringList());
    QCOMPARE(jobCount(), jobsBefore + 1);
    // Imprimir1Click must put the orientation back to portrait even when the hook chose landscape
    // in the dialog.
    QCOMPARE(m_form->PrintDialog1->printer().pageLayout().orientation(), QPageLayout::Portrait);

    const QString pdf = waitForQueuePdf();
    QVERIFY(!pdf.isEmpty());
    const QString info = runTool(QStringLiteral("pdfinfo"), {pdf}).output;
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))), qPrintable(info));
    // 595 by 842 points is A4 upright; the decimals are optional because the width may be reported
    // as 595 or, for example, 595.28.
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+595(\\.\\d+)? x 842"))),
             qPrintable(info));

    const QString png = m_root.path() + QStringLiteral("/queue");
    // Smoothing is switched off for text and lines, so a rule is made of black pixels and not of
    // greys near the threshold. With "-singlefile" the tool adds only ".png" to the name, without
    // a page number.
    QCOMPARE(runTool(QStringLiteral("pdftoppm"),
                     {QStringLiteral("-r"), QString::number(kRenderDpi), QStringLiteral("-gray"),
                      QStringLiteral("-aa"), QStringLiteral("no"), QStringLiteral("-aaVector"),
                      QStringLiteral("no"), QStringLiteral("-singlefile"), QStringLiteral("-png"), pdf, png})
                 .exitCode,
             0);
    const QImage page = QImage(png + QStringLiteral(".png")).convertToFormat(QImage::Format_Grayscale8);
    QVERIFY(!page.isNull());
    QVERIFY2(page.width() < page.height(), "the page is not portrait");

    // The layout is in units of 1200 to the inch, the image in 150: one pixel is 8 units, so a
    // rule 800 units from the sheet's edge is expected at pixel 100.
    const double scale = kRenderDpi / 1200.0;
    const auto toX = [&](int x) { return (margin.x() + x) * scale; };
    const auto toY = [&](int y) { return (margin.y() + y) * scale; };
    const auto dark = [&](int x, int y) { return qGray(page.pixel(x, y)) < 128; };

    QList<double> ruleYs;
    QList<double> ruleXs;
    // A line with equal y values is a horizontal rule, any other is taken as vertical, and each
    // gives one expected position.
    for (const QLine &line : layout.lines) {
        if (line.y1() == line.y2())
            ruleYs << toY(line.y1());
        else
            ruleXs << toX(line.x1());
    }
    // Only the vertical rules are sorted. The rows are found from top to bottom, so the layout has
    // to list its horizontal rules in that order already.
    std::sort(ruleXs.begin(), ruleXs.end());
    const QLine &top = layout.lines.first();
    // The horizontal rules come first in the list: index 0 is the top border, 1 the rule under the
    // header, and 5 the bottom of a table laid out for 4.
    const QLine &bottom = layout.lines.at(4 + 1); // rule N + 1

    // Rows of the page that are black across the table from border to
    // border, and columns that are black down the table's body.
    const int left = int(std::ceil(toX(top.x1()))) + 2;
    // Two pixels inside each border, so that rounding at the ends does not count as a gap.
    const int right = int(std::floor(toX(top.x2()))) - 2;
    QList<int> darkRows;
    for (int y = 0; y < page.height(); ++y) {
        int count = 0;
        for (int x = left; x <= right; ++x)
            count += dark(x, y) ? 1 : 0;
        // 95 per cent of the width has to be black: a few stray pixels are forgiven, but a row
        // crossed only by text stays far below that.
        if (count >= 0.95 * (right - left + 1))
            darkRows << y;
    }
    // The columns are measured between the rule under the header and the bottom rule, so the
    // header row plays no part.
    const int upper = int(std::ceil(toY(layout.lines.at(1).y1()))) + 2;
    const int lower = int(std::floor(toY(bottom.y1()))) - 2;
    QList<int> darkColumns;
    for (int x = 0; x < page.width(); ++x) {
        int count = 0;
        for (int y = upper; y <= lower; ++y)
            count += dark(x, y) ? 1 : 0;
        if (count >= 0.95 * (lower - upper + 1))
            darkColumns << x;
    }

    const QList<double> foundYs = clusters(darkRows);
    const QList<double> foundXs = clusters(darkColumns);
    // The counts are compared first, because the loops below read both lists with the same index.
    QVERIFY2(
        foundYs.size() == ruleYs.size(),
        qPrintable(QStringLiteral("rules at %1, expected at %2").arg(describe(foundYs), describe(ruleYs))));
    // 1.5 pixels at 150 to the inch are about a quarter of a millimetre, enough for rounding to
    // whole pixels and for the middle of a thick rule.
    for (int i = 0; i < ruleYs.size(); ++i)
        QVERIFY2(
            std::abs(foundYs.at(i) - ruleYs.at(i)) <= 1.5,
            qPrintable(
                QStringLiteral("rule %1 at %2, expected at %3").arg(i).arg(foundYs.at(i)).arg(ruleYs.at(i))));
    QVERIFY2(
        foundXs.size() == ruleXs.size(),
        qPrintable(
            QStringLiteral("column rules at %1, expected at %2").arg(describe(foundXs), describe(ruleXs))));
    for (int i = 0; i < ruleXs.size(); ++i)
        QVERIFY2(std::abs(foundXs.at(i) - ruleXs.at(i)) <= 1.5,
                 qPrintable(QStringLiteral("column rule %1 at %2, expected at %3")
                                .arg(i)
                                .arg(foundXs.at(i))
                                .arg(ruleXs.at(i))));
}

void TestPrint::cancelPrintsNothing()
{
    calculate(QStringLiteral("Tinto"));
    // These start with values other than those expected, so the checks at the end fail if the
    // dialog hook is never called.
    bool collate = false;
    QPrinter::PrintRange range = QPrinter::AllPages;
    QString title;
    m_messages->onPrintDialog = [&](QPrinter &printer) {
        collate = printer.collateCopies();
        range = printer.printRange();
        title = printer.docName();
    };
    // The queued false stands for a cancelled dialog.
    m_messages->printAnswers.enqueue(false);
    const int jobsBefore = jobCount();

    m_form->Imprimir1Click();

    // The print dialog is the only thing shown: cancelling brings up no error box.
    QCOMPARE(m_messages->shown.size(), 1);
    QCOMPARE(m_messages->shown.first().kind, FakeMessages::Shown::PrintDialog);
    QCOMPARE(jobCount(), jobsBefore);
    // What the dialog was shown with.
    QVERIFY(collate);
    QCOMPARE(range, QPrinter::PageRange);
    QCOMPARE(title, QStringLiteral("ZINTRA - Coordenadas"));
}

void TestPrint::failedJobReachesTheErrorBox_data()
{
    QTest::addColumn<bool>("queueRefuses");
    QTest::newRow("the queue does not accept jobs") << true;
    QTest::newRow("the file the printer was pointed at cannot be written") << false;
}

void TestPrint::failedJobReachesTheErrorBox()
{
    QFETCH(bool, queueRefuses);

    calculate(QStringLiteral("Tinto"));
    QString expected;
    if (queueRefuses) {
        // Makes the queue turn new jobs away, so the failure comes from the scheduler itself.
        QCOMPARE(runTool(QStringLiteral("cupsreject"), {m_queue}).exitCode, 0);
        // The reason after the colon comes from the printing system and is not fixed, so only the
        // start is compared and something must follow it. For an unwritable file the message has
        // no reason and is compared whole.
        expected = QStringLiteral("Printing on '%1' failed: ").arg(m_queue);
    } else {
        const QString path = m_root.path() + QStringLiteral("/no-such-folder/report.pdf");
        m_messages->onPrintDialog = [path](QPrinter &printer) { printer.setOutputFileName(path); };
        expected = QStringLiteral("Printing on '%1' failed").arg(path);
    }
    m_messages->printAnswers.enqueue(true);
    const int jobsBefore = jobCount();

    m_form->Imprimir1Click();
    // Comes before the other checks, since a failed check leaves the test at once and the queue
    // would go on refusing jobs in the tests that follow.
    if (queueRefuses)
        QCOMPARE(runTool(QStringLiteral("cupsaccept"), {m_queue}).exitCode, 0);

    const QStringList errors = m_messages->errors();
    QCOMPARE(errors.size(), 1);
    QVERIFY2(queueRefuses ? errors.first().startsWith(expected) && errors.first().size() > expected.size()
                          : errors.first() == expected,
             qPrintable(errors.first()));
    QCOMPARE(jobCount(), jobsBefore);

    // The program goes on: the next Print, on the queue, prints.
    m_messages->clear();
    const QString queue = m_queue;
    // The window's printer may still carry the file name and PDF format of the failed attempt, so
    // the hook clears the file, goes back to the native format and names the queue again.
    m_messages->onPrintDialog = [queue](QPrinter &printer) {
        printer.setOutputFileName(QString());
        printer.setOutputFormat(QPrinter::NativeFormat);
        printer.setPrinterName(queue);
    };
    m_messages->printAnswers.enqueue(true);
    m_form->Imprimir1Click();
    QCOMPARE(m_messages->errors(), QStringList());
    QCOMPARE(jobCount(), jobsBefore + 1);
}

void TestPrint::textsOfTheReport()
{
    calculate(QStringLiteral("Tinto"));
    // The accented letter checks that a text outside ASCII can be read back from the PDF.
    calculate(QStringLiteral("Rosado del a\u00f1o"));

    const QStringList lines = reportLines(printToFile(QStringLiteral("report.pdf")));
    QVERIFY2(m_messages->errors().isEmpty(), qPrintable(m_messages->errors().join(QLatin1Char('\n'))));

    // In drawing order: the heading, the title, the header row, then the
    // cells column by column.
    const QStringList expected = expectedReport(2);
    QCOMPARE(expected.first(), QStringLiteral("ZINTRA - Coordenadas (5 Mar 2024 14:07:09)"));
    // With two rows the cells start at index 3: two row numbers, then the names at 5 and 6. L* is
    // column 5, so its first value is at 3 + 5 * 2 = 13.
    QCOMPARE(expected.at(5), QStringLiteral("Tinto"));
    QCOMPARE(expected.at(13), QStringLiteral("51.5")); // L* of the first sample
    QCOMPARE(lines, expected);
}

void TestPrint::fullTableReport_data()
{
    QTest::addColumn<int>("calculations"); // 0: a 450-line file is opened instead
    QTest::addColumn<bool>("fileRow50Filled");
    QTest::addColumn<int>("printedRows");
    QTest::addColumn<QString>("lastLabel");

    QTest::newRow("49 samples: rows 1 to 49") << 49 << false << 49 << "M49";
    QTest::newRow("50 samples fill the table: row 50 is printed") << 50 << false << 50 << "M50";
    QTest::newRow("a 51st sample replaces row 50, printed") << 51 << false << 50 << "M51";
    // filaActual is 50 in this row and in the next, so the printed rows depend on whether row 50
    // holds anything, not on filaActual alone.
    QTest::newRow("450-line file, row 50 empty: rows 1 to 49") << 0 << false << 49 << "F49";
    QTest::newRow("450-line file, row 50 filled: rows 1 to 50") << 0 << true << 50 << "F50";
}

void TestPrint::fullTableReport()
{
    QFETCH(int, calculations);
    QFETCH(bool, fileRow50Filled);
    QFETCH(int, printedRows);
    QFETCH(QString, lastLabel);

    for (int i = 1; i <= calculations; ++i)
        calculate(QStringLiteral("M%1").arg(i));
    if (calculations == 0) {
        // Column by column, rows 1 to 50: labels F1 ..., values 0.001 ...
        QByteArray bytes;
        // Nine columns of 50 lines make the 450 lines; the row number in column 0 is not in the
        // file. Each value is different, for example 201 for column 2, row 1, so a cell printed in
        // the wrong place is noticed.
        for (int column = 1; column <= 9; ++column) {
            for (int row = 1; row <= 50; ++row) {
                if (row < 50 || fileRow50Filled)
                    bytes += column == 1 ? "F" + QByteArray::number(row)
                                         : QByteArray::number(column * 100 + row);
                // The line end is written even when row 50 has no value; without it every later
                // column would move up by one line.
                bytes += "\r\n";
            }
        }
        const QString path = m_root.path() + QStringLiteral("/lleno.vld");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        m_messages->fileAnswers.enqueue({path});
        m_form->Abrir1Click();
        QCOMPARE(m_messages->errors(), QStringList());
    }
    // The same for all five rows: after 49 samples 50 is the next free row, and with a full table
    // the number goes no higher.
    QCOMPARE(m_form->filaActual(), 50);

    const QStringList lines = reportLines(printToFile(QStringLiteral("full.pdf")));
    QCOMPARE(m_messages->errors(), QStringList());
    const QStringList expected = expectedReport(printedRows);
    // The first printedRows cells are the row numbers and the next ones the labels. With 49 rows
    // the last number is at index 51 and the last label at 100; with 50 they are at 52 and 102.
    QCOMPARE(expected.at(3 + printedRows - 1), QString::number(printedRows)); // the last row's number
    QCOMPARE(expected.at(3 + 2 * printedRows - 1), lastLabel);
    QCOMPARE(lines, expected);
}

void TestPrint::headingNamesTheLastFileOpenedOrSaved()
{
    calculate(QStringLiteral("Tinto"));
    const QString saved = m_root.path() + QStringLiteral("/vino.vld");
    m_messages->fileAnswers.enqueue({saved});
    m_form->Guardar1Click();
    QCOMPARE(m_form->windowTitle(), QStringLiteral("ZINTRA - vino.vld"));
    // The blank at the end of the expected start matters: the date follows directly after the
    // file's name.
    QVERIFY(
        pdfText(printToFile(QStringLiteral("saved.pdf"))).startsWith(QLatin1String("ZINTRA - vino.vld ")));

    const QString opened = m_root.path() + QStringLiteral("/blanco.vld");
    // A copy under another name has the same contents, so the change in the title can only come
    // from opening it.
    QVERIFY(QFile::copy(saved, opened));
    m_messages->fileAnswers.enqueue({opened});
    m_form->Abrir1Click();
    QCOMPARE(m_form->windowTitle(), QStringLiteral("ZINTRA - blanco.vld"));
    QVERIFY(
        pdfText(printToFile(QStringLiteral("opened.pdf"))).startsWith(QLatin1String("ZINTRA - blanco.vld ")));
    QCOMPARE(m_messages->errors(), QStringList());
}

int main(int argc, char **argv)
{
    // The heading's date and time are checked in the C locale's formats.
    qputenv("LC_ALL", "C.UTF-8");
    // Created only after LC_ALL is set, since on Unix the application object takes the locale from
    // the environment when it is constructed.
    QApplication app(argc, argv);
    TestPrint test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_print.moc"
