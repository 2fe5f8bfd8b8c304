/*
 * Shows the history's settings in a form and reads them back from its widgets; it saves nothing
 * itself. The constructor fills the fields, values() collects them without the password, and
 * server() adds the password to make a location that can be connected to. The connection test uses
 * server() too, so it tries what is typed at that moment, before the dialog is accepted.
 */
#include "app/windows/historysettingsdialog.h"

#include "app/windows/toolwindows.h"

#include "history/record.h"
#include "history/store.h"
#include "platform/fonts.h"
#include "platform/messages.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <atomic>

namespace app {

namespace {

// The sslmode words of libpq, shown and handed back as they are. The order matters: the
// constructor falls back on an entry by its index.
const QStringList kSslModes
    = {QStringLiteral("disable"), QStringLiteral("allow"),     QStringLiteral("prefer"),
       QStringLiteral("require"), QStringLiteral("verify-ca"), QStringLiteral("verify-full")};

// The letter after "&" in the text moves the focus to the buddy; a label added to a form as a
// widget does not get one by itself.
QLabel *buddyLabel(const QString &text, QWidget *buddy, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}

} // namespace

HistorySettingsDialog::HistorySettingsDialog(platform::Messages &messages, const history::Settings &settings,
                                             QWidget *parent)
    : QDialog(parent), m_messages(messages)
{
    setObjectName(QStringLiteral("ConfiguracionHistorial"));
    setWindowTitle(QStringLiteral("Configuración del historial"));
    setFont(platform::windowFont());
    setMinimumWidth(440);

    m_analyst = new QLineEdit(settings.analyst, this);
    // Only a hint while the field is empty: values() then still gives an empty analyst, not the
    // login name.
    m_analyst->setPlaceholderText(history::loginName());
    m_instrument = new QLineEdit(settings.instrument, this);
    auto *form = new QFormLayout;
    form->addRow(buddyLabel(QStringLiteral("&Analista:"), m_analyst, this), m_analyst);
    form->addRow(buddyLabel(QStringLiteral("&Equipo:"), m_instrument, this), m_instrument);

    m_shared = new QGroupBox(QStringLiteral("Historial &compartido (PostgreSQL)"), this);
    // Unticking the group disables its fields but keeps their contents, so values() returns the
    // server's data even when the history is not shared.
    m_shared->setCheckable(true);
    m_shared->setChecked(settings.shared);
    m_host = new QLineEdit(settings.server.host, m_shared);
    m_host->setPlaceholderText(QStringLiteral("servidor.lab o /carpeta/del/socket"));
    m_port = new QSpinBox(m_shared);
    // The range must be set before the value: a spin box starts with a maximum of 99 and would cut
    // 5432 down to it.
    m_port->setRange(1, 65535);
    m_port->setValue(settings.server.port);
    m_database = new QLineEdit(settings.server.database, m_shared);
    m_user = new QLineEdit(settings.server.user, m_shared);
    m_sslmode = new QComboBox(m_shared);
    m_sslmode->addItems(kSslModes);
    const int mode = int(kSslModes.indexOf(settings.server.sslmode));
    // An sslmode not in the list, an empty one included, gives -1 and shows "prefer", the entry at
    // index 2. Accepting the dialog then returns "prefer" in its place.
    m_sslmode->setCurrentIndex(mode >= 0 ? mode : 2);
    m_password = new QLineEdit(m_shared);
    m_password->setEchoMode(QLineEdit::Password);
    auto *note
        = new QLabel(QStringLiteral("La contraseña no se guarda: sirve hasta que se cierre el programa. "
                                    "Si se deja vacía, se usa el archivo ~/.pgpass de libpq."),
                     m_shared);
    note->setWordWrap(true);
    m_test = new QPushButton(QStringLiteral("P&robar conexión"), m_shared);
    // Push buttons in a dialog are auto-default; without this, Enter could start a connection test
    // instead of accepting.
    m_test->setAutoDefault(false);
    auto *serverForm = new QFormLayout(m_shared);
    serverForm->addRow(buddyLabel(QStringLiteral("&Servidor:"), m_host, m_shared), m_host);
    serverForm->addRow(buddyLabel(QStringLiteral("&Puerto:"), m_port, m_shared), m_port);
    serverForm->addRow(buddyLabel(QStringLiteral("&Base de datos:"), m_database, m_shared), m_database);
    serverForm->addRow(buddyLabel(QStringLiteral("&Usuario:"), m_user, m_shared), m_user);
    serverForm->addRow(buddyLabel(QStringLiteral("Cifrado (ss&lmode):"), m_sslmode, m_shared), m_sslmode);
    serverForm->addRow(buddyLabel(QStringLiteral("C&ontraseña:"), m_password, m_shared), m_password);
    serverForm->addRow(note);
    serverForm->addRow(m_test);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Aceptar"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_shared);
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_test, &QPushButton::clicked, this, &HistorySettingsDialog::testConnection);
    m_analyst->setFocus();
    setUpToolWindow(*this, QStringLiteral("'Herramientas|Historial de muestras'"));
}

history::Settings HistorySettingsDialog::values() const
{
    history::Settings settings;
    settings.analyst = m_analyst->text().trimmed();
    settings.instrument = m_instrument->text().trimmed();
    settings.shared = m_shared->isChecked();
    // Set whether or not the group is ticked; the shared flag alone tells if the server is to be
    // used. The password is left out of these settings, and callers take it from password().
    settings.server.kind = history::Location::Kind::Postgres;
    settings.server.host = m_host->text().trimmed();
    settings.server.port = m_port->value();
    settings.server.database = m_database->text().trimmed();
    settings.server.user = m_user->text().trimmed();
    settings.server.sslmode = m_sslmode->currentText();
    return settings;
}

QString HistorySettingsDialog::password() const
{
    // Not trimmed, unlike the other texts, since spaces can be part of a password.
    return m_password->text();
}

history::Location HistorySettingsDialog::server() const
{
    history::Location location = values().server;
    location.password = password();
    return location;
}

void HistorySettingsDialog::testConnection()
{
    // Shared by every dialog of the program, so that each attempt gets a name of its own: the
    // first ends in 0, the next in 1.
    static std::atomic<int> next {0};
    // Read once, so that the message below describes the same server that was tried.
    const history::Location location = server();
    platform::guarded(m_messages, this, [&] {
        // Read only: trying a server creates nothing on it.
        history::Store store(location, QStringLiteral("zintra-historysettings-%1").arg(next++),
                             history::Access::ReadOnly);
        // Reached only when the store was opened without raising an error. The store is local to
        // this block and is closed when it ends, so a test leaves no store open for later use.
        m_messages.showMessage(this, QStringLiteral("Conexión correcta con %1.").arg(location.describe()));
    });
}

} // namespace app
