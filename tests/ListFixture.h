#pragma once

#include "GuiTestKit.h"
#include "SessionFixture.h"

#include "app/FormDesklab.h"

namespace desklab::testkit {

// Puts the main window in the menu state its session's access allows and shows its data, as
// opening a file from the menu does.
inline void showSession(FormDesklab& window)
{
    window.setMenuState(window.session().fullAccess() ? FormDesklab::MenuState::FullAccess
                                                      : FormDesklab::MenuState::Restricted);
    window.refreshData();
}

// What every suite of reports and lists sets up: the build's folders for the whole run, in a
// temporary folder of its own, and the message and dialog seams scripted before each test.
class ReportSuite : public QObject
{
    Q_OBJECT

protected:
    QTemporaryDir m_temp;

private slots:
    void initTestCase() { useBuildFolders(m_temp); }
    void init() { scriptSeams(); }
};

// A main window on a new answers file "Oficina 3.pue" (password "clave") with the given
// workstations, opened with `typed` at the prompt: the answers file is built as the session
// fixture builds it, then the window shows it. For tests that drive the window's commands.
struct ListFixture
{
    QTemporaryDir dir;
    FormDesklab window;
    QString path;

    ListFixture(const QList<Station>& stations, const QString& typed = QStringLiteral("clave"))
    {
        path = answersFileWith(window.session(), dir, stations, typed);
        showSession(window);
    }

    AnswersSession& session() { return window.session(); }
};

} // namespace desklab::testkit
