#pragma once
// The main window: the measurement fields, the results table, the two
// pictures of the CIELAB space, the menus, and the program's state
// FilaActual, NumOrden and EspesorRef.
//
// Its handlers live in one file per family of commands, each calling its
// subsystem's core (all in this folder):
//   u1zintra.cpp            the layout, the menus, key handling and forwarding
//   u1zintra_calculate.cpp  Calcular, Enter in a field, the table, numbering
//   u1zintra_diagram.cpp    the two pictures and the samples' markers
//   u1zintra_files.cpp      Nuevo, Borrar todo, Abrir and Guardar (.vld)
//   u1zintra_print.cpp      Imprimir: the one-page report
//   u1zintra_exchange.cpp   Ctrl+C, Ctrl+V, Importar mediciones, CSV, Excel, PDF
//   u1zintra_compare.cpp    Comparación de color and every sample's marker
//   u1zintra_spectra.cpp    Espectros, and rows other windows add to the table
//   u1zintra_indices.cpp    Intensidad y tonalidad (OIV)
//   u1zintra_history.cpp    recording each sample; Historial de muestras
//   u1zintra_recovery.cpp   Recuperar: the recovery copies
//   u1zintra_shell.cpp      Ayuda and Acerca de
// Beside them: u4zintra_numbering (TForm4), recoveryrecorder (writes the
// recovery copies), menushortcuts, historylink (the main window's link to
// the measurement history).

#include "app/windows/indiceswindow.h"
#include "colour/coordinates.h"

#include <QMainWindow>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

class QAction;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QStatusBar;
class QPrinter;

namespace platform {
class ImageControl;
class Messages;
class StringGrid;
} // namespace platform

namespace print {
class PrintDialog;
} // namespace print

namespace colour {
enum class Field;
struct MeasurementTexts;
} // namespace colour
namespace app {
class BlendWindow;
class HistoryLink;
class HistoryWindow;
class InstrumentWatch;
class RecoveryRecorder;
class ResultsTable;
} // namespace app
namespace history {
struct Location;
struct Record;
} // namespace history

class TForm2;
class TForm3;
class TForm4;
class SpectraWindow;
class ComparisonWindow;
class IndicesWindow;

class TForm1 : public QMainWindow
{
    Q_OBJECT
public:
    explicit TForm1(platform::Messages &messages, QWidget *parent = nullptr);
    ~TForm1() override;

    // The windows the handlers use, attached once they exist (as the tests
    // do).
    void attachWindows(TForm2 *about, TForm3 *help, TForm4 *numbering);
    // Or, for About, Help and the numbering dialog, how to make them: the
    // first command that needs one makes it (none is seen at start-up, so
    // start-up does not wait). Until the numbering dialog is made, numbering
    // is off, as the dialog starts.
    void attachWindowMakers(std::function<TForm2 *()> about, std::function<TForm3 *()> help,
                            std::function<TForm4 *()> numbering = {});

    // Controls, named as in the window's layout.
    QFrame *Panel1 = nullptr;
    QGroupBox *GroupBox1 = nullptr;
    QRadioButton *RadioButton1 = nullptr;
    QRadioButton *RadioButton2 = nullptr;
    QLabel *Label6 = nullptr;
    QLineEdit *NomMuestra = nullptr;
    QLabel *Label4 = nullptr;
    QLineEdit *Espesor = nullptr;
    QLabel *Label5 = nullptr;
    QGroupBox *GroupBox2 = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *Label3 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Label12 = nullptr;
    QLineEdit *PrimLong = nullptr;
    QLineEdit *SegLong = nullptr;
    QLineEdit *TercLong = nullptr;
    QLineEdit *CuartLong = nullptr;
    QLabel *Image1 = nullptr;
    QLabel *Label10 = nullptr;
    QLabel *Label11 = nullptr;
    QPushButton *Calcular = nullptr;
    QPushButton *Guardar = nullptr;
    QFrame *Panel3 = nullptr;
    QLabel *Label7 = nullptr;
    QFrame *Panel4 = nullptr;
    QLabel *Label8 = nullptr;
    platform::StringGrid *Resultados1 = nullptr;
    QFrame *Panel2 = nullptr;
    platform::ImageControl *Imagen = nullptr;
    platform::ImageControl *Image2 = nullptr;
    QFrame *Panel5 = nullptr;
    QStatusBar *StatusBar1 = nullptr;

    // The main menu and its items; separators are actions too, so that a
    // position in a menu is a position in its action list.
    QMenuBar *Principal = nullptr;
    QMenu *Archivo = nullptr;
    QMenu *Edicin1 = nullptr;
    QMenu *Opciones1 = nullptr;
    QMenu *Herramientas1 = nullptr;
    QMenu *Ayuda1 = nullptr;
    QAction *Nuevo1 = nullptr;
    QAction *Abrir1 = nullptr;
    QAction *Guardar1 = nullptr;
    QAction *Imprimir1 = nullptr;
    QAction *Salir1 = nullptr;
    QAction *Borrartodo1 = nullptr;
    QAction *Nmerodemuestra1 = nullptr;
    QAction *Ayuda = nullptr;
    QAction *Acercade1 = nullptr;
    // The tools menu, between Opciones and Ayuda.
    QAction *Recuperar1 = nullptr;
    QAction *Espectros1 = nullptr;
    QAction *Comparacion1 = nullptr;
    QAction *Mostrartodas1 = nullptr;
    QAction *Copiartabla1 = nullptr;
    QAction *Importarmediciones1 = nullptr;
    QAction *ExportarCSV1 = nullptr;
    QAction *ExportarExcel1 = nullptr;
    QAction *ExportarPDF1 = nullptr;
    QAction *Indices1 = nullptr;
    QAction *Historial1 = nullptr;
    QAction *Mezcla1 = nullptr; // Ensayos de mezcla
    QMenu *PopupMenu1 = nullptr;

    // Printing.
    // The print dialog and its printer, made on the first Print (a child
    // of the window).
    print::PrintDialog *PrintDialog1 = nullptr;

    // Handlers.
    void FormCreate();
    void CalcularClick();
    void GuardarClick();
    void Resultados1SelectCell(int Col, int Row, bool &CanSelect);
    void Borrartodo1Click();
    void Abrir1Click();
    void Guardar1Click();
    void Imprimir1Click();
    void Salir1Click();
    void Nmerodemuestra1Click();
    void AyudaClick();
    // The Help, scrolled to a tool window's topic (F1 there).
    void showHelpTopic(const QString &topic);
    void Acercade1Click();
    void Nuevo2Click();
    void Abrir2Click();
    void Guardar2Click();
    void Borrartodo2Click();
    void Imprimir2Click();
    void Ayuda2Click();
    void Nmerodemuestra2Click();
    void Salir2Click();
    // The tools menu.
    void Recuperar1Click();
    void Espectros1Click();
    void Comparacion1Click();
    void Mostrartodas1Click();
    void Copiartabla1Click();
    void Importarmediciones1Click();
    void ExportarCSV1Click();
    void ExportarExcel1Click();
    void ExportarPDF1Click();
    void Indices1Click();
    void Historial1Click();
    void Mezcla1Click();
    // A row of the intensity and shade window, recorded in the history.
    void RegistrarIndices(const IndicesWindow::Row &row);

    // The results table.
    void PrepararTabla();
    void EscribirFila(const QString &etiqueta, const colour::Coordenadas &coordenadas);
    void AvanzarFila();
    // One sample through the Calculate command, for Calcular and the import
    // alike: EspesorRef, the checks and the computation, the row, its marker
    // and the advance. Returns the missing field (nothing written); raises
    // platform::Error for a refused conversion or computation (nothing
    // written) or for a failing marker or advance (the row stays written and
    // rowWritten says so).
    std::optional<colour::Field> AgregarMuestra(const QString &nombre, const colour::MeasurementTexts &texts,
                                                std::int32_t espesorRef, bool &rowWritten);
    // A computed sample into the table as Calculate writes it: the label
    // (numbered when numbering is on), the row, its marker and the advance
    // with the 50-sample message. rowWritten turns true once the row is
    // written, even when the marker or the advance then raises.
    void AnotarMuestra(const QString &nombre, const colour::Coordenadas &coordenadas, bool &rowWritten);
    // Sample numbering.
    QString EtiquetaMuestra() const;
    QString EtiquetaMuestra(const QString &nombre) const;
    void AvanzarNumOrden();
    void ReiniciarNumeracion();
    void setNumOrden(std::int32_t value) { NumOrden = value; }
    // The pictures and the markers.
    void DibujarPlanoAB();
    void DibujarEscalaL();
    void DibujarMarca(int n, double a, double b, double L);
    // Several computed samples into the table (the Espectros window, the
    // history), each written as Calculate writes a row: label (the name,
    // numbered like NomMuestra), the eight cells, the marker, the advance.
    // After the 50th row the rest are left out (rather than each overwriting
    // row 50; a table already full takes one into row 50, as Calculate
    // would). Reported once by InformarFilasAnadidas. Emits tableChanged()
    // once. Returns the rows written.
    int AnadirMuestras(const QList<QPair<QString, colour::Coordenadas>> &muestras);
    // The one report of a multi-row add: the status bar names the rows
    // written ("3 muestras añadidas a las filas 14–16") and the table
    // scrolls to them; when the table filled up, one message says how many
    // samples went in and how many did not, in place of Calculate's
    // "Numero máximo de muestras = 50".
    void InformarFilasAnadidas(int written, int firstRow, qsizetype left);
    // The Espectros and comparison windows, each made on first use.
    SpectraWindow *spectraWindow() const { return m_spectra; }
    ComparisonWindow *comparisonWindow() const { return m_comparison; }
    // The intensity and shade window, made on first use.
    IndicesWindow *indicesWindow() const { return m_indices; }
    // The blend-trials window, made on first use.
    app::BlendWindow *blendWindow() const { return m_blend; }
    // Result files.
    void EscribirArchivo(const QString &path);
    void LeerArchivo(const QString &path);
    // Results out and measurements in (u1zintra_exchange.cpp).
    void CopiarSeleccion();
    void PegarMediciones();
    void ImportarTexto(const QString &text);
    void EscribirCsv(const QString &path, bool semicolon);
    // The table rows whose texts were cut to a workbook cell's 32,767 characters.
    QList<int> EscribirXlsx(const QString &path);
    void EscribirInformePdf(const QString &path);

    // Opens a result file as Open does once a file is chosen: Clear all,
    // the read, the caption, the rows shown. Raises what the read raises.
    void openTableFile(const QString &path, const QString &caption);

    // Recovery copies: from now on every change of the table is kept in
    // folder (files/recovery.h); the recovery command lists that folder.
    void keepRecoveryCopies(const QString &folder);
    app::RecoveryRecorder *recovery() const { return m_recovery; }

    // The measurement history: from now on every sample that enters the
    // table is recorded (u1zintra_history.cpp). settingsFile keeps the
    // analyst, instrument and server (empty: the program's settings).
    void keepHistory(const history::Location &local, const QString &settingsFile = QString());
    app::HistoryLink *history() const { return m_history; }
    // The instrument's folder (u1zintra_spectra.cpp): when "siempre" is
    // chosen, watched from a moment after the window is shown (never on the
    // start-up path), its files going to the Espectros window, which is
    // made for them if need be. Made with the Espectros window otherwise.
    void watchInstrumentFolderSoon();
    app::InstrumentWatch &instrumentWatch();
    // The folder is being watched (false before the watch is made).
    bool watchingInstrumentFolder() const;
    // The results table as the tool windows see it.
    app::ResultsTable &resultsTable();
    // A sample that Calculate or the import wrote into the table, recorded
    // with its texts as typed (nothing without a history).
    void RegistrarMuestra(const QString &nombre, const QString &etiqueta,
                          const colour::MeasurementTexts &texts, std::int32_t espesorRef,
                          const colour::Coordenadas &coordenadas);

    // Read-only views of the state, for the other windows and the tests.
    std::int32_t filaActual() const { return FilaActual; }
    std::int32_t numOrden() const { return NumOrden; }
    std::int32_t espesorRef() const { return EspesorRef; }
    platform::Messages &messages() const { return m_messages; }
    // The main-menu item at a position of a menu, separators counted.
    QAction *menuItem(QMenu *menu, int position) const;

signals:
    // The table's cells or FilaActual changed: after a calculation, an edit
    // of a cell, Open, New, Clear all or an import. The recovery copies and
    // the comparison window follow the table through it.
    void tableChanged();
    // A new table begins: New, Clear all, and Open (through Clear all).
    void tableStarted();

private:
    void buildControls(QWidget *content);
    void buildMenus();
    void buildPopupMenu();
    // A window of ours shown beside this one, in front, with the focus.
    static void bringForward(QWidget *window)
    {
        window->show();
        window->raise();
        window->activateWindow();
    }

    std::int32_t FilaActual = 1;
    std::int32_t NumOrden = 0;
    std::int32_t EspesorRef = 0;
    // A multi-row add is under way: its report replaces the 50-sample message.
    bool m_severalRows = false;

    platform::Messages &m_messages;
    TForm2 *m_about = nullptr;
    TForm3 *m_help = nullptr;
    TForm4 *m_numbering = nullptr;
    std::function<TForm2 *()> m_makeAbout;
    std::function<TForm3 *()> m_makeHelp;
    std::function<TForm4 *()> m_makeNumbering;
    QScrollArea *m_scroll = nullptr;
    SpectraWindow *m_spectra = nullptr;
    ComparisonWindow *m_comparison = nullptr;
    IndicesWindow *m_indices = nullptr;

    // What the two file dialogs remember for the whole run.
    QString m_saveFileName = QStringLiteral("Coordenadas");
    QString m_openFileName;

    app::RecoveryRecorder *m_recovery = nullptr; // a child of the window
    app::HistoryLink *m_history = nullptr; // a child of the window
    app::ResultsTable *m_resultsTable = nullptr; // a child of the window, made on first use
    app::HistoryWindow *m_historyWindow = nullptr; // made on first use
    app::BlendWindow *m_blend = nullptr; // made on first use
    app::InstrumentWatch *m_instrumentWatch = nullptr; // a child of the window, made on first use

    // The Espectros window, made if it is not yet (raises as making it does).
    SpectraWindow &spectraWindowMade();
};
