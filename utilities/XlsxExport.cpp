/*
 * Builds an Excel workbook with libxlsxwriter inside a StagedFile's temporary file, renaming it
 * over the destination only once the workbook has closed without error. The answers sheet comes
 * first and creates the bold and date formats. The measures, observations and history sheets reuse
 * those formats through the Sheet passed in, and are added only when a plan connection is given.
 * Each Sheet keeps the first library error as Spanish text, which the writers hand back as the
 * failure reason. On any early return the workbook is closed into the temporary file, and the
 * staging then removes it.
 */
#include "utilities/Export.h"

#include "answers/History.h"
#include "answers/Medidas.h"
#include "answers/Observations.h"
#include "utilities/ExportRows.h"
#include "utilities/StagedFile.h"

#include <QDate>
#include <QDir>
#include <QFile>

#include <xlsxwriter.h>

namespace desklab::Export {

namespace {

// The workbook, closed (and so written) exactly once; an unfinished one is closed into the
// temporary file, which is then thrown away.
class Workbook
{
public:
    Workbook(const QString& path, const QByteArray& tmpdir)
    {
        lxw_workbook_options options = {};
        // Rows go to disk as they are written, so memory does not grow with the rows.
        options.constant_memory = LXW_TRUE;
        // The field is a non-const char pointer, and the bytes must outlive the workbook. In
        // ExportToWorkbook they do, because tmpdir is declared before book.
        options.tmpdir = const_cast<char*>(tmpdir.constData());
        // A null result means the workbook could not be opened; callers test get() before use.
        m_book = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    }
    ~Workbook() { close(); }
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;

    lxw_workbook* get() const { return m_book; }
    // Clearing m_book makes a second call do nothing and report LXW_NO_ERROR, such as the
    // destructor's call after an explicit close.
    lxw_error close()
    {
        lxw_error error = LXW_NO_ERROR;
        if (m_book) {
            error = workbook_close(m_book);
            m_book = nullptr;
        }
        return error;
    }

private:
    lxw_workbook* m_book = nullptr;
};

// The library's reasons in Spanish: the ones a user can meet have their own words, any other
// is named by its number.
QString reasonOf(lxw_error error)
{
    QString why;
    switch (error) {
    case LXW_ERROR_MEMORY_MALLOC_FAILED:
        why = QStringLiteral("no hay memoria suficiente");
        break;
    case LXW_ERROR_CREATING_XLSX_FILE:
        why = QStringLiteral("no se puede crear el archivo: no tiene permiso o la carpeta no "
                             "existe");
        break;
    case LXW_ERROR_CREATING_TMPFILE:
        why = QStringLiteral("no se puede crear un archivo temporal");
        break;
    case LXW_ERROR_ZIP_FILE_OPERATION:
    case LXW_ERROR_ZIP_FILE_ADD:
    case LXW_ERROR_ZIP_CLOSE:
        why = QStringLiteral("no se puede escribir en el disco; puede que esté lleno");
        break;
    default:
        why = QStringLiteral("error de la biblioteca de Excel número %1").arg(int(error));
        break;
    }
    // Every reason gets the same prefix, so LXW_ERROR_ZIP_CLOSE becomes "Error al escribir el
    // libro: no se puede escribir en el disco; puede que esté lleno".
    return QStringLiteral("Error al escribir el libro: %1").arg(why);
}

struct Sheet
{
    lxw_worksheet* sheet;
    lxw_format* header;
    lxw_format* date;
    QString error;

    // Only the first failure is kept in error, so later failures that follow from it do not hide
    // the reason. The return says whether this call succeeded.
    bool check(lxw_error e)
    {
        if (e != LXW_NO_ERROR && error.isEmpty()) {
            error = reasonOf(e);
        }
        return e == LXW_NO_ERROR;
    }

    bool text(lxw_row_t row, lxw_col_t col, const QVariant& value, lxw_format* format = nullptr)
    {
        const QString s = value.toString();
        if (!value.isValid() || s.isEmpty()) {
            return true; // a missing value or an empty text is an empty cell
        }
        return check(worksheet_write_string(sheet, row, col, s.toUtf8().constData(), format));
    }

    bool day(lxw_row_t row, lxw_col_t col, const QVariant& value)
    {
        // Only a YYYY-MM-DD text becomes a real date cell, shown with the dd/mm/yyyy format. Any
        // other value is written as text, so nothing is lost.
        const QDate d = QDate::fromString(value.toString(), Qt::ISODate);
        if (!value.isValid() || !d.isValid()) {
            return text(row, col, value);
        }
        lxw_datetime when = {d.year(), d.month(), d.day(), 0, 0, 0.0};
        return check(worksheet_write_datetime(sheet, row, col, &when, date));
    }
};

} // namespace

// The action plan's sheet: one row a measure, with the workstation's pair and the item.
bool writeMeasures(lxw_workbook* book, Sheet& formats, Connection* plan, const QString* user,
                   QString* error)
{
    QList<Measure> measures;
    DbError dbError;
    if (!Medidas::readAll(plan, nullptr, user, &measures, &dbError)) {
        *error = dbError.description;
        return false;
    }
    Sheet s{workbook_add_worksheet(book, "MEDIDAS"), formats.header, formats.date, {}};
    const QStringList header = {QStringLiteral("grupo"),       QStringLiteral("num_p"),
                                QStringLiteral("numero"),      QStringLiteral("medida"),
                                QStringLiteral("responsable"), QStringLiteral("plazo"),
                                QStringLiteral("estado"),      QStringLiteral("fecha")};
    bool ok = true;
    // The header is row 0 and the measures start at row 1. A failed header write leaves ok false,
    // so the loop below writes no row.
    for (int c = 0; ok && c < header.size(); ++c) {
        ok = s.text(0, lxw_col_t(c), header[c], s.header);
    }
    // Columns 3 and 4 hold medida and responsable, the long texts.
    worksheet_set_column(s.sheet, 3, 3, 50, nullptr);
    worksheet_set_column(s.sheet, 4, 4, 25, nullptr);
    lxw_row_t row = 0;
    for (const Measure& m : measures) {
        if (!ok) {
            break;
        }
        ++row;
        // Dates go through ISO text so day() can parse them back; an invalid date becomes an empty
        // cell.
        const QVariant plazo =
            m.plazo.isValid() ? QVariant(m.plazo.toString(Qt::ISODate)) : QVariant();
        const QVariant fecha =
            m.fecha.isValid() ? QVariant(m.fecha.toString(Qt::ISODate)) : QVariant();
        ok = s.text(row, 0, m.grupo) && s.text(row, 1, m.numP) && s.text(row, 2, m.numero) &&
             s.text(row, 3, m.medida) && s.text(row, 4, m.responsable) && s.day(row, 5, plazo) &&
             s.text(row, 6, m.estado) && s.day(row, 7, fecha);
    }
    // The header is frozen only when every cell was written.
    if (ok) {
        worksheet_freeze_panes(s.sheet, 1, 0);
    }
    *error = s.error;
    return ok;
}

// The evaluator's observations: one row an observation, with the workstation's pair and item.
bool writeObservations(lxw_workbook* book, Sheet& formats, Connection* source, const QString* user,
                       QString* error)
{
    QList<Observation> list;
    DbError dbError;
    if (!Observations::readAll(source, user, &list, &dbError)) {
        *error = dbError.description;
        return false;
    }
    Sheet s{workbook_add_worksheet(book, "OBSERVACIONES"), formats.header, formats.date, {}};
    const QStringList header = {QStringLiteral("grupo"), QStringLiteral("num_p"),
                                QStringLiteral("numero"), QStringLiteral("texto")};
    bool ok = true;
    for (int c = 0; ok && c < header.size(); ++c) {
        ok = s.text(0, lxw_col_t(c), header[c], s.header);
    }
    worksheet_set_column(s.sheet, 3, 3, 80, nullptr);
    lxw_row_t row = 0;
    for (const Observation& o : list) {
        ++row;
        // Once a write fails, ok stays false; the loop still runs but writes nothing more.
        ok = ok && s.text(row, 0, o.grupo) && s.text(row, 1, o.numP) && s.text(row, 2, o.numero) &&
             s.text(row, 3, o.texto);
    }
    if (ok) {
        worksheet_freeze_panes(s.sheet, 1, 0);
    }
    *error = s.error;
    return ok;
}

// The history's sheet: one row a past evaluation, with the workstation's pair.
bool writeHistory(lxw_workbook* book, Sheet& formats, Connection* file, const QString* user,
                  QString* error)
{
    QList<Evaluation> past;
    DbError dbError;
    // A file without history gets no HISTORIAL sheet, and that is not an error.
    if (!History::exists(file)) {
        return true;
    }
    if (!History::readAllPast(file, user, &past, &dbError)) {
        *error = dbError.description;
        return false;
    }
    Sheet s{workbook_add_worksheet(book, "HISTORIAL"), formats.header, formats.date, {}};
    const QStringList header = {QStringLiteral("grupo"),     QStringLiteral("num_p"),
                                QStringLiteral("fecha"),     QStringLiteral("motivo"),
                                QStringLiteral("evaluador"), QStringLiteral("Preguntas")};
    bool ok = true;
    for (int c = 0; ok && c < header.size(); ++c) {
        ok = s.text(0, lxw_col_t(c), header[c], s.header);
    }
    // Columns 3 and 4, motivo and evaluador, are widened.
    worksheet_set_column(s.sheet, 3, 4, 25, nullptr);
    lxw_row_t row = 0;
    for (const Evaluation& e : past) {
        if (!ok) {
            break;
        }
        ++row;
        ok = s.text(row, 0, e.grupo) && s.text(row, 1, e.numP) &&
             s.day(row, 2, e.fecha.toString(Qt::ISODate)) && s.text(row, 3, e.motivo) &&
             s.text(row, 4, e.evaluador) && s.text(row, 5, e.preguntas);
    }
    if (ok) {
        worksheet_freeze_panes(s.sheet, 1, 0);
    }
    *error = s.error;
    return ok;
}

namespace {

// The answers' sheet, with a bold header and dates shown day first.
Sheet answersSheet(lxw_workbook* book)
{
    // Both formats belong to the workbook, and the other sheets reuse these pointers through the
    // Sheet passed to them.
    Sheet s{workbook_add_worksheet(book, "RESPUESTAS"),
            workbook_add_format(book),
            workbook_add_format(book),
            {}};
    format_set_bold(s.header);
    format_set_num_format(s.date, "dd/mm/yyyy");
    return s;
}

QStringList answersHeader(const QVector<CatalogueItem>& catalogue)
{
    QStringList header = {QStringLiteral("num_p"), QStringLiteral("puesto"),
                          QStringLiteral("grupo"), QStringLiteral("entidad"),
                          QStringLiteral("FEC_EVALUA")};
    // With N answer fields the header has N + 5 columns, so the caller's last column index is N +
    // 4.
    header << answerFields(catalogue);
    return header;
}

bool writeAnswersHeader(Sheet& s, const QStringList& header, lxw_col_t lastColumn)
{
    worksheet_set_column(s.sheet, 0, 0, 10, nullptr);
    worksheet_set_column(s.sheet, 1, 1, 30, nullptr);
    worksheet_set_column(s.sheet, 2, 2, 6, nullptr);
    worksheet_set_column(s.sheet, 3, 3, 30, nullptr);
    worksheet_set_column(s.sheet, 4, 4, 12, nullptr);
    // Every answer column, from column 5 to the last, gets the same narrow width.
    worksheet_set_column(s.sheet, 5, lastColumn, 7, nullptr);
    for (int c = 0; c < header.size(); ++c) {
        if (!s.text(0, lxw_col_t(c), header[c], s.header)) {
            return false;
        }
    }
    return true;
}

// One row a workstation under the header; *row ends at the last row written.
Outcome writeAnswerRows(Sheet& s, const Recordset& workstations, const Progress& progress,
                        lxw_col_t lastColumn, lxw_row_t* row)
{
    return forEachExportRow(workstations, progress, [&](const ExportRow& r, QString* why) {
        // The row is advanced before writing, so with *row starting at 0 the first workstation
        // lands in row 1 and *row ends on the last one written.
        const lxw_row_t at = ++*row;
        bool ok = s.text(at, 0, r.numP) && s.text(at, 1, r.puesto) && s.text(at, 2, r.grupo) &&
                  s.text(at, 3, r.entidad) && s.day(at, 4, r.fecha);
        // Answer i goes in column 4 + i; if lastColumn were 85, i would run from 1 to 81 over
        // columns 5 to 85. A workstation without answers leaves these cells empty, where the text
        // export writes #NULL#.
        for (int i = 1; ok && i <= int(lastColumn) - 4; ++i) {
            if (r.preguntas.isValid()) {
                ok = s.text(at, lxw_col_t(4 + i), QString(r.answer(i)).trimmed());
            }
        }
        *why = s.error;
        return ok;
    });
}

} // namespace

Outcome ExportToWorkbook(const Recordset& workstations, const QVector<CatalogueItem>& catalogue,
                         const QString& path, const Progress& progress, Connection* plan,
                         const QString* user)
{
    StagedFile staged(path);
    QString reason;
    if (!staged.create(&reason)) {
        return Outcome::failed(reason);
    }
    const QByteArray tmpdir = QFile::encodeName(QDir::tempPath());
    // book is declared after staged, so on an early return it is closed into the temporary file
    // first, and the staging's destructor then removes that file.
    Workbook book(staged.temporaryPath(), tmpdir);
    if (!book.get()) {
        return Outcome::failed(QStringLiteral("No se puede crear el libro de Excel."));
    }
    Sheet s = answersSheet(book.get());
    const QStringList header = answersHeader(catalogue);
    const lxw_col_t lastColumn = lxw_col_t(header.size() - 1);
    if (!writeAnswersHeader(s, header, lastColumn)) {
        return Outcome::failed(s.error);
    }
    lxw_row_t row = 0;
    Outcome outcome = writeAnswerRows(s, workstations, progress, lastColumn, &row);
    if (!outcome.ok()) {
        return outcome;
    }
    worksheet_freeze_panes(s.sheet, 1, 0);
    // The filter spans the header and every data row; with no workstations row stays 0 and it
    // covers the header alone.
    if (!s.check(worksheet_autofilter(s.sheet, 0, 0, row, lastColumn))) {
        return Outcome::failed(s.error);
    }
    QString planError;
    // Without a plan connection the workbook has only the answers sheet; the three extra sheets
    // all read from the same connection.
    if (plan && !writeMeasures(book.get(), s, plan, user, &planError)) {
        return Outcome::failed(planError);
    }
    if (plan && !writeObservations(book.get(), s, plan, user, &planError)) {
        return Outcome::failed(planError);
    }
    if (plan && !writeHistory(book.get(), s, plan, user, &planError)) {
        return Outcome::failed(planError);
    }
    // Closing is what writes the workbook, so a full disk shows up here. It must come before
    // commit syncs and renames the temporary file.
    if (const lxw_error e = book.close(); e != LXW_NO_ERROR) {
        return Outcome::failed(reasonOf(e));
    }
    if (!staged.commit(&reason)) {
        return Outcome::failed(reason);
    }
    return Outcome::done();
}

} // namespace desklab::Export
