#pragma once

#include "app/HelpFile.h"

#include <QDialog>

class QLineEdit;
class QListWidget;
class QTextBrowser;

namespace desklab {

// The help window: a topic finder (a search box over the list of topics) beside the text of
// the topic shown.
class FormAyuda : public QDialog
{
    Q_OBJECT
public:
    FormAyuda(const HelpFile* help, QWidget* parent = nullptr);
    void showTopic(int context);
    void showFinder(const QString& key);
    int currentContext() const { return m_current; }

    // Shows the help for a request of the main window or the questionnaire: command 1 shows
    // the topic of a context number, command 11 the topics finder.
    static void run(QWidget* parent, int command, int context, const QString& key);

private:
    QWidget* searchPane();
    void fillList(const QString& text);

    const HelpFile* m_help;
    QLineEdit* m_search;
    QListWidget* m_list;
    QTextBrowser* m_text;
    int m_current = 0;
};

} // namespace desklab
