#pragma once

#include <QObject>

namespace desklab {

// F1 in a window of the program opens that window's help topic. Windows are told apart by
// their object names, so a window needs no code of its own for it; the questionnaire answers
// F1 itself, with the topic of the question shown, and the main window through its menu.
class WindowHelp : public QObject
{
    Q_OBJECT
public:
    explicit WindowHelp(QObject* parent = nullptr);

    // The help topic of the window of that object name; 0 for none.
    static int topicFor(const QString& windowName);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace desklab
