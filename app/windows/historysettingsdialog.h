#pragma once
// "Configuración del historial": who measures ("Analista", empty for the
// login name), with what ("Equipo"), and the shared PostgreSQL server the
// records go to, if any. The server's password is asked here for this run
// only: the dialog hands it over apart from the settings and never saves
// it; with no password, libpq reads ~/.pgpass (or PGPASSFILE).
//
// "Probar conexión" opens the history at the server entered, as the program
// would, and says whether it answered.

#include "history/settings.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace platform {
class Messages;
}

namespace app {

class HistorySettingsDialog : public QDialog
{
    Q_OBJECT
public:
    HistorySettingsDialog(platform::Messages &messages, const history::Settings &settings, QWidget *parent);

    // The settings as entered (the server's location without a password).
    history::Settings values() const;
    QString password() const;
    // The server entered, with the password, as the test opens it.
    history::Location server() const;

    void testConnection();

    QLineEdit *analyst() const { return m_analyst; }
    QLineEdit *instrument() const { return m_instrument; }
    QGroupBox *shared() const { return m_shared; }
    QLineEdit *host() const { return m_host; }
    QSpinBox *port() const { return m_port; }
    QLineEdit *database() const { return m_database; }
    QLineEdit *user() const { return m_user; }
    QComboBox *sslmode() const { return m_sslmode; }
    QLineEdit *passwordEdit() const { return m_password; }
    QPushButton *testButton() const { return m_test; }

private:
    platform::Messages &m_messages;
    QLineEdit *m_analyst = nullptr;
    QLineEdit *m_instrument = nullptr;
    QGroupBox *m_shared = nullptr;
    QLineEdit *m_host = nullptr;
    QSpinBox *m_port = nullptr;
    QLineEdit *m_database = nullptr;
    QLineEdit *m_user = nullptr;
    QComboBox *m_sslmode = nullptr;
    QLineEdit *m_password = nullptr;
    QPushButton *m_test = nullptr;
};

} // namespace app
