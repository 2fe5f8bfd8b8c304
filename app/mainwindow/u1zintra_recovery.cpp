// The main window's recovery command: the list of the recovery copies, and
// the chosen one opened as Open opens a file. The copies themselves are
// written by app::RecoveryRecorder (files/recovery.h says how).
//
// A recovered table is a table without a file of its own: the caption is
// the one New gives, "ZINTRA - Coordenadas", so that neither the caption
// nor the printed report's heading names the recovery folder's file, and
// Save proposes the name it proposed before.

#include "app/mainwindow/recoveryrecorder.h"
#include "app/mainwindow/u1zintra.h"
#include "files/recovery.h"
#include "platform/messages.h"

namespace {

constexpr int kLabelsShown = 3;

QString labelsText(const QString &path)
{
    QStringList labels = files::recoveryFirstLabels(path, kLabelsShown + 1);
    const bool more = labels.size() > kLabelsShown;
    labels = labels.mid(0, kLabelsShown);
    return labels.join(QStringLiteral(", ")) + (more ? QStringLiteral(", …") : QString());
}

} // namespace

void TForm1::keepRecoveryCopies(const QString &folder)
{
    delete m_recovery;
    m_recovery = new app::RecoveryRecorder(*this, folder);
}

void TForm1::Recuperar1Click()
{
    bool opened = false;
    platform::guarded(m_messages, this, [this, &opened] {
        QString folder = files::defaultRecoveryFolder();
        if (m_recovery) {
            folder = m_recovery->writer().folder();
            m_recovery->writer().waitUntilIdle(); // the latest change is listed too
        }
        const QList<files::RecoveryCopy> copies = files::listRecoveryCopies(folder);
        if (copies.isEmpty()) {
            m_messages.showMessage(this, QStringLiteral("No hay ninguna tabla anterior que recuperar."));
            return;
        }

        platform::ChoiceSettings settings;
        settings.title = QStringLiteral("Recuperar una tabla anterior");
        settings.label = QStringLiteral("&Tablas guardadas, de la más reciente a la más antigua:");
        settings.headers = {QStringLiteral("Fecha y hora"), QStringLiteral("Muestras"),
                            QStringLiteral("Primeras muestras")};
        settings.acceptText = QStringLiteral("&Abrir");
        for (const files::RecoveryCopy &copy : copies)
            settings.rows.append({copy.time.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")),
                                  QString::number(copy.samples), labelsText(copy.path)});
        const int chosen = m_messages.askChoice(this, settings);
        if (chosen < 0 || chosen >= copies.size())
            return;

        opened = true;
        openTableFile(copies.at(chosen).path, QStringLiteral("ZINTRA - Coordenadas"));
        if (m_recovery)
            m_recovery->tableRecovered();
    });
    if (opened)
        emit tableChanged();
}
