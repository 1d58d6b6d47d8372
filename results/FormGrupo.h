#pragma once

#include "results/GroupChoice.h"

#include <QDialog>

#include <optional>

class QComboBox;

namespace desklab {

class MainWindowAccess;

// Asks for one group or for all workstations.
class FormGrupo : public QDialog
{
    Q_OBJECT
public:
    // The group chosen, or all workstations; nothing when the chooser was cancelled.
    static std::optional<GroupChoice::Answer> ask(MainWindowAccess* main);

private:
    explicit FormGrupo(MainWindowAccess* main);
    void accept() override;

    QComboBox* m_groups;
    std::optional<QString> m_entry; // set when OK is pressed, whatever closes the window later
};

} // namespace desklab
