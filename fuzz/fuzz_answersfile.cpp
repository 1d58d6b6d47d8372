// Arbitrary bytes as an answers file with a sound key file beside it (empty password, so the
// bytes reach the database engine unencrypted): the open, the schema check and the first
// reads of the workstation view, in full access and under a user key.
#include "answers/AnswersSession.h"
#include "answers/KeyFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

using namespace desklab;

namespace {

void readAll(AnswersSession& session)
{
    Recordset& rs = session.Workstations;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        for (const QString& field : rs.fieldNames()) {
            (void)rs.text(field);
        }
    }
    rs.moveLast();
    (void)rs.absolutePosition();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir dir;
    static const QString path = dir.filePath(QStringLiteral("fuzz.pue"));
    static const bool keyWritten = MODKEY::WriteKeyFile(MODKEY::keyFilePath(path), QString());
    if (!keyWritten) {
        abort();
    }
    QFile::remove(path + QStringLiteral("-journal"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            abort();
        }
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    for (const QString& typed : {QString(), QStringLiteral("otro")}) {
        AnswersSession session;
        if (!session.readKey(path, typed)) {
            abort();
        }
        DbError error;
        if (session.open(&error)) {
            readAll(session);
        }
        session.close();
    }
    return 0;
}
