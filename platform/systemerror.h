#pragma once
// The operating system's reason for a failed file operation (an errno
// value), in Spanish, for the program's Spanish messages: "No se puede
// abrir «F»: no existe". The common reasons have our own words; any other
// is the system's text (std::strerror, in the C library's language).
//
// The result-file messages that keep the original program's English texts
// ("Cannot open file \"F\": No such file or directory", files/resultfile.h)
// do not use this.

#include <string>

namespace platform {

//   ENOENT        no existe
//   EACCES        no tiene permiso
//   EPERM         la operación no está permitida
//   EISDIR        es una carpeta
//   ENOTDIR       una parte de la ruta no es una carpeta
//   ELOOP         la ruta tiene demasiados enlaces simbólicos
//   ENAMETOOLONG  el nombre es demasiado largo
//   EIO           error de entrada/salida del disco
//   ENOSPC        no queda espacio en el disco
//   EDQUOT        se ha agotado la cuota de disco
//   EROFS         el disco es de solo lectura
//   EMFILE        hay demasiados archivos abiertos (also ENFILE)
//   ENOMEM        no hay memoria suficiente
//   EBUSY         está en uso
//   EFBIG         el archivo es demasiado grande
//   EPIPE         la tubería se ha cerrado (whoever read the output is gone)
//   ENXIO, ENODEV el dispositivo no existe
std::string systemErrorText(int error);

} // namespace platform
