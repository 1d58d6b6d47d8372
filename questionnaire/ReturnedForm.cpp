/*
 * Validates the JSON answers file a worker's form saves, checking it against the catalogue, and
 * fills a ReturnedFile only when every check passes. parse checks the size, the UTF-8 encoding and
 * the JSON shape, then the top-level keys, then the header through headerFields, then the answer
 * list through answerList, which runs oneAnswer on each entry and checkBranching on the whole
 * list. Each step returns an empty text on success or a Spanish reason, and the first reason stops
 * the chain. read only limits how much of the file reaches parse.
 */
#include "questionnaire/ReturnedForm.h"

#include "questionnaire/Questionnaire.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>

namespace desklab::ReturnedForm {

// Must equal the "tipo" value the form's script copies from its data block; any other value makes
// parse answer NotAForm.
const QString Kind = QStringLiteral("desklab-autoevaluacion");

namespace {

// Used for every refusal that means the content is not this kind of file at all, as opposed to a
// faulty answers file.
const QString NotAForm = QStringLiteral("no es un archivo de respuestas de autoevaluación");

// True for any C0 or C1 control, any format character (zero-width and direction marks among them)
// or the Unicode line and paragraph separators; an empty text has none.
bool hasControl(const QString& text)
{
    for (const QChar ch : text) {
        if (ch.category() == QChar::Other_Control || ch.category() == QChar::Other_Format ||
            ch == QChar::LineSeparator || ch == QChar::ParagraphSeparator) {
            return true;
        }
    }
    return false;
}

bool isIdentifier(const QJsonValue& v)
{
    // Exactly 32 lower-case hexadecimal characters, anchored at both ends, so upper-case digits or
    // a surrounding blank fail.
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{32}$"));
    return v.isString() && hex.match(v.toString()).hasMatch();
}

// A text field: a string of at most `length` characters with no control character.
QString textField(const QJsonObject& o, const QString& key, int minLength, int length,
                  QString* value)
{
    // Returns an empty text when the field passes. *value is written as soon as the field is a
    // string, so it may hold a refused text when a fault is returned. A minLength of 0 allows the
    // empty string, as grupo does.
    const QJsonValue v = o.value(key);
    if (!v.isString()) {
        return QStringLiteral("falta el campo «%1» o no es un texto").arg(key);
    }
    *value = v.toString();
    if (value->size() < minLength || value->size() > length) {
        return QStringLiteral("el campo «%1» debe tener de %2 a %3 caracteres")
            .arg(key)
            .arg(minLength)
            .arg(length);
    }
    if (hasControl(*value)) {
        return QStringLiteral("el campo «%1» contiene caracteres de control").arg(key);
    }
    return {};
}

QString checkKeys(const QJsonObject& o, const QStringList& keys, const QString& where)
{
    // Only the listed keys may appear. A listed key may still be absent; the field checks catch
    // that. The reported key is cut to 40 characters, so a long key cannot swell the message.
    for (auto it = o.begin(); it != o.end(); ++it) {
        if (!keys.contains(it.key())) {
            return QStringLiteral("campo desconocido «%1» en %2").arg(it.key().left(40), where);
        }
    }
    return {};
}

QString headerFields(const QJsonObject& o, ReturnedFile* out)
{
    // Checked again although parse checks it first, so this function stands on its own.
    if (o.value(QStringLiteral("tipo")) != QJsonValue(Kind)) {
        return NotAForm;
    }
    const QJsonValue version = o.value(QStringLiteral("version"));
    // JSON numbers arrive as doubles, and only the exact value Version passes, so 1.5 or the
    // string "1" is refused.
    if (!version.isDouble() || version.toDouble() != Version) {
        return QStringLiteral("versión de archivo de respuestas no admitida");
    }
    if (!isIdentifier(o.value(QStringLiteral("formulario"))) ||
        !isIdentifier(o.value(QStringLiteral("archivo")))) {
        return QStringLiteral("el identificador del formulario no es válido");
    }
    out->formId = o.value(QStringLiteral("formulario")).toString();
    out->fileId = o.value(QStringLiteral("archivo")).toString();
    // The chain stops at the first fault. grupo allows 0 to 3 characters, num_p 1 to 9, and
    // trabajador 1 up to the self-assessment's worker length; after that, a name made only of
    // blanks is refused as well.
    QString fault = textField(o, QStringLiteral("grupo"), 0, 3, &out->grupo);
    if (fault.isEmpty()) {
        fault = textField(o, QStringLiteral("num_p"), 1, 9, &out->numP);
    }
    if (fault.isEmpty()) {
        fault = textField(o, QStringLiteral("trabajador"), 1, SelfAssessment::WorkerLength,
                          &out->worker);
    }
    if (fault.isEmpty() && out->worker.trimmed().isEmpty()) {
        fault = QStringLiteral("falta el nombre del trabajador");
    }
    const QJsonValue date = o.value(QStringLiteral("fecha"));
    // Parsed before the fault check, so out->date may be set even on refusal. The exact length of
    // ten refuses any form beyond AAAA-MM-DD that Qt's ISO parser would accept, and an invalid
    // calendar day fails isValid.
    out->date = QDate::fromString(date.toString(), Qt::ISODate);
    if (fault.isEmpty() && (!date.isString() || date.toString().size() != 10 ||
                            !out->date.isValid())) {
        fault = QStringLiteral("la fecha no es válida (AAAA-MM-DD)");
    }
    return fault;
}

// The first catalogue item with this numero decides. The result is null when there is no such item
// or when that item is not answered by the worker.
const CatalogueItem* workerItem(const QVector<CatalogueItem>& catalogue, const QString& numero)
{
    for (const CatalogueItem& item : catalogue) {
        if (item.numero == numero) {
            return item.workerAnswers ? &item : nullptr;
        }
    }
    return nullptr;
}

QString oneAnswer(const QJsonValue& v, const QVector<CatalogueItem>& catalogue,
                  WorkerAnswer* answer)
{
    if (!v.isObject()) {
        return QStringLiteral("una respuesta no es un objeto");
    }
    const QJsonObject o = v.toObject();
    // The answer object may hold only these three keys, and all three are then required, since
    // textField refuses a missing one.
    QString fault = checkKeys(o, {QStringLiteral("numero"), QStringLiteral("respuesta"),
                                  QStringLiteral("comentario")},
                              QStringLiteral("una respuesta"));
    if (fault.isEmpty()) {
        fault = textField(o, QStringLiteral("numero"), 1, 4, &answer->numero);
    }
    // After this check every accepted numero names a worker item; checkBranching relies on this
    // when it dereferences workerItem's result.
    if (fault.isEmpty() && !workerItem(catalogue, answer->numero)) {
        fault = QStringLiteral("la pregunta «%1» no es del formulario").arg(answer->numero);
    }
    const QJsonValue a = o.value(QStringLiteral("respuesta"));
    // Only the exact one-letter strings S or N pass; lower case, a blank or a number is refused.
    if (fault.isEmpty() && a != QJsonValue(QStringLiteral("S")) &&
        a != QJsonValue(QStringLiteral("N"))) {
        fault = QStringLiteral("la respuesta a la pregunta %1 no es S ni N").arg(answer->numero);
    }
    // Set before the comment check, so the stored answer is the first letter even when a later
    // fault refuses the entry.
    answer->answer = a.toString().isEmpty() ? QChar() : a.toString().at(0);
    if (fault.isEmpty()) {
        fault = textField(o, QStringLiteral("comentario"), 0, SelfAssessment::CommentLength,
                          &answer->comment);
    }
    return fault;
}

// A dependent item may only be answered when its deciding item's answer asks for it.
QString checkBranching(const QList<WorkerAnswer>& answers, const QVector<CatalogueItem>& catalogue)
{
    // For each answer to a dependent item, every catalogue item whose cuenta equals its condic
    // counts as a deciding item. When no item matches, the answer is not checked.
    for (const WorkerAnswer& a : answers) {
        const CatalogueItem* item = workerItem(catalogue, a.numero);
        if (!item->condic) {
            continue;
        }
        for (const CatalogueItem& deciding : catalogue) {
            if (deciding.cuenta != *item->condic) {
                continue;
            }
            // The deciding item's answer in the file, or a blank when the worker left it out;
            // duplicates were refused earlier, so at most one entry matches. For example, if
            // askingAnswers gives "S" and the file answers N or omits the deciding item, the
            // dependent answer is refused.
            QChar given = QLatin1Char(' ');
            for (const WorkerAnswer& d : answers) {
                given = d.numero == deciding.numero ? d.answer : given;
            }
            if (!Questionnaire::askingAnswers(deciding.numero).contains(given)) {
                return QStringLiteral("la pregunta %1 no procede con la respuesta a la %2")
                    .arg(a.numero, deciding.numero);
            }
        }
    }
    return {};
}

QString answerList(const QJsonObject& o, const QVector<CatalogueItem>& catalogue,
                   ReturnedFile* out)
{
    // The array must be present and non-empty, and more entries than catalogue items are refused
    // before any entry is examined.
    const QJsonValue list = o.value(QStringLiteral("respuestas"));
    if (!list.isArray()) {
        return QStringLiteral("falta la lista de respuestas");
    }
    const QJsonArray array = list.toArray();
    if (array.isEmpty()) {
        return QStringLiteral("no contiene ninguna respuesta");
    }
    if (array.size() > catalogue.size()) {
        return QStringLiteral("contiene más respuestas que preguntas");
    }
    QSet<QString> seen;
    for (const QJsonValue& v : array) {
        WorkerAnswer answer;
        const QString fault = oneAnswer(v, catalogue, &answer);
        if (!fault.isEmpty()) {
            return fault;
        }
        // Each numero may appear only once; the set holds every numero accepted so far.
        if (seen.contains(answer.numero)) {
            return QStringLiteral("la pregunta %1 está repetida").arg(answer.numero);
        }
        seen.insert(answer.numero);
        out->answers << answer;
    }
    // Branching is checked only after all entries are read, because a deciding answer may come
    // after its dependent one in the array.
    return checkBranching(out->answers, catalogue);
}

} // namespace

QString parse(const QByteArray& data, const QVector<CatalogueItem>& catalogue, ReturnedFile* out)
{
    *out = ReturnedFile();
    // The size is checked first, so nothing larger than MaxBytes is decoded or parsed.
    if (data.size() > MaxBytes) {
        return QStringLiteral("el archivo es demasiado grande para ser un archivo de respuestas");
    }
    // Decoding and re-encoding reproduces the bytes only for valid UTF-8; any invalid sequence is
    // replaced, and the comparison then fails.
    if (QString::fromUtf8(data).toUtf8() != data) {
        return NotAForm;
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(data, &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject()) {
        return NotAForm;
    }
    const QJsonObject o = doc.object();
    // Checked before the key list, so JSON of any other kind is reported as not an answers file
    // rather than as having an unknown field.
    if (o.value(QStringLiteral("tipo")) != QJsonValue(Kind)) {
        return NotAForm;
    }
    QString fault = checkKeys(o,
                              {QStringLiteral("tipo"), QStringLiteral("version"),
                               QStringLiteral("formulario"), QStringLiteral("archivo"),
                               QStringLiteral("grupo"), QStringLiteral("num_p"),
                               QStringLiteral("trabajador"), QStringLiteral("fecha"),
                               QStringLiteral("respuestas")},
                              QStringLiteral("el archivo"));
    if (fault.isEmpty()) {
        fault = headerFields(o, out);
    }
    if (fault.isEmpty()) {
        fault = answerList(o, catalogue, out);
    }
    // A refused file leaves an empty ReturnedFile, so no partly filled fields reach the caller.
    if (!fault.isEmpty()) {
        *out = ReturnedFile();
    }
    return fault;
}

QString read(const QString& path, const QVector<CatalogueItem>& catalogue, ReturnedFile* out)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return QStringLiteral("no se puede leer el archivo");
    }
    // Reading one byte past the limit lets parse tell an oversize file from one of exactly
    // MaxBytes.
    return parse(file.read(MaxBytes + 1), catalogue, out);
}

} // namespace desklab::ReturnedForm
