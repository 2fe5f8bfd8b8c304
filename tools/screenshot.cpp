// Renders the main window with a few samples calculated into a PNG file, for
// the README: zintra-screenshot <file.png>. Run under xvfb-run (or the
// offscreen platform); scripts/screenshot.sh does both.

#include "app/application.h"
#include "app/forms.h"
#include "app/mainwindow/u1zintra.h"
#include "app/windows/u5zintra_splash.h"
#include "platform/messages.h"
#include "platform/stringgrid.h"

#include <QLineEdit>
#include <QPixmap>
#include <QTimer>

#include <cstdio>

namespace {

// No box may wait for a person here: every message is dropped.
class SilentMessages : public platform::Messages
{
public:
    void showMessage(QWidget *, const QString &) override { }
    void showError(QWidget *, const QString &text) override
    {
        std::fprintf(stderr, "%s\n", qPrintable(text));
    }
    QStringList askFiles(QWidget *, const platform::FileDialogSettings &) override { return {}; }
    QString askFolder(QWidget *, const platform::FolderDialogSettings &) override { return {}; }
    bool askPrint(QWidget *, QPrinter &) override { return false; }
    int askChoice(QWidget *, const platform::ChoiceSettings &) override { return -1; }
    QStringList askForm(QWidget *, const platform::FormSettings &) override { return {}; }
};

// The texts exactly as they are typed into the form's boxes, hence the decimal commas.
struct Sample
{
    const char *name;
    const char *path;
    const char *absorbances[4];
};

} // namespace

int main(int argc, char **argv)
{
    // Declared before the application, which is handed this object: locals are destroyed in
    // reverse order, so it outlives the application.
    SilentMessages messages;
    app::Application application(argc, argv, messages);
    if (argc != 2) {
        std::fprintf(stderr, "usage: zintra-screenshot <file.png>\n");
        return 2;
    }
    app::createForms(messages);
    Form5->hide();

    const Sample samples[] = {
        {"Tinto A", "1", {"0,35", "0,50", "0,40", "0,12"}},
        {"Tinto B", "1", {"0,28", "0,36", "0,27", "0,08"}},
        {"Rosado", "2", {"0,18", "0,22", "0,12", "0,03"}},
        {"Crianza", "1", {"0,45", "0,52", "0,44", "0,16"}},
    };
    for (const Sample &sample : samples) {
        Form1->NomMuestra->setText(QString::fromUtf8(sample.name));
        Form1->Espesor->setText(QString::fromLatin1(sample.path));
        // The index ties the two lists together, so both must keep the same order: for Tinto A,
        // 0,35 goes into PrimLong and 0,12 into CuartLong.
        QLineEdit *boxes[] = {Form1->PrimLong, Form1->SegLong, Form1->TercLong, Form1->CuartLong};
        for (int i = 0; i < 4; ++i)
            boxes[i]->setText(QString::fromLatin1(sample.absorbances[i]));
        // Every sample reuses the same boxes, so this must run before the next pass overwrites
        // them.
        Form1->CalcularClick();
    }
    Form1->resize(820, 640);
    Form1->show();
    int status = 0;
    // The timer can fire only once exec() runs the event loop, which leaves the shown window half
    // a second to be laid out and painted. The lambda holds status by reference, and main keeps it
    // alive until exec() returns.
    QTimer::singleShot(500, &application, [&] {
        if (!Form1->grab().save(QString::fromLocal8Bit(argv[1]))) {
            std::fprintf(stderr, "cannot write %s\n", argv[1]);
            status = 1;
        }
        // Reached after a failed save too; otherwise exec() would not return.
        application.quit();
    });
    application.exec();
    app::destroyForms();
    return status;
}
