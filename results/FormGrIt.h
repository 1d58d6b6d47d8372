#pragma once

#include <QDialog>

class QComboBox;

namespace desklab {

class MainWindowAccess;

// Asks for a group (or all workstations) and one item; the answer goes to the main window's
// Tag as group, group name and item number joined by the character of code 254, or the
// character of code 255 when cancelled.
class FormGrIt : public QDialog
{
    Q_OBJECT
public:
    explicit FormGrIt(MainWindowAccess* main);

private:
    void accept() override;

    MainWindowAccess* m_main;
    QComboBox* m_groups;
    QComboBox* m_items;
};

} // namespace desklab
