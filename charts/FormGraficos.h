#pragma once

#include "charts/ModGra.h"

#include <QDialog>

class QChartView;
class QPushButton;

namespace desklab {

class MainWindowAccess;

// The chart window: one chart at a time, eight buttons below it to switch between the six
// charts, print and close, and a context menu on the chart to save it as a picture or copy
// it to the clipboard.
class FormGraficos : public QDialog
{
    Q_OBJECT
public:
    explicit FormGraficos(MainWindowAccess* main);

    // Each asks for a group first; a cancelled chooser leaves the chart as it was.
    void ShowPercentChart();
    void ShowSectionChart(int section);

    const ChartData& chartData() const { return m_data; }
    QChartView* chartView() const { return m_view; }

private:
    void showChart(ChartKind kind);
    bool countChosenGroup(CollectiveCounts* counts);
    void setChart(const ChartData& data);
    QPushButton* addButton(const QString& name, const QString& caption);
    void layOut();
    void print();
    void saveAs();
    void copy();

    MainWindowAccess* m_main;
    QChartView* m_view;
    ChartData m_data;
    QList<QPushButton*> m_buttons;
};

// "Graficos": the window opens on the percentage chart, whose group chooser comes first.
void showFormGraficos(MainWindowAccess* main);

} // namespace desklab
