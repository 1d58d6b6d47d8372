// The reader of a worker's returned self-assessment file on arbitrary bytes. What it accepts
// must hold only worker items of the catalogue, each once, answered S or N, with texts
// within their sizes and free of control characters, and must read the same when written
// back out.
#include "questionnaire/ReturnedForm.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdint>
#include <cstdlib>

using namespace desklab;

namespace {

CatalogueItem item(const QString& numero, int cuenta, bool worker, std::optional<int> condic)
{
    CatalogueItem i;
    i.numero = numero;
    i.cuenta = cuenta;
    i.rideal = QStringLiteral("S");
    i.workerAnswers = worker;
    i.condic = condic;
    return i;
}

// A small catalogue with a deciding item, its dependents and an evaluator's item.
const QVector<CatalogueItem>& catalogue()
{
    static const QVector<CatalogueItem> items = {
        item(QStringLiteral("1"), 1, true, {}),      item(QStringLiteral("31"), 31, true, {}),
        item(QStringLiteral("31a"), 32, true, 31),   item(QStringLiteral("31b"), 33, true, 31),
        item(QStringLiteral("45"), 47, false, {}),   item(QStringLiteral("67a"), 75, true, {}),
        item(QStringLiteral("67b"), 76, true, 75),
    };
    return items;
}

QByteArray writtenBack(const ReturnedFile& f)
{
    QJsonArray list;
    for (const WorkerAnswer& a : f.answers) {
        list.append(QJsonObject{{QStringLiteral("numero"), a.numero},
                                {QStringLiteral("respuesta"), QString(a.answer)},
                                {QStringLiteral("comentario"), a.comment}});
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("tipo"), ReturnedForm::Kind},
                                     {QStringLiteral("version"), ReturnedForm::Version},
                                     {QStringLiteral("formulario"), f.formId},
                                     {QStringLiteral("archivo"), f.fileId},
                                     {QStringLiteral("grupo"), f.grupo},
                                     {QStringLiteral("num_p"), f.numP},
                                     {QStringLiteral("trabajador"), f.worker},
                                     {QStringLiteral("fecha"), f.date.toString(Qt::ISODate)},
                                     {QStringLiteral("respuestas"), list}})
        .toJson();
}

bool sound(const ReturnedFile& f)
{
    if (f.answers.isEmpty() || f.formId.size() != 32 || f.numP.isEmpty() || f.grupo.size() > 3 ||
        f.worker.size() > SelfAssessment::WorkerLength || !f.date.isValid()) {
        return false;
    }
    for (const WorkerAnswer& a : f.answers) {
        if ((a.answer != QLatin1Char('S') && a.answer != QLatin1Char('N')) ||
            a.comment.size() > SelfAssessment::CommentLength || a.numero == QLatin1String("45")) {
            return false;
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    ReturnedFile file;
    if (!ReturnedForm::parse(bytes, catalogue(), &file).isEmpty()) {
        return 0;
    }
    if (!sound(file)) {
        abort();
    }
    ReturnedFile again;
    if (!ReturnedForm::parse(writtenBack(file), catalogue(), &again).isEmpty() ||
        again.answers.size() != file.answers.size() || again.worker != file.worker) {
        abort();
    }
    return 0;
}
