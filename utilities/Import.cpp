#include "utilities/Import.h"

#include "answers/AnswersFile.h"
#include "answers/KeyFile.h"
#include "platform/Database.h"
#include "utilities/ImportCodePage.h"
#include "utilities/PtoReader.h"
#include "utilities/StagedFile.h"

#include <QFile>
#include <QFileInfo>

#include <optional>

namespace desklab::Import {

namespace {

constexpr int ProgressEvery = 256;

const QString InsertSql =
    QStringLiteral("INSERT INTO RESPUESTAS (num_p, puesto, grupo, entidad, Preguntas, FEC_EVALUA, "
                   "Buscar, USUARIO) VALUES (?,?,?,?,?,?,?,?)");

// The empty answers file: the same table and index as every answers file. The password is
// the one typed, blanks included, as the key file keeps it; a blank one gives a plain file.
bool createAnswersFile(Database* db, const QString& path, const QString& password,
                       const QString& fileTitle, DbError* error)
{
    return db->open(path, password, Database::Access::Create, error) &&
           AnswersFile::createSchema(*db, fileTitle, error);
}

Outcome writeRows(PtoReader& reader, Database& db, const QString& password,
                  const Progress& progress, int* imported)
{
    DbError error;
    if (!db.begin(&error)) {
        return Outcome::failed(error.description);
    }
    const int total = reader.recordCount();
    PtoRecord record;
    for (int i = 0; i < total; ++i) {
        if (progress && i % ProgressEvery == 0 && !progress(i, total)) {
            return Outcome::cancelled();
        }
        QString why;
        const PtoReader::Read read = reader.read(i, &record, &why);
        if (read == PtoReader::Read::Deleted) {
            continue;
        }
        if (read == PtoReader::Read::Failed) {
            return Outcome::failed(why);
        }
        const QVariant fecha =
            record.fecha.isValid() ? QVariant(record.fecha.toString(Qt::ISODate)) : QVariant();
        if (!db.exec(InsertSql,
                     {record.numP, record.puesto, record.grupo, record.entidad, record.preguntas,
                      fecha, record.grupo + record.numP, password},
                     &error)) {
            return Outcome::failed(QStringLiteral("Registro %1 (grupo «%2», puesto «%3»): %4")
                                       .arg(record.number)
                                       .arg(record.grupo, record.numP, error.description));
        }
        ++*imported;
    }
    if (progress && !progress(total, total)) {
        return Outcome::cancelled();
    }
    if (!db.commit(&error)) {
        return Outcome::failed(error.description);
    }
    return Outcome::done();
}

// Writes the key file of the new file and renames the finished file into place; when the
// rename fails the key file is put back as it was.
Outcome install(StagedFile& staged, const QString& newPath, const QString& password)
{
    const QString keyPath = MODKEY::keyFilePath(newPath);
    std::optional<QByteArray> before;
    if (QFile old(keyPath); old.open(QIODevice::ReadOnly)) {
        before = old.readAll();
    }
    if (!MODKEY::WriteKeyFile(keyPath, password)) {
        return Outcome::failed(QStringLiteral("No se puede registrar la clave"));
    }
    QString reason;
    if (staged.commit(&reason)) {
        return Outcome::done();
    }
    if (before) {
        QFile old(keyPath);
        if (old.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            old.write(*before);
        }
    } else {
        QFile::remove(keyPath);
    }
    return Outcome::failed(reason);
}

} // namespace

Outcome ImportVersion1(const QString& oldPath, const QString& newPath, const QString& password,
                       bool replace, const Progress& progress, int* imported, int codePage)
{
    int count = 0;
    int& written = imported ? *imported : count;
    written = 0;
    if (QFileInfo::exists(newPath) && !replace) {
        return Outcome::failed(
            QStringLiteral("Ya existe un archivo con el nombre %1.").arg(newPath));
    }
    if (password.size() > MODKEY::MaxPasswordLength || !MODKEY::toWindows1252(password)) {
        return Outcome::failed(QStringLiteral("La contraseña admite como máximo 14 caracteres "
                                              "de Windows-1252."));
    }
    PtoReader reader;
    QString reason;
    if (!reader.open(oldPath, &reason) || !ImportCodePage::apply(reader, codePage, &reason)) {
        return Outcome::failed(reason);
    }
    StagedFile staged(newPath);
    if (!staged.create(&reason)) {
        return Outcome::failed(reason);
    }
    Outcome outcome;
    {
        Database db;
        DbError error;
        if (!createAnswersFile(&db, staged.temporaryPath(), password, QFileInfo(newPath).fileName(),
                               &error)) {
            return Outcome::failed(error.description);
        }
        outcome = writeRows(reader, db, password, progress, &written);
        if (!outcome.ok()) {
            db.rollback();
            written = 0;
        }
    }
    if (!outcome.ok()) {
        return outcome;
    }
    return install(staged, QFileInfo(newPath).absoluteFilePath(), password);
}

} // namespace desklab::Import
