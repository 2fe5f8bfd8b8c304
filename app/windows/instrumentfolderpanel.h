#pragma once
// The Espectros window's box for the instrument's folder: the folder chosen
// («Carpeta del instrumento…», «Dejar de vigilar»), the two choices
// («Vigilar siempre (mientras ZINTRA esté abierto)», «Registrar en el
// historial»), the log of what the watch read (time, file, reader, result
// or refusal; newest first, the last kMaxLogRows) and a status line saying
// what the last import did. The watch itself is app::InstrumentWatch; the
// box only shows it and changes its choices, and tells it when the window
// is shown or hidden.

#include <QDateTime>
#include <QGroupBox>
#include <QString>

class QCheckBox;
class QLabel;
class QPushButton;
class QTreeWidget;

namespace platform {
class Messages;
}

namespace app {

class InstrumentWatch;
class StatusLine;

// One line of the log.
struct WatchLogEntry
{
    QDateTime time;
    QString file; // the name, without its folder
    QString reader; // spectra::readerName; empty when refused
    QString result; // the samples and their results, or the refusal
    bool refused = false;
};

class InstrumentFolderPanel : public QGroupBox
{
    Q_OBJECT
public:
    static constexpr int kMaxLogRows = 500;
    InstrumentFolderPanel(platform::Messages &messages, QWidget *parent);

    // The controls work once a watch is attached (the main window's).
    void attach(InstrumentWatch &watch);
    InstrumentWatch *watch() const { return m_watch; }

    // Adds the line at the top of the log and says it in the status line.
    void log(const WatchLogEntry &entry);

    // The commands, as the controls run them.
    void CarpetaClick();
    void DejarClick();

    QPushButton *Carpeta = nullptr;
    QLabel *CarpetaElegida = nullptr;
    QPushButton *Dejar = nullptr;
    QCheckBox *Siempre = nullptr;
    QCheckBox *Registrar = nullptr;
    QTreeWidget *Registro = nullptr;
    StatusLine *Estado = nullptr;

    // The status line's text for a log line.
    static QString statusText(const WatchLogEntry &entry);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showState();

    platform::Messages &m_messages;
    InstrumentWatch *m_watch = nullptr;
};

} // namespace app
