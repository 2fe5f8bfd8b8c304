#pragma once
// zintra-calc and the history's integrity.
//
// --verify [--database URI] recomputes the history's chain
// (history/chain.h) and prints
//   Registros: N
//   Cambios: N            (audit rows: corrections, voids, links)
//   Vinos de ensayos: N
//   Último eslabón: <64 hexadecimal digits>
//   Historial íntegro
// with exit 0; or one line per record, audit row or wine whose content,
// order or presence breaks the chain ("Registro <UUID> (posición N): …"),
// then "Historial alterado: N problemas", with exit 4; or a message for a
// history it cannot read, on standard error, with exit 1.
//
// --setup-server --database postgresql://… sets a shared server up so that
// the database itself enforces the history's rules (history/serversetup.h);
// exit 0, or 1 with the server's reason.

#include <cstdio>
#include <span>
#include <string_view>

namespace tools {

inline constexpr int kVerifyIntact = 0;
inline constexpr int kVerifyUnreadable = 1;
inline constexpr int kVerifyBroken = 4;

extern const char kIntegrityHelp[];

bool wantsIntegrity(std::span<const std::string_view> arguments);
int runIntegrityCommand(std::span<const std::string_view> arguments, std::FILE *out, std::FILE *err);

} // namespace tools
