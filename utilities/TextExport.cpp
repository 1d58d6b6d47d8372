/*
 * Writes the workstations as comma-separated text in Windows-1252, one CRLF-ended line each, into
 * a StagedFile's temporary file. The file is renamed over the destination only after every line is
 * written and flushed. A failure at any step returns its reason and leaves an earlier file of that
 * name as it was.
 */
#include "platform/ErrorText.h"
#include "utilities/CodePage.h"
#include "utilities/Export.h"
#include "utilities/ExportRows.h"
#include "utilities/StagedFile.h"

#include <QFile>

namespace desklab::Export {

namespace {

constexpr int Windows1252 = 1252;
constexpr int AnswerFields = 81;

const QString Missing = QStringLiteral("#NULL#");

// A text in double quotes with every double quote inside doubled, the rule spreadsheets and
// CSV readers follow, so a name like `Sala "B", planta 2` stays one field; a missing value is
// #NULL# without quotes.
void appendField(QString* line, const QVariant& value)
{
    if (!line->isEmpty()) {
        line->append(QLatin1Char(','));
    }
    if (!value.isValid()) {
        line->append(Missing);
        return;
    }
    QString text = value.toString();
    text.replace(QLatin1Char('"'), QLatin1String("\"\""));
    line->append(QLatin1Char('"'));
    line->append(text);
    line->append(QLatin1Char('"'));
}

QString lineOf(const ExportRow& row)
{
    QString line;
    line.reserve(400);
    appendField(&line, row.numP);
    appendField(&line, row.puesto);
    appendField(&line, row.grupo);
    appendField(&line, row.entidad);
    // Exactly AnswerFields answer fields follow the four leading ones, so every line has the same
    // field count. When the workstation has no answers, all of them are #NULL#.
    for (int i = 1; i <= AnswerFields; ++i) {
        appendField(&line, row.preguntas.isValid() ? QVariant(QString(row.answer(i)).trimmed())
                                                   : QVariant());
    }
    line.append(QLatin1String("\r\n"));
    return line;
}

} // namespace

Outcome ExportToText(const Recordset& workstations, const QString& path, const Progress& progress,
                     int* replaced)
{
    int lacking = 0;
    // With no caller counter the count goes into a local, so the encoder always has one. It is
    // zeroed once and shared by every line's encoding.
    int& unencodable = replaced ? *replaced : lacking;
    unencodable = 0;
    StagedFile staged(path);
    QString reason;
    if (!staged.create(&reason)) {
        return Outcome::failed(reason);
    }
    // file is declared after staged, so on an early return below it is closed before staged's
    // destructor removes the temporary file.
    QFile file(staged.temporaryPath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return Outcome::failed(ErrorText::systemMessage(file.errorString()));
    }
    QByteArray bytes;
    const Outcome outcome =
        forEachExportRow(workstations, progress, [&](const ExportRow& row, QString* why) {
            if (!CodePage::encode(lineOf(row), Windows1252, &bytes, &unencodable)) {
                *why = QStringLiteral("No se puede convertir el texto a Windows-1252.");
                return false;
            }
            if (file.write(bytes) != bytes.size()) {
                *why = ErrorText::systemMessage(file.errorString());
                return false;
            }
            return true;
        });
    if (!outcome.ok()) {
        return outcome;
    }
    if (!file.flush() || file.error() != QFileDevice::NoError) {
        return Outcome::failed(ErrorText::systemMessage(file.errorString()));
    }
    file.close();
    if (!staged.commit(&reason)) {
        return Outcome::failed(reason);
    }
    return Outcome::done();
}

} // namespace desklab::Export
