#pragma once

// Layer: questionnaire/ — gui. The menu "Autoevaluación": preparing the forms, importing the
// returned answers and the list "Autoevaluaciones" the evaluator reviews them in.

#include "questionnaire/CatalogueItem.h"

#include <QDialog>

class QLabel;
class QRadioButton;
class QTreeWidget;

namespace desklab {

class MainWindowAccess;

// Which workstations get a form: the current one, its group or every one of the view.
class FormPrepararAutoevaluacion : public QDialog
{
    Q_OBJECT
public:
    enum class Scope
    {
        Current,
        Group,
        All
    };
    FormPrepararAutoevaluacion(QWidget* parent, const QString& grupo, const QString& numP);
    Scope scope() const;

private:
    QRadioButton* m_current;
    QRadioButton* m_group;
    QRadioButton* m_all;
};

// "Autoevaluaciones": every issued form with its state; under each returned one the items the
// worker answered, those against the ideal first.
class FormAutoevaluaciones : public QDialog
{
    Q_OBJECT
public:
    FormAutoevaluaciones(MainWindowAccess* main, const QVector<CatalogueItem>& catalogue);
    QTreeWidget* tree() const { return m_tree; }

private:
    void load();

    MainWindowAccess* m_main;
    QVector<CatalogueItem> m_catalogue;
    QLabel* m_counts;
    QTreeWidget* m_tree;
};

void prepareSelfAssessmentForms(MainWindowAccess* main);
void importSelfAssessments(MainWindowAccess* main);
void showFormAutoevaluaciones(MainWindowAccess* main);

} // namespace desklab
