#include "platform/systemerror.h"

#include <cerrno>
#include <cstring>

namespace platform {

std::string systemErrorText(int error)
{
    switch (error) {
    case ENOENT:
        return "no existe";
    case EACCES:
        return "no tiene permiso";
    case EPERM:
        return "la operación no está permitida";
    case EISDIR:
        return "es una carpeta";
    case ENOTDIR:
        return "una parte de la ruta no es una carpeta";
    case ELOOP:
        return "la ruta tiene demasiados enlaces simbólicos";
    case ENAMETOOLONG:
        return "el nombre es demasiado largo";
    case EIO:
        return "error de entrada/salida del disco";
    case ENOSPC:
        return "no queda espacio en el disco";
    case EDQUOT:
        return "se ha agotado la cuota de disco";
    case EROFS:
        return "el disco es de solo lectura";
    case EMFILE:
    case ENFILE:
        return "hay demasiados archivos abiertos";
    case ENOMEM:
        return "no hay memoria suficiente";
    case EBUSY:
        return "está en uso";
    case EFBIG:
        return "el archivo es demasiado grande";
    case EPIPE:
        return "la tubería se ha cerrado";
    case ENXIO:
    case ENODEV:
        return "el dispositivo no existe";
    default:
        break;
    }
    // strerror_r (GNU): the window reads files from more than one thread.
    char buffer[256];
    return ::strerror_r(error, buffer, sizeof buffer);
}

} // namespace platform
