#pragma once
// Follows the main window's table and hands each of its states to a
// files::RecoveryWriter, which keeps them as recovery copies on its own
// thread. On the window's thread only the cells are copied (their texts are
// shared, not duplicated); encoding and writing happen on the writer's.

#include "files/recovery.h"

#include <QObject>

#include <cstdint>
#include <memory>

class TForm1;

namespace app {

class RecoveryRecorder : public QObject
{
public:
    // Becomes a child of form and follows it from now on.
    RecoveryRecorder(TForm1 &form, const QString &folder);
    ~RecoveryRecorder() override;

    files::RecoveryWriter &writer() { return *m_writer; }
    // The table now in the window was opened from a recovery copy: it is
    // kept already, and only a change makes a new copy of it.
    void tableRecovered();

private:
    void tableStarted();
    void tableChanged();
    files::RecoveryState currentState() const;

    TForm1 &m_form;
    std::uint64_t m_table = 0;
    std::unique_ptr<files::RecoveryWriter> m_writer;
};

} // namespace app
