#include "results/FormGrIt.h"

#include "answers/AnswersSession.h"
#include "answers/MainWindowAccess.h"
#include "platform/ui/DialogKit.h"
#include "questionnaire/Catalogue.h"
#include "results/GroupChoice.h"
#include "results/ItemLists.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace desklab {

FormGrIt::FormGrIt(MainWindowAccess* main) : QDialog(main->ownerWidget()), m_main(main)
{
    setObjectName(QStringLiteral("FormGrIt"));
    setWindowTitle(QStringLiteral("Introducir grupo"));
    const QFont plain(QStringLiteral("MS Sans Serif"), 10);
    QFont bold = plain;
    bold.setBold(true);
    // The builders create m_groups and m_items, so they must run before the layout below adds
    // those widgets.
    QLabel* groupLabel = buildGroups(plain, bold);
    QLabel* itemLabel = buildItems(bold);

    QPushButton* ok;
    QPushButton* cancel;
    QHBoxLayout* buttons = DialogKit::okCancelRow(this, &ok, &cancel);
    ok->setObjectName(QStringLiteral("CmdOK"));
    connect(ok, &QPushButton::clicked, this, &FormGrIt::accept);
    connect(cancel, &QPushButton::clicked, this, &FormGrIt::reject);

    auto* itemRow = new QHBoxLayout;
    itemRow->addWidget(itemLabel);
    itemRow->addWidget(m_items);
    itemRow->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(groupLabel);
    layout->addWidget(m_groups);
    layout->addLayout(itemRow);
    layout->addLayout(buttons);
    DialogKit::makeDataEntry(this);
    // Focus starts on the group list, so a keyboard user chooses the group first.
    m_groups->setFocus();
}

// "Todos" and every group of the user's view; returns the list's label.
QLabel* FormGrIt::buildGroups(const QFont& plain, const QFont& bold)
{
    auto* groupLabel = new QLabel(QStringLiteral("&GRUPO"), this);
    groupLabel->setFont(bold);
    m_groups = new QComboBox(this);
    m_groups->setObjectName(QStringLiteral("CmbGrupo"));
    m_groups->setEditable(false);
    m_groups->setFont(plain);
    m_groups->setMinimumWidth(360);
    groupLabel->setBuddy(m_groups);
    m_groups->addItem(QStringLiteral("Todos"));
    QStringList entries;
    GroupChoice::groups(&m_main->session(), &entries, nullptr);
    m_groups->addItems(entries);
    m_groups->setCurrentIndex(0);
    return groupLabel;
}

// Every item of the questionnaire by its printed number; returns the list's label.
QLabel* FormGrIt::buildItems(const QFont& bold)
{
    auto* itemLabel = new QLabel(QStringLiteral("&ITEM Nº:"), this);
    itemLabel->setFont(bold);
    m_items = new QComboBox(this);
    m_items->setObjectName(QStringLiteral("CmbItem"));
    m_items->setEditable(false);
    m_items->setFont(bold);
    m_items->setMinimumWidth(90);
    itemLabel->setBuddy(m_items);
    QVector<CatalogueItem> catalogue;
    Catalogue::readAll(&catalogue, nullptr);
    for (const CatalogueItem& item : catalogue) {
        m_items->addItem(item.numero);
    }
    // With an empty catalogue the index is -1, and choice then reports an empty item text.
    m_items->setCurrentIndex(catalogue.isEmpty() ? -1 : 0);
    return itemLabel;
}

ItemLists::ItemChoice FormGrIt::choice() const
{
    // The entry splits where the group chooser's entries split, so a denomination that holds
    // ": " itself names its group.
    GroupChoice::Answer group;
    // At index 0 the group stays default-constructed, so grupo and entidad carry
    // GroupChoice::Answer's defaults.
    if (m_groups->currentIndex() > 0) {
        group = GroupChoice::parse(m_groups->currentText(), &m_main->session());
    }
    ItemLists::ItemChoice chosen;
    chosen.grupo = group.grupo;
    chosen.entidad = group.entidad;
    chosen.item = m_items->currentIndex() >= 0 ? m_items->currentText() : QString();
    return chosen;
}

std::optional<ItemLists::ItemChoice> FormGrIt::ask(MainWindowAccess* main)
{
    // The dialog lives on the stack, and its m_chosen is returned before the dialog is destroyed.
    FormGrIt chooser(main);
    chooser.exec();
    return chooser.m_chosen;
}

void FormGrIt::accept()
{
    // The choice is read before QDialog::accept closes the window. Reject never reaches this,
    // which keeps m_chosen empty.
    m_chosen = choice();
    QDialog::accept();
}

} // namespace desklab
