#pragma once

#include "platform/DbError.h"
#include "results/Evaluation.h"

#include <QStringList>
#include <QVector>
#include <optional>

namespace desklab {

class AnswersSession;

// One row of the chart data table: the row label and the two value texts ("###.##").
struct ChartRow
{
    QString label;
    QString rd;
    QString on;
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
    QVector<ChartRow> rows;
    ChartAxis axis;
    QString rdSeries = QStringLiteral("Real Decreto");
    QString onSeries = QStringLiteral("Otras Normas");
};

// The six charts: the percentage of workstations failing each section, and the workstations
// failing each item of one section (1 to 5).
enum class ChartKind
{
    Porcentajes = 0,
    Equipo,
    Mobiliario,
    Entorno,
    Programas,
    Organizacion
};

namespace ModGra {

// The number format "###.##": no leading zero, a point, up to two decimals without trailing
// zeros; 5 is "5." and zero a lone ".".
QString FormatValue(double value);
// The number a value text stands for; a lone point is zero.
double ValueOf(const QString& text);
// numerator / denominator rounded to a whole number, a half going to the even neighbour.
qint64 RoundHalfEven(qint64 numerator, qint64 denominator);

int sectionOf(ChartKind kind); // 0 for the percentage chart
QString title(ChartKind kind);
// The fixed row labels of a section chart (section 1..5) and of the percentage chart.
const QStringList& SectionLabels(int section);
const QStringList& PercentLabels();

// The chart data table of a section chart: one row per item of the section.
QVector<ChartRow> FillSectionChartData(int section, const ItemCounters& counts);
// The chart data table of the percentage chart: one row per section, the share of the
// workstations that fail at least one of its items.
QVector<ChartRow> FillPercentChartData(const std::array<KindPair, 6>& sections, int workstations);

// The value axis of the section charts, decided over all 81 items: counts up to 3 get the
// axis 0 to 3, larger counts 0 to 100 by tens (widened by hundreds when a count is above 100,
// so that no bar is cut off).
ChartAxis SectionAxis(const ItemCounters& counts);

// The whole chart of one kind from the collective counts.
ChartData chart(ChartKind kind, const CollectiveCounts& counts);
// What the window shows before any chart was counted.
ChartData initialChart();

// The collective pass over the user's view, or over one group of it (grupo not null).
bool count(AnswersSession* session, const QVector<CatalogueItem>& catalogue, const QString* grupo,
           CollectiveCounts* counts, DbError* error);

// "porcentajes", "equipo", "mobiliario", "entorno", "programas", "organizacion".
std::optional<ChartKind> kindFromName(const QString& name);
QStringList kindNames();

} // namespace ModGra
} // namespace desklab
