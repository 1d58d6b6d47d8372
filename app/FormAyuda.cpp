/*
 * The help window. A search box fills a list with the titles of the topics that a HelpFile finds;
 * choosing an item, or clicking a topic: link in the text, shows that topic. m_current, the shown
 * topic's context, is shared by fillList and showTopic, so the list's selection follows the shown
 * topic. run loads the file from its default path, opens either a topic or the finder, and blocks
 * in exec. The HelpFile lives on run's stack, so the window can use it only while exec runs.
 */
#include "app/FormAyuda.h"

#include "platform/ui/ModMsg.h"
#include "platform/Pictures.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace desklab {

// The search box over the list of the topics it finds.
QWidget* FormAyuda::searchPane()
{
    auto* left = new QWidget(this);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(QStringLiteral("&Buscar:"), left);
    m_search = new QLineEdit(left);
    m_search->setObjectName(QStringLiteral("TxtBuscar"));
    label->setBuddy(m_search);
    m_list = new QListWidget(left);
    m_list->setObjectName(QStringLiteral("LstTemas"));
    leftLayout->addWidget(label);
    leftLayout->addWidget(m_search);
    leftLayout->addWidget(m_list);
    return left;
}

FormAyuda::FormAyuda(const HelpFile* help, QWidget* parent) : QDialog(parent), m_help(help)
{
    setObjectName(QStringLiteral("FormAyuda"));
    setWindowTitle(QStringLiteral("Ayuda de DESKLAB"));
    setWindowIcon(windowIcon());
    QWidget* left = searchPane();
    m_text = new QTextBrowser(this);
    m_text->setObjectName(QStringLiteral("TxtTema"));
    // Links do not navigate the browser. They reach anchorClicked, which follows only the topic:
    // scheme and ignores every other scheme.
    m_text->setOpenLinks(false);
    auto* splitter = new QSplitter(this);
    splitter->addWidget(left);
    splitter->addWidget(m_text);
    // Stretch factor 3 on pane 1 gives the topic text most of the extra width.
    splitter->setStretchFactor(1, 3);
    auto* close = new QPushButton(QStringLiteral("&Cerrar"), this);
    close->setObjectName(QStringLiteral("CmdCerrar"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(splitter);
    layout->addLayout(buttons);

    // Each edit of the search box refills the list.
    connect(m_search, &QLineEdit::textChanged, this, &FormAyuda::fillList);
    connect(m_list, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
        if (item) {
            showTopic(item->data(Qt::UserRole).toInt());
        }
    });
    connect(m_text, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
        if (url.scheme() == QLatin1String("topic")) {
            showTopic(url.path().toInt());
        }
    });
    // Fills the list with the same search an emptied box would run.
    fillList({});
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // Starts at 70% of the primary screen's available area in both directions.
        resize(screen->availableGeometry().size() * 0.7);
    }
}

void FormAyuda::fillList(const QString& text)
{
    // Clearing the list and setting its current item would emit currentItemChanged and call
    // showTopic. Blocking signals means that filtering only reselects the shown topic and never
    // changes it.
    const QSignalBlocker block(m_list);
    m_list->clear();
    for (int context : m_help->search(text)) {
        auto* item = new QListWidgetItem(m_help->topic(context)->title, m_list);
        item->setData(Qt::UserRole, context);
        if (context == m_current) {
            m_list->setCurrentItem(item);
        }
    }
}

void FormAyuda::showTopic(int context)
{
    const HelpFile::Topic* topic = m_help->topic(context);
    // An unknown context falls back to topic 1. If topic 1 is missing too, nothing changes.
    if (!topic) {
        topic = m_help->topic(1);
    }
    if (!topic) {
        return;
    }
    // This records the context actually shown, which is 1 after a fallback, not the one that was
    // asked for.
    m_current = topic->context;
    // The title is escaped, while the body is inserted as HTML exactly as stored.
    m_text->setHtml(QStringLiteral("<h2>%1</h2>%2").arg(topic->title.toHtmlEscaped(), topic->body));
    // Selects the shown topic's row with signals blocked, so the selection does not re-enter
    // showTopic. If that topic is filtered out of the list, the selection stays as it was.
    for (int i = 0; i < m_list->count(); ++i) {
        if (m_list->item(i)->data(Qt::UserRole).toInt() == m_current) {
            const QSignalBlocker block(m_list);
            m_list->setCurrentRow(i);
        }
    }
}

void FormAyuda::showFinder(const QString& key)
{
    // setText emits textChanged, so the list is refilled before topic 1 is shown and selected.
    m_search->setText(key);
    showTopic(1);
    m_search->setFocus();
}

void FormAyuda::run(QWidget* parent, int command, int context, const QString& key)
{
    HelpFile help;
    DbError error;
    if (!help.load(HelpFile::defaultPath(), &error)) {
        ModMsg::ShowError(QStringLiteral("No se puede abrir el archivo de ayuda %1.\r\n%2")
                              .arg(HelpFile::defaultPath(), error.description));
        return;
    }
    FormAyuda window(&help, parent);
    // Command 1 opens the given context directly; any other value opens the finder with key.
    if (command == 1) {
        window.showTopic(context);
    } else {
        window.showFinder(key);
    }
    window.exec();
}

} // namespace desklab
