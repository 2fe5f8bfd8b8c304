// The "Intensidad y tonalidad (OIV)" window driven as a technician would:
// opened with Ctrl+T from the main window's fields, samples typed and
// calculated with Enter, the main window's questions and error texts for
// missing and unreadable fields, flags and undefined figures with their
// reasons, the lab's limits typed into their table, judged and kept in the
// settings, the rows copied with Ctrl+C and exported as CSV, and the
// keyboard.

#include "app/windows/indiceswindow.h"
#include "app/windows/spectrawindow.h"
#include "windowfixture.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>

class tst_IndicesWindow : public QObject, private MainWindowFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void opensWithCtrlTFromAnyField();
    void calculate_data();
    void calculate();
    void flagsAndUndefinedFiguresExplainThemselves();
    void limitsJudgeTheRowsAndAreKept();
    void longVerdictIsShownWhole();
    void refusedLimitGoesBack_data();
    void refusedLimitGoesBack();
    void quittingWhileALimitIsEdited();
    void copyAndExport();
    void keyboard();
    void spectraWindowShowsTheFigures();

private:
    // Opens the window from the main window's name field with Ctrl+T.
    void open();
    // Types a sample into the fields and presses Enter in the last one.
    void type(const QString &name, const QString &path, const QString &dilution, const QString &a420,
              const QString &a520, const QString &a620);
    QString rowTexts(int row) const;
    void typeIntoLimit(int row, int column, const QString &text);

    // Holds the settings for the whole run and is deleted with the test object.
    QTemporaryDir m_settings;
    // Belongs to the main window, of which it is a child. It is stale once destroyWindow() has
    // run, until open() fetches the next one.
    IndicesWindow *m_window = nullptr;
};

void tst_IndicesWindow::initTestCase()
{
    // The limits are kept in the program's settings: here, in a folder of
    // the test's own, empty at the start.
    QVERIFY(m_settings.isValid());
    // On Unix, Qt looks here for the folder of the user's settings. It has to be set before init()
    // creates the first window, or the user's own settings could be read and overwritten.
    qputenv("XDG_CONFIG_HOME", m_settings.path().toUtf8());
}

void tst_IndicesWindow::init()
{
    // Limits saved by the previous test would otherwise judge this one's rows. This must come
    // before createWindow(). When there is no file yet, remove() just returns false, which is
    // fine.
    QFile::remove(
        m_settings.filePath(QStringLiteral("ZINTRA/%1.conf").arg(QCoreApplication::applicationName())));
    createWindow();
    // The old pointer refers to a window that cleanup() has destroyed.
    m_window = nullptr;
}

void tst_IndicesWindow::cleanup()
{
    // A test that destroys the window itself creates another before it ends, so there is one to
    // destroy here.
    destroyWindow();
}

void tst_IndicesWindow::open()
{
    // Keyboard focus and shortcuts need an active window, so this comes before the focus is set
    // and the key is sent.
    QVERIFY(showActive());
    m_form->NomMuestra->setFocus();
    QTest::keyClick(m_form->NomMuestra, Qt::Key_T, Qt::ControlModifier);
    m_window = m_form->indicesWindow();
    QVERIFY(m_window);
    QVERIFY(m_window->isVisible());
    // Offscreen, the activation comes after the key's events.
    QTRY_VERIFY(m_window->isActiveWindow());
}

void tst_IndicesWindow::type(const QString &name, const QString &path, const QString &dilution,
                             const QString &a420, const QString &a520, const QString &a620)
{
    // Follows the order of the parameters, with the path and dilution before the readings. A620
    // comes last, and that is where Return is pressed.
    const std::pair<QLineEdit *, QString> fields[]
        = {{m_window->Nombre, name}, {m_window->Espesor, path}, {m_window->Dilucion, dilution},
           {m_window->A420, a420},   {m_window->A520, a520},    {m_window->A620, a620}};
    // Delete clears what a previous sample or a default left in the field, such as the dilution of
    // 1. An empty text types nothing after that, which is how the tables make a field missing.
    for (const auto &[edit, text] : fields) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    }
    // Return calculates from within the field. A refusal that names no field to go to therefore
    // leaves the focus in A620.
    QTest::keyClick(m_window->A620, Qt::Key_Return);
}

// Joins the displayed texts, with their rounding and decimal commas, so that one comparison covers
// the whole row. The row must exist, with an item in each column.
QString tst_IndicesWindow::rowTexts(int row) const
{
    QStringList texts;
    for (int c = 0; c < IndicesWindow::ColumnCount; ++c)
        texts.append(m_window->Resultados->item(row, c)->text());
    return texts.join(QLatin1Char('|'));
}

void tst_IndicesWindow::typeIntoLimit(int row, int column, const QString &text)
{
    QTableWidget *table = m_window->TablaLimites;
    table->setFocus();
    table->setCurrentCell(row, column);
    // F2 opens the cell's editor, and the editor takes the focus, which is how it is found below.
    // The cell has to be made current first.
    QTest::keyClick(table, Qt::Key_F2);
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(editor);
    editor->selectAll();
    // Clears the cell's old value, so that typing 5.2 over 5,1 does not append to it.
    QTest::keyClick(editor, Qt::Key_Delete);
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    // The view commits the edit on its next turn of the event loop.
    QTRY_COMPARE(QApplication::focusWidget(), table);
}

void tst_IndicesWindow::opensWithCtrlTFromAnyField()
{
    // The command opens Herramientas' last group, after the exports.
    QAction *item = m_form->menuItem(m_form->Herramientas1, 13);
    QCOMPARE(item, m_form->Indices1);
    QCOMPARE(item->text(), QStringLiteral("Intensidad y &tonalidad (OIV)…"));

    // Ctrl+T wins over the edit box that has the focus.
    QVERIFY(showActive());
    // Uses a different field from the one in open(), with a text in it, to show that the shortcut
    // works elsewhere and that the field does not take the key as typing.
    m_form->PrimLong->setFocus();
    m_form->PrimLong->setText(QStringLiteral("0,5"));
    QTest::keyClick(m_form->PrimLong, Qt::Key_T, Qt::ControlModifier);
    m_window = m_form->indicesWindow();
    QVERIFY(m_window);
    QVERIFY(m_window->isVisible());
    QCOMPARE(m_form->PrimLong->text(), QStringLiteral("0,5"));
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Intensidad y tonalidad (OIV)"));
    // Asks the window for its own focus child, which is known even before the window becomes
    // active. QApplication::focusWidget() would need the activation that is awaited further down.
    QCOMPARE(m_window->focusWidget(), m_window->Nombre);
    QCOMPARE(m_window->Dilucion->text(), QStringLiteral("1"));
    QCOMPARE(m_window->TipoVino->currentText(), QStringLiteral("Tinto"));
    QCOMPARE(m_window->font(), m_form->font());

    // Esc closes it; the command brings the same window back.
    QTRY_VERIFY(m_window->isActiveWindow());
    QTest::keyClick(m_window->Nombre, Qt::Key_Escape);
    QVERIFY(!m_window->isVisible());
    // Closing hides the window and does not delete it, so the pointer stays good. The same address
    // and a single child together show that no second window was built.
    m_form->Indices1->trigger();
    QCOMPARE(m_form->indicesWindow(), m_window);
    QCOMPARE(m_form->findChildren<IndicesWindow *>().size(), 1);
    QVERIFY(m_window->isVisible());
    QTest::mouseClick(m_window->Cerrar, Qt::LeftButton);
    QVERIFY(!m_window->isVisible());
    QVERIFY(m_messages->shown.isEmpty());
}

void tst_IndicesWindow::calculate_data()
{
    QTest::addColumn<QStringList>("fields"); // name, path, dilution, A420, A520, A620
    QTest::addColumn<QString>("row"); // the new row's cells, or "" for none
    QTest::addColumn<QString>("message"); // the question, or the error text
    QTest::addColumn<QString>("focus"); // the field that has the focus afterwards
    // Numbers as QString::arg() writes them by default: a decimal point and no trailing zeros, so
    // a typed 0,40 is expected as 0.4 and 2.0 as 2.
    QTest::addColumn<QString>("recorded"); // the readings, path and dilution the row keeps

    // The flag compares the reading as typed with the range from 0,3 to 0,7. A620 = 0,12 is below
    // it, while A420 = 0,35 passes, although scaling it to 10 mm would give 1,75.
    QTest::newRow("young red, 2 mm, commas")
        << QStringList {"Tinto joven", "2", "1", "0,35", "0,55", "0,12"}
        << "Tinto joven|Tinto|5,100|0,636|34,3|53,9|11,8|57,3|A620 baja|Sin límites"
        << ""
        << "Nombre"
        << "0.35 0.55 0.12 2 1";
    // (0.40 + 0.62 + 0.13) × 10/2 × 2 = 11.5. Points are accepted on input and the row still shows
    // commas.
    QTest::newRow("diluted with a decimal point")
        << QStringList {"Diluido", "2", "2.0", "0.40", "0.62", "0.13"}
        << "Diluido|Tinto|11,500|0,645|34,8|53,9|11,3|57,3|A620 baja|Sin límites"
        << ""
        << "Nombre"
        << "0.4 0.62 0.13 2 2";
    // An empty field brings a question, not an error, and the focus moves to the field that needs
    // filling. No row is added.
    QTest::newRow("missing path") << QStringList {"x", "", "1", "0,4", "0,5", "0,3"} << ""
                                  << "Message: ¿Espesor de cubeta?"
                                  << "Espesor"
                                  << "";
    QTest::newRow("missing dilution") << QStringList {"x", "2", "", "0,4", "0,5", "0,3"} << ""
                                      << "Message: ¿Factor de dilución?"
                                      << "Dilucion"
                                      << "";
    QTest::newRow("missing A620") << QStringList {"x", "2", "1", "0,4", "0,5", ""} << ""
                                  << "Message: ¿Absorbancia a 620 nm?"
                                  << "A620"
                                  << "";
    // The path has to be a whole number of millimetres, so 2,5 is refused although it would be a
    // good number in a reading.
    QTest::newRow("a path in tenths")
        << QStringList {"x", "2,5", "1", "0,4", "0,5", "0,3"} << ""
        << "Error: Espesor de cubeta (mm): «2,5» no es un número entero. Escríbalo "
           "sin decimales, por ejemplo 10."
        << "Espesor"
        << "";
    QTest::newRow("an unreadable reading") << QStringList {"x", "2", "1", "0,4", "o,5", "0,3"} << ""
                                           << "Error: A520: «o,5» no es un número. Escríbalo con cifras y "
                                              "coma decimal, por ejemplo 0,35."
                                           << "A520"
                                           << "";
    // A zero is readable, so no field is singled out: the refusal comes without a field name, and
    // the focus stays where Return was pressed.
    QTest::newRow("a path of 0") << QStringList {"x", "0", "1", "0,4", "0,5", "0,3"} << ""
                                 << "Error: El espesor debe ser mayor que 0"
                                 << "A620"
                                 << "";
}

void tst_IndicesWindow::calculate()
{
    QFETCH(QStringList, fields);
    QFETCH(QString, row);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    QFETCH(QString, recorded);

    open();
    // Keeps copies of the rows, because the signal hands over a reference that need not last
    // beyond the call. The connection is made after open(), when the window exists, and before the
    // sample is typed.
    std::vector<IndicesWindow::Row> emitted;
    connect(m_window, &IndicesWindow::rowComputed, m_window,
            [&](const IndicesWindow::Row &computed) { emitted.push_back(computed); });
    type(fields[0], fields[1], fields[2], fields[3], fields[4], fields[5]);

    // Puts the kind of each box in front of its text, so that a question shown as an error would
    // fail. For an accepted sample the joined text must be empty, which also proves that no box
    // appeared.
    QStringList shown;
    for (const auto &s : std::as_const(m_messages->shown))
        shown.append(
            (s.kind == FakeMessages::Shown::Message ? QStringLiteral("Message: ") : QStringLiteral("Error: "))
            + s.text);
    QCOMPARE(shown.join(QLatin1Char('\n')), message);
    // The table and the signal have to agree: one row and one emission for an accepted sample,
    // none of either for a refused one.
    QCOMPARE(m_window->Resultados->rowCount(), row.isEmpty() ? 0 : 1);
    QCOMPARE(int(emitted.size()), row.isEmpty() ? 0 : 1);
    if (!row.isEmpty()) {
        QCOMPARE(rowTexts(0), row);
        // What the history will record: the readings as typed, the path
        // and the dilution beside the figures.
        const IndicesWindow::Row &computed = m_window->rows().front();
        QCOMPARE(emitted.front().name, computed.name);
        // These are the unscaled values. For the diluted sample it is 0.4 that is kept, not the 4
        // that the path and the dilution would make of it.
        QCOMPARE(QStringLiteral("%1 %2 %3 %4 %5")
                     .arg(computed.indices.reading420)
                     .arg(computed.indices.reading520)
                     .arg(computed.indices.reading620)
                     .arg(computed.indices.path)
                     .arg(computed.indices.dilution),
                 recorded);
        // The next name is typed over this one.
        QCOMPARE(m_window->Nombre->selectedText(), fields[0]);
    }
    QCOMPARE(QApplication::focusWidget()->objectName(), focus);
}

void tst_IndicesWindow::flagsAndUndefinedFiguresExplainThemselves()
{
    open();
    type(QStringLiteral("Sin 520"), QStringLiteral("10"), QStringLiteral("1"), QStringLiteral("0,5"),
         QStringLiteral("0"), QStringLiteral("0,9"));
    QCOMPARE(rowTexts(0),
             QStringLiteral("Sin 520|Tinto|1,400|—|35,7|0,0|64,3|—|A520 baja, A620 alta|Sin límites"));
    QCOMPARE(m_window->Resultados->item(0, IndicesWindow::Tonalidad)->toolTip(),
             QStringLiteral("Tonalidad no definida: A520 = 0"));
    QCOMPARE(m_window->Resultados->item(0, IndicesWindow::Brillo)->toolTip(),
             QStringLiteral("dA% no definido: A520 = 0"));
    QCOMPARE(m_window->Resultados->item(0, IndicesWindow::Avisos)->toolTip(),
             QStringLiteral(
                 "A620 = 0,900, por encima de 0,7, y A520 = 0,000, por debajo de 0,3. Primero mida con "
                 "una cubeta de menos paso o diluya la muestra hasta que A620 quede por debajo de 0,7; "
                 "después, si A520 sigue por debajo de 0,3, mídala aparte con una cubeta de más paso."));
    QVERIFY(m_messages->shown.isEmpty()); // no box for an undefined figure or a flag
}

void tst_IndicesWindow::limitsJudgeTheRowsAndAreKept()
{
    open();
    type(QStringLiteral("Tinto joven"), QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("0,35"),
         QStringLiteral("0,55"), QStringLiteral("0,12"));
    // A rosé too, judged against the rosé limits only.
    m_window->TipoVino->setCurrentText(QStringLiteral("Rosado"));
    type(QStringLiteral("Rosado"), QStringLiteral("10"), QStringLiteral("1"), QStringLiteral("0,41"),
         QStringLiteral("0,33"), QStringLiteral("0,05"));
    QCOMPARE(m_window->Resultados->item(1, IndicesWindow::Limites)->text(), QStringLiteral("Sin límites"));

    // A red limit: the new limit takes the chosen wine type, then is made red.
    m_window->TipoVino->setCurrentText(QStringLiteral("Tinto"));
    QTest::mouseClick(m_window->AnadirLimite, Qt::LeftButton);
    QCOMPARE(m_window->TablaLimites->rowCount(), 1);
    typeIntoLimit(0, IndicesWindow::LimiteNombre, QStringLiteral("DO Ejemplo"));
    // The first sample has an IC of 5,100, so this checks that a value equal to the minimum
    // passes. The verdict changes as soon as the cell is committed, with no new calculation.
    typeIntoLimit(0, IndicesWindow::LimiteMinimo, QStringLiteral("5,1"));
    QCOMPARE(m_window->Resultados->item(0, IndicesWindow::Limites)->text(), QStringLiteral("Cumple"));
    // Typed with a point and shown with a comma. 5,100 is now too low, and the verdict names the
    // figure, both values and the limit.
    typeIntoLimit(0, IndicesWindow::LimiteMinimo, QStringLiteral("5.2"));
    QCOMPARE(m_window->TablaLimites->item(0, IndicesWindow::LimiteMinimo)->text(), QStringLiteral("5,2"));
    QCOMPARE(m_window->Resultados->item(0, IndicesWindow::Limites)->text(),
             QStringLiteral("No cumple: IC 5,100 < 5,200 (DO Ejemplo)"));
    QCOMPARE(m_window->Resultados->item(1, IndicesWindow::Limites)->text(), QStringLiteral("Sin límites"));

    // A shade maximum for rosés.
    m_window->TipoVino->setCurrentText(QStringLiteral("Rosado"));
    QTest::mouseClick(m_window->AnadirLimite, Qt::LeftButton);
    // A new limit starts on IC. Changing the item's text directly reaches the window as an edit
    // does, as the verdict on the shade below shows.
    m_window->TablaLimites->item(1, IndicesWindow::LimiteMagnitud)->setText(QStringLiteral("Tonalidad"));
    // 0,41 / 0,33 = 1,242 is above 1,2. The limit was never named, so the verdict uses the name it
    // was given when added.
    typeIntoLimit(1, IndicesWindow::LimiteMaximo, QStringLiteral("1,2"));
    QCOMPARE(m_window->Resultados->item(1, IndicesWindow::Limites)->text(),
             QStringLiteral("No cumple: tonalidad 1,242 > 1,200 (Límite 2)"));
    QVERIFY(m_messages->shown.isEmpty());

    // Kept: a new main window's window reads them back.
    destroyWindow();
    createWindow();
    open();
    QCOMPARE(m_window->TablaLimites->rowCount(), 2);
    QStringList limits;
    for (int r = 0; r < 2; ++r) {
        QStringList cells;
        for (int c = 0; c < IndicesWindow::LimiteColumnCount; ++c)
            cells.append(m_window->TablaLimites->item(r, c)->text());
        limits.append(cells.join(QLatin1Char('|')));
    }
    // The bound that was not set comes back as an empty cell, not as 0. A 0 would matter: as a
    // maximum it would fail any positive figure.
    QCOMPARE(limits, QStringList({"DO Ejemplo|Tinto|IC|5,2|", "Límite 2|Rosado|Tonalidad||1,2"}));
    // (0,40 + 0,60 + 0,10) × 5 = 5,5, which is above the saved minimum of 5,2.
    type(QStringLiteral("Otro"), QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("0,40"),
         QStringLiteral("0,60"), QStringLiteral("0,10"));
    QCOMPARE(m_window->Resultados->item(0, IndicesWindow::Limites)->text(), QStringLiteral("Cumple"));

    // Removed, and no longer judged.
    m_window->TablaLimites->setCurrentCell(0, 0);
    QTest::mouseClick(m_window->QuitarLimite, Qt::LeftButton);
    QCOMPARE(m_window->TablaLimites->rowCount(), 1);
    // The rosé limit is still in the table, but it does not count for a red, so the row has no
    // limit to be judged by.
    QCOMPARE(m_window->Resultados->item(0, IndicesWindow::Limites)->text(), QStringLiteral("Sin límites"));
}

// A verdict that misses two limits is wrapped in its cell, every line of it
// on the screen, not cut with "…".
void tst_IndicesWindow::longVerdictIsShownWhole()
{
    open();
    QTest::mouseClick(m_window->AnadirLimite, Qt::LeftButton);
    m_window->TablaLimites->item(0, IndicesWindow::LimiteNombre)
        ->setText(QStringLiteral("Denominación de origen de ejemplo, tintos"));
    typeIntoLimit(0, IndicesWindow::LimiteMinimo, QStringLiteral("9,5"));
    QTest::mouseClick(m_window->AnadirLimite, Qt::LeftButton);
    m_window->TablaLimites->item(1, IndicesWindow::LimiteMagnitud)->setText(QStringLiteral("Tonalidad"));
    typeIntoLimit(1, IndicesWindow::LimiteNombre, QStringLiteral("Tonalidad de los tintos de guarda"));
    typeIntoLimit(1, IndicesWindow::LimiteMaximo, QStringLiteral("0,5"));
    type(QStringLiteral("Tinto"), QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("0,55"),
         QStringLiteral("0,65"), QStringLiteral("0,39"));
    QTableWidget *table = m_window->Resultados;
    const QString verdict = table->item(0, IndicesWindow::Limites)->text();
    QCOMPARE(verdict,
             QStringLiteral("No cumple: IC 7,950 < 9,500 (Denominación de origen de ejemplo, tintos); "
                            "tonalidad 0,846 > 0,500 (Tonalidad de los tintos de guarda)"));
    QApplication::processEvents();
    const QRect cell = table->visualItemRect(table->item(0, IndicesWindow::Limites));
    const QFontMetrics metrics(table->font());
    const int margin = table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1;
    const QRect needed
        = metrics.boundingRect(QRect(0, 0, cell.width() - 2 * margin, 10000), Qt::TextWordWrap, verdict);
    QVERIFY2(needed.height() > metrics.height(), "the fixture's verdict fits one line: make it longer");
    QVERIFY2(cell.height() >= needed.height(),
             qPrintable(QStringLiteral("%1 px high, %2 needed").arg(cell.height()).arg(needed.height())));
    QCOMPARE(table->textElideMode(), Qt::ElideNone);
}

void tst_IndicesWindow::refusedLimitGoesBack_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("error");

    // Each row is typed over a limit already set to 3,5 and 6: a text that is no number, a minimum
    // of 7 above 6, and a maximum of 2 below 3,5.
    QTest::newRow("not a number")
        << int(IndicesWindow::LimiteMinimo) << "tres"
        << "Mínimo: «tres» no es un número. Escríbalo con cifras y coma decimal, por "
           "ejemplo 0,35.";
    QTest::newRow("a minimum above the maximum") << int(IndicesWindow::LimiteMinimo) << "7"
                                                 << "El mínimo es mayor que el máximo";
    QTest::newRow("a maximum below the minimum") << int(IndicesWindow::LimiteMaximo) << "2"
                                                 << "El mínimo es mayor que el máximo";
}

void tst_IndicesWindow::refusedLimitGoesBack()
{
    QFETCH(int, column);
    QFETCH(QString, typed);
    QFETCH(QString, error);

    open();
    QTest::mouseClick(m_window->AnadirLimite, Qt::LeftButton);
    // Both bounds have to be accepted first, so that there are earlier values to go back to and a
    // bound to conflict with.
    typeIntoLimit(0, IndicesWindow::LimiteMinimo, QStringLiteral("3,5"));
    typeIntoLimit(0, IndicesWindow::LimiteMaximo, QStringLiteral("6"));
    typeIntoLimit(0, column, typed);
    // Exactly one error: the two accepted bounds raised none, and putting the old text back must
    // not raise a second.
    QCOMPARE(m_messages->errors(), QStringList {error});
    QCOMPARE(m_window->TablaLimites->item(0, IndicesWindow::LimiteMinimo)->text(), QStringLiteral("3,5"));
    QCOMPARE(m_window->TablaLimites->item(0, IndicesWindow::LimiteMaximo)->text(), QStringLiteral("6"));
    // Checks the stored limit as well as the cells, since a refused value could be undone on
    // screen and still be used to judge rows.
    QCOMPARE(*m_window->limits().front().minimum, 3.5);
    QCOMPARE(*m_window->limits().front().maximum, 6.0);
}

void tst_IndicesWindow::quittingWhileALimitIsEdited()
{
    open();
    QTest::mouseClick(m_window->AnadirLimite, Qt::LeftButton);
    // Adding a limit leaves one of its cells current, so F2 opens an editor without a cell being
    // chosen. The 4 is typed there and never committed.
    QTest::keyClick(m_window->TablaLimites, Qt::Key_F2);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("4"));
    // The program ends with the editor open: the window goes before its
    // table commits the edit, and nothing may reach the window then.
    destroyWindow();
    createWindow();
    open();
    // The limit was saved when it was added, so it survives the interrupted edit. What its cells
    // hold is not checked.
    QCOMPARE(m_window->TablaLimites->rowCount(), 1);
}

void tst_IndicesWindow::copyAndExport()
{
    open();
    // Nothing to copy yet: said so.
    QTest::mouseClick(m_window->Copiar, Qt::LeftButton);
    QCOMPARE(m_messages->messages(), QStringList {"La lista no tiene muestras."});
    // Forgets the message just expected, so that later checks see new ones only.
    m_messages->clear();

    type(QStringLiteral("Tinto joven"), QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("0,35"),
         QStringLiteral("0,55"), QStringLiteral("0,12"));
    // 0,5 + 0 + 0,5 gives an intensity of 1,000 in halves. A520 is the one reading outside the
    // range, and the zero puts a dash in two columns, so the copies below cover both numbers and
    // dashes.
    type(QStringLiteral("Sin 520"), QStringLiteral("10"), QStringLiteral("1"), QStringLiteral("0,5"),
         QStringLiteral("0"), QStringLiteral("0,5"));
    const QString heading
        = QStringLiteral("Muestra\tTipo\tIC\tTonalidad\t% amarillo\t% rojo\t% azul\tdA%\tAvisos\tLímites\n");
    const QString first = QStringLiteral(
        "Tinto joven\tTinto\t5,100\t0,636\t34,3\t53,9\t11,8\t57,3\tA620 baja\tSin límites\n");
    const QString second
        = QStringLiteral("Sin 520\tTinto\t1,000\t—\t50,0\t0,0\t50,0\t—\tA520 baja\tSin límites\n");

    // Ctrl+C in a field copies the field's text, as anywhere.
    m_window->Nombre->setFocus();
    m_window->Nombre->selectAll();
    QTest::keyClick(m_window->Nombre, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Sin 520"));

    // Ctrl+C on the list: the heading and the selected row, in both formats.
    m_window->Resultados->setFocus();
    m_window->Resultados->selectRow(1);
    QTest::keyClick(m_window->Resultados, Qt::Key_C, Qt::ControlModifier);
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    QCOMPARE(data->text(), heading + second);
    // The decimal comma travels with its value for a spreadsheet in any language.
    QVERIFY2(data->html().contains(QStringLiteral(
                 "<tr><td>Sin 520</td><td>Tinto</td><td sdval=\"1.000\" sdnum=\"1033;0;0.000\">1,000</td>"
                 "<td>—</td><td sdval=\"50.0\" sdnum=\"1033;0;0.0\">50,0</td>")),
             qPrintable(data->html()));
    // Copiar with nothing selected: every row.
    m_window->Resultados->clearSelection();
    QTest::mouseClick(m_window->Copiar, Qt::LeftButton);
    QCOMPARE(QGuiApplication::clipboard()->text(), heading + first + second);

    // CSV with the decimal comma, then with the point.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("oiv.csv"));
    // The filter chosen in the dialog sets both marks: semicolons go with decimal commas, commas
    // with decimal points, so a number never contains the separator. Both rounds use the same
    // path, so the second must replace the first file entirely.
    for (const bool semicolon : {true, false}) {
        // The answers have to be queued before the click, because the dialog is answered while the
        // click is being handled.
        m_messages->fileAnswers.enqueue({path});
        m_messages->filterAnswers.enqueue(semicolon
                                              ? QStringLiteral("CSV (punto y coma, coma decimal) (*.csv)")
                                              : QStringLiteral("CSV (coma, punto decimal) (*.csv)"));
        QTest::mouseClick(m_window->Exportar, Qt::LeftButton);
        QFile file(path);
        // Opened without the text flag, so that the byte-order mark and the CR LF are compared as
        // they are in the file.
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray expected = semicolon
            ? QByteArray(
                "\xEF\xBB\xBFMuestra;Tipo;IC;Tonalidad;% amarillo;% rojo;% azul;dA%;Avisos;Límites\r\n"
                "Tinto joven;Tinto;5,100;0,636;34,3;53,9;11,8;57,3;A620 baja;Sin límites\r\n"
                "Sin 520;Tinto;1,000;—;50,0;0,0;50,0;—;A520 baja;Sin límites\r\n")
            : QByteArray(
                "\xEF\xBB\xBFMuestra,Tipo,IC,Tonalidad,% amarillo,% rojo,% azul,dA%,Avisos,Límites\r\n"
                "Tinto joven,Tinto,5.100,0.636,34.3,53.9,11.8,57.3,A620 baja,Sin límites\r\n"
                "Sin 520,Tinto,1.000,—,50.0,0.0,50.0,—,A520 baja,Sin límites\r\n");
        QCOMPARE(file.readAll(), expected);
    }
    QCOMPARE(m_messages->fileDialogs.last().title, QStringLiteral("Exportar a CSV"));
    QVERIFY(m_messages->errors().isEmpty());

    // Supr on the list removes the selected rows.
    m_window->Resultados->setFocus();
    m_window->Resultados->selectRow(0);
    // The table and rows() have to shrink together and lose the same sample. The name left shows
    // that it was the first one that went.
    QTest::keyClick(m_window->Resultados, Qt::Key_Delete);
    QCOMPARE(m_window->Resultados->rowCount(), 1);
    QCOMPARE(m_window->rows().size(), std::size_t(1));
    QCOMPARE(m_window->rows().front().name, QStringLiteral("Sin 520"));
}

void tst_IndicesWindow::keyboard()
{
    open();
    // Tab goes through every control in reading order.
    QStringList order;
    QWidget *widget = m_window->Nombre;
    // Sixteen steps, one for each name expected below. The last round also moves on past Cerrar,
    // but that widget is not used.
    for (int i = 0; i < 16; ++i) {
        order.append(widget->objectName());
        widget = widget->nextInFocusChain();
        // Qt's focus chain also holds widgets that Tab does not stop at, such as labels and hidden
        // ones. Those are skipped, as are the children of the two tables' viewports, so each table
        // counts once.
        while (widget->focusPolicy() == Qt::NoFocus || !widget->isVisibleTo(m_window)
               || widget->parentWidget() == m_window->Resultados->viewport()
               || widget->parentWidget() == m_window->TablaLimites->viewport())
            widget = widget->nextInFocusChain();
    }
    QCOMPARE(order,
             QStringList({"Nombre", "TipoVino", "Espesor", "Dilucion", "A420", "A520", "A620", "Calcular",
                          "Resultados", "Copiar", "Exportar", "Quitar", "TablaLimites", "AnadirLimite",
                          "QuitarLimite", "Cerrar"}));
    // Every field by its mnemonic.
    const std::pair<Qt::Key, QString> mnemonics[]
        = {{Qt::Key_M, "Nombre"},   {Qt::Key_T, "TipoVino"},   {Qt::Key_E, "Espesor"},
           {Qt::Key_D, "Dilucion"}, {Qt::Key_4, "A420"},       {Qt::Key_5, "A520"},
           {Qt::Key_6, "A620"},     {Qt::Key_S, "Resultados"}, {Qt::Key_L, "TablaLimites"}};
    // Each key is sent to whatever the previous one focused, so the mnemonics are also tried from
    // the combo box and the tables, which handle keys of their own.
    for (const auto &[key, name] : mnemonics) {
        QTest::keyClick(QApplication::focusWidget(), key, Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget()->objectName(), name);
    }
    // The wine type chosen with the keyboard.
    m_window->TipoVino->setFocus();
    QTest::keyClick(m_window->TipoVino, Qt::Key_Down);
    QCOMPARE(m_window->TipoVino->currentText(), QStringLiteral("Rosado"));
    // Alt+C calculates.
    type(QStringLiteral("a"), QStringLiteral("10"), QStringLiteral("1"), QStringLiteral("0,5"),
         QStringLiteral("0,5"), QStringLiteral("0,5"));
    QTest::keyClick(m_window->Nombre, Qt::Key_C, Qt::AltModifier);
    QTRY_COMPARE(m_window->Resultados->rowCount(), 2); // a mnemonic's click comes a moment later

    // Esc in a limit's cell drops what was typed there; the window stays.
    QTest::mouseClick(m_window->AnadirLimite, Qt::LeftButton);
    QTest::keyClick(m_window->TablaLimites, Qt::Key_F2);
    QWidget *editor = QApplication::focusWidget();
    QTest::keyClicks(editor, QStringLiteral("4"));
    // The editor gets Esc first and uses it to cancel. The same key in a field closes the window,
    // so the visibility check below is the point here.
    QTest::keyClick(editor, Qt::Key_Escape);
    QTRY_COMPARE(QApplication::focusWidget(), m_window->TablaLimites);
    QVERIFY(m_window->isVisible());
    QCOMPARE(m_window->TablaLimites->item(0, IndicesWindow::LimiteMinimo)->text(), QString());
    // The limit has no minimum at all, which is different from a minimum of 0.
    QVERIFY(!m_window->limits().front().minimum);
    // The row keeps the wine type that was chosen when it was calculated.
    QCOMPARE(m_window->Resultados->item(1, IndicesWindow::Tipo)->text(), QStringLiteral("Rosado"));
}

void tst_IndicesWindow::spectraWindowShowsTheFigures()
{
    // Two samples every 5 nm in 10 mm: A = λ / 1000, and water.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("vinos.csv"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("nm;Tinto;Agua\n");
    for (int nm = 380; nm <= 780; nm += 5)
        file.write(QStringLiteral("%1;%2;0\n").arg(nm).arg(nm / 1000.0, 0, 'f', 3).toUtf8());
    file.close();

    m_form->Espectros1Click();
    SpectraWindow *spectra = m_form->spectraWindow();
    QVERIFY(spectra);
    m_messages->fileAnswers.enqueue({path});
    spectra->ImportarClick();
    QAbstractItemModel *model = spectra->Tabla->model();
    QCOMPARE(model->rowCount(), 2);
    const auto cells = [&](int row) {
        QStringList texts;
        for (int c = SpectraWindow::Intensidad; c <= SpectraWindow::Brillo; ++c)
            texts.append(model->index(row, c).data().toString());
        return texts.join(QLatin1Char(' '));
    };
    QCOMPARE(model->headerData(SpectraWindow::Intensidad, Qt::Horizontal).toString(), QStringLiteral("IC"));
    QCOMPARE(model->headerData(SpectraWindow::Brillo, Qt::Horizontal).toString(), QStringLiteral("dA%"));
    QCOMPARE(cells(0), QStringLiteral("1,560 0,808 26,9 33,3 39,7 0,0"));
    QCOMPARE(cells(1), QStringLiteral("0,000 — — — — —"));
    QCOMPARE(model->index(1, SpectraWindow::Tonalidad).data(Qt::ToolTipRole).toString(),
             QStringLiteral("Tonalidad no definida: A520 = 0"));
    QCOMPARE(model->index(1, SpectraWindow::Amarillo).data(Qt::ToolTipRole).toString(),
             QStringLiteral("Composición no definida: IC = 0"));

    // A new measured path gives new figures: 1 mm is ten times as much.
    QVERIFY(spectra->editCell(0, SpectraWindow::Espesor, QStringLiteral("1")));
    QCOMPARE(cells(0), QStringLiteral("15,600 0,808 26,9 33,3 39,7 0,0"));
    QVERIFY(m_messages->errors().isEmpty());
}

// Creates the application object that widgets need before the first test runs.
QTEST_MAIN(tst_IndicesWindow)
#include "tst_indiceswindow.moc"
