/*
 * Walks a clone of the workstation recordset and copies the six named fields of each row into one
 * reused ExportRow, which it hands to the caller's writer. The field indexes are looked up once,
 * before the loop, so a missing column fails before any row is written. A false answer from the
 * writer ends the walk as a failure, and a false answer from progress ends it as a cancellation.
 */
#include "utilities/ExportRows.h"

namespace desklab {

namespace {

// Progress is asked only when done is a multiple of this. With 1000 rows it is called at 0, 256,
// 512 and 768, then once more with 1000 after the loop.
constexpr int ProgressEvery = 256;

QVariant valueOrMissing(const Recordset& rs, int column)
{
    const QVariant v = rs.value(column);
    return v.isNull() ? QVariant() : v;
}

} // namespace

QChar ExportRow::answer(int i) const
{
    const QString text = preguntas.toString();
    // For "ABC", answer(1) is 'A' and answer(3) is 'C', while answer(0) and answer(4) are both
    // blanks.
    return i >= 1 && i <= text.size() ? text.at(i - 1) : QLatin1Char(' ');
}

Outcome forEachExportRow(const Recordset& workstations, const Progress& progress,
                         const std::function<bool(const ExportRow&, QString*)>& write)
{
    Recordset rs = workstations.clone();
    const int numP = rs.fieldIndex(QStringLiteral("num_p"));
    const int puesto = rs.fieldIndex(QStringLiteral("puesto"));
    const int grupo = rs.fieldIndex(QStringLiteral("grupo"));
    const int entidad = rs.fieldIndex(QStringLiteral("entidad"));
    const int fecha = rs.fieldIndex(QStringLiteral("FEC_EVALUA"));
    const int preguntas = rs.fieldIndex(QStringLiteral("Preguntas"));
    if (std::min({numP, puesto, grupo, entidad, fecha, preguntas}) < 0) {
        return Outcome::failed(QStringLiteral("El archivo de respuestas no tiene los campos "
                                              "esperados."));
    }
    const qint64 total = rs.recordCount();
    qint64 done = 0;
    ExportRow row;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        if (progress && done % ProgressEvery == 0 && !progress(done, total)) {
            return Outcome::cancelled();
        }
        row.numP = valueOrMissing(rs, numP);
        row.puesto = valueOrMissing(rs, puesto);
        row.grupo = valueOrMissing(rs, grupo);
        row.entidad = valueOrMissing(rs, entidad);
        row.fecha = valueOrMissing(rs, fecha);
        row.preguntas = valueOrMissing(rs, preguntas);
        QString reason;
        if (!write(row, &reason)) {
            return Outcome::failed(reason);
        }
        ++done;
    }
    if (progress && !progress(done, total)) {
        return Outcome::cancelled();
    }
    return Outcome::done();
}

} // namespace desklab
