#pragma once

// The archive's messages, exactly as the user sees them. A failure message is one of the
// two openings below, the archive's location (never its password) and the reason.
namespace vernoll::archive::texts {

// "%1" is the location, "%2" the reason.
inline constexpr char kUpdateFailed[] = "No se pudo actualizar el archivo de lecturas %1: %2";
inline constexpr char kReadFailed[] = "No se pudo leer el archivo de lecturas %1: %2";

// Reasons. Where the database gave its own text, it follows in parentheses.
inline constexpr char kCorrupt[] = "el archivo est\u00e1 da\u00f1ado o no es una base de datos";
inline constexpr char kNotAnArchive[] =
    "la base de datos no es un archivo de lecturas de este programa";
inline constexpr char kNewerSchema[] =
    "fue escrito por una versi\u00f3n m\u00e1s nueva del programa (esquema %1, este programa "
    "conoce hasta el %2)";
inline constexpr char kLocked[] =
    "otro programa lo est\u00e1 modificando y no lo liber\u00f3 a tiempo";
// "%1" the archive's schema, "%2" this program's.
inline constexpr char kOlderSchema[] =
    "fue escrito por una versi\u00f3n anterior del programa (esquema %1; este programa usa el "
    "%2) y debe actualizarse antes de leerlo: \u00e1bralo una vez con permiso de escritura, con "
    "un comando que escriba en \u00e9l (collect, download o archive import)";
inline constexpr char kReadOnlyFile[] = "el archivo es de solo lectura";
inline constexpr char kReadOnlyFolder[] = "la carpeta %1 es de solo lectura";
inline constexpr char kMissingFolder[] = "la carpeta %1 no existe";
inline constexpr char kFolderNotCreated[] = "no se pudo crear la carpeta %1";
inline constexpr char kDiskFull[] = "el disco est\u00e1 lleno";
inline constexpr char kServerUnreachable[] = "el servidor no responde";
inline constexpr char kServerRefused[] = "el servidor rechaz\u00f3 la conexi\u00f3n";
inline constexpr char kConnectionLost[] = "se perdi\u00f3 la conexi\u00f3n con el servidor";
inline constexpr char kMissingDriver[] = "falta el controlador %1 de Qt (paquete %2)";
inline constexpr char kBadUrl[] =
    "la direcci\u00f3n debe tener la forma postgresql://USUARIO[:CLAVE]@SERVIDOR[:PUERTO]/BASE";
inline constexpr char kOtherSerial[] =
    "una lectura del registrador %1 vino en la descarga del registrador %2";
inline constexpr char kMissingFile[] = "el archivo no existe";
inline constexpr char kIsFolder[] = "es una carpeta, no un archivo";
// "%1": the most values a reading can have.
inline constexpr char kBadReading[] =
    "una lectura no tiene fecha v\u00e1lida o tiene m\u00e1s de %1 valores";
// What archive check finds: "%1" the logger, "%2" the figure, "%3" its row's, "%4" the count.
inline constexpr char kFigureDiffers[] =
    "registrador %1: %2 dice %3 en su fila y %4 en sus lecturas";
inline constexpr char kNotOpen[] = "el archivo no est\u00e1 abierto";
inline constexpr char kDatabaseError[] = "error de la base de datos";

// The counts of one download or import, as the window's success message and the command line
// show them; "%1" new, "%2" already stored, "%3" in conflict.
inline constexpr char kCounts[] = "Archivo: %1 lecturas nuevas, %2 ya guardadas, %3 en conflicto";
// Appended to the counts when readings were stamped later than the PC clock plus one day.
inline constexpr char kFutureCount[] = ", %1 con fecha futura";

}  // namespace vernoll::archive::texts
