#include "app/windows/instrumentfolderpanel.h"

#include "app/windows/instrumentwatch.h"
#include "app/windows/statusline.h"
#include "app/windows/toolwindows.h"
#include "platform/messages.h"

#include <QCheckBox>
#include <QDir>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace app {

InstrumentFolderPanel::InstrumentFolderPanel(platform::Messages &messages, QWidget *parent)
    : QGroupBox(QStringLiteral("Carpeta del instrumento"), parent), m_messages(messages)
{
    setObjectName(QStringLiteral("CarpetaDelInstrumento"));
    Carpeta = new QPushButton(QStringLiteral("Carpeta del i&nstrumento…"), this);
    CarpetaElegida = new QLabel(QStringLiteral("Ninguna"), this);
    CarpetaElegida->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Dejar = new QPushButton(QStringLiteral("&Dejar de vigilar"), this);
    Siempre = new QCheckBox(QStringLiteral("Vigilar &siempre (mientras ZINTRA esté abierto)"), this);
    Registrar = new QCheckBox(QStringLiteral("Registrar en el &historial"), this);
    auto *registroLabel = new QLabel(QStringLiteral("Re&gistro de la carpeta:"), this);
    Registro = new QTreeWidget(this);
    Registro->setHeaderLabels({QStringLiteral("Hora"), QStringLiteral("Archivo"), QStringLiteral("Lector"),
                               QStringLiteral("Resultado")});
    Registro->setRootIsDecorated(false);
    Registro->setUniformRowHeights(true);
    Registro->setColumnWidth(0, 70);
    Registro->setColumnWidth(1, 160);
    Registro->setColumnWidth(2, 110);
    registroLabel->setBuddy(Registro);
    Estado = new StatusLine(this);
    for (QPushButton *button : {Carpeta, Dejar})
        button->setAutoDefault(false);

    auto *first = new QHBoxLayout;
    first->addWidget(Carpeta);
    first->addWidget(CarpetaElegida, 1);
    first->addWidget(Dejar);
    auto *second = new QHBoxLayout;
    second->addWidget(Siempre);
    second->addSpacing(12);
    second->addWidget(Registrar);
    second->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(first);
    layout->addLayout(second);
    layout->addWidget(registroLabel);
    // The log takes the height the tab has; the rest keeps its own.
    layout->addWidget(Registro, 1);
    layout->addWidget(Estado);
    setTabOrder(Carpeta, Dejar);
    setTabOrder(Dejar, Siempre);
    setTabOrder(Siempre, Registrar);
    setTabOrder(Registrar, Registro);

    connect(Carpeta, &QPushButton::clicked, this, &InstrumentFolderPanel::CarpetaClick);
    connect(Dejar, &QPushButton::clicked, this, &InstrumentFolderPanel::DejarClick);
    connect(Siempre, &QCheckBox::toggled, this, [this](bool on) {
        if (m_watch)
            m_watch->setAlways(on);
    });
    connect(Registrar, &QCheckBox::toggled, this, [this](bool on) {
        if (m_watch)
            m_watch->setRecording(on);
    });
    for (QWidget *control : {static_cast<QWidget *>(Carpeta), static_cast<QWidget *>(Dejar),
                             static_cast<QWidget *>(Siempre), static_cast<QWidget *>(Registrar)})
        control->setEnabled(false);
}

void InstrumentFolderPanel::attach(InstrumentWatch &watch)
{
    m_watch = &watch;
    Siempre->setChecked(watch.always());
    Registrar->setChecked(watch.recording());
    Carpeta->setEnabled(true);
    Siempre->setEnabled(true);
    Registrar->setEnabled(true);
    connect(&watch, &InstrumentWatch::stateChanged, this, &InstrumentFolderPanel::showState);
    window()->installEventFilter(this);
    watch.setWindowOpen(window()->isVisible());
    showState();
}

bool InstrumentFolderPanel::eventFilter(QObject *watched, QEvent *event)
{
    // A minimised window is still open: it keeps its watch.
    if (m_watch && watched == window() && (event->type() == QEvent::Show || event->type() == QEvent::Hide))
        m_watch->setWindowOpen(window()->isVisible());
    return QGroupBox::eventFilter(watched, event);
}

void InstrumentFolderPanel::CarpetaClick()
{
    if (!m_watch)
        return;
    platform::FolderDialogSettings settings;
    settings.title = QStringLiteral("Carpeta del instrumento");
    settings.folder
        = m_watch->folder().isEmpty() ? lastFolder(QStringLiteral("espectros")) : m_watch->folder();
    settings.size = kFileDialogSize;
    const QString folder = m_messages.askFolder(this, settings);
    if (folder.isEmpty())
        return;
    m_watch->setFolder(QDir(folder).absolutePath());
    showState();
    if (m_watch->running() && m_watch->baseline() > 0) {
        const int n = m_watch->baseline();
        log({QDateTime::currentDateTime(), QString(), QString(),
             counted(n, QStringLiteral("archivo ya estaba en la carpeta: no se importa"),
                     QStringLiteral("archivos ya estaban en la carpeta: no se importan"))
                 + QStringLiteral(" (se puede con Importar…)"),
             false});
    }
}

void InstrumentFolderPanel::DejarClick()
{
    if (!m_watch)
        return;
    m_watch->setFolder(QString());
    showState();
}

void InstrumentFolderPanel::showState()
{
    if (!m_watch)
        return;
    const QString folder = m_watch->folder();
    CarpetaElegida->setText(folder.isEmpty() ? QStringLiteral("Ninguna") : QDir::toNativeSeparators(folder));
    CarpetaElegida->setToolTip(CarpetaElegida->text());
    Dejar->setEnabled(!folder.isEmpty());
    if (folder.isEmpty())
        Estado->say(QStringLiteral("No se vigila ninguna carpeta"));
    else if (!m_watch->problem().isEmpty())
        Estado->say(QStringLiteral("No se puede vigilar la carpeta: %1; se vuelve a intentar cada %2 s")
                        .arg(m_watch->problem())
                        .arg(InstrumentWatch::kRetryMs / 1000));
    else if (m_watch->running())
        Estado->say(QStringLiteral("Vigilando «%1»").arg(QDir::toNativeSeparators(folder)));
    else
        Estado->say(QStringLiteral("Se vigilará «%1» mientras esta ventana esté abierta")
                        .arg(QDir::toNativeSeparators(folder)));
}

QString InstrumentFolderPanel::statusText(const WatchLogEntry &entry)
{
    if (entry.file.isEmpty())
        return entry.result;
    return (entry.refused ? QStringLiteral("Rechazado: %1: %2") : QStringLiteral("Importado: %1, %2"))
        .arg(entry.file, entry.result);
}

void InstrumentFolderPanel::log(const WatchLogEntry &entry)
{
    auto *item = new QTreeWidgetItem(
        {entry.time.toString(QStringLiteral("HH:mm:ss")), entry.file, entry.reader, entry.result});
    item->setToolTip(3, entry.result);
    item->setToolTip(1, entry.file);
    Registro->insertTopLevelItem(0, item);
    while (Registro->topLevelItemCount() > kMaxLogRows)
        delete Registro->takeTopLevelItem(Registro->topLevelItemCount() - 1);
    Estado->say(statusText(entry));
}

} // namespace app
