#pragma once

#include "questionnaire/CatalogueItem.h"
#include "results/ActionPlan.h"

#include <QDialog>
#include <QMap>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QTableWidget;
class QTableWidgetItem;

namespace desklab {

class MainWindowAccess;

// "Plan de acción": the measures of the current workstation, edited in place and stored one
// cell at a time with the original-value check; and, in its second view, the measures still
// to be done of the whole file or of one group, by deadline, filtered by person.
class FormPlanAccion : public QDialog
{
    Q_OBJECT
public:
    // Columns of the workstation view.
    enum Column
    {
        ColNumero,
        ColTipo,
        ColTexto,
        ColMedida,
        ColResponsable,
        ColPlazo,
        ColEstado,
        ColObservacion // the evaluator's observation on the item, read only
    };

    FormPlanAccion(MainWindowAccess* main, const QVector<CatalogueItem>& catalogue);

    // Shows the workstation view of the current row again, re-read from the file.
    void showWorkstation();
    // Shows the open measures of the whole file (grupo null) or of one group.
    void showOpenMeasures(const QString* grupo);

private:
    void buildPlanTable();
    void buildOpenPage();
    QHBoxLayout* buildButtons();
    void loadWorkstation();
    void fillRow(int row);
    void cellEdited(QTableWidgetItem* item);
    void chooseGroup();
    void loadOpenMeasures();
    void showReportOfView();
    // Says above the table why it is empty; hidden when the reason is empty.
    void showWhyEmpty(const QString& reason);

    MainWindowAccess* m_main;
    QVector<CatalogueItem> m_catalogue;
    QList<ActionPlan::Line> m_lines;
    QMap<QString, QString> m_observations; // of the workstation shown, by item in lower case
    bool m_hasGroup = false;
    QString m_grupo;
    bool m_filling = false;

    QLabel* m_caption;
    QLabel* m_empty;
    QStackedWidget* m_pages;
    QTableWidget* m_plan;
    QTableWidget* m_open;
    QLineEdit* m_person;
};

// The "PlanAccion" command: opens the window on the current workstation.
void showFormPlanAccion(MainWindowAccess* main);

} // namespace desklab
