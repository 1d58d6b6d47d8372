#pragma once

#include "results/ItemLists.h"

#include <QDialog>

#include <optional>

class QComboBox;
class QLabel;

namespace desklab {

class MainWindowAccess;

// Asks for a group (or all workstations) and one item.
class FormGrIt : public QDialog
{
    Q_OBJECT
public:
    // The group and item chosen; nothing when the chooser was cancelled.
    static std::optional<ItemLists::ItemChoice> ask(MainWindowAccess* main);

private:
    explicit FormGrIt(MainWindowAccess* main);
    QLabel* buildGroups(const QFont& plain, const QFont& bold);
    QLabel* buildItems(const QFont& bold);
    ItemLists::ItemChoice choice() const;
    void accept() override;

    MainWindowAccess* m_main;
    QComboBox* m_groups;
    QComboBox* m_items;
    std::optional<ItemLists::ItemChoice> m_chosen; // set when OK is pressed
};

} // namespace desklab
