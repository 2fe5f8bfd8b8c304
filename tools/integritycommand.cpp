/*
 * Runs the two integrity modes of the command line, one that checks a history's chain and one that
 * sets up a server. The arguments are read in full first, then the combination is checked, and
 * only then is a history location worked out and used. Checking opens the store for reading and
 * hands its report to printReport, which derives the exit code from it. A platform::Error from
 * either mode ends in one handler, as a message on err and exit code 1.
 */
#include "tools/integritycommand.h"

#include "history/serversetup.h"
#include "history/store.h"
#include "platform/error.h"
#include "tools/historycommand.h"
#include "tools/options.h"

#include <string>

namespace tools {

const char kIntegrityHelp[] = R"(
Integridad del historial:
  --verify             recalcula la cadena de eslabones (SHA-256) del
                       historial y escribe el número de registros y de
                       cambios, el último eslabón y «Historial íntegro»
                       (salida 0), o cada registro, cambio o vino de un
                       ensayo cuyo contenido, orden o presencia rompe la
                       cadena (salida 4); 1 si no se puede leer
  --setup-server       prepara un historial compartido (--database
                       postgresql://…) para que el propio servidor impida
                       cambiar o borrar lo registrado; lo ejecuta una vez el
                       administrador del servidor
)";

bool wantsIntegrity(std::span<const std::string_view> arguments)
{
    for (const std::string_view argument : arguments) {
        if (argument == "--")
            return false;
        if (argument == "--verify" || argument == "--setup-server")
            return true;
    }
    return false;
}

namespace {

// The flush is part of the test because a buffered write can fail only when it reaches the file.
// If the report cannot be written the result is kVerifyUnreadable even for an intact chain, so
// exit code 0 means that the verdict was also delivered.
int printReport(const history::ChainReport &report, std::FILE *out)
{
    std::string text;
    for (const QString &line : history::reportLines(report))
        text += outputText(line.toStdString()) + '\n';
    if (std::fwrite(text.data(), 1, text.size(), out) != text.size() || std::fflush(out) != 0)
        return kVerifyUnreadable;
    return report.intact() ? kVerifyIntact : kVerifyBroken;
}

} // namespace

int runIntegrityCommand(std::span<const std::string_view> arguments, std::FILE *out, std::FILE *err)
{
    HistoryOptions options;
    bool verify = false, setup = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string problem;
        if (arguments[i] == "--verify")
            verify = true;
        else if (arguments[i] == "--setup-server")
            setup = true;
        else if (takeHistoryOption(arguments, i, options, problem) && !options.record) {
            // Only --database gets here. --record is recognised too, but it sets options.record,
            // which makes the condition above false and sends it to the unknown option error
            // below. A --database without a value arrives with problem filled in.
            if (!problem.empty())
                return usageError(err, problem);
        } else
            return usageError(err,
                              "opción desconocida con «" + std::string(setup ? "--setup-server" : "--verify")
                                  + "»: «" + std::string(arguments[i]) + "»");
    }
    // Tested after the loop so that the two options are refused together in whichever order they
    // were given.
    if (verify && setup)
        return usageError(err, "«--verify» y «--setup-server» se usan por separado");
    // Setup changes a server, so the target has to be named; without this test historyLocation
    // would fall back to the user's own history.
    if (setup && !options.database)
        return usageError(err, "«--setup-server» necesita «--database postgresql://…»");
    // historyLocation is inside the try because it raises platform::Error for a URI it cannot
    // read, and that must end in a message like a failure of the store.
    try {
        const history::Location location = historyLocation(options);
        if (setup) {
            history::setUpServer(location);
            std::fprintf(out, "Servidor protegido: %s\n", location.describe().toUtf8().constData());
            return std::fflush(out) == 0 ? 0 : 1;
        }
        // Reading only: a file is neither created, upgraded nor locked.
        history::Store store(location, QStringLiteral("zintra-calc"), history::Access::ReadOnly);
        return printReport(store.verifyChain(), out);
    } catch (const platform::Error &error) {
        std::fprintf(err, "%s: %s\n", kProgram, error.what());
        return kVerifyUnreadable;
    }
}

} // namespace tools
