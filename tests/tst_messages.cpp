// The real boxes behind the dialog seam, and the way a handler's error
// reaches the user: the error box, the handler ended where it was, the
// program going on.

#include "app/application.h"
#include "fakemessages.h"
#include "platform/error.h"
#include "platform/messages.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

// Holds what the timer callback in boxes() copies out of the box while it is open; the comparisons
// run after the box has closed, so they work on these copies. The defaults stay if no message box
// was found.
struct SeenBox
{
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
};

// What the application object shows for an escaped exception.
FakeMessages *applicationMessages = nullptr;

} // namespace

// QTest runs each private slot as a test, except that a slot ending in _data only supplies the
// rows for the test of the same name.
class TestMessages : public QObject
{
    Q_OBJECT

private slots:
    void boxes_data();
    void boxes();
    void guardedShowsTheErrorAndEndsTheBody();
    void escapedExceptionReachesTheErrorBox();
    void qtDialogsSpeakSpanish();
    void formWaitsForItsMandatoryFields();
};

void TestMessages::boxes_data()
{
    QTest::addColumn<bool>("error");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("icon");

    QTest::newRow("message: no icon, text as given")
        << false << "Numero máximo de muestras = 50"
        << "Numero máximo de muestras = 50" << int(QMessageBox::NoIcon);
    // An error text without a final stop gets one, so "Integer overflow" is shown as "Integer
    // overflow."; the next row already ends in a stop and must come out unchanged.
    QTest::newRow("error: error icon, period added") << true << "Integer overflow"
                                                     << "Integer overflow." << int(QMessageBox::Critical);
    QTest::newRow("error ending in a full stop: none added")
        << true << "No se puede conectar: el servidor no responde."
        << "No se puede conectar: el servidor no responde." << int(QMessageBox::Critical);
}

void TestMessages::boxes()
{
    QFETCH(bool, error);
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QFETCH(int, icon);

    SeenBox seen;
    // The timer has to be set before the box is shown: showError and showMessage come back only
    // once the box is closed, so the callback runs inside the box's own event loop.
    QTimer::singleShot(0, [&seen] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        // QVERIFY returns from the lambda only, not from boxes(); seen then keeps its defaults and
        // the title comparison fails too.
        QVERIFY(box);
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.icon = box->icon();
        // The Ok button is recognised by its role and recorded as "OK", whatever label the style
        // or translation gives it. Another button would add its own text and break the one-entry
        // list expected below.
        for (QAbstractButton *button : box->buttons())
            seen.buttons.append(box->standardButton(button) == QMessageBox::Ok ? QStringLiteral("OK")
                                                                               : button->text());
        // Clicking Ok ends the modal loop, so it comes after everything has been read.
        box->button(QMessageBox::Ok)->click();
    });
    platform::QtMessages messages;
    if (error)
        messages.showError(nullptr, text);
    else
        messages.showMessage(nullptr, text);

    QCOMPARE(seen.title, QStringLiteral("ZINTRA"));
    QCOMPARE(seen.text, shown);
    QCOMPARE(int(seen.icon), icon);
    QCOMPARE(seen.buttons, QStringList {QStringLiteral("OK")});
}

void TestMessages::guardedShowsTheErrorAndEndsTheBody()
{
    FakeMessages messages;
    int reached = 0;
    // The throw leaves reached at 1 and makes guarded return false, with the error's text recorded
    // once in the fake.
    const bool done = platform::guarded(messages, nullptr, [&] {
        reached = 1;
        throw platform::Error(platform::errors::kDivisionByZero);
        reached = 2; // never
    });
    QVERIFY(!done);
    QCOMPARE(reached, 1);
    QCOMPARE(messages.errors(), QStringList {QStringLiteral("Floating point division by zero")});
    // A body that ends normally gives true and adds no error, so the count stays at 1.
    QVERIFY(platform::guarded(messages, nullptr, [] {}));
    QCOMPARE(messages.errors().size(), 1);
}

void TestMessages::escapedExceptionReachesTheErrorBox()
{
    // The application's last net: an exception thrown inside an event
    // handler that nothing caught is shown, and the event loop goes on.
    FakeMessages &messages = *applicationMessages;
    // This fake is shared by the whole program, so errors recorded earlier have to go before the
    // exact list is compared.
    messages.clear();
    // Context object for both timers: once it is destroyed on leaving the test, a timer still
    // pending can no longer call its lambda, which writes to a local.
    QObject target;
    bool later = false;
    QTimer::singleShot(0, &target, [] { throw platform::Error(platform::errors::kIntegerOverflow); });
    // Due 5 ms after the start, so after the throwing timer; that it fires at all shows the event
    // loop survived the exception.
    QTimer::singleShot(5, &target, [&later] { later = true; });
    QTRY_VERIFY(later);
    QCOMPARE(messages.errors(), QStringList {QStringLiteral("Integer overflow")});
}

void TestMessages::qtDialogsSpeakSpanish()
{
    app::installSpanishTranslations(*QCoreApplication::instance());
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancelar"));
}

void TestMessages::formWaitsForItsMandatoryFields()
{
    platform::FormSettings settings;
    settings.title = QStringLiteral("Anular el registro");
    // Each field is its label, its starting text and whether it must be filled in: Etiqueta is
    // optional, Motivo mandatory and empty at first.
    settings.fields = {{QStringLiteral("&Etiqueta:"), QStringLiteral("Crianza"), false},
                       {QStringLiteral("&Motivo:"), QString(), true}};
    settings.acceptText = QStringLiteral("&Anular");
    QList<bool> okEnabled;
    bool firstFieldFocused = false;
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        const QList<QLineEdit *> edits = dialog->findChildren<QLineEdit *>();
        QCOMPARE(edits.size(), 2);
        QPushButton *ok = dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
        QCOMPARE(ok->text(), QString("&Anular"));
        firstFieldFocused = dialog->focusWidget() == edits[0];
        // Four states are collected: false with Motivo empty, false with three blanks in it, true
        // with a real text, and still true after Etiqueta is emptied.
        okEnabled << ok->isEnabled();
        edits[1]->setText(QStringLiteral("   ")); // blanks are no reason
        okEnabled << ok->isEnabled();
        edits[1]->setText(QStringLiteral(" cubeta rayada"));
        okEnabled << ok->isEnabled();
        edits[0]->clear(); // an optional field may be emptied
        okEnabled << ok->isEnabled();
        ok->click();
    });
    platform::QtMessages messages;
    const QStringList answer = messages.askForm(nullptr, settings);
    QCOMPARE(okEnabled, (QList<bool> {false, false, true, true}));
    QVERIFY(firstFieldFocused);
    // The answers come in field order and untrimmed: the leading blank of the second stays, and
    // the emptied first field is an empty string, not a missing entry.
    QCOMPARE(answer, (QStringList {QString(), QStringLiteral(" cubeta rayada")}));

    // Esc cancels: no texts at all.
    QTimer::singleShot(0, [] { QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Escape); });
    // An accepted form gives one entry per field, so an empty list can only mean that it was
    // cancelled.
    QCOMPARE(messages.askForm(nullptr, settings), QStringList());
}

int main(int argc, char **argv)
{
    // Declared before the application, so it is destroyed after it; the application and the tests
    // both use this one object.
    FakeMessages messages;
    applicationMessages = &messages;
    app::Application application(argc, argv, messages);
    TestMessages test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_messages.moc"
