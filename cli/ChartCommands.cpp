#include "answers/AnswersSession.h"
#include "charts/ChartPainter.h"
#include "charts/ModGra.h"
#include "cli/CliCommands.h"
#include "cli/CliSession.h"
#include "questionnaire/Catalogue.h"
#include "results/Evolution.h"

namespace desklab::cli {

namespace {

const QString KindWords = QStringLiteral("porcentajes|equipo|mobiliario|entorno|programas|"
                                         "organizacion|evolucion-colectiva");

// Takes the chart kind, the first positional argument, out of the arguments so that the
// answers file becomes the first; an option value that happens to read like a kind stays.
bool takeKind(Context& c, ChartKind* kind, const QString& usage)
{
    for (int i = 0; i < c.args.size(); ++i) {
        if (c.args[i].startsWith(QLatin1String("--"))) {
            i += c.flags.contains(c.args[i]) ? 0 : 1;
            continue;
        }
        const std::optional<ChartKind> found = ModGra::kindFromName(c.args[i]);
        if (!found) {
            break;
        }
        *kind = *found;
        c.args.removeAt(i);
        return true;
    }
    c.err << "uso: desklab-cli " << usage << Qt::endl;
    return false;
}

// "Grupo G: ENTIDAD" as the chart window names the group it counts; the denomination is the
// one of the group's first row.
QString groupCaption(AnswersSession& s, const QString* grupo)
{
    if (!grupo) {
        return ModGra::groupCaption(true, {}, {});
    }
    QList<DbRow> rows;
    s.store().query(QStringLiteral("SELECT ENTIDAD FROM RESPUESTAS WHERE GRUPO = ? "
                                   "ORDER BY rowid LIMIT 1"),
                    {*grupo}, &rows, nullptr, nullptr);
    return ModGra::groupCaption(false, *grupo, rows.isEmpty() ? QString() : rows[0].value(0).toString());
}

// Counts the chart of the given kind over the file's view or one group of it, as the chart
// window does after its group chooser.
int countChart(Context& c, ChartKind kind, ChartData* data)
{
    QVector<CatalogueItem> catalogue;
    if (!readCatalogue(c, &catalogue)) {
        return Refused;
    }
    AnswersSession s;
    if (!openSession(c, &s)) {
        return Refused;
    }
    const QString grupo = c.option("--grupo");
    const QString* oneGroup = c.hasOption("--grupo") ? &grupo : nullptr;
    DbError error;
    bool empty = false;
    if (kind == ChartKind::EvolucionColectiva) {
        QList<Evolution::YearRow> years;
        if (!ModGra::countYears(&s, catalogue, oneGroup, &years, &error)) {
            return c.refuse(error.description);
        }
        empty = years.isEmpty();
        *data = ModGra::evolutionChart(years, groupCaption(s, oneGroup));
    } else {
        CollectiveCounts counts;
        if (!ModGra::count(&s, catalogue, oneGroup, &counts, &error)) {
            return c.refuse(error.description);
        }
        empty = counts.workstations == 0;
        *data = ModGra::chart(kind, counts, groupCaption(s, oneGroup));
    }
    return empty ? c.refuse(QStringLiteral("No hay datos a tratar")) : Ok;
}

const QString ChartDataUsage = QStringLiteral("chart-data ") + KindWords + " FILE.pue [--grupo G]";
const QString ChartUsage =
    QStringLiteral("chart ") + KindWords +
    " FILE.pue [--grupo G] [--width MM] --png OUT.png | --svg OUT.svg | --pdf OUT.pdf";

// The printed width asked for with --width, in millimetres: the width of an A4 page's text
// when not given; 0 when the value is not a width between 20 and 1000 mm.
qreal widthOf(Context& c)
{
    if (!c.hasOption("--width")) {
        return ChartPainter::TextWidthMm;
    }
    bool ok = false;
    const double width = c.option("--width").trimmed().replace(QLatin1Char(','), QLatin1Char('.'))
                             .toDouble(&ok);
    return ok && width >= 20 && width <= 1000 ? width : 0;
}

int chartData(Context& c)
{
    ChartKind kind;
    if (!takeKind(c, &kind, ChartDataUsage)) {
        return BadUsage;
    }
    ChartData data;
    if (const int code = countChart(c, kind, &data); code != Ok) {
        return code;
    }
    c.out << "title\t" << data.title << '\n';
    c.out << "group\t" << data.group << '\n';
    // A chart of several series names them first, and each row gives a value per series.
    if (!data.series.isEmpty()) {
        c.out << "series\t" << data.series.join(QLatin1Char('\t')) << '\n';
    }
    for (const ChartRow& row : data.rows) {
        const QStringList values =
            data.series.isEmpty() ? QStringList{row.rd, row.on} : row.values;
        c.out << row.label << '\t' << values.join(QLatin1Char('\t')) << '\n';
    }
    c.out << "axis\t" << data.axis.minimum << '\t' << data.axis.maximum << '\t' << data.axis.major
          << '\n';
    return Ok;
}

int chart(Context& c)
{
    ChartKind kind;
    if (!takeKind(c, &kind, ChartUsage)) {
        return BadUsage;
    }
    struct Output {
        QString option;
        ChartPainter::Format format;
        OutputKind kind;
    };
    const QList<Output> outputs = {
        {QStringLiteral("--png"), ChartPainter::Format::Png, OutputKind::Png},
        {QStringLiteral("--svg"), ChartPainter::Format::Svg, OutputKind::Svg},
        {QStringLiteral("--pdf"), ChartPainter::Format::Pdf, OutputKind::Pdf}};
    QString path;
    Output chosen = outputs.first();
    int given = 0;
    for (const Output& output : outputs) {
        if (c.hasOption(output.option)) {
            ++given;
            path = c.option(output.option);
            chosen = output;
        }
    }
    const qreal width = widthOf(c);
    if (given != 1 || width <= 0) {
        if (width <= 0) {
            c.err << "La anchura (--width) es un número de milímetros entre 20 y 1000."
                  << Qt::endl;
        }
        c.err << "uso: desklab-cli " << ChartUsage << Qt::endl;
        return BadUsage;
    }
    // A chart is never written over the answers file, its key file or a file of another kind.
    if (!outputAllowed(c, path, c.positional().value(0), chosen.kind,
                       QStringLiteral("el gráfico"))) {
        return Refused;
    }
    ChartData data;
    if (const int code = countChart(c, kind, &data); code != Ok) {
        return code;
    }
    QString error;
    if (!ChartPainter::write(path, chosen.format, data, &error, width)) {
        return c.refuse(error);
    }
    return Ok;
}

} // namespace

QList<Command> chartCommands()
{
    const QString note = QStringLiteral("   (contraseña o clave de usuario por la entrada)");
    return {
        {{"chart-data"}, 2, ChartDataUsage + note, chartData, {"--grupo"}},
        {{"chart"}, 2, ChartUsage + note, chart,
         {"--grupo", "--width", "--png", "--svg", "--pdf"}},
    };
}

} // namespace desklab::cli
