#pragma once

#include "answers/AnswersSession.h"
#include "answers/MainWindowAccess.h"

#include <QHash>
#include <QMainWindow>
#include <functional>

class QLabel;
class QStackedWidget;
class QTableView;
class QTimer;

namespace desklab {

class CommandBar;
class RecordsetModel;

// Layer: app. May include every folder.
//
// The main window: menus and toolbar, the command dispatcher, the grid of the workstations of
// the open answers file, and the opening, creation and closing of answers files.
class FormDesklab : public QMainWindow, public MainWindowAccess
{
    Q_OBJECT
public:
    enum class MenuState
    {
        NoFile,
        OpenFailed,
        FullAccess,
        Restricted,
        Server // a team's database on a server
    };

    explicit FormDesklab(QWidget* parent = nullptr);
    ~FormDesklab() override;

    AnswersSession& session() override { return m_session; }
    QRect workArea() const override;
    QWidget* ownerWidget() override { return this; }
    CommandBar* bar() const { return m_bar; }
    QTableView* grid() const { return m_grid; }
    QTimer* timer() const { return m_timer; }
    QString gridCaption() const;
    bool isGridShown() const;

    // The answer of the password prompts of the open/create protocol ("2": cancelled).
    QString Tag;

    // Runs the action of a tool key under the command error handler; unknown keys do nothing.
    void dispatch(const QString& key);
    void setCommand(const QString& key, std::function<void()> action);

    void aarchivo_Click();
    void abrirServidor_Click();
    // A file named when the program was started (a double-click in the file manager): an
    // answers file opens through the password prompt, a version-1 file (".PTO") in the import
    // window with the file already chosen.
    void openGivenFile(const QString& path);
    void CloseAnswersFile();
    void setMenuState(MenuState state);

    // Re-shows the rows after the recordset changed and keeps its current row selected.
    void refreshData() override;
    // Sets the position caption from the recordset's current row.
    void moveComplete();
    // Sets the grid caption directly (used when the last row was deleted).
    void setGridCaption(const QString& caption) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildBands();
    void buildCentre();
    void installCommands();
    bool openExistingFile(const QString& path);
    bool createNewFile(const QString& path);
    bool openSession();
    void openFailed();
    void openChosenFile(const QString& path);
    void selectCurrentRow();
    // The grid's column "AUTOEVALUACIÓN", shown while some workstation has a returned form.
    void markSelfAssessments();
    void onGridSelection();
    QString sourceName() const;
    void showHelp(int command, int context, const QString& key = {});

    AnswersSession m_session;
    CommandBar* m_bar = nullptr;
    QTimer* m_timer = nullptr;
    QStackedWidget* m_centre = nullptr;
    QLabel* m_logo = nullptr;
    QLabel* m_caption = nullptr;
    QTableView* m_grid = nullptr;
    RecordsetModel* m_model = nullptr;
    QHash<QString, std::function<void()>> m_commands;
    bool m_syncing = false;
    bool m_timerStarted = false;
};

} // namespace desklab
