#pragma once

#include "platform/db/DbError.h"
#include "results/Evaluation.h"

#include <QStringList>
#include <QVector>
#include <optional>

namespace desklab {

class AnswersSession;
namespace Evolution {
struct YearRow;
}

// One row of the chart data table: the row label and the two value texts ("###.##"), or,
// on a chart of several series, one value text per series in `values`.
struct ChartRow
{
    QString label;
    QString rd;
    QString on;
    QStringList values = {};
};

// The value axis: bounds and the major and minor divisions.
struct ChartAxis
{
    double minimum = 0;
    double maximum = 100;
    double major = 10;
    double minor = 1;
};

// Everything a chart shows: the window, the printed page, the saved pictures and desklab-cli
// all draw from this.
struct ChartData
{
    QString title;
    QString group; // under the title: "Grupo 1: Administración" or "Todos los grupos"
    QVector<ChartRow> rows;
    ChartAxis axis;
    QString rdSeries = QStringLiteral("Real Decreto");
    QString onSeries = QStringLiteral("Otras Normas");
    // Set on a chart of several series (the collective evolution, one per year): their names,
    // each row's values in the same order. Empty: the two series above, from rd and on.
    QStringList series = {};
};

// The charts: the percentage of workstations failing each section, the workstations failing
// each item of one section (1 to 5), and the percentage failing each section year by year.
enum class ChartKind
{
    Porcentajes = 0,
    Equipo,
    Mobiliario,
    Entorno,
    Programas,
    Organizacion,
    EvolucionColectiva
};

namespace ModGra {

// The number format "###.##": no leading zero, a point, up to two decimals without trailing
// zeros; 5 is "5." and zero a lone ".".
QString FormatValue(double value);
// The number a value text stands for; a lone point is zero.
double ValueOf(const QString& text);
// numerator / denominator rounded to a whole number, a half going to the even neighbour.
qint64 RoundHalfEven(qint64 numerator, qint64 denominator);

int sectionOf(ChartKind kind); // 1..5 for a section chart, 0 for any other
QString title(ChartKind kind);
// The fixed row labels of a section chart (section 1..5) and of the percentage chart (the
// sections' whole names).
const QStringList& SectionLabels(int section);
const QStringList& PercentLabels();

// The chart data table of a section chart: one row per item of the section.
QVector<ChartRow> FillSectionChartData(int section, const ItemCounters& counts);
// The chart data table of the percentage chart: one row per section, the share of the
// evaluated workstations that fail at least one of its items.
QVector<ChartRow> FillPercentChartData(const std::array<KindPair, 6>& sections, int evaluated);

// A count axis from 0 to the first round value at or above the largest count (at least 3),
// in steps of 1, 2 or 5 times a power of ten, at most ten of them: 3 gives 0 to 3 by ones,
// 24 gives 0 to 25 by fives, 270 gives 0 to 300 by fifties.
ChartAxis CountAxis(int largest);
// The value axis of a section chart (1..5): its own items' largest count decides.
ChartAxis SectionAxis(int section, const ItemCounters& counts);
// The texts at the major divisions of an axis, from the bottom.
QStringList AxisLabels(const ChartAxis& axis);

// The line under the title that names the workstations counted.
QString groupCaption(bool all, const QString& grupo, const QString& entidad);

// The whole chart of one kind but the collective evolution (evolutionChart) from the
// collective counts.
ChartData chart(ChartKind kind, const CollectiveCounts& counts, const QString& group = {});
// The series names of a chart and the numbers of one of its rows, in the same order.
QStringList seriesNames(const ChartData& data);
QVector<double> rowValues(const ChartData& data, const ChartRow& row);

// The collective evolution: one row per section, one series per year (the last MaxYears
// years; the report's table has them all), the share of the workstations evaluated that year
// that fail at least one item of the section.
inline constexpr int MaxYears = 10;
ChartData evolutionChart(const QList<Evolution::YearRow>& years, const QString& group = {});
// The years of the collective evolution over the user's view, or one group of it.
bool countYears(AnswersSession* session, const QVector<CatalogueItem>& catalogue,
                const QString* grupo, QList<Evolution::YearRow>* years, DbError* error);

// What the window shows before any chart was counted.
ChartData initialChart();

// The collective pass over the user's view, or over one group of it (grupo not null).
bool count(AnswersSession* session, const QVector<CatalogueItem>& catalogue, const QString* grupo,
           CollectiveCounts* counts, DbError* error);

// "porcentajes", "equipo", "mobiliario", "entorno", "programas", "organizacion",
// "evolucion-colectiva".
std::optional<ChartKind> kindFromName(const QString& name);
QStringList kindNames();

} // namespace ModGra
} // namespace desklab
