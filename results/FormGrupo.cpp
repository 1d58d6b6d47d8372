#include "results/FormGrupo.h"

#include "answers/AnswersSession.h"
#include "answers/MainWindowAccess.h"
#include "platform/ui/DialogKit.h"
#include "results/GroupChoice.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace desklab {

FormGrupo::FormGrupo(MainWindowAccess* main) : QDialog(main->ownerWidget())
{
    setObjectName(QStringLiteral("FormGrupo"));
    setWindowTitle(QStringLiteral("Introducir grupo"));
    auto* label = new QLabel(QStringLiteral("GRUPO"), this);
    QFont bold(QStringLiteral("MS Sans Serif"), 10, QFont::Bold);
    label->setFont(bold);
    m_groups = new QComboBox(this);
    m_groups->setObjectName(QStringLiteral("CmbGrupo"));
    m_groups->setEditable(false);
    m_groups->setMinimumWidth(360);
    label->setBuddy(m_groups);
    m_groups->addItem(QStringLiteral("Todos"));
    QStringList entries;
    GroupChoice::groups(&main->session(), &entries, nullptr);
    m_groups->addItems(entries);
    m_groups->setCurrentIndex(0);

    QPushButton* ok;
    QPushButton* cancel;
    QHBoxLayout* buttons = DialogKit::okCancelRow(this, &ok, &cancel);
    ok->setObjectName(QStringLiteral("CmdOK"));
    connect(ok, &QPushButton::clicked, this, &FormGrupo::accept);
    connect(cancel, &QPushButton::clicked, this, &FormGrupo::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_groups);
    layout->addLayout(buttons);
    DialogKit::makeDataEntry(this);
    m_groups->setFocus();
}

std::optional<GroupChoice::Answer> FormGrupo::ask(MainWindowAccess* main)
{
    std::optional<QString> entry;
    {
        // The inner braces end the dialog's life before the entry is parsed.
        FormGrupo chooser(main);
        chooser.exec();
        entry = chooser.m_entry;
    }
    if (!entry) {
        return std::nullopt;
    }
    // The entry splits where a row of the file splits it (an empty one is all workstations).
    return GroupChoice::parse(*entry, &main->session());
}

void FormGrupo::accept()
{
    m_entry = m_groups->currentIndex() > 0 ? m_groups->currentText() : QString();
    QDialog::accept();
}

} // namespace desklab
