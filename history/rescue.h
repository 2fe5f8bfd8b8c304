#pragma once
// Rescue files: where records go when their history cannot take them (a
// damaged file, a full disk, a lock that is never let go), so that a
// measurement is never only in memory. A rescue file is a small history of
// its own, "historial-rescate-AAAA-MM-DD_HH-MM-SS-mmm.sqlite", made fresh
// beside the history (or, when that folder cannot be written, in the user's
// data folder), never over anything. The history window offers to merge
// them into the history: by UUID, so a record is never stored twice however
// often a file is merged.
//
// A rescue file that could not be written whole is removed: no empty or
// partial file is left to look like a rescue.

#include "history/location.h"
#include "history/record.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace history {

class Store;

// A run's rescue file, opened on first use and kept for the run's later
// records.
class RescueFile
{
public:
    // history: the history that failed (its folder is the first choice).
    RescueFile(Location history, QString connectionName);
    ~RescueFile();

    // Writes records into the rescue file (one transaction); true when
    // they are there. On failure, problem() says why, naming the folders
    // tried.
    bool keep(const std::vector<Record> &records, bool queueForServer);
    QString path() const { return m_path; } // empty until a record is kept
    QString problem() const { return m_problem; }

private:
    Location m_history;
    QString m_connection;
    QString m_path;
    QString m_problem;
    std::unique_ptr<Store> m_store;
};

// The rescue files of a history, in its folder and the user's data folder,
// oldest first.
QStringList rescueFilesFor(const Location &history);

// What the history window offers to merge into the history it shows: the
// rescue files of the workstation's local history and, when it shows a
// shared server, the local history itself (records made before the server
// was set, which its queue never held).
QStringList mergeCandidates(const Location &local, const Location &shown);

// Copies every record of a SQLite history or rescue file into `into`, with
// its audit trail; what is there already (by UUID) is left as it is, so a
// file merged twice adds nothing the second time. The file is only read.
// Raises platform::Error naming the file; "El archivo elegido es el propio
// historial: <file>" when it is the history merged into.
struct MergeResult
{
    int found = 0; // records in the file
    int added = 0; // of them, new in `into`
};
MergeResult mergeRecords(const QString &sqlitePath, Store &into);

// "Incorporados a historial.sqlite (en este equipo): 1 registro nuevo de
// /…/historial-rescate-1.sqlite (1 ya estaba)"; from in native separators.
QString mergedText(const MergeResult &merged, const Location &into, const QString &from);

} // namespace history
