// A record's one field list: the readings named after the method, and
// every column of the CSV export found in it with the same text, so that
// the details tab and the export cannot drift apart.

#include "history/export.h"
#include "history/recordfields.h"

#include <QTest>

namespace {

// The corrected label differs from the one in the record, and the record is voided with a reason,
// so a column that took the old label in one list and the new one in the other would show up. The
// readings mix decimal commas and points, which a text comparison must find unchanged in both
// lists.
history::CurrentRecord sample(const QString &method)
{
    history::CurrentRecord current;
    history::Record &r = current.record;
    r.uuid = QStringLiteral("0b6c2f4e-0000-4000-8000-000000000001");
    r.instant = QDateTime(QDate(2026, 5, 1), QTime(10, 30), Qt::UTC);
    r.utcOffsetSeconds = 7200;
    r.method = method;
    r.labelTyped = r.label = QStringLiteral("Crianza");
    r.absorbanceTexts
        = {QStringLiteral("0,512"), QStringLiteral("0.745"), QStringLiteral("0,5"), QStringLiteral("0,2")};
    r.pathMm = 2;
    r.X = 27.7105;
    r.L = 0.35;
    r.spectrumReader = QStringLiteral("csv");
    current.label = QStringLiteral("Crianza corregido");
    current.voided = true;
    current.voidReason = QStringLiteral("cubeta rayada");
    return current;
}

QString nameOf(const std::vector<history::RecordField> &fields, const QString &heading)
{
    for (const history::RecordField &field : fields)
        if (field.heading == heading)
            return field.name;
    return QStringLiteral("<none>");
}

} // namespace

class tst_RecordFields : public QObject
{
    Q_OBJECT
private slots:
    void readingsNamedAfterTheMethod_data();
    void readingsNamedAfterTheMethod();
    void everyExportColumnIsAFieldWithItsText_data();
    void everyExportColumnIsAFieldWithItsText();
    void correctionSaysWhatChanged_data();
    void correctionSaysWhatChanged();
};

void tst_RecordFields::readingsNamedAfterTheMethod_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("four wavelengths")
        << QString(history::kMethodFourWavelengths)
        << QStringList {"A450 escrita", "A520 escrita", "A570 escrita", "A630 escrita"};
    QTest::newRow("OIV figures") << QString(history::kMethodOivIndices)
                                 << QStringList {"A420 escrita", "A520 escrita", "A620 escrita",
                                                 "Dilución escrita"};
}

void tst_RecordFields::readingsNamedAfterTheMethod()
{
    QFETCH(QString, method);
    QFETCH(QStringList, names);
    const std::vector<history::RecordField> fields = history::recordFields(sample(method));
    // The heading is the same for both methods and names both possible readings; only the name
    // depends on the method. Looking up by heading therefore shows that heading 4, for example, is
    // named A630 for one method and Dilución for the other.
    QCOMPARE((QStringList {nameOf(fields, "Lectura 1 (A450 o A420)"), nameOf(fields, "Lectura 2 (A520)"),
                           nameOf(fields, "Lectura 3 (A570 o A620)"),
                           nameOf(fields, "Lectura 4 (A630 o dilución)")}),
             names);
}

void tst_RecordFields::everyExportColumnIsAFieldWithItsText_data()
{
    // The same two methods are used here. The names column comes along too, but this test does not
    // fetch it.
    readingsNamedAfterTheMethod_data();
}

void tst_RecordFields::everyExportColumnIsAFieldWithItsText()
{
    QFETCH(QString, method);
    const history::CurrentRecord current = sample(method);
    // Row 0 of the export holds the headings and row 1 the texts of the single record passed in.
    const exchange::Rows exported = history::exportRows({current});
    const std::vector<history::RecordField> fields = history::recordFields(current);
    // Equal sizes are needed besides the search below, which only goes from the export to the
    // fields and would not notice a field that the export lacks.
    QCOMPARE(exported[0].size(), qsizetype(fields.size()));
    for (qsizetype c = 0; c < exported[0].size(); ++c) {
        const auto field = std::find_if(fields.begin(), fields.end(), [&](const history::RecordField &f) {
            return f.heading == exported[0][c];
        });
        // This check returns from the test when the heading is missing, so the end iterator is not
        // dereferenced on the next line.
        QVERIFY2(field != fields.end(), qPrintable(exported[0][c] + QStringLiteral(" is not a field")));
        QCOMPARE(field->text, exported[1][c]);
    }
    // A heading that does not depend on the method is also the field's name.
    QCOMPARE(nameOf(fields, "Fecha y hora"), QString("Fecha y hora"));
}

void tst_RecordFields::correctionSaysWhatChanged_data()
{
    QTest::addColumn<QStringList>("answer"); // label, analyst, wine note
    QTest::addColumn<int>("changes");
    QTest::addColumn<QString>("text");
    const QString when = QStringLiteral(" (01/05/2026 12:30:00)");
    QTest::newRow("nothing changed") << QStringList {"Crianza corregido", "", ""} << 0
                                     << "Sin cambios en «Crianza corregido»" + when;
    QTest::newRow("the label") << QStringList {"Crianza 2024", "", ""} << 1
                               << "Corregido «Crianza 2024»" + when + ": etiqueta";
    QTest::newRow("two fields") << QStringList {"Crianza corregido", "luis", "barrica"} << 2
                                << "Corregido «Crianza corregido»" + when
            + ": analista y nota del tipo de vino";
    QTest::newRow("all three") << QStringList {"C", "luis", "barrica"} << 3
                               << "Corregido «C»" + when + ": etiqueta, analista y nota del tipo de vino";
}

void tst_RecordFields::correctionSaysWhatChanged()
{
    QFETCH(QStringList, answer);
    QFETCH(int, changes);
    QFETCH(QString, text);
    history::CurrentRecord current = sample(history::kMethodFourWavelengths);
    const std::vector<history::FieldChange> found
        = history::correctionChanges(current, answer[0], answer[1], answer[2]);
    QCOMPARE(int(found.size()), changes);
    if (!found.empty()) {
        QCOMPARE(found.back().value, answer[int(found.back().field)]);
        current.label = answer[0];
    }
    QCOMPARE(history::correctedText(current, found), text);
}

QTEST_APPLESS_MAIN(tst_RecordFields)
#include "tst_recordfields.moc"
