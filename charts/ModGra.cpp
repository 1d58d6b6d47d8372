/*
 * Turns collective counts into ChartData. Rows carry the fixed item labels of a section, each
 * count or percentage is written as text by FormatValue and read back by ValueOf, and each chart
 * gets an axis fitted to its values. chart builds the percentage and section charts from one
 * CollectiveCounts, evolutionChart builds one series per year, and seriesNames and rowValues give
 * either shape to whoever draws it. kindNames and kindFromName map names to ChartKind by position.
 */
#include "charts/ModGra.h"

#include "answers/AnswersSession.h"
#include "results/CollectiveData.h"
#include "results/Evolution.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace desklab::ModGra {

namespace {

// First answer position of each section, 1..5.
constexpr int FirstPosition[6] = {0, 1, 26, 46, 64, 71};

QStringList padded(int width, const QStringList& numbers)
{
    QStringList labels;
    for (const QString& number : numbers) {
        // Blanks on the left bring each number to width characters; longer ones stay as they are.
        labels << number.rightJustified(width, QLatin1Char(' '));
    }
    return labels;
}

QStringList equipoLabels()
{
    // Five blanks before the number: six characters for 1 to 9, seven for 10 to 25.
    QStringList labels;
    for (int n = 1; n <= 25; ++n) {
        labels << QStringLiteral("     ") + QString::number(n);
    }
    return labels;
}

} // namespace

QString FormatValue(double value)
{
    // Rounding to hundredths comes first, so −0.004 counts as zero.
    const double rounded = std::round(value * 100.0) / 100.0;
    if (rounded == 0.0) {
        // Zero is written as a lone point.
        return QStringLiteral(".");
    }
    QString digits = QString::number(std::fabs(rounded), 'f', 2);
    // Trailing zeros go but the point stays: 12 gives "12.", and 0.5 goes "0.50", "0.5", then
    // ".5".
    while (digits.endsWith(QLatin1Char('0'))) {
        digits.chop(1);
    }
    if (digits.startsWith(QLatin1String("0."))) {
        digits.remove(0, 1);
    }
    return rounded < 0 ? QLatin1Char('-') + digits : digits;
}

double ValueOf(const QString& text)
{
    const QString trimmed = text.trimmed();
    // The lone point and blank text read as 0, and so does anything unreadable.
    if (trimmed.isEmpty() || trimmed == QLatin1String(".")) {
        return 0;
    }
    bool ok = false;
    const double value = trimmed.toDouble(&ok);
    return ok ? value : 0;
}

qint64 RoundHalfEven(qint64 numerator, qint64 denominator)
{
    // With no denominator the result is 0, so a share of no evaluated workstations is 0.
    if (denominator == 0) {
        return 0;
    }
    if (denominator < 0) {
        numerator = -numerator;
        denominator = -denominator;
    }
    qint64 quotient = numerator / denominator;
    qint64 remainder = numerator % denominator;
    // C++ division truncates toward zero; this turns it into floor division, with a remainder in
    // [0, denominator).
    if (remainder < 0) {
        --quotient;
        remainder += denominator;
    }
    const qint64 twice = 2 * remainder;
    // Above half rounds up, and exactly half goes to the even quotient. 250/100 gives 2, 350/100
    // gives 4, and −7/2 (−4 remainder 1) gives −4.
    if (twice > denominator || (twice == denominator && quotient % 2 != 0)) {
        ++quotient;
    }
    return quotient;
}

int sectionOf(ChartKind kind)
{
    const int section = int(kind);
    // Only kinds 1 to 5 are sections; the percentage and evolution kinds give 0.
    return section >= 1 && section <= 5 ? section : 0;
}

QString title(ChartKind kind)
{
    switch (kind) {
    case ChartKind::Porcentajes:
        return QStringLiteral("% de puestos que incumplen algún ítem");
    case ChartKind::Equipo:
        return QStringLiteral("Nº de puestos que incumplen ítems sobre Equipo de trabajo");
    case ChartKind::Mobiliario:
        return QStringLiteral("Nº de puestos que incumplen ítems sobre Mobiliario puesto");
    case ChartKind::Entorno:
        return QStringLiteral("Nº de puestos que incumplen ítems sobre Entorno de trabajo");
    case ChartKind::Programas:
        return QStringLiteral("Nº de puestos que incumplen ítems sobre Programas de ordenador");
    case ChartKind::Organizacion:
        return QStringLiteral("Nº de puestos que incumplen ítems sobre Organización y Gestión");
    case ChartKind::EvolucionColectiva:
        return QStringLiteral("Evolución colectiva: % de puestos que incumplen algún ítem");
    }
    return {};
}

const QStringList& SectionLabels(int section)
{
    // The item numbers as the questionnaire shows them, right-aligned; the widths are part of
    // the labels (52a to 55 carry one blank more than their neighbours).
    static const QStringList labels[6] = {
        {},
        equipoLabels(),
        padded(6, {"26", "27", "28", "29", "30", "31", "31a", "31b", "32", "33",
                   "34", "35", "36", "37", "38", "39", "40",  "41",  "42", "43"}),
        padded(6, {"44", "45", "46", "47a", "47b", "47c", "47d", "48", "49", "50", "51"}) +
            padded(7, {"52a", "52b", "52c", "52d", "53", "54", "55"}),
        padded(6, {"56", "57", "58", "59", "60", "61", "62"}),
        padded(6, {"63", "64", "65", "66", "67a", "67b", "68", "69", "70a", "70b", "70c"}),
    };
    static const QStringList none;
    // The lists are built once, and a section outside 1..5 gets an empty list.
    return section >= 1 && section <= 5 ? labels[section] : none;
}

const QStringList& PercentLabels()
{
    // The sections by their headings in the questionnaire, whole.
    static const QStringList labels = {"Equipo informático", "Mobiliario del puesto",
                                       "Entorno de trabajo", "Programas de ordenador",
                                       "Organización y gestión"};
    return labels;
}

QVector<ChartRow> FillSectionChartData(int section, const ItemCounters& counts)
{
    QVector<ChartRow> rows;
    const QStringList& labels = SectionLabels(section);
    for (int j = 0; j < labels.size(); ++j) {
        // Positions run on without gaps. Section 1's 25 items take 1..25, section 2's 20 take
        // 26..45, section 3's 18 take 46..63, section 4's 7 take 64..70, and section 5's 11 start
        // at 71.
        const KindPair& pair = counts[FirstPosition[section] + j];
        rows.append({labels[j], FormatValue(pair.rd), FormatValue(pair.on)});
    }
    return rows;
}

QVector<ChartRow> FillPercentChartData(const std::array<KindPair, 6>& sections, int evaluated)
{
    QVector<ChartRow> rows;
    for (int s = 1; s <= 5; ++s) {
        // Counts are widened before multiplying by 100. For 7 of 8, 700 / 8 is 87 remainder 4,
        // exactly half, and 87 is odd, so the result is 88.
        const qint64 rd = RoundHalfEven(qint64(sections[s].rd) * 100, evaluated);
        const qint64 on = RoundHalfEven(qint64(sections[s].on) * 100, evaluated);
        rows.append({PercentLabels()[s - 1], FormatValue(double(rd)), FormatValue(double(on))});
    }
    return rows;
}

ChartAxis CountAxis(int largest)
{
    // top is at least 3, so a near-empty chart still has a few marks.
    const double top = std::max(largest, 3);
    double step = 1;
    // Steps 1, 2, 5, 10, 20, 50 and so on are tried in order, and the first that splits top into
    // at most ten intervals wins. For largest 37, steps 1 and 2 need 37 and 19 intervals, so step
    // 5 gives a maximum of 40. For largest 0 the step is 1 and the maximum 3.
    for (double power = 1;; power *= 10) {
        const double candidates[] = {power, 2 * power, 5 * power};
        const auto fits = std::find_if(std::begin(candidates), std::end(candidates),
                                       [top](double s) { return std::ceil(top / s) <= 10; });
        if (fits != std::end(candidates)) {
            step = *fits;
            break;
        }
    }
    const double maximum = step * std::ceil(top / step);
    // Major and minor are both the step, so no minor ticks fall between.
    return {0, maximum, step, step};
}

ChartAxis SectionAxis(int section, const ItemCounters& counts)
{
    int largest = 0;
    const int rows = int(SectionLabels(section).size());
    for (int j = 0; j < rows; ++j) {
        const KindPair& pair = counts[FirstPosition[section] + j];
        // The largest value over both series of every row fits the axis.
        largest = std::max({largest, pair.rd, pair.on});
    }
    return CountAxis(largest);
}

QStringList AxisLabels(const ChartAxis& axis)
{
    QStringList labels;
    const int majors =
        axis.major > 0 ? int(std::lround((axis.maximum - axis.minimum) / axis.major)) : 0;
    // A major of zero or less gives one label at the minimum; more than 100 intervals give none.
    for (int i = 0; i <= majors && majors <= 100; ++i) {
        labels << QString::number(axis.minimum + i * axis.major);
    }
    return labels;
}

QString groupCaption(bool all, const QString& grupo, const QString& entidad)
{
    if (all) {
        return QStringLiteral("Todos los grupos");
    }
    const QString name = entidad.trimmed();
    // The group's code is trimmed, followed by ": " and the entity's name when it has one.
    return QStringLiteral("Grupo ") + grupo.trimmed() +
           (name.isEmpty() ? QString() : QStringLiteral(": ") + name);
}

ChartData chart(ChartKind kind, const CollectiveCounts& counts, const QString& group)
{
    ChartData data;
    data.title = title(kind);
    data.group = group;
    if (kind == ChartKind::Porcentajes) {
        // The share of the evaluated workstations: one added and never evaluated fails
        // nothing and says nothing.
        data.rows = FillPercentChartData(counts.sections, counts.evaluated);
        // The axis is fixed at 0 to 100, with marks every 10 and minors every unit.
        data.axis = {0, 100, 10, 1};
    } else {
        const int section = sectionOf(kind);
        data.rows = FillSectionChartData(section, counts.items);
        data.axis = SectionAxis(section, counts.items);
    }
    return data;
}

QStringList seriesNames(const ChartData& data)
{
    // A chart without a series list has the two norm series; the evolution lists its years.
    return data.series.isEmpty() ? QStringList{data.rdSeries, data.onSeries} : data.series;
}

QVector<double> rowValues(const ChartData& data, const ChartRow& row)
{
    QVector<double> values;
    if (data.series.isEmpty()) {
        values << ValueOf(row.rd) << ValueOf(row.on);
        return values;
    }
    for (int k = 0; k < data.series.size(); ++k) {
        // A row short of values gets an empty string there, which ValueOf reads as 0.
        values << ValueOf(row.values.value(k));
    }
    return values;
}

ChartData evolutionChart(const QList<Evolution::YearRow>& years, const QString& group)
{
    ChartData data;
    data.title = title(ChartKind::EvolucionColectiva);
    data.group = group;
    data.axis = {0, 100, 10, 1};
    // Only the last MaxYears entries of years are charted; with fewer entries, all of them are.
    const qsizetype first = std::max<qsizetype>(0, years.size() - MaxYears);
    for (qsizetype y = first; y < years.size(); ++y) {
        data.series << QString::number(years[y].year);
    }
    for (int s = 1; s <= 5; ++s) {
        // percent is indexed by section 1 to 5; 33.333 becomes 33.3 and is written "33.3".
        ChartRow row{PercentLabels()[s - 1], {}, {}};
        for (qsizetype y = first; y < years.size(); ++y) {
            // To a tenth, as the report's table prints it.
            row.values << FormatValue(std::round(years[y].percent[s] * 10.0) / 10.0);
        }
        data.rows << row;
    }
    return data;
}

bool countYears(AnswersSession* session, const QVector<CatalogueItem>& catalogue,
                const QString* grupo, QList<Evolution::YearRow>* years, DbError* error)
{
    // The session's restricted user is passed along to the yearly counting.
    return Evolution::collective(&session->store(), catalogue, grupo,
                                 session->restrictedUser(), years, error);
}

ChartData initialChart()
{
    ChartData data;
    // Only the title is set; the chart has no rows and no group.
    data.title = title(ChartKind::Porcentajes);
    return data;
}

bool count(AnswersSession* session, const QVector<CatalogueItem>& catalogue, const QString* grupo,
           CollectiveCounts* counts, DbError* error)
{
    return collectiveCounts(session, catalogue, grupo, counts, error);
}

QStringList kindNames()
{
    return {"porcentajes", "equipo",       "mobiliario",         "entorno",
            "programas",   "organizacion", "evolucion-colectiva"};
}

std::optional<ChartKind> kindFromName(const QString& name)
{
    // A name's position in kindNames is its ChartKind value, so the mapping depends on the list
    // following the enum's order; an unknown name gives nullopt.
    const int index = int(kindNames().indexOf(name));
    if (index < 0) {
        return std::nullopt;
    }
    return ChartKind(index);
}

} // namespace desklab::ModGra
