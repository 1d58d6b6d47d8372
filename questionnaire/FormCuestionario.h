#pragma once

#include "answers/SelfAssessment.h"
#include "questionnaire/Questionnaire.h"

#include <QHash>

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace desklab {

class MainWindowAccess;
class VariablesCuestionario;

// The questionnaire window: one item at a time with its picture, number, note and question,
// the No and Sí face buttons and the row of navigation buttons. What it shows and what a
// click does are decided by the Questionnaire it drives; the window only lays out its
// controls, copies the Questionnaire's view onto them and answers its questions with the
// program's message boxes and the go-to dialog.
class FormCuestionario : public QDialog, private Questionnaire::Host
{
    Q_OBJECT
public:
    FormCuestionario(MainWindowAccess* main, VariablesCuestionario& variables);

    // Places the controls and opens the section of the shared state for the main window's
    // current workstation; false, with the engine's error, when the catalogue cannot be read.
    bool load(DbError* error);
    const Questionnaire& questionnaire() const { return m_questionnaire; }

protected:
    // The title bar's close leaves as "Salir" does: the answers of the visit are stored and
    // committed, never thrown away.
    void reject() override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool askYesNo(const QString& text) override;
    void info(const QString& text) override;
    void error(const QString& text) override;
    void runGoToDialog() override;
    void workstationsChanged() override;
    void processEvents() override;
    void setBusy(bool busy) override;

    void buildControls();
    void buildQuestionTexts();
    void buildTestPattern();
    void buildAnswerButtons();
    void buildObservationBox();
    void buildNavigationRow();
    QLabel* addLabel(const QString& name, double pointSize, bool bold);
    QPushButton* addButton(const QString& name, const QString& picture, const QString& toolTip);
    void addShortcut(const QKeySequence& key, QPushButton* button);
    void addShortcuts();
    void placeControls();
    void placeTestPattern();
    void placeObservationBox(int left, int top, int width);
    void run(void (Questionnaire::*operation)());
    void showView();
    // The worker's self-assessment of the workstation, shown beside each item as a suggestion;
    // the evaluator's own answer is what is stored.
    void loadWorkerAnswers();
    void showWorkerAnswer();
    void showHelp(int context);
    void showPhotos();
    void salir();

    MainWindowAccess* m_main;
    VariablesCuestionario& m_vars;
    Questionnaire m_questionnaire;
    QString m_shownPicture;
    QString m_workstation; // " - Grupo G, puesto N (name)" after the section in the title

    QLabel* m_picture = nullptr;  // Image1
    QLabel* m_number = nullptr;   // Label1
    QLabel* m_question = nullptr; // Label2
    QLabel* m_note = nullptr;     // Label4
    QLabel* m_centre = nullptr;   // Label3
    QLabel* m_suggestion = nullptr;
    QHash<QString, WorkerAnswer> m_workerAnswers; // by item number
    QString m_worker;
    QList<QLabel*> m_corners;     // Label5..Label8
    QPushButton* m_no = nullptr;  // Command6
    QPushButton* m_si = nullptr;  // Command7
    QList<QPushButton*> m_row;    // help, first, previous, next, last, go to, Salir
    QLabel* m_observationLabel = nullptr;
    QLineEdit* m_observation = nullptr; // "Observaciones" of the item shown
    QPushButton* m_photos = nullptr;    // the workstation's photographs, this item's first
};

// The section commands of the main window: section 1 to 5 for the current workstation.
void showFormCuestionario(MainWindowAccess* main, int section);

} // namespace desklab
