/*
 * Turns system error numbers, C-library reason texts and engine result codes into Spanish by
 * scanning two fixed tables in order, and formats counts with thousands points. system() and
 * systemMessage() share the errno table. engine() handles unique-key failures first, then tries
 * the extended code, then its primary code, and builds a general sentence with the number when no
 * entry matches. No function keeps state between calls.
 */
#include "platform/ErrorText.h"

#include <cerrno>
#include <cstring>

#include <sqlite3.h>

namespace desklab::ErrorText {

namespace {

// One errno value paired with its Spanish reason; lookups take the first entry whose code is
// equal.
struct SystemText
{
    int code;
    const char* text;
};

// The reasons a user can meet when files are read, written, renamed or locked.
constexpr SystemText SystemTexts[] = {
    {EPERM, "la operación no está permitida"},
    {ENOENT, "no existe el archivo o la carpeta"},
    {EIO, "error de lectura o escritura en el disco"},
    {ENXIO, "el dispositivo no está disponible"},
    {EBADF, "el archivo no está abierto"},
    {EAGAIN, "el recurso no está disponible en este momento; vuelva a intentarlo"},
    {ENOMEM, "no hay memoria suficiente"},
    {EACCES, "no tiene permiso para usar el archivo o la carpeta"},
    {EBUSY, "el archivo o el dispositivo está en uso"},
    {EEXIST, "ya existe un archivo con ese nombre"},
    {EXDEV, "no se puede mover el archivo a otro disco"},
    {ENODEV, "el dispositivo no existe"},
    {ENOTDIR, "una parte de la ruta no es una carpeta"},
    {EISDIR, "es una carpeta, no un archivo"},
    {EINVAL, "el nombre o el valor no es válido"},
    {ENFILE, "hay demasiados archivos abiertos en el sistema"},
    {EMFILE, "hay demasiados archivos abiertos"},
    {ETXTBSY, "el archivo está en uso"},
    {EFBIG, "el archivo es demasiado grande"},
    {ENOSPC, "el disco está lleno"},
    {ESPIPE, "el archivo no admite esta operación"},
    {EROFS, "el disco o la carpeta es de solo lectura"},
    {EMLINK, "demasiados enlaces"},
    {ENAMETOOLONG, "el nombre del archivo es demasiado largo"},
    {ENOLCK, "no se puede bloquear el archivo"},
    {ENOTEMPTY, "la carpeta no está vacía"},
    {ELOOP, "la ruta tiene demasiados enlaces simbólicos"},
    {EDQUOT, "se ha superado la cuota de disco"},
    {ESTALE, "el archivo de red ya no está disponible"},
    {ETIMEDOUT, "se ha agotado el tiempo de espera"},
    {ECONNREFUSED, "la conexión ha sido rechazada"},
    {EHOSTUNREACH, "no se puede llegar al equipo de la red"},
};

// An engine result code, primary or extended, paired with its Spanish reason.
struct EngineText
{
    int code;
    const char* text;
};

// Extended codes first: the primary code is looked up when the extended one has no text.
constexpr EngineText EngineTexts[] = {
    {SQLITE_CONSTRAINT_NOTNULL, "falta un valor obligatorio"},
    {SQLITE_CONSTRAINT_CHECK, "un valor no cumple las reglas del campo"},
    {SQLITE_IOERR_WRITE, "no se puede escribir en el disco"},
    {SQLITE_IOERR_READ, "no se puede leer del disco"},
    {SQLITE_IOERR_FSYNC, "no se pueden guardar los datos en el disco"},
    {SQLITE_IOERR_LOCK, "no se puede bloquear el archivo"},
    {SQLITE_IOERR_ACCESS, "no tiene permiso para usar el archivo o su carpeta"},
    {SQLITE_CANTOPEN_ISDIR, "es una carpeta, no un archivo"},
    {SQLITE_CANTOPEN_FULLPATH, "la carpeta no existe"},
    {SQLITE_ERROR, "error en la base de datos"},
    {SQLITE_INTERNAL, "error interno del motor de base de datos"},
    {SQLITE_PERM, "no tiene permiso para usar el archivo"},
    {SQLITE_ABORT, "la operación se ha interrumpido"},
    {SQLITE_BUSY, "el archivo está bloqueado por otro usuario o programa"},
    {SQLITE_LOCKED, "el archivo está bloqueado por otro usuario o programa"},
    {SQLITE_NOMEM, "no hay memoria suficiente"},
    {SQLITE_READONLY, "el archivo es de solo lectura"},
    {SQLITE_INTERRUPT, "la operación se ha interrumpido"},
    {SQLITE_IOERR, "error de lectura o escritura en el disco"},
    {SQLITE_CORRUPT, "el archivo está dañado"},
    {SQLITE_NOTFOUND, "no se encuentra lo pedido"},
    {SQLITE_FULL, "el disco está lleno"},
    {SQLITE_CANTOPEN,
     "no se puede abrir el archivo: la carpeta no existe o no tiene permiso para usarla"},
    {SQLITE_PROTOCOL, "el archivo está bloqueado por otro usuario o programa"},
    {SQLITE_SCHEMA, "la estructura de la base de datos ha cambiado"},
    {SQLITE_TOOBIG, "un valor es demasiado largo"},
    {SQLITE_CONSTRAINT, "un valor no cumple las reglas de la tabla"},
    {SQLITE_MISMATCH, "un valor no es del tipo del campo"},
    {SQLITE_MISUSE, "error interno en el uso de la base de datos"},
    {SQLITE_NOLFS, "el archivo es demasiado grande para este sistema"},
    {SQLITE_AUTH, "no tiene autorización"},
    {SQLITE_RANGE, "error interno en el uso de la base de datos"},
    {SQLITE_NOTADB, "el archivo no es una base de datos de DESKLAB o la contraseña no es válida"},
};

// Linear search that returns nullptr when the code has no entry, so engine() can fall back to the
// primary code and then to the numbered sentence.
const char* engineText(int code)
{
    for (const EngineText& t : EngineTexts) {
        if (t.code == code) {
            return t.text;
        }
    }
    return nullptr;
}

// "UNIQUE constraint failed: RESPUESTAS.grupo, RESPUESTAS.num_p": a repeated workstation when
// the key of the workstations is named, another repeated key otherwise.
QString duplicateText(const QString& englishMessage)
{
    // Everything after the first colon, in lower case: for the example message this is "
    // respuestas.grupo, respuestas.num_p", so both field names are found whatever their case.
    const QString fields = englishMessage.section(QLatin1Char(':'), 1).toLower();
    // Both names must appear; a constraint that names only one of them gets the general text.
    if (fields.contains(QLatin1String("grupo")) && fields.contains(QLatin1String("num_p"))) {
        return QStringLiteral("ya existe un puesto con el mismo grupo y número de puesto");
    }
    // Also the text for a message without a colon, since section() then gives an empty string.
    return QStringLiteral("ya existe una fila con la misma clave");
}

} // namespace

// The first table entry with the same number wins; an unknown number, say 999, gives "error del
// sistema número 999".
QString system(int errnoValue)
{
    for (const SystemText& t : SystemTexts) {
        if (t.code == errnoValue) {
            return QString::fromUtf8(t.text);
        }
    }
    return QStringLiteral("error del sistema número %1").arg(errnoValue);
}

QString systemMessage(const QString& message)
{
    const QString trimmed = message.trimmed();
    // Blank text comes back exactly as given, spaces included, and is never matched against the
    // table.
    if (trimmed.isEmpty()) {
        return message;
    }
    for (const SystemText& t : SystemTexts) {
        // The C library's own wording for each number, decoded with the local 8-bit encoding, so
        // the match follows the language the library speaks.
        const QString english = QString::fromLocal8Bit(std::strerror(t.code));
        // Matches the bare reason, or a reason after a ": " prefix as in "/tmp/x: No space left on
        // device", ignoring case; a reason in the middle of the text is not matched.
        if (trimmed.compare(english, Qt::CaseInsensitive) == 0 ||
            trimmed.endsWith(QLatin1String(": ") + english, Qt::CaseInsensitive)) {
            return QString::fromUtf8(t.text);
        }
    }
    // Unmatched text, including text already in Spanish, is returned untrimmed.
    return message;
}

QString engine(int extendedCode, const QString& englishMessage)
{
    // Unique and primary-key failures are told apart by the fields the message names, so these
    // codes never reach the tables.
    if (extendedCode == SQLITE_CONSTRAINT_UNIQUE || extendedCode == SQLITE_CONSTRAINT_PRIMARYKEY) {
        return duplicateText(englishMessage);
    }
    if (const char* text = engineText(extendedCode)) {
        return QString::fromUtf8(text);
    }
    // The low eight bits of an extended code are its primary code, so an extended code without an
    // entry of its own, such as SQLITE_IOERR_SHORT_READ, gets the SQLITE_IOERR text.
    if (const char* text = engineText(extendedCode & 0xff)) {
        return QString::fromUtf8(text);
    }
    // Reached only when neither the extended nor the primary code has an entry; the sentence
    // carries the full extended code.
    return QStringLiteral("error del motor de base de datos número %1").arg(extendedCode);
}

QString count(qint64 n)
{
    // Groups the digits of the absolute value and puts the sign back at the end.
    QString digits = QString::number(n < 0 ? -n : n);
    // Inserts from the right in steps of three: "1234567" gets a point at index 4 and then at
    // index 1, giving "1.234.567"; three or fewer digits get none.
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3) {
        digits.insert(i, QLatin1Char('.'));
    }
    // For -60000 this yields "-60.000".
    return n < 0 ? QLatin1Char('-') + digits : digits;
}

} // namespace desklab::ErrorText
