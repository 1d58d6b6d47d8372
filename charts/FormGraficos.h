#pragma once

#include "charts/ModGra.h"
#include "results/GroupChoice.h"

#include <QDialog>

class QChartView;
class QPushButton;

namespace desklab {

class MainWindowAccess;

// The chart window: one chart at a time, of the group chosen when it opens (named under the
// chart's title), buttons below it to switch between the six charts and the collective
// evolution, change the group, print, save as a picture, copy and close; saving and copying
// are also on the chart's context menu.
class FormGraficos : public QDialog
{
    Q_OBJECT
public:
    explicit FormGraficos(MainWindowAccess* main);

    // Each counts the chosen group, asked for first while none is chosen; a cancelled chooser
    // leaves the chart as it was.
    void ShowPercentChart();
    void ShowSectionChart(int section);
    void ShowEvolutionChart();
    // Asks for another group and shows the same chart for it.
    void changeGroup();

    const ChartData& chartData() const { return m_data; }
    // Shows the given chart as it is.
    void setChart(const ChartData& data);
    QChartView* chartView() const { return m_view; }

private:
    void showChart(ChartKind kind);
    bool chooseGroup();
    // Counts the chart of the given kind for the chosen group; false (said) on an error or
    // when there is nothing to count.
    bool countChart(ChartKind kind, ChartData* data);
    QPushButton* addButton(const QString& name, const QString& caption);
    void addActions();
    void layOut();
    void print();
    void saveAs();
    void copy();

    MainWindowAccess* m_main;
    QChartView* m_view;
    ChartData m_data;
    ChartKind m_kind = ChartKind::Porcentajes;
    std::optional<GroupChoice::Answer> m_group;
    QList<QPushButton*> m_buttons;
};

// "Graficos": the window asks for the group, then opens on the percentage chart.
void showFormGraficos(MainWindowAccess* main);
// "Gráfico de evolución colectiva": the same window, opened on the collective evolution.
void showFormGraficosEvolucion(MainWindowAccess* main);

} // namespace desklab
