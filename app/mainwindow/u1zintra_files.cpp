// The main window's file commands: New and Clear all, Open and Save, and the
// reading and writing of a result file into and out of the results table.
// The bytes of the file are files/resultfile's business; these handlers only
// move the cells and keep the window's caption, row count and dialogs.

#include "app/mainwindow/u1zintra.h"
#include "colour/resultstable.h"
#include "files/resultfile.h"
#include "platform/messages.h"
#include "platform/stringgrid.h"

#include <QAction>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>

namespace {

const QString kFileTypes = QStringLiteral("ZINTRA files (*.vld)");

// The caption names the file without its folder.
QString captionFor(const QString &fileName)
{
    return QStringLiteral("ZINTRA - ") + QFileInfo(fileName).fileName();
}

} // namespace

void TForm1::EscribirArchivo(const QString &path)
{
    files::writeResultFile(path, Resultados1->cells(), FilaActual);
}

void TForm1::LeerArchivo(const QString &path)
{
    // The whole file is read and checked before the first cell changes.
    const files::ResultFileContents contents = files::readResultFile(path);
    for (int column = 1; column <= files::kDataColumns; ++column)
        for (int row = 1; row <= contents.rows; ++row)
            Resultados1->setCell(column, row, contents.cell(column, row));
    FilaActual = contents.rows;
}

void TForm1::openTableFile(const QString &path, const QString &caption)
{
    menuItem(Edicin1, 0)->trigger(); // Clear all, as its menu item runs it
    LeerArchivo(path);
    setWindowTitle(caption);

    // The rows a calculation would show for this FilaActual, except that
    // a full table always shows row 50; below 13 rows, row FilaActual is
    // the next sample's and is emptied with the rows up to 13.
    if (FilaActual < colour::kStartRowCount) {
        Resultados1->setRowCount(colour::kStartRowCount);
        for (int row = FilaActual; row <= colour::kStartRowCount; ++row)
            for (int column = 1; column <= files::kDataColumns; ++column)
                Resultados1->setCell(column, row, QString());
    } else if (FilaActual == colour::kMaxSamples) {
        Resultados1->setRowCount(colour::kMaxSamples + 1);
    } else {
        Resultados1->setRowCount(FilaActual);
    }
}

void TForm1::Borrartodo1Click()
{
    platform::guarded(m_messages, this, [this] {
        ReiniciarNumeracion();
        // Rows after FilaActual keep whatever the user typed into them.
        for (int row = 1; row <= FilaActual; ++row)
            for (int column = 1; column <= files::kDataColumns; ++column)
                Resultados1->setCell(column, row, QString());
        setWindowTitle(QStringLiteral("ZINTRA - Coordenadas"));
        for (QLineEdit *box : {NomMuestra, Espesor, PrimLong, SegLong, TercLong, CuartLong})
            box->clear();
        FilaActual = 1;
        NomMuestra->setFocus();
        Resultados1->setRowCount(colour::kStartRowCount);
        // A new table starts at its first row, with no old selection.
        Resultados1->resetSelection();
        FormCreate();
    });
    emit tableStarted();
    emit tableChanged();
}

void TForm1::Abrir1Click()
{
    platform::guarded(m_messages, this, [this] {
        // Numbering goes off even when the dialog is cancelled.
        ReiniciarNumeracion();

        platform::FileDialogSettings settings;
        settings.title = QStringLiteral("Abrir un archivo");
        settings.filter = kFileTypes;
        settings.fileName = m_openFileName;
        settings.multipleFiles = true;
        const QStringList chosen = m_messages.askFiles(this, settings);
        if (chosen.isEmpty())
            return;
        m_openFileName = chosen.first();
        openTableFile(m_openFileName, captionFor(m_openFileName));
    });
    emit tableChanged();
}

void TForm1::Guardar1Click()
{
    platform::guarded(m_messages, this, [this] {
        platform::FileDialogSettings settings;
        settings.save = true;
        settings.filter = kFileTypes;
        settings.fileName = m_saveFileName;
        // A table saved under another extension would not show in the Open
        // dialog's *.vld list; the dialog adds it before asking to replace.
        settings.defaultSuffix = QStringLiteral("vld");
        const QStringList chosen = m_messages.askFiles(this, settings);
        if (!chosen.isEmpty()) {
            EscribirArchivo(chosen.first());
            // Only a file actually written becomes the one the caption names
            // and the dialog proposes next.
            m_saveFileName = chosen.first();
        }
        setWindowTitle(captionFor(m_saveFileName));
    });
}
