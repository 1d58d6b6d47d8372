#include "answers/CrearX.h"

#include "answers/AnswersFile.h"
#include "answers/KeyFile.h"

#include <QFile>
#include <QSaveFile>

namespace desklab {

namespace {

void restoreKeyFile(const QString& path, const std::optional<QByteArray>& before)
{
    if (!before) {
        QFile::remove(path);
        return;
    }
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(*before) == before->size()) {
        file.commit();
    }
}

} // namespace

CreateResult CrearX(const QString& clave, const QString& nombre, const QString& titulo,
                    QString* tag, DbError* error)
{
    *tag = QStringLiteral("True");
    const QString keyPath = MODKEY::keyFilePath(nombre);
    std::optional<QByteArray> before;
    if (QFile old(keyPath); old.open(QIODevice::ReadOnly)) {
        before = old.readAll();
    }
    if (!MODKEY::WriteKeyFile(keyPath, clave)) {
        *tag = QStringLiteral("False");
        return CreateResult::KeyNotWritten;
    }
    if (!AnswersFile::create(nombre, clave, titulo, error)) {
        restoreKeyFile(keyPath, before);
        return CreateResult::DatabaseFailed;
    }
    return CreateResult::Created;
}

} // namespace desklab
